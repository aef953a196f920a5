// Fuzz target for reading image files into pictures (JPEG and JPEG 2000 headers, PNG, TIFF,
// GIF and BMP decoding). Invariants: a picture's samples fill exactly its rows, an alpha list
// holds one byte per pixel, a kept file is the input byte for byte, and a small picture becomes
// a page.
#include "quirelet/create/image_intake.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/create/image_pages.hpp"

namespace {

using namespace quirelet::create;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::uint64_t components(const PreparedImage& image) {
  const auto space = image.dict.get_name("ColorSpace");
  if (space == "DeviceGray") return 1;
  if (space == "DeviceCMYK") return 4;
  return 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)classify_input_file("in.txt", bytes);
  auto images = images_to_pdf("in", bytes);
  if (!images) {
    check(images.error().file == "in" && !images.error().text.empty());
    return 0;
  }
  check(!images->empty());
  std::uint64_t pixels = 0;
  for (const PreparedImage& image : *images) {
    check(image.width > 0 && image.height > 0);
    check(image.x_dpi > 0 && image.y_dpi > 0);
    if (image.encoded) {
      check(image.data.size() == size && std::equal(image.data.begin(), image.data.end(), data));
      continue;
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(image.dict.get_integer("BitsPerComponent").value_or(0));
    const std::uint64_t row = (std::uint64_t{image.width} * components(image) * bits + 7) / 8;
    check(image.data.size() == row * image.height);
    if (image.soft_mask) check(image.soft_mask->alpha.size() == std::uint64_t{image.width} * image.height);
    pixels += std::uint64_t{image.width} * image.height;
  }
  if (pixels <= 4096) {
    auto document = build_image_pages_document({{"in", std::vector<std::uint8_t>(data, data + size)}}, std::nullopt);
    check(document.has_value());
  }
  return 0;
}
