/*
 * Passes one script result from a worker thread to the waiting caller and puts a bound on the
 * wait. The sender stores the result under the channel's mutex, and its destruction marks the
 * channel closed, so the caller wakes for a result, a closed channel or the deadline. Timeouts and
 * lost workers come back as results with an error text, not as exceptions.
 */
#include "worker_channel.hpp"

#include <cstdio>

namespace quirelet::js::detail {
namespace {

std::string seconds_text(std::chrono::nanoseconds limit) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", std::chrono::duration<double>(limit).count());
  return buffer;
}

}  // namespace

ResultSender::~ResultSender() {
  // A moved-from sender holds no channel, so only the final owner closes it.
  if (!channel_) return;
  const std::lock_guard lock(channel_->mutex);
  channel_->closed = true;
  channel_->ready.notify_all();
}

void ResultSender::send(XfaScriptResult result) {
  const std::lock_guard lock(channel_->mutex);
  channel_->result = std::move(result);
  channel_->ready.notify_all();
}

XfaScriptResult failure_result(std::string error) {
  XfaScriptResult result;
  result.error = std::move(error);
  return result;
}

std::optional<std::chrono::steady_clock::time_point> deadline_after(std::chrono::nanoseconds limit) {
  const auto now = std::chrono::steady_clock::now();
  // Comparing with the room left before adding keeps a huge limit from overflowing; the wait then
  // has no deadline.
  if (limit > std::chrono::steady_clock::time_point::max() - now) return std::nullopt;
  return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
}

XfaScriptResult await_worker_result(ResultChannel& channel, std::chrono::nanoseconds time_limit,
                                    std::atomic<bool>* abandoned) {
  const auto deadline = deadline_after(time_limit);
  std::unique_lock lock(channel.mutex);
  auto arrived = [&] { return channel.result.has_value() || channel.closed; };
  const bool done =
      deadline ? channel.ready.wait_until(lock, *deadline, arrived) : (channel.ready.wait(lock, arrived), true);
  // A sender that sent and was then dropped leaves both result and closed set, so the result is
  // looked at first.
  if (channel.result) return std::move(*channel.result);
  if (!done) {
    if (abandoned != nullptr) abandoned->store(true, std::memory_order_relaxed);
    XfaScriptResult result =
        failure_result("the script ran longer than " + seconds_text(time_limit) + " s and was abandoned");
    result.timed_out = true;
    return result;
  }
  return failure_result("the script stopped with an internal error");
}

}  // namespace quirelet::js::detail
