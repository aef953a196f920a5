// Display rectangles back in PDF user space, for the QuadPoints of text markup.
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {
namespace {

constexpr float kMinDisplaySide = 0.001F;

// A display side that is zero, negative or NaN would divide by nothing.
float usable_side(float side) noexcept {
  return side >= kMinDisplaySide ? side : kMinDisplaySide;
}

}  // namespace

Quadrilateral display_rect_to_quad(const PageGeometry& geometry, const TextRect& rect) {
  const float w = usable_side(geometry.display_size[0]);
  const float h = usable_side(geometry.display_size[1]);
  const auto& box = geometry.page_box;
  const float box_w = box[2] - box[0];
  const float box_h = box[3] - box[1];
  // Displayed fractions (u across, v down) land on the page box according to the rotation; any
  // rotation other than a quarter turn counts as none.
  const auto to_pdf = [&](float x, float y) -> std::array<double, 2> {
    const float u = x / w;
    const float v = y / h;
    float px = 0.0F;
    float py = 0.0F;
    switch (geometry.rotation) {
      case 90:
        px = box[0] + v * box_w;
        py = box[3] - (1.0F - u) * box_h;
        break;
      case 180:
        px = box[0] + (1.0F - u) * box_w;
        py = box[3] - (1.0F - v) * box_h;
        break;
      case 270:
        px = box[0] + (1.0F - v) * box_w;
        py = box[3] - u * box_h;
        break;
      default:
        px = box[0] + u * box_w;
        py = box[3] - v * box_h;
        break;
    }
    return {static_cast<double>(px), static_cast<double>(py)};
  };
  const auto [x1, y1] = to_pdf(rect[0], rect[1]);
  const auto [x2, y2] = to_pdf(rect[2], rect[1]);
  const auto [x3, y3] = to_pdf(rect[0], rect[3]);
  const auto [x4, y4] = to_pdf(rect[2], rect[3]);
  return {x1, y1, x2, y2, x3, y3, x4, y4};
}

}  // namespace quirelet::render
