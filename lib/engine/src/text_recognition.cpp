// Text recognition requests: the job collected on the engine's thread, the pages drawn and
// recognised one after another, and the words applied as one undo step.
#include "quirelet/engine/text_recognition.hpp"

#include <algorithm>

#include "ocr_image_scales.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ocr/text_layer.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/render/render_document.hpp"
#include "unicode_text.hpp"

namespace quirelet::engine {
namespace {

constexpr float kMinDpi = 72;
constexpr float kMaxDpi = 600;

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

PageOcrResult recognize_page(const OcrJob& job, render::RenderDocument& document, ocr::TextRecognizer& recognizer,
                             std::uint64_t page) {
  PageOcrResult result;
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

}  // namespace

std::optional<OcrJob> prepare_ocr_job(const Engine& engine, std::uint64_t id, const std::vector<std::uint64_t>& pages,
                                      OcrOptions options) {
  const DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::nullopt;
  const std::size_t count = session->inspection.pages.size();
  OcrJob job;
  if (pages.empty()) {
    for (std::uint64_t i = 0; i < count; ++i) job.selected.push_back(i);
  } else {
    std::ranges::copy_if(pages, std::back_inserter(job.selected), [&](std::uint64_t p) { return p < count; });
  }
  job.image_scale.assign(count, std::nullopt);
  if (session->document) {
    const std::vector<pagetree::PageEntry> entries = pagetree::flatten_page_tree(*session->document);
    for (std::uint64_t i = 0; i < count && i < entries.size(); ++i) {
      if (std::ranges::find(job.selected, i) != job.selected.end()) {
        job.image_scale[i] = page_image_scale(*session->document, entries[i]);
      }
    }
  }
  job.pages = session->inspection.pages;
  job.password = session->reload_password;
  job.bytes = session->file_bytes;
  job.options = std::move(options);
  return job;
}

std::vector<PageOcrResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer) {
  return run_ocr_job(job, recognizer, [](std::uint64_t, std::uint64_t) { return true; });
}

std::vector<PageOcrResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer,
                                       const OcrProgressReport& report) {
  render::RenderOpenOptions options;
  if (job.password) options.password = std::make_shared<const std::string>(*job.password);
  render::RenderDocument document = render::RenderDocument::open(job.bytes, options);
  std::vector<PageOcrResult> results;
  const std::uint64_t total = job.selected.size();
  results.reserve(total);
  for (std::uint64_t k = 0; k < total; ++k) {
    if (!report(k, total)) break;
    results.push_back(recognize_page(job, document, recognizer, job.selected[k]));
  }
  (void)report(total, total);
  return results;
}

std::expected<std::vector<PageOcrResult>, std::string> recognize_document_text(Engine& engine, std::uint64_t id,
                                                                               const std::vector<std::uint64_t>& pages,
                                                                               OcrOptions options) {
  const auto job = prepare_ocr_job(engine, id, pages, std::move(options));
  if (!job) return std::unexpected(std::string("no such document"));
  if (const auto& reason = engine.find(id)->read_only_reason) return std::unexpected(*reason);
  const auto recognizer = ocr::load_text_recognizer();
  if (!recognizer) return std::unexpected(recognizer.error());
  std::vector<PageOcrResult> results = run_ocr_job(*job, **recognizer);
  if (auto applied = apply_ocr_results(engine, id, results); !applied)
    return std::unexpected(applied.error().describe());
  return results;
}

std::optional<EditOperation> ocr_result_operation(const PageOcrResult& result) {
  if (result.words.empty()) return std::nullopt;
  return EditOperation::RecognizeText{result.words, result.page};
}

std::expected<std::uint64_t, EngineError> apply_ocr_results(Engine& engine, std::uint64_t id,
                                                            std::span<const PageOcrResult> results) {
  std::uint64_t total = 0;
  EditOperation::Batch batch{"Recognize text", {}};
  for (const PageOcrResult& result : results) {
    total += result.words.size();
    if (auto operation = ocr_result_operation(result)) batch.operations.push_back(std::move(*operation));
  }
  if (batch.operations.empty()) return total;
  if (auto applied = apply_session_edit(engine, id, EditOperation{std::move(batch)}); !applied) {
    return std::unexpected(applied.error());
  }
  return total;
}

}  // namespace quirelet::engine
