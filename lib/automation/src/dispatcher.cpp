#include "quirelet/automation/dispatcher.hpp"

#include <string>
#include <vector>

#include "quirelet/automation/catalogue/tool_catalog.hpp"
#include "tools/handlers.hpp"

namespace quirelet::automation {
namespace {

ToolHandler find_handler(std::string_view name) {
  for (const HandlerRow& row : handler_table()) {
    if (row.name.size() == name.size() && row.name == name) return row.handler;
  }
  return nullptr;
}

// Required keys whose absence the tool's own reader words for the user ("a stamp (its centre)
// needs `at`"); the generic check leaves them to the handler, which refuses them all the same.
struct KeyWordedByTool {
  std::string_view tool;
  std::string_view key;
};
constexpr KeyWordedByTool kKeysWordedByTheirTool[] = {
    {"stamp_custom", "path"},
    {"stamp_custom", "at"},
    {"fill_sign_add", "at"},
};

bool worded_by_tool(std::string_view tool, std::string_view key) {
  for (const KeyWordedByTool& entry : kKeysWordedByTheirTool)
    if (entry.tool == tool && entry.key == key) return true;
  return false;
}

std::string join_comma_separated(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    if (!joined.empty()) joined += ", ";
    joined += item;
  }
  return joined;
}

std::string property_names(const Json* properties) {
  std::vector<std::string> names;
  if (properties == nullptr) return {};
  for (const auto& [name, schema] : properties->items()) names.push_back(name);
  return join_comma_separated(names);
}

std::expected<void, ToolError> check_keys(const ToolSpec& spec, const Json& args) {
  const Json& schema = spec.input_schema;
  const Json* properties = nullptr;
  if (schema.is_object()) {
    const auto found = schema.find("properties");
    if (found != schema.end() && found->is_object()) properties = &*found;
  }
  for (const auto& [key, value] : args.items()) {
    if (properties == nullptr || !properties->contains(key)) {
      return std::unexpected(ToolError::invalid_argument(std::string(spec.name) + ": unknown argument " + key +
                                                         " (expected: " + property_names(properties) + ")"));
    }
  }
  if (!schema.is_object()) return {};
  const auto required = schema.find("required");
  if (required == schema.end() || !required->is_array()) return {};
  for (const Json& name : *required) {
    if (!name.is_string() || worded_by_tool(spec.name, name.get_ref<const std::string&>())) continue;
    const auto present = args.find(name.get_ref<const std::string&>());
    if (present == args.end() || present->is_null()) {
      return std::unexpected(
          ToolError::invalid_argument(std::string(spec.name) + ": missing argument " + name.get<std::string>()));
    }
  }
  return {};
}

}  // namespace

bool tool_is_available(std::string_view name) {
  return find_handler(name) != nullptr;
}

ToolResult dispatch_tool(ToolSession& session, std::string_view name, Json arguments) {
  if (arguments.is_null()) arguments = Json::object();
  if (!arguments.is_object()) return std::unexpected(ToolError::invalid_argument("arguments must be a JSON object"));
  const ToolSpec* spec = find_tool_spec(name);
  if (spec == nullptr) return std::unexpected(ToolError::UnknownTool{std::string(name)});
  if (auto checked = check_keys(*spec, arguments); !checked) return std::unexpected(std::move(checked.error()));
  const ToolHandler handler = find_handler(name);
  // A catalogue that lists a tool ahead of its handler still has no such tool to run.
  if (handler == nullptr) return std::unexpected(ToolError::UnknownTool{std::string(name)});
  return handler(session, arguments);
}

}  // namespace quirelet::automation
