// ASCIIHexDecode.
#include "quirelet/base/chars.hpp"
#include "steps.hpp"

namespace quirelet::filters {
namespace {

// Value of a hexadecimal digit, or -1.
}  // namespace

StepResult decode_ascii_hex(std::span<const std::uint8_t> data, std::uint64_t limit) {
  StepOutput out(limit, data.size() / 2);
  int high = -1;  // the unpaired first digit, if any
  for (const std::uint8_t b : data) {
    const int digit = base::hex_digit_value(b);
    if (digit >= 0) {
      if (high < 0) {
        high = digit;
      } else {
        if (!out.push(static_cast<std::uint8_t>(high * 16 + digit))) return StepResult::limit_exceeded();
        high = -1;
      }
      continue;
    }
    if (is_filter_white_space(b)) continue;
    if (b == '>') break;
    return StepResult::stopped(std::move(out).take());  // an unpaired digit is dropped
  }
  if (high >= 0 && !out.push(static_cast<std::uint8_t>(high * 16))) return StepResult::limit_exceeded();
  return StepResult::finished(std::move(out).take());
}

}  // namespace quirelet::filters
