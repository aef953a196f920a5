#include "quirelet/platform/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_descriptor.hpp"

namespace quirelet::platform {

std::expected<std::vector<std::uint8_t>, std::error_code> read_file(const std::string& path, std::size_t at_most) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return std::unexpected(system_error(errno));
  struct stat info{};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(system_error(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(system_error(EISDIR));
  // A terminal or /dev/zero is no document, and a read of it may never end.
  if (S_ISCHR(info.st_mode)) return std::unexpected(system_error(ENODEV));
  // Read straight into a buffer sized from the file. Once it is full, a small probe read tells
  // whether the file grew meanwhile; only then does the buffer grow, so the bytes are always
  // those of one complete read.
  const std::size_t stated = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  std::vector<std::uint8_t> bytes(std::min(stated, at_most));
  std::size_t filled = 0;
  std::uint8_t probe[1 << 16];
  while (filled < at_most) {
    const bool full = filled == bytes.size();
    std::uint8_t* target = full ? probe : bytes.data() + filled;
    const std::size_t room = full ? std::min(sizeof probe, at_most - filled) : bytes.size() - filled;
    const ssize_t got = ::read(file.fd, target, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    if (got == 0) break;
    if (full) {
      // Grown by doubling, but never past the limit: a source read up to its limit holds no
      // more than the limit and half of it during the last growth.
      if (bytes.capacity() - bytes.size() < static_cast<std::size_t>(got)) {
        const std::size_t wanted = std::max(bytes.size() + static_cast<std::size_t>(got), 2 * bytes.capacity());
        bytes.reserve(std::min(wanted, std::max(at_most, bytes.size() + static_cast<std::size_t>(got))));
      }
      bytes.insert(bytes.end(), probe, probe + got);
    }
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace quirelet::platform
