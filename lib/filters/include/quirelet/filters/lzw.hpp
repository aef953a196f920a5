#pragma once
// LZW code expansion (9-12 bit codes, most significant bit first, clear code 256, end code 257,
// optional early change), shared by every reader of the tree. The readers differ in what a
// damaged stream means to them (a warning, a stopped step, a refused stream), so the expansion
// only says how it ended and leaves that judgement to them.
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::filters {

enum class LzwEnd : std::uint8_t {
  EndCode,       // the end-of-data code
  DataEnded,     // fewer bits left than the next code needs
  BadCode,       // a code that is neither in the table nor the one being defined
  LimitReached,  // the next string would pass the limit; the output holds the bytes up to it
};

struct LzwExpansion {
  std::vector<std::uint8_t> bytes;
  LzwEnd end = LzwEnd::EndCode;
  std::uint32_t bad_code = 0;  // for BadCode
};

// Expands `data` into at most `limit` bytes.
[[nodiscard]] LzwExpansion expand_lzw(std::span<const std::uint8_t> data, bool early_change, std::uint64_t limit);

}  // namespace quirelet::filters
