// Printing lines and moving whole files in and out, with the errors shown to the user.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "cli.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/platform/file_map.hpp"
#include "quirelet/platform/file_read.hpp"
#include "quirelet/platform/file_write.hpp"

namespace quirelet::cli {
namespace {

// The most a source that states no size (a pipe) may give: the largest document read.
constexpr std::size_t kMaxUnsizedInput = std::size_t{1} << 30;

// Lines from several threads never interleave: each is written whole under this lock.
std::mutex& stream_lock() {
  static std::mutex lock;
  return lock;
}

// Writes everything, retrying short writes and interruptions; the errno of a failure.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::string io_context_message(std::string_view context, const std::error_code& error) {
  return std::string(context) + ": " + error.message();
}

CliError io_context_error(std::string_view context, const std::error_code& error) {
  return CliError::message(io_context_message(context, error));
}

CliError path_io_error(const std::filesystem::path& path, const std::error_code& error) {
  return io_context_error(path.string(), error);
}

CliError split_out_dir_error(const std::string& folder, const std::error_code& error) {
  return io_context_error("split: --out-dir " + folder, error);
}

bool CliError::is_broken_pipe() const noexcept {
  const auto* output = std::get_if<Output>(&kind_);
  return output != nullptr && output->error == std::errc::broken_pipe;
}

std::string CliError::describe() const {
  if (const auto* output = std::get_if<Output>(&kind_)) return "stdout: " + output->error.message();
  return std::get<Message>(kind_).text;
}

CommandResult print_line(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  const std::scoped_lock guard(stream_lock());
  if (const int error = write_all(STDOUT_FILENO, line); error != 0) {
    return std::unexpected(CliError::output(std::error_code(error, std::generic_category())));
  }
  return {};
}

void print_error_line(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  const std::scoped_lock guard(stream_lock());
  static_cast<void>(write_all(STDERR_FILENO, line));
}

std::expected<base::SharedBytes, CliError> read_input_file(const std::string& path) {
  // A file that states its size is read whole; a pipe or a system file up to a limit, as it
  // may not end.
  struct stat info{};
  const bool sized = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  auto bytes = platform::read_file(path, sized ? std::numeric_limits<std::size_t>::max() : kMaxUnsizedInput + 1);
  if (!bytes && bytes.error().value() == ENODEV)
    return std::unexpected(CliError::message(path + ": is a device, not a file"));
  if (!bytes)
    return std::unexpected(io_context_error(path, std::error_code(bytes.error().value(), std::generic_category())));
  if (!sized && bytes->size() > kMaxUnsizedInput) {
    return std::unexpected(CliError::message(path + ": the file is larger than 1 GiB"));
  }
  return base::SharedBytes(std::move(*bytes));
}

std::expected<InputFile, CliError> InputFile::open(const std::string& path) {
  InputFile input;
  input.path_ = path;
  auto mapped = platform::MappedFile::open(path);
  // A file that says it is empty is read whole as well: the system's own files (under /proc)
  // report no size and still have bytes.
  if (mapped && !(*mapped)->bytes().empty()) {
    const std::span<const std::uint8_t> bytes = (*mapped)->bytes();
    input.mapping_ = std::move(*mapped);
    input.bytes_ = base::SharedBytes(input.mapping_, bytes);
    return input;
  }
  // Missing files and folders fail as a read of them does; pipes, devices and a full table of
  // mappings are read whole.
  auto bytes = read_input_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  input.bytes_ = std::move(*bytes);
  return input;
}

CommandResult InputFile::unchanged() const {
  if (mapping_ && mapping_->changed())
    return std::unexpected(CliError::message(path_ + ": the file changed while it was read"));
  return {};
}

std::error_code write_whole_file(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces) {
  if (auto written = platform::write_file_atomically(path, pieces); !written) return written.error().error;
  return {};
}

std::error_code write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  return write_whole_file(path, std::span(&bytes, 1));
}

CommandResult write_output_file(const std::string& path, std::span<const std::span<const std::uint8_t>> pieces) {
  // The code's own text: the writer's refusals (a read-only file) are not system errors.
  if (const std::error_code error = write_whole_file(path, pieces))
    return std::unexpected(io_context_error(path, error));
  return {};
}

CommandResult write_output_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  return write_output_file(path, std::span(&bytes, 1));
}

}  // namespace quirelet::cli
