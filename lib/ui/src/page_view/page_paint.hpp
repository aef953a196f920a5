#pragma once
// Placing page pixels on screen: a texture over a fraction rectangle of a page turned with the
// view, and display-space rectangles (text boxes) on the page as the view shows it.
#include <imgui.h>

#include <array>
#include <cstdint>

#include "page_view/page_layout.hpp"
#include "page_view/page_texture.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::gui {

// Where a page is drawn: its screen rectangle, its displayed size in PDF points and the view's
// rotation.
struct PagePlacement {
  ViewRect rect;
  PageExtent display;
  std::uint16_t rotation = 0;
};

// Adds a quad that shows the whole texture over the fractions [fx0, fx1] x [fy0, fy1] of the
// unturned page, turned with the view.
void paint_page_texture(ImDrawList& list, const PagePlacement& placement, void* texture,
                        std::array<float, 4> fractions);

// Adds a quad that shows the whole texture inside the PDF rectangle `rect` (x0, y0, x1, y1) of a
// page of geometry `page`, its top turned by `content_rotation` degrees counter-clockwise on the
// page (0 puts the texture's top-left corner on the rectangle's), tinted by `tint`.
void paint_texture_in_pdf_rect(ImDrawList& list, const PagePlacement& placement, void* texture,
                               const render::PageGeometry& page, std::array<double, 4> rect, int content_rotation,
                               ImU32 tint);

// The placement that shows `texture` pixel for pixel from the page's top-left corner.
[[nodiscard]] PagePlacement native_placement(const PagePlacement& placement, const PageTexture& texture,
                                             float pixels_per_point);

// A display-space rectangle of the page (points, top-left origin) on screen.
[[nodiscard]] ViewRect display_rect_on_screen(const PagePlacement& placement, std::array<float, 4> rect);
// A screen point as display-space points of the page.
[[nodiscard]] std::array<float, 2> screen_to_display(const PagePlacement& placement, float x, float y);

}  // namespace quirelet::gui
