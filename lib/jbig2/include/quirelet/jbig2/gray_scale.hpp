#pragma once
// Gray-scale image decoding (T.88 C.5): the Gray-coded bit planes that carry the pattern
// index of every cell of a halftone grid, each plane coded with MMR or with a generic
// template at its nominal AT pixels.
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/mq_decoder.hpp"

namespace quirelet::jbig2 {

// Decodes the arithmetic planes of one gray-scale image: the generic region procedure of
// T.88 6.2.5 with TPGDON off, the nominal AT pixels, and an optional skip bitmap. The MQ
// decoder and the context states run on from one plane to the next.
class TemplateRegionDecoder {
 public:
  // `contexts` must hold 2^16, 2^13, 2^10 or 2^10 states for templates 0 to 3 (a template
  // above 3 is read as 0); `skip`, when not empty, holds height × skip_stride words laid out
  // like a bitmap, a set bit marking a pixel that is not decoded. All are borrowed.
  TemplateRegionDecoder(std::uint8_t gb_template, std::uint32_t width, std::uint32_t height, MqDecoder& decoder,
                        std::span<std::uint8_t> contexts, std::span<const std::uint32_t> skip = {},
                        std::uint32_t skip_stride = 0) noexcept;

  // Decodes every pixel of `plane` (width × height, all 0 on entry) into it. Cannot fail.
  void decode(Jbig2Bitmap& plane) noexcept;

 private:
  std::uint8_t template_;
  std::uint32_t width_;
  std::uint32_t height_;
  MqDecoder* decoder_;
  std::span<std::uint8_t> contexts_;
  std::span<const std::uint32_t> skip_;
  std::uint32_t skip_stride_;
};

// MMR planes: the data and the offset at which the next plane starts.
struct MmrPlaneCoder {
  std::span<const std::uint8_t> data;
  std::uint64_t offset = 0;
};

// Everything one gray-scale decoding works on, allocated (zeroed) by the caller.
struct GrayScaleJob {
  std::vector<std::uint32_t> values;    // width × height, row by row, all 0 on entry
  std::uint32_t bits_per_value = 1;     // GSBPP, 1 to 32
  Jbig2Bitmap plane;                    // width × height
  std::vector<std::uint32_t> previous;  // as many words as plane, 0 on entry
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t stride = 0;  // (width + 31) / 32
  std::variant<MmrPlaneCoder, TemplateRegionDecoder> coder = MmrPlaneCoder{};
};

// Decodes the planes from the most significant down and gives the values (moved out of the
// job); every value lies below 2^bits_per_value. Only MMR planes can fail (RegionError 2).
[[nodiscard]] Jbig2Result<std::vector<std::uint32_t>> decode_gray_scale_image(GrayScaleJob& job);

}  // namespace quirelet::jbig2
