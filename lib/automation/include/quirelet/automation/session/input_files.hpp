#pragma once
// Reading the files tools take in: whole, with a failure named by the path.
#include <expected>
#include <filesystem>

#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::automation {

// The file's bytes, or Failed "{path}: {error}" with the file system's message.
[[nodiscard]] std::expected<base::SharedBytes, ToolError> read_whole_file(const std::filesystem::path& path);

}  // namespace quirelet::automation
