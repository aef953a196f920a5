#pragma once
// The size optimisation of an open document on a thread of its own: the state it shares with the
// window (progress, result, cancel flag under one lock), the progress texts and bar fractions of
// its stages, and the texts of the result: the detail of an advanced run, sizes, the share saved
// and the name proposed for the copy.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/engine/optimize_request.hpp"

namespace quirelet::gui {

using OptimizeResult = std::expected<engine::OptimizeOutcome, engine::EngineError>;

// Shared by the job thread and the window; the lock is held only for short copies.
struct OptimizeJobState {
  std::mutex mutex;
  engine::OptimizeProgress progress;
  std::optional<OptimizeResult> result;
  bool cancel_requested = false;
  // How long each progress report holds the job: zero, unless a test plays a slow job so that
  // it can act while the job runs, whatever the machine's speed.
  std::chrono::milliseconds pace{0};
};

// The running job as the window holds it.
struct OptimizeJob {
  std::shared_ptr<OptimizeJobState> state;
  std::uint64_t document = 0;
  // The dialog's run: the copy is named "optimized" and the notice tells what changed; else
  // "reduced" without detail.
  bool named_optimized = false;
};

// A finished copy waiting for its place on disk.
struct OptimizedCopy {
  base::SharedBytes bytes;
  // Empty for a "Reduce file size…" run.
  std::string detail;
  std::uint64_t before = 0;
  std::uint64_t after = 0;
};

// Stores the progress and answers whether to go on (false once a cancel was asked for).
[[nodiscard]] bool report_optimize_progress(OptimizeJobState& state, const engine::OptimizeProgress& progress);
// Runs the request and leaves its result (a crash becomes an optimizer error) in the state.
void run_optimize_job(engine::OptimizeRequest request, OptimizeJobState& state);
// Starts run_optimize_job on the thread "Quirelet-optimize"; `wake` runs when it ends. The
// system's error text when the thread cannot be started.
[[nodiscard]] std::expected<void, std::string> launch_optimize_job(engine::OptimizeRequest request,
                                                                   std::shared_ptr<OptimizeJobState> state,
                                                                   std::function<void()> wake);

// The overlay's text for a stage, translated and filled, and its bar fraction.
[[nodiscard]] std::string optimize_stage_text(const engine::OptimizeProgress& progress);
[[nodiscard]] float optimize_stage_fraction(const engine::OptimizeProgress& progress) noexcept;

// "; 4 images optimized, 2 items discarded", or empty when nothing was.
[[nodiscard]] std::string optimize_detail_text(const engine::OptimizeOutcome& outcome);
// "1023 bytes", "1.0 KB", "1.0 MB".
[[nodiscard]] std::string size_text(std::uint64_t bytes);
// (1 − after / max(before, 1)) × 100, rounded; negative when the copy grew.
[[nodiscard]] long long smaller_percent(std::uint64_t before, std::uint64_t after) noexcept;
// "{stem} ({suffix}).pdf", the stem being the name up to its last full stop.
[[nodiscard]] std::string optimized_copy_name(std::string_view display_name, std::string_view suffix);
// "Saved {place}: {before} → {after} ({pct}% smaller){detail}".
[[nodiscard]] std::string optimized_copy_notice(std::string_view place, std::uint64_t before, std::uint64_t after,
                                                std::string_view detail);

}  // namespace quirelet::gui
