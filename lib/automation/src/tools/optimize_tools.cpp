// Smaller copies of an open document (doc_optimize with the optimiser's settings, doc_reduce
// with the defaults) and the space audit of its file. None of them changes the open document.
#include <cmath>

#include "handlers.hpp"
#include "hidden_info_categories.hpp"
#include "optimize_arguments.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/optimize_request.hpp"
#include "quirelet/optimize/space_audit.hpp"

namespace quirelet::automation {
namespace {

using engine::HiddenInfoCategory;
using optimize::OptimizeOptions;

// The audit's categories as the tools name them.
constexpr std::string_view kSpaceCategoryNames[optimize::kSpaceCategoryCount] = {
    "Images",         "Content Streams",
    "Fonts",          "X Object Forms",
    "Structure Info", "Bookmarks",
    "Thumbnails",     "Comments",
    "Forms",          "Named Destinations",
    "Color Spaces",   "Shadings",
    "Patterns",       "Extended Graphics States",
    "Embedded Files", "Document Overhead",
};

// Translates the `discard` list into categories, keeping order and repeats. The first item that is
// not a string or not a known name refuses the whole list, so nothing is dropped silently.
ArgResult<std::vector<HiddenInfoCategory>> parse_discard_categories(const Json::array_t& items) {
  std::vector<HiddenInfoCategory> categories;
  for (const Json& item : items) {
    const auto category =
        item.is_string() ? parse_hidden_info_category(item.get_ref<const std::string&>()) : std::nullopt;
    // dump() prints any JSON value, so the message can also show an item that is not a string,
    // such as 5.
    if (!category) return std::unexpected(ToolError::invalid_argument("unknown discard category " + item.dump()));
    categories.push_back(*category);
  }
  return categories;
}

// Turns the pairs of category and removal count into records, in the order the engine gives them.
Json describe_discarded_categories(const std::vector<std::pair<HiddenInfoCategory, std::uint64_t>>& removed) {
  Json list = Json::array();
  for (const auto& [category, count] : removed)
    list.push_back(Json{{"category", redact::hidden_info_category_id(category)}, {"count", count}});
  return list;
}

// What both tools report from after a successful write: the engine's outcome, the source size for
// comparison and the path of the copy.
struct WrittenCopy {
  engine::OptimizeOutcome outcome;
  std::uint64_t bytes_before = 0;
  std::filesystem::path path;
};

// The shared steps of both tools once the options are known: the run and the write.
ArgResult<WrittenCopy> write_optimized_copy(ToolSession& session, std::uint64_t id, std::uint64_t bytes_before,
                                            std::filesystem::path target, const OptimizeOptions& options,
                                            const std::vector<HiddenInfoCategory>& hidden) {
  // The engine returns the result as bytes, so a failed run ends here before the target path is
  // touched.
  auto outcome = session.engine.optimize_document_now(id, options, hidden);
  if (!outcome) return std::unexpected(ToolError::from_engine_error(outcome.error()));
  if (auto written = atomic_write(target, outcome->bytes.span()); !written) return std::unexpected(written.error());
  // The outcome and the path are moved only now, since the write above still reads from both.
  return WrittenCopy{std::move(*outcome), bytes_before, std::move(target)};
}

// The source document and destination of one copy, settled before any optimising starts. Holding
// the id and size here spares the later steps another document lookup.
struct Target {
  std::uint64_t id = 0;
  std::uint64_t bytes_before = 0;
  std::filesystem::path path;
};

// Resolves the document first and the output path second, so if both are wrong the caller sees the
// document's error.
ArgResult<Target> resolve_target(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // The size before is that of the file bytes the session holds. The path stays empty until it has
  // been resolved below.
  Target target{(*document)->id, (*document)->file_bytes.size(), {}};
  const auto path = require_str_arg(args, "path");
  if (!path) return std::unexpected(path.error());
  // The path goes through the same resolver, with the same final argument, as `out` in
  // deliver_new_document, because this file is to be written and not read.
  auto resolved = resolve_tool_path(session, std::string(*path), true);
  if (!resolved) return std::unexpected(resolved.error());
  target.path = std::move(*resolved);
  return target;
}

// The copy with the caller's settings. Target, options and discard list are all checked before the
// run, so an invalid argument leaves no file behind. The report then joins the optimiser's
// counters with the byte sizes and the discarded categories.
std::expected<Json, ToolError> optimize_copy(ToolSession& session, const Json& args) {
  auto target = resolve_target(session, args);
  if (!target) return std::unexpected(target.error());
  const auto options = read_optimize_options(args);
  if (!options) return std::unexpected(options.error());
  const Json* discard = find_arg(args, "discard");
  if (discard != nullptr && !discard->is_array()) {
    return std::unexpected(ToolError::invalid_argument("discard must be an array"));
  }
  // An absent `discard` becomes an empty list, which asks for no hidden information to be removed.
  // Both branches end up as the same result type, so one error check covers them.
  const auto hidden = discard == nullptr ? std::vector<HiddenInfoCategory>{}
                                         : parse_discard_categories(discard->get_ref<const Json::array_t&>());
  if (!hidden) return std::unexpected(hidden.error());
  auto copy = write_optimized_copy(session, target->id, target->bytes_before, target->path, *options, *hidden);
  if (!copy) return std::unexpected(copy.error());
  // Refers into `copy`, which must stay alive until the result below is built.
  const optimize::OptimizeReport& report = copy->outcome.report;
  // Both sizes are in bytes, so the saving can be worked out from them: 1000 before and 750 after
  // is a quarter less.
  return Json{{"alternate_images", report.alternate_images},
              {"bytes_after", copy->outcome.bytes.size()},
              {"bytes_before", copy->bytes_before},
              {"discarded", describe_discarded_categories(copy->outcome.removed)},
              {"image_bytes_after", report.image_bytes_after},
              {"image_bytes_before", report.image_bytes_before},
              {"images", report.images},
              {"images_recompressed", report.images_recompressed},
              {"images_resampled", report.images_resampled},
              {"invalid_bookmarks", report.invalid_bookmarks},
              {"invalid_links", report.invalid_links},
              {"merged_objects", copy->outcome.merged},
              {"path", convert_path_to_text(copy->path)},
              {"streams_compressed", report.streams_compressed},
              {"tags_removed", report.tags_removed},
              {"thumbnails", report.thumbnails},
              {"unreferenced_dests", report.unreferenced_dests}};
}

// Shares target handling and writing with optimize_copy but reads no optimiser arguments, so
// settings such as `color` or `discard` have no effect here.
std::expected<Json, ToolError> reduce_copy(ToolSession& session, const Json& args) {
  auto target = resolve_target(session, args);
  if (!target) return std::unexpected(target.error());
  // Default options and an empty category list: what this tool does follows the defaults of
  // OptimizeOptions, and changing those changes its output.
  auto copy = write_optimized_copy(session, target->id, target->bytes_before, target->path, OptimizeOptions{}, {});
  if (!copy) return std::unexpected(copy.error());
  return Json{{"bytes_after", copy->outcome.bytes.size()},
              {"bytes_before", copy->bytes_before},
              {"merged_objects", copy->outcome.merged},
              {"path", convert_path_to_text(copy->path)}};
}

// Turns audit rows into records, keeping their order. No rows give an empty array.
Json describe_space_audit(const std::vector<optimize::SpaceAuditRow>& rows) {
  Json list = Json::array();
  for (const optimize::SpaceAuditRow& row : rows) {
    // Starts as null and stays so for a percentage that is NaN or infinite, since JSON has no
    // number for those.
    Json percent = nullptr;
    // Rounds to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
    if (std::isfinite(row.percent)) percent = std::round(row.percent * 100.0) / 100.0;
    // The enum value is the index into kSpaceCategoryNames, so the names must stay in the order of
    // the enum. A new category needs its name at the matching place.
    list.push_back(Json{{"bytes", row.bytes},
                        {"category", kSpaceCategoryNames[static_cast<std::size_t>(row.category)]},
                        {"percent", percent}});
  }
  return list;
}

// Measures the document against the size of its file bytes and only reads the session.
std::expected<Json, ToolError> audit_space(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  std::vector<optimize::SpaceAuditRow> rows;
  // A session may hold no parsed document. It is then reported with an empty category list and not
  // as an error.
  if ((*document)->document) rows = optimize::audit_space(*(*document)->document, (*document)->file_bytes.size());
  return Json{{"categories", describe_space_audit(rows)}};
}

}  // namespace

// The three handlers only wrap a typed result or error as tool output, so every check belongs in
// the functions they call.
ToolResult handle_doc_optimize(ToolSession& session, const Json& args) {
  return json_output(optimize_copy(session, args));
}

ToolResult handle_doc_reduce(ToolSession& session, const Json& args) {
  return json_output(reduce_copy(session, args));
}

ToolResult handle_doc_audit_space(ToolSession& session, const Json& args) {
  return json_output(audit_space(session, args));
}

// Links the tool names to their handlers. The names are what callers use, so renaming one changes
// the tool's interface; the static table outlives the returned span.
std::span<const HandlerRow> optimize_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_optimize", handle_doc_optimize},
      {"doc_reduce", handle_doc_reduce},
      {"doc_audit_space", handle_doc_audit_space},
  };
  return kRows;
}

}  // namespace quirelet::automation
