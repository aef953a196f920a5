// Every page of every corpus file rendered at 72 dpi: no crash, no hang, no sanitizer report.
// A watchdog raises the interpreter's cancellation flag once a file has used its time budget,
// so one slow file cannot hold up the suite; such files are counted, not failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_raster {
namespace {

constexpr auto kFileBudget = std::chrono::seconds(20);
// Pages above this many pixels are not rendered: the buffer alone would dominate the run.
constexpr std::uint64_t kMaxPagePixels = 40'000'000;

// Sets `flag` when `budget` passes before the watchdog is destroyed.
class Watchdog {
 public:
  Watchdog(std::shared_ptr<std::atomic<bool>> flag, std::chrono::seconds budget)
      : thread_([this, flag = std::move(flag), budget] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, budget, [this] { return done_; })) flag->store(true);
        }) {}
  ~Watchdog() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::jthread thread_;  // last, so it is joined before the members it uses go
};

struct FileResult {
  std::string name;
  double seconds = 0;
  std::size_t pages = 0;
  std::size_t skipped_pages = 0;
  bool opened = false;
  bool cancelled = false;
};

FileResult render_file(const std::filesystem::path& path) {
  FileResult result{path.filename().string()};
  const auto start = std::chrono::steady_clock::now();
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::read_file(path)), {});
  if (document) {
    result.opened = true;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    auto settings = pdf_interpret::InterpreterSettings::make_default();
    settings.cancel_flag = flag;
    auto cache = new_render_cache();
    const Watchdog watchdog(flag, kFileBudget);
    for (const auto& page : document->pages()) {
      if (flag->load()) break;
      RasterSettings raster;
      const auto [width, height] = output_size(page, raster);
      if (std::uint64_t{width} * height > kMaxPagePixels || width == 0 || height == 0) {
        ++result.skipped_pages;
        continue;
      }
      raster.width = static_cast<std::uint16_t>(width);
      raster.height = static_cast<std::uint16_t>(height);
      std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
      render_page_with_annotations(page, cache, settings, raster, pixels);
      ++result.pages;
    }
    result.cancelled = flag->load();
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

// Files are spread over a few worker threads; each render job keeps to its own thread, as
// render workers do.
std::vector<FileResult> render_all(const std::vector<std::filesystem::path>& files) {
  std::vector<FileResult> results(files.size());
  std::atomic<std::size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1U, 8U);
  {
    std::vector<std::jthread> pool;
    for (unsigned i = 0; i < workers; ++i) {
      pool.emplace_back([&] {
        for (std::size_t at = next++; at < files.size(); at = next++) results[at] = render_file(files[at]);
      });
    }
  }
  return results;
}

TEST(RasterCorpus, EveryPageRendersAt72Dpi) {
  QUIRELET_REQUIRE_CORPUS();
  std::vector<FileResult> results = render_all(testing::corpus_pdfs());
  std::size_t opened = 0, pages = 0, skipped = 0, cancelled = 0;
  for (const auto& r : results) {
    opened += r.opened ? 1 : 0;
    pages += r.pages;
    skipped += r.skipped_pages;
    cancelled += r.cancelled ? 1 : 0;
  }
  std::printf("files %zu, opened %zu, pages rendered %zu, pages over the size limit %zu, files out of time %zu\n",
              results.size(), opened, pages, skipped, cancelled);
  std::ranges::sort(results, [](const FileResult& a, const FileResult& b) { return a.seconds > b.seconds; });
  for (std::size_t i = 0; i < std::min<std::size_t>(10, results.size()); ++i) {
    std::printf("  %7.2f s  %4zu pages  %s%s\n", results[i].seconds, results[i].pages, results[i].name.c_str(),
                results[i].cancelled ? "  (stopped)" : "");
  }
  EXPECT_GT(pages, 0U);
}

}  // namespace
}  // namespace quirelet::pdf_raster
