#pragma once
// The pieces the catalogue list is assembled from: one appender per stretch of the list.
#include <optional>
#include <string_view>
#include <vector>

#include "quirelet/automation/catalogue/tool_catalog.hpp"

namespace quirelet::automation {

// `out` and `open` of the tools that write their result to a file or open it as a new document;
// built once per list and copied into each of those entries.
struct SharedResultPair {
  Json out;
  Json open;
};

[[nodiscard]] inline ToolSpec entry(std::string_view name, std::string_view title, std::string_view description,
                                    Json schema, std::optional<std::string_view> command, ToolFlags flags) {
  return ToolSpec{name,
                  title,
                  description,
                  std::move(schema),
                  command,
                  flags == ToolFlags::ReadOnly,
                  flags == ToolFlags::Destructive};
}

void append_documents_entries(std::vector<ToolSpec>& list, const SharedResultPair& shared);
void append_markup_entries(std::vector<ToolSpec>& list, const SharedResultPair& shared);
void append_workflows_entries(std::vector<ToolSpec>& list, const SharedResultPair& shared);

}  // namespace quirelet::automation
