// comments_summarize: the document's comments summarised in a new PDF, written to a file or
// opened as a new document; the summarised document does not change.
#include "handlers.hpp"
#include "new_document_delivery.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/engine/comment_summary.hpp"

namespace quirelet::automation {

// Takes the part after the last slash and cuts its extension at the last dot. For
// "reports/plan.v2.pdf" the component is "plan.v2.pdf", the stem "plan.v2" and the result "Summary
// of comments on plan.v2.pdf".
std::string summary_document_name(std::string_view document_name) {
  const std::size_t slash = document_name.find_last_of('/');
  const std::string_view component = slash == std::string_view::npos ? document_name : document_name.substr(slash + 1);
  const std::size_t dot = component.rfind('.');
  // A dot in first position doesn't start an extension: ".notes" is kept whole, where cutting at
  // the dot would leave an empty stem.
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? component : component.substr(0, dot);
  return "Summary of comments on " + std::string(stem) + ".pdf";
}

ToolResult handle_comments_summarize(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // The id and the name are taken as values here, so the later steps don't need the document
  // pointer once the engine starts building.
  const std::uint64_t id = (*document)->id;
  const std::string name = summary_document_name((*document)->display_name);
  // Page order applies when no `sort` is given. A given sort must be a known name; it is checked
  // before the summary is built, so a misspelt one costs no work.
  engine::SummaryOrder order = engine::SummaryOrder::Page;
  if (const Json* sort = find_arg(args, "sort")) {
    if (!sort->is_string()) return std::unexpected(ToolError::invalid_argument("sort must be a string"));
    // This refers to the string inside `args`, which outlives the call, so no copy is needed.
    const std::string& text = sort->get_ref<const std::string&>();
    const auto named = engine::comment_sort_order_from_name(text);
    if (!named) return std::unexpected(ToolError::invalid_argument("unknown sort " + quote_text(text)));
    order = *named;
  }
  auto bytes = session.engine.create_comments_summary_document(id, order);
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  // The arguments go along because they decide how the new document is delivered. The bytes are
  // moved, so `bytes` must not be used after this.
  return json_output(deliver_new_document(session, args, name, std::move(*bytes)));
}

std::span<const HandlerRow> comment_summary_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"comments_summarize", handle_comments_summarize},
  };
  return kRows;
}

}  // namespace quirelet::automation
