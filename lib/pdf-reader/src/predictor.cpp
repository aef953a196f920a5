// Undoing the TIFF and PNG predictors after Flate and LZW.
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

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

void undo_tiff_row_8(std::span<std::uint8_t> row, std::uint64_t colors) {
  for (std::size_t i = colors; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - colors]);
}

void undo_tiff_row_16(std::span<std::uint8_t> row, std::uint64_t colors) {
  const std::size_t samples = row.size() / 2;
  for (std::size_t i = colors; i < samples; ++i) {
    const auto at = [&](std::size_t s) { return static_cast<unsigned>(row[2 * s] << 8 | row[2 * s + 1]); };
    const unsigned sum = (at(i) + at(i - colors)) & 0xFFFF;
    row[2 * i] = static_cast<std::uint8_t>(sum >> 8);
    row[2 * i + 1] = static_cast<std::uint8_t>(sum);
  }
}

// Sub-byte samples, most significant bit first, one running sum per colour component.
void undo_tiff_row_bits(std::span<std::uint8_t> row, std::uint64_t colors, std::uint64_t samples, unsigned bits) {
  const unsigned mask = (1u << bits) - 1;
  const std::uint64_t available = row.size() * 8 / bits;
  const std::uint64_t count = std::min(samples, available);
  std::vector<unsigned> sums(static_cast<std::size_t>(std::min(colors, count)), 0);
  for (std::uint64_t s = 0; s < count; ++s) {
    const std::size_t bit = static_cast<std::size_t>(s * bits);
    const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
    std::uint8_t& byte = row[bit / 8];
    unsigned& sum = sums[static_cast<std::size_t>(s % colors)];
    sum = (sum + ((byte >> shift) & mask)) & mask;
    byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | (sum << shift));
  }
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
    const std::span<std::uint8_t> row(data.data() + start, n);
    if (p.bits == 8)
      undo_tiff_row_8(row, p.colors);
    else if (p.bits == 16)
      undo_tiff_row_16(row, p.colors);
    else
      undo_tiff_row_bits(row, p.colors, samples, static_cast<unsigned>(p.bits));
  }
  return data;
}

std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) noexcept {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::span<std::uint8_t> unfilter_png_row(std::uint8_t type, std::size_t bytes_per_pixel, ByteView previous,
                                         std::span<std::uint8_t> current) noexcept {
  const std::size_t bpp = std::min(bytes_per_pixel, current.size());
  const std::size_t n = std::min(current.size(), previous.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t left = i >= bpp ? current[i - bpp] : 0;
    const std::uint8_t up = previous[i];
    const std::uint8_t up_left = i >= bpp ? previous[i - bpp] : 0;
    switch (type) {
      case 1: current[i] = static_cast<std::uint8_t>(current[i] + left); break;
      case 2: current[i] = static_cast<std::uint8_t>(current[i] + up); break;
      case 3: current[i] = static_cast<std::uint8_t>(current[i] + ((left + up) >> 1)); break;
      case 4: current[i] = static_cast<std::uint8_t>(current[i] + paeth(left, up, up_left)); break;
      default: return current;
    }
  }
  return current;
}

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
    unfilter_png_row(type, bytes_per_pixel, previous, current);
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
