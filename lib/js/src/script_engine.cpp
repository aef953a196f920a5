// Starting a run: the pre-check on the caller's thread, then one worker thread with a large stack
// reservation, waited for with a margin past the run's own time limit.
#include "quirelet/js/script_engine.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "quirelet/platform/thread.hpp"
#include "script_job.hpp"

namespace quirelet::js {
namespace {

constexpr std::size_t kWorkerStack = std::size_t{1} << 30;
// How long past its own time limit a run may take to notice it before it is abandoned.
constexpr std::chrono::milliseconds kGrace{2000};

struct ResultSlot {
  std::mutex mutex;
  std::condition_variable ready;
  bool done = false;
  std::optional<ScriptOutcome> outcome;
};

// What the worker thread runs: the job, nothing more. A crash of the run gives no outcome, which
// the caller reports as an internal error.
std::optional<ScriptOutcome> script_thread_body(const detail::ScriptJob& job) {
  try {
    return detail::run_script_job(job);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

ScriptOutcome start_script_engine(std::string_view source, const ScriptEvent& event, const ScriptDocumentInfo& document,
                                  std::span<const ScriptField> fields, std::span<const std::string> document_scripts,
                                  const ScriptLimits& limits) {
  if (auto refused = check_script_source(source)) return detail::failure_outcome(event, std::move(*refused));
  for (const std::string& script : document_scripts)
    if (auto refused = check_script_source(script)) return detail::failure_outcome(event, std::move(*refused));

  // The worker gets its own copy of the job, and the caller waits no longer than the script's
  // time limit and a grace: a script stuck where the interpreter's checks do not reach would
  // otherwise hold the window for good, and a worker left behind must not read the caller's data.
  auto job = std::make_shared<detail::ScriptJob>(
      detail::ScriptJob{std::string(source), event, document, std::vector<ScriptField>(fields.begin(), fields.end()),
                        std::vector<std::string>(document_scripts.begin(), document_scripts.end()),
                        limits.loop_iteration_limit, static_cast<std::size_t>(limits.recursion_limit),
                        limits.milliseconds, limits.memory_bytes, std::make_shared<std::atomic<bool>>(false)});
  auto slot = std::make_shared<ResultSlot>();
  auto thread = platform::Thread::spawn("Quirelet-js", kWorkerStack, [job, slot] {
    std::optional<ScriptOutcome> outcome = script_thread_body(*job);
    const std::lock_guard lock(slot->mutex);
    slot->outcome = std::move(outcome);
    slot->done = true;
    slot->ready.notify_all();
  });
  if (!thread) return detail::failure_outcome(event, "the script engine could not start: " + thread.error().message());

  const auto limit = std::chrono::milliseconds(job->time_limit_ms);
  std::unique_lock lock(slot->mutex);
  if (!slot->ready.wait_for(lock, limit + kGrace, [&] { return slot->done; })) {
    job->cancelled->store(true);
    if (!slot->ready.wait_for(lock, kGrace, [&] { return slot->done; })) {
      lock.unlock();
      thread->detach();
      return detail::failure_outcome(
          event, "the script ran longer than " + std::to_string(job->time_limit_ms) + " ms and was abandoned");
    }
  }
  std::optional<ScriptOutcome> outcome = std::move(slot->outcome);
  lock.unlock();
  (void)thread->join();
  if (!outcome) return detail::failure_outcome(event, "the script stopped with an internal error");
  return std::move(*outcome);
}

}  // namespace quirelet::js
