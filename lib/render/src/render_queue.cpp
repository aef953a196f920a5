/*
 * Carries render requests to workers and their results back. replace_wanted ranks the requests and
 * fills pending_, take_next moves the most urgent into in_progress_, publish stores its result in
 * ring_, and take_best_result hands results out by rank. One lock guards all of this; methods with
 * a Held parameter do not take it themselves. A result whose parse flag has turned false is not
 * handed out, and its request is queued again if still wanted.
 */
#include "quirelet/render/render_queue.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "quirelet/render/page_text.hpp"

namespace quirelet::render {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr auto kPublishWait = std::chrono::milliseconds(25);

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) noexcept {
  // Comparing with kMax - b avoids forming a sum that could wrap.
  return a > kMax - b ? kMax : a + b;
}

std::uint64_t mul_saturating(std::uint64_t a, std::uint64_t factor) noexcept {
  // The factor must not be zero, since it is divided by.
  return a > kMax / factor ? kMax : a * factor;
}

std::uint64_t page_text_cost(const PageText& text) noexcept {
  // Costs count capacity rather than size, because reserved memory is held too.
  std::uint64_t cost = 72;
  cost = add_saturating(cost, mul_saturating(text.chars.capacity(), 40));
  cost = add_saturating(cost, mul_saturating(text.line_ids.capacity(), 4));
  cost = add_saturating(cost, text.space_before.capacity());
  for (const TextChar& c : text.chars) cost = add_saturating(cost, c.text.capacity());
  return cost;
}

std::uint64_t error_cost(const RenderResult& result) noexcept {
  return result.error ? result.error->capacity() : 0;
}

}  // namespace

std::uint64_t result_cost(const RenderResult& result) noexcept {
  std::uint64_t cost = 120;
  const std::uint64_t pixel_capacity = result.pixels.capacity();
  // From 2^62 elements on, the product by 4 would wrap: 2^62 * 4 is 2^64, which becomes 0.
  cost = add_saturating(cost, pixel_capacity >= (std::uint64_t{1} << 62) ? kMax : pixel_capacity * 4);
  cost = add_saturating(cost, error_cost(result));
  if (result.text) cost = add_saturating(cost, page_text_cost(*result.text));
  return cost;
}

std::uint64_t RenderQueue::rank_of(const RenderRequest& request) const noexcept {
  const auto found = wanted_.find(request);
  // An unwanted request ranks behind every wanted one.
  return found == wanted_.end() ? kMax : found->second;
}

bool RenderQueue::wanted_contains(const RenderRequest& request) const noexcept {
  return wanted_.contains(request);
}

bool RenderQueue::has_room_to_start() const noexcept {
  return ring_.size() < kEntryBudget && bytes_ < kByteBudget;
}

void RenderQueue::forget_bytes(std::uint64_t cost) noexcept {
  // Stops at 0; wrapping would make the ring look full.
  bytes_ = cost > bytes_ ? 0 : bytes_ - cost;
}

std::optional<RenderRequest> RenderQueue::take_next() {
  const std::lock_guard guard(lock_);
  if (closed_ || !has_room_to_start() || pending_.empty()) return std::nullopt;
  // The most urgent request is kept last, so taking it moves no others.
  RenderRequest request = pending_.back();
  pending_.pop_back();
  in_progress_.insert(request);
  return request;
}

bool RenderQueue::drop_if_unwanted(const RenderRequest& request) {
  const std::lock_guard guard(lock_);
  if (closed_ || !wanted_contains(request)) {
    in_progress_.erase(request);
    return true;
  }
  return false;
}

void RenderQueue::finish_in_progress(const RenderRequest& request) {
  const std::lock_guard guard(lock_);
  in_progress_.erase(request);
}

// Blocks while the ring is full. True means the queue is closed; false covers a stored, an
// unwanted and a requeued result alike.
bool RenderQueue::publish(RenderResult result, ParseFlag parse_flag) {
  const std::uint64_t cost = result_cost(result);
  std::unique_lock lock(lock_);
  for (;;) {
    if (closed_) {
      in_progress_.erase(result.request);
      return true;
    }
    if (!wanted_contains(result.request)) {
      in_progress_.erase(result.request);
      return false;
    }
    if (parse_flag && !parse_flag->load()) {
      // Made from a parse retired while the job ran: run it again on a fresh one.
      requeue_locked(result.request);
      lock.unlock();
      changed_.notify_all();
      return false;
    }
    // An oversized result still goes in once the ring is empty, so no page is refused for good.
    if (ring_.size() < kEntryBudget && (ring_.empty() || add_saturating(bytes_, cost) <= kByteBudget)) {
      // The request is read before the next lines move the result away.
      in_progress_.erase(result.request);
      bytes_ = add_saturating(bytes_, cost);
      ring_.push_back(CachedResult{std::move(result), cost, std::move(parse_flag)});
      lock.unlock();
      changed_.notify_all();
      return false;
    }
    // The timed wait repeats all the checks above even if nobody notifies, since a parse flag can
    // change without this lock.
    changed_.wait_for(lock, kPublishWait);
  }
}

void RenderQueue::insert_timeout_result(RenderResult result) {
  std::unique_lock lock(lock_);
  in_progress_.erase(result.request);
  if (closed_ || !wanted_contains(result.request)) return;
  const std::uint64_t cost = add_saturating(120, error_cost(result));
  // Unlike publish, this never waits for room: it evicts the newest results and queues their
  // requests again.
  while (!ring_.empty() && (ring_.size() >= kEntryBudget || add_saturating(bytes_, cost) > kByteBudget)) {
    CachedResult newest = std::move(ring_.back());
    ring_.pop_back();
    forget_bytes(newest.cost);
    requeue_locked(newest.result.request);
  }
  bytes_ = add_saturating(bytes_, cost);
  // At the front it is the last to be evicted by a later timeout, and without a parse flag it
  // never goes stale.
  ring_.push_front(CachedResult{std::move(result), cost, nullptr});
  lock.unlock();
  changed_.notify_all();
}

void RenderQueue::close() {
  std::unique_lock lock(lock_);
  closed_ = true;
  pending_.clear();
  wanted_.clear();
  // Results are freed outside the lock.
  std::deque<CachedResult> dropped = std::move(ring_);
  // A moved-from deque has no guaranteed contents, so it is emptied explicitly.
  ring_.clear();
  bytes_ = 0;
  lock.unlock();
  changed_.notify_all();
}

void RenderQueue::replace_wanted(const Held&, std::vector<RenderRequest> list) {
  std::unordered_map<RenderRequest, std::uint64_t, RenderRequestHash> wanted;
  wanted.reserve(list.size());
  std::vector<RenderRequest> unique;
  unique.reserve(list.size());
  for (const RenderRequest& request : list) {
    // A duplicate keeps its first rank: A, B, A gives A rank 0 and B rank 1.
    if (wanted.try_emplace(request, unique.size()).second) unique.push_back(request);
  }

  // A stale result that is still wanted misses the ready set below, and so becomes pending again.
  std::erase_if(ring_, [&](const CachedResult& entry) {
    const bool stale = entry.parse_flag && !entry.parse_flag->load();
    return stale || !wanted.contains(entry.result.request);
  });
  bytes_ = 0;
  std::unordered_set<RenderRequest, RenderRequestHash> ready;
  for (const CachedResult& entry : ring_) {
    bytes_ = add_saturating(bytes_, entry.cost);
    ready.insert(entry.result.request);
  }
  wanted_ = std::move(wanted);

  pending_.clear();
  // Walked backwards so the most urgent ends up last: A, B, C is stored as C, B, A. Requests being
  // rendered or already in the ring are left out to avoid doing them twice.
  for (auto it = unique.rbegin(); it != unique.rend(); ++it) {
    if (!in_progress_.contains(*it) && !ready.contains(*it)) pending_.push_back(*it);
  }
}

std::optional<RenderResult> RenderQueue::take_best_result(const Held&) {
  while (!ring_.empty()) {
    auto best = ring_.begin();
    std::uint64_t best_rank = rank_of(best->result.request);
    for (auto it = std::next(ring_.begin()); it != ring_.end(); ++it) {
      const std::uint64_t rank = rank_of(it->result.request);
      // On equal ranks the entry nearer the front wins.
      if (rank < best_rank) {
        best = it;
        best_rank = rank;
      }
    }
    CachedResult entry = std::move(*best);
    ring_.erase(best);
    forget_bytes(entry.cost);
    // If even the best entry is unwanted, so are the rest, and the loop drains the ring.
    if (!wanted_contains(entry.result.request)) continue;
    if (entry.parse_flag && !entry.parse_flag->load()) {
      requeue_locked(entry.result.request);
      continue;
    }
    return std::move(entry.result);
  }
  return std::nullopt;
}

void RenderQueue::requeue(const Held&, const RenderRequest& request) {
  requeue_locked(request);
}

void RenderQueue::requeue_locked(const RenderRequest& request) {
  // Comes before the early returns, so the request leaves in_progress_ even when it is not queued
  // again.
  in_progress_.erase(request);
  if (closed_ || !wanted_contains(request)) return;
  if (std::find(pending_.begin(), pending_.end(), request) != pending_.end()) return;
  const std::uint64_t rank = rank_of(request);
  // Pending runs from the greatest rank to the smallest; insert after every less urgent one.
  const auto position = std::partition_point(pending_.begin(), pending_.end(),
                                             [&](const RenderRequest& other) { return rank_of(other) > rank; });
  // With ranks 5, 3, 1 pending, rank 2 goes between 3 and 1, keeping the order take_next relies
  // on.
  pending_.insert(position, request);
}

RenderQueue::Counts RenderQueue::counts() {
  const std::lock_guard guard(lock_);
  return Counts{pending_.size(), in_progress_.size(), ring_.size(), bytes_};
}

}  // namespace quirelet::render
