#pragma once
// The automation session of `run` and `mcp`, with the root folder of `--root`.
#include <expected>
#include <optional>
#include <string>

#include "cli.hpp"
#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::cli {

// A new session; with `--root DIR` its root is DIR made canonical, which must be a folder:
// "--root {dir}: {error}" or "--root {dir}: the root must be a folder" otherwise.
[[nodiscard]] std::expected<automation::ToolSession, CliError> build_session_from_args(Words words);
// The same for the `--root` value already read; none gives a session without a root.
[[nodiscard]] std::expected<automation::ToolSession, CliError> build_session_with_root(
    const std::optional<std::string>& dir);

}  // namespace quirelet::cli
