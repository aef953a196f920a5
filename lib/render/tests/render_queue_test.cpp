/*
 * Drives RenderQueue by hand, the test playing both the workers, who take requests and publish
 * results, and the view, which schedules and collects. A request goes from pending to in progress
 * to cached, and back to pending if its parse is retired or its result is pushed out. The order of
 * the scheduled list decides both which request is taken next and which result is delivered first.
 * publish returns true when the queue is closed; false does not mean that the result was kept.
 */
#include "quirelet/render/render_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "quirelet/render/page_text.hpp"
#include "render_service_fixture.hpp"

namespace quirelet::render {
namespace {

using test::pixmap_request;

// One row of pixel_count pixels at 4 bytes each, so a test picks the byte size through the count:
// 10 MiB / 4 pixels take 10 MiB.
RenderResult pixmap_result(const RenderRequest& request, std::size_t pixel_count = 4) {
  RenderResult result;
  result.request = request;
  result.pixels.assign(pixel_count, 0xFF00FF00U);
  result.width = static_cast<std::uint32_t>(pixel_count);
  result.height = 1;
  return result;
}

void schedule(RenderQueue& queue, std::vector<RenderRequest> list) {
  const RenderQueue::Held held = queue.hold();
  queue.replace_wanted(held, std::move(list));
}

std::optional<RenderResult> best(RenderQueue& queue) {
  const RenderQueue::Held held = queue.hold();
  return queue.take_best_result(held);
}

const RenderRequest kA = pixmap_request(0);
const RenderRequest kB = pixmap_request(1);
const RenderRequest kC = pixmap_request(2);

TEST(RenderQueue, WorkersTakeRequestsInUrgencyOrderAndRequeueKeepsIt) {
  RenderQueue queue;
  schedule(queue, {kA, kB, kC, kA});  // the repeated A keeps its first rank
  EXPECT_EQ(queue.take_next(), kA);
  EXPECT_EQ(queue.take_next(), kB);
  {
    const RenderQueue::Held held = queue.hold();
    // B was in progress and returns to pending at its old rank, so it comes out ahead of C, which
    // had been waiting all along.
    queue.requeue(held, kB);
    queue.requeue(held, kB);  // already pending: not added twice
  }
  EXPECT_EQ(queue.take_next(), kB);
  EXPECT_EQ(queue.take_next(), kC);
  EXPECT_EQ(queue.take_next(), std::nullopt);
  // A, B and C once each: taking B a second time does not count it twice.
  EXPECT_EQ(queue.counts().in_progress, 3u);
}

TEST(RenderQueue, RequestsDifferingInZoomSignOfZeroOrTextAreDifferentJobs) {
  RenderRequest zoomed = kA;
  zoomed.zoom_key += 1;
  RenderRequest negative_zero = kA;
  // -0.0F == 0.0F is true for floats, so a plain comparison of the scales would merge this request
  // with the next one.
  negative_zero.scale = -0.0F;
  RenderRequest positive_zero = kA;
  positive_zero.scale = 0.0F;
  RenderRequest text = kA;
  text.text = true;
  RenderQueue queue;
  schedule(queue, {kA, zoomed, negative_zero, positive_zero, text, kA});
  // Six requests are listed and the last repeats the first, which leaves five.
  EXPECT_EQ(queue.counts().pending, 5u);
}

TEST(RenderQueue, ResultsComeInUrgencyOrderNotCompletionOrder) {
  RenderQueue queue;
  schedule(queue, {kC, kB, kA});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.take_next());
  // A finishes before C although C is more urgent; B is left running, so it has no result to
  // deliver.
  EXPECT_FALSE(queue.publish(pixmap_result(kA), nullptr));
  EXPECT_FALSE(queue.publish(pixmap_result(kC), nullptr));
  EXPECT_EQ(best(queue)->request, kC);
  EXPECT_EQ(best(queue)->request, kA);
  EXPECT_EQ(best(queue), std::nullopt);
  // Scheduling the same list again while B runs does not queue B a second time.
  schedule(queue, {kC, kB, kA});
  // A and C were delivered and count as new requests again; B is still in progress and is not
  // added.
  EXPECT_EQ(queue.counts().pending, 2u);
}

TEST(RenderQueue, UnwantedAndStaleResultsAreNotDelivered) {
  RenderQueue queue;
  schedule(queue, {kA, kB});
  ASSERT_TRUE(queue.take_next());
  ASSERT_TRUE(queue.take_next());
  schedule(queue, {kB});  // A is no longer wanted while it runs
  EXPECT_TRUE(queue.drop_if_unwanted(kA));
  EXPECT_FALSE(queue.drop_if_unwanted(kB));
  // A's result is thrown away, yet the answer is false, because the queue is still open and the
  // worker should go on.
  EXPECT_FALSE(queue.publish(pixmap_result(kA), nullptr));

  // B was made on a parse that was retired while it ran: it goes back to pending.
  auto current = std::make_shared<std::atomic<bool>>(false);
  // The flag already reads false at hand-in, so nothing is cached and B can run again on another
  // parse.
  EXPECT_FALSE(queue.publish(pixmap_result(kB), current));
  EXPECT_EQ(best(queue), std::nullopt);
  const RenderQueue::Counts counts = queue.counts();
  EXPECT_EQ(counts.in_progress, 0u);
  EXPECT_EQ(counts.pending, 1u);

  // A cached result whose parse is retired later is requeued when met on delivery.
  current->store(true);
  ASSERT_EQ(queue.take_next(), kB);
  EXPECT_FALSE(queue.publish(pixmap_result(kB), current));
  // Retired between hand-in and delivery: the result is in the ring by now, so the check has to be
  // made a second time when it is collected.
  current->store(false);
  EXPECT_EQ(best(queue), std::nullopt);
  EXPECT_EQ(queue.take_next(), kB);
}

TEST(RenderQueue, ThirtyTwoUndeliveredResultsStopWorkers) {
  RenderQueue queue;
  std::vector<RenderRequest> list;
  for (std::uint64_t page = 0; page < 33; ++page) list.push_back(pixmap_request(page));
  schedule(queue, list);
  for (int i = 0; i < 32; ++i) {
    const std::optional<RenderRequest> request = queue.take_next();
    ASSERT_TRUE(request);
    ASSERT_FALSE(queue.publish(pixmap_result(*request), nullptr));
  }
  EXPECT_EQ(queue.counts().cached, 32u);
  EXPECT_EQ(queue.take_next(), std::nullopt);  // one request still pending
  // Collecting one result frees a place in the ring, which lets the 33rd request start.
  EXPECT_EQ(best(queue)->request, list[0]);
  EXPECT_EQ(queue.take_next(), list[32]);
}

TEST(RenderQueue, ByteBudgetHoldsBackALargeResultUntilCollected) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  RenderQueue queue;
  schedule(queue, {kA, kB, kC});
  ASSERT_TRUE(queue.take_next());
  ASSERT_TRUE(queue.take_next());
  ASSERT_FALSE(queue.publish(pixmap_result(kA, 10 * kMiB / 4), nullptr));

  std::atomic<bool> published = false;
  std::jthread worker([&] {
    // 10 + 30 = 40 MiB would be held together, more than the budget, so publish blocks its worker
    // here until the first result is collected.
    EXPECT_FALSE(queue.publish(pixmap_result(kB, 30 * kMiB / 4), nullptr));
    published = true;
  });
  // While the worker waits, only the 10 MiB result is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(published.load());
  EXPECT_EQ(queue.counts().cached, 1u);
  EXPECT_EQ(best(queue)->request, kA);
  // The worker sleeps inside publish; once woken it looks at the ring again, finds it empty and
  // stores its result.
  queue.wake_waiters();
  worker.join();
  EXPECT_TRUE(published.load());
  EXPECT_EQ(queue.counts().cached, 1u);
  EXPECT_EQ(best(queue)->request, kB);

  // With an empty ring a result larger than the whole budget is stored alone.
  ASSERT_EQ(queue.take_next(), kC);
  // Waiting could never make room for this one, so an empty ring accepts it whatever its size.
  EXPECT_FALSE(queue.publish(pixmap_result(kC, 40 * kMiB / 4), nullptr));
  EXPECT_GT(queue.counts().bytes, RenderQueue::kByteBudget);
  EXPECT_EQ(best(queue)->request, kC);
  EXPECT_EQ(queue.counts().bytes, 0u);
}

TEST(RenderQueue, TimeoutMessageInFullRingPushesOutNewestResults) {
  RenderQueue queue;
  std::vector<RenderRequest> list;
  for (std::uint64_t page = 0; page < 33; ++page) list.push_back(pixmap_request(page));
  schedule(queue, list);
  for (int i = 0; i < 33; ++i) ASSERT_EQ(queue.take_next(), list[i]);
  // Fills the ring with results 1 to 32 while request 0 stays in progress, as a stuck job would.
  for (int i = 1; i < 33; ++i) ASSERT_FALSE(queue.publish(pixmap_result(list[i]), nullptr));
  ASSERT_EQ(queue.counts().cached, 32u);

  RenderResult message;
  message.request = list[0];
  message.error = "page 1 took longer than 20 s and was skipped; the page may be damaged or extremely complex";
  // The message must not wait for room as a worker would. It takes the place of list[32], the last
  // one handed in, so the ring keeps 31 results plus the message and request 0 stops counting as
  // in progress.
  queue.insert_timeout_result(message);
  const RenderQueue::Counts counts = queue.counts();
  EXPECT_EQ(counts.cached, 32u);
  EXPECT_EQ(counts.pending, 1u);
  EXPECT_EQ(counts.in_progress, 0u);
  EXPECT_EQ(best(queue)->error, message.error);
  EXPECT_EQ(queue.take_next(), list[32]);  // the result pushed out runs again
}

TEST(RenderQueue, ClosedQueueRefusesWorkAndReportsClosedOnHandIn) {
  RenderQueue queue;
  schedule(queue, {kA, kB});
  ASSERT_TRUE(queue.take_next());
  queue.close();
  EXPECT_EQ(queue.take_next(), std::nullopt);
  // B was wanted and pending a moment ago; closing leaves nothing wanted, so a worker holding it
  // is told to drop it.
  EXPECT_TRUE(queue.drop_if_unwanted(kB));
  EXPECT_TRUE(queue.publish(pixmap_result(kA), nullptr));
  const RenderQueue::Counts counts = queue.counts();
  // The zero total also shows that A's result, handed in after closing, was not stored.
  EXPECT_EQ(counts.pending + counts.in_progress + counts.cached, 0u);
}

TEST(ResultCost, CountsRecordBuffersAndTextSaturating) {
  RenderResult pixmap = pixmap_result(kA, 10);
  // Makes the capacity larger than the 10 pixels in use, so a cost worked out from the size would
  // fail: a capacity of 16 gives 120 + 4 x 16 = 184.
  pixmap.pixels.reserve(16);
  EXPECT_EQ(result_cost(pixmap), 120u + 4 * pixmap.pixels.capacity());

  RenderResult failed;
  failed.error = std::string(100, 'x');
  EXPECT_EQ(result_cost(failed), 120u + failed.error->capacity());

  auto text = std::make_shared<PageText>();
  text->chars = {TextChar{"a"}, TextChar{std::string(40, 'b')}};
  text->line_ids = {0, 0};
  text->space_before = {false, true};
  RenderResult with_text;
  with_text.text = text;
  std::uint64_t want =
      120 + 72 + 40 * text->chars.capacity() + 4 * text->line_ids.capacity() + text->space_before.capacity();
  // Each string adds its capacity, even the one-letter one, whose capacity is usually larger than
  // its length.
  for (const TextChar& c : text->chars) want += c.text.capacity();
  EXPECT_EQ(result_cost(with_text), want);
}

}  // namespace
}  // namespace quirelet::render
