/*
 * Works out the picture record that a turn, flip or crop leads to, on a copy, so the caller's
 * picture stays unchanged until it applies the result as an edit.
 */
#include "on_page/image_item_edits.hpp"

#include <cmath>

namespace quirelet::gui {

edit::AddedItemKind::Image turned_image(edit::AddedItemKind::Image image, ImageItemTurn turn) {
  const auto quarter = [&image](std::uint8_t turns) {
    // Clockwise counts as three counterclockwise quarters, so from 1 it gives (1 + 3) % 4 = 0.
    image.quarter_turns = static_cast<std::uint8_t>((image.quarter_turns + turns) % 4);
    content::Rect& r = image.rect;
    const double cx = (r.x0 + r.x1) / 2;
    const double cy = (r.y0 + r.y1) / 2;
    const double w = r.x1 - r.x0;
    const double h = r.y1 - r.y0;
    // A box 0, 0, 40, 20 has its centre at 20, 10 and becomes 10, -10, 30, 30.
    r = {cx - h / 2, cy - w / 2, cx + h / 2, cy + w / 2};
  };
  switch (turn) {
    case ImageItemTurn::RotateCounterclockwise: quarter(1); break;
    case ImageItemTurn::RotateClockwise: quarter(3); break;
    case ImageItemTurn::FlipHorizontal: image.flip_h = !image.flip_h; break;
    case ImageItemTurn::FlipVertical: image.flip_v = !image.flip_v; break;
  }
  return image;
}

std::array<double, 4> crop_percents(const std::array<double, 4>& crop) {
  std::array<double, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = std::round(crop[i] * 100);
  return out;
}

std::optional<edit::AddedItemKind::Image> cropped_image(edit::AddedItemKind::Image image,
                                                        const std::array<double, 4>& percents) {
  std::array<double, 4> crop{};
  for (std::size_t i = 0; i < 4; ++i) crop[i] = percents[i] / 100;
  // Exact comparison works for whole percents: a stored 0.1 shows as 10, and 10 / 100 gives 0.1
  // again, so no edit is made.
  if (crop == image.crop) return std::nullopt;
  image.crop = crop;
  return image;
}

}  // namespace quirelet::gui
