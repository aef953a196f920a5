#pragma once
// Reading a file a tool was given (a document to open, a file to attach) whole.
#include <expected>
#include <filesystem>

#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::automation {

// The file's bytes, or "{path}: {error}".
[[nodiscard]] std::expected<base::SharedBytes, ToolError> read_whole_file(const std::filesystem::path& path);

}  // namespace quirelet::automation
