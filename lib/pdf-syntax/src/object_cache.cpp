#include "quirelet/pdf-syntax/object_cache.hpp"

#include <algorithm>
#include <bit>
#include <exception>

namespace quirelet::pdf_syntax {

namespace {

// Slot n lives in bucket floor(log2(n + 1)) at index n + 1 - 2^k; bucket k holds 2^k slots,
// so slots never move once a bucket exists.
struct SlotPosition {
  std::size_t bucket;
  std::size_t index;
};
SlotPosition position_of(std::uint32_t n) noexcept {
  const std::uint64_t one_based = std::uint64_t{n} + 1;
  const auto bucket = static_cast<std::size_t>(std::bit_width(one_based) - 1);
  return {bucket, static_cast<std::size_t>(one_based - (std::uint64_t{1} << bucket))};
}

}  // namespace

ObjectCache::~ObjectCache() {
  for (auto& bucket : buckets_) delete[] bucket.load(std::memory_order_relaxed);
}

std::size_t ObjectCache::slot_count() const {
  const std::lock_guard lock(map_mutex_);
  return slots_.size();
}

std::optional<std::uint32_t> ObjectCache::slot_number(SyntaxObjectId id) {
  const std::lock_guard lock(map_mutex_);
  if (const auto found = slots_.find(id); found != slots_.end()) return found->second;
  // Slot numbers from 2^32 - 1 on would need a 33rd bucket.
  if (slots_.size() >= 0xFFFF'FFFFu) return std::nullopt;
  const auto n = static_cast<std::uint32_t>(slots_.size());
  slots_.emplace(id, n);
  return n;
}

ObjectCache::Slot* ObjectCache::existing_slot(std::uint32_t n) const noexcept {
  const auto [bucket, index] = position_of(n);
  Slot* slots = buckets_[bucket].load(std::memory_order_acquire);
  return slots == nullptr ? nullptr : &slots[index];
}

ObjectCache::Slot& ObjectCache::allocate_slot(std::uint32_t n) {
  const auto [bucket, index] = position_of(n);
  // Only the filling thread gets here, so the bucket cannot be allocated twice; readers of
  // other slots see either no bucket or a complete one.
  Slot* slots = buckets_[bucket].load(std::memory_order_acquire);
  if (slots == nullptr) {
    slots = new Slot[std::size_t{1} << bucket];
    buckets_[bucket].store(slots, std::memory_order_release);
  }
  return slots[index];
}

std::optional<std::span<const std::uint8_t>> ObjectCache::content(const Slot& slot) noexcept {
  if (slot.state.load(std::memory_order_acquire) != SlotState::Filled) return std::nullopt;
  return std::span<const std::uint8_t>(slot.bytes);
}

void ObjectCache::release_claim(bool fatal) {
  {
    const std::lock_guard lock(fill_mutex_);
    if (!fills_in_progress_.empty()) fills_in_progress_.pop_back();
    if (fills_in_progress_.empty()) filling_thread_.reset();
    if (fatal) failed_ = true;
    ++fill_counter_;
  }
  fill_changed_.notify_all();
}

std::optional<std::span<const std::uint8_t>> ObjectCache::get_or_insert_impl(SyntaxObjectId id,
                                                                             FillResult (*call)(void*), void* fill) {
  const auto n = slot_number(id);
  if (!n) return std::nullopt;
  if (const Slot* slot = existing_slot(*n); slot && slot->state.load(std::memory_order_acquire) != SlotState::Empty) {
    return content(*slot);
  }

  {
    std::unique_lock lock(fill_mutex_);
    const auto self = std::this_thread::get_id();
    for (;;) {
      if (failed_) return std::nullopt;
      if (!filling_thread_ || *filling_thread_ == self) break;
      const std::uint32_t seen = fill_counter_;
      fill_changed_.wait(lock, [&] { return fill_counter_ != seen; });
      // Another thread may have filled our slot while we slept.
      if (const Slot* slot = existing_slot(*n);
          slot && slot->state.load(std::memory_order_acquire) != SlotState::Empty) {
        return content(*slot);
      }
    }
    if (fills_in_progress_.size() >= kMaxNestedFills ||
        std::ranges::find(fills_in_progress_, id) != fills_in_progress_.end()) {
      return std::nullopt;
    }
    filling_thread_ = self;
    fills_in_progress_.push_back(id);
  }

  // The claim is released however the fill ends; an exception leaving it marks the cache
  // failed, as a crash contained further up must not leave a half-filled cache in use.
  struct Claim {
    ObjectCache& cache;
    int exceptions = std::uncaught_exceptions();
    ~Claim() { cache.release_claim(std::uncaught_exceptions() > exceptions); }
  } claim{*this};

  Slot& slot = allocate_slot(*n);
  if (slot.state.load(std::memory_order_acquire) == SlotState::Empty) {
    FillResult result = call(fill);
    if (result) {
      slot.bytes = std::move(*result);
      slot.state.store(SlotState::Filled, std::memory_order_release);
    } else {
      slot.state.store(SlotState::Failed, std::memory_order_release);
    }
  }
  return content(slot);
}

}  // namespace quirelet::pdf_syntax
