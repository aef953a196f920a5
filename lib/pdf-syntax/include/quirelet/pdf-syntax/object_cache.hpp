#pragma once
// The per-document cache of decoded object streams. Every member of an object stream needs
// the stream's decoded bytes, so they are decoded once per document and kept for its life,
// however many render threads ask for them at the same time.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"

namespace quirelet::pdf_syntax {

class ObjectCache {
 public:
  // What a fill produces: the decoded bytes, or nothing for the failure mark.
  using FillResult = std::optional<std::vector<std::uint8_t>>;

  // Fills in progress on the filling thread; a deeper nesting gives nothing.
  static constexpr std::size_t kMaxNestedFills = 64;

  explicit ObjectCache(base::SharedBytes file) noexcept : file_(std::move(file)) {}
  ~ObjectCache();
  ObjectCache(const ObjectCache&) = delete;
  ObjectCache& operator=(const ObjectCache&) = delete;

  // The document's file bytes; every reader of the document reads from here.
  [[nodiscard]] const base::SharedBytes& file() const noexcept { return file_; }

  // The bytes kept for `id`, filled by calling `fill` the first time the id is asked for (at
  // most once per id over the life of the cache). The view stays valid while the cache lives.
  // Nothing when the slot holds the failure mark, when a fill ended with an exception before
  // (the cache then refuses every fill), when the id is already being filled on this thread
  // (a stream whose decoding needs itself) or when fills nest more than 64 deep.
  // Fills are serialised per cache: while one thread fills, with nesting, others that need
  // an unfilled slot wait; a filled slot is returned after a short map lookup only.
  template <typename Fill>
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> get_or_insert(SyntaxObjectId id, Fill&& fill) {
    using F = std::remove_reference_t<Fill>;
    return get_or_insert_impl(
        id, [](void* f) -> FillResult { return (*static_cast<F*>(f))(); },
        const_cast<void*>(static_cast<const void*>(std::addressof(fill))));
  }

  // Number of ids ever asked for; one slot each.
  [[nodiscard]] std::size_t slot_count() const;

 private:
  enum class SlotState : std::uint8_t { Empty, Filled, Failed };
  struct Slot {
    std::atomic<SlotState> state{SlotState::Empty};
    std::vector<std::uint8_t> bytes;
  };
  static constexpr std::size_t kBuckets = 32;

  std::optional<std::span<const std::uint8_t>> get_or_insert_impl(SyntaxObjectId id, FillResult (*call)(void*),
                                                                  void* fill);
  std::optional<std::uint32_t> slot_number(SyntaxObjectId id);
  Slot* existing_slot(std::uint32_t n) const noexcept;
  Slot& allocate_slot(std::uint32_t n);
  static std::optional<std::span<const std::uint8_t>> content(const Slot& slot) noexcept;
  // Ends one level of this thread's claim on filling: the id leaves the fills in progress,
  // the last level gives up the claim, an exception escaping the fill marks the cache
  // failed, and every waiting thread is woken.
  void release_claim(bool fatal);

  base::SharedBytes file_;
  std::array<std::atomic<Slot*>, kBuckets> buckets_{};

  mutable std::mutex map_mutex_;
  std::unordered_map<SyntaxObjectId, std::uint32_t, SyntaxObjectIdHash> slots_;

  std::mutex fill_mutex_;
  std::condition_variable fill_changed_;
  std::vector<SyntaxObjectId> fills_in_progress_;
  std::optional<std::thread::id> filling_thread_;
  bool failed_ = false;
  std::uint32_t fill_counter_ = 0;
};

}  // namespace quirelet::pdf_syntax
