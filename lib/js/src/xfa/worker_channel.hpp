#pragma once
// What the two XFA script workers share on the caller's side: the one-shot hand-over of a result
// from the worker thread, and the wait for it with a time limit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "quirelet/js/formcalc_worker.hpp"

namespace quirelet::js::detail {

inline constexpr std::size_t kXfaWorkerStack = std::size_t{1} << 30;

// A one-shot hand-over of one result; the worker's end closes it when dropped.
struct ResultChannel {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<XfaScriptResult> result;
  bool closed = false;
};

class ResultSender {
 public:
  explicit ResultSender(std::shared_ptr<ResultChannel> channel) : channel_(std::move(channel)) {}
  ResultSender(ResultSender&&) noexcept = default;
  ResultSender& operator=(ResultSender&&) noexcept = default;
  ResultSender(const ResultSender&) = delete;
  ResultSender& operator=(const ResultSender&) = delete;
  ~ResultSender();
  void send(XfaScriptResult result);

 private:
  std::shared_ptr<ResultChannel> channel_;
};

[[nodiscard]] XfaScriptResult failure_result(std::string error);
// Now plus the limit; none when the sum cannot be represented.
[[nodiscard]] std::optional<std::chrono::steady_clock::time_point> deadline_after(std::chrono::nanoseconds limit);
// Waits for the worker's result until the time limit passes: the result as sent, the
// abandonment with timed out set (raising `abandoned` so the worker may stop early), or the
// internal error of a worker that ended without sending.
[[nodiscard]] XfaScriptResult await_worker_result(ResultChannel& channel, std::chrono::nanoseconds time_limit,
                                                  std::atomic<bool>* abandoned);

}  // namespace quirelet::js::detail
