// Text recognition requests: the job collected on the engine's thread, and the words applied as
// one undo step (the pages are drawn and recognised in ocr_page_run.cpp).
#include "quirelet/engine/text_recognition.hpp"

#include <algorithm>

#include "ocr_image_scales.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::engine {

// Gathers into the job what recognition needs from the session, so run_ocr_job is not handed the
// engine. An unknown id is the one case that gives no job.
std::optional<OcrJob> prepare_ocr_job(const Engine& engine, std::uint64_t id, const std::vector<std::uint64_t>& pages,
                                      OcrOptions options) {
  const DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::nullopt;
  const std::size_t count = session->inspection.pages.size();
  OcrJob job;
  // An empty request means the whole document. In an explicit list, indexes past the end are
  // dropped while order and duplicates stay: with 3 pages, {2, 7, 2} becomes {2, 2}. A list with
  // nothing but invalid indexes selects no page rather than all of them.
  if (pages.empty()) {
    for (std::uint64_t i = 0; i < count; ++i) job.selected.push_back(i);
  } else {
    std::ranges::copy_if(pages, std::back_inserter(job.selected), [&](std::uint64_t p) { return p < count; });
  }
  // Indexed by page number, not by position in the selection, so it has a slot for every page.
  // Pages not selected, or a session without a loaded document, leave the slot empty.
  job.image_scale.assign(count, std::nullopt);
  if (session->document) {
    const std::vector<pagetree::PageEntry> entries = pagetree::flatten_page_tree(*session->document);
    // The page tree may list fewer pages than the inspection, so both lengths bound the loop.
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

std::expected<std::vector<OcrPageResult>, std::string> recognize_document_text(Engine& engine, std::uint64_t id,
                                                                               const std::vector<std::uint64_t>& pages,
                                                                               OcrOptions options) {
  const auto job = prepare_ocr_job(engine, id, pages, std::move(options));
  if (!job) return std::unexpected(std::string("no such document"));
  // The lookup cannot give null here, because prepare_ocr_job has just found the same id. Refusing
  // a read-only document at this point avoids loading the recognizer and running it for words that
  // could not be applied.
  if (const auto& reason = engine.find(id)->read_only_reason) return std::unexpected(*reason);
  const auto recognizer = ocr::load_text_recognizer();
  if (!recognizer) return std::unexpected(recognizer.error());
  std::vector<OcrPageResult> results = run_ocr_job(*job, **recognizer);
  // The results are lent as a span, so they are still intact to be returned afterwards. If
  // applying fails, the caller gets the error and not the words.
  if (auto applied = apply_ocr_results(engine, id, results); !applied)
    return std::unexpected(applied.error().describe());
  return results;
}

namespace {

// The edit that lays one page's recognised words onto it; none for a page without words.
std::optional<EditOperation> ocr_result_operation(const OcrPageResult& result) {
  if (result.words.empty()) return std::nullopt;
  return EditOperation::RecognizeText{result.words, result.page};
}

}  // namespace

// Keeps the order of the results but may return fewer edits, since pages without words add none.
std::vector<EditOperation> recognized_pages_to_edits(std::span<const OcrPageResult> results) {
  std::vector<EditOperation> edits;
  for (const OcrPageResult& result : results) {
    if (auto operation = ocr_result_operation(result)) edits.push_back(std::move(*operation));
  }
  return edits;
}

// Returns the number of words, not of pages or edits: pages with 12, 0 and 5 words make two
// operations in one batch and return 17.
std::expected<std::uint64_t, EngineError> apply_ocr_results(Engine& engine, std::uint64_t id,
                                                            std::span<const OcrPageResult> results) {
  std::uint64_t total = 0;
  for (const OcrPageResult& result : results) total += result.words.size();
  EditOperation::Batch batch{"Recognize text", recognized_pages_to_edits(results)};
  // With no words the session is left untouched, so no empty step is added; the total is 0 here.
  if (batch.operations.empty()) return total;
  if (auto applied = apply_session_edit(engine, id, EditOperation{std::move(batch)}); !applied) {
    return std::unexpected(applied.error());
  }
  return total;
}

}  // namespace quirelet::engine
