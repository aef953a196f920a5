#include "quirelet/render/render_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "quirelet/render/page_text.hpp"
#include "render_service_fixture.hpp"

namespace quirelet::render {
namespace {

using namespace std::chrono_literals;
using test::collect;
using test::pixmap_request;
using test::text_request;

constexpr std::string_view kUnparsed = "the document could not be parsed";

// The system names of this process's threads.
std::multiset<std::string> thread_names() {
  std::multiset<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

TEST(RenderService, WorkerCountAndInlineFlagChooseTheMode) {
  struct Case {
    std::uint32_t workers;
    bool inline_mode;
    std::size_t threads;
  };
  const Case cases[] = {{0, false, 1}, {3, false, 3}, {4, true, 0}};
  for (const Case& c : cases) {
    const auto service = create_render_state(test::shared(test::small_pdf(1)), c.workers, {}, c.inline_mode);
    EXPECT_EQ(service->started_worker_count(), c.threads) << c.workers;
    EXPECT_EQ(service->is_inline(), c.inline_mode) << c.workers;
  }
}

TEST(RenderService, WorkersRenderPagesAndTextOnNamedThreads) {
  const auto service = create_render_state(test::shared(test::small_pdf(3)), 2, {}, false);
  EXPECT_GE(thread_names().count("Quirelet-rend-0"), 1u);  // earlier tests' workers may be ending
  EXPECT_GE(thread_names().count("Quirelet-rend-1"), 1u);  // earlier tests' workers may be ending

  const std::vector<RenderRequest> list = {pixmap_request(2, 2.0F), text_request(0), pixmap_request(0),
                                           pixmap_request(2, 2.0F)};
  service->schedule(list);
  const std::vector<RenderResult> results = collect(*service, 3);
  ASSERT_EQ(results.size(), 3u);
  for (const RenderResult& result : results) {
    EXPECT_FALSE(result.error) << *result.error;
    if (result.request.text) {
      ASSERT_TRUE(result.text);
      std::string text;
      for (const TextChar& c : result.text->chars) text += c.text;
      EXPECT_EQ(text, "P0");
      EXPECT_TRUE(result.pixels.empty());
    } else {
      EXPECT_EQ(result.width, 40 * result.request.scale);
      EXPECT_EQ(result.height, 30 * result.request.scale);
      EXPECT_EQ(result.pixels.size(), std::size_t{result.width} * result.height);
    }
  }
  EXPECT_FALSE(service->next_result().has_value());  // the duplicate ran once
}

TEST(RenderService, InlineModeRunsOneJobPerCallMostUrgentFirst) {
  const auto service = create_render_state(test::shared(test::small_pdf(2)), 4, {}, true);
  service->schedule({pixmap_request(1), pixmap_request(0)});
  for (const std::uint64_t page : {1, 0}) {
    const std::optional<RenderResult> result = service->next_result();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->request.page, page);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(result->width, 40u);
  }
  EXPECT_FALSE(service->next_result().has_value());
}

TEST(RenderService, UnreadableBytesAnswerEveryJobInBothModes) {
  for (const bool inline_mode : {false, true}) {
    const auto service = create_render_state(test::shared("not a PDF at all"), 2, {}, inline_mode);
    service->schedule({pixmap_request(0), text_request(0), pixmap_request(5)});
    const std::vector<RenderResult> results = collect(*service, 3);
    ASSERT_EQ(results.size(), 3u);
    for (const RenderResult& result : results) {
      EXPECT_EQ(result.error, kUnparsed);
      EXPECT_TRUE(result.pixels.empty());
      EXPECT_EQ(result.width, 0u);
    }
  }
}

TEST(RenderService, EmptyListDropsPendingAndCachedResults) {
  const auto service = create_render_state(test::shared(test::small_pdf(3)), 1, {}, false);
  service->schedule({pixmap_request(0), pixmap_request(1), pixmap_request(2)});
  service->schedule({});
  std::this_thread::sleep_for(50ms);  // let a running job hand in its result
  EXPECT_FALSE(service->next_result().has_value());
  // A request whose result is cached is delivered without running again.
  service->schedule({pixmap_request(1)});
  ASSERT_EQ(collect(*service, 1).size(), 1u);
}

// A page stuck in the renderer: one worker, a short time limit. On the shared parse the first
// time-out retires the parse and runs the job again on a replacement worker; on that worker's
// private parse the second time-out skips the page. With no replacement left and as many
// time-outs as threads, pending requests get the hung-workers message.
TEST(RenderService, StuckJobsAreRetriedThenSkippedAndHungWorkersReported) {
  const base::SharedBytes bytes = test::shared(test::slow_pdf());
  {
    const auto service = create_render_state(bytes, 1, {}, false, 150ms);
    service->schedule({pixmap_request(0), pixmap_request(1)});
    const std::vector<RenderResult> results = collect(*service, 2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].request, pixmap_request(0));
    EXPECT_EQ(results[0].error,
              "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely complex");
    EXPECT_EQ(results[1].request, pixmap_request(1));
    EXPECT_EQ(results[1].error,
              "all render workers exceeded their time limits; close and reopen the document to try again");
    EXPECT_EQ(service->started_worker_count(), 2u);
    EXPECT_EQ(service->timed_out_job_count(), 2u);
  }
  EXPECT_TRUE(test::wait_until_sole_owner(bytes));  // both stuck workers ended after their stop flags
}

// With two workers the replacements keep the service alive after a page was skipped: a new
// request for that picture is answered at once, while the page's text job still runs (and, on
// this page, times out with its own message).
TEST(RenderService, SkippedPageIsAnsweredAtOnceButItsTextJobStillRuns) {
  const auto service = create_render_state(test::shared(test::slow_pdf()), 2, {}, false, 150ms);
  service->schedule({pixmap_request(0)});
  const std::vector<RenderResult> first = collect(*service, 1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].error,
            "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely complex");

  const std::vector<RenderRequest> list = {pixmap_request(0, 2.0F), text_request(0), pixmap_request(1)};
  service->schedule(list);
  const std::vector<RenderResult> results = collect(*service, 3);
  ASSERT_EQ(results.size(), 3u);
  // Results come as they finish; look each request up.
  const auto result_for = [&](const RenderRequest& request) {
    return *std::find_if(results.begin(), results.end(),
                         [&](const RenderResult& result) { return result.request == request; });
  };
  const RenderResult skipped = result_for(list[0]);
  EXPECT_EQ(skipped.error, "page 1 was skipped earlier because rendering failed or took too long");
  EXPECT_EQ(skipped.elapsed_ms, 0u);
  EXPECT_EQ(result_for(list[1]).error,
            "text extraction for page 1 took longer than 1 s and was skipped; the page may be damaged or extremely "
            "complex");
  EXPECT_FALSE(result_for(list[2]).error);
}

// Nothing a worker holds outlives the service: the workers have ended and let go of the bytes
// when dropping it returns, so a closed document leaves no thread and no memory behind.
TEST(RenderService, DroppingTheServiceJoinsItsIdleWorkers) {
  const base::SharedBytes bytes = test::shared(test::small_pdf(2));
  {
    const auto service = create_render_state(bytes, 3, {}, false);
    service->schedule({pixmap_request(0), text_request(1)});
    ASSERT_EQ(collect(*service, 2).size(), 2u);
  }
  EXPECT_EQ(bytes.use_count(), 1);
}

TEST(RenderService, DroppingTheServiceEndsIdleAndBusyWorkers) {
  const base::SharedBytes bytes = test::shared(test::slow_pdf());
  {
    const auto service = create_render_state(bytes, 3, {}, false);
    service->schedule({pixmap_request(0), text_request(0)});  // two workers busy for a long time
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(test::wait_until_sole_owner(bytes));
}

}  // namespace
}  // namespace quirelet::render
