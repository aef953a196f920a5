#include "abandoned_copies.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "file_descriptor.hpp"

namespace quirelet::platform {
namespace {

constexpr std::size_t kDigits = 16;

bool lower_hex(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_copy_name(std::string_view name, const CopyNameParts& parts) {
  return name.size() == parts.before.size() + kDigits + parts.after.size() && name.starts_with(parts.before) &&
         name.ends_with(parts.after) && lower_hex(name.substr(parts.before.size(), kDigits));
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class Folder {
 public:
  explicit Folder(const std::filesystem::path& path) : dir_(::opendir(path.c_str())) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  [[nodiscard]] DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// Opened for writing where allowed: a file system that lends its locks from the server (NFS)
// gives an exclusive lock only on a file open for writing.
int open_copy(int folder, const char* name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::openat(folder, name, O_RDWR | kFlags);
  return fd >= 0 ? fd : ::openat(folder, name, O_RDONLY | kFlags);
}

void remove_if_abandoned(int folder, const char* name) {
  struct stat found{};
  if (::fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(found.st_mode) || found.st_uid != ::geteuid()) return;
  const FileDescriptor copy(open_copy(folder, name));
  if (copy.fd < 0) return;
  // A live writer holds its copy; so does a cleaner of another write at this moment.
  if (::flock(copy.fd, LOCK_EX | LOCK_NB) != 0) return;
  // Still the file looked at, under the same name: only then is it this copy that goes.
  struct stat opened{};
  struct stat named{};
  if (::fstat(copy.fd, &opened) != 0 || !same_file(opened, found)) return;
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(named, opened)) return;
  ::unlinkat(folder, name, 0);
}

}  // namespace

void hold_copy(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool copy_still_named(int fd) {
  struct stat info{};
  return ::fstat(fd, &info) != 0 || info.st_nlink > 0;
}

void remove_abandoned_copies(const std::filesystem::path& folder, const std::filesystem::path& target) {
  const CopyNameParts forms[] = {copy_name_parts(target, CopyName::Tool), copy_name_parts(target, CopyName::Window),
                                 copy_name_parts(target, CopyName::Control)};
  const Folder listing(folder);
  if (listing.get() == nullptr) return;
  const int fd = ::dirfd(listing.get());
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (std::ranges::any_of(forms, [&](const CopyNameParts& form) { return is_copy_name(name, form); }))
      remove_if_abandoned(fd, entry->d_name);
  }
}

}  // namespace quirelet::platform
