// ASCII85Decode.
#include "steps.hpp"

namespace quirelet::filters {
namespace {

// Five digits can reach 85^5 - 1 = 4437053124, more than 32 bits hold, so groups are summed in 64
// bits and checked against this.
constexpr std::uint64_t kGroupLimit = std::uint64_t{1} << 32;

}  // namespace

StepResult decode_ascii85(std::span<const std::uint8_t> data, std::uint64_t limit) {
  std::size_t pos = 0;
  while (pos < data.size() && is_filter_white_space(data[pos])) ++pos;
  if (data.size() - pos >= 2 && data[pos] == '<' && data[pos + 1] == '~') pos += 2;

  StepOutput out(limit, (data.size() - pos) / 5 * 4 + 4);
  std::uint64_t value = 0;  // the digits of the group so far, in base 85
  int digits = 0;

  for (; pos < data.size(); ++pos) {
    const std::uint8_t b = data[pos];
    if (b >= '!' && b <= 'u') {
      value = value * 85 + (b - '!');
      if (++digits < 5) continue;
      if (value >= kGroupLimit) return StepResult::stopped(std::move(out).take());
      std::uint8_t* dest = out.extend(4);
      if (dest == nullptr) return StepResult::limit_exceeded();
      dest[0] = static_cast<std::uint8_t>(value >> 24);
      dest[1] = static_cast<std::uint8_t>(value >> 16);
      dest[2] = static_cast<std::uint8_t>(value >> 8);
      dest[3] = static_cast<std::uint8_t>(value);
      value = 0;
      digits = 0;
    } else if (is_filter_white_space(b)) {
      continue;
    } else if (b == 'z') {
      // The shorthand for four zero bytes counts only between groups; inside one it ends decoding
      // and the pending digits are dropped.
      if (digits != 0) return StepResult::stopped(std::move(out).take());
      if (!out.fill(4, 0)) return StepResult::limit_exceeded();
    } else if (b == '~') {
      break;  // the '>' after it is neither required nor examined
    } else {
      return StepResult::stopped(std::move(out).take());
    }
  }

  if (digits == 0) return StepResult::finished(std::move(out).take());
  // One digit holds less than eight bits, so it cannot give a byte.
  if (digits == 1) return StepResult::stopped(std::move(out).take());
  // Padding with the highest digit makes up for the digits cut off, which zeros would not. "BE"
  // has digits 33 and 36: padded with 84 the value is 1745343249, whose top byte is 0x68, while
  // zeros would give 0x67.
  for (int i = digits; i < 5; ++i) value = value * 85 + 84;
  // Padding can itself push a short group past 32 bits, as with "uu".
  if (value >= kGroupLimit) return StepResult::stopped(std::move(out).take());
  const auto count = static_cast<std::size_t>(digits - 1);
  std::uint8_t* dest = out.extend(count);
  if (dest == nullptr) return StepResult::limit_exceeded();
  for (std::size_t i = 0; i < count; ++i) dest[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  return StepResult::finished(std::move(out).take());
}

}  // namespace quirelet::filters
