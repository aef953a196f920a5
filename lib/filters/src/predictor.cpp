// The TIFF (2) and PNG (10-15) predictors that follow FlateDecode and LZWDecode steps.
#include <algorithm>

#include "quirelet/filters/predictor_rows.hpp"
#include "steps.hpp"

namespace quirelet::filters {
namespace {

struct Layout {
  std::uint64_t colors;
  std::uint64_t bits;             // bits per component: 1, 2, 4, 8 or 16
  std::uint64_t samples_per_row;  // colors * columns
  std::uint64_t bytes_per_pixel;
  std::uint64_t row_length;
};

constexpr std::uint64_t ceil_div8(std::uint64_t n) noexcept {
  return n / 8 + (n % 8 != 0 ? 1 : 0);
}

// The parameter checks, in order; nothing when the parameters are unusable.
bool make_layout(const DecodeParams& p, Layout& layout) {
  if (p.predictor != 2 && (p.predictor < 10 || p.predictor > 15)) return false;
  const std::int64_t bpc = p.bits_per_component;
  if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) return false;
  if (p.colors < 1 || p.colors > 255) return false;
  if (p.columns < 1) return false;
  const auto colors = static_cast<std::uint64_t>(p.colors);
  const auto bits = static_cast<std::uint64_t>(bpc);
  std::uint64_t samples = 0;
  std::uint64_t row_bits = 0;
  if (__builtin_mul_overflow(colors, static_cast<std::uint64_t>(p.columns), &samples)) return false;
  if (__builtin_mul_overflow(samples, bits, &row_bits)) return false;
  layout = {colors, bits, samples, ceil_div8(colors * bits), ceil_div8(row_bits)};
  return true;
}

std::vector<std::uint8_t> undo_tiff(std::vector<std::uint8_t> data, const Layout& l) {
  std::uint8_t* p = data.data();
  for (std::uint64_t start = 0; start < data.size(); start += l.row_length) {
    const std::uint64_t row_bytes = std::min<std::uint64_t>(l.row_length, data.size() - start);
    undo_tiff_row(std::span(p + start, row_bytes), l.colors, l.samples_per_row, static_cast<unsigned>(l.bits));
    if (row_bytes < l.row_length) break;
  }
  return data;
}

std::vector<std::uint8_t> undo_png(const std::vector<std::uint8_t>& data, const Layout& l) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size());  // the rows without their type bytes never need more
  // Only the first row looks at this, and only as far as the data goes.
  std::vector<std::uint8_t> zeros;
  const auto bpp = static_cast<std::size_t>(l.bytes_per_pixel);
  std::size_t pos = 0;
  bool first_row = true;
  std::size_t previous_start = 0;
  while (pos < data.size()) {
    const unsigned type = data[pos++];
    if (type > 4) break;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(l.row_length, data.size() - pos));
    const std::size_t start = out.size();
    out.resize(start + n);  // within the reserved capacity: pointers stay valid
    const std::uint8_t* up = nullptr;
    if (first_row) {
      if (type >= 2) {
        zeros.assign(n, 0);
        up = zeros.data();
      }
    } else {
      up = out.data() + previous_start;
    }
    unfilter_png_row(static_cast<std::uint8_t>(type), data.data() + pos, up, out.data() + start, n, bpp);
    pos += n;
    previous_start = start;
    first_row = false;
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> filters_predictor(const DecodeParams& params, std::vector<std::uint8_t> data) {
  if (params.predictor == 1) return data;
  Layout layout{};
  if (!make_layout(params, layout)) return {};
  if (params.predictor == 2) return undo_tiff(std::move(data), layout);
  return undo_png(data, layout);
}

}  // namespace quirelet::filters
