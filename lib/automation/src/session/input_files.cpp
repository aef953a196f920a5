#include "quirelet/automation/session/input_files.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

namespace quirelet::automation {

std::expected<base::SharedBytes, ToolError> read_whole_file(const std::filesystem::path& path) {
  // A folder opens as a stream on this platform and then fails inside the read with an
  // exception; it is refused before that.
  std::error_code status;
  if (std::filesystem::is_directory(path, status)) {
    return std::unexpected(ToolError::from_io_error(path, std::make_error_code(std::errc::is_a_directory)));
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(ToolError::from_io_error(path, std::error_code(errno, std::generic_category())));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::unexpected(ToolError::from_io_error(path, std::make_error_code(std::errc::io_error)));
  return base::SharedBytes(std::move(bytes));
}

}  // namespace quirelet::automation
