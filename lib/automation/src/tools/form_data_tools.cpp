// Exporting a document's field values and comments to a data file, importing one as a single
// undo step, and merging many data files into one CSV table.
#include <string>
#include <utility>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/records/form_field_record.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/form_data.hpp"
#include "quirelet/platform/file_read.hpp"
#include "quirelet/xfdf/records.hpp"

namespace quirelet::automation {
namespace {

// The text after the file name's last ".", unless that dot is its first character.
std::string extension_of(const std::filesystem::path& path) {
  // Only the file name is looked at, so a dot in a folder name never counts. "data.tar.csv" gives
  // "csv", while "data", ".xfdf" and "data." all give an empty string.
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Hands on nothing but `doc`, so the caller's other arguments cannot narrow the listing. `args`
// must hold `doc`, because `at` throws when the key is absent.
std::size_t comment_count(ToolSession& session, const Json& args) {
  const auto comments = list_document_comments(session.engine.sessions, Json{{"doc", args.at("doc")}});
  // A listing that fails counts as zero comments; its error is not passed on.
  return comments ? comments->size() : 0;
}

// Every argument is checked before the engine builds the bytes, and the file is written last, so a
// refused call writes nothing.
ToolResult handle_doc_export_data(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto path_text = require_str_arg(args, "path");
  if (!path_text) return std::unexpected(path_text.error());
  // The last argument is true for a path that will be written and false for one that will be read,
  // here as in the import and merge handlers.
  const auto path = resolve_tool_path(session, *path_text, true);
  if (!path) return std::unexpected(path.error());
  // The path's extension alone picks the format; no argument can override it.
  const auto format = xfdf::form_data_format_from_extension(extension_of(*path));
  if (!format)
    return std::unexpected(ToolError::invalid_argument("the path must end in .xfdf, .fdf, .xml, .csv or .txt"));
  const auto what = get_str_arg(args, "what");
  if (!what) return std::unexpected(what.error());
  const std::string_view choice = what->value_or("all");
  // "all" sets both flags and "fields" sets only the second. An unknown word sets neither, which
  // is what the next check looks for.
  const bool comments = choice == "all" || choice == "comments";
  const bool fields = choice == "all" || choice == "fields";
  if (!comments && !fields) {
    return std::unexpected(
        ToolError::invalid_argument("unknown what " + quote_text(choice) + " (all, comments, fields)"));
  }
  // Leaving `what` out means "all", which includes comments. An export to "out.csv" with no `what`
  // is therefore refused, and the same call with `what` set to "fields" goes through.
  if (comments && *format != xfdf::FormDataFormat::Xfdf && *format != xfdf::FormDataFormat::Fdf) {
    return std::unexpected(ToolError::invalid_argument(
        "comments travel as .xfdf or .fdf; .xml, .csv and .txt hold form data (use what: fields)"));
  }
  // The format crosses to the engine as a plain number, so the values of the FormDataFormat
  // enumerators are part of that call's contract and must not be reordered on one side alone.
  const auto bytes =
      session.engine.export_form_data((*document)->id, static_cast<std::uint8_t>(*format), comments, fields);
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  if (auto written = atomic_write(*path, *bytes); !written) return std::unexpected(written.error());
  return ToolOutputs{Json{{"bytes", bytes->size()}, {"path", convert_path_to_text(*path)}}};
}

// The data file is read before the document is looked up, so an unreadable file is reported ahead
// of an unknown document.
ToolResult handle_doc_import_data(ToolSession& session, const Json& args) {
  const auto path_text = require_str_arg(args, "path");
  if (!path_text) return std::unexpected(path_text.error());
  const auto path = resolve_tool_path(session, *path_text, false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  // The edit carries the bare file name, without its folder.
  const std::string file_name = convert_path_to_text(path->filename());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // This must be taken before the edit, since the answer reports the difference. Both counts are
  // made signed before subtracting, so 5 comments before and 3 after give -2 instead of a huge
  // unsigned number.
  const std::size_t before = comment_count(session, args);
  auto summary = apply_document_edit(session, args,
                                     engine::EditOperation{engine::EditOperation::ImportFormData{file_name, *bytes}});
  if (!summary) return std::unexpected(summary.error());
  // Looked up again so that the fields counted below are those of the document after the edit.
  const auto after_document = resolve_document(session.engine.sessions, args);
  std::size_t filled = 0;
  if (after_document) {
    // Counts each field of the form that holds a value, not just those the import changed. With 3
    // fields already filled and 2 more filled by the file, the answer is 5.
    for (const forms::FormField& field : current_form_fields(**after_document)) filled += field.values.empty() ? 0 : 1;
  }
  (*summary)["comments"] = static_cast<std::int64_t>(comment_count(session, args)) - static_cast<std::int64_t>(before);
  (*summary)["filled_fields"] = filled;
  return ToolOutputs{std::move(*summary)};
}

// Works on files only, with no open document. Inputs are all read into memory first, and the first
// one that fails ends the call before anything is written.
ToolResult handle_form_merge_data(ToolSession& session, const Json& args) {
  const auto paths = require_str_list_arg(args, "paths");
  if (!paths) return std::unexpected(paths.error());
  std::vector<engine::NamedBytes> files;
  for (const std::string_view text : *paths) {
    const auto path = resolve_tool_path(session, text, false);
    if (!path) return std::unexpected(path.error());
    // A file that can't be read is named as the caller wrote it, like the table's rows.
    auto bytes = platform::read_file(path->string());
    if (!bytes) return std::unexpected(ToolError::from_argument_io_error(text, bytes.error()));
    // The caller's own text is stored as the name, not the resolved path, so the merge sees the
    // inputs as they were written in `paths`.
    files.push_back({std::string(text), base::SharedBytes(std::move(*bytes))});
  }
  const auto table = engine::merge_form_data_to_csv(files);
  if (!table) return std::unexpected(ToolError::from_engine_error(table.error()));
  // The output path is read only after the merge has succeeded, so a bad input file is reported
  // ahead of a missing `path`.
  const auto out_text = require_str_arg(args, "path");
  if (!out_text) return std::unexpected(out_text.error());
  const auto out = resolve_tool_path(session, *out_text, true);
  if (!out) return std::unexpected(out.error());
  // Views the CSV text as bytes without copying it. The view is valid only while `table` lives,
  // which covers the write below.
  const auto csv = std::span(reinterpret_cast<const std::uint8_t*>(table->csv.data()), table->csv.size());
  if (auto written = atomic_write(*out, csv); !written) return std::unexpected(written.error());
  return ToolOutputs{Json{{"columns", table->columns}, {"path", convert_path_to_text(*out)}, {"rows", table->rows}}};
}

}  // namespace

std::span<const HandlerRow> form_data_handler_rows() {
  // Static storage keeps the rows alive after the return, which the returned span depends on.
  static constexpr HandlerRow kRows[] = {
      {"doc_export_data", handle_doc_export_data},
      {"doc_import_data", handle_doc_import_data},
      {"form_merge_data", handle_form_merge_data},
  };
  return kRows;
}

}  // namespace quirelet::automation
