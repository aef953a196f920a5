// Template decoding of arithmetic gray-scale planes: the generic region procedure with the
// AT pixels at their nominal places, so each template has a fixed context layout and a pixel
// costs a shift, a mask and three single-pixel reads.
#include <algorithm>

#include "quirelet/jbig2/gray_scale.hpp"

namespace quirelet::jbig2 {
namespace {

// Pixel x of a row; 0 past the width and for rows above the plane (null).
inline std::uint32_t pixel_at(const std::uint32_t* row, std::uint32_t x, std::uint32_t width) noexcept {
  if (row == nullptr || x >= width) return 0;
  return (row[x >> 5] >> (31 - (x & 31))) & 1U;
}

// The context layout of one template: the row-start value and the update from the context
// of the pixel to the left, with the pixels that enter the template at x.
template <int Template>
struct Layout;

template <>
struct Layout<0> {
  static std::uint32_t start(const std::uint32_t* up2, const std::uint32_t* up1, std::uint32_t w) noexcept {
    return pixel_at(up2, 0, w) << 12 | pixel_at(up2, 1, w) << 11 | pixel_at(up1, 0, w) << 6 | pixel_at(up1, 1, w) << 5 |
           pixel_at(up1, 2, w) << 4;
  }
  static std::uint32_t next(std::uint32_t c, const std::uint32_t* up2, const std::uint32_t* up1, std::uint32_t left,
                            std::uint32_t x, std::uint32_t w) noexcept {
    return (((c & 0xFBF7) << 1) | pixel_at(up2, x + 2, w) << 11 | pixel_at(up1, x + 3, w) << 4 | left) & 0xFFFF;
  }
};

template <>
struct Layout<1> {
  static std::uint32_t start(const std::uint32_t* up2, const std::uint32_t* up1, std::uint32_t w) noexcept {
    return pixel_at(up2, 0, w) << 10 | pixel_at(up2, 1, w) << 9 | pixel_at(up1, 0, w) << 5 | pixel_at(up1, 1, w) << 4 |
           pixel_at(up1, 2, w) << 3;
  }
  static std::uint32_t next(std::uint32_t c, const std::uint32_t* up2, const std::uint32_t* up1, std::uint32_t left,
                            std::uint32_t x, std::uint32_t w) noexcept {
    return ((c & 0xEFB) << 1) | pixel_at(up2, x + 2, w) << 9 | pixel_at(up1, x + 3, w) << 3 | left;
  }
};

template <>
struct Layout<2> {
  static std::uint32_t start(const std::uint32_t* up2, const std::uint32_t* up1, std::uint32_t w) noexcept {
    return pixel_at(up2, 0, w) << 7 | pixel_at(up1, 0, w) << 3 | pixel_at(up1, 1, w) << 2;
  }
  static std::uint32_t next(std::uint32_t c, const std::uint32_t* up2, const std::uint32_t* up1, std::uint32_t left,
                            std::uint32_t x, std::uint32_t w) noexcept {
    return ((c & 0x1BD) << 1) | pixel_at(up2, x + 1, w) << 7 | pixel_at(up1, x + 2, w) << 2 | left;
  }
};

template <>
struct Layout<3> {
  static std::uint32_t start(const std::uint32_t*, const std::uint32_t* up1, std::uint32_t w) noexcept {
    return pixel_at(up1, 0, w) << 5 | pixel_at(up1, 1, w) << 4;
  }
  static std::uint32_t next(std::uint32_t c, const std::uint32_t*, const std::uint32_t* up1, std::uint32_t left,
                            std::uint32_t x, std::uint32_t w) noexcept {
    return ((c & 0x1F7) << 1) | pixel_at(up1, x + 2, w) << 4 | left;
  }
};

template <int Template>
void decode_plane(Jbig2Bitmap& plane, MqDecoder& decoder, std::span<std::uint8_t> contexts,
                  std::span<const std::uint32_t> skip, std::uint32_t skip_stride) noexcept {
  const std::uint32_t width = plane.width;
  for (std::uint32_t y = 0; y < plane.height; ++y) {
    if (!decoder.afford(width)) break;
    std::uint32_t* row = plane.row(y);
    const std::uint32_t* up1 = y >= 1 ? plane.row(y - 1) : nullptr;
    const std::uint32_t* up2 = y >= 2 ? plane.row(y - 2) : nullptr;
    const std::uint32_t* skip_row = skip.empty() ? nullptr : skip.data() + std::size_t{y} * skip_stride;
    std::uint32_t context = Layout<Template>::start(up2, up1, width);
    std::uint32_t left = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
      context = Layout<Template>::next(context, up2, up1, left, x, width);
      if (skip_row != nullptr && pixel_at(skip_row, x, width) != 0) {
        left = 0;
        continue;
      }
      left = decoder.decode(contexts[context]);
      if (left != 0) row[x >> 5] |= 0x80000000U >> (x & 31);
    }
  }
}

}  // namespace

TemplateRegionDecoder::TemplateRegionDecoder(std::uint8_t gb_template, std::uint32_t width, std::uint32_t height,
                                             MqDecoder& decoder, std::span<std::uint8_t> contexts,
                                             std::span<const std::uint32_t> skip, std::uint32_t skip_stride) noexcept
    : template_(gb_template > 3 ? 0 : gb_template),
      width_(width),
      height_(height),
      decoder_(&decoder),
      contexts_(contexts),
      skip_(skip),
      skip_stride_(skip_stride) {}

void TemplateRegionDecoder::decode(Jbig2Bitmap& plane) noexcept {
  // The plane must be the size this decoder was made for, and the states and the skip
  // bitmap large enough for it; anything else is a caller fault and decodes nothing.
  static constexpr std::size_t kContexts[] = {65536, 8192, 1024, 1024};
  if (plane.width != width_ || plane.height != height_ || contexts_.size() < kContexts[template_]) return;
  if (!skip_.empty() &&
      (skip_stride_ < plane.stride || skip_.size() / std::max<std::size_t>(skip_stride_, 1) < std::size_t{height_})) {
    return;
  }
  switch (template_) {
    case 0: decode_plane<0>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
    case 1: decode_plane<1>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
    case 2: decode_plane<2>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
    default: decode_plane<3>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
  }
}

}  // namespace quirelet::jbig2
