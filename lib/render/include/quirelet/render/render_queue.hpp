#pragma once
// The block a render service shares with its worker threads: what the caller wants and in which
// order, which requests wait and which run, and the finished results not yet collected. It
// picks the next job for a worker and the next result for the caller, and holds workers back
// while too many undelivered results pile up.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quirelet/render/render_request.hpp"
#include "quirelet/render/render_request_hash.hpp"

namespace quirelet::render {

// The generation flag of the parse a result was made from: true while that parse is current.
// Null for results that did not come from the shared parse.
using ParseFlag = std::shared_ptr<const std::atomic<bool>>;

// What a result costs against the byte budget: its own record, its pixel and text buffers by
// allocated capacity; saturating.
[[nodiscard]] std::uint64_t result_cost(const RenderResult& result) noexcept;

class RenderQueue {
 public:
  static constexpr std::uint64_t kByteBudget = 0x2000000;  // 32 MiB of undelivered results
  static constexpr std::uint64_t kEntryBudget = 32;

  RenderQueue() = default;
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // Proof that the caller holds the queue's lock, for the operations below that need it. A
  // std::mutex has no poisoning: a holder that threw has released it through its guard.
  class Held {
   public:
    explicit Held(RenderQueue& queue) : lock_(queue.lock_) {}

   private:
    std::unique_lock<std::mutex> lock_;
  };
  [[nodiscard]] Held hold() { return Held(*this); }

  // Operations that take the lock themselves.

  // The most urgent pending request, now in progress; none while the queue is closed, nothing is
  // pending or the undelivered results fill either budget.
  [[nodiscard]] std::optional<RenderRequest> take_next();
  // True when `request` need not run (queue closed or request no longer wanted); it then leaves
  // the in-progress set.
  [[nodiscard]] bool drop_if_unwanted(const RenderRequest& request);
  void finish_in_progress(const RenderRequest& request);
  // Hands in a finished job, waiting in 25 ms steps while the results fill the budgets. A
  // result whose parse flag has turned false is not stored; its request is queued again.
  // True when the queue is closed: the worker should end.
  [[nodiscard]] bool publish(RenderResult result, ParseFlag parse_flag);
  // Stores the service's own message for a timed-out request at the front, pushing the newest
  // results out (and their requests back into pending) when the budgets are full.
  void insert_timeout_result(RenderResult result);
  void close();

  // Operations for a caller that holds the lock; it wakes the waiters after releasing it.

  [[nodiscard]] bool is_closed(const Held&) const noexcept { return closed_; }
  // Installs the caller's latest list, most urgent first.
  void replace_wanted(const Held&, std::vector<RenderRequest> list);
  // The cached result most urgent in the current list; unwanted results met on the way are
  // dropped and stale ones queued again.
  [[nodiscard]] std::optional<RenderResult> take_best_result(const Held&);
  // Puts a request back into pending in rank order, when it is still wanted and not pending.
  void requeue(const Held&, const RenderRequest& request);

  // Wakes every worker waiting inside publish.
  void wake_waiters() { changed_.notify_all(); }

  // Counts for callers that watch the queue (tests, the service's own checks).
  struct Counts {
    std::size_t pending = 0;
    std::size_t in_progress = 0;
    std::size_t cached = 0;
    std::uint64_t bytes = 0;
  };
  [[nodiscard]] Counts counts();

 private:
  struct CachedResult {
    RenderResult result;
    std::uint64_t cost = 0;
    ParseFlag parse_flag;
  };

  [[nodiscard]] std::uint64_t rank_of(const RenderRequest& request) const noexcept;
  [[nodiscard]] bool wanted_contains(const RenderRequest& request) const noexcept;
  [[nodiscard]] bool has_room_to_start() const noexcept;
  void forget_bytes(std::uint64_t cost) noexcept;
  void requeue_locked(const RenderRequest& request);

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<RenderRequest> pending_;  // decreasing rank: the most urgent is last
  std::deque<CachedResult> ring_;
  std::unordered_map<RenderRequest, std::uint64_t, RenderRequestHash> wanted_;
  std::unordered_set<RenderRequest, RenderRequestHash> in_progress_;
  std::uint64_t bytes_ = 0;
  bool closed_ = false;
};

}  // namespace quirelet::render
