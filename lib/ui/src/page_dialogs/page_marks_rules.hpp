#pragma once
// What the header and footer, watermark and background dialogs decide apart from drawing: the
// settings they share for the whole run, the macros the insert buttons append, the rule that
// enables OK, the texts the preview shows, and the one edit OK applies.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "page_dialogs/page_range_choice.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

using MarkRgb = std::array<double, 3>;

// A picture file chosen with Browse…: its last path component and its bytes, read whole.
struct StampSourceFile {
  std::string name;
  base::SharedBytes bytes;
};

// Box slots: left, centre, right header, then left, centre, right footer.
inline constexpr std::size_t kCentreHeaderBox = 1;
inline constexpr std::size_t kRightFooterBox = 5;
inline constexpr std::array<std::string_view, 6> kBoxNames = {"Left Header Text",   "Center Header Text",
                                                              "Right Header Text",  "Left Footer Text",
                                                              "Center Footer Text", "Right Footer Text"};

inline constexpr std::array<std::string_view, 5> kPageNumberMacros = {"<<1>>", "<<1 of n>>", "<<1/n>>", "<<Page 1>>",
                                                                      "<<Page 1 of n>>"};
inline constexpr std::array<std::string_view, 6> kDateMacros = {"<<m/d/yyyy>>",   "<<mm/dd/yyyy>>", "<<d/m/yyyy>>",
                                                                "<<yyyy-mm-dd>>", "<<m/d/yy>>",     "<<mmmm d, yyyy>>"};
inline constexpr std::string_view kBatesMacro = "<<Bates Number#6#1##>>";

// One record for the three kinds, kept from one opening to the next and across documents. Its
// shared fields keep the dialog host's names (mark_update, mark_pages, mark_file …); the page
// dialogs' description of the same record calls them replace_existing, pages, source_file.
struct MarksDialogState {
  engine::StampKind kind = engine::StampKind::HeaderFooter;
  bool mark_update = false;  // opened by an Update command
  std::array<std::string, 6> header_footer_texts;
  double font_size = 8;
  MarkRgb text_color{0, 0, 0};
  bool underline = false;
  std::array<double, 4> margins{36, 36, 72, 72};  // top, bottom, left, right, points
  std::uint32_t start_page = 1;
  std::size_t focused_box = kCentreHeaderBox;
  std::size_t page_number_format = 0;
  std::size_t date_format = 0;
  PageRangeChoice mark_pages;

  bool mark_source_is_file = false;
  std::optional<StampSourceFile> mark_file;
  std::uint64_t mark_file_page = 1;  // 1-based page of a PDF picture
  std::string watermark_text;
  bool fit_to_page = true;
  double watermark_font_size = 0;  // used only with fit_to_page off
  MarkRgb watermark_color{0.6, 0.6, 0.6};
  double watermark_opacity = 0.5;
  double rotation = 45;  // degrees, counter-clockwise
  bool behind_page = false;
  double watermark_picture_scale = 0.5;
  std::array<double, 2> watermark_offset{0, 0};
  MarkRgb background_color{1, 1, 0.85};
  double mark_opacity = 1;
  double background_picture_scale = 1;
};

// Every '<' and '>' at either end removed; those in between stay.
[[nodiscard]] std::string trim_angle_brackets(std::string_view text);
// A box as the preview shows it: trimmed, with every "<<" and ">>" removed.
[[nodiscard]] std::string preview_box_text(std::string_view text);

// The selected macro appended to the focused box, nothing in between.
void insert_page_number_macro(MarksDialogState& state);
void insert_date_macro(MarksDialogState& state);
// Bates numbering: the right footer receives the Bates macro unless some box already holds one,
// and becomes the insert target either way.
void prepare_bates(MarksDialogState& state);

// OK is enabled: the kind has something to stamp and the range selects a page.
[[nodiscard]] bool marks_content_ready(const MarksDialogState& state);
[[nodiscard]] bool marks_ok_enabled(const MarksDialogState& state, std::uint64_t page_count);

// The edit OK applies to a document of `page_count` pages.
[[nodiscard]] engine::EditOperation marks_operation(const MarksDialogState& state, std::uint64_t page_count);

// "Add Watermark", "Update Background", ... translated.
[[nodiscard]] std::string marks_title(const MarksDialogState& state);
// "Applies to 1 page" / "Applies to {n} pages", translated.
[[nodiscard]] std::string applies_to_text(std::uint64_t pages);

// Whether the picture is a PDF, whose page then has to be chosen.
[[nodiscard]] bool is_pdf_file(const StampSourceFile& file) noexcept;

// The watermark text the preview draws: the trimmed text, or "CONFIDENTIAL" when it is blank.
[[nodiscard]] std::string watermark_preview_text(const MarksDialogState& state);
// Its size in points on a page rectangle of `width` x `height` drawn at `scale`.
[[nodiscard]] double watermark_preview_size(const MarksDialogState& state, double width, double height, double scale);

}  // namespace quirelet::gui
