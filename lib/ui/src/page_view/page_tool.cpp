#include "page_view/page_tool.hpp"

#include <algorithm>
#include <cmath>

#include "page_view/page_links.hpp"
#include "page_view/view_state.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {

// Both directions work in 32-bit floats, the width the screen's points come in, and widen only
// the result: a point then comes back where it started on the screen.
std::array<double, 2> view_point_to_pdf(const PageOverlayContext& context, float x, float y) {
  const render::PageGeometry page = render::page_geometry(context.pages[context.page]);
  // The fraction across the on-screen page, the view's turn undone, times the laid-out size.
  const auto display = screen_to_display(context.placement, x, y);
  const auto g = unrotate_fraction(page.rotation, display[0] / std::max(page.display_size[0], 0.001F),
                                   display[1] / std::max(page.display_size[1], 0.001F));
  const auto& box = page.page_box;
  const float px = box[0] + (box[2] - box[0]) * g[0];
  const float py = box[3] - (box[3] - box[1]) * g[1];
  return {px, py};
}

ImVec2 pdf_point_to_view(const PageOverlayContext& context, double x, double y) {
  const PagePlacement& placement = context.placement;
  const render::PageInfo& info = context.pages[context.page];
  const auto& box = info.page_box;
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);
  // Only a box without width or height is held off zero: a box narrower than one unit still maps
  // its own edges onto the page's.
  const float bw = std::max(box[2] - box[0], 0.001F);
  const float bh = std::max(box[3] - box[1], 0.001F);
  const auto on_page = rotate_fraction(info.rotation, (fx - box[0]) / bw, (box[3] - fy) / bh);
  // The page's own display size against the one it is drawn at, between the two turns as in
  // view_point_to_pdf, so that the two stay each other's inverse.
  const std::array<float, 2> page_size = render::page_geometry(info).display_size;
  const auto scaled = [](float f, float page, float shown) { return shown > 0 ? f * page / shown : f; };
  const float gx = scaled(on_page[0], page_size[0], placement.display.width);
  const float gy = scaled(on_page[1], page_size[1], placement.display.height);
  const auto in_view = rotate_fraction(placement.rotation, gx, gy);
  const ViewRect& r = placement.rect;
  return {r.x0 + in_view[0] * r.width(), r.y0 + in_view[1] * r.height()};
}

std::array<double, 4> screen_rect_to_pdf_rect(const PageOverlayContext& context, const ViewRect& rect) {
  const auto a = view_point_to_pdf(context, rect.x0, rect.y0);
  const auto b = view_point_to_pdf(context, rect.x1, rect.y1);
  // A corner that maps to NaN (a degenerate page box) must not poison the rectangle: the other
  // corner's value stands in for it.
  const auto lower = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::min(p, q); };
  const auto upper = [](double p, double q) { return std::isnan(p) ? q : std::isnan(q) ? p : std::max(p, q); };
  return {lower(a[0], b[0]), lower(a[1], b[1]), upper(a[0], b[0]), upper(a[1], b[1])};
}

const DrawnPage* PageToolFrame::page_at(float x, float y) const {
  const auto found = std::ranges::find_if(pages, [&](const DrawnPage& p) { return p.second.rect.contains(x, y); });
  return found == pages.end() ? nullptr : &*found;
}

const DrawnPage* PageToolFrame::drawn(std::uint64_t page) const {
  const auto found = std::ranges::find_if(pages, [&](const DrawnPage& p) { return p.first == page; });
  return found == pages.end() ? nullptr : &*found;
}

const render::PageInfo& PageToolFrame::info(std::uint64_t page) const {
  return session.inspection.pages.at(page);
}

PageOverlayContext PageToolFrame::overlay(const DrawnPage& page) const {
  return {page.first, page.second, session.inspection.pages};
}

std::array<double, 2> PageToolFrame::to_page(const DrawnPage& page, float x, float y) const {
  return view_point_to_pdf(overlay(page), x, y);
}

ImVec2 PageToolFrame::to_view(const DrawnPage& page, double x, double y) const {
  return pdf_point_to_view(overlay(page), x, y);
}

ViewRect PageToolFrame::rect_to_view(const DrawnPage& page, const render::Rect4& rect) const {
  const render::PageInfo& i = info(page.first);
  return page_rect_to_view_rect(page.second, i.page_box, i.rotation, rect);
}

std::array<double, 4> PageToolFrame::view_rect_to_page(const DrawnPage& page, const ViewRect& rect) const {
  return screen_rect_to_pdf_rect(overlay(page), rect);
}

SelectionKey selection_key_of_frame(bool dialog_open) {
  const ImGuiIO& io = ImGui::GetIO();
  if (dialog_open || io.WantTextInput ||
      ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
    return SelectionKey::None;
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete), false) ||
      ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), false)) {
    return SelectionKey::Delete;
  }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return SelectionKey::Deselect;
  return SelectionKey::None;
}

void take_page_key(PageViewState& view) {
  view.page_key_frame = ImGui::GetFrameCount();
}

bool page_key_taken(const PageViewState& view) {
  return view.page_key_frame == ImGui::GetFrameCount();
}

}  // namespace quirelet::gui
