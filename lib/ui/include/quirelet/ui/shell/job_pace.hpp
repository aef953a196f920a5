#pragma once

#include <chrono>

namespace quirelet::ui::shell {

// The pace of `QUIRELET_JOB_STEP_SECONDS` (0.001 to 10 seconds), zero when unset or unusable: the
// optimizer and page recognition wait that long after each step.
[[nodiscard]] std::chrono::milliseconds job_pace_from_environment();

}  // namespace quirelet::ui::shell
