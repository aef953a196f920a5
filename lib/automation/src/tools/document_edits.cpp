#include "document_edits.hpp"

#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {

std::expected<Json, ToolError> deliver_new_document(ToolSession& session, const Json& args, base::SharedBytes bytes,
                                                    const std::string& name) {
  const Json* out = find_arg(args, "out");
  if (out != nullptr && !out->is_string()) return std::unexpected(ToolError::invalid("out must be a string"));
  const auto open = get_bool_arg(args, "open");
  if (!open) return std::unexpected(open.error());
  std::optional<std::filesystem::path> target;
  if (out != nullptr) {
    auto resolved = resolve_tool_path(session, out->get_ref<const std::string&>(), true);
    if (!resolved) return std::unexpected(resolved.error());
    target = std::move(*resolved);
  }
  Json result{{"bytes", bytes.size()}};
  if (target) {
    if (auto written = atomic_write(*target, std::span(bytes.data(), bytes.size())); !written) {
      return std::unexpected(written.error());
    }
    result["path"] = convert_path_to_text(*target);
  }
  if (open->value_or(!target)) {
    const auto id = engine::open_session_guarded(session.engine, name, std::nullopt, std::move(bytes), std::nullopt);
    if (!id) return std::unexpected(ToolError::from_open_error(id.error()));
    const engine::DocumentSession* opened = session.engine.find(*id);
    if (opened == nullptr) return std::unexpected(ToolError::failure("the document vanished"));
    result["document"] = summarize_document(*opened);
  }
  return result;
}

}  // namespace quirelet::automation
