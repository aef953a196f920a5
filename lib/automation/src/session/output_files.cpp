#include "quirelet/automation/session/output_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::automation {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kPrefixLimit = 128;
constexpr int kAttempts = 16;

ToolError failed(const fs::path& path, const std::string& error) {
  return ToolError::failure(convert_path_to_text(path) + ": " + error);
}

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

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

std::string random_suffix(std::random_device& source) {
  const std::uint64_t value = (static_cast<std::uint64_t>(source()) << 32) ^ source();
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

bool write_all(int descriptor, std::span<const std::uint8_t> bytes, std::string& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error = errno_text(errno);
      return false;
    }
    if (written == 0) {
      error = "failed to write whole buffer";
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

ToolError already_exists(const fs::path& target) {
  return ToolError::invalid(convert_path_to_text(target) + " already exists");
}

// Gives the finished temporary file the target's name only when no file has it: link() fails
// with EEXIST instead of replacing, even when another process creates the target meanwhile.
std::expected<void, ToolError> link_new(const fs::path& temporary, const fs::path& target) {
  std::error_code error;
  if (::link(temporary.c_str(), target.c_str()) != 0) {
    int cause = errno;
    // Some file systems have no hard links; renaming without replacing is as safe there.
    if (cause == EPERM || cause == EOPNOTSUPP) {
      if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {};
      cause = errno;
    }
    fs::remove(temporary, error);
    if (cause == EEXIST) return std::unexpected(already_exists(target));
    return std::unexpected(failed(target, errno_text(cause)));
  }
  fs::remove(temporary, error);
  return {};
}

}  // namespace

std::expected<void, ToolError> atomic_write(const fs::path& target, std::span<const std::uint8_t> bytes,
                                            WriteMode mode) {
  std::error_code error;
  if (fs::is_directory(target, error)) return std::unexpected(failed(target, "is a folder, not a file"));
  if (!mode.replace && fs::exists(fs::symlink_status(target, error))) return std::unexpected(already_exists(target));
  const fs::path last = target.filename();
  if (last.empty() || last == "." || last == "..") return std::unexpected(failed(target, "not a file path"));
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  fs::create_directories(folder, error);
  if (error) return std::unexpected(failed(folder, error.message()));

  const std::string prefix = name_prefix(convert_path_to_text(last));
  std::random_device source;
  fs::path temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < kAttempts && descriptor < 0; ++attempt) {
    temporary = folder / ("." + prefix + "." + random_suffix(source) + ".quirelet-tmp");
    descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode.permissions));
    if (descriptor >= 0) break;
    struct stat info{};
    const bool taken = errno == EEXIST || (errno == EACCES && ::lstat(temporary.c_str(), &info) == 0);
    if (!taken) return std::unexpected(failed(folder, errno_text(errno)));
  }
  if (descriptor < 0) return std::unexpected(failed(folder, "every temporary file name tried is taken"));

  std::string write_error;
  const bool written = write_all(descriptor, bytes, write_error);
  ::close(descriptor);
  if (!written) {
    fs::remove(temporary, error);
    return std::unexpected(failed(temporary, write_error));
  }
  if (!mode.replace) return link_new(temporary, target);
  fs::rename(temporary, target, error);
  if (error) {
    const std::string message = error.message();
    fs::remove(temporary, error);
    return std::unexpected(failed(target, message));
  }
  return {};
}

fs::path join_sanitized_file_name(const fs::path& folder, std::string_view name) {
  std::string clean;
  base::for_each_code_point(name, [&](char32_t c) {
    if (c == U'/' || c == U':' || c == U'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      clean += '_';
    } else {
      base::append_utf8(clean, c);
    }
  });
  if (clean.find_first_not_of('.') == std::string::npos) clean.insert(0, "_");
  return folder / clean;
}

std::expected<fs::path, ToolError> prepare_output_folder(const ToolSession& session, std::string_view given) {
  auto folder = resolve_tool_path(session, given, true);
  if (!folder) return std::unexpected(folder.error());
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) return std::unexpected(ToolError::from_io_error(*folder, error));
  return folder;
}

}  // namespace quirelet::automation
