#pragma once
// The member offsets of each object stream of one document, kept once read: reading every
// member of a stream would otherwise read the stream's whole pair list for each member.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quirelet::pdf_syntax {

class ObjectStreamOffsets {
 public:
  using Offsets = std::shared_ptr<const std::vector<std::size_t>>;

  // The offsets kept for object stream `stream`; null when none are kept yet.
  [[nodiscard]] Offsets find(std::uint32_t stream) const {
    const std::lock_guard lock(mutex_);
    const auto found = offsets_.find(stream);
    return found == offsets_.end() ? nullptr : found->second;
  }

  // Keeps `offsets` for `stream` unless another thread kept them first (both read the same
  // list); gives the ones kept.
  Offsets keep(std::uint32_t stream, std::vector<std::size_t> offsets) {
    auto made = std::make_shared<const std::vector<std::size_t>>(std::move(offsets));
    const std::lock_guard lock(mutex_);
    return offsets_.try_emplace(stream, std::move(made)).first->second;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uint32_t, Offsets> offsets_;
};

}  // namespace quirelet::pdf_syntax
