// One FormCalc run on a worker thread of its own: the caller waits with a time limit and
// abandons a run that passes it; the worker owns everything it was given.
#include "../xfa/worker_channel.hpp"
#include "quirelet/js/formcalc.hpp"
#include "quirelet/js/formcalc_worker.hpp"
#include "quirelet/platform/thread.hpp"

namespace quirelet::js {
namespace {

using detail::ResultSender;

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
  return detail::failure_result(std::move(error));
}

XfaScriptResult run_job(FormCalcJob& job) {
  if (job.source.size() > kMaxXfaScriptBytes)
    return failure("the script is too long (" + std::to_string(job.source.size() / 1024) + " KiB; the limit is " +
                   std::to_string(kMaxXfaScriptBytes / 1024) + " KiB)");
  auto script = parse_formcalc(job.source);
  if (!script) return failure(std::move(script.error()));
  XfaScriptHost host = new_xfa_script_host(std::move(job.tree), job.event.node_som, job.page);
  FormCalcContext context =
      new_formcalc_context(host, job.event, job.loop_limit, job.nesting_limit, detail::deadline_after(job.time_limit));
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

// The worker thread's whole work: one run, its result sent back (dropped when the caller is gone).
void formcalc_worker_main(FormCalcJob job) {
  try {
    job.sender.send(run_job(job));
  } catch (...) {
    // A crash of the run: dropping the job closes the channel without a result.
  }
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
  auto channel = std::make_shared<detail::ResultChannel>();
  auto job = std::make_shared<FormCalcJob>(FormCalcJob{std::move(tree), std::string(source), event, page, time_limit,
                                                       loop_limit, nesting_limit, ResultSender(channel)});
  auto thread = platform::Thread::spawn("Quirelet-formcalc", detail::kXfaWorkerStack, [job]() mutable {
    FormCalcJob owned = std::move(*job);
    job.reset();
    formcalc_worker_main(std::move(owned));
  });
  if (!thread) return failure("the script engine could not start: " + thread.error().message());
  job.reset();
  thread->detach();

  return detail::await_worker_result(*channel, time_limit, nullptr);
}

}  // namespace quirelet::js
