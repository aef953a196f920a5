#pragma once
// Encoders for building JBIG2 fixtures in tests: the shared bit writer for Huffman-coded and
// raw fields, the MQ arithmetic encoder of T.88 Annex E with the integer encoders of Annex A, and
// plain pixel-by-pixel context formation for generic and refinement coding, written from the
// T.88 template figures independently of the decoder's incremental loops.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/mq_decoder.hpp"
#include "quirelet/jbig2/region.hpp"
#include "quirelet/testing/bit_writer.hpp"

namespace quirelet::jbig2::testing {

using quirelet::testing::BitWriter;

// The 17-byte region segment information field.
inline void region_info(BitWriter& out, std::uint32_t width, std::uint32_t height, std::uint32_t x = 0,
                        std::uint32_t y = 0, std::uint8_t flags = 0) {
  out.u32(width);
  out.u32(height);
  out.u32(x);
  out.u32(y);
  out.byte(flags);
}

// T.88 Annex E encoder (INITENC, ENCODE, FLUSH).
class MqEncoder {
 public:
  void encode(unsigned bit, std::uint8_t& state) {
    const auto& row = mq_detail::kQeTable[state & 0x7F];
    const std::uint32_t qe = row.qe;
    const unsigned mps = state >> 7;
    if (bit == mps) {
      a_ -= qe;
      if ((a_ & 0x8000) == 0) {
        if (a_ < qe) {
          a_ = qe;
        } else {
          c_ += qe;
        }
        state = static_cast<std::uint8_t>(row.nmps | (mps << 7));
        renormalize();
      } else {
        c_ += qe;
      }
    } else {
      a_ -= qe;
      if (a_ < qe) {
        c_ += qe;
      } else {
        a_ = qe;
      }
      const unsigned new_mps = (row.nlps & 0x80) ? (mps ^ 1U) : mps;
      state = static_cast<std::uint8_t>((row.nlps & 0x7F) | (new_mps << 7));
      renormalize();
    }
  }

  // FLUSH, then the 0xFF 0xAC marker that ends arithmetic data in a segment.
  std::vector<std::uint8_t> finish() {
    const std::uint32_t temp = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= temp) c_ -= 0x8000;
    c_ <<= ct_;
    byte_out();
    c_ <<= ct_;
    byte_out();
    std::vector<std::uint8_t> out(bytes_.begin() + 1, bytes_.end());  // drop the byte before the start
    if (!out.empty() && out.back() == 0xFF) out.pop_back();
    out.push_back(0xFF);
    out.push_back(0xAC);
    return out;
  }

 private:
  void renormalize() {
    do {
      a_ <<= 1;
      c_ <<= 1;
      if (--ct_ == 0) byte_out();
    } while ((a_ & 0x8000) == 0);
  }
  void byte_out() {
    std::uint8_t& b = bytes_.back();
    if (b == 0xFF) {
      bytes_.push_back(static_cast<std::uint8_t>(c_ >> 20));
      c_ &= 0xFFFFF;
      ct_ = 7;
    } else if (c_ < 0x8000000) {
      bytes_.push_back(static_cast<std::uint8_t>(c_ >> 19));
      c_ &= 0x7FFFF;
      ct_ = 8;
    } else {
      ++b;
      if (b == 0xFF) {
        c_ &= 0x7FFFFFF;
        bytes_.push_back(static_cast<std::uint8_t>(c_ >> 20));
        c_ &= 0xFFFFF;
        ct_ = 7;
      } else {
        bytes_.push_back(static_cast<std::uint8_t>(c_ >> 19));
        c_ &= 0x7FFFF;
        ct_ = 8;
      }
    }
  }

  std::vector<std::uint8_t> bytes_ = {0};
  std::uint32_t c_ = 0;
  std::uint32_t a_ = 0x8000;
  unsigned ct_ = 12;
};

// IAx (T.88 A.2) with its own 512 states; nullopt encodes OOB.
class IntegerEncoder {
 public:
  void encode(MqEncoder& mq, std::optional<std::int32_t> value) {
    prev_ = 1;
    const bool negative = !value || *value < 0;
    const std::uint64_t magnitude = value ? static_cast<std::uint64_t>(std::llabs(std::int64_t{*value})) : 0;
    bit(mq, negative);
    struct Range {
      std::uint64_t limit;
      unsigned prefix_ones;
      unsigned bits;
      std::uint64_t offset;
    };
    static constexpr Range kRanges[] = {{4, 0, 2, 0},    {20, 1, 4, 4},      {84, 2, 6, 20},
                                        {340, 3, 8, 84}, {4436, 4, 12, 340}, {~0ULL, 5, 32, 4436}};
    for (const Range& range : kRanges) {
      if (magnitude >= range.limit) continue;
      for (unsigned i = 0; i < range.prefix_ones; ++i) bit(mq, true);
      if (range.prefix_ones < 5) bit(mq, false);
      const std::uint64_t v = magnitude - range.offset;
      for (unsigned i = range.bits; i-- > 0;) bit(mq, (v >> i) & 1);
      return;
    }
  }

 private:
  void bit(MqEncoder& mq, bool one) {
    mq.encode(one ? 1 : 0, states_[prev_]);
    const unsigned b = one ? 1 : 0;
    prev_ = prev_ < 256 ? (prev_ * 2 + b) : (((prev_ * 2 + b) & 511) | 256);
  }
  std::uint8_t states_[512] = {};
  unsigned prev_ = 1;
};

// IAID (T.88 A.3).
class SymbolIdEncoder {
 public:
  explicit SymbolIdEncoder(unsigned code_length) : code_length_(code_length), states_(std::size_t{1} << code_length) {}
  void encode(MqEncoder& mq, std::uint32_t id) {
    std::uint32_t prev = 1;
    for (unsigned i = code_length_; i-- > 0;) {
      const unsigned b = (id >> i) & 1;
      mq.encode(b, states_[prev]);
      prev = prev * 2 + b;
    }
  }

 private:
  unsigned code_length_;
  std::vector<std::uint8_t> states_;
};

// Pixels outside the bitmap read 0.
inline unsigned px(const Jbig2Bitmap& bitmap, std::int64_t x, std::int64_t y) {
  return bitmap.pixel(x, y) ? 1 : 0;
}

// The generic region context of (x, y), gathered pixel by pixel from the T.88 template
// figures (bit 0 is the pixel just left of x).
inline unsigned generic_context(const Jbig2Bitmap& b, std::int64_t x, std::int64_t y, int tmpl, const AtPixels& at) {
  const auto a = [&](int k) { return px(b, x + at[k].x, y + at[k].y); };
  unsigned c = 0;
  const auto push = [&](unsigned bit) { c = (c << 1) | bit; };
  switch (tmpl) {
    case 0:
      push(a(3)), push(px(b, x - 1, y - 2)), push(px(b, x, y - 2)), push(px(b, x + 1, y - 2)), push(a(2));
      push(a(1));
      for (int dx = -2; dx <= 2; ++dx) push(px(b, x + dx, y - 1));
      push(a(0));
      for (int dx = 4; dx >= 1; --dx) push(px(b, x - dx, y));
      break;
    case 1:
      for (int dx = -1; dx <= 2; ++dx) push(px(b, x + dx, y - 2));
      for (int dx = -2; dx <= 2; ++dx) push(px(b, x + dx, y - 1));
      push(a(0));
      for (int dx = 3; dx >= 1; --dx) push(px(b, x - dx, y));
      break;
    case 2:
      for (int dx = -1; dx <= 1; ++dx) push(px(b, x + dx, y - 2));
      for (int dx = -2; dx <= 1; ++dx) push(px(b, x + dx, y - 1));
      push(a(0));
      for (int dx = 2; dx >= 1; --dx) push(px(b, x - dx, y));
      break;
    default:
      for (int dx = -3; dx <= 1; ++dx) push(px(b, x + dx, y - 1));
      push(a(0));
      for (int dx = 4; dx >= 1; --dx) push(px(b, x - dx, y));
      break;
  }
  return c;
}

// Codes `bitmap` with the generic procedure (TPGDON off) into `mq` with `states`; pixels
// set in `skip` (same size) are not coded and must be white.
inline void encode_generic(MqEncoder& mq, std::vector<std::uint8_t>& states, const Jbig2Bitmap& bitmap, int tmpl,
                           const AtPixels& at, const Jbig2Bitmap* skip = nullptr) {
  for (std::uint32_t y = 0; y < bitmap.height; ++y) {
    for (std::uint32_t x = 0; x < bitmap.width; ++x) {
      if (skip != nullptr && skip->pixel(x, y)) continue;
      mq.encode(px(bitmap, x, y), states[generic_context(bitmap, x, y, tmpl, at)]);
    }
  }
}

// The refinement context of target pixel (x, y) (T.88 Figures 12 and 13); reference pixel
// (x - dx, y - dy) corresponds to it.
inline unsigned refinement_context(const Jbig2Bitmap& t, const Jbig2Bitmap& r, std::int64_t x, std::int64_t y,
                                   std::int64_t dx, std::int64_t dy, int tmpl, const std::array<AtPixel, 2>& at) {
  const auto R = [&](int i, int j) { return px(r, x + i - dx, y + j - dy); };
  const auto T = [&](int i, int j) { return px(t, x + i, y + j); };
  unsigned c = 0;
  const auto push = [&](unsigned bit) { c = (c << 1) | bit; };
  if (tmpl == 0) {
    push(T(at[0].x, at[0].y)), push(T(0, -1)), push(T(1, -1)), push(T(-1, 0));
    push(R(at[1].x, at[1].y)), push(R(0, -1)), push(R(1, -1)), push(R(-1, 0)), push(R(0, 0)), push(R(1, 0));
    push(R(-1, 1)), push(R(0, 1)), push(R(1, 1));
  } else {
    push(T(-1, -1)), push(T(0, -1)), push(T(1, -1)), push(T(-1, 0));
    push(R(0, -1)), push(R(-1, 0)), push(R(0, 0)), push(R(1, 0)), push(R(0, 1)), push(R(1, 1));
  }
  return c;
}

// Codes `target` as a refinement of `reference` (TPGRON off).
inline void encode_refinement(MqEncoder& mq, std::vector<std::uint8_t>& states, const Jbig2Bitmap& target,
                              const Jbig2Bitmap& reference, std::int32_t dx, std::int32_t dy, int tmpl,
                              const std::array<AtPixel, 2>& at) {
  for (std::uint32_t y = 0; y < target.height; ++y) {
    for (std::uint32_t x = 0; x < target.width; ++x) {
      mq.encode(px(target, x, y), states[refinement_context(target, reference, x, y, dx, dy, tmpl, at)]);
    }
  }
}

// T.6 codes of all-white and all-black rows, enough for MMR fixtures: an all-white row under
// a white row is one vertical code; an all-black row under a white row is a horizontal code
// with runs 0 and `width` (width 1 to 12); an all-black row under a black row is two
// vertical codes.
inline void mmr_white_row(BitWriter& w) {
  w.code("1");
}
inline void mmr_black_row_below_white(BitWriter& w, unsigned width) {
  static constexpr std::string_view kBlack[] = {"0000110111", "010",     "11",     "10",     "011",
                                                "0011",       "0010",    "00011",  "000101", "000100",
                                                "0000100",    "0000101", "0000111"};
  w.code("001 00110101");
  w.code(kBlack[width]);
}
inline void mmr_black_row_below_black(BitWriter& w) {
  w.code("1 1");
}
inline void mmr_end_of_block(BitWriter& w) {
  w.code("000000000001 000000000001");
}

// A bitmap from rows of '#' (black) and '.' (white).
inline Jbig2Bitmap picture(std::initializer_list<std::string_view> rows) {
  const auto width = static_cast<std::uint32_t>(rows.size() == 0 ? 0 : rows.begin()->size());
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(width, static_cast<std::uint32_t>(rows.size()));
  std::uint32_t y = 0;
  for (const std::string_view row : rows) {
    for (std::uint32_t x = 0; x < row.size(); ++x) {
      if (row[x] == '#') bitmap.set_pixel(x, y);
    }
    ++y;
  }
  return bitmap;
}

// Rows of '#' and '.' for readable failure messages.
inline std::vector<std::string> rows_of(const Jbig2Bitmap& bitmap) {
  std::vector<std::string> rows;
  for (std::uint32_t y = 0; y < bitmap.height; ++y) {
    std::string row;
    for (std::uint32_t x = 0; x < bitmap.width; ++x) row += bitmap.pixel(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace quirelet::jbig2::testing
