#pragma once
// What a tool call answers: one or more outputs, or one ToolError.
#include <cstdint>
#include <expected>
#include <variant>
#include <vector>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_error.hpp"

namespace quirelet::automation {

// A rendered picture: a complete PNG file and its size in pixels.
struct ToolImage {
  std::vector<std::uint8_t> png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

using ToolOutput = std::variant<Json, ToolImage>;
using ToolOutputs = std::vector<ToolOutput>;
using ToolResult = std::expected<ToolOutputs, ToolError>;

}  // namespace quirelet::automation
