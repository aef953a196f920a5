/*
 * Delivers finished PDF bytes in two optional steps sharing one result object: first the write to
 * `out`, then the opening in the session's engine. The `open` flag links them, since a successful
 * write turns off the default opening and an explicit `open` argument overrides either state. A
 * failure in the second step does not undo the first.
 */
#include "new_document_delivery.hpp"

#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {

std::expected<Json, ToolError> deliver_new_document(ToolSession& session, const Json& args, std::string name,
                                                    base::SharedBytes bytes) {
  // The size is taken here because `bytes` is moved into the engine further down.
  Json result{{"bytes", bytes.size()}};
  bool open = true;
  if (const Json* out = find_arg(args, "out")) {
    if (!out->is_string()) return std::unexpected(ToolError::invalid_argument("out must be a string"));
    const auto target = resolve_tool_path(session, out->get_ref<const std::string&>(), true);
    if (!target) return std::unexpected(target.error());
    if (auto written = atomic_write(*target, bytes.span()); !written) return std::unexpected(written.error());
    result["path"] = convert_path_to_text(*target);
    open = false;
  }
  // Read only now: a wrongly typed `open` leaves the file written above on disk.
  if (const Json* wanted = find_arg(args, "open")) {
    if (!wanted->is_boolean()) return std::unexpected(ToolError::invalid_argument("open must be true or false"));
    open = wanted->get<bool>();
  }
  // With no `out` and `open` set to false, the caller gets only the byte count.
  if (!open) return result;
  const auto id = open_created_document(session.engine, std::move(name), std::move(bytes));
  if (!id) return std::unexpected(ToolError::from_open_error(id.error()));
  // The summary is built from the engine's own session, so the new id is looked up again after
  // opening.
  const engine::DocumentSession* document = session.engine.find(*id);
  if (document == nullptr) return std::unexpected(ToolError::failure("the document vanished"));
  result["document"] = summarize_document(*document);
  return result;
}

}  // namespace quirelet::automation
