#pragma once
// What the MCP tool list shows for each tool, the two meta-tools of the compact list, and the
// search over the catalogue that `tool_search` answers.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/automation/catalogue/tool_catalog.hpp"
#include "quirelet/automation/json.hpp"

namespace quirelet::automation {

[[nodiscard]] Json mcp_tool_descriptor(const ToolSpec& spec);
// `tool_search`, then `tool_call`.
[[nodiscard]] Json meta_tool_descriptors();

// The argument names of the two meta-tools, in the order their messages list them.
[[nodiscard]] std::span<const std::string> tool_search_keys();
[[nodiscard]] std::span<const std::string> tool_call_keys();

// Nothing when every key of an object argument is allowed; else "{tool}: unknown argument {key}
// (expected: {allowed})" for the first offending key in byte order. Non-objects pass.
[[nodiscard]] std::optional<std::string> check_argument_keys(std::string_view tool, const Json& arguments,
                                                             std::span<const std::string> allowed);

// The description up to its first sentence end, not counting the periods of "e.g." and "i.e.".
[[nodiscard]] std::string_view first_sentence(std::string_view description);
// Full Unicode lower case, the same in every process locale.
[[nodiscard]] std::string unicode_lower(std::string_view text);

// The catalogue tools that pass a category filter and contain every query word, one short
// record each, in catalogue order.
class ToolSearchIter {
 public:
  ToolSearchIter(std::span<const ToolSpec> catalog, const std::optional<std::string>& category,
                 std::span<const std::string> words)
      : catalog_(catalog), category_(category), words_(words) {}
  [[nodiscard]] std::optional<Json> next();

 private:
  std::span<const ToolSpec> catalog_;
  const std::optional<std::string>& category_;
  std::span<const std::string> words_;
  std::size_t position_ = 0;
};

// The listing ({categories, count, tools}) or one tool in full ({tool}), or an error text.
[[nodiscard]] std::expected<Json, std::string> tool_search(const Json& arguments);
// The inner tool's name and its arguments (null when none were given), or an error text.
[[nodiscard]] std::expected<std::pair<std::string, Json>, std::string> parse_tool_call_arguments(const Json& arguments);

}  // namespace quirelet::automation
