// Undoing the TIFF and PNG predictors after Flate and LZW.
#include <algorithm>
#include <limits>
#include <string>

#include "quirelet/filters/predictor_rows.hpp"
#include "quirelet/pdf-reader/stream_filters.hpp"

namespace quirelet::pdf_reader {
namespace {

struct PredictorParams {
  std::int64_t predictor = 1;
  std::uint64_t columns = 1;
  std::uint64_t colors = 1;
  std::uint64_t bits = 8;
};

// Absent, mistyped and values below 1 all count as `fallback` or 1.
std::uint64_t positive_or(const TolerantDictionary& params, std::string_view key, std::uint64_t fallback) {
  const auto value = params.get(key);
  if (!value) return fallback;
  const auto number = (*value)->as_integer();
  if (!number) return fallback;
  return *number < 1 ? 1 : static_cast<std::uint64_t>(*number);
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}
std::uint64_t ceil_div8(std::uint64_t bits) noexcept {
  return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

std::expected<Bytes, TolerantError> undo_tiff(Bytes data, const PredictorParams& p) {
  if (p.bits != 1 && p.bits != 2 && p.bits != 4 && p.bits != 8 && p.bits != 16) {
    return std::unexpected(errors::Decompress{
        DecompressError::predictor("TIFF Predictor 2 supports only 1-, 2-, 4-, 8- or 16-bit components")});
  }
  std::uint64_t samples = 0;
  std::uint64_t row_bits = 0;
  const bool overflow =
      __builtin_mul_overflow(p.colors, p.columns, &samples) || __builtin_mul_overflow(samples, p.bits, &row_bits);
  if (overflow && p.bits < 8) {
    return std::unexpected(errors::Decompress{DecompressError::predictor("predictor row size overflows")});
  }
  // For whole-byte samples a row too long to count is simply the whole data.
  const std::uint64_t row_length = overflow ? data.size() : ceil_div8(row_bits);
  if (row_length == 0) return data;
  for (std::size_t start = 0; start < data.size();
       start += static_cast<std::size_t>(std::min<std::uint64_t>(row_length, data.size() - start))) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(row_length, data.size() - start));
    filters::undo_tiff_row(std::span(data.data() + start, n), p.colors, overflow ? UINT64_MAX : samples,
                           static_cast<unsigned>(p.bits));
  }
  return data;
}

}  // namespace

std::expected<Bytes, IoError> decode_png_rows(ByteView data, std::size_t bytes_per_pixel, std::size_t row_length) {
  Bytes out;
  if (data.empty()) return out;
  if (row_length >= data.size())
    return std::unexpected(IoError{"InvalidData", "PNG predictor row is longer than the data"});
  out.reserve(data.size() / (row_length + 1) * row_length);
  Bytes previous(row_length, 0);
  Bytes current(row_length, 0);
  for (std::size_t pos = 0; pos < data.size(); pos += row_length + 1) {
    const std::uint8_t type = data[pos];
    if (type > 4)
      return std::unexpected(IoError{"InvalidData", "invalid PNG filter type (" + std::to_string(type) + ")"});
    if (data.size() - pos - 1 < row_length)
      return std::unexpected(IoError{"UnexpectedEof", "failed to fill whole buffer"});
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos + 1), row_length, current.begin());
    filters::unfilter_png_row(type, current.data(), previous.data(), current.data(), row_length, bytes_per_pixel);
    out.insert(out.end(), current.begin(), current.end());
    std::swap(previous, current);
  }
  return out;
}

std::expected<Bytes, TolerantError> apply_predictor(Bytes data, const TolerantDictionary* params) {
  if (params == nullptr) return data;
  const auto predictor = params->get("Predictor");
  if (!predictor) return data;
  const auto value = (*predictor)->as_integer();
  if (!value || (*value != 2 && (*value < 10 || *value > 15))) return data;
  PredictorParams p;
  p.predictor = *value;
  p.columns = positive_or(*params, "Columns", 1);
  p.colors = positive_or(*params, "Colors", 1);
  p.bits = positive_or(*params, "BitsPerComponent", 8);
  if (p.predictor == 2) return undo_tiff(std::move(data), p);
  const std::uint64_t pixel_bits = saturating_mul(p.colors, p.bits);
  const std::uint64_t bytes_per_pixel = ceil_div8(pixel_bits);
  const std::uint64_t row_length = ceil_div8(saturating_mul(pixel_bits, p.columns));
  auto rows = decode_png_rows(data, static_cast<std::size_t>(bytes_per_pixel), static_cast<std::size_t>(row_length));
  if (!rows) return std::unexpected(errors::IO{std::move(rows.error())});
  return std::move(*rows);
}

}  // namespace quirelet::pdf_reader
