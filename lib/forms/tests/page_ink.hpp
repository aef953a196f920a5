#pragma once
// Whether a box of a page drawn at 72 dpi (page 792 points high) holds a pixel with a channel
// darker than the threshold: where a field's value or mark shows, in black or in a colour.
#include <cstdint>

#include "page_images.hpp"

namespace quirelet::forms::test {

inline bool has_ink(const annot::test::RgbImage& image, double x0, double y0, double x1, double y1,
                    std::uint8_t threshold = 128) {
  for (auto y = static_cast<std::uint32_t>(792 - y1); y < static_cast<std::uint32_t>(792 - y0); ++y)
    for (auto x = static_cast<std::uint32_t>(x0); x < static_cast<std::uint32_t>(x1); ++x)
      for (int c = 0; c < 3; ++c)
        if (image.at(x, y)[c] < threshold) return true;
  return false;
}

}  // namespace quirelet::forms::test
