#pragma once
// Text recognition requests on an open document: a self-contained job that can run on another
// thread, the run itself, and the recognised words applied as one undo step "Recognize text".
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ocr/recognizer.hpp"

namespace quirelet::engine {

struct OcrOptions {
  std::string language = "en";  // carried with the job; English is the one model
  float dpi = 300;
  bool skip_text_pages = true;
};

// Holds no reference to the session: the session may change while the job runs.
struct OcrJob {
  std::vector<render::PageInfo> pages;
  // Per page: the highest pixels-per-point ratio of a chosen page's images, else none.
  std::vector<std::optional<float>> image_scale;
  std::vector<std::uint64_t> selected;
  OcrOptions options;
  std::optional<std::string> password;
  base::SharedBytes bytes;
};

// One processed page: words, or the reason it has none.
struct OcrPageResult {
  std::vector<PlacedWord> words;
  std::optional<std::string> error;
  std::uint64_t page = 0;
};

// `pages` empty chooses every page; indices past the end are dropped, repetitions kept. None for
// an unknown id.
[[nodiscard]] std::optional<OcrJob> prepare_ocr_job(const Engine& engine, std::uint64_t id,
                                                    const std::vector<std::uint64_t>& pages, OcrOptions options);

// Draws and recognises the chosen pages, as many side by side as the recogniser runs at once
// (ocr::recognition_workers), the calling thread among them. The results are the same as those
// of a run on one thread, in the order of the chosen pages.
[[nodiscard]] std::vector<OcrPageResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer);
// Asked (pages finished, pages chosen) before the first page, after each page and once more with
// (chosen, chosen) at the end, never from two threads at once; false stops the run: no page is
// started after it, those begun are finished.
using OcrProgressReport = std::function<bool(std::uint64_t done, std::uint64_t total)>;
// The same, reporting as it goes; a stopped run gives the pages it finished, in their order.
[[nodiscard]] std::vector<OcrPageResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer,
                                                     const OcrProgressReport& report);
// The same on at most `workers` threads (at least one).
[[nodiscard]] std::vector<OcrPageResult> run_ocr_job(const OcrJob& job, ocr::TextRecognizer& recognizer,
                                                     const OcrProgressReport& report, std::size_t workers);

// The whole request on the calling thread; the words are applied before it returns.
[[nodiscard]] std::expected<std::vector<OcrPageResult>, std::string> recognize_document_text(
    Engine& engine, std::uint64_t id, const std::vector<std::uint64_t>& pages, OcrOptions options);

// One RecognizeText operation per page with words, in the order of the results; pages without
// words give none.
[[nodiscard]] std::vector<EditOperation> recognized_pages_to_edits(std::span<const OcrPageResult> results);

// The total word count; pages with words become one batch "Recognize text" (none: nothing done).
[[nodiscard]] std::expected<std::uint64_t, EngineError> apply_ocr_results(Engine& engine, std::uint64_t id,
                                                                          std::span<const OcrPageResult> results);

}  // namespace quirelet::engine
