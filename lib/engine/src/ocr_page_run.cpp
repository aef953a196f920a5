// The pages of a recognition job drawn and recognised one after the other, or on several threads
// at once. Each thread draws with a render document of its own (a render document serves one job
// at a time) and recognises on the shared recogniser, which lends each recognition an engine of
// its own; the results land in the slots of their pages, so the order is that of a run on one
// thread.
#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <string>

#include "quirelet/base/utf.hpp"
#include "quirelet/engine/text_recognition.hpp"
#include "quirelet/ocr/text_layer.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {
namespace {

constexpr float kMinDpi = 72;
constexpr float kMaxDpi = 600;
// Tesseract recurses deeply on dense pages; the default stack is too small for it.
constexpr std::size_t kRecognitionStack = std::size_t{16} << 20;

// The recogniser divides by the page size, so a degenerate page keeps a tiny positive one.
render::PageGeometry sized_geometry(const render::PageInfo& page) {
  return {page.page_box, {std::max(page.width, 0.001f), std::max(page.height, 0.001f)}, page.rotation};
}

bool page_has_text(render::RenderDocument& document, std::uint64_t page) {
  render::RenderRequest request;
  request.page = page;
  request.scale = 1;
  request.text = true;
  const render::RenderResult result = document.run_job(request);
  if (!result.text) return false;
  return !base::trim_unicode_white_space(render::selected_text(*result.text, 0, result.text->size())).empty();
}

// The chosen resolution, but a scanned page no finer than its own images and never below 72 dpi.
float drawing_scale(const OcrJob& job, std::uint64_t page) {
  float scale = std::min(kMaxDpi, std::max(kMinDpi, job.options.dpi)) / 72.0f;
  if (page < job.image_scale.size() && job.image_scale[page])
    scale = std::min(scale, std::max(1.0f, *job.image_scale[page]));
  return scale;
}

OcrPageResult recognize_page(const OcrJob& job, render::RenderDocument& document, ocr::TextRecognizer& recognizer,
                             std::uint64_t page) {
  OcrPageResult result;
  result.page = page;
  if (job.options.skip_text_pages && page_has_text(document, page)) {
    result.error = "the page already contains text";
    return result;
  }
  render::RenderRequest request;
  request.page = page;
  request.scale = drawing_scale(job, page);
  const render::RenderResult drawn = document.run_job(request);
  if (drawn.error || drawn.pixels.empty()) {
    result.error = drawn.error.value_or("the page could not be drawn");
    return result;
  }
  const auto bytes = std::as_bytes(std::span(drawn.pixels));
  const auto lines = ocr::recognize_image_text(
      recognizer, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, drawn.width, drawn.height);
  if (!lines) {
    result.error = lines.error().describe();
    return result;
  }
  const render::PageInfo& info = job.pages[page];
  const float pixels_per_point = static_cast<float>(drawn.width) / std::max(info.width, 0.001f);
  ocr::PlacedWordCursor cursor(*lines, sized_geometry(info), pixels_per_point);
  while (auto word = cursor.next_placed_ocr_word()) {
    result.words.push_back({std::move(word->text),
                            {word->origin.x, word->origin.y},
                            {word->baseline.x, word->baseline.y},
                            {word->up.x, word->up.y}});
  }
  return result;
}

// What the threads of one run share; the lock guards the cursor, the count, the flag and the
// report, so the report is never called from two threads at once.
class SharedRun {
 public:
  SharedRun(const OcrJob& job, ocr::TextRecognizer& recognizer, const OcrProgressReport& report)
      : job_(job), recognizer_(recognizer), report_(report), results_(job.selected.size()) {}

  // false when the report stopped the run before its first page.
  bool start() {
    const std::scoped_lock guard(lock_);
    stopped_ = !report_(0, results_.size());
    return !stopped_;
  }

  // Takes pages until none is left or the run is stopped. A run on one thread reports (k, total)
  // before its k-th page; one on several reports each page as it is finished.
  void work(bool alone) {
    render::RenderOpenOptions options;
    if (job_.password) options.password = std::make_shared<const std::string>(*job_.password);
    render::RenderDocument document = render::RenderDocument::open(job_.bytes, options);
    while (const auto k = next_page(alone)) {
      OcrPageResult result = recognize_page(job_, document, recognizer_, job_.selected[*k]);
      const std::scoped_lock guard(lock_);
      results_[*k] = std::move(result);
      ++finished_;
      if (!alone && !stopped_ && !report_(finished_, results_.size())) stopped_ = true;
    }
  }

  // The finished pages in the order they were chosen.
  std::vector<OcrPageResult> results() {
    (void)report_(results_.size(), results_.size());
    std::vector<OcrPageResult> out;
    out.reserve(finished_);
    for (std::optional<OcrPageResult>& result : results_) {
      if (result) out.push_back(std::move(*result));
    }
    return out;
  }

 private:
  std::optional<std::size_t> next_page(bool alone) {
    const std::scoped_lock guard(lock_);
    // The first page's report was the start's.
    if (alone && next_ > 0 && !stopped_ && next_ < results_.size() && !report_(next_, results_.size())) {
      stopped_ = true;
    }
    if (stopped_ || next_ >= results_.size()) return std::nullopt;
    return next_++;
  }

  const OcrJob& job_;
  ocr::TextRecognizer& recognizer_;
  const OcrProgressReport& report_;
  std::mutex lock_;
  std::vector<std::optional<OcrPageResult>> results_;
  std::size_t next_ = 0;
  std::uint64_t finished_ = 0;
  bool stopped_ = false;
};

}  // namespace

std::vector<OcrPageResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer) {
  return run_ocr_job(job, recognizer, [](std::uint64_t, std::uint64_t) { return true; });
}

std::vector<OcrPageResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer,
                                       const OcrProgressReport& report) {
  return run_ocr_job(job, recognizer, report, ocr::recognition_workers(recognizer));
}

std::vector<OcrPageResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer,
                                       const OcrProgressReport& report, std::size_t workers) {
  SharedRun run(job, recognizer, report);
  if (!run.start()) return run.results();
  const std::size_t threads = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(1, job.selected.size()));
  // The calling thread is one of the workers; a helper that cannot be started leaves the pages
  // to the others.
  std::vector<platform::Thread> helpers;
  for (std::size_t i = 1; i < threads; ++i) {
    auto helper =
        platform::Thread::spawn("Quirelet-ocr-" + std::to_string(i), kRecognitionStack, [&run] { run.work(false); });
    if (helper) helpers.push_back(std::move(*helper));
  }
  std::exception_ptr failure;
  try {
    run.work(helpers.empty());
  } catch (...) {
    failure = std::current_exception();
  }
  for (platform::Thread& helper : helpers) {
    if (std::exception_ptr ended = helper.join(); ended && !failure) failure = ended;
  }
  if (!helpers.empty()) ocr::release_spare_engines(recognizer);
  // A fault on any thread is the caller's, as it would be with one thread.
  if (failure) std::rethrow_exception(failure);
  return run.results();
}

}  // namespace quirelet::engine
