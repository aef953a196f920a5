#include "quirelet/automation/catalogue/tool_catalog.hpp"

#include "catalogue_entries.hpp"

namespace quirelet::automation {

std::vector<ToolSpec> build_tool_catalog() {
  const SharedResultPair shared{
      Json{{"type", "string"},
           {"description", "File to write. Omit to open the result as a new unsaved document instead."}},
      Json{{"type", "boolean"},
           {"description", "Also open the result as a new document (default: only when out is omitted)."}}};
  std::vector<ToolSpec> list;
  list.reserve(kToolCount);
  append_documents_entries(list, shared);
  append_markup_entries(list, shared);
  append_workflows_entries(list, shared);
  return list;
}

const std::vector<ToolSpec>& shared_tool_catalog() {
  // Built by the first caller; concurrent first callers wait. Never freed, so readers hold
  // references for the life of the process without locking.
  static const std::vector<ToolSpec>* const catalog = new std::vector<ToolSpec>(build_tool_catalog());
  return *catalog;
}

const ToolSpec* find_tool_spec(std::string_view name) {
  for (const ToolSpec& spec : shared_tool_catalog()) {
    if (spec.name.size() == name.size() && spec.name == name) return &spec;
  }
  return nullptr;
}

std::string_view tool_category(std::string_view name) {
  return name.substr(0, name.find('_'));
}

}  // namespace quirelet::automation
