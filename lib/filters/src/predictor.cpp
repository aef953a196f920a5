// The TIFF (2) and PNG (10-15) predictors that follow FlateDecode and LZWDecode steps.
#include <algorithm>
#include <cstdlib>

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

// Sample `i` of a row packed with `bits` (1, 2 or 4) bits per sample, most significant first.
inline unsigned get_packed(const std::uint8_t* row, std::uint64_t i, unsigned bits) noexcept {
  const std::uint64_t bit = i * bits;
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}
inline void set_packed(std::uint8_t* row, std::uint64_t i, unsigned bits, unsigned value) noexcept {
  const std::uint64_t bit = i * bits;
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  const unsigned mask = ((1u << bits) - 1) << shift;
  std::uint8_t& b = row[bit / 8];
  b = static_cast<std::uint8_t>((b & ~mask) | ((value << shift) & mask));
}

void undo_tiff_row(std::uint8_t* row, std::uint64_t row_bytes, const Layout& l) {
  const std::uint64_t end = std::min(l.samples_per_row, row_bytes * 8 / l.bits);
  const std::uint64_t c = l.colors;
  switch (l.bits) {
    case 8:
      for (std::uint64_t i = c; i < end; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - c]);
      break;
    case 16:
      for (std::uint64_t i = c; i < end; ++i) {
        const unsigned left = (unsigned{row[2 * (i - c)]} << 8) | row[2 * (i - c) + 1];
        const unsigned sum = ((unsigned{row[2 * i]} << 8) | row[2 * i + 1]) + left;
        row[2 * i] = static_cast<std::uint8_t>(sum >> 8);
        row[2 * i + 1] = static_cast<std::uint8_t>(sum);
      }
      break;
    default: {
      const auto bits = static_cast<unsigned>(l.bits);
      for (std::uint64_t i = c; i < end; ++i) {
        set_packed(row, i, bits, get_packed(row, i, bits) + get_packed(row, i - c, bits));
      }
      break;
    }
  }
}

std::vector<std::uint8_t> undo_tiff(std::vector<std::uint8_t> data, const Layout& l) {
  std::uint8_t* p = data.data();
  for (std::uint64_t start = 0; start < data.size(); start += l.row_length) {
    const std::uint64_t row_bytes = std::min<std::uint64_t>(l.row_length, data.size() - start);
    undo_tiff_row(p + start, row_bytes, l);
    if (row_bytes < l.row_length) break;
  }
  return data;
}

inline std::uint8_t paeth(unsigned a, unsigned b, unsigned c) noexcept {
  const int p = static_cast<int>(a + b) - static_cast<int>(c);
  const int pa = std::abs(p - static_cast<int>(a));
  const int pb = std::abs(p - static_cast<int>(b));
  const int pc = std::abs(p - static_cast<int>(c));
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Undoes one PNG row of `n` bytes from `src` into `cur`; `up` is the decoded row above
// (zeros above the first row).
void undo_png_row(unsigned type, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* up, std::size_t n,
                  std::size_t bpp) {
  switch (type) {
    case 0: std::copy(src, src + n, cur); break;
    case 1:
      for (std::size_t i = 0; i < n; ++i) cur[i] = static_cast<std::uint8_t>(src[i] + (i >= bpp ? cur[i - bpp] : 0));
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) cur[i] = static_cast<std::uint8_t>(src[i] + up[i]);
      break;
    case 3:
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned left = i >= bpp ? cur[i - bpp] : 0;
        cur[i] = static_cast<std::uint8_t>(src[i] + ((left + up[i]) >> 1));
      }
      break;
    default:  // 4
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned left = i >= bpp ? cur[i - bpp] : 0;
        const unsigned upper_left = i >= bpp ? up[i - bpp] : 0;
        cur[i] = static_cast<std::uint8_t>(src[i] + paeth(left, up[i], upper_left));
      }
      break;
  }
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
    undo_png_row(type, data.data() + pos, out.data() + start, up, n, bpp);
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
