// Fuzz target for signature pictures: PNG and JPEG files checked and decoded within the limits.
// Invariants: a loaded picture has sides of 1 to 4096 pixels and at most 4 megapixels, exactly
// four RGBA bytes per pixel, and a PNG copy that loads again to the same pixels. Inputs are
// capped at 64 KiB so that every run stays fast.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/engine/signature_images.hpp"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65'536) return 0;
  using namespace quirelet::engine;
  const auto loaded = load_signature_image(std::span(data, size));
  if (!loaded) {
    check(!loaded.error().describe().empty());
    return 0;
  }
  check(loaded->width >= 1 && loaded->width <= kMaxSignatureSide);
  check(loaded->height >= 1 && loaded->height <= kMaxSignatureSide);
  check(std::uint64_t{loaded->width} * loaded->height <= kMaxSignaturePixels);
  check(loaded->rgba.size() == std::size_t{loaded->width} * loaded->height * 4);
  const auto again = load_signature_image(loaded->png.span());
  check(again.has_value());
  check(again->width == loaded->width && again->height == loaded->height);
  check(std::equal(again->rgba.span().begin(), again->rgba.span().end(), loaded->rgba.span().begin()));
  return 0;
}
