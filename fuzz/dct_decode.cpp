// Fuzz target for DCTDecode through the renderer's filter chain (frame-header walk, size
// guard, colour choice, libjpeg with its error and scan guards). Invariant: a decoded image
// holds exactly width x height x channels bytes, never more pixels than the image declares.
//
// Input layout:
//   byte 0   bits 0-1: components the caller gives (1, 3, 4, 2), bit 2: ColorTransform 0
//   byte 1   declared width - 1, byte 2 declared height - 1 (1 to 256 each)
//   the rest the JPEG data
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
  const auto result = decode_filter_chain(SyntaxStream{*dict, {data + 3, size - 3}}, image, kNoDecodeLimit);
  if (!result) return 0;
  check(result->image.has_value());
  const ImageInfo& info = *result->image;
  check(std::uint64_t{info.width} * info.height <= std::uint64_t{image.width} * image.height);
  const std::uint64_t pixels = std::uint64_t{info.width} * info.height;
  check(pixels != 0 && result->data.size() % pixels == 0 && result->data.size() / pixels <= 4);
  return 0;
}
