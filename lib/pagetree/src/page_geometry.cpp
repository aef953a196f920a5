/*
 * Works out which area of a page is shown and how it is turned. The box and the rotation are each
 * read in one place, and the display size and matrix are both built from those two, so they agree.
 * Ancestors are not searched: inherited values must already be in the dictionary passed in.
 */
#include "quirelet/pagetree/page_geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "resolved.hpp"

namespace quirelet::pagetree {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;

std::optional<Rect> rect_from_object(const CosDocument& doc, const CosObject* value) {
  if (value == nullptr) return std::nullopt;
  const Resolved resolved(doc, *value);
  const cos::CosArray* items = resolved->as_array();
  if (items == nullptr) return std::nullopt;

  std::array<double, 4> numbers{};
  std::size_t count = 0;
  for (const CosObject& item : *items) {
    const auto number = Resolved(doc, item)->as_number();
    // Items that are not numbers are skipped without being counted, so [0 null 0 612 792] still
    // gives a box, while a fifth number rejects the array.
    if (!number) continue;
    if (count == numbers.size()) return std::nullopt;
    numbers[count++] = *number;
  }
  if (count != numbers.size()) return std::nullopt;
  if (!std::ranges::all_of(numbers, [](double n) { return std::isfinite(n); })) return std::nullopt;
  // The corners may come in either order: [612 792 0 0] gives 0 0 612 792.
  return Rect{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]), std::max(numbers[0], numbers[2]),
              std::max(numbers[1], numbers[3])};
}

Rect page_visible_box(const CosDocument& doc, const CosDictionary& page) {
  const Rect media = rect_from_object(doc, page.get("MediaBox")).value_or(kDefaultPageBox);
  const auto crop = rect_from_object(doc, page.get("CropBox"));
  if (!crop) return media;
  const Rect clipped{std::max(media.x0, crop->x0), std::max(media.y0, crop->y0), std::min(media.x1, crop->x1),
                     std::min(media.y1, crop->y1)};
  // A crop box that misses the media box entirely is a mistake in the file, not a request
  // for an empty page.
  if (clipped.x0 < clipped.x1 && clipped.y0 < clipped.y1) return clipped;
  return media;
}

int page_rotation(const CosDocument& doc, const CosDictionary& page) {
  const CosObject* value = page.get("Rotate");
  if (value == nullptr) return 0;
  const std::int64_t degrees = Resolved(doc, *value)->integer_value().value_or(0);
  // % keeps the sign of the dividend; adding 360 once brings -359..-1 into range.
  const std::int64_t turned = (degrees % 360 + 360) % 360;
  // Rounds down to a quarter turn, so callers only meet 0, 90, 180 or 270: 100 gives 90, and -1
  // becomes 359, then 270.
  return static_cast<int>(turned - turned % 90);
}

DisplaySize page_display_size(const CosDocument& doc, const CosDictionary& page) {
  const Rect box = page_visible_box(doc, page);
  const double width = box.x1 - box.x0;
  const double height = box.y1 - box.y0;
  const int rotation = page_rotation(doc, page);
  if (rotation == 90 || rotation == 270) return {height, width};
  return {width, height};
}

// Maps display space, with its origin at 0 0, back to page space, taking the six numbers in PDF
// order (x' = ax + cy + e, y' = bx + dy + f). For a 0 0 612 792 box turned by 90, the display is
// 792 by 612 and its far corner (792, 612) lands on (0, 792).
Matrix page_display_matrix(const CosDocument& doc, const CosDictionary& page) {
  const Rect box = page_visible_box(doc, page);
  switch (page_rotation(doc, page)) {
    case 90: return Matrix{0, 1, -1, 0, box.x1, box.y0};
    case 180: return Matrix{-1, 0, 0, -1, box.x1, box.y1};
    case 270: return Matrix{0, -1, 1, 0, box.x0, box.y1};
    default: return Matrix{1, 0, 0, 1, box.x0, box.y0};
  }
}

}  // namespace quirelet::pagetree
