/*
 * Turns the dialog's recognition choices into page lists and request options, and the counts of a
 * run into translated status texts. The functions keep no state, and the range is expected to pass
 * through clamp_ocr_range before ocr_page_list expands it.
 */
#include "review/ocr_rules.hpp"

#include <algorithm>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::fill_placeholders;
using ui::tr;

// Only exactly 1 takes the singular; 0 takes the plural form with its number.
std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return n == 1 ? std::string(tr(one)) : fill_placeholders(tr(many), {{"n", std::to_string(n)}});
}

}  // namespace

void clamp_ocr_range(OcrOptions& options, std::uint64_t page_count) noexcept {
  const std::uint64_t pages = std::max<std::uint64_t>(page_count, 1);
  // The last page is settled first because the first is then held against it. In a 5-page document
  // 8 to 15 becomes 5 to 5, and a 0 at either end becomes 1.
  options.last_page = options.last_page == 0 ? 1 : std::min(options.last_page, pages);
  options.first_page = options.first_page == 0 ? 1 : std::min(options.first_page, options.last_page);
}

std::vector<std::uint64_t> ocr_page_list(const OcrOptions& options, std::uint64_t current_page) {
  switch (options.page_choice) {
    case OcrPageChoice::AllPages: return {};
    case OcrPageChoice::CurrentPage: return {current_page};
    case OcrPageChoice::Range: break;
  }
  std::vector<std::uint64_t> pages;
  // From 1-based inclusive to 0-based: 2 to 4 gives 1, 2, 3. The test for 0 keeps the unsigned
  // subtraction from wrapping.
  for (std::uint64_t page = options.first_page == 0 ? 0 : options.first_page - 1; page < options.last_page; ++page) {
    pages.push_back(page);
  }
  return pages;
}

engine::OcrOptions recognition_options(const OcrOptions& options) {
  engine::OcrOptions request;
  request.language = options.language;
  request.dpi = static_cast<float>(options.resolution);
  request.skip_text_pages = true;
  return request;
}

std::string resolution_label(std::uint32_t resolution) {
  return std::to_string(resolution) + " dpi";
}

std::string recognition_progress_text(bool files, std::uint64_t position, std::uint64_t total) {
  const std::uint64_t t = std::max<std::uint64_t>(total, 1);
  // A finished run reports a position equal to the total, so 3 of 3 stays "3 of 3" and not "4 of
  // 3".
  const std::uint64_t d = std::min(position + 1, t);
  const std::string_view text =
      files ? tr("Recognizing text\u2026 file {d} of {t}") : tr("Recognizing text\u2026 page {d} of {t}");
  return fill_placeholders(text, {{"d", std::to_string(d)}, {"t", std::to_string(t)}});
}

bool progress_replaces_notice(std::string_view progress, std::string_view on_show) noexcept {
  return progress != on_show;
}

std::string page_run_summary(std::uint64_t words, std::uint64_t recognized_pages, std::uint64_t noted_pages) {
  const std::string said_words = counted(words, "Recognized 1 word", "Recognized {n} words");
  const std::string said_pages = counted(recognized_pages, "1 page", "{n} pages");
  std::string text = fill_placeholders(tr("{words} on {pages}"), {{"words", said_words}, {"pages", said_pages}});
  // Left out when no page was skipped for its text.
  if (noted_pages > 0) {
    text += counted(noted_pages, "; 1 page already had text", "; {n} pages already had text");
  }
  return text;
}

std::string files_run_notice(std::uint64_t words, std::uint64_t files, const std::vector<std::string>& failures) {
  const std::string w = std::to_string(words);
  std::string text =
      files == 1 ? fill_placeholders(tr("Recognized {w} words in 1 file"), {{"w", w}})
                 : fill_placeholders(tr("Recognized {w} words in {n} files"), {{"w", w}, {"n", std::to_string(files)}});
  if (!failures.empty()) {
    std::string list;
    // The separator goes before each failure but the first, so the list has none at its ends.
    for (const std::string& failure : failures) list += (list.empty() ? "" : "; ") + failure;
    text += fill_placeholders(tr("; failed: {list}"), {{"list", list}});
  }
  return text;
}

}  // namespace quirelet::gui
