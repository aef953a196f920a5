/*
 * Runs the render jobs of one open document, on worker threads or, when none could be started, on
 * the thread that asks for results. New requests replace the wanted list in the queue, workers
 * take them from there and put results back, and the caller collects one result per call. That
 * same call finds jobs that have run too long, takes them from their workers and starts
 * replacements. Each worker has a slot and a stop flag under one index, and emptying the slot is
 * how the service takes a job away. Shutdown signals the workers first and waits for them last.
 */
#include "quirelet/render/render_service.hpp"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <string>

#include "quirelet/base/log.hpp"
#include "render_worker_loop.hpp"
#include "wake_channel.hpp"

namespace quirelet::render {
namespace {

constexpr std::string_view kLogTarget = "Quirelet_render::raster";

RenderResult error_result(const RenderRequest& request, std::string message) {
  RenderResult result;
  result.error = std::move(message);
  result.request = request;
  return result;
}

// "{what} {n} took longer than {limit} s and was skipped; ...", the limit in whole seconds and
// never below 1.
std::string timeout_message(const RenderRequest& request, std::chrono::nanoseconds limit) {
  // The "%.0f" below rounds to the nearest second: a limit of 2.6 s reads "3", and one of 0.2 s is
  // first raised to 1.
  const float seconds = std::max(
      static_cast<float>(limit.count() / 1'000'000'000) + static_cast<float>(limit.count() % 1'000'000'000) / 1e9F,
      1.0F);
  char limit_text[64];
  std::snprintf(limit_text, sizeof limit_text, "%.0f", static_cast<double>(seconds));
  return std::string(request.text ? "text extraction for page" : "page") + " " + std::to_string(request.page + 1) +
         " took longer than " + limit_text + " s and was skipped; the page may be damaged or extremely complex";
}

}  // namespace

// The slot indices of the workers whose loop has ended, for the service to join them.
struct WorkerEndings {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::size_t> ended;

  // Called as a worker's last act. The object is shared with the worker threads, so a detached one
  // can still mark its end after the service is gone.
  void mark(std::size_t index) {
    {
      const std::lock_guard guard(lock);
      ended.push_back(index);
    }
    changed.notify_all();
  }
};

RenderService::RenderService(base::SharedBytes bytes, RenderOpenOptions options,
                             std::chrono::nanoseconds job_time_limit)
    : job_time_limit_(job_time_limit),
      options_(std::move(options)),
      queue_(std::make_shared<RenderQueue>()),
      pool_(std::make_shared<RenderPoolShared>(queue_)),
      bytes_(std::move(bytes)),
      endings_(std::make_shared<WorkerEndings>()) {}

std::unique_ptr<RenderService> create_render_state(base::SharedBytes bytes, std::uint32_t worker_count,
                                                   RenderOpenOptions options, bool inline_mode,
                                                   std::chrono::nanoseconds job_time_limit) {
  // Asking for 0 workers without inline mode still gives one.
  const std::uint32_t count = inline_mode ? 0 : std::max<std::uint32_t>(worker_count, 1);
  std::unique_ptr<RenderService> service(new RenderService(std::move(bytes), std::move(options), job_time_limit));
  // The budget for replacing hung workers is set once and not refilled here: a service asked for 4
  // workers starts at most 4 more.
  service->replacements_left_ = count;
  for (std::uint32_t i = 0; i < count; ++i) (void)service->spawn_render_worker();
  // Reached in inline mode and also when every spawn failed. If only some spawns failed, the
  // service carries on with fewer workers.
  if (service->started_worker_count() == 0) {
    service->inline_document_.emplace(RenderDocument::open(service->bytes_, service->options_));
  }
  return service;
}

RenderService::~RenderService() {
  {
    // Each flag is the cancel flag of one worker's interpreter, so running jobs are asked to stop
    // before the wait below begins.
    const std::lock_guard guard(pool_->stop_flags_lock);
    for (const auto& flag : pool_->stop_flags) flag->store(true);
  }
  pool_.reset();
  {
    const std::lock_guard guard(wake_senders_lock_);
    wake_senders_.clear();  // idle workers see their channel disconnected and end
  }
  // Closing comes before the service drops its own reference, because busy workers still hold the
  // queue and learn from their next hand-in that they should end.
  queue_->close();
  queue_.reset();
  const std::lock_guard guard(worker_threads_lock_);
  std::unique_lock ended(endings_->lock);
  // Waits until every thread has marked its end, but no longer than kWorkerEndWait, so a hung page
  // cannot block closing forever.
  endings_->changed.wait_for(ended, kWorkerEndWait, [&] { return endings_->ended.size() >= worker_threads_.size(); });
  const std::vector<std::size_t> finished = endings_->ended;
  ended.unlock();
  for (auto& [index, thread] : worker_threads_) {
    if (std::ranges::find(finished, index) != finished.end()) {
      (void)thread.join();
    } else {
      // Joining a worker that has not marked its end could block without limit. Detached, it still
      // owns its references to the pool and the queue.
      thread.detach();
    }
  }
}

// Adds one worker, at start-up or as a replacement. It takes both pool locks itself, so the caller
// must hold neither.
bool RenderService::spawn_render_worker() {
  WorkerCapture capture;
  {
    // Slot and stop flag are appended under both locks so that one index fits both lists. The
    // order, slots before flags, is the same as in sweep_timed_out_jobs; reversing it in one place
    // could deadlock.
    const std::lock_guard slots_guard(pool_->slots_lock);
    capture.index = pool_->worker_slots.size();
    pool_->worker_slots.emplace_back();
    const std::lock_guard flags_guard(pool_->stop_flags_lock);
    capture.stop_flag = std::make_shared<std::atomic<bool>>(false);
    pool_->stop_flags.push_back(capture.stop_flag);
  }
  const std::size_t index = capture.index;
  auto channel = std::make_shared<WakeChannel>();
  WakeSender sender(channel);
  capture.wake = std::move(channel);
  capture.options = options_;
  capture.bytes = bytes_;
  capture.pool = pool_;
  capture.queue = queue_;

  auto thread = platform::Thread::spawn("Quirelet-render-" + std::to_string(index), platform::Thread::kDefaultStackSize,
                                        [capture = std::move(capture), endings = endings_, index]() mutable {
                                          try {
                                            render_worker_loop(std::move(capture));
                                          } catch (...) {
                                            // An ending by exception has to be marked too, or the
                                            // destructor would wait its full time for this worker
                                            // and then detach it.
                                            endings->mark(index);
                                            throw;  // the thread records how its body ended
                                          }
                                          endings->mark(index);
                                        });
  if (!thread) {
    base::log(base::LogLevel::Error, kLogTarget,
              "could not spawn render worker " + std::to_string(index) + ": " + thread.error().message());
    return false;  // the sender goes here, the slot and stop flag stay
  }
  {
    const std::lock_guard guard(wake_senders_lock_);
    // Until this point the local sender keeps the channel connected, so a worker that is already
    // idle waits instead of ending.
    wake_senders_.push_back(std::move(sender));
  }
  const std::lock_guard guard(worker_threads_lock_);
  worker_threads_.emplace_back(index, std::move(*thread));
  return true;
}

void RenderService::wake_workers() {
  const std::lock_guard guard(wake_senders_lock_);
  // This reaches hung workers as well as idle ones. A worker woken without work finds the queue
  // empty and waits again.
  for (const WakeSender& sender : wake_senders_) sender.try_send();
}

// Replaces the whole wanted list rather than adding to it, and does nothing once the queue is
// closed. Both kinds of waiting thread are woken after the hold has ended.
void RenderService::schedule(std::vector<RenderRequest> requests) {
  {
    const RenderQueue::Held held = queue_->hold();
    if (queue_->is_closed(held)) return;
    queue_->replace_wanted(held, std::move(requests));
  }
  queue_->wake_waiters();
  wake_workers();
}

// Counts threads ever started, hung ones included, since a timed-out worker stays in the list.
// answer_for_hung_workers relies on this.
std::size_t RenderService::started_worker_count() {
  const std::lock_guard guard(worker_threads_lock_);
  return worker_threads_.size();
}

std::uint64_t RenderService::timed_out_job_count() {
  const std::lock_guard guard(timed_out_lock_);
  return timed_out_jobs_;
}

std::optional<RenderResult> RenderService::next_inline_result() {
  // A second caller gets nothing at once instead of waiting for a whole page, so an empty answer
  // does not prove that no work is left.
  const std::unique_lock busy(inline_lock_, std::try_to_lock);
  if (!busy.owns_lock()) return std::nullopt;
  const std::optional<RenderRequest> request = queue_->take_next();
  if (!request) return std::nullopt;
  RenderResult result = inline_document_->run_job(*request);
  queue_->finish_in_progress(*request);
  return result;
}

std::vector<RenderService::TimedOutJob> RenderService::sweep_timed_out_jobs() {
  std::vector<TimedOutJob> timed_out;
  const auto now = std::chrono::steady_clock::now();
  {
    const std::lock_guard slots_guard(pool_->slots_lock);
    const std::lock_guard flags_guard(pool_->stop_flags_lock);
    for (std::size_t i = 0; i < pool_->worker_slots.size(); ++i) {
      WorkerSlot& slot = pool_->worker_slots[i];
      // An empty slot is an idle worker. Time spent obtaining the document is not held against the
      // page.
      if (!slot || slot->phase == WorkerPhase::ObtainingDocument) continue;
      // The clock was read before the locks were taken, so a phase may have started after it; that
      // counts as zero elapsed time.
      const auto elapsed = std::max(now - slot->phase_start, std::chrono::steady_clock::duration::zero());
      if (elapsed <= job_time_limit_) continue;  // exactly the limit is still in time
      timed_out.push_back(TimedOutJob{slot->request, slot->phase});
      // The worker finds its slot empty when it next reports its phase or goes idle, and ends
      // without publishing. That leaves the answer to the service alone.
      slot.reset();
      if (i < pool_->stop_flags.size()) pool_->stop_flags[i]->store(true);
    }
  }
  if (!timed_out.empty()) {
    const std::lock_guard guard(timed_out_lock_);
    const std::uint64_t added = timed_out.size();
    // The count stops at the maximum instead of wrapping to a small number, which would make hung
    // workers look alive.
    timed_out_jobs_ = timed_out_jobs_ > std::numeric_limits<std::uint64_t>::max() - added
                          ? std::numeric_limits<std::uint64_t>::max()
                          : timed_out_jobs_ + added;
  }
  return timed_out;
}

void RenderService::settle_timed_out_job(const TimedOutJob& job) {
  retire_shared_parser(*pool_);
  // A job that hung on the shared document goes back into the queue for another try. In the other
  // case the page is recorded as skipped, so a later request for it is refused without rendering,
  // and the caller gets a time-out message.
  if (job.phase == WorkerPhase::SharedDocument) {
    {
      const RenderQueue::Held held = queue_->hold();
      queue_->requeue(held, job.request);
    }
    queue_->wake_waiters();
  } else {
    add_skipped(*pool_, job.request);
    queue_->insert_timeout_result(error_result(job.request, timeout_message(job.request, job_time_limit_)));
  }
  const std::lock_guard guard(replacements_lock_);
  // A failed spawn does not use up the budget.
  if (replacements_left_ > 0 && spawn_render_worker()) --replacements_left_;
}

std::optional<RenderResult> RenderService::answer_for_hung_workers() {
  const std::size_t started = started_worker_count();
  // A worker loses at most one job, because its loop ends afterwards, so equal counts mean that no
  // worker is left. With 2 workers and 2 replacements this takes 4 time-outs. Each call then
  // answers one queued request with an error.
  if (started == 0 || timed_out_job_count() < started) return std::nullopt;
  const std::optional<RenderRequest> request = queue_->take_next();
  if (!request) return std::nullopt;
  queue_->finish_in_progress(*request);
  return error_result(*request,
                      "all render workers exceeded their time limits; close and reopen the document to try again");
}

std::optional<RenderResult> RenderService::next_result() {
  if (inline_document_) return next_inline_result();

  // Time-outs are noticed during this call, so a caller waiting for a page has to keep calling.
  // The sweep has released the pool locks by the time the jobs are settled, which spawning needs.
  for (const TimedOutJob& job : sweep_timed_out_jobs()) settle_timed_out_job(job);
  std::optional<RenderResult> result;
  {
    const RenderQueue::Held held = queue_->hold();
    result = queue_->take_best_result(held);
  }
  queue_->wake_waiters();
  // Settling a job does not signal the wake channels, so this is what lets an idle worker pick up
  // a request just put back.
  wake_workers();
  if (result) return result;
  return answer_for_hung_workers();
}

}  // namespace quirelet::render
