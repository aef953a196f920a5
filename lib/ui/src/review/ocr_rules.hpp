#pragma once
// The choices of the Recognize Text dialog, kept for the whole run, and what they turn into: the
// pages and options of a recognition request, and the texts of its progress and results.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/engine/text_recognition.hpp"

namespace quirelet::gui {

enum class OcrPageChoice : std::uint8_t { AllPages = 0, CurrentPage = 1, Range = 2 };

// The resolutions "Downsample to" offers, in the order shown.
inline constexpr std::array<std::uint32_t, 4> kOcrResolutions = {600, 300, 150, 72};

struct OcrOptions {
  std::string language = "en";
  std::uint64_t first_page = 1;  // 1-based
  std::uint64_t last_page = 1;   // 1-based, inclusive
  std::uint32_t resolution = 300;
  OcrPageChoice page_choice = OcrPageChoice::AllPages;
};

// Keeps the range inside a document of `page_count` pages (0 counts as 1): the last page first,
// then the first page no further than the last.
void clamp_ocr_range(OcrOptions& options, std::uint64_t page_count) noexcept;

// The 0-based pages to recognise; empty asks for every page (also for a range that ends before it
// starts).
[[nodiscard]] std::vector<std::uint64_t> ocr_page_list(const OcrOptions& options, std::uint64_t current_page);

// The request's options: the language and resolution, and pages that have text left alone.
[[nodiscard]] engine::OcrOptions recognition_options(const OcrOptions& options);

// "300 dpi"; never translated.
[[nodiscard]] std::string resolution_label(std::uint32_t resolution);

// "Recognizing text… page {d} of {t}" (or "file"), `d` the 0-based position and never past `t`,
// `t` never below 1.
[[nodiscard]] std::string recognition_progress_text(bool files, std::uint64_t position, std::uint64_t total);

// Whether a run's progress text takes the status line from the notice on show (empty when none):
// only when the two differ, so the same text does not restart the notice's clock every frame,
// while a notice that took the line meanwhile gives way to the progress at the next poll.
[[nodiscard]] bool progress_replaces_notice(std::string_view progress, std::string_view on_show) noexcept;

// "Recognized 12 words on 3 pages; 2 pages already had text".
[[nodiscard]] std::string page_run_summary(std::uint64_t words, std::uint64_t recognized_pages,
                                           std::uint64_t noted_pages);

// "Recognized {w} words in 1 file" or "… in {n} files", then "; failed: {list}" for failures.
[[nodiscard]] std::string files_run_notice(std::uint64_t words, std::uint64_t files,
                                           const std::vector<std::string>& failures);

}  // namespace quirelet::gui
