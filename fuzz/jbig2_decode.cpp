// Fuzz target for the JBIG2 decoder: segment parsing and page decoding of an embedded stream
// with globals, as the renderer's filter calls it.
// Invariants: a decoded page has the size the page information gives and stays within the
// bitmap limits, and decoding is deterministic (checked on small pages).
//
// Input layout:
//   byte 0   how many of the following bytes are the globals (0: no globals)
//   then the globals, then the stream data
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/jbig2/decoder.hpp"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::jbig2;
  if (size < 1) return 0;
  const std::size_t globals_size = data[0] < size - 1 ? data[0] : size - 1;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  std::optional<std::span<const std::uint8_t>> globals;
  if (globals_size > 0) globals = input.first(globals_size);
  const std::span<const std::uint8_t> stream = input.subspan(globals_size);

  const auto page = decode_jbig2(stream, globals);
  if (!page) return 0;
  const auto image = parse_image(stream, globals);
  check(image.has_value());
  check(page->width == image->page_width && page->height == image->page_height);
  check(Jbig2Bitmap::size_allowed(page->width, page->height));
  check(page->words.size() == std::size_t{page->stride} * page->height);
  // Decoding is deterministic; checked on small pages only, so that large ones are not decoded
  // twice.
  if (page->words.size() <= 4096) {
    const auto again = decode_jbig2(stream, globals);
    check(again.has_value() && again->words == page->words);
  }
  return 0;
}
