// page_extract: chosen pages of an open document as one new document or one file per page.
#include <filesystem>

#include "handlers.hpp"
#include "new_document_delivery.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::automation {
namespace {

// The display name read as a path: its last component without the last extension.
std::string separate_file_stem(const std::string& display_name) {
  const std::filesystem::path name = std::filesystem::path(display_name).filename();
  if (name.empty() || name == "..") return "page";
  const std::string stem = convert_path_to_text(name.stem());
  return stem.empty() ? "page" : stem;
}

std::expected<Json, ToolError> write_separate_pages(ToolSession& session, const Json& args, std::uint64_t id,
                                                    const std::string& stem, const std::vector<std::size_t>& pages) {
  const auto out_dir = require_str_arg(args, "out_dir");
  if (!out_dir) return std::unexpected(ToolError::separate_without_out_dir());
  const auto folder = prepare_output_folder(session, *out_dir);
  if (!folder) return std::unexpected(folder.error());
  Json files = Json::array();
  for (const std::size_t page : pages) {
    const auto bytes = session.engine.extract_pages(id, {page});
    if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
    const std::filesystem::path target =
        join_sanitized_file_name(*folder, stem + "-page" + std::to_string(page + 1) + ".pdf");
    if (auto written = atomic_write(target, bytes->span()); !written) return std::unexpected(written.error());
    files.push_back(convert_path_to_text(target));
  }
  return Json{{"files", std::move(files)}};
}

}  // namespace

ToolResult handle_page_extract(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // Opening the extract adds a session, so only copies of the source's details are kept.
  const std::uint64_t id = (*document)->id;
  const std::string name = (*document)->display_name;
  const auto pages = resolve_page_list(session.engine.sessions, args);
  if (!pages) return std::unexpected(pages.error());
  bool separate = false;
  if (const Json* value = find_arg(args, "separate")) {
    if (!value->is_boolean()) return std::unexpected(ToolError::invalid_argument("separate must be true or false"));
    separate = value->get<bool>();
  }
  std::expected<Json, ToolError> result;
  if (separate) {
    result = write_separate_pages(session, args, id, separate_file_stem(name), *pages);
  } else {
    auto bytes = session.engine.extract_pages(id, {pages->begin(), pages->end()});
    if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
    result = deliver_new_document(session, args, name + " (extract)", std::move(*bytes));
  }
  if (!result) return std::unexpected(result.error());
  // Read only once the extract exists: a wrong type here leaves the extract in place.
  const auto remove = get_bool_arg(args, "delete");
  if (!remove) return std::unexpected(remove.error());
  if (remove->value_or(false)) {
    auto original = apply_document_edit(
        session, args,
        engine::EditOperation{engine::EditOperation::DeletePages{engine::PageList(pages->begin(), pages->end())}});
    if (!original) return std::unexpected(original.error());
    (*result)["original"] = std::move(*original);
  }
  return ToolOutputs{std::move(*result)};
}

std::span<const HandlerRow> extract_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"page_extract", handle_page_extract},
  };
  return kRows;
}

}  // namespace quirelet::automation
