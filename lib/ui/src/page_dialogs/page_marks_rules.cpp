/*
 * Turns the settings of the page-mark dialog into the edit that OK applies, the test for whether
 * OK may be pressed, and the texts and sizes shown in the dialog. The functions keep no state of
 * their own and work on the MarksDialogState passed in, which only the macro functions and
 * prepare_bates change. marks_operation does not check the content again, so marks_ok_enabled has
 * to be asked first. The six header and footer boxes go by index, headers 0 to 2 and footers 3 to
 * 5, each from left to right.
 */
#include "page_dialogs/page_marks_rules.hpp"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;

bool blank(std::string_view text) {
  return base::trim_unicode_white_space(text).empty();
}

annot::RgbColor rgb(const MarkRgb& c) {
  return {c[0], c[1], c[2]};
}

std::optional<engine::StampSource> picture_of(const MarksDialogState& state) {
  // A chosen file stays in the settings but is left out while the source is the text or colour.
  // Below, page 3 becomes index 2, and a 0 stays 0, as subtracting would wrap around.
  if (!state.mark_source_is_file || !state.mark_file) return std::nullopt;
  return engine::StampSource{state.mark_file->name, state.mark_file->bytes,
                             state.mark_file_page == 0 ? 0 : state.mark_file_page - 1};
}

void append_to_focused(MarksDialogState& state, std::string_view macro) {
  // The macro goes at the end of the box's text. An index past the last box falls back to the last
  // one.
  state.header_footer_texts[std::min(state.focused_box, state.header_footer_texts.size() - 1)] += macro;
}

}  // namespace

std::string trim_angle_brackets(std::string_view text) {
  const auto bracket = [](char c) { return c == '<' || c == '>'; };
  while (!text.empty() && bracket(text.front())) text.remove_prefix(1);
  while (!text.empty() && bracket(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string preview_box_text(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_white_space(text);
  std::string shown;
  shown.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const std::string_view rest = trimmed.substr(i);
    if (rest.starts_with("<<") || rest.starts_with(">>")) {
      // This step and the loop's own pass both characters of the pair, so "<<a>> < 2" becomes "a <
      // 2": the macro's name stays, and so does a single bracket.
      ++i;
      continue;
    }
    shown.push_back(trimmed[i]);
  }
  return shown;
}

void insert_page_number_macro(MarksDialogState& state) {
  append_to_focused(state, kPageNumberMacros[std::min(state.page_number_format, kPageNumberMacros.size() - 1)]);
}

void insert_date_macro(MarksDialogState& state) {
  append_to_focused(state, kDateMacros[std::min(state.date_format, kDateMacros.size() - 1)]);
}

void prepare_bates(MarksDialogState& state) {
  // A Bates macro in any box counts, whatever follows its opening, so reopening neither adds a
  // second one nor overwrites an edited one. Otherwise the right footer's text is replaced.
  const bool present =
      std::ranges::any_of(state.header_footer_texts, [](const std::string& box) { return box.contains("<<Bates"); });
  if (!present) state.header_footer_texts[kRightFooterBox] = std::string(kBatesMacro);
  state.focused_box = kRightFooterBox;
}

bool marks_content_ready(const MarksDialogState& state) {
  switch (state.kind) {
    case engine::StampKind::HeaderFooter:
      // One box with more than white space is enough.
      return !std::ranges::all_of(state.header_footer_texts, [](const std::string& box) { return blank(box); });
    case engine::StampKind::Watermark:
      return state.mark_source_is_file ? state.mark_file.has_value() : !blank(state.watermark_text);
    case engine::StampKind::Background: return !state.mark_source_is_file || state.mark_file.has_value();
  }
  return false;
}

bool marks_ok_enabled(const MarksDialogState& state, std::uint64_t page_count) {
  return marks_content_ready(state) && !state.mark_pages.pages(page_count).empty();
}

engine::EditOperation marks_operation(const MarksDialogState& state, std::uint64_t page_count) {
  const std::vector<std::uint64_t> chosen = state.mark_pages.pages(page_count);
  engine::PageList pages(chosen.begin(), chosen.end());
  switch (state.kind) {
    case engine::StampKind::Watermark: {
      engine::WatermarkOptions options;
      options.text = state.watermark_text;
      options.scale = state.watermark_picture_scale;
      // Fitting to the page is passed on as a font size of 0; the size in the settings is kept for
      // when fitting is turned off.
      options.font_size = state.fit_to_page ? 0 : state.watermark_font_size;
      options.color = rgb(state.watermark_color);
      options.opacity = state.watermark_opacity;
      options.rotation = state.rotation;
      options.offset_x = state.watermark_offset[0];
      options.offset_y = state.watermark_offset[1];
      options.behind = state.behind_page;
      return {Op::SetWatermark{std::move(pages), std::move(options), picture_of(state), state.mark_update}};
    }
    case engine::StampKind::Background: {
      engine::BackgroundOptions options;
      options.color = rgb(state.background_color);
      options.opacity = state.mark_opacity;
      options.scale = state.background_picture_scale;
      return {Op::SetBackground{std::move(pages), picture_of(state), options, state.mark_update}};
    }
    // Leaves the switch for the code below, which also gives the function a return on its last
    // path.
    case engine::StampKind::HeaderFooter: break;
  }
  const auto& texts = state.header_footer_texts;
  engine::HeaderFooterOptions options;
  options.left_header = texts[0];
  options.center_header = texts[1];
  options.right_header = texts[2];
  options.left_footer = texts[3];
  options.center_footer = texts[4];
  options.right_footer = texts[5];
  options.font_size = state.font_size;
  options.color = rgb(state.text_color);
  options.margin_top = state.margins[0];
  options.margin_bottom = state.margins[1];
  options.margin_left = state.margins[2];
  options.margin_right = state.margins[3];
  options.first_number = state.start_page;
  options.underline = state.underline;
  return {Op::SetHeaderFooter{std::move(pages), std::move(options), state.mark_update}};
}

std::string marks_title(const MarksDialogState& state) {
  // Each title is one phrase to translate: languages order and inflect the verb differently.
  const bool update = state.mark_update;
  std::string_view title = update ? "Update Header and Footer" : "Add Header and Footer";
  if (state.kind == engine::StampKind::Watermark) title = update ? "Update Watermark" : "Add Watermark";
  if (state.kind == engine::StampKind::Background) title = update ? "Update Background" : "Add Background";
  return std::string(ui::tr(title));
}

std::string applies_to_text(std::uint64_t pages) {
  // Only 1 takes the singular; 0 gives the plural phrase.
  if (pages == 1) return std::string(ui::tr("Applies to 1 page"));
  return ui::fill_placeholders(ui::tr("Applies to {n} pages"), {{"n", std::to_string(pages)}});
}

bool is_pdf_file(const StampSourceFile& file) noexcept {
  const auto bytes = file.bytes.span();
  // The size is tested first because taking the first four bytes of a shorter span is undefined.
  return bytes.size() >= 4 && std::ranges::equal(bytes.first(4), std::string_view("%PDF"), [](std::uint8_t a, char b) {
           return a == static_cast<std::uint8_t>(b);
         });
}

std::string watermark_preview_text(const MarksDialogState& state) {
  const std::string_view trimmed = base::trim_unicode_white_space(state.watermark_text);
  // Only the preview falls back to this word; blank text still keeps OK off.
  return trimmed.empty() ? std::string("CONFIDENTIAL") : std::string(trimmed);
}

double watermark_preview_size(const MarksDialogState& state, double width, double height, double scale) {
  if (!state.fit_to_page) return std::max(scale * state.watermark_font_size, 5.0);
  // Estimates 0.55 of the font size for each byte, so that the text spans half the page's
  // diagonal. Twelve letters give 6.6, and on a page of 146.8 by 190 half the diagonal is 120, so
  // the size is about 18.
  const double length = std::max(0.55 * static_cast<double>(watermark_preview_text(state).size()), 1.0);
  return std::clamp(0.5 * std::hypot(width, height) / length, 6.0, 80.0);
}

}  // namespace quirelet::gui
