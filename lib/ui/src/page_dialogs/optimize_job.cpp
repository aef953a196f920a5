/*
 * Carries one optimisation request through a detached thread and turns its progress and result
 * into text for the window. The job thread and the window meet only in the shared state: each
 * progress report writes there under the lock and reads the cancel flag back, and the finished
 * result is stored there before the wake callback runs. The remaining functions keep no state;
 * they compute stage texts, bar fractions, sizes and the copy's name and notice from their
 * arguments.
 */
#include "page_dialogs/optimize_job.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "quirelet/base/exception_text.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

bool report_optimize_progress(OptimizeJobState& state, const engine::OptimizeProgress& progress) {
  std::chrono::milliseconds pace{0};
  {
    // The lock ends with this block, before the sleep below, so a paced job doesn't keep the
    // window from reading progress or asking for a cancel.
    const std::lock_guard lock(state.mutex);
    state.progress = progress;
    // Cancelling is cooperative: the flag is looked at only when a report arrives, and the
    // progress just stored stays even when the answer is to stop.
    if (state.cancel_requested) return false;
    pace = state.pace;
  }
  if (pace.count() > 0) std::this_thread::sleep_for(pace);
  return true;
}

void run_optimize_job(engine::OptimizeRequest request, OptimizeJobState& state) {
  OptimizeResult result = std::unexpected(engine::EngineError::Optimize{"unknown error"});
  try {
    result = engine::run_optimize(std::move(request), [&state](const engine::OptimizeProgress& progress) {
      return report_optimize_progress(state, progress);
    });
  } catch (...) {
    // A fault inside the optimizer must not end the window program; it becomes the job's error.
    result = std::unexpected(engine::EngineError::Optimize{base::current_exception_text()});
  }
  // Taken only once the run is over. The progress callback locks this same non-recursive mutex on
  // this thread, so holding it around the run would deadlock.
  const std::lock_guard lock(state.mutex);
  state.result = std::move(result);
}

std::expected<void, std::string> launch_optimize_job(engine::OptimizeRequest request,
                                                     std::shared_ptr<OptimizeJobState> state,
                                                     std::function<void()> wake) {
  // The request owns a private copy of the document; a shared pointer lets the body be copied.
  auto owned = std::make_shared<engine::OptimizeRequest>(std::move(request));
  auto thread = platform::Thread::spawn("Quirelet-optimize", platform::Thread::kDefaultStackSize,
                                        [owned, state, wake = std::move(wake)]() {
                                          run_optimize_job(std::move(*owned), *state);
                                          // Runs on the job thread, after the result is stored and
                                          // the lock released, so whoever it wakes can find the
                                          // result in place.
                                          wake();
                                        });
  if (!thread) return std::unexpected(thread.error().message());
  // Nobody joins the thread. The lambda's own shared pointer keeps the state alive until the job
  // ends, even if the window drops its copy first.
  thread->detach();
  return {};
}

namespace {

// Images examined so far, counted from 1, and of how many; never 0 of 0.
std::pair<std::uint64_t, std::uint64_t> image_counts(const engine::OptimizeProgress& progress) noexcept {
  // With a total of 4, done 0 gives 1 of 4 and done 4 is held at 4 of 4; a total of 0 gives 1 of
  // 1.
  const std::uint64_t total = std::max<std::uint64_t>(progress.total, 1);
  return {std::min(progress.done + 1, total), total};
}

}  // namespace

std::string optimize_stage_text(const engine::OptimizeProgress& progress) {
  switch (progress.stage) {
    case 0: return std::string(ui::tr("Optimizing\u2026 removing user data"));
    case 1: {
      const auto [done, total] = image_counts(progress);
      const std::string d = std::to_string(done);
      const std::string t = std::to_string(total);
      return ui::fill_placeholders(ui::tr("Optimizing\u2026 image {d} of {t}"), {{"d", d}, {"t", t}});
    }
    case 2: return std::string(ui::tr("Optimizing\u2026 cleaning up"));
    case 3: return std::string(ui::tr("Optimizing\u2026 merging identical objects"));
    default: return std::string(ui::tr("Optimizing\u2026 writing the copy"));
  }
}

float optimize_stage_fraction(const engine::OptimizeProgress& progress) noexcept {
  switch (progress.stage) {
    case 0: return 0.0F;
    case 1:
      // Without images there is nothing to divide by, so the bar goes straight to the end of this
      // stage's span.
      if (progress.total == 0) return 0.8F;
      // The images fill the bar from 0.05 to 0.8, where stage 2 takes over: 2 of 4 gives 0.05 +
      // 0.375 = 0.425.
      return static_cast<float>(0.05 + 0.75 * static_cast<double>(std::min(progress.done, progress.total)) /
                                           static_cast<double>(progress.total));
    case 2: return 0.8F;
    case 3: return 0.85F;
    default: return 0.9F;
  }
}

std::string optimize_detail_text(const engine::OptimizeOutcome& outcome) {
  const auto counted = [](std::uint64_t n, std::string_view what) {
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
  };
  std::vector<std::string> parts;
  const std::uint64_t images = outcome.report.images_resampled + outcome.report.images_recompressed;
  if (images != 0) parts.push_back(counted(images, "image") + " optimized");
  std::uint64_t items = 0;
  for (const auto& [category, count] : outcome.removed) items += count;
  if (items != 0) parts.push_back(counted(items, "item") + " discarded");
  if (parts.empty()) return {};
  // The leading separator lets the notice append this directly after its closing bracket, and an
  // empty detail leaves no stray punctuation there.
  std::string text = "; " + parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) text += ", " + parts[i];
  return text;
}

std::string size_text(std::uint64_t bytes) {
  char text[64];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1048576) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    // The largest unit, so 2147483648 bytes reads "2048.0 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
  }
  return text;
}

long long smaller_percent(std::uint64_t before, std::uint64_t after) noexcept {
  // Divides as doubles because an unsigned difference would wrap when the copy grew: 1000 to 250
  // gives 75, 1000 to 1200 gives -20.
  const double ratio = static_cast<double>(after) / static_cast<double>(std::max<std::uint64_t>(before, 1));
  return std::llround((1.0 - ratio) * 100.0);
}

std::string optimized_copy_name(std::string_view display_name, std::string_view suffix) {
  const std::size_t dot = display_name.rfind('.');
  // Only the last extension goes: "a.b.pdf" with the suffix "reduced" becomes "a.b (reduced).pdf".
  // A name without a full stop is kept whole.
  const std::string_view stem = dot == std::string_view::npos ? display_name : display_name.substr(0, dot);
  return std::string(stem) + " (" + std::string(suffix) + ").pdf";
}

std::string optimized_copy_notice(std::string_view place, std::uint64_t before, std::uint64_t after,
                                  std::string_view detail) {
  const std::string before_text = size_text(before);
  const std::string after_text = size_text(after);
  const std::string pct = std::to_string(smaller_percent(before, after));
  return ui::fill_placeholders(
      ui::tr("Saved {place}: {before} \u2192 {after} ({pct}% smaller){detail}"),
      {{"place", place}, {"before", before_text}, {"after", after_text}, {"pct", pct}, {"detail", detail}});
}

}  // namespace quirelet::gui
