/*
 * Reads a whole file into shared bytes, and turns a failed read into a tool error that carries the
 * path.
 */
#include "quirelet/automation/session/input_files.hpp"

#include "quirelet/platform/file_read.hpp"

namespace quirelet::automation {

std::expected<base::SharedBytes, ToolError> read_whole_file(const std::filesystem::path& path) {
  auto bytes = platform::read_file(path.string());
  if (!bytes) return std::unexpected(ToolError::from_io_error(path, bytes.error()));
  return base::SharedBytes(std::move(*bytes));
}

}  // namespace quirelet::automation
