#include "quirelet/platform/file_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "abandoned_copies.hpp"
#include "file_descriptor.hpp"
#include "quirelet/base/siphash.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/secure_random.hpp"

namespace quirelet::platform {
namespace fs = std::filesystem;
namespace {

using Pieces = std::span<const std::span<const std::uint8_t>>;

// Keeps the copy's name within the file system's 255 bytes for any target name.
constexpr std::size_t kPrefixLimit = 128;
constexpr int kAttempts = 16;

// What write_pieces returns for a write that took no bytes: no errno says that.
constexpr int kWroteNothing = -1;

// A failure with a text of its own that compares equal to the system error of the same kind.
class TextCategory final : public std::error_category {
 public:
  constexpr TextCategory(const char* name, const char* text, std::errc kind) noexcept
      : name_(name), text_(text), kind_(kind) {}
  [[nodiscard]] const char* name() const noexcept override { return name_; }
  [[nodiscard]] std::string message(int) const override { return text_; }
  [[nodiscard]] std::error_condition default_error_condition(int) const noexcept override {
    return std::make_error_condition(kind_);
  }

 private:
  const char* name_;
  const char* text_;
  std::errc kind_;
};

// A write that took no bytes, of the kind "input/output error".
constinit const TextCategory kWroteNothingCategory{"short write", "failed to write whole buffer", std::errc::io_error};
// Says which of the "already exists" failures it was: the target's name is free, only the copy
// found no name of its own.
constinit const TextCategory kTemporaryNamesCategory{"temporary names", "every temporary file name tried is taken",
                                                     std::errc::file_exists};
// A file the user may not write: replacing it through a copy would go around the permission
// that cp and the user's editors respect. Of the kind "permission denied".
constinit const TextCategory kReadOnlyCategory{"read-only file", "the file is read-only", std::errc::permission_denied};

std::unexpected<FileWriteError> failed(const fs::path& path, int code) {
  if (code == kWroteNothing) return std::unexpected(FileWriteError{path, std::error_code(1, kWroteNothingCategory)});
  return std::unexpected(FileWriteError{path, system_error(code)});
}

// What a replaced file passes on to its copy.
struct KeptFile {
  mode_t mode;
  uid_t owner;
  gid_t group;
};

// The tools' and the control file's copies take fresh bytes of the system's random source.
std::uint64_t random_number() {
  std::array<std::uint8_t, 8> bytes{};
  if (!fill_secure_random(bytes)) {
    // Without the system's source the process's own generator still makes a collision rare, and
    // a collision only costs another attempt.
    std::random_device device;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
  }
  std::uint64_t number = 0;
  for (const std::uint8_t b : bytes) number = (number << 8) | b;
  return number;
}

std::string hex16(std::uint64_t number) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(number));
  return digits;
}

CopyNameKeys& thread_copy_keys() {
  thread_local std::optional<CopyNameKeys> keys;
  if (!keys) {
    std::array<std::uint8_t, 16> bytes{};
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
    if (fill_secure_random(bytes)) {
      for (int i = 0; i < 8; ++i) k0 |= std::uint64_t(bytes[i]) << (8 * i);
      for (int i = 0; i < 8; ++i) k1 |= std::uint64_t(bytes[8 + i]) << (8 * i);
    } else {
      k0 = random_number();
      k1 = random_number();
    }
    keys = CopyNameKeys{k0, k1};
  }
  return *keys;
}

// The digits one write gives its copies: the window's from its keys and the attempt number,
// the others fresh for every attempt.
struct CopyDigits {
  std::optional<CopyNameKeys> keys;
  [[nodiscard]] std::string operator()(int attempt) const {
    return keys ? window_copy_digits(*keys, static_cast<std::uint64_t>(attempt)) : hex16(random_number());
  }
};

// The longest leading run of whole UTF-8 characters within the limit.
std::string name_prefix(const std::string& name) {
  std::size_t end = 0;
  while (end < name.size()) {
    std::size_t next = end + 1;
    while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
    if (next > kPrefixLimit) break;
    end = next;
  }
  return name.substr(0, end);
}

fs::path temporary_name(const fs::path& folder, const fs::path& target, CopyName form, const CopyDigits& digits,
                        int attempt) {
  return folder / copy_file_name(target, form, digits(attempt));
}

// 0, the errno of the first failed write, or kWroteNothing.
int write_pieces(int fd, Pieces pieces) {
  for (const auto piece : pieces) {
    std::size_t done = 0;
    while (done < piece.size()) {
      const ssize_t written = ::write(fd, piece.data() + done, piece.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return errno;
      if (written == 0) return kWroteNothing;
      done += static_cast<std::size_t>(written);
    }
  }
  return 0;
}

// The replaced file's owner and group, where the system lets the writer give them: root keeps
// both, a user the group when they belong to it. Otherwise the copy stays the writer's, as a
// file an editor saves does.
void keep_owner(int fd, const KeptFile& kept) {
  if (::fchown(fd, kept.owner, kept.group) == 0 || errno != EPERM) return;
  static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), kept.group));
}

// Writes the copy whole, gives it the replaced file's owner and permissions (in that order: a
// change of owner may clear permission bits) and flushes it to the disk: a rename of a copy
// still in the cache could leave an empty file after a power cut.
int fill_copy(int fd, Pieces pieces, const std::optional<KeptFile>& kept) {
  if (const int error = write_pieces(fd, pieces); error != 0) return error;
  if (kept) {
    keep_owner(fd, *kept);
    if (::fchmod(fd, kept->mode) != 0) return errno;
  }
  return ::fsync(fd) != 0 ? errno : 0;
}

// The rename itself reaches the disk with the folder's entry; a failure here loses nothing that
// was there before, so it is not reported.
void flush_folder(const fs::path& folder) {
  const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd >= 0) static_cast<void>(::fsync(directory.fd));
}

// Without replacing, the copy takes the target's name only while no file has it, even when
// another process creates the target meanwhile; a file system that cannot rename that way gets
// a hard link, which refuses an existing name just the same.
int rename_keeping(const fs::path& temporary, const fs::path& target) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(temporary.c_str(), target.c_str()) != 0) return errno;
  ::unlink(temporary.c_str());
  return 0;
}

std::expected<void, FileWriteError> replace_with(const fs::path& temporary, const fs::path& target,
                                                 ExistingFile existing) {
  const int error = existing == ExistingFile::Replace ? (::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno)
                                                      : rename_keeping(temporary, target);
  if (error != 0) {
    ::unlink(temporary.c_str());
    return failed(target, error);
  }
  return {};
}

// A copy without a name first; no answer when the file system has none (or /proc is missing to
// give it a name) or when the copy could not be written, and the caller writes a named copy from
// the start instead.
std::optional<std::expected<void, FileWriteError>> write_unnamed_first(const fs::path& folder, const fs::path& target,
                                                                       Pieces pieces, unsigned mode,
                                                                       const std::optional<KeptFile>& kept,
                                                                       ExistingFile existing, CopyName naming,
                                                                       const CopyDigits& digits) {
  FileDescriptor copy(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode)));
  if (copy.fd < 0) return std::nullopt;
  // Held from before the copy has a name until after it took the target's: no other write of
  // the target ever takes it for one left behind.
  hold_copy(copy.fd);
  // A failure is reported by the named copy the caller then writes, whose path says which file
  // could not be written.
  if (fill_copy(copy.fd, pieces, kept) != 0) return std::nullopt;
  const std::string self = "/proc/self/fd/" + std::to_string(copy.fd);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const fs::path temporary = temporary_name(folder, target, naming, digits, attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    return replace_with(temporary, target, existing);
  }
  return std::nullopt;
}

std::expected<void, FileWriteError> write_named_copy(const fs::path& folder, const fs::path& target, Pieces pieces,
                                                     unsigned mode, const std::optional<KeptFile>& kept,
                                                     ExistingFile existing, CopyName naming, const CopyDigits& digits) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const fs::path temporary = temporary_name(folder, target, naming, digits, attempt);
    const FileDescriptor copy(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode)));
    if (copy.fd < 0) {
      // Kept before the look at the name, which sets errno itself when nothing is there.
      const int error = errno;
      struct stat info{};
      const bool taken = error == EEXIST || (error == EACCES && ::lstat(temporary.c_str(), &info) == 0);
      if (taken) continue;
      return failed(folder, error);
    }
    hold_copy(copy.fd);
    if (!copy_still_named(copy.fd)) continue;
    if (const int error = fill_copy(copy.fd, pieces, kept); error != 0) {
      ::unlink(temporary.c_str());
      return failed(temporary, error);
    }
    // Renamed while still held; the copy was flushed whole, so closing it has nothing to report.
    return replace_with(temporary, target, existing);
  }
  return std::unexpected(FileWriteError{folder, temporary_names_taken()});
}

std::expected<void, FileWriteError> write_in_place(const fs::path& target, Pieces pieces) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return failed(target, errno);
  int error = write_pieces(fd, pieces);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return failed(target, error);
  return {};
}

// The file a symbolic link names; the path itself otherwise, also for a link that names
// nothing yet (the new file then replaces the link).
fs::path followed(const fs::path& target) {
  std::error_code error;
  if (!fs::is_symlink(target, error)) return target;
  fs::path real = fs::canonical(target, error);
  return error ? target : real;
}

// Asked of the user the process acts for, as cp and editors ask it. The system lets root write
// any file, so for root a file that grants writing to nobody counts as read-only too: someone
// marked it so on purpose, and a save that replaced it would undo that without a word.
bool may_write(const fs::path& target, mode_t mode) {
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) return false;
  return ::geteuid() != 0 || (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

std::error_code temporary_names_taken() noexcept {
  return {1, kTemporaryNamesCategory};
}

std::error_code file_read_only() noexcept {
  return {1, kReadOnlyCategory};
}

CopyNameParts copy_name_parts(const fs::path& target, CopyName form) {
  std::string name = target.filename().string();
  if (form == CopyName::Tool) return {"." + name_prefix(name) + ".", ".quirelet-tmp"};
  if (form == CopyName::Control) return {"." + name_prefix(name) + ".", ".tmp"};
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  if (name.empty() || !base::is_valid_utf8(bytes)) name = "save";
  return {"." + name_prefix(name) + ".quirelet-", ".tmp"};
}

CopyNameKeys next_window_copy_keys() {
  return thread_copy_keys();
}

std::string window_copy_digits(CopyNameKeys keys, std::uint64_t attempt) {
  std::array<std::uint8_t, 8> number{};
  for (int i = 0; i < 8; ++i) number[i] = static_cast<std::uint8_t>(attempt >> (8 * i));
  return hex16(base::siphash13(keys.k0, keys.k1, number));
}

std::string copy_file_name(const fs::path& target, CopyName form, std::string_view hex) {
  const CopyNameParts parts = copy_name_parts(target, form);
  return parts.before + std::string(hex) + parts.after;
}

std::expected<void, FileWriteError> write_file_atomically(const fs::path& given, Pieces pieces, unsigned mode,
                                                          ExistingFile existing, CopyName naming) {
  struct stat info{};
  if (existing == ExistingFile::Keep && ::lstat(given.c_str(), &info) == 0) return failed(given, EEXIST);
  const fs::path target = followed(given);
  if (!target.has_filename()) return failed(given, EISDIR);
  std::optional<KeptFile> kept;
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return failed(given, EISDIR);
    if (!S_ISREG(info.st_mode)) return write_in_place(target, pieces);
    if (!may_write(target, info.st_mode)) return std::unexpected(FileWriteError{given, file_read_only()});
    kept = KeptFile{static_cast<mode_t>(info.st_mode & 0777 & mode), info.st_uid, info.st_gid};
  }
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  remove_abandoned_copies(folder, target);
  CopyDigits digits;
  if (naming == CopyName::Window) {
    CopyNameKeys& keys = thread_copy_keys();
    digits.keys = keys;
    ++keys.k0;
  }
  auto written = write_unnamed_first(folder, target, pieces, mode, kept, existing, naming, digits);
  if (!written) written = write_named_copy(folder, target, pieces, mode, kept, existing, naming, digits);
  if (*written) flush_folder(folder);
  return *written;
}

std::expected<void, FileWriteError> write_file_atomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                                                          unsigned mode, ExistingFile existing, CopyName naming) {
  return write_file_atomically(target, std::span(&bytes, 1), mode, existing, naming);
}

std::expected<void, FileWriteError> refuse_read_only(const fs::path& target) {
  struct stat info{};
  if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  if (!may_write(target, info.st_mode)) return std::unexpected(FileWriteError{target, file_read_only()});
  return {};
}

std::expected<void, FileWriteError> write_file_unflushed(const fs::path& path, std::span<const std::uint8_t> bytes,
                                                         unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return failed(path, errno);
  int error = write_pieces(fd, std::span(&bytes, 1));
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return failed(path, error);
  }
  return {};
}

std::expected<void, FileWriteError> flush_file_system(const fs::path& folder) {
  const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd < 0) return failed(folder, errno);
  if (::syncfs(directory.fd) != 0) return failed(folder, errno);
  return {};
}

}  // namespace quirelet::platform
