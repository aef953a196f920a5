/*
 * Restores one row of bytes that a PNG filter or the TIFF predictor turned into differences. The
 * caller walks the rows and passes their lengths and neighbours; nothing is kept between calls.
 * Both functions run left to right, because a value can depend on output already restored in the
 * same row, and sums wrap at the byte or sample width.
 */
#include "quirelet/filters/predictor_rows.hpp"

#include <algorithm>
#include <cstdlib>

namespace quirelet::filters {
namespace {

// Takes the neighbour nearest to a + b - c, ties going to a, then b: a=10, b=20, c=15 gives p=15
// and distances 5, 5, 0, so c.
inline std::uint8_t paeth(unsigned a, unsigned b, unsigned c) noexcept {
  const int p = static_cast<int>(a + b) - static_cast<int>(c);
  const int pa = std::abs(p - static_cast<int>(a));
  const int pb = std::abs(p - static_cast<int>(b));
  const int pc = std::abs(p - static_cast<int>(c));
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

// Sample `i` of a row packed with `bits` (1, 2 or 4) bits per sample, most significant first.
inline unsigned get_packed(const std::uint8_t* row, std::uint64_t i, unsigned bits) noexcept {
  const std::uint64_t bit = i * bits;
  // Widths 1, 2 and 4 divide 8, so no sample crosses a byte: i=2 with 2 bits starts at bit 4 and
  // shifts by 2.
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}
inline void set_packed(std::uint8_t* row, std::uint64_t i, unsigned bits, unsigned value) noexcept {
  const std::uint64_t bit = i * bits;
  const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
  const unsigned mask = ((1u << bits) - 1) << shift;
  std::uint8_t& b = row[bit / 8];
  // The mask drops the carry, so a 4-bit 15 + 1 stores 0 and the other samples in the byte keep
  // their bits.
  b = static_cast<std::uint8_t>((b & ~mask) | ((value << shift) & mask));
}

}  // namespace

// Types 2 to 4 read n bytes through `up`; the others do not touch it, so it may be null for them.
void unfilter_png_row(std::uint8_t type, const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out,
                      std::size_t n, std::size_t bpp) noexcept {
  switch (type) {
    case 1:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + (i >= bpp ? out[i - bpp] : 0));
      return;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + up[i]);
      return;
    case 3:
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned left = i >= bpp ? out[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(in[i] + ((left + up[i]) >> 1));
      }
      return;
    case 4:
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned left = i >= bpp ? out[i - bpp] : 0;
        const unsigned upper_left = i >= bpp ? up[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(in[i] + paeth(left, up[i], upper_left));
      }
      return;
    default:
      if (in != out) std::copy(in, in + n, out);
      return;
  }
}

void undo_tiff_row(std::span<std::uint8_t> row, std::uint64_t colors, std::uint64_t samples, unsigned bits) noexcept {
  // Leaves out padding bits and a partial last sample: 5 bytes of 16-bit data hold 2 samples, and
  // the fifth byte stays as it is.
  const std::uint64_t end = std::min<std::uint64_t>(samples, std::uint64_t{row.size()} * 8 / bits);
  const std::uint64_t c = colors;
  std::uint8_t* p = row.data();
  switch (bits) {
    case 8:
      for (std::uint64_t i = c; i < end; ++i) p[i] = static_cast<std::uint8_t>(p[i] + p[i - c]);
      return;
    case 16:
      for (std::uint64_t i = c; i < end; ++i) {
        const unsigned left = (unsigned{p[2 * (i - c)]} << 8) | p[2 * (i - c) + 1];
        const unsigned sum = ((unsigned{p[2 * i]} << 8) | p[2 * i + 1]) + left;
        p[2 * i] = static_cast<std::uint8_t>(sum >> 8);
        p[2 * i + 1] = static_cast<std::uint8_t>(sum);
      }
      return;
    default:
      for (std::uint64_t i = c; i < end; ++i)
        set_packed(p, i, bits, get_packed(p, i, bits) + get_packed(p, i - c, bits));
      return;
  }
}

}  // namespace quirelet::filters
