// Whole-document edits and the undo history: doc_set_info, edit_undo, edit_redo,
// doc_open_revision and doc_flatten.
#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"

namespace quirelet::automation {
namespace {

// Both arguments are checked before the edit is applied, so a missing key or value leaves the
// document as it was. The operation gets its own std::string copies of the two texts.
std::expected<Json, ToolError> set_info(ToolSession& session, const Json& args) {
  const auto key = require_str_arg(args, "key");
  if (!key) return std::unexpected(key.error());
  const auto value = require_str_arg(args, "value");
  if (!value) return std::unexpected(value.error());
  return apply_document_edit(session, args,
                             engine::EditOperation::SetInfoEntry{std::string(*key), std::string(*value)});
}

// One step back or forward in the history, reported under `label_key`.
std::expected<Json, ToolError> step_history(ToolSession& session, const Json& args, bool back,
                                            std::string_view label_key) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::uint64_t id = (*document)->id;
  // The engine steps by document id and gives back the label of the step, which becomes the value
  // under label_key.
  auto label = back ? session.engine.undo(id) : session.engine.redo(id);
  if (!label) return std::unexpected(ToolError::from_engine_error(label.error()));
  Json result = Json::object();
  result[std::string(label_key)] = std::move(*label);
  // Resolved again so that the summary describes the document as the step left it, not through the
  // handle obtained before the step.
  const auto after = resolve_document(session.engine.sessions, args);
  if (!after) return std::unexpected(after.error());
  result["document"] = summarize_document(**after);
  return result;
}

// The reply summarizes the newly opened document, not the one the arguments name.
std::expected<Json, ToolError> open_revision(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::uint64_t id = (*document)->id;
  const auto revision = get_int_arg(args, "revision");
  if (!revision) return std::unexpected(revision.error());
  // An absent argument comes back from get_int_arg as a success without a value, so it needs a
  // check of its own besides the error check above.
  if (!*revision) return std::unexpected(ToolError::invalid_argument("revision is required"));
  // A negative number would wrap to a huge value in the unsigned cast, so it is raised to 0 first:
  // -3 becomes 0 and 2 stays 2. Whether such a revision exists is left to the engine, whose error
  // text is passed on.
  const auto number = static_cast<std::uint64_t>(std::max<std::int64_t>(**revision, 0));
  const auto opened = session.engine.open_revision(id, number);
  if (!opened) return std::unexpected(ToolError::from_string(opened.error()));
  // open_revision hands back an id, so the session has to be looked up, and the pointer is checked
  // before it is dereferenced.
  const engine::DocumentSession* created = session.engine.find(*opened);
  if (created == nullptr) return std::unexpected(ToolError::failure("the document vanished"));
  return summarize_document(*created);
}

std::expected<Json, ToolError> flatten(ToolSession& session, const Json& args) {
  const auto comments = get_bool_arg(args, "comments");
  if (!comments) return std::unexpected(comments.error());
  const auto fields = get_bool_arg(args, "fields");
  if (!fields) return std::unexpected(fields.error());
  // An argument left out counts as true: a call with neither flattens comments and fields, and one
  // with only fields set to false flattens just the comments.
  const bool flatten_comments = comments->value_or(true);
  const bool flatten_fields = fields->value_or(true);
  // Refused before apply_document_edit, so an edit with nothing to do is not attempted.
  if (!flatten_comments && !flatten_fields) return std::unexpected(ToolError::invalid_argument("nothing to flatten"));
  return apply_document_edit(session, args, engine::EditOperation::Flatten{flatten_comments, flatten_fields});
}

}  // namespace

ToolResult handle_doc_set_info(ToolSession& session, const Json& args) {
  return json_output(set_info(session, args));
}

// Undo and redo differ only in the direction flag and the reply key they give step_history.
ToolResult handle_edit_undo(ToolSession& session, const Json& args) {
  return json_output(step_history(session, args, true, "undone"));
}

ToolResult handle_edit_redo(ToolSession& session, const Json& args) {
  return json_output(step_history(session, args, false, "redone"));
}

ToolResult handle_doc_open_revision(ToolSession& session, const Json& args) {
  return json_output(open_revision(session, args));
}

ToolResult handle_doc_flatten(ToolSession& session, const Json& args) {
  return json_output(flatten(session, args));
}

std::span<const HandlerRow> history_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_set_info", handle_doc_set_info}, {"edit_undo", handle_edit_undo},
      {"edit_redo", handle_edit_redo},       {"doc_open_revision", handle_doc_open_revision},
      {"doc_flatten", handle_doc_flatten},
  };
  return kRows;
}

}  // namespace quirelet::automation
