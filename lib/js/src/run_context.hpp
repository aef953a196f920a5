#pragma once
// The state of one script run that the patched engine and the natives reach through the heap's
// user data: the limits and what they counted, and the host state of the run.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "duktape.h"
#include "quirelet/js/script_records.hpp"
#include "quirelet/js/xfa_host.hpp"

namespace quirelet::js::detail {

// What the natives read and change during one run; the lists go into the outcome afterwards.
struct ScriptHostState {
  std::vector<ScriptField> fields;
  std::vector<std::string> alerts;
  std::vector<std::string> console_lines;
  std::vector<ScriptRequest> requests;
  std::string document_file_name;
  std::vector<std::pair<std::string, std::string>> info;
  std::uint64_t page_count = 0;
  std::uint64_t current_page = 0;
  std::set<std::size_t> changed;
};

// Which limit ended a run, so that its engine error is reported in our words.
enum class LimitHit : std::uint8_t { None, Loops, Calls, Time, Memory, Cancelled };

struct RunContext {
  ScriptLimits limits;
  std::uint64_t loops = 0;
  // The heap's blocks and everything the script has handed out (alerts, console lines,
  // requests), which the host holds until the run ends: both count against one budget.
  std::size_t memory_used = 0;
  // Output went past the budget: the run ends at the next check even when the script catches
  // the error it was given.
  bool output_over_budget = false;
  std::chrono::steady_clock::time_point deadline;
  LimitHit hit = LimitHit::None;
  // Set by the waiting caller when it gives the run up.
  std::shared_ptr<std::atomic<bool>> cancelled;
  std::optional<ScriptHostState> state;
  // The form nodes and effects of an XFA JavaScript run, in place of the document state.
  std::optional<XfaScriptHost> xfa_host;
  // A native found the state in a use that cannot happen; the run ends as an internal error.
  bool internal_failure = false;
  // Borrows of the state (or of the XFA host): readers count up, a writer holds -1.
  int borrows = 0;
};

// The run of the context; never null inside a run.
[[nodiscard]] RunContext& run_context_of(duk_context* ctx);

// A Duktape heap bounded by the context's memory limit and hooked to its loop, call and time
// limits; destroyed with the object.
class Heap {
 public:
  explicit Heap(RunContext& run);
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap();
  [[nodiscard]] duk_context* context() const noexcept { return ctx_; }

 private:
  duk_context* ctx_ = nullptr;
};

// Charges `bytes` of output to the memory budget; past it the run is marked as over its memory
// limit and false comes back, and nothing may be handed out.
[[nodiscard]] bool charge_output(RunContext& run, std::size_t bytes) noexcept;

// One step of a native's own loop over script data, counted like a loop iteration of the script;
// once the run's loop, time or cancel limit is reached the engine's interrupt error is thrown,
// so a native cannot keep a run going past its limits.
void count_native_step(duk_context* ctx);

// The limit error of the run in our words, or none when no limit ended it.
[[nodiscard]] std::optional<std::string> limit_error_text(const RunContext& run);

// Texts: engine strings are CESU-8, ours UTF-8.
[[nodiscard]] std::string cesu_to_utf8(std::string_view cesu);
[[nodiscard]] std::string utf8_to_cesu(std::string_view utf8);
void push_text(duk_context* ctx, std::string_view utf8);
// The engine string at `index` (no conversion) as UTF-8.
[[nodiscard]] std::string string_at(duk_context* ctx, duk_idx_t index);

// Throws a TypeError with the message into the script.
[[noreturn]] void throw_type_error(duk_context* ctx, std::string_view message);

}  // namespace quirelet::js::detail
