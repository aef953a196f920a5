#pragma once
// A reader over one byte span with a position counted in bits. Multi-byte fields are
// big-endian and start at the byte that holds the position; single bits come most
// significant first. A field that does not fit is not read and the position stays put.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quirelet/jbig2/error.hpp"

namespace quirelet::jbig2 {

class Jbig2Reader {
 public:
  Jbig2Reader() = default;
  explicit Jbig2Reader(std::span<const std::uint8_t> data) noexcept : data_(data) {}

  [[nodiscard]] Jbig2Result<std::uint8_t> read_u8() noexcept;
  [[nodiscard]] Jbig2Result<std::uint16_t> read_u16() noexcept;
  [[nodiscard]] Jbig2Result<std::uint32_t> read_u32() noexcept;
  [[nodiscard]] Jbig2Result<std::int8_t> read_i8() noexcept;
  [[nodiscard]] Jbig2Result<std::int32_t> read_i32() noexcept;
  // The next `count` bytes as a span (the position moves past them).
  [[nodiscard]] Jbig2Result<std::span<const std::uint8_t>> read_bytes(std::size_t count) noexcept;

  // One bit, most significant first.
  [[nodiscard]] Jbig2Result<std::uint32_t> read_bit() noexcept;
  // `count` bits (0 to 32), most significant first, as an unsigned value.
  [[nodiscard]] Jbig2Result<std::uint32_t> read_bits(unsigned count) noexcept;

  // Moves to the next byte boundary (no move when already on one).
  void align() noexcept { bit_pos_ = (bit_pos_ + 7) & ~std::uint64_t{7}; }

  // Index of the byte that holds the position (rounded up past a partly read byte by align()).
  [[nodiscard]] std::size_t byte_position() const noexcept { return static_cast<std::size_t>(bit_pos_ >> 3); }
  [[nodiscard]] std::uint64_t bit_position() const noexcept { return bit_pos_; }
  [[nodiscard]] std::size_t size() const noexcept { return data_.size(); }
  [[nodiscard]] bool at_end() const noexcept { return bit_pos_ >= std::uint64_t{data_.size()} * 8; }
  // Bytes from the byte that holds the position to the end (empty when past the end).
  [[nodiscard]] std::span<const std::uint8_t> rest() const noexcept {
    const std::size_t at = byte_position();
    return at >= data_.size() ? std::span<const std::uint8_t>{} : data_.subspan(at);
  }
  [[nodiscard]] std::span<const std::uint8_t> data() const noexcept { return data_; }

 private:
  std::span<const std::uint8_t> data_;
  std::uint64_t bit_pos_ = 0;
};

}  // namespace quirelet::jbig2
