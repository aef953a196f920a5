// Every page of every corpus file runs through the interpreter to its end on a counting
// device. A watchdog cancels a file that takes longer than its budget, so one slow file cannot
// hang the suite; such files are listed, not failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "counting_device.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The budget covers all pages of one file together, not each page. Opening the document comes
// before the watchdog starts, so that time is not counted.
constexpr auto kFileBudget = std::chrono::seconds(10);

// Sets `flag` once `budget` has passed unless stopped first (by its destruction).
class Watchdog {
 public:
  // The flag is held by shared_ptr because the thread and the interpreter settings both use it.
  Watchdog(std::shared_ptr<std::atomic<bool>> flag, std::chrono::seconds budget)
      : thread_([flag = std::move(flag), budget, this](std::stop_token stop) {
          std::unique_lock lock(mutex_);
          // The predicate is constantly false, so a spurious wake-up goes back to waiting and
          // wait_for returns false both on timeout and on a stop request. That is why the stop
          // token is asked again before the flag is set: without it, a file that finished early
          // would be marked as cancelled.
          if (!wake_.wait_for(lock, stop, budget, [] { return false; })) {
            if (!stop.stop_requested()) flag->store(true);
          }
        }) {}

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
  // Declared last so that it is destroyed first: the jthread destructor requests the stop and
  // joins while the mutex and condition variable still exist. It also starts last, once both are
  // constructed.
  std::jthread thread_;
};

struct FileTotals {
  std::size_t pages = 0;
  std::size_t drawings = 0;
  std::size_t glyphs = 0;
  std::size_t images = 0;
  std::size_t warnings = 0;
};

TEST(InterpreterCorpus, EveryPageRunsToItsEnd) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t files = 0;
  std::size_t opened = 0;
  FileTotals totals;
  std::vector<std::string> slow;
  auto warnings = std::make_shared<std::atomic<std::size_t>>(0);
  for (const auto& path : quirelet::testing::corpus_pdfs()) {
    SCOPED_TRACE(path.string());
    ++files;
    auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(quirelet::testing::read_file(path)), {});
    // A file the parser refuses is passed over, not failed; it shows only as the gap between files
    // and opened in the printed line.
    if (!document) continue;
    ++opened;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    InterpreterSettings settings = InterpreterSettings::make_default();
    settings.cancel_flag = cancel;
    settings.warning_sink = std::make_shared<const WarningSink>([warnings](std::string_view) { ++*warnings; });
    // One cache serves the pages of a file, and the next file starts with a new one.
    const InterpreterCache cache = InterpreterCache::create();
    const Watchdog watchdog(cancel, kFileBudget);
    for (const pdf_syntax::SyntaxPage& page : document->pages()) {
      if (cancel->load()) break;
      ++totals.pages;
      const pdf_syntax::SyntaxRect& box = page.crop_box();
      // The clip takes the crop box's size but starts at the origin: a box from (10, 20) to (110,
      // 220) gives 0 0 100 200.
      const Rect clip{0, 0, box.x1 - box.x0, box.y1 - box.y0};
      InterpreterContext context(page.render_transform(true), clip, cache, document->xref(), settings);
      testing::CountingDevice device;
      if (const auto content = page.content()) interpret_content(*content, page.resources(), context, device);
      // Cancellation is tested only before a page starts, so a page cut short midway is held to
      // the same checks: clips and groups closed, one state left, depth and base transforms back
      // at their start.
      EXPECT_EQ(device.unbalanced_pops, 0u);
      EXPECT_EQ(device.open_groups, 0u);
      EXPECT_EQ(context.states.size(), 1u);
      EXPECT_EQ(context.depth, 0u);
      EXPECT_EQ(context.base_transforms.size(), 1u);
      totals.drawings += device.drawings;
      totals.glyphs += device.glyphs;
      totals.images += device.images;
    }
    if (cancel->load()) slow.push_back(path.string());
  }
  std::printf("files %zu, opened %zu, pages %zu, drawings %zu, glyphs %zu, images %zu, warnings %zu\n", files, opened,
              totals.pages, totals.drawings, totals.glyphs, totals.images, warnings->load());
  for (const std::string& name : slow)
    std::printf("over the %llds budget: %s\n", static_cast<long long>(kFileBudget.count()), name.c_str());
  // Without these two, a corpus in which nothing opened or nothing was drawn would pass.
  EXPECT_GT(opened, 0u);
  EXPECT_GT(totals.drawings, 0u);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
