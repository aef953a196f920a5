#include "quirelet/ui/shell/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>

#include "quirelet/platform/secure_random.hpp"

namespace quirelet::ui::shell {
namespace {

std::string random_hex16() {
  std::array<std::uint8_t, 8> bytes{};
  if (!platform::fill_secure_random(bytes)) {
    // The system source failing leaves the name unique enough through the process's own
    // generator: a collision only means another attempt.
    std::random_device device;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
  }
  std::string hex;
  for (std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    hex += pair;
  }
  return hex;
}

std::string error_text(int code) {
  return std::error_code(code, std::system_category()).message();
}

// Writes all of `bytes` and flushes them to the disk; 0 or the first error.
int write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) != 0 ? errno : 0;
}

// The copy is written without a name first, so a process killed while writing (a large
// document, a full disk ending it) leaves nothing behind in the user's folder; it gets its
// temporary name only once whole. No answer when the file system has no unnamed files (or
// /proc is missing): the caller then writes a named copy from the start.
std::optional<std::expected<void, std::string>> write_unnamed_first(const std::filesystem::path& folder,
                                                                    const std::filesystem::path& target,
                                                                    std::string_view bytes, unsigned mode) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return std::nullopt;
  const int failure = write_all(fd, bytes);
  if (failure != 0) {
    ::close(fd);
    return std::unexpected(target.string() + ": " + error_text(failure));
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::filesystem::path temporary =
        folder / ("." + target.filename().string() + ".quirelet-" + random_hex16() + ".tmp");
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      ::close(fd);
      return std::nullopt;
    }
    int late = ::close(fd) != 0 ? errno : 0;
    if (late == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) late = errno;
    if (late != 0) {
      ::unlink(temporary.c_str());
      return std::unexpected(target.string() + ": " + error_text(late));
    }
    return std::expected<void, std::string>{};
  }
  ::close(fd);
  return std::nullopt;
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                       unsigned mode) {
  if (!target.has_filename()) return std::unexpected(std::string("not a file name"));
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  if (auto unnamed = write_unnamed_first(folder, target, bytes, mode)) return *unnamed;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::filesystem::path temporary =
        folder / ("." + target.filename().string() + ".quirelet-" + random_hex16() + ".tmp");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(temporary.string() + ": " + error_text(errno));
    }
    int failure = write_all(fd, bytes);
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
      ::unlink(temporary.c_str());
      return std::unexpected(target.string() + ": " + error_text(failure));
    }
    return {};
  }
  return std::unexpected(std::string("no free name for the temporary copy of ") + target.string());
}

}  // namespace quirelet::ui::shell
