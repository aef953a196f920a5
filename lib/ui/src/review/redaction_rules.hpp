#pragma once
// What the redaction dialogs keep for the whole run and the rules they follow: the page range of
// Mark Page Range, the query or pattern of Find text and redact, the look new redaction marks
// take, and the edits built from them. Pure functions; the dialogs draw from these records.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/redaction_search.hpp"
#include "quirelet/redact/patterns.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::gui {

// The look of new redaction marks; not saved, so every start begins with these values.
struct RedactionToolSettings {
  // Absent: the redacted area is left unfilled.
  std::optional<annot::RgbColor> fill = annot::RgbColor{0, 0, 0};
  std::string overlay_text;
  // 0 or less: the text is sized to fit the mark.
  double overlay_font_size = 0;
  annot::RgbColor overlay_colour{1, 0, 0};
  std::uint8_t overlay_alignment = 1;  // 0 left, 1 centre, 2 right
  std::uint8_t overlay_font = 0;       // 0 Helvetica, 1 Times Roman, 2 Courier
  bool repeat_overlay_text = false;
  bool use_overlay_text = false;
  friend bool operator==(const RedactionToolSettings&, const RedactionToolSettings&) = default;
};

// Mark Page Range: pages counted from 1.
struct MarkPageRangeState {
  std::uint64_t redact_from = 1;
  std::uint64_t redact_to = 1;
  bool redact_current_page = true;
};

// Find text and redact.
struct RedactSearchForm {
  // The number of marks the last "Mark all" made; none before the first one.
  std::optional<std::uint64_t> redact_match_count;
  std::string redact_query;
  bool redact_use_patterns = false;
  redact::RedactionPattern redact_pattern = redact::RedactionPattern::PhoneNumbers;
};

struct RedactionForms {
  MarkPageRangeState pages;
  RedactSearchForm search;
  RedactionToolSettings redaction_tool;
};

// The pattern choices in the order the list offers them (English, to be translated).
inline constexpr std::array<std::string_view, 5> kRedactionPatternLabels = {
    "Phone Numbers", "Email Addresses", "Credit Cards", "Social Security Numbers", "Dates"};
inline constexpr std::array<std::string_view, 3> kOverlayAlignmentLabels = {"Left", "Center", "Right"};

// The smallest and largest overlay font size typed in, and the size unticking automatic gives.
inline constexpr double kOverlayFontSizeLow = 2;
inline constexpr double kOverlayFontSizeHigh = 144;
inline constexpr double kOverlayFontSizeTyped = 10;

// The form as `redact.pages` opens it: from the current page (zero-based) to the last page.
[[nodiscard]] MarkPageRangeState redact_pages_opening(std::uint64_t current_page, std::uint64_t page_count);
// Keeps both ends within 1 … `page_count` (1 when there are no pages) and the range forwards:
// an end before the start is raised to it.
void keep_redact_range(MarkPageRangeState& form, std::uint64_t page_count);
// The zero-based pages the form marks: the current page alone, or the range with its end
// limited to the page count. None without pages.
[[nodiscard]] std::vector<std::uint64_t> pages_to_redact(const MarkPageRangeState& form, std::uint64_t current_page,
                                                         std::uint64_t page_count);

// "{n} match(es) marked for redaction." for a count above 0, "No matches." for 0, nothing before
// the first search (translated).
[[nodiscard]] std::string match_count_text(std::optional<std::uint64_t> count);

// What the form searches for: the pattern, or the query trimmed with its runs of white space
// made single spaces.
[[nodiscard]] engine::RedactionQuery redaction_query(const RedactSearchForm& form);

// The character ranges (start, end exclusive) of one page's text that the form finds: the
// trimmed query anywhere, case and white space ignored, or the pattern's matches.
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> redaction_matches(const render::PageText& text,
                                                                                 const RedactSearchForm& form);

// A redaction mark over the quadrilaterals in the look of `settings`: red outline, the fill as
// the interior colour, the overlay text only when it is used and not empty, the text style as
// it stands.
[[nodiscard]] engine::EditOperation redaction_mark_operation(const RedactionToolSettings& settings, std::uint64_t page,
                                                             std::vector<annot::Quad> quads, std::string_view author);

// "No colour" ticked clears the fill; unticked it starts from black, whatever was used before.
void set_no_fill(RedactionToolSettings& settings, bool no_fill);
// Automatic size ticked stores 0; unticked it starts at 10 points.
void set_auto_font_size(RedactionToolSettings& settings, bool automatic);

// The marks as one undoable step under `label`; none for no marks.
[[nodiscard]] std::optional<engine::EditOperation> marks_step(std::vector<engine::EditOperation> marks,
                                                              std::string label);

}  // namespace quirelet::gui
