// One FormCalc run on a worker thread of its own: the caller waits with a time limit and
// abandons a run that passes it; the worker owns everything it was given.
#include "quirelet/js/formcalc_worker.hpp"

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "quirelet/js/formcalc.hpp"
#include "quirelet/platform/thread.hpp"

namespace quirelet::js {
namespace {

constexpr std::size_t kWorkerStack = std::size_t{1} << 30;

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
  ~ResultSender() {
    if (!channel_) return;
    const std::lock_guard lock(channel_->mutex);
    channel_->closed = true;
    channel_->ready.notify_all();
  }
  void send(XfaScriptResult result) {
    const std::lock_guard lock(channel_->mutex);
    channel_->result = std::move(result);
    channel_->ready.notify_all();
  }

 private:
  std::shared_ptr<ResultChannel> channel_;
};

struct FormCalcJob {
  xfa::ScriptNode tree;
  std::string source;
  XfaEventTexts event;
  XfaPageInfo page;
  std::chrono::nanoseconds time_limit;
  std::uint64_t loop_limit = 0;
  std::uint64_t nesting_limit = 0;
  ResultSender sender;
};

XfaScriptResult failure(std::string error) {
  XfaScriptResult result;
  result.error = std::move(error);
  return result;
}

std::optional<std::chrono::steady_clock::time_point> deadline_after(std::chrono::nanoseconds limit) {
  const auto now = std::chrono::steady_clock::now();
  if (limit > std::chrono::steady_clock::time_point::max() - now) return std::nullopt;
  return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
}

XfaScriptResult run_job(FormCalcJob& job) {
  if (job.source.size() > kMaxXfaScriptBytes)
    return failure("the script is too long (" + std::to_string(job.source.size() / 1024) + " KiB; the limit is " +
                   std::to_string(kMaxXfaScriptBytes / 1024) + " KiB)");
  auto script = parse_formcalc(job.source);
  if (!script) return failure(std::move(script.error()));
  XfaScriptHost host = new_xfa_script_host(std::move(job.tree), job.event.node_som, job.page);
  FormCalcContext context =
      new_formcalc_context(host, job.event, job.loop_limit, job.nesting_limit, deadline_after(job.time_limit));
  XfaScriptResult result;
  auto flow = formcalc_eval(context, script->statements);
  if (!flow) {
    result.error = std::move(flow.error());
  } else {
    const FormCalcValue plain = formcalc_resolve(context, std::move(flow->last));
    result.value_text = formcalc_to_text(context, plain);
    if (plain.kind != FormCalcValueKind::Null) result.value_truth = formcalc_truth(context, plain);
  }
  result.notes = collect_limit_notes(host);
  result.effects = std::move(host.effects);
  result.console_lines = std::move(host.console_lines);
  cut_result_text(result);
  return result;
}

std::string seconds_text(std::chrono::nanoseconds limit) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", std::chrono::duration<double>(limit).count());
  return buffer;
}

}  // namespace

void cut_result_text(XfaScriptResult& result) {
  if (!result.value_text) return;
  auto [text, cut] = cut_value_text(std::move(*result.value_text));
  if (cut)
    result.notes.push_back("the script's result was longer than " + std::to_string(kMaxValueChars) +
                           " characters; it was cut");
  result.value_text = std::move(text);
}

XfaScriptResult run_formcalc_worker(std::string_view source, const XfaEventTexts& event, const XfaPageInfo& page,
                                    xfa::ScriptNode tree, std::uint64_t loop_limit, std::uint64_t nesting_limit,
                                    std::chrono::nanoseconds time_limit) {
  auto channel = std::make_shared<ResultChannel>();
  auto job = std::make_shared<FormCalcJob>(FormCalcJob{std::move(tree), std::string(source), event, page, time_limit,
                                                       loop_limit, nesting_limit, ResultSender(channel)});
  auto thread = platform::Thread::spawn("Quirelet-formcalc", kWorkerStack, [job]() mutable {
    FormCalcJob owned = std::move(*job);
    job.reset();
    try {
      owned.sender.send(run_job(owned));
    } catch (...) {
      // A crash of the run: dropping the job closes the channel without a result.
    }
  });
  if (!thread) return failure("the script engine could not start: " + thread.error().message());
  job.reset();
  thread->detach();

  const auto deadline = deadline_after(time_limit);
  std::unique_lock lock(channel->mutex);
  auto arrived = [&] { return channel->result.has_value() || channel->closed; };
  const bool done = deadline ? channel->ready.wait_until(lock, *deadline, arrived) : (channel->ready.wait(lock, arrived), true);
  if (channel->result) return std::move(*channel->result);
  if (!done) {
    XfaScriptResult result = failure("the script ran longer than " + seconds_text(time_limit) + " s and was abandoned");
    result.timed_out = true;
    return result;
  }
  return failure("the script stopped with an internal error");
}

}  // namespace quirelet::js
