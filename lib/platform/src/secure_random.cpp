#include "quirelet/platform/secure_random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace quirelet::platform {

std::expected<void, std::string> fill_secure_random(std::span<std::uint8_t> out) noexcept {
  std::size_t done = 0;
  while (done < out.size()) {
    // getrandom blocks until the kernel's pool is initialised and may return fewer bytes for
    // large requests or when a signal arrives.
    const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      try {
        return std::unexpected(std::string(std::strerror(errno)));
      } catch (...) {
        return std::unexpected(std::string());
      }
    }
    done += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace quirelet::platform
