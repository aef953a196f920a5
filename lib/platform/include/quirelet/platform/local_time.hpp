#pragma once
// The system clock as the engine reads it: UTC with sub-second precision, and the local time
// zone's offset from UTC.
#include <cstdint>

namespace quirelet::platform {

struct PreciseTime {
  std::int64_t seconds = 0;       // since 1970-01-01 00:00:00 UTC; negative before
  std::uint32_t nanoseconds = 0;  // within that second
};

[[nodiscard]] PreciseTime precise_utc_now() noexcept;
// Seconds east of UTC of the local time zone at the instant `utc_seconds`; 0 when unknown.
[[nodiscard]] std::int64_t local_utc_offset(std::int64_t utc_seconds) noexcept;

}  // namespace quirelet::platform
