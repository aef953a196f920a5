// Between the displayed page and PDF user space: points and rectangles either way, and display
// rectangles as the QuadPoints of text markup.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {
namespace {

constexpr float kMinDisplaySide = 0.001F;

// A display side that is zero, negative or NaN would divide by nothing.
float usable_side(float side) noexcept {
  return side >= kMinDisplaySide ? side : kMinDisplaySide;
}

// One mapping for both widths. Each coordinate is the page box's edge plus the distance from the
// matching display edge times the scale of the box over the display, which is the same point as
// the fractions of the display would give but exact whenever the page is shown unscaled (the
// scale is then 1), so a whole-point or hundredths input lands on the value a user means.
template <typename Number>
std::array<Number, 2> display_point_to_pdf(const PageGeometry& geometry, Number x, Number y) {
  const Number width = std::max<Number>(geometry.display_size[0], Number(0.001));
  const Number height = std::max<Number>(geometry.display_size[1], Number(0.001));
  const auto& box = geometry.page_box;
  const Number box_width = Number(box[2]) - Number(box[0]);
  const Number box_height = Number(box[3]) - Number(box[1]);
  // Along the page's x axis and down its y axis: (display distance, display extent it is out of).
  std::pair<Number, Number> across{x, width};
  std::pair<Number, Number> down{y, height};
  switch (geometry.rotation) {
    case 90: across = {y, height}, down = {width - x, width}; break;
    case 180: across = {width - x, width}, down = {height - y, height}; break;
    case 270: across = {height - y, height}, down = {x, width}; break;
    default: break;
  }
  return {Number(box[0]) + box_width / across.second * across.first,
          Number(box[3]) - box_height / down.second * down.first};
}

// In 32-bit arithmetic, halves away from zero, as the tools write their boxes.
float round_hundredths(float value) {
  const float scaled = value * 100.0f;
  return std::round(scaled) / 100.0f;
}

}  // namespace

std::array<float, 2> PageGeometry::to_pdf_point32(std::array<float, 2> point) const {
  return display_point_to_pdf<float>(*this, point[0], point[1]);
}

std::array<double, 2> PageGeometry::to_pdf_point(std::array<double, 2> point) const {
  return display_point_to_pdf<double>(*this, point[0], point[1]);
}

std::array<double, 4> PageGeometry::to_pdf_rect(const std::array<double, 4>& rect) const {
  const auto a = to_pdf_point({rect[0], rect[1]});
  auto b = to_pdf_point({rect[2], rect[3]});
  for (std::size_t i = 0; i < 2; ++i) {
    if (std::isnan(b[i])) b[i] = a[i];
  }
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

std::array<float, 4> PageGeometry::to_display_rect(const std::array<float, 4>& rect) const {
  const std::array<float, 4> shown = to_display_rect_unrounded(rect);
  return {round_hundredths(shown[0]), round_hundredths(shown[1]), round_hundredths(shown[2]),
          round_hundredths(shown[3])};
}

std::array<float, 4> PageGeometry::to_display_rect_unrounded(const std::array<float, 4>& rect) const {
  // std::max keeps a NaN box side as it is, so a page box that is not a number gives NaN, not 0.
  const float width = std::max(page_box[2] - page_box[0], 0.001f);
  const float height = std::max(page_box[3] - page_box[1], 0.001f);
  std::array<float, 4> corners{};
  for (std::size_t corner = 0; corner < 2; ++corner) {
    const float x = (rect[2 * corner] - page_box[0]) / width;
    const float y = (page_box[3] - rect[2 * corner + 1]) / height;
    float u = x;
    float v = y;
    switch (rotation) {
      case 90: u = 1 - y, v = x; break;
      case 180: u = 1 - x, v = 1 - y; break;
      case 270: u = y, v = 1 - x; break;
      default: break;
    }
    corners[2 * corner] = u * display_size[0];
    corners[2 * corner + 1] = v * display_size[1];
  }
  return {std::min(corners[0], corners[2]), std::min(corners[1], corners[3]), std::max(corners[0], corners[2]),
          std::max(corners[1], corners[3])};
}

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
