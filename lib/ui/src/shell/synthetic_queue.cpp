/*
 * A first-in, first-out queue of input batches behind one mutex: a list is appended whole, so
 * lists from two threads don't interleave, and batches are taken one at a time and counted.
 */
#include <utility>

#include "quirelet/ui/shell/input.hpp"

namespace quirelet::ui::shell {

std::uint32_t SyntheticInput::queue_input_batches(std::vector<InputBatch> batches) {
  // One more than this call's batches, so three give 4; batches already waiting aren't included.
  const auto frames = static_cast<std::uint32_t>(batches.size() + 1);
  const std::lock_guard lock(mutex_);
  for (InputBatch& batch : batches) batches_.push_back(std::move(batch));
  return frames;
}

std::optional<InputBatch> SyntheticInput::take() {
  const std::lock_guard lock(mutex_);
  if (batches_.empty()) return std::nullopt;
  InputBatch batch = std::move(batches_.front());
  batches_.pop_front();
  ++fed_;
  return batch;
}

std::uint64_t SyntheticInput::fed() const {
  const std::lock_guard lock(mutex_);
  return fed_;
}

bool SyntheticInput::waiting() const {
  const std::lock_guard lock(mutex_);
  return !batches_.empty();
}

// Drops what is waiting but leaves the count of taken batches as it was.
void SyntheticInput::clear() {
  const std::lock_guard lock(mutex_);
  batches_.clear();
}

}  // namespace quirelet::ui::shell
