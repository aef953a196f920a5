#pragma once
// The body of the worker thread: one run in a fresh engine context.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "quirelet/js/script_records.hpp"
#include "run_context.hpp"

namespace quirelet::js::detail {

struct ScriptJob {
  std::string source;
  ScriptEvent event;
  ScriptDocumentInfo document;
  std::vector<ScriptField> fields;
  std::vector<std::string> document_scripts;
  std::uint64_t loop_iteration_limit = 0;
  std::size_t recursion_limit = 0;
  // Our guards beyond the two counts, so that no script can hold the caller or its memory
  // without end: the run's wall time and the heap its engine context may take.
  std::uint64_t time_limit_ms = 0;
  std::uint64_t memory_limit_bytes = 0;
  // Set by the caller when it stops waiting; the run then ends at its next check.
  std::shared_ptr<std::atomic<bool>> cancelled;
};

// Runs `step` as a protected call; false with the error on top of the stack when it throws.
bool protected_step(duk_context* ctx, const std::function<void()>& step);
// The engine's text of the error on top of the stack, in our words when a limit ended the run.
[[nodiscard]] std::string error_text(duk_context* ctx, const RunContext& run);

[[nodiscard]] ScriptOutcome run_script_job(const ScriptJob& job);
// A failure outcome: the event's value and change, empty lists, the error, rc true.
[[nodiscard]] ScriptOutcome failure_outcome(const ScriptEvent& event, std::string error);

}  // namespace quirelet::js::detail
