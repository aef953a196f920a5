// The stamps list of the tools panel's stamp page: the built-in stamps in three sections, each
// row a drawn preview in the stamp's colour; a click arms the stamp tool with that stamp.
#include <imgui.h>

#include <algorithm>
#include <array>

#include "on_page/place_area.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

// Draws a scrolling row list straight into the window's draw list and turns a click into an armed
// stamp. For each section the list method walks the stamps, lets a custom widget reserve the row
// and report hover and click, and then paints over the rectangle it got back: highlight first,
// preview on top. No selection is stored here; the armed row is found each frame by comparing the
// app's active tool with the stamp index. The row height leaves 5 points below the 28-point
// preview that starts 5 points down.
constexpr float kRowHeight = 38;

// Channels outside 0 to 1 are clamped, then cut down rather than rounded: 0.5 gives 127. The alpha
// isn't clamped, so callers must pass 0 to 1; 0.1 gives 25.
ImU32 stamp_colour(const StandardStamp& stamp, float alpha) {
  const auto byte = [](double f) { return static_cast<int>(std::clamp(f, 0.0, 1.0) * 255); };
  return IM_COL32(byte(stamp.color.r), byte(stamp.color.g), byte(stamp.color.b), static_cast<int>(alpha * 255));
}

void centred_text(ui::kit::Ui& ui, ImDrawList& list, std::string_view family, float size, ImVec2 centre, ImU32 colour,
                  const char* text) {
  // The scope must be open before GetFont is called, which returns the font in force at that
  // moment; measuring and drawing then use the same face.
  const ui::kit::FontScope face(ui, family, size);
  ImFont* font = ImGui::GetFont();
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text);
  list.AddText(font, size, {centre.x - extent.x / 2, centre.y - extent.y / 2}, colour, text);
}

// The preview box: 8 points in, 5 down, 28 high, at most 200 wide.
void paint_preview(ui::kit::Ui& ui, ImDrawList& list, const StandardStamp& stamp, const ui::kit::Response& row) {
  // A 300-point row gives a box of 200, the cap; a 120-point row gives 104, which leaves 8 points
  // free on both sides.
  const float left = static_cast<float>(row.rect.x0) + 8;
  const float top = static_cast<float>(row.rect.y0) + 5;
  const float width = std::min(static_cast<float>(row.rect.x1 - row.rect.x0) - 16, 200.0F);
  const float bottom = top + 28;
  const float right = left + width;
  const float middle = (top + bottom) / 2;
  const std::string label(stamp.label);
  if (stamp.category == StampCategory::SignHere) {
    // The depth of the tag's point, 12.6 points. The corners run in order round the outline from
    // the tip at the left, as the convex fill needs.
    const float d = 0.45F * 28;
    const std::array<ImVec2, 5> tag{ImVec2{left, middle}, ImVec2{left + d, top}, ImVec2{right, top},
                                    ImVec2{right, bottom}, ImVec2{left + d, bottom}};
    list.AddConvexPolyFilled(tag.data(), static_cast<int>(tag.size()), stamp_colour(stamp, 1));
    // Half the point's depth moves the text 6.3 points right, to the middle of the tag's
    // rectangular part.
    centred_text(ui, list, ui::kSemiboldFamily, 11, {(left + right) / 2 + d / 2, middle}, IM_COL32_WHITE,
                 label.c_str());
    return;
  }
  list.AddRectFilled({left, top}, {right, bottom}, stamp_colour(stamp, 0.1F), 5);
  list.AddRect({left, top}, {right, bottom}, stamp_colour(stamp, 1), 5, 0, 1.5F);
  const bool dynamic = stamp.category == StampCategory::Dynamic;
  centred_text(ui, list, ui::kSemiboldFamily, 11, {(left + right) / 2, dynamic ? middle - 4 : middle},
               stamp_colour(stamp, 1), label.c_str());
  if (dynamic)
    centred_text(ui, list, ui::kInterFont, 7.5F, {(left + right) / 2, bottom - 6}, stamp_colour(stamp, 1),
                 "By name at time, date");
}

}  // namespace

void PlaceArea::stamp_list(const ui::Palette& palette) {
  ui::kit::Ui& ui = app_.ui();
  {
    // The braces end this guard before the headings and rows, which would otherwise take the muted
    // colour too.
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(palette.text_weak));
    ui::kit::label(ui, ui::tr("Choose a stamp, then click on the page to place it."));
  }
  constexpr std::array<std::pair<StampCategory, const char*>, 3> kSections{
      {{StampCategory::Dynamic, "Dynamic"},
       {StampCategory::SignHere, "Sign Here"},
       {StampCategory::StandardBusiness, "Standard Business"}}};
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (const auto& [category, heading] : kSections) {
    ui::kit::section_heading(ui, heading, palette);
    // Every section scans the whole set, so `i` remains the stamp's own index, which the tool kind
    // and the widget id both use, and not its place in the section.
    for (std::uint8_t i = 0; i < kStandardStampCount; ++i) {
      const StandardStamp& stamp = standard_stamp(i);
      if (stamp.category != category) continue;
      const bool armed = app_.active_tool() == ActiveTool{ToolFamily::Stamp, i};
      const std::string id = "stamp_" + std::to_string(i);
      const ui::kit::Response row = ui::kit::custom_widget(
          ui,
          {.id = id, .size = {ImGui::GetContentRegionAvail().x, kRowHeight}, .label = stamp.label, .selected = armed});
      const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
      const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
      // The armed highlight wins over hover. It was decided before this row's click was known, so
      // a newly armed stamp is highlighted in a later frame at the earliest.
      if (armed) {
        list.AddRectFilled(min, max, ui::kit::color(palette.selection), 6);
      } else if (row.hovered) {
        list.AddRectFilled(min, max, ui::kit::color(palette.hover), 6);
      }
      paint_preview(ui, list, stamp, row);
      if (row.clicked) arm_stamp(i);
    }
  }
}

}  // namespace quirelet::gui
