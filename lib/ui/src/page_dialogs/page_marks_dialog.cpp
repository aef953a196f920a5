// The page-mark dialog: one frame (title, the kind's controls, page range, preview, OK and Cancel)
// for headers and footers, watermarks and backgrounds, drawn from the settings the area keeps for
// the whole run. OK is carried out by the hub after the dialog is drawn, through the area.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "page_dialogs/page_marks_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/slider.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::fill_placeholders;
using ui::tr;

constexpr float kPreviewArea = 210;
// The page's longer side is fitted to this, which leaves 10 points of the preview's square clear
// at each end of it.
constexpr float kPreviewPage = 190;
constexpr float kBoxHeight = 40;
// Used for the outline and file name that the preview draws in place of a chosen file, whose
// contents it does not render.
constexpr ImU32 kPictureGrey = IM_COL32(0xA0, 0xA0, 0xA0, 255);

ui::Rgba rgba(const MarkRgb& c) {
  const auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {channel(c[0]), channel(c[1]), channel(c[2]), 255};
}

// The preview fades a mark by darkening it as well as thinning it: every channel and the alpha
// take the opacity, as the mark's preview is defined, not just the alpha.
ui::Rgba faded(const MarkRgb& c, double opacity) {
  // A channel of 1 at opacity 0.5 comes out as 128 with an alpha of 128; a black mark keeps its
  // channels at 0 and only thins.
  const double o = std::clamp(opacity, 0.0, 1.0);
  const auto channel = [o](double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * o * 255));
  };
  return {channel(c[0]), channel(c[1]), channel(c[2]), static_cast<std::uint8_t>(std::lround(o * 255))};
}

// Takes the untranslated text and leaves the cursor on the same line, so the control it names has
// to be the next thing drawn.
void row_label(ui::kit::Ui& ui, std::string_view text) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, tr(text));
  ImGui::SameLine();
}

// A swatch of the colour; a click opens a picker whose changes are written back.
void colour_button(ui::kit::Ui& ui, std::string_view name, MarkRgb& colour, const ui::Palette& palette,
                   bool enabled = true) {
  // Built from the untranslated name, so the popup keeps its id whatever the language. Two colour
  // buttons in one dialog need different names, or they would share a picker.
  const std::string popup = std::string(name) + "-picker";
  const ui::kit::Response swatch = ui::kit::custom_widget(
      ui, {.id = name, .size = {28, 20}, .role = ui::kit::Role::Button, .label = tr(name), .enabled = enabled});
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(swatch.rect.x0), static_cast<float>(swatch.rect.y0));
  const ImVec2 max(static_cast<float>(swatch.rect.x1), static_cast<float>(swatch.rect.y1));
  const ui::Rgba fill = rgba(colour);
  list->AddRectFilled(min, max, ui::kit::color(enabled ? fill : ui::kit::scaled(fill, 0.4F)), 4);
  list->AddRect(min, max, ui::kit::color(palette.border), 4);
  // The click only marks the popup as open. BeginPopup then runs on each frame and must see the
  // same id at the same level of the ID stack, or the picker would not appear.
  if (swatch.clicked && enabled) ImGui::OpenPopup(popup.c_str());
  if (ImGui::BeginPopup(popup.c_str())) {
    // The picker works on a copy in floats. Writing it back only after a change leaves the stored
    // colour untouched while the picker is merely open.
    float edited[3] = {static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2])};
    if (ImGui::ColorPicker3("##colour", edited, ImGuiColorEditFlags_NoAlpha)) {
      colour = {edited[0], edited[1], edited[2]};
    }
    ImGui::EndPopup();
  }
}

// A 0-100 % slider on a 0-1 share.
void percent_slider(ui::kit::Ui& ui, std::string_view name, double& share, double low) {
  // The slider gets a clamped copy, so a share outside the range is shown at its nearest end but
  // stays as stored until the user moves the slider. With `low` at 5, a share of 0.02 shows as 5
  // %; moving to 50 % stores 0.5.
  double percent = std::clamp(share * 100, low, 100.0);
  if (ui::kit::slider(ui, tr(name), percent, low, 100, "%.0f%%", 240).changed) share = percent / 100;
}

void opacity_slider(ui::kit::Ui& ui, double& opacity) {
  row_label(ui, "Opacity");
  percent_slider(ui, "Opacity", opacity, 0);
}

// As narrow as "10.00" allows, so the margins fit the font settings' row.
constexpr float kMarginField = 46;

// The end is passed explicitly because a string_view need not be terminated by a null character.
float text_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// The margin in inches, typed or dragged, stored in points.
void margin_field(ui::kit::Ui& ui, std::string_view name, double& points) {
  row_label(ui, name);
  double inches = points / 72;
  ImGui::SetNextItemWidth(kMarginField);
  if (ui::kit::decimal_field(ui, tr(name), inches, 0, 10, "%.2f", ui::kit::DragSpeed{0.05F}).changed) {
    // Rounded to the two decimals the field shows, so a drag cannot store a fraction the user does
    // not see: 0.507 inches becomes 0.51 and is stored as 36.72 points.
    points = std::round(inches * 100) / 100 * 72;
  }
}

void header_footer_controls(ui::kit::Ui& ui, MarksDialogState& state, const ui::Palette& palette) {
  row_label(ui, "Font: Helvetica");
  row_label(ui, "Size");
  ImGui::SetNextItemWidth(50);
  (void)ui::kit::decimal_field(ui, tr("Size"), state.font_size, 4, 72, "%.1f", ui::kit::DragSpeed{0.5F});
  ImGui::SameLine();
  (void)ui::kit::check_box(ui, tr("Underline"), state.underline);
  ImGui::SameLine();
  colour_button(ui, "Text colour", state.text_color, palette);
  // This is the order of state.margins: 0 top, 1 bottom, 2 left, 3 right. preview_marks and
  // marks_operation read the margins by the same indexes, so reordering the names alone would
  // attach each label to the wrong margin.
  static constexpr std::array<std::string_view, 4> kMargins = {"Top", "Bottom", "Left", "Right"};
  // The margins follow on the font settings' row; a translation too long for the dialog's width
  // puts them on a line of their own rather than past its edge.
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // Adds up the row as it is laid out below: the lead of 16 points, the heading, then a label, a
  // gap, a field and a gap for each margin. The last gap has nothing after it and is taken off
  // again. Anything added to the row must be counted here too.
  float margins = 16 + text_width(tr("Margins (in)")) + gap;
  for (const std::string_view name : kMargins) margins += text_width(tr(name)) + gap + kMarginField + gap;
  margins -= gap;
  // The last item is still the colour button, so this is the distance from its right edge to the
  // edge of the content; an item drawn in between would change the result. The window's position
  // is added because the content region is relative to the window while the item's rectangle is in
  // screen coordinates.
  const float room = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - ImGui::GetItemRectMax().x;
  if (margins <= room) ImGui::SameLine(0, 16);
  row_label(ui, "Margins (in)");
  for (std::size_t i = 0; i < kMargins.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    margin_field(ui, kMargins[i], state.margins[i]);
  }
  ui::kit::space_between(8);
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(5, 2));
  if (ImGui::BeginTable("hf-boxes", 3, ImGuiTableFlags_SizingFixedFit)) {
    // Each box is 40 points high around its one line of text.
    const float padding = std::max(0.0F, (kBoxHeight - ImGui::GetFontSize()) / 2);
    // Each pass makes two table rows, the names and then the fields under them. A box's index is
    // row * 3 + column, so 0 to 2 are the headers and 3 to 5 the footers, from left to right; the
    // centre footer is 1 * 3 + 1 = 4, the index marks_operation reads it from.
    for (std::size_t row = 0; row < 2; ++row) {
      ImGui::TableNextRow();
      for (std::size_t column = 0; column < 3; ++column) {
        ImGui::TableNextColumn();
        ui::kit::label(ui, tr(kBoxNames[row * 3 + column]));
      }
      ImGui::TableNextRow();
      for (std::size_t column = 0; column < 3; ++column) {
        ImGui::TableNextColumn();
        const std::size_t box = row * 3 + column;
        const std::string name(tr(kBoxNames[box]));
        const ui::kit::StyleVarGuard tall(ImGuiStyleVar_FramePadding,
                                          ImVec2(ImGui::GetStyle().FramePadding.x, padding));
        const ui::kit::Response field =
            ui::kit::text_field(ui, name, state.header_footer_texts[box], {.hint = name, .width = 220});
        // Kept after the box loses the focus: clicking an insert button takes the focus away, and
        // the macro is appended to the box remembered here.
        if (field.has_focus || field.clicked) state.focused_box = box;
      }
    }
    ImGui::EndTable();
  }
  // Both choice boxes below report through this one variable, which works because it is read only
  // right after a box says it has changed.
  std::size_t picked = 0;
  std::vector<std::string> numbers;
  // The list must keep the order of kPageNumberMacros, because page_number_format indexes both
  // this list and the array that insert_page_number_macro takes the macro from. The dates below
  // follow the same rule.
  for (const std::string_view macro : kPageNumberMacros) numbers.push_back(trim_angle_brackets(macro));
  if (ui::kit::choice_box(ui, tr("Page number format"), numbers[state.page_number_format], numbers,
                          state.page_number_format, picked, 110)
          .changed) {
    state.page_number_format = picked;
  }
  ImGui::SameLine();
  // A box being typed in would write its own copy back over the inserted macro.
  if (ui::kit::button(ui, tr("Insert Page Number")).clicked) {
    ImGui::ClearActiveID();
    insert_page_number_macro(state);
  }
  ImGui::SameLine(0, 12);
  std::vector<std::string> dates;
  for (const std::string_view macro : kDateMacros) dates.push_back(trim_angle_brackets(macro));
  if (ui::kit::choice_box(ui, tr("Date format"), dates[state.date_format], dates, state.date_format, picked, 120)
          .changed) {
    state.date_format = picked;
  }
  ImGui::SameLine();
  if (ui::kit::button(ui, tr("Insert Date")).clicked) {
    ImGui::ClearActiveID();
    insert_date_macro(state);
  }
  ImGui::SameLine(0, 12);
  row_label(ui, "Start page number");
  // The field edits a 64-bit number while the settings keep 32 bits; the limit of 999999 fits in
  // both, so casting back loses nothing.
  std::uint64_t start = state.start_page;
  ImGui::SetNextItemWidth(80);
  if (ui::kit::number_field(ui, tr("Start page number"), start, 1, 999999).changed) {
    state.start_page = static_cast<std::uint32_t>(start);
  }
}

// Browse…, then the chosen file and, for a PDF, its page; true when Browse… was clicked.
bool mark_file_row(ui::kit::Ui& ui, MarksDialogState& state) {
  const bool browse = ui::kit::button(ui, tr("Browse…")).clicked;
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(ui, state.mark_file ? state.mark_file->name : std::string(tr("No file chosen")));
  // Only a PDF has pages to choose from. The test looks at the file's first bytes, so the
  // extension plays no part.
  if (state.mark_file && is_pdf_file(*state.mark_file)) {
    ImGui::SameLine(0, 12);
    row_label(ui, "Page number");
    ImGui::SetNextItemWidth(80);
    // The number counts from 1 here, and picture_of turns it into an index from 0. The clamp
    // writes to the settings even if the user types nothing, so a stored 0 becomes 1 as soon as
    // this row is drawn.
    state.mark_file_page = std::clamp<std::uint64_t>(state.mark_file_page, 1, 9999);
    (void)ui::kit::number_field(ui, tr("Page number"), state.mark_file_page, 1, 9999);
  }
  return browse;
}

// The file row and the picture's scale; true when Browse… was clicked.
bool mark_file_rows(ui::kit::Ui& ui, MarksDialogState& state, double& scale) {
  const bool browse = mark_file_row(ui, state);
  row_label(ui, "Scale relative to target page");
  percent_slider(ui, "Scale relative to target page", scale, 5);
  return browse;
}

// The watermark's "Source": its text or a file.
void mark_source_row(ui::kit::Ui& ui, MarksDialogState& state, const ui::Palette& palette) {
  row_label(ui, "Source");
  if (ui::kit::inline_radio_option(ui, tr("Text"), !state.mark_source_is_file, palette, {true, "source-text"})
          .clicked) {
    // Only the flag changes. The text and the chosen file are both kept, so switching back and
    // forth loses neither. The background dialog uses the same flag, so the choice carries over to
    // it.
    state.mark_source_is_file = false;
  }
  ImGui::SameLine();
  if (ui::kit::inline_radio_option(ui, tr("File"), state.mark_source_is_file, palette, {true, "source-file"}).clicked) {
    state.mark_source_is_file = true;
  }
}

// "OK" (primary, only while the dialog can apply) and "Cancel".
ConfirmAnswer mark_dialog_buttons(ui::kit::Ui& ui, bool can_apply, float width, const ui::Palette& palette) {
  return ok_cancel_row(ui, can_apply, width, palette);
}

bool watermark_controls(ui::kit::Ui& ui, MarksDialogState& state, const ui::Palette& palette) {
  mark_source_row(ui, state, palette);
  // The && also decides what is drawn: the file rows appear only while the source is a file. The
  // source row comes first, so a click there takes effect in the same frame.
  const bool browse = state.mark_source_is_file && mark_file_rows(ui, state, state.watermark_picture_scale);
  {
    // While the picture comes from a file the text row is off as a whole, its label too.
    const ui::kit::DisabledGuard off(state.mark_source_is_file);
    row_label(ui, "Text");
    (void)ui::kit::text_field(ui, tr("Watermark text"), state.watermark_text,
                              {.hint = "CONFIDENTIAL", .enabled = !state.mark_source_is_file, .width = 320});
  }
  (void)ui::kit::check_box(ui, tr("Fit to page"), state.fit_to_page, {!state.mark_source_is_file, {}});
  ImGui::SameLine();
  {
    const ui::kit::DisabledGuard off(state.fit_to_page);
    row_label(ui, "Size");
    ImGui::SetNextItemWidth(80);
    // The size starts below the field's range; it is left as it is until the user changes it, and
    // the edit ignores it while the text is fitted to the page.
    (void)ui::kit::decimal_field(ui, tr("Font size"), state.watermark_font_size, 6, 300, "%.0f",
                                 {!state.fit_to_page, {}});
  }
  ImGui::SameLine();
  colour_button(ui, "Watermark colour", state.watermark_color, palette);
  row_label(ui, "Rotation");
  static constexpr std::array<double, 3> kAngles = {-45, 0, 45};
  for (const double angle : kAngles) {
    const std::string text = angle == 0 ? std::string(tr("None")) : std::to_string(static_cast<int>(angle)) + "°";
    // The comparison can be exact because a click stores the very constant it is compared with. An
    // angle such as 30 from the field below leaves the presets unselected.
    if (ui::kit::selectable_label(ui, state.rotation == angle, text).clicked) state.rotation = angle;
    ImGui::SameLine();
  }
  // Still on the presets' row, since the loop's last pass ended with SameLine.
  ImGui::SetNextItemWidth(80);
  (void)ui::kit::decimal_field(ui, tr("Rotation"), state.rotation, -180, 180, "%.0f°");
  opacity_slider(ui, state.watermark_opacity);
  // This choice shows only in the applied stamp: the preview draws no page content, so both
  // options look alike there.
  row_label(ui, "Location");
  if (ui::kit::inline_radio_option(ui, tr("Appear behind page"), state.behind_page, palette).clicked) {
    state.behind_page = true;
  }
  ImGui::SameLine();
  if (ui::kit::inline_radio_option(ui, tr("Appear on top of page"), !state.behind_page, palette).clicked) {
    state.behind_page = false;
  }
  return browse;
}

bool background_controls(ui::kit::Ui& ui, MarksDialogState& state, const ui::Palette& palette) {
  // Each choice as wide as its label, so the colour button stands beside "From colour".
  if (ui::kit::inline_radio_option(ui, tr("From colour"), !state.mark_source_is_file, palette).clicked)
    state.mark_source_is_file = false;
  ImGui::SameLine();
  colour_button(ui, "Background colour", state.background_color, palette, !state.mark_source_is_file);
  ImGui::SameLine(0, 12);
  if (ui::kit::inline_radio_option(ui, tr("File"), state.mark_source_is_file, palette, {true, "source-file"}).clicked) {
    state.mark_source_is_file = true;
  }
  const bool browse = state.mark_source_is_file && mark_file_rows(ui, state, state.background_picture_scale);
  // Backgrounds have an opacity separate from the watermark's, so moving this slider leaves that
  // one alone, unlike the source flag and the chosen file, which both kinds share.
  opacity_slider(ui, state.mark_opacity);
  return browse;
}

// `text` drawn at `size` points with its vertical centre at `y`; `anchor` 0 puts its left edge at
// `x`, 0.5 its centre, 1 its right edge.
void anchored_text(ImDrawList& list, std::string_view text, float size, float x, float y, float anchor, ImU32 ink) {
  ImFont* font = ImGui::GetFont();
  // Measured with the font and size it is drawn with, and without a wrap width. For text 60 wide
  // and 10 high at x = 100, an anchor of 0.5 starts it at 70 and an anchor of 1 at 40, with its
  // top 5 above `y`.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.data(), text.data() + text.size());
  list.AddText(font, size, {x - extent.x * anchor, y - extent.y / 2}, ink, text.data(), text.data() + text.size());
}

// The text centred on `centre`, turned counter-clockwise by `degrees`.
void rotated_text(ImDrawList& list, std::string_view text, float size, ImVec2 centre, double degrees, ImU32 ink) {
  // The text is first laid out upright, and then the vertices it added, from this index on, are
  // turned in place; what was in the draw list before stays put. An index is kept and not a
  // pointer, because the buffer may move as it grows.
  const int first = list.VtxBuffer.Size;
  anchored_text(list, text, size, centre.x, centre.y, 0.5F, ink);
  // Screen y grows downwards, so a counter-clockwise turn on the page is a negative angle here.
  const double radians = -degrees * std::numbers::pi / 180;
  const auto c = static_cast<float>(std::cos(radians));
  const auto s = static_cast<float>(std::sin(radians));
  for (int i = first; i < list.VtxBuffer.Size; ++i) {
    ImVec2& p = list.VtxBuffer[i].pos;
    // Both offsets are taken before the vertex is overwritten, as each new coordinate needs both
    // old ones. At 90 degrees the cosine is 0 and the sine -1, so a point 10 to the right of the
    // centre moves to 10 above it on the screen.
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    p = {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
  }
}

// The page as it lies on the screen: its corners in screen coordinates, and the number of screen
// units for one point of the real page. Sizes and margins kept in page points are multiplied by
// `scale` to be drawn.
struct PreviewPage {
  ImVec2 min;
  ImVec2 max;
  double scale = 1;
};

void preview_marks(ImDrawList& list, const MarksDialogState& state, const PreviewPage& page) {
  const float s = static_cast<float>(page.scale);
  const ImVec2 centre((page.min.x + page.max.x) / 2, (page.min.y + page.max.y) / 2);
  const float width = page.max.x - page.min.x;
  const float height = page.max.y - page.min.y;
  // With a file as the source but none chosen yet, the preview falls back to the text or the
  // colour, while marks_content_ready keeps OK off.
  const bool picture = state.mark_source_is_file && state.mark_file.has_value();
  switch (state.kind) {
    case engine::StampKind::HeaderFooter: {
      // The preview stops shrinking text at 5. A page of 612 by 792 points has a scale of 190 /
      // 792, about 0.24, so a font size of 10 would come to 2.4 and is drawn at 5 instead.
      const float size = std::max(s * static_cast<float>(state.font_size), 5.0F);
      const ImU32 ink = ui::kit::color(rgba(state.text_color));
      for (std::size_t box = 0; box < state.header_footer_texts.size(); ++box) {
        const std::string text = preview_box_text(state.header_footer_texts[box]);
        if (text.empty()) continue;
        const bool header = box < 3;
        const float y = header ? page.min.y + s * static_cast<float>(state.margins[0])
                               : page.max.y - s * static_cast<float>(state.margins[1]);
        const std::size_t column = box % 3;
        // The middle column is centred on the page itself, so unequal left and right margins do
        // not shift it.
        const float x = column == 0   ? page.min.x + s * static_cast<float>(state.margins[2])
                        : column == 1 ? centre.x
                                      : page.max.x - s * static_cast<float>(state.margins[3]);
        // Half the column number is the anchor: 0, 0.5 or 1. Left boxes therefore grow rightwards
        // from their margin, middle ones spread from the centre and right ones end at their
        // margin.
        anchored_text(list, text, size, x, y, static_cast<float>(column) / 2, ink);
      }
      return;
    }
    case engine::StampKind::Watermark: {
      if (picture) {
        // The picture's proportions are not read, so a square stands for it, sized by the page's
        // shorter side: on a preview page of 146.8 by 190, a scale of 0.5 gives a side of 73.4.
        const float side = std::min(width, height) * static_cast<float>(state.watermark_picture_scale);
        list.AddRect({centre.x - side / 2, centre.y - side / 2}, {centre.x + side / 2, centre.y + side / 2},
                     kPictureGrey, 0, 0, 1);
        anchored_text(list, state.mark_file->name, 10, centre.x, centre.y, 0.5F, kPictureGrey);
        return;
      }
      const auto size = static_cast<float>(watermark_preview_size(state, width, height, page.scale));
      const ui::Rgba ink = faded(state.watermark_color, state.watermark_opacity);
      rotated_text(list, watermark_preview_text(state), size, centre, state.rotation, ui::kit::color(ink));
      return;
    }
    case engine::StampKind::Background: {
      if (picture) {
        list.AddRect({page.min.x + 6, page.min.y + 6}, {page.max.x - 6, page.max.y - 6}, kPictureGrey, 0, 0, 1);
        anchored_text(list, state.mark_file->name, 10, centre.x, centre.y, 0.5F, kPictureGrey);
        return;
      }
      const ui::Rgba fill = faded(state.background_color, state.mark_opacity);
      list.AddRectFilled(page.min, page.max, ui::kit::color(fill));
      return;
    }
  }
}

// The pages the mark goes on, edited in place.
void page_range_section(ui::kit::Ui& ui, MarksDialogState& state, std::uint64_t page_count, float width,
                        const ui::Palette& palette) {
  draw_page_range_chooser(ui, state.mark_pages, page_count, width, palette);
}

// The current page, white in a 210-point square with its longer side 190 points, and the mark.
void preview(const MarksDialogState& state, double page_width, double page_height, const ui::Palette& palette) {
  // The position is read before Dummy moves the cursor. Dummy reserves the square in the layout,
  // and the drawing below goes into it by screen coordinates without affecting the items that
  // follow.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kPreviewArea, kPreviewArea));
  // A side of 0 is raised to 1, so the division below cannot be by zero.
  const double w = std::max(page_width, 1.0);
  const double h = std::max(page_height, 1.0);
  // One factor for both sides keeps the page's proportions: 612 by 792 becomes about 146.8 by 190,
  // placed 31.6 from the square's left edge and 10 from its top.
  const double scale = kPreviewPage / std::max(w, h);
  const auto shown_w = static_cast<float>(w * scale);
  const auto shown_h = static_cast<float>(h * scale);
  PreviewPage page{{origin.x + (kPreviewArea - shown_w) / 2, origin.y + (kPreviewArea - shown_h) / 2}, {}, scale};
  page.max = {page.min.x + shown_w, page.min.y + shown_h};
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(page.min, page.max, IM_COL32_WHITE);
  // `true` intersects this with the clip already in force, so a mark is cut at the page's edge and
  // also stays inside the visible part of the dialog.
  list.PushClipRect(page.min, page.max, true);
  preview_marks(list, state, page);
  list.PopClipRect();
  // Drawn last, so a background that fills the page does not cover the border.
  list.AddRect(page.min, page.max, ui::kit::color(palette.border), 0, 0, 1);
}

}  // namespace

// Draws one frame of the dialog and reports through `outcome`: `marks` when OK was pressed,
// `close` when the dialog should go. The controls write straight into state_, so Cancel applies
// nothing to the document but does not undo the edited settings; they are there again at the next
// opening.
void PageMarksArea::draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  // Without an active document or its session there is nothing to size the preview or the page
  // range by, so the dialog asks to be closed and draws nothing.
  if (session == nullptr) {
    outcome.close = true;
    return;
  }
  MarksDialogState& state = state_;
  const std::uint64_t page_count = session->inspection.pages.size();
  // The preview's page size when the current page is not in the document, as when it has no pages:
  // 612 by 792 points, US Letter.
  double page_width = 612;
  double page_height = 792;
  if (tab->current_page < page_count) {
    page_width = session->inspection.pages[tab->current_page].width;
    page_height = session->inspection.pages[tab->current_page].height;
  }
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 18);
    ui::kit::label(ui, marks_title(state));
  }
  ui::kit::space_between(8);
  bool browse = false;
  {
    const ui::kit::GroupGuard group;
    switch (state.kind) {
      case engine::StampKind::HeaderFooter: header_footer_controls(ui, state, palette); break;
      case engine::StampKind::Watermark: browse = watermark_controls(ui, state, palette); break;
      case engine::StampKind::Background: browse = background_controls(ui, state, palette); break;
    }
  }
  ui::kit::space_between(8);
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 12.5F);
    ui::kit::label(ui, tr("Page Range Options"));
  }
  page_range_section(ui, state, page_count, width, palette);
  ui::kit::space_between(8);
  // Comes after the controls and the page range, so a change made in this frame already shows in
  // the preview, the page count below and the state of OK.
  preview(state, page_width, page_height, palette);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    // current_page counts from 0, so 1 is added for display.
    ui::kit::label(ui, fill_placeholders(tr("Preview: page {p} of {n}"), {{"p", std::to_string(tab->current_page + 1)},
                                                                          {"n", std::to_string(page_count)}}));
    ui::kit::label(ui, applies_to_text(state.mark_pages.pages(page_count).size()));
    if (state.mark_update) ui::kit::label(ui, tr("Replaces the existing one on those pages."));
  }
  ui::kit::space_before_end_row(10);
  const ConfirmAnswer answer = mark_dialog_buttons(ui, marks_ok_enabled(state, page_count), width, palette);
  // The click on Browse… comes up through the return values of the controls and is acted on once
  // the whole dialog is drawn. Headers and footers have no file row, so `browse` stays false for
  // them.
  if (browse) pick_file();
  outcome.marks = answer.confirmed;
  // A close already asked for in `outcome` is kept; OK and Cancel both add to it, and OK closes
  // the dialog as well as setting `marks`.
  outcome.close = outcome.close || answer.confirmed || answer.cancelled;
}

void PageMarksArea::pick_file() {
  platform::FileDialogSpec request;
  request.filters = {{std::string(tr("PDF or image")),
                      {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  // Taken when the picker is requested, so the answer can be matched to this dialog and not to one
  // opened later. The callback also captures `this`, so the area has to outlive the request.
  const std::uint64_t generation = app_.dialog_generation();
  app_.request_file_dialog(
      platform::FileDialogKind::OpenFile, std::move(request), {},
      [this, generation](App&, std::vector<std::string> paths) { apply_picked_mark_file(generation, paths); });
}

void PageMarksArea::apply_picked_mark_file(std::uint64_t generation, const std::vector<std::string>& paths) {
  // An answer for a dialog that has since closed or given way to another.
  if (paths.empty() || app_.dialog_generation() != generation || !app_.dialog_is_open(ModalDialog::Kind::Marks)) {
    return;
  }
  const std::string& path = paths.front();
  auto bytes = read_whole_file(path);
  if (!bytes) {
    // A file that cannot be read drops the earlier choice, so the row says that no file is chosen
    // and OK goes off while the source is a file. An empty answer has already returned above and
    // leaves the earlier file in place.
    state_.mark_file.reset();
    return;
  }
  // Only the name without its folder is kept, along with the content. OK stamps these bytes, so a
  // later change to the file on disk has no effect until it is picked again.
  state_.mark_file = StampSourceFile{std::filesystem::path(path).filename().string(), std::move(*bytes)};
}

// Looks the session up anew, as this runs apart from draw_dialog, and does nothing if it is gone.
// The page range is resolved against the page count at this moment.
void PageMarksArea::apply_dialog() {
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  (void)app_.apply_edit(marks_operation(state_, session->inspection.pages.size()));
}

nlohmann::json PageMarksArea::report() const {
  const MarksDialogState& state = state_;
  const DocumentTab* tab = app_.active_tab();
  const engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  // The report also works without a document: the count is then 0 and ok_enabled is false, while
  // the settings are still listed.
  const std::uint64_t page_count = session != nullptr ? session->inspection.pages.size() : 0;
  nlohmann::json texts = nlohmann::json::array();
  for (const std::string& text : state.header_footer_texts) texts.push_back(text);
  // Indexed by the value of the kind, so the names must follow the order of engine::StampKind,
  // starting from 0.
  static constexpr std::array<const char*, 3> kKinds = {"HeaderFooter", "Watermark", "Background"};
  return {{"kind", kKinds[static_cast<std::size_t>(state.kind)]},
          {"title", marks_title(state)},
          {"replace_existing", state.mark_update},
          {"texts", std::move(texts)},
          {"focused_box", state.focused_box},
          {"font_size", state.font_size},
          {"margins", state.margins},
          {"start_page", state.start_page},
          {"use_file", state.mark_source_is_file},
          {"file", state.mark_file ? nlohmann::json(state.mark_file->name) : nlohmann::json(nullptr)},
          {"source_page", state.mark_file_page},
          {"watermark_text", state.watermark_text},
          {"rotation", state.rotation},
          {"opacity", state.kind == engine::StampKind::Background ? state.mark_opacity : state.watermark_opacity},
          {"behind_page", state.behind_page},
          {"pages", state.mark_pages.pages(page_count).size()},
          {"ok_enabled", session != nullptr && marks_ok_enabled(state, page_count)}};
}

}  // namespace quirelet::gui
