// doc_hidden_info and doc_remove_hidden: what a document carries that its pages don't show,
// counted by category, and removing the listed categories or sanitizing the whole document.
#include <numeric>

#include "handlers.hpp"
#include "hidden_info_categories.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

// Empty when the document could not be read for editing.
redact::HiddenInfoReport document_report(const engine::DocumentSession& document) {
  if (!document.document) return {};
  return redact::report_hidden_information(*document.document);
}

// The std::uint64_t start value fixes the type std::accumulate adds in; a plain 0 would make the
// running sum an int.
std::uint64_t report_total(const redact::HiddenInfoReport& report) {
  return std::accumulate(report.begin(), report.end(), std::uint64_t{0},
                         [](std::uint64_t sum, const redact::HiddenInfoCount& entry) { return sum + entry.count; });
}

// Resolves the document anew on each call, so doc_remove_hidden_tool can call it before and after
// its edit and compare the two states. The total covers the whole report, not just the categories
// being removed.
ArgResult<std::uint64_t> hidden_total(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  return report_total(document_report(**document));
}

// The listed categories in their order, repeats kept; none when the key is absent or null.
ArgResult<std::optional<std::vector<redact::HiddenInfoCategory>>> requested_categories(const Json& args) {
  const Json* value = find_arg(args, "categories");
  // This nullopt is a success that holds no list, distinct from the error returns below;
  // doc_remove_hidden_tool answers it with a full sanitize.
  if (value == nullptr || value->is_null()) return std::nullopt;
  const auto words = require_str_list_arg(args, "categories");
  if (!words) return std::unexpected(words.error());
  // Without this check an empty list would go on as a RemoveHiddenInformation that names no
  // category.
  if (words->empty()) return std::unexpected(ToolError::invalid_argument("categories is empty"));
  std::vector<redact::HiddenInfoCategory> categories;
  for (const std::string_view word : *words) {
    const auto category = parse_hidden_info_category(word);
    // One unknown word refuses the whole list. The list is read before the edit is applied, so the
    // document is then left as it was.
    if (!category)
      return std::unexpected(
          ToolError::invalid_argument("unknown category " + quote_text(word) + " (see doc_hidden_info)"));
    categories.push_back(*category);
  }
  return categories;
}

ToolResult doc_hidden_info_tool(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const redact::HiddenInfoReport report = document_report(**document);
  Json items = Json::array();
  for (const redact::HiddenInfoCount& entry : report) {
    items.push_back(Json{{"category", redact::hidden_info_category_id(entry.category)},
                         {"count", entry.count},
                         {"label", hidden_info_category_label(entry.category)}});
  }
  return ToolOutputs{Json{{"categories", std::move(items)}, {"total", report_total(report)}}};
}

ToolResult doc_remove_hidden_tool(ToolSession& session, const Json& args) {
  auto categories = requested_categories(args);
  if (!categories) return std::unexpected(categories.error());
  // The vector is moved into the operation, so the contents of categories must not be read after
  // this line.
  Op operation = *categories ? Op(Op::RemoveHiddenInformation{std::move(**categories)}) : Op(Op::SanitizeDocument{});
  // Has to be counted before the edit, since the edit changes the very document being counted.
  const auto before = hidden_total(session, args);
  if (!before) return std::unexpected(before.error());
  auto summary = apply_document_edit(session, args, operation);
  if (!summary) return std::unexpected(summary.error());
  const auto after = hidden_total(session, args);
  if (!after) return std::unexpected(after.error());
  // For a readable document, removed is the drop in the total: 12 before and 5 after gives 7.
  // Subtracting the smaller of the two counts keeps the unsigned result from wrapping, so 12
  // before and 15 after gives 0.
  const auto document = resolve_document(session.engine.sessions, args);
  const bool readable = document && (*document)->document.has_value();
  (*summary)["removed"] = readable ? *before - std::min(*before, *after) : *before;
  return ToolOutputs{std::move(*summary)};
}

}  // namespace

std::span<const HandlerRow> hidden_info_handler_rows() {
  // Static storage lets the returned span stay valid after this function returns.
  static constexpr HandlerRow kRows[] = {
      {"doc_hidden_info", doc_hidden_info_tool},
      {"doc_remove_hidden", doc_remove_hidden_tool},
  };
  return kRows;
}

}  // namespace quirelet::automation
