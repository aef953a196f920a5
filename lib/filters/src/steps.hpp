#pragma once
// Private to lib/filters: the decoding steps that `filters_decode` chains, each one operation
// over the bytes and the limit, and a small output buffer that tests
// the limit before it writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/filters/filters.hpp"

namespace quirelet::filters {

static_assert(sizeof(std::size_t) == sizeof(std::uint64_t), "lib/filters assumes a 64-bit size_t");

// How a step ended. Finished and Stopped both carry output that goes on down the chain;
// LimitExceeded drops it and ends the whole decode.
enum class StepEnd : std::uint8_t { Finished, Stopped, LimitExceeded };

struct StepResult {
  StepEnd end = StepEnd::Finished;
  std::vector<std::uint8_t> output;  // always empty for LimitExceeded

  [[nodiscard]] static StepResult finished(std::vector<std::uint8_t> bytes) {
    return {StepEnd::Finished, std::move(bytes)};
  }
  [[nodiscard]] static StepResult stopped(std::vector<std::uint8_t> bytes) {
    return {StepEnd::Stopped, std::move(bytes)};
  }
  [[nodiscard]] static StepResult limit_exceeded() { return {StepEnd::LimitExceeded, {}}; }
};

// Raw deflate (RFC 1951), grown as the "Raw inflate" algorithm says.
[[nodiscard]] StepResult filters_flate_decode(std::span<const std::uint8_t> data, std::uint64_t limit);
// The FlateDecode step: the zlib header logic around `filters_flate_decode`.
[[nodiscard]] StepResult decode_flate(std::span<const std::uint8_t> data, std::uint64_t limit);
[[nodiscard]] StepResult decode_lzw(std::span<const std::uint8_t> data, std::uint64_t limit, std::int64_t early_change);
[[nodiscard]] StepResult decode_ascii_hex(std::span<const std::uint8_t> data, std::uint64_t limit);
[[nodiscard]] StepResult decode_ascii85(std::span<const std::uint8_t> data, std::uint64_t limit);
[[nodiscard]] StepResult decode_run_length(std::span<const std::uint8_t> data, std::uint64_t limit);
// Undoes the TIFF (2) or PNG (10-15) predictor; never longer than its input, so it needs no
// limit. Predictor 1 passes the bytes through; unusable parameters yield no bytes at all.
[[nodiscard]] std::vector<std::uint8_t> filters_predictor(const DecodeParams& params, std::vector<std::uint8_t> data);

// White space of ASCIIHexDecode and ASCII85Decode: NUL, TAB, LF, FF, CR and space.
[[nodiscard]] constexpr bool is_filter_white_space(std::uint8_t b) noexcept {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

[[nodiscard]] constexpr std::uint64_t saturating_double(std::uint64_t n) noexcept {
  return n > UINT64_MAX / 2 ? UINT64_MAX : n * 2;
}

// Output of a byte-oriented step. Reserves its estimate once (capped at the limit), grows
// geometrically but never past the limit, and refuses any write that would pass the limit,
// leaving the caller to report LimitExceeded.
class StepOutput {
 public:
  StepOutput(std::uint64_t limit, std::uint64_t estimate) : limit_(limit) {
    bytes_.reserve(static_cast<std::size_t>(std::min(limit, estimate)));
  }

  // True when `n` more bytes keep the output within the limit.
  [[nodiscard]] bool fits(std::uint64_t n) const noexcept { return n <= limit_ - bytes_.size(); }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  [[nodiscard]] std::uint64_t room() const noexcept { return limit_ - bytes_.size(); }

  // Each returns false, writing nothing, when the output would pass the limit.
  [[nodiscard]] bool push(std::uint8_t b) {
    if (bytes_.size() == bytes_.capacity()) {
      if (!fits(1)) return false;
      make_room(1);
    }
    bytes_.push_back(b);
    return true;
  }
  [[nodiscard]] bool append(const std::uint8_t* src, std::size_t n) {
    if (!fits(n)) return false;
    make_room(n);
    bytes_.insert(bytes_.end(), src, src + n);
    return true;
  }
  [[nodiscard]] bool fill(std::size_t n, std::uint8_t b) {
    if (!fits(n)) return false;
    make_room(n);
    bytes_.insert(bytes_.end(), n, b);
    return true;
  }
  // Adds `n` bytes for the caller to write (e.g. back to front); nullptr past the limit.
  [[nodiscard]] std::uint8_t* extend(std::size_t n) {
    if (!fits(n)) return nullptr;
    make_room(n);
    const std::size_t old = bytes_.size();
    bytes_.resize(old + n);
    return bytes_.data() + old;
  }

  [[nodiscard]] std::vector<std::uint8_t> take() && { return std::move(bytes_); }

 private:
  // Called only after `fits(n)`, so size + n <= limit.
  void make_room(std::size_t n) {
    const std::size_t need = bytes_.size() + n;
    if (need <= bytes_.capacity()) return;
    const std::uint64_t grown = std::max<std::uint64_t>({need, saturating_double(bytes_.capacity()), 4096});
    bytes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(grown, limit_)));
  }

  std::uint64_t limit_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace quirelet::filters
