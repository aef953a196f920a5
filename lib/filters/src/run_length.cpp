// RunLengthDecode.
#include <algorithm>

#include "steps.hpp"

namespace quirelet::filters {

// A run cut short gives Stopped and keeps its output; data that ends between runs is Finished,
// with or without the 128 marker.
StepResult decode_run_length(std::span<const std::uint8_t> data, std::uint64_t limit) {
  StepOutput out(limit, saturating_double(data.size()));
  std::size_t pos = 0;
  while (pos < data.size()) {
    const std::uint8_t length = data[pos++];
    if (length < 128) {
      const std::size_t wanted = std::size_t{length} + 1;
      // Length 2 asks for 3 bytes; a cut run still hands over what is left.
      const std::size_t available = std::min(wanted, data.size() - pos);
      if (!out.append(data.data() + pos, available)) return StepResult::limit_exceeded();
      pos += available;
      if (available < wanted) return StepResult::stopped(std::move(out).take());
    } else if (length > 128) {
      if (pos == data.size()) return StepResult::stopped(std::move(out).take());
      // 129 gives 128 copies, 255 gives 2.
      if (!out.fill(257 - std::size_t{length}, data[pos++])) return StepResult::limit_exceeded();
    } else {
      break;  // 128: end of data
    }
  }
  return StepResult::finished(std::move(out).take());
}

}  // namespace quirelet::filters
