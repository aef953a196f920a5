#pragma once
// Keeping tool paths inside the session's root folder. Every tool that takes a file or folder
// path turns it into the path it uses through resolve_tool_path, before touching the disk.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/automation/session/tool_error.hpp"

namespace quirelet::automation {

struct ToolSession;

// The path a tool uses for the argument `text`. Without a root folder the text as written.
// With one, the canonical path inside the root, or "{text} is outside the allowed directory
// {root}"; an input (`may_be_missing` false) that does not exist gives "{text}: {error}".
// Missing tail components of an output are kept as written, below the canonical existing part.
[[nodiscard]] std::expected<std::filesystem::path, ToolError> resolve_tool_path(const ToolSession& session,
                                                                                std::string_view text,
                                                                                bool may_be_missing);
// The same check against an explicit root (canonical, or none).
[[nodiscard]] std::expected<std::filesystem::path, ToolError> resolve_path_in_root(
    const std::optional<std::filesystem::path>& root, std::string_view text, bool may_be_missing);

// "unc\server\share", "device\name\", "verbatim\name\" (lower-cased) for a path with such a
// prefix; none for a drive letter or no prefix, which is every path on this platform.
[[nodiscard]] std::optional<std::string> path_volume_key(const std::filesystem::path& path);

[[nodiscard]] ToolError outside_root_error(const std::filesystem::path& root, std::string_view text);

// The path as UTF-8, invalid sequences replaced by U+FFFD.
[[nodiscard]] std::string convert_path_to_text(const std::filesystem::path& path);

}  // namespace quirelet::automation
