#include "quirelet/platform/processor_count.hpp"

#include <sched.h>

#include <cerrno>

namespace quirelet::platform {

std::uint32_t logical_processor_count() noexcept {
  // Machines with more processors than a fixed cpu_set_t holds need a larger mask; grow it
  // until the kernel accepts it.
  for (int capacity = 1024; capacity <= 1 << 16; capacity *= 2) {
    cpu_set_t* set = CPU_ALLOC(capacity);
    if (set == nullptr) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(capacity);
    CPU_ZERO_S(bytes, set);
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return static_cast<std::uint32_t>(count);
    if (errno != EINVAL) return 0;
  }
  return 0;
}

}  // namespace quirelet::platform
