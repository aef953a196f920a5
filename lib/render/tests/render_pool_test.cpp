// The shared parse and the worker slots, driven through the same calls the workers make.
#include "quirelet/render/render_pool.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "../src/wake_channel.hpp"
#include "../src/worker_document.hpp"
#include "render_service_fixture.hpp"

namespace quirelet::render {
namespace {

// The pool state and wake channel that workers share, without any worker threads: a test plays
// worker number index by calling obtain itself.
struct Pool {
  explicit Pool(std::size_t workers) : pool(std::make_shared<RenderQueue>()) {
    pool.worker_slots.resize(workers);
    // Each slot starts busy, since a worker asks for a document only on behalf of a job. Tests
    // take the job away with make_worker_idle.
    for (auto& slot : pool.worker_slots) slot = BusyWorker{test::pixmap_request(0), {}, WorkerPhase::ObtainingDocument};
  }
  WorkerDocument obtain(const base::SharedBytes& bytes, std::size_t index) {
    return obtain_worker_document(bytes, {}, pool, wake, index);
  }
  RenderPoolShared pool;
  WakeChannel wake;
};

TEST(RenderPool, WorkersAskingAtOnceShareOneParse) {
  const base::SharedBytes bytes = test::shared(test::small_pdf(2));
  Pool shared(2);
  WorkerDocument first;
  WorkerDocument second;
  {
    // Both threads are joined at the end of this block, so the two results are complete before
    // they are compared.
    std::jthread a([&] { first = shared.obtain(bytes, 0); });
    std::jthread b([&] { second = shared.obtain(bytes, 1); });
  }
  // Kind is 1 for the worker that parsed as well as for the one that got the finished parse; a
  // private parse or no document gives 0.
  EXPECT_EQ(first.kind, 1);
  EXPECT_EQ(second.kind, 1);
  ASSERT_NE(first.document, nullptr);
  EXPECT_EQ(first.document, second.document);
  EXPECT_EQ(shared.pool.parser_state, SharedParserState::Ready);
}

TEST(RenderPool, RetirementSendsWorkersToPrivateParsesOrToNone) {
  const base::SharedBytes bytes = test::shared(test::small_pdf(1));
  // After a finished parse: a busy worker parses its own copy; one whose job was taken away
  // gets nothing.
  Pool after(2);
  const WorkerDocument shared = after.obtain(bytes, 0);
  retire_shared_parser(after.pool);
  // The flag is cleared, not removed, so that whoever still holds it can see that the parse is out
  // of use. RenderQueue::publish takes a flag like this and puts the request back to pending when
  // it reads false.
  EXPECT_FALSE(after.pool.shared_parser_current->load());
  EXPECT_EQ(after.pool.parser_state, SharedParserState::RetiredAfterReady);
  EXPECT_EQ(after.pool.shared_document, nullptr);
  const WorkerDocument own = after.obtain(bytes, 0);
  EXPECT_EQ(own.kind, 0);
  ASSERT_NE(own.document, nullptr);
  EXPECT_NE(own.document, shared.document);
  // True means the slot was busy until now. With its job gone, worker 1 has no reason to pay for a
  // private parse.
  ASSERT_TRUE(make_worker_idle(after.pool, 1));
  EXPECT_EQ(after.obtain(bytes, 1).document, nullptr);

  // Before any parse finished: nobody gets a document.
  Pool before(1);
  retire_shared_parser(before.pool);
  EXPECT_EQ(before.pool.parser_state, SharedParserState::RetiredBeforeReady);
  retire_shared_parser(before.pool);  // retiring again changes nothing
  EXPECT_EQ(before.pool.parser_state, SharedParserState::RetiredBeforeReady);
  EXPECT_EQ(before.obtain(bytes, 0).document, nullptr);
}

TEST(RenderPool, FailedParseIsReadyWithoutADocument) {
  Pool pool(1);
  // Ready says that the parse has ended, not that it succeeded; the null document is what tells
  // the failure.
  const WorkerDocument document = pool.obtain(test::shared("%PDF-1.7 nothing else"), 0);
  EXPECT_EQ(document.kind, 0);
  EXPECT_EQ(document.document, nullptr);
  EXPECT_EQ(pool.pool.parser_state, SharedParserState::Ready);
}

TEST(RenderPool, WaitingWorkerLeavesWhenTheServiceIsGone) {
  Pool pool(1);
  pool.pool.parser_state = SharedParserState::Parsing;  // another worker parses, forever
  // The pause gives obtain time to begin waiting. Nothing here ever moves the state on from
  // Parsing, so the disconnection is what ends the wait. Being declared after pool, the thread is
  // joined before the channel it uses is destroyed.
  std::jthread leaving([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pool.wake.disconnect();
  });
  const WorkerDocument document = pool.obtain(test::shared(test::small_pdf(1)), 0);
  EXPECT_EQ(document.document, nullptr);
  EXPECT_EQ(pool.pool.parser_state, SharedParserState::Parsing);
}

TEST(RenderPool, PhaseChangesNeedABusySlot) {
  Pool pool(2);
  ASSERT_TRUE(make_worker_idle(pool.pool, 1));
  EXPECT_FALSE(make_worker_idle(pool.pool, 1));
  struct Case {
    std::size_t index;
    WorkerPhase phase;
    bool want;
  };
  // Setting the phase a busy slot already has still succeeds. Slot 1 was made idle above and index
  // 7 lies past the two slots; both are refused with false.
  const Case cases[] = {{0, WorkerPhase::SharedDocument, true},
                        {0, WorkerPhase::SharedDocument, true},
                        {1, WorkerPhase::PrivateDocument, false},
                        {7, WorkerPhase::PrivateDocument, false}};
  for (const Case& c : cases) EXPECT_EQ(set_worker_phase(pool.pool, c.index, c.phase), c.want) << c.index;
  EXPECT_EQ(pool.pool.worker_slots[0]->phase, WorkerPhase::SharedDocument);
  // The slot was built with {} for its start time, so a value above zero can only come from the
  // phase change.
  EXPECT_GT(pool.pool.worker_slots[0]->phase_start.time_since_epoch().count(), 0);  // clock restarted on change
}

TEST(WakeChannel, HoldsAtMostOneMessageAndReportsDisconnection) {
  WakeChannel channel;
  // Ten sends leave a single message: a wake-up says that there is something to look at, not how
  // much.
  for (int i = 0; i < 10; ++i) channel.try_send();
  EXPECT_EQ(channel.try_receive(), WakeReceive::Message);
  EXPECT_EQ(channel.try_receive(), WakeReceive::Empty);
  channel.try_send();
  channel.disconnect();
  EXPECT_EQ(channel.receive(), WakeReceive::Message);  // sent before the sender left
  EXPECT_EQ(channel.receive(), WakeReceive::Disconnected);
  // Sending after the disconnection is allowed but stores nothing, so the receiver still sees
  // Disconnected.
  channel.try_send();
  EXPECT_EQ(channel.try_receive(), WakeReceive::Disconnected);
}

}  // namespace
}  // namespace quirelet::render
