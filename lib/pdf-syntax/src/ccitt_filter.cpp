// CCITTFaxDecode: DecodeParms to the fax decoder, its rows to gray bytes or packed bits.
#include <algorithm>

#include "image_codecs.hpp"
#include "quirelet/filters/ccitt.hpp"
#include "quirelet/pdf-syntax/image_limits.hpp"

namespace quirelet::pdf_syntax::detail {
namespace {

// Every row costs at least a bit (a blank row under two-dimensional coding is one code), so
// the work is bounded by the data times the row width, and the whole image by the pixel count
// the renderer draws at all. A fax row may be far wider than a page image is ever drawn.
constexpr std::uint32_t kMaxColumns = std::uint32_t{1} << 20;
constexpr std::uint64_t kMaxPixels = kMaxImageArea;
constexpr std::size_t kMaxReserve = std::size_t{64} << 20;  // a row count is a claim, not data

filters::CcittParams read_ccitt_params(const std::optional<SyntaxDict>& dict, std::uint32_t height) {
  filters::CcittParams p;
  p.rows = height;
  if (!dict) return p;
  if (const auto k = dict->get_i32("K")) p.k = *k;
  if (const auto columns = dict->get_usize("Columns")) p.columns = static_cast<std::uint32_t>(*columns);
  if (const auto rows = dict->get_u32("Rows")) p.rows = *rows;
  if (const auto value = dict->get_bool("EndOfLine")) p.end_of_line = *value;
  if (const auto value = dict->get_bool("EncodedByteAlign")) p.encoded_byte_align = *value;
  if (const auto value = dict->get_bool("EndOfBlock")) p.end_of_block = *value;
  if (const auto value = dict->get_bool("BlackIs1")) p.black_is_1 = *value;
  return p;
}

// Rows as the filter's pixel values: black is 0 and white 1, both flipped by BlackIs1; 1 is
// 255 in the gray form.
class FilterRows final : public filters::CcittRowSink {
 public:
  FilterRows(const filters::CcittParams& params, bool packed)
      : columns_(params.columns),
        packed_(packed),
        black_bit_(params.black_is_1),
        stride_(packed ? (std::size_t{params.columns} + 7) / 8 : params.columns) {
    samples.reserve(std::min(kMaxReserve, stride_ * params.rows));
  }
  bool on_row(std::uint32_t /*row*/, std::span<const std::uint32_t> changes) override {
    samples.resize(samples.size() + stride_);
    const std::span<std::uint8_t> out = std::span(samples).last(stride_);
    if (packed_) {
      filters::pack_ccitt_row(changes, columns_, black_bit_, out);
    } else {
      filters::expand_ccitt_row(changes, columns_, black_bit_ ? 255 : 0, black_bit_ ? 0 : 255, out);
    }
    return true;
  }
  std::vector<std::uint8_t> samples;

 private:
  std::uint32_t columns_;
  bool packed_;
  bool black_bit_;
  std::size_t stride_;
};

}  // namespace

std::expected<ImageFilterOutput, FilterError> decode_ccitt_filter(std::span<const std::uint8_t> input,
                                                                  const std::optional<SyntaxDict>& params,
                                                                  const ImageDecodeParams& image) {
  const filters::CcittParams p = read_ccitt_params(params, image.height);
  if (p.columns < 1 || p.columns > kMaxColumns) return std::unexpected(FilterError::Image);
  if (std::uint64_t{p.columns} * std::max(p.rows, 1u) > kMaxPixels) return std::unexpected(FilterError::Image);
  // Without a row count the data decides how many rows there are; the same pixel bound then
  // stops a stream of one-bit rows from growing without end.
  const auto max_rows = static_cast<std::uint32_t>(kMaxPixels / p.columns);

  const bool packed = image.is_indexed || image.packed_bits;
  FilterRows rows(p, packed);
  const auto done = filters::decode_ccitt(input, p, rows, max_rows);
  if (!done && done.error().rows == 0) return std::unexpected(FilterError::Image);

  ImageInfo info;
  info.width = p.columns;
  info.height = image.height;
  info.bits_per_component = packed ? 1 : 8;
  info.color_space = ImageColorSpace{ImageColorSpace::Kind::Gray, 0};
  return ImageFilterOutput{std::move(rows.samples), std::move(info)};
}

}  // namespace quirelet::pdf_syntax::detail
