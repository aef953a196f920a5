/*
 * Turns a JBIG2 stream into gray image samples. The optional globals stream is run through its own
 * filter chain first, then parsed together with the input, and the page decoded from both is
 * rewritten from 32-bit words into bytes. Missing or unusable globals do not stop the decode by
 * themselves, while a failed parse or page decode ends it with an error. The same packed flag
 * picks the sample layout and the reported bit depth, so the two agree.
 */
#include "jbig2_filter.hpp"

#include <array>
#include <cstring>

#include "quirelet/jbig2/decoder.hpp"
#include "quirelet/pdf-syntax/array.hpp"

namespace quirelet::pdf_syntax::detail {
namespace {

// Whether a stream's own filters include JBIG2Decode: a globals stream coded that way would
// lead back here for its own globals, so it is not followed.
bool uses_jbig2(const SyntaxDict& dict) {
  // Filter may be a single name or an array of names; with neither, the stream counts as not
  // JBIG2.
  if (const auto name = dict.get_name("Filter")) return *name == "JBIG2Decode";
  const auto array = dict.get_array("Filter");
  if (!array) return false;
  SyntaxArrayIter it = array->iter();
  while (const auto name = it.next_name()) {
    if (*name == "JBIG2Decode") return true;
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> globals_bytes(const std::optional<SyntaxDict>& params) {
  if (!params) return std::nullopt;
  const std::optional<SyntaxStream> globals = params->get_stream("JBIG2Globals");
  if (!globals || uses_jbig2(globals->dict)) return std::nullopt;
  auto decoded = decode_filter_chain(*globals, ImageDecodeParams{}, kNoDecodeLimit);
  if (!decoded) return std::nullopt;
  return std::move(decoded->data).into_vector();
}

// The page as the filter's samples: rows top first, black (JBIG2 1) as 0.
std::vector<std::uint8_t> page_samples(const jbig2::Jbig2Bitmap& page, bool packed) {
  std::vector<std::uint8_t> samples;
  if (packed) {
    // Rows are padded to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes.
    const std::size_t row_bytes = (std::size_t{page.width} + 7) / 8;
    samples.resize(row_bytes * page.height);
    // Keeps the used high bits of the last byte: width 10 leaves 2, so 0xFF << 6 is cut to 0xC0.
    const auto last_mask = static_cast<std::uint8_t>(page.width % 8 == 0 ? 0xFF : 0xFF << (8 - page.width % 8));
    for (std::uint32_t y = 0; y < page.height; ++y) {
      const std::uint32_t* row = page.row(y);
      std::uint8_t* out = samples.data() + row_bytes * y;
      // The leftmost pixel is the top bit of a word, so bytes come out from the high end whatever
      // the machine's byte order: byte 5 is row[1] >> 16.
      for (std::size_t i = 0; i < row_bytes; ++i)
        out[i] = static_cast<std::uint8_t>(~(row[i / 4] >> (24 - 8 * (i % 4))));
      // The inversion also flips the padding bits, so they are cleared here. The index needs a
      // nonzero width, which the caller checks.
      out[row_bytes - 1] &= last_mask;
    }
    return samples;
  }
  samples.resize(std::size_t{page.width} * page.height);
  // Eight samples at a time from a table of what each byte of the page spreads to.
  static constexpr std::array<std::array<std::uint8_t, 8>, 256> kSpread = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    // Bit 7 is the leftmost pixel: 0x80 spreads to one 0 followed by seven 255s.
    for (std::size_t b = 0; b < 256; ++b)
      for (std::size_t i = 0; i < 8; ++i) table[b][i] = ((b >> (7 - i)) & 1U) != 0 ? 0 : 255;
    return table;
  }();
  const std::uint32_t whole_bytes = page.width / 8;
  std::uint8_t* out = samples.data();
  for (std::uint32_t y = 0; y < page.height; ++y) {
    const std::uint32_t* row = page.row(y);
    for (std::uint32_t i = 0; i < whole_bytes; ++i, out += 8) {
      std::memcpy(out, kSpread[(row[i / 4] >> (24 - 8 * (i % 4))) & 0xFFU].data(), 8);
    }
    // The last width % 8 pixels go one by one, since a full 8-byte copy would run past the row,
    // and at the last row past the buffer.
    for (std::uint32_t x = whole_bytes * 8; x < page.width; ++x) {
      *out++ = ((row[x / 32] >> (31 - x % 32)) & 1U) != 0 ? 0 : 255;
    }
  }
  return samples;
}

}  // namespace

std::expected<ImageFilterOutput, FilterError> decode_jbig2_filter(std::span<const std::uint8_t> input,
                                                                  const std::optional<SyntaxDict>& params,
                                                                  const ImageDecodeParams& image) {
  const std::optional<std::vector<std::uint8_t>> globals = globals_bytes(params);
  std::optional<std::span<const std::uint8_t>> globals_span;
  // The span only views the vector, which therefore stays in scope until the page is decoded.
  if (globals) globals_span = std::span<const std::uint8_t>(*globals);
  const auto parsed = jbig2::parse_image(input, globals_span);
  if (!parsed) return std::unexpected(FilterError::Image);
  jbig2::Jbig2Context context;
  if (!jbig2::decode_page(*parsed, context)) return std::unexpected(FilterError::Image);
  const jbig2::Jbig2Bitmap& page = context.page;
  // The decoder refuses pages without a whole row; this keeps the row walk safe regardless.
  if (page.width == 0 || page.height == 0) return std::unexpected(FilterError::Image);

  const bool packed = image.is_indexed || image.packed_bits;
  ImageInfo info;
  info.width = page.width;
  info.height = page.height;
  info.bits_per_component = packed ? 1 : 8;
  info.color_space = ImageColorSpace{ImageColorSpace::Kind::Gray, 0};
  return ImageFilterOutput{page_samples(page, packed), std::move(info)};
}

}  // namespace quirelet::pdf_syntax::detail
