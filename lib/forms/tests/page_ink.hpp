#pragma once
// Whether a box of a page drawn at 72 dpi (page 792 points high) holds pixels darker than the
// threshold: where a field's value or mark shows.
#include <cstdint>

#include "page_images.hpp"

namespace quirelet::forms::test {

inline bool has_ink(const annot::test::RgbImage& image, double x0, double y0, double x1, double y1,
                    std::uint8_t threshold = 128) {
  for (auto y = static_cast<std::uint32_t>(792 - y1); y < static_cast<std::uint32_t>(792 - y0); ++y)
    for (auto x = static_cast<std::uint32_t>(x0); x < static_cast<std::uint32_t>(x1); ++x)
      if (image.at(x, y)[0] < threshold) return true;
  return false;
}

}  // namespace quirelet::forms::test
