/*
 * Reads the real-time clock to the nanosecond and finds the local zone's offset from UTC at a
 * given instant; a failed call yields a default value or 0.
 */
#include "quirelet/platform/local_time.hpp"

#include <ctime>

namespace quirelet::platform {

PreciseTime precise_utc_now() noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return {};
  return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
}

std::int64_t local_utc_offset(std::int64_t utc_seconds) noexcept {
  const auto instant = static_cast<std::time_t>(utc_seconds);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  // Seconds east of UTC, daylight saving included: UTC+2 gives 7200.
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace quirelet::platform
