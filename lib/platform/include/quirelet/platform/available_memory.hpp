#pragma once
// How much memory the system could give this process now without swapping.
#include <cstdint>
#include <optional>

namespace quirelet::platform {

// The system's estimate of the memory available for new allocations, in bytes; none when it
// cannot be read.
[[nodiscard]] std::optional<std::uint64_t> available_memory_bytes();

}  // namespace quirelet::platform
