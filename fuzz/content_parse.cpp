// Content read from arbitrary bytes, written back and read again. Operations must stay in order
// inside the input, and the written form must read back to the same operations and write itself
// again byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/content/content.hpp"

namespace {

using quirelet::content::ContentOperation;

void check_ranges(const std::vector<ContentOperation>& operations, std::size_t size) {
  std::uint64_t previous_end = 0;
  for (const ContentOperation& operation : operations) {
    if (operation.op.empty()) __builtin_trap();
    if (operation.inline_image.has_value() != (operation.op == "BI")) __builtin_trap();
    if (operation.start < previous_end || operation.end <= operation.start || operation.end > size) __builtin_trap();
    previous_end = operation.end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::content;
  const std::vector<ContentOperation> first = parse_content(std::span<const std::uint8_t>(data, size));
  check_ranges(first, size);

  const std::vector<std::uint8_t> written = write_content(first);
  const std::vector<ContentOperation> second = parse_content(written);
  check_ranges(second, written.size());
  if (!std::ranges::equal(first, second, {}, &ContentOperation::op, &ContentOperation::op)) __builtin_trap();
  if (write_content(second) != written) __builtin_trap();
  return 0;
}
