#pragma once
// The MQ arithmetic decoder of T.88 Annex E. The decode step is inline: it runs once per
// pixel in every arithmetic region loop. It never fails: past the end of its data it reads
// 0xFF bytes, so damaged data yields a complete (if wrong) bitmap, and an encoder may leave out
// the trailing bytes that reading reproduces. What a region decodes past the end is bounded
// (see afford), so that a few bytes cannot stand for hundreds of millions of decisions.
#include <bit>
#include <cstdint>
#include <span>

namespace quirelet::jbig2 {

// A context state is one byte: bit 7 the MPS, bits 0-6 the index into the probability table.
// Every state starts as 0.
namespace mq_detail {
struct QeRow {
  std::uint16_t qe;
  std::uint8_t nmps;
  std::uint8_t nlps;  // bit 7 set: SWITCH (the MPS flips on an LPS)
};
// T.88 Table E.1 with SWITCH folded into bit 7 of NLPS.
inline constexpr QeRow kQeTable[47] = {
    {0x5601, 1, 1 | 0x80}, {0x3401, 2, 6},        {0x1801, 3, 9},   {0x0AC1, 4, 12},  {0x0521, 5, 29},
    {0x0221, 38, 33},      {0x5601, 7, 6 | 0x80}, {0x5401, 8, 14},  {0x4801, 9, 14},  {0x3801, 10, 14},
    {0x3001, 11, 17},      {0x2401, 12, 18},      {0x1C01, 13, 20}, {0x1601, 29, 21}, {0x5601, 15, 14 | 0x80},
    {0x5401, 16, 14},      {0x5101, 17, 15},      {0x4801, 18, 16}, {0x3801, 19, 17}, {0x3401, 20, 18},
    {0x3001, 21, 19},      {0x2801, 22, 19},      {0x2401, 23, 20}, {0x2201, 24, 21}, {0x1C01, 25, 22},
    {0x1801, 26, 23},      {0x1601, 27, 24},      {0x1401, 28, 25}, {0x1201, 29, 26}, {0x1101, 30, 27},
    {0x0AC1, 31, 28},      {0x09C1, 32, 29},      {0x08A1, 33, 30}, {0x0521, 34, 31}, {0x0441, 35, 32},
    {0x02A1, 36, 33},      {0x0221, 37, 34},      {0x0141, 38, 35}, {0x0111, 39, 36}, {0x0085, 40, 37},
    {0x0049, 41, 38},      {0x0025, 42, 39},      {0x0015, 43, 40}, {0x0009, 44, 41}, {0x0005, 45, 42},
    {0x0001, 45, 43},      {0x5601, 46, 46},
};
}  // namespace mq_detail

// The decisions a decoder may take once it reads no more of its data: a few million, as much
// as a page of stripped trailing bytes holds in practice. Before that every decision takes at
// least 1/2^18 of a byte, so a region's work stays in proportion to its data.
inline constexpr std::uint64_t kMqDecisionsPastEnd = std::uint64_t{1} << 22;

class MqDecoder {
 public:
  // INITDEC on `data`, which must outlive the decoder. Empty data is fine. Tests give a smaller
  // allowance past the end.
  explicit MqDecoder(std::span<const std::uint8_t> data,
                     std::uint64_t decisions_past_end = kMqDecisionsPastEnd) noexcept
      : data_(data), past_end_left_(decisions_past_end) {
    c_ = static_cast<std::uint32_t>(byte_at(0) ^ 0xFF) << 16;
    byte_in();
    c_ <<= 7;
    ct_ -= 7;
    a_ = 0x8000;
  }

  // DECODE (T.88 E.3.2): one bit in the context `state`, which is updated in place.
  [[nodiscard]] [[gnu::always_inline]] inline unsigned decode(std::uint8_t& state) noexcept {
    const mq_detail::QeRow& row = mq_detail::kQeTable[state & 0x7F];
    const std::uint32_t qe = row.qe;
    const unsigned mps = state >> 7;
    a_ -= qe;
    unsigned bit;
    if ((c_ >> 16) < a_) {
      if (a_ & 0x8000) return mps;
      // MPS exchange.
      if (a_ < qe) {
        bit = mps ^ 1U;
        state = static_cast<std::uint8_t>((row.nlps & 0x7F) | ((row.nlps & 0x80) ? (bit << 7) : (mps << 7)));
      } else {
        bit = mps;
        state = static_cast<std::uint8_t>(row.nmps | (mps << 7));
      }
    } else {
      c_ -= a_ << 16;
      // LPS exchange.
      if (a_ < qe) {
        bit = mps;
        state = static_cast<std::uint8_t>(row.nmps | (mps << 7));
      } else {
        bit = mps ^ 1U;
        state = static_cast<std::uint8_t>((row.nlps & 0x7F) | ((row.nlps & 0x80) ? (bit << 7) : (mps << 7)));
      }
      a_ = qe;
    }
    renormalize();
    return bit;
  }

  // Whether `decisions` more decisions are within what the data allows. Always while the
  // decoder still reads its data; once it reads only 1-bits (past the end or at a marker, where
  // it stays), they are taken from the allowance past the end, and false once that is spent.
  // Region loops ask once a row and leave the rows after a refusal white: a 128-byte stream
  // would otherwise decode a region of 2^28 pixels, one decision each.
  [[nodiscard]] bool afford(std::uint64_t decisions) noexcept {
    if (!past_end_) return true;
    if (decisions > past_end_left_) {
      past_end_left_ = 0;
      return false;
    }
    past_end_left_ -= decisions;
    return true;
  }

  // Registers, exposed for tests of the start and end behaviour.
  [[nodiscard]] std::uint32_t c() const noexcept { return c_; }
  [[nodiscard]] std::uint32_t a() const noexcept { return a_; }
  [[nodiscard]] std::uint32_t bp() const noexcept { return bp_; }
  [[nodiscard]] std::uint32_t ct() const noexcept { return ct_; }

 private:
  [[nodiscard]] std::uint32_t byte_at(std::size_t index) const noexcept {
    return index < data_.size() ? data_[index] : 0xFFU;
  }

  // BYTEIN (T.88 E.3.4); past the end of the data it keeps feeding 1-bits.
  void byte_in() noexcept {
    if (byte_at(bp_) == 0xFF) {
      if (std::size_t{bp_} + 1 < data_.size() && data_[bp_ + 1] <= 0x8F) {
        ++bp_;
        c_ += 0xFE00 - (static_cast<std::uint32_t>(data_[bp_]) << 9);
        ct_ = 7;
      } else {
        ct_ = 8;
        past_end_ = true;
      }
    } else {
      ++bp_;
      c_ += 0xFF00 - (byte_at(bp_) << 8);
      ct_ = 8;
    }
  }

  // RENORMD (T.88 E.3.6), shifting as many bits at once as A's leading zeros and CT allow.
  [[gnu::always_inline]] void renormalize() noexcept {
    while (a_ < 0x8000) {
      if (ct_ == 0) byte_in();
      const auto zeros = static_cast<std::uint32_t>(std::countl_zero(static_cast<std::uint16_t>(a_)));
      const std::uint32_t shift = zeros < ct_ ? zeros : ct_;
      a_ <<= shift;
      c_ <<= shift;
      ct_ -= shift;
    }
  }

  std::span<const std::uint8_t> data_;
  std::uint32_t c_ = 0;
  std::uint32_t a_ = 0;
  std::uint32_t bp_ = 0;
  std::uint32_t ct_ = 0;
  std::uint64_t past_end_left_;
  bool past_end_ = false;  // reading 1-bits from here on
};

}  // namespace quirelet::jbig2
