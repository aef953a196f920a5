#pragma once
// How many logical processors this process may run on.
#include <cstdint>

namespace quirelet::platform {

// The processors in the calling thread's affinity mask, which a container or `taskset` may
// narrow below the machine's total; 0 when the mask cannot be read, so callers pick their own
// fallback.
[[nodiscard]] std::uint32_t logical_processor_count() noexcept;

}  // namespace quirelet::platform
