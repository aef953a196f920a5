/*
 * Draws one print sheet into a box of fixed size, with the row that steps through the sheets and
 * the paper size below it. print_preview reserves the box, then either writes the options' error
 * into it or hands the current sheet to draw_sheet, which scales and centres the sheet and places
 * its pages through their matrices. Sheet coordinates are turned into screen coordinates in one
 * place, SheetView. The sheet index belongs to the caller and is changed here by the two
 * navigation buttons only.
 */
#include "page_dialogs/print_preview.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "page_dialogs/print_rules.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

constexpr float kMargin = 12;
constexpr float kStroke = 0.6F;

// Sheet y grows upward and screen y downward, so map subtracts y. With origin (100, 400) and scale
// 0.5, sheet point (72, 144) lands at (136, 328).
struct SheetView {
  ImVec2 origin;  // the sheet's lower left corner on the screen
  float scale = 1;
  [[nodiscard]] ImVec2 map(double x, double y) const {
    return {origin.x + scale * static_cast<float>(x), origin.y - scale * static_cast<float>(y)};
  }
};

// Holds references, so it must not outlive the sizes and the lookup it was built from;
// print_preview makes one for a single draw_sheet call.
struct PageLook {
  const print::PageSizes& sizes;
  const ThumbnailLookup& thumbnail;
  bool grayscale = false;
};

// The thumbnail stretched over the placed corners; a poster tile shows only its part of it.
void draw_thumbnail(ImDrawList& list, void* texture, const std::array<ImVec2, 4>& corners,
                    const std::array<std::pair<double, double>, 4>& page_points, std::pair<double, double> size,
                    bool grayscale) {
  // The tint multiplies the texture's colours, so white leaves them as they are.
  const ImU32 tint = grayscale ? IM_COL32(235, 235, 235, 255) : IM_COL32_WHITE;
  list.PushTextureID(texture);
  // The writes below must fill exactly the 6 indices and 4 vertices reserved here: two triangles
  // that share the diagonal from corner 0 to corner 2.
  list.PrimReserve(6, 4);
  // Read after PrimReserve, which can start a new vertex range and reset this index, and before
  // PrimWriteVtx, which advances it.
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (std::size_t i = 0; i < 4; ++i) {
    // Page y grows upward and texture v downward, hence the "1 -". On a 612 × 792 page, point
    // (306, 198) gets uv (0.5, 0.75).
    const ImVec2 uv(static_cast<float>(page_points[i].first / size.first),
                    static_cast<float>(1 - page_points[i].second / size.second));
    list.PrimWriteVtx(corners[i], uv, tint);
  }
  for (const int index : {0, 1, 2, 0, 2, 3}) list.PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
  list.PopTextureID();
}

// A page whose thumbnail is not drawn yet shows as paper with its number.
void draw_placed_page(ImDrawList& list, const SheetView& view, const print::PlacedPage& placed, const PageLook& look) {
  // The matrix is in PDF order: x' = m0·x + m2·y + m4 and y' = m1·x + m3·y + m5. With {0.5, 0, 0,
  // 0.5, 36, 72}, page point (100, 200) lands at sheet point (86, 172).
  const auto& m = placed.matrix;
  const auto to_sheet = [&](double x, double y) {
    return view.map(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
  };
  // The clip is in page coordinates: its corners go through the matrix to reach the sheet, and
  // untransformed they give the texture positions.
  const print::SheetRect& box = placed.clip;
  const std::array<std::pair<double, double>, 4> page_points = {
      {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}}};
  std::array<ImVec2, 4> corners;
  for (std::size_t i = 0; i < 4; ++i) corners[i] = to_sheet(page_points[i].first, page_points[i].second);
  // The page index is checked before the lookup and both sizes before draw_thumbnail divides by
  // them; a page that fails falls through to the numbered placeholder.
  if (placed.page < look.sizes.size()) {
    const auto size = look.sizes[placed.page];
    if (void* texture = look.thumbnail(placed.page); texture != nullptr && size.first > 0 && size.second > 0) {
      draw_thumbnail(list, texture, corners, page_points, size, look.grayscale);
      return;
    }
  }
  list.AddConvexPolyFilled(corners.data(), 4, IM_COL32(245, 245, 245, 255));
  list.AddPolyline(corners.data(), 4, IM_COL32(180, 180, 180, 255), ImDrawFlags_Closed, 0.5F);
  // The mean of the four corners is the middle of the page however the matrix turns it; the number
  // itself stays upright.
  ImVec2 centre(0, 0);
  for (const ImVec2& corner : corners) centre = ImVec2(centre.x + corner.x / 4, centre.y + corner.y / 4);
  const std::string number = std::to_string(placed.page + 1);
  const ImVec2 size = ImGui::CalcTextSize(number.c_str());
  list.AddText(ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), IM_COL32(120, 120, 120, 255), number.c_str());
}

void draw_sheet(ImDrawList& list, ImVec2 top_left, const print::PrintSheet& sheet, const PageLook& look,
                ImU32 outline) {
  const float scale = preview_scale(sheet.width, sheet.height);
  const ImVec2 size(scale * static_cast<float>(sheet.width), scale * static_cast<float>(sheet.height));
  const ImVec2 left_top(top_left.x + (kPreviewWidth - size.x) / 2, top_left.y + (kPreviewHeight - size.y) / 2);
  const ImVec2 right_bottom(left_top.x + size.x, left_top.y + size.y);
  // Drawn back to front: paper, outline, pages, then frames and cut marks, so that no page image
  // covers the lines.
  list.AddRectFilled(left_top, right_bottom, IM_COL32_WHITE);
  list.AddRect(left_top, right_bottom, outline, 0, 0, 1);
  // The origin is the sheet's lower left corner, so x comes from left_top and y from right_bottom.
  const SheetView view{ImVec2(left_top.x, right_bottom.y), scale};
  for (const print::PlacedPage& placed : sheet.placements) draw_placed_page(list, view, placed, look);
  for (const print::SheetRect& frame : sheet.frames) {
    const ImVec2 a = view.map(frame.x0, frame.y0);
    const ImVec2 b = view.map(frame.x1, frame.y1);
    // Mapping turns y over, so the frame's y0 corner ends up lower on the screen; min and max give
    // AddRect its upper left and lower right corners again.
    list.AddRect(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)), ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)),
                 IM_COL32_BLACK, 0, 0, kStroke);
  }
  for (const auto& mark : sheet.marks) {
    list.AddLine(view.map(mark[0], mark[1]), view.map(mark[2], mark[3]), IM_COL32_BLACK, kStroke);
  }
}

void sheet_navigation(ui::kit::Ui& ui, std::size_t sheets, std::size_t& preview_sheet) {
  ui::kit::WidgetOptions back;
  // The index is unsigned and must not go below 0, so stepping back is offered from the second
  // sheet on.
  back.enabled = preview_sheet > 0;
  const ui::kit::Response previous = ui::kit::button(ui, "\u2039", back);
  ui::kit::hover_text(ui, previous, tr("Previous sheet"));
  // Takes effect at once for the label and the next button, while the sheet already drawn above
  // changes with the next frame.
  if (previous.clicked) --preview_sheet;
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  (void)ui::kit::label(
      ui, sheets == 0 ? std::string(tr("No sheets"))
                      : ui::fill_placeholders(tr("Sheet {s} of {n}"), {{"s", std::to_string(preview_sheet + 1)},
                                                                       {"n", std::to_string(sheets)}}));
  ImGui::SameLine();
  ui::kit::WidgetOptions forward;
  // Adding 1 on the left avoids sheets - 1, which would wrap to a huge number when there are no
  // sheets.
  forward.enabled = preview_sheet + 1 < sheets;
  const ui::kit::Response next = ui::kit::button(ui, "\u203a", forward);
  ui::kit::hover_text(ui, next, tr("Next sheet"));
  if (next.clicked) ++preview_sheet;
}

}  // namespace

float preview_scale(double sheet_width, double sheet_height) noexcept {
  // A sheet without area gets scale 0 instead of a division by zero.
  if (sheet_width <= 0 || sheet_height <= 0) return 0;
  // The tighter direction decides: 612 × 792 gives min(296 / 612, 356 / 792), about 0.449, so the
  // sheet is drawn about 275 × 356.
  return static_cast<float>(
      std::min((kPreviewWidth - 2 * kMargin) / sheet_width, (kPreviewHeight - 2 * kMargin) / sheet_height));
}

void print_preview(ui::kit::Ui& ui, const ui::Palette& palette,
                   const std::expected<print::PrintOptions, std::string>& options,
                   const std::vector<print::PrintSheet>& sheets, bool grayscale, std::size_t& preview_sheet,
                   const print::PageSizes& page_sizes, const ThumbnailLookup& thumbnail) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  // Drawing through the draw list takes no room in the layout; this item does, and it leaves the
  // cursor below the box for the navigation row.
  ImGui::InvisibleButton("print-preview", ImVec2(kPreviewWidth, kPreviewHeight));
  ui::kit::AccessNode node;
  node.id = ImGui::GetID("print-preview");
  node.role = ui::kit::Role::Image;
  node.label = std::string(tr("Preview"));
  node.bounds = ui::kit::Bounds{top_left.x, top_left.y, top_left.x + kPreviewWidth, top_left.y + kPreviewHeight};
  ui.registry().add(std::move(node));
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(top_left, ImVec2(top_left.x + kPreviewWidth, top_left.y + kPreviewHeight),
                     ui::kit::to_color(palette.hover), 6);
  if (!options) {
    // The error is an ordinary label moved into the box, so the cursor is saved here and put back
    // afterwards; otherwise the navigation row would follow the text.
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(top_left.x + 16, top_left.y + 16));
    // The wrap position is in window coordinates, hence GetCursorPosX. The text gets 320 - 32 =
    // 288, which leaves 16 free on both sides.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kPreviewWidth - 32);
    {
      const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
      (void)ui::kit::label(ui, options.error());
    }
    ImGui::PopTextWrapPos();
    ImGui::SetCursorScreenPos(after);
  } else if (preview_sheet < sheets.size()) {
    // The placeholders' page numbers are written in this face.
    const ui::kit::FontScope numbers(ui, ui::kInterFont, 11);
    draw_sheet(list, top_left, sheets[preview_sheet], PageLook{page_sizes, thumbnail, grayscale},
               ui::kit::to_color(palette.border));
  }
  sheet_navigation(ui, sheets.size(), preview_sheet);
  if (!sheets.empty()) {
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    (void)ui::kit::label(ui, paper_size_text(sheets.front().width, sheets.front().height));
  }
}

}  // namespace quirelet::gui
