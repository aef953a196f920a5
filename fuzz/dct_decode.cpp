// Fuzz target for DCTDecode through the renderer's filter chain (frame-header walk, size
// guard, colour choice, libjpeg with its error and scan guards, the reduced scale a target size
// picks). Invariants: a decoded image holds exactly width x height x channels bytes, never more
// pixels than the image declares; with a target size it is no larger than the decode without
// one and at least the target (or that decode) along each axis.
//
// Input layout:
//   byte 0   bits 0-1: components the caller gives (1, 3, 4, 2), bit 2: ColorTransform 0,
//            bits 3-4: target size (none, half the declared size, an eighth of it, 1 x 1)
//   byte 1   declared width - 1, byte 2 declared height - 1 (1 to 256 each)
//   the rest the JPEG data
#include <algorithm>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static constexpr std::uint8_t kComponents[] = {1, 3, 4, 2};
  const std::string text =
      (data[0] & 4) != 0 ? "<< /Filter /DCTDecode /DecodeParms << /ColorTransform 0 >> >>" : "<< /Filter /DCTDecode >>";
  const auto dict = SyntaxReader(quirelet::base::byte_view(text)).read_dict(SyntaxContext());
  check(dict.has_value());
  ImageDecodeParams image;
  image.width = data[1] + 1u;
  image.height = data[2] + 1u;
  image.bits_per_component = 8;
  image.components = kComponents[data[0] & 3];
  const SyntaxStream stream{*dict, {data + 3, size - 3}};
  const auto result = decode_filter_chain(stream, image, kNoDecodeLimit);
  if (!result) return 0;
  check(result->image.has_value());
  const ImageInfo& info = *result->image;
  check(std::uint64_t{info.width} * info.height <= std::uint64_t{image.width} * image.height);
  const std::uint64_t pixels = std::uint64_t{info.width} * info.height;
  check(pixels != 0 && result->data.size() % pixels == 0 && result->data.size() / pixels <= 4);
  const unsigned target = (data[0] >> 3) & 3;
  if (target == 0) return 0;
  const auto side = [target](std::uint32_t declared) {
    return target == 1 ? (declared + 1) / 2 : target == 2 ? (declared + 7) / 8 : 1U;
  };
  image.target_size = std::pair{side(image.width), side(image.height)};
  const auto reduced = decode_filter_chain(stream, image, kNoDecodeLimit);
  if (!reduced) return 0;
  check(reduced->image.has_value());
  const ImageInfo& small = *reduced->image;
  check(small.width <= info.width && small.height <= info.height);
  check(small.width >= std::min(image.target_size->first, info.width));
  check(small.height >= std::min(image.target_size->second, info.height));
  const std::uint64_t small_pixels = std::uint64_t{small.width} * small.height;
  check(small_pixels != 0 && reduced->data.size() == small_pixels * (result->data.size() / pixels));
  return 0;
}
