#pragma once
// A hash map behind one mutex, shared by every thread that reads a document. The lock is held
// only to look up, insert, trim or empty, never while an object is parsed or decoded.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "quirelet/cos/error.hpp"

namespace quirelet::cos {

// Hashes object numbers with a seed drawn once per process, so crafted files cannot aim at a
// known hash layout.
struct SeededNumberHash {
  [[nodiscard]] std::size_t operator()(std::uint32_t number) const noexcept;
};

template <class Value>
class LockedCache {
 public:
  using Map = std::unordered_map<std::uint32_t, Value, SeededNumberHash>;

  // The cached value, nothing when absent, LockPoisoned once a locked operation failed.
  [[nodiscard]] std::expected<std::optional<Value>, CosError> find(std::uint32_t number) const {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::unexpected(CosError::lock_poisoned());
    const auto it = map_.find(number);
    if (it == map_.end()) return std::optional<Value>();
    return std::optional<Value>(it->second);
  }

  // Stores `value`, replacing whatever another thread put there meanwhile. The replaced value
  // is released after the lock is given back, so destroying a large object never blocks readers.
  [[nodiscard]] std::expected<void, CosError> insert(std::uint32_t number, Value value) {
    Value replaced{};
    return with_map([&](Map& map) {
      auto [it, inserted] = map.try_emplace(number, std::move(value));
      if (!inserted) replaced = std::exchange(it->second, std::move(value));
    });
  }

  [[nodiscard]] std::expected<void, CosError> clear() {
    Map released;
    return with_map([&](Map& map) { released.swap(map); });
  }

  [[nodiscard]] std::expected<std::size_t, CosError> size() const {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::unexpected(CosError::lock_poisoned());
    return map_.size();
  }

  // Runs `fn(map)` under the lock. A failure that escapes `fn` (in practice an allocation
  // failure) poisons the cache, as a thread dying with the lock held would: the map may be half
  // changed, so nobody trusts it again. The failure itself is reported as LockPoisoned.
  template <class Fn>
  std::expected<void, CosError> with_map(Fn&& fn) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::unexpected(CosError::lock_poisoned());
    try {
      std::forward<Fn>(fn)(map_);
    } catch (...) {
      poisoned_ = true;
      return std::unexpected(CosError::lock_poisoned());
    }
    return {};
  }

 private:
  mutable std::mutex mutex_;
  Map map_;
  bool poisoned_ = false;
};

}  // namespace quirelet::cos
