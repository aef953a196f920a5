/*
 * Carries one script run from a job description to an outcome, inside a heap that lives only as
 * long as the run. Setup, document scripts and the event's script go through protected_step in
 * that order, and the first failure skips the rest. The script works on an event object, which is
 * read back afterwards for value, change and rc, while natives reach the fields and output lists
 * through the RunContext. On an error those three fall back to what the event brought, and
 * error_text decides whether a limit or the script itself is named as the cause.
 */
#include "script_job.hpp"

#include <functional>

#include "host_access.hpp"
#include "host_objects.hpp"
#include "run_context.hpp"

namespace quirelet::js::detail {
namespace {

// Names the event object in the global stash, which script code cannot reach.
constexpr const char* kEventKey = "event";

// Expects the value on top of the stack and its object directly below; the put pops the value, so
// the object is on top again for the next pair.
void put_value(duk_context* ctx, const char* name) {
  duk_put_prop_string(ctx, -2, name);
}

// Leaves the finished object on top of the stack. rc starts as true, so a script that never
// touches it accepts the event.
void push_event(duk_context* ctx, const ScriptEvent& event) {
  duk_push_object(ctx);
  push_text(ctx, event.name);
  put_value(ctx, "name");
  push_text(ctx, event.type);
  put_value(ctx, "type");
  push_text(ctx, event.value);
  put_value(ctx, "value");
  push_text(ctx, event.change);
  put_value(ctx, "change");
  push_text(ctx, event.change);
  put_value(ctx, "changeEx");
  duk_push_boolean(ctx, event.will_commit);
  put_value(ctx, "willCommit");
  duk_push_true(ctx);
  put_value(ctx, "rc");
  if (event.target)
    make_field_object(ctx, *event.target);
  else
    duk_push_null(ctx);
  put_value(ctx, "target");
  push_text(ctx, event.target.value_or(""));
  put_value(ctx, "targetName");
  duk_push_int(ctx, 0);
  put_value(ctx, "selStart");
  duk_push_int(ctx, 0);
  put_value(ctx, "selEnd");
  duk_push_int(ctx, 0);
  put_value(ctx, "commitKey");
  duk_push_false(ctx);
  put_value(ctx, "modifier");
  duk_push_false(ctx);
  put_value(ctx, "shift");
}

// Each text runs in the same global scope, so functions defined by a document script are there for
// the later ones and for the event's script. With `keep_result` the completion value stays on the
// stack and the caller must pop it.
void evaluate(duk_context* ctx, const std::string& source, bool keep_result) {
  const std::string cesu = utf8_to_cesu(source);
  duk_eval_lstring(ctx, cesu.data(), cesu.size());
  if (!keep_result) duk_pop(ctx);
}

}  // namespace

// On success the value stack is as it was before; on failure it is one higher, and the caller must
// pop the error once error_text has read it.
bool protected_step(duk_context* ctx, const std::function<void()>& step) {
  auto trampoline = [](duk_context*, void* udata) -> duk_ret_t {
    (*static_cast<const std::function<void()>*>(udata))();
    // No result is announced, so the one value duk_safe_call was asked for becomes undefined and
    // is popped below.
    return 0;
  };
  // The lambda captures nothing, because the C API takes a plain function pointer; the step
  // travels as the user data, which is not const.
  const duk_int_t rc = duk_safe_call(ctx, trampoline, const_cast<std::function<void()>*>(&step), 0, 1);
  if (rc == DUK_EXEC_SUCCESS) {
    duk_pop(ctx);
    return true;
  }
  return false;
}

// A limit is named only when the engine's text and the recorded hit agree: a script that throws
// its own "execution timeout" while no limit was reached keeps its own text.
std::string error_text(duk_context* ctx, const RunContext& run) {
  // Converts the error in place and cannot throw, even when the error's own toString does; the
  // stack height stays the same.
  const std::string text = cesu_to_utf8(duk_safe_to_string(ctx, -1));
  const bool interrupted = text.find("execution timeout") != std::string::npos;
  const bool too_deep =
      text.find("callstack limit") != std::string::npos || text.find("C stack depth limit") != std::string::npos;
  const bool no_memory = text.find("alloc failed") != std::string::npos;
  const bool matches = (interrupted && (run.hit == LimitHit::Loops || run.hit == LimitHit::Time ||
                                        run.hit == LimitHit::Cancelled || run.output_over_budget)) ||
                       (too_deep && run.hit == LimitHit::Calls) || (no_memory && run.hit == LimitHit::Memory);
  if (matches) return limit_error_text(run).value_or(text);
  if (too_deep) {
    // The engine's own depth limit can strike before the run's call count does. The run is const
    // here, so a copy carries the hit that selects the message.
    RunContext limited = run;
    limited.hit = LimitHit::Calls;
    return *limit_error_text(limited);
  }
  return text;
}

ScriptOutcome failure_outcome(const ScriptEvent& event, std::string error) {
  ScriptOutcome outcome;
  outcome.value = event.value;
  outcome.change = event.change;
  outcome.error = std::move(error);
  return outcome;
}

ScriptOutcome run_script_job(const ScriptJob& job) {
  RunContext run;
  run.limits = ScriptLimits{job.loop_iteration_limit, job.recursion_limit, job.time_limit_ms, job.memory_limit_bytes};
  run.cancelled = job.cancelled;
  // The clock starts before the heap exists, so setup and document scripts use up the same time as
  // the event's script.
  run.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(job.time_limit_ms);
  run.state = ScriptHostState{job.fields,
                              {},
                              {},
                              {},
                              job.document.file_name,
                              job.document.info,
                              job.document.page_count,
                              job.document.current_page,
                              {}};
  // Declared after `run` and so destroyed before it: the heap was given a reference to the run.
  const Heap heap(run);
  duk_context* ctx = heap.context();

  ScriptOutcome outcome;
  outcome.value = job.event.value;
  outcome.change = job.event.change;
  std::optional<std::string> result;

  bool ok = protected_step(ctx, [&] {
    install_document_api(ctx);
    install_af_functions(ctx);
    duk_push_global_object(ctx);
    push_event(ctx, job.event);
    // A second reference goes into the stash, since a script may assign something else to the
    // global `event`; the results are read from this original object.
    duk_dup_top(ctx);
    duk_push_global_stash(ctx);
    duk_swap_top(ctx, -2);
    duk_put_prop_string(ctx, -2, kEventKey);
    duk_pop(ctx);
    duk_put_prop_string(ctx, -2, "event");
    duk_pop(ctx);
  });
  for (std::size_t i = 0; ok && i < job.document_scripts.size(); ++i)
    ok = protected_step(ctx, [&] { evaluate(ctx, job.document_scripts[i], false); });
  if (ok) {
    ok = protected_step(ctx, [&] {
      evaluate(ctx, job.source, true);
      // An undefined completion value leaves the result empty, which differs from a result with an
      // empty text.
      if (!duk_is_undefined(ctx, -1)) result = js_value_to_text(ctx, -1);
      duk_pop(ctx);
      duk_push_global_stash(ctx);
      duk_get_prop_string(ctx, -1, kEventKey);
      duk_get_prop_string(ctx, -1, "rc");
      outcome.rc = duk_to_boolean(ctx, -1) != 0;
      duk_pop(ctx);
      duk_get_prop_string(ctx, -1, "value");
      outcome.value = js_value_to_text(ctx, -1);
      duk_pop(ctx);
      duk_get_prop_string(ctx, -1, "change");
      outcome.change = js_value_to_text(ctx, -1);
      // Drops the change value, the event object and the stash together.
      duk_pop_3(ctx);
    });
  }
  if (!ok) {
    outcome.error = error_text(ctx, run);
    // The step may have failed halfway, for instance with the value already read and the
    // conversion of `change` throwing, so all three are set back.
    outcome.value = job.event.value;
    outcome.change = job.event.change;
    outcome.rc = true;
    duk_pop(ctx);
  } else if (run.output_over_budget) {
    // The script caught the error and finished before the next check: what it handed out
    // beyond the budget was never kept, and the run still failed.
    outcome.error = *limit_error_text(run);
  } else {
    outcome.result = std::move(result);
  }
  // An internal failure drops the alerts, requests and field changes too; after other errors those
  // made before the error are still delivered below.
  if (run.internal_failure) return failure_outcome(job.event, "the script stopped with an internal error");
  if (run.state) {
    ScriptHostState& state = *run.state;
    // The set gives each changed field once, in ascending index order, however often the script
    // wrote to it.
    for (const std::size_t index : state.changed) outcome.changed_fields.push_back(state.fields.at(index));
    outcome.alerts = std::move(state.alerts);
    outcome.console_lines = std::move(state.console_lines);
    outcome.requests = std::move(state.requests);
  }
  return outcome;
}

}  // namespace quirelet::js::detail
