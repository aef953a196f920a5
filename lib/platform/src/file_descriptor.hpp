#pragma once
// What the file readers of this layer share: a descriptor closed when it goes out of scope, and
// the error code of a failed system call.
#include <unistd.h>

#include <system_error>

namespace quirelet::platform {

struct FileDescriptor {
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

inline std::error_code system_error(int code) {
  return {code, std::generic_category()};
}

}  // namespace quirelet::platform
