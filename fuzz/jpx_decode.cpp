// Fuzz target for JPXDecode through the renderer's filter chain (OpenJPEG over a memory
// stream, component sampling, alpha split, packing). Invariant: the samples and the alpha
// channel hold exactly the rows the reported size and depth call for.
//
// Input layout:
//   byte 0   bits 0-1: caller's bits per component (none, 1, 8, 16), bit 2: a target size
//   the rest the JPEG 2000 data
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace {

using namespace quirelet::pdf_syntax;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::uint64_t row_bytes(std::uint64_t samples, std::uint64_t bits) {
  return (samples * bits + 7) / 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string text = "<< /Filter /JPXDecode >>";
  const auto dict = SyntaxReader(quirelet::base::byte_view(text)).read_dict(SyntaxContext());
  check(dict.has_value());
  ImageDecodeParams image;
  static constexpr std::uint8_t kBits[] = {0, 1, 8, 16};
  if (const std::uint8_t bits = kBits[data[0] & 3]; bits != 0) image.bits_per_component = bits;
  if ((data[0] & 4) != 0) image.target_size = std::pair<std::uint32_t, std::uint32_t>{16, 16};
  const auto result = decode_filter_chain(SyntaxStream{*dict, {data + 1, size - 1}}, image, kNoDecodeLimit);
  if (!result) return 0;
  check(result->image.has_value());
  const ImageInfo& info = *result->image;
  std::uint64_t channels = 0;
  switch (info.color_space.value_or(ImageColorSpace{ImageColorSpace::Kind::Other, 0}).kind) {
    case ImageColorSpace::Kind::Gray: channels = 1; break;
    case ImageColorSpace::Kind::RGB: channels = 3; break;
    case ImageColorSpace::Kind::CMYK: channels = 4; break;
    case ImageColorSpace::Kind::Other: channels = info.color_space->channels; break;
  }
  check(result->data.size() == row_bytes(info.width * channels, info.bits_per_component) * info.height);
  if (info.alpha) check(info.alpha->size() == row_bytes(info.width, info.bits_per_component) * info.height);
  return 0;
}
