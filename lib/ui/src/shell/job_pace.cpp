/*
 * Reads a pace in seconds from the environment and cuts it to whole milliseconds; unset, malformed
 * or out-of-range text gives zero.
 */
#include "quirelet/ui/shell/job_pace.hpp"

#include <cstdlib>

namespace quirelet::ui::shell {

std::chrono::milliseconds job_pace_from_environment() {
  const char* text = std::getenv("QUIRELET_JOB_STEP_SECONDS");
  if (text == nullptr) return std::chrono::milliseconds{0};
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  // Written as a negated range so that NaN fails too.
  if (end == text || *end != '\0' || !(seconds >= 0.001 && seconds <= 10)) return std::chrono::milliseconds{0};
  return std::chrono::milliseconds{static_cast<long long>(seconds * 1000)};
}

}  // namespace quirelet::ui::shell
