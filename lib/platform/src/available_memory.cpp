#include "quirelet/platform/available_memory.hpp"

#include <fstream>
#include <string>

namespace quirelet::platform {

std::optional<std::uint64_t> available_memory_bytes() {
  // The kernel's own estimate counts reclaimable caches, which free memory alone leaves out.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes) {
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return kilobytes * 1024;
  }
  return std::nullopt;
}

}  // namespace quirelet::platform
