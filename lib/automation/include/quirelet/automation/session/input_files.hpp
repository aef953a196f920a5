#pragma once
// Reading the files tools take as input, whole, into one shared buffer.
#include <expected>
#include <filesystem>

#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::automation {

// The whole file, or "{path}: {reason}".
[[nodiscard]] std::expected<base::SharedBytes, ToolError> read_whole_file(const std::filesystem::path& path);

}  // namespace quirelet::automation
