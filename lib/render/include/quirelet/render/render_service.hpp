#pragma once
// The render service of one open document: the page view says which page images and texts it
// needs (schedule) and collects one finished job per frame (next_result). Jobs run on a small
// pool of worker threads sharing one parse of the document, or, when no thread can be started,
// on the caller's thread. A job running past the time limit is abandoned and its worker
// replaced while the replacement budget lasts.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/render/render_pool.hpp"
#include "quirelet/render/render_queue.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::render {

class WakeSender;
struct WorkerEndings;

// How long one job may run before it is abandoned.
inline constexpr std::chrono::nanoseconds kJobTimeLimit = std::chrono::seconds(20);
// How long dropping the service waits for its workers to end.
inline constexpr std::chrono::milliseconds kWorkerEndWait = std::chrono::milliseconds(500);

class RenderService {
 public:
  RenderService(const RenderService&) = delete;
  RenderService& operator=(const RenderService&) = delete;
  // Stops every worker: busy ones end at their next hand-in, idle ones at once. Waits at most
  // kWorkerEndWait for them and joins those that ended, so nothing a worker held outlives its
  // document; one still busy after that is let go, so a page stuck in the renderer cannot hang
  // the caller.
  ~RenderService();

  // The complete list of requests needed now, most urgent first.
  void schedule(std::vector<RenderRequest> requests);
  // At most one finished job, the most urgent one. Never waits for a running job; in inline
  // mode it runs at most one job on the calling thread.
  [[nodiscard]] std::optional<RenderResult> next_result();
  // Nudges every worker to look for work.
  void wake_workers();

  [[nodiscard]] bool is_inline() const noexcept { return inline_document_.has_value(); }
  // Worker threads ever started, replacements included.
  [[nodiscard]] std::size_t started_worker_count();
  [[nodiscard]] std::uint64_t timed_out_job_count();

 private:
  friend std::unique_ptr<RenderService> create_render_state(base::SharedBytes, std::uint32_t, RenderOpenOptions, bool,
                                                            std::chrono::nanoseconds);
  RenderService(base::SharedBytes bytes, RenderOpenOptions options, std::chrono::nanoseconds job_time_limit);

  // A job the time-out sweep took away from its worker.
  struct TimedOutJob {
    RenderRequest request;
    WorkerPhase phase;
  };

  bool spawn_render_worker();
  [[nodiscard]] std::vector<TimedOutJob> sweep_timed_out_jobs();
  void settle_timed_out_job(const TimedOutJob& job);
  [[nodiscard]] std::optional<RenderResult> next_inline_result();
  [[nodiscard]] std::optional<RenderResult> answer_for_hung_workers();

  std::optional<RenderDocument> inline_document_;
  std::mutex inline_lock_;  // refuses re-entrant use of the inline document
  std::chrono::nanoseconds job_time_limit_;
  RenderOpenOptions options_;
  std::shared_ptr<RenderQueue> queue_;
  std::shared_ptr<RenderPoolShared> pool_;
  base::SharedBytes bytes_;

  std::mutex wake_senders_lock_;
  std::vector<WakeSender> wake_senders_;
  std::mutex worker_threads_lock_;
  // Each started worker with its slot index, which it reports in `endings_` when its loop ends.
  std::vector<std::pair<std::size_t, platform::Thread>> worker_threads_;
  std::shared_ptr<WorkerEndings> endings_;
  std::mutex replacements_lock_;
  std::uint32_t replacements_left_ = 0;
  std::mutex timed_out_lock_;
  std::uint64_t timed_out_jobs_ = 0;
};

// Creates the service of one document over its file bytes. `worker_count` 0 still gives one
// worker; `inline_mode` starts none and runs jobs on the caller's thread, as does a machine
// where no thread can be started. `job_time_limit` stays at its default outside tests.
[[nodiscard]] std::unique_ptr<RenderService> create_render_state(
    base::SharedBytes bytes, std::uint32_t worker_count, RenderOpenOptions options, bool inline_mode,
    std::chrono::nanoseconds job_time_limit = kJobTimeLimit);

}  // namespace quirelet::render
