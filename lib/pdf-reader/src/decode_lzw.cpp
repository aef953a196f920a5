#include <array>

#include "stream_decoders.hpp"

namespace quirelet::pdf_reader::detail {
namespace {

constexpr std::uint16_t kClearCode = 256;
constexpr std::uint16_t kEndCode = 257;
constexpr std::size_t kTableSize = 4096;

class BitReader {
 public:
  explicit BitReader(ByteView input) noexcept : input_(input) {}
  // Most significant bit first; false when fewer than `width` bits remain.
  bool read(unsigned width, std::uint16_t& code) noexcept {
    while (count_ < width) {
      if (pos_ == input_.size()) return false;
      buffer_ = (buffer_ << 8) | input_[pos_++];
      count_ += 8;
    }
    count_ -= width;
    code = static_cast<std::uint16_t>((buffer_ >> count_) & ((1u << width) - 1));
    return true;
  }

 private:
  ByteView input_;
  std::size_t pos_ = 0;
  std::uint32_t buffer_ = 0;
  unsigned count_ = 0;
};

// Each table entry is its prefix code plus one last byte; strings are spelled back to front.
struct Table {
  std::array<std::uint16_t, kTableSize> prefix{};
  std::array<std::uint8_t, kTableSize> last{};
  std::array<std::uint16_t, kTableSize> length{};
  std::uint16_t next = kEndCode + 1;

  void reset() noexcept { next = kEndCode + 1; }
  [[nodiscard]] std::uint8_t first_byte(std::uint16_t code) const noexcept {
    while (code > kEndCode) code = prefix[code];
    return static_cast<std::uint8_t>(code);
  }
};

// Appends the string of `code`, as much as fits under `cap`; false when it did not all fit.
bool emit(const Table& table, std::uint16_t code, std::size_t cap, Bytes& out) {
  const std::size_t n = code < 256 ? 1 : table.length[code];
  const std::size_t old = out.size();
  out.resize(old + n);
  std::size_t i = n;
  for (std::uint16_t c = code;; c = table.prefix[c]) {
    out[old + --i] = c < 256 ? static_cast<std::uint8_t>(c) : table.last[c];
    if (c < 256) break;
  }
  if (out.size() <= cap) return true;
  out.resize(cap);
  return false;
}

}  // namespace

Bytes decode_lzw(ByteView input, bool early_change, DecodeLimit limit, Warnings& warnings) {
  const std::size_t cap = read_cap(limit);
  Bytes out;
  Table table;
  BitReader bits(input);
  unsigned width = 9;
  std::optional<std::uint16_t> previous;
  const unsigned early = early_change ? 1 : 0;
  for (;;) {
    std::uint16_t code = 0;
    if (!bits.read(width, code)) {
      warnings.emplace_back("No more data but no end marker detected");
      return out;
    }
    if (code == kEndCode) return out;
    if (code == kClearCode) {
      table.reset();
      width = 9;
      previous.reset();
      continue;
    }
    if (code > table.next || (code == table.next && !previous)) {
      warnings.emplace_back("invalid LZW code " + std::to_string(code));
      return out;
    }
    // The code about to be defined is the previous string plus the first byte of this one
    // (itself, when the code is the one being defined).
    if (previous && table.next < kTableSize) {
      const std::uint16_t added = table.next;
      table.prefix[added] = *previous;
      table.last[added] = table.first_byte(code == added ? *previous : code);
      table.length[added] = static_cast<std::uint16_t>((*previous < 256 ? 1 : table.length[*previous]) + 1);
      ++table.next;
      if (table.next + early >= (1u << width) && width < 12) ++width;
    }
    if (!emit(table, code, cap, out)) {
      warnings.emplace_back("decompression output exceeded limit");
      return out;
    }
    previous = code;
  }
}

}  // namespace quirelet::pdf_reader::detail
