#pragma once
// Private to lib/filters: the most-significant-bit-first reader of the fax decoder. Reads past
// the end see zero bits, so a lookup never leaves the data; callers check `overrun()` after
// consuming a code.
#include <cstdint>
#include <span>

namespace quirelet::filters::ccitt {

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) noexcept : data_(data), total_bits_(data.size() * 8) {}

  // The next `n` bits (1 to 24) as a number, zeros past the end.
  [[nodiscard]] std::uint32_t peek(unsigned n) const noexcept {
    const std::uint64_t byte = position_ >> 3;
    std::uint32_t window = 0;
    for (std::uint64_t i = 0; i < 4; ++i) {
      window <<= 8;
      if (byte + i < data_.size()) window |= data_[byte + i];
    }
    return (window << (position_ & 7)) >> (32 - n);
  }
  void skip(std::uint64_t n) noexcept { position_ += n; }
  void align_to_byte() noexcept { position_ = (position_ + 7) & ~std::uint64_t{7}; }
  void seek(std::uint64_t position) noexcept { position_ = position; }

  [[nodiscard]] std::uint64_t position() const noexcept { return position_; }
  [[nodiscard]] std::uint64_t bits_left() const noexcept {
    return position_ >= total_bits_ ? 0 : total_bits_ - position_;
  }
  [[nodiscard]] bool overrun() const noexcept { return position_ > total_bits_; }
  // The byte that holds the position lies past the data.
  [[nodiscard]] bool at_end() const noexcept { return (position_ >> 3) >= data_.size(); }
  [[nodiscard]] std::uint64_t bytes_used() const noexcept {
    const std::uint64_t bits = position_ > total_bits_ ? total_bits_ : position_;
    return (bits + 7) / 8;
  }

  // Zero bits from the position up to the next one bit, or up to the end of the data.
  [[nodiscard]] std::uint64_t count_zeros() const noexcept {
    if (position_ >= total_bits_) return 0;
    std::uint64_t at = position_;
    while (at < total_bits_) {
      const std::uint8_t byte = static_cast<std::uint8_t>(data_[at >> 3] << (at & 7));
      if (byte != 0) return at + static_cast<unsigned>(__builtin_clz(byte) - 24) - position_;
      at = (at | 7) + 1;
    }
    return total_bits_ - position_;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::uint64_t total_bits_;
  std::uint64_t position_ = 0;
};

}  // namespace quirelet::filters::ccitt
