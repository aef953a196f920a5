/*
 * Defines the contract between a tool's name and the code that runs it. A handler is a plain
 * function that takes the session and the JSON arguments and gives back a ToolResult; a HandlerRow
 * pairs it with its name. Each feature exposes its rows as a span, and handler_table() joins these
 * spans into the table used for lookup by name. Handlers whose work ends in one JSON value can
 * pass it through json_output, which also carries an error along unchanged. Whatever has to last
 * between calls must live in the session, since a handler has no object of its own.
 */
#pragma once
// The tool handlers of this build. Each reads its arguments with the argument readers and
// answers one output list or a ToolError. A feature keeps its rows beside its handlers, in a
// `*_handler_rows()` function of its own file, and adds that function to handler_table.cpp.
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_output.hpp"
#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::automation {

using ToolHandler = ToolResult (*)(ToolSession& session, const Json& args);

// Small enough to copy freely: handler_table() copies the rows out of each feature's span, and
// neither member owns anything.
struct HandlerRow {
  // Only a view, so the text behind it must live as long as the table does. String literals, as
  // used in the form rows, meet this.
  std::string_view name;
  // A function pointer, not a std::function, so a lambda with captures cannot be stored here. It
  // also lets a feature declare its rows as a constexpr array.
  ToolHandler handler;
};

// Every tool with a handler, by name.
[[nodiscard]] std::span<const HandlerRow> handler_table();

// The rows of each feature's tools.
[[nodiscard]] std::span<const HandlerRow> document_handler_rows();
[[nodiscard]] std::span<const HandlerRow> page_handler_rows();
[[nodiscard]] std::span<const HandlerRow> comment_handler_rows();
[[nodiscard]] std::span<const HandlerRow> comment_review_handler_rows();
[[nodiscard]] std::span<const HandlerRow> comment_summary_handler_rows();
[[nodiscard]] std::span<const HandlerRow> stamp_handler_rows();
[[nodiscard]] std::span<const HandlerRow> save_handler_rows();
[[nodiscard]] std::span<const HandlerRow> history_handler_rows();
[[nodiscard]] std::span<const HandlerRow> organize_handler_rows();
// The order of these declarations does not matter and differs from the table's: the export rows
// stand after the organize rows here, but after the command rows in the table.
[[nodiscard]] std::span<const HandlerRow> export_handler_rows();
[[nodiscard]] std::span<const HandlerRow> bookmark_handler_rows();
[[nodiscard]] std::span<const HandlerRow> box_handler_rows();
[[nodiscard]] std::span<const HandlerRow> protection_handler_rows();
[[nodiscard]] std::span<const HandlerRow> view_handler_rows();
[[nodiscard]] std::span<const HandlerRow> revision_handler_rows();
[[nodiscard]] std::span<const HandlerRow> extract_handler_rows();
[[nodiscard]] std::span<const HandlerRow> insert_handler_rows();
[[nodiscard]] std::span<const HandlerRow> split_handler_rows();
[[nodiscard]] std::span<const HandlerRow> combine_handler_rows();
[[nodiscard]] std::span<const HandlerRow> text_handler_rows();
[[nodiscard]] std::span<const HandlerRow> image_handler_rows();
[[nodiscard]] std::span<const HandlerRow> create_handler_rows();
// The form tools that take or change fields directly. Tools that move form data to and from files
// have their rows in form_data_handler_rows().
[[nodiscard]] std::span<const HandlerRow> form_handler_rows();
[[nodiscard]] std::span<const HandlerRow> field_action_handler_rows();
[[nodiscard]] std::span<const HandlerRow> digital_id_handler_rows();
// A tool's prefix does not tell which feature holds its row: this one covers doc_export_data and
// doc_import_data as well as form_merge_data.
[[nodiscard]] std::span<const HandlerRow> form_data_handler_rows();
[[nodiscard]] std::span<const HandlerRow> redact_handler_rows();
[[nodiscard]] std::span<const HandlerRow> hidden_info_handler_rows();
[[nodiscard]] std::span<const HandlerRow> signature_handler_rows();
[[nodiscard]] std::span<const HandlerRow> page_stamp_handler_rows();
[[nodiscard]] std::span<const HandlerRow> optimize_handler_rows();
[[nodiscard]] std::span<const HandlerRow> link_handler_rows();
[[nodiscard]] std::span<const HandlerRow> command_handler_rows();
[[nodiscard]] std::span<const HandlerRow> js_handler_rows();
[[nodiscard]] std::span<const HandlerRow> a11y_handler_rows();
[[nodiscard]] std::span<const HandlerRow> pdfa_handler_rows();
[[nodiscard]] std::span<const HandlerRow> print_handler_rows();
[[nodiscard]] std::span<const HandlerRow> compare_handler_rows();
[[nodiscard]] std::span<const HandlerRow> ocr_handler_rows();
[[nodiscard]] std::span<const HandlerRow> action_handler_rows();
[[nodiscard]] std::span<const HandlerRow> measure_handler_rows();
[[nodiscard]] std::span<const HandlerRow> image_save_handler_rows();
[[nodiscard]] std::span<const HandlerRow> added_item_handler_rows();
[[nodiscard]] std::span<const HandlerRow> fill_sign_handler_rows();

// A handler's single JSON answer as an output list.
[[nodiscard]] inline ToolResult json_output(std::expected<Json, ToolError> value) {
  // The error is moved into the result as it is, so a handler can return
  // `json_output(apply_document_edit(...))` without testing for failure first.
  if (!value) return std::unexpected(std::move(value.error()));
  // On success the list holds exactly one output. A handler that still has to add members to the
  // JSON does so before building the list, as handle_form_fill does with `filled`.
  return ToolOutputs{std::move(*value)};
}

// Handlers declared from here on can be named by a row table in a different source file from their
// definition. One that only its own file's table uses can stay in an unnamed namespace instead, as
// the three form data handlers do.
ToolResult handle_doc_open(ToolSession& session, const Json& args);
ToolResult handle_doc_list(ToolSession& session, const Json& args);
ToolResult handle_doc_close(ToolSession& session, const Json& args);
ToolResult handle_doc_info(ToolSession& session, const Json& args);
ToolResult handle_doc_inspect(ToolSession& session, const Json& args);
ToolResult handle_page_render(ToolSession& session, const Json& args);
ToolResult handle_render_preview(ToolSession& session, const Json& args);
ToolResult handle_text_extract(ToolSession& session, const Json& args);
ToolResult handle_text_find(ToolSession& session, const Json& args);
ToolResult handle_comment_list(ToolSession& session, const Json& args);
ToolResult handle_comment_add(ToolSession& session, const Json& args);
ToolResult handle_comment_edit(ToolSession& session, const Json& args);
ToolResult handle_comment_reply(ToolSession& session, const Json& args);
ToolResult handle_comment_set_status(ToolSession& session, const Json& args);
ToolResult handle_comment_mark(ToolSession& session, const Json& args);
ToolResult handle_comment_lock(ToolSession& session, const Json& args);
ToolResult handle_comment_delete(ToolSession& session, const Json& args);
ToolResult handle_comments_hide(ToolSession& session, const Json& args);
ToolResult handle_comments_summarize(ToolSession& session, const Json& args);
// "Summary of comments on {stem}.pdf", the stem being the name's last component up to its last
// "." (the whole component when that "." is its first character or there is none).
[[nodiscard]] std::string summary_document_name(std::string_view document_name);
ToolResult handle_stamp_custom(ToolSession& session, const Json& args);
// The four page-stamp tools, told apart by `tool`.
ToolResult handle_page_stamp_tool(ToolSession& session, std::string_view tool, const Json& args);
// The text before the file name's last ".", or the whole name.
[[nodiscard]] std::string strip_last_extension(std::string_view file_name);
ToolResult handle_page_extract(ToolSession& session, const Json& args);
ToolResult handle_page_insert_file(ToolSession& session, const Json& args);
ToolResult handle_page_insert_blank(ToolSession& session, const Json& args);
ToolResult handle_doc_split(ToolSession& session, const Json& args);
ToolResult handle_doc_combine(ToolSession& session, const Json& args);
ToolResult handle_doc_create(ToolSession& session, const Json& args);
ToolResult handle_doc_create_multiple(ToolSession& session, const Json& args);

// A bookmark title made fit for a file name: letters, digits (any script), space and "-_.,()"
// stay, every other character becomes "_".
[[nodiscard]] std::string sanitize_bookmark_title(std::string_view title);
ToolResult handle_form_fields(ToolSession& session, const Json& args);
// Needs `values` to be a non-empty object. One unknown field name or unsuitable value refuses the
// whole call, with no field filled.
ToolResult handle_form_fill(ToolSession& session, const Json& args);
// Without `fields` the edit carries no list of names; with it, the names are passed on without
// being checked against the form first.
ToolResult handle_form_reset(ToolSession& session, const Json& args);
ToolResult handle_form_set_props(ToolSession& session, const Json& args);
ToolResult handle_form_add_field(ToolSession& session, const Json& args);
// Refuses a name the form does not have before any edit is tried.
ToolResult handle_form_delete_field(ToolSession& session, const Json& args);
// Adds `tab_order` to the edit's summary: the field names in their new order, where a name can
// appear more than once.
ToolResult handle_form_tab_order(ToolSession& session, const Json& args);
ToolResult handle_form_detect_fields(ToolSession& session, const Json& args);
ToolResult sign_id_create_tool(ToolSession& session, const Json& args);
ToolResult sign_trust_tool(ToolSession& session, const Json& args);
ToolResult handle_sign_windows_ids(ToolSession& session, const Json& args);
ToolResult handle_sign_keychain_ids(ToolSession& session, const Json& args);
ToolResult handle_doc_optimize(ToolSession& session, const Json& args);
ToolResult handle_doc_reduce(ToolSession& session, const Json& args);
ToolResult handle_doc_audit_space(ToolSession& session, const Json& args);

}  // namespace quirelet::automation
