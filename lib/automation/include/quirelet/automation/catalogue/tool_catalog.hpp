#pragma once
// The tool catalogue: every automation tool with its name, title, description, the JSON Schema
// of its arguments, the window command it mirrors and its read-only and destructive flags. Pure
// data: it runs no tool and checks no argument.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quirelet/automation/json.hpp"

namespace quirelet::automation {

enum class ToolFlags : std::uint8_t { None, ReadOnly, Destructive };

struct ToolSpec {
  std::string_view name;
  std::string_view title;
  std::string_view description;
  Json input_schema;
  std::optional<std::string_view> command;
  bool read_only = false;
  bool destructive = false;
};

inline constexpr std::size_t kToolCount = 140;

// A new list of every entry in catalogue order; each call builds its own schema values.
[[nodiscard]] std::vector<ToolSpec> build_tool_catalog();
// The process-wide list, built on first use under a one-time initialiser and never changed.
[[nodiscard]] const std::vector<ToolSpec>& shared_tool_catalog();
// The first entry with exactly this name (no case folding, no trimming), or null.
[[nodiscard]] const ToolSpec* find_tool_spec(std::string_view name);
// The text of the name before its first "_", or the whole name.
[[nodiscard]] std::string_view tool_category(std::string_view name);

}  // namespace quirelet::automation
