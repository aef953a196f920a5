// doc_compare, doc_compare_report, doc_compare_mark: comparing two open documents, `other` the
// older and `doc` the newer one, as a list of changes, a report file or comments on `doc`.
#include <cmath>
#include <string>
#include <vector>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/document_compare.hpp"

namespace quirelet::automation {
namespace {

// Caps how many changes are listed, not how many are counted.
constexpr std::int64_t kDefaultLimit = 500;
// At this resolution one pixel spans one PDF point of 1/72 inch.
constexpr float kVisualDpi = 72;

// Holds ids, not pointers. The newer document comes first here, but the engine's comparison calls
// take the older one first, so pass the fields by name and mind the order.
struct ComparedPair {
  std::uint64_t newer = 0;
  std::uint64_t older = 0;
};

// `doc` is resolved first, so its errors come before those of `other`.
ArgResult<ComparedPair> compared_pair(ToolSession& session, const Json& args) {
  const auto doc = resolve_document(session.engine.sessions, args);
  if (!doc) return std::unexpected(doc.error());
  const auto other = require_int_arg(args, "other");
  if (!other) return std::unexpected(other.error());
  // The sign is tested before the cast, because -1 would become 18446744073709551615 and be looked
  // up as an id.
  if (*other < 0 || session.engine.find(static_cast<std::uint64_t>(*other)) == nullptr) {
    return std::unexpected(ToolError::invalid_argument("no open document " + std::to_string(*other)));
  }
  return ComparedPair{(*doc)->id, static_cast<std::uint64_t>(*other)};
}

// Rounds to two decimals to keep the output short: 12.3456 becomes 1234.56, then 1235, then 12.35.
Json rounded(double value) {
  return json_number(std::round(value * 100) / 100);
}

Json rect_json(double x0, double y0, double x1, double y1) {
  return Json::array({rounded(x0), rounded(y0), rounded(x1), rounded(y1)});
}

// Describes one side of a change. The engine's page index starts at 0 and the output counts from
// 1, so index 0 is shown as page 1. A side without word boxes gives an empty `rects` array.
Json describe_change_side(const compare::ChangeSide& side) {
  Json rects = Json::array();
  for (const compare::WordBox& r : side.rects) rects.push_back(rect_json(r.x0, r.y0, r.x1, r.y1));
  return {{"page", side.page + 1}, {"rects", std::move(rects)}, {"text", side.text}};
}

std::string kind_name(compare::ChangeKind kind) {
  switch (kind) {
    case compare::ChangeKind::Inserted: return "inserted";
    case compare::ChangeKind::Deleted: return "deleted";
    case compare::ChangeKind::Replaced: return "replaced";
  }
  // Reached just for a value outside the three enumerators. The switch has no default, so a
  // compiler that warns about unhandled enumerators can point out a newly added one.
  return "replaced";
}

// An absent or null limit means kDefaultLimit. Zero and negative numbers are raised to 1, so at
// least one change can be listed.
ArgResult<std::int64_t> read_limit(const Json& args) {
  const Json* value = find_arg(args, "limit");
  if (value == nullptr || value->is_null()) return kDefaultLimit;
  if (!value->is_number_integer()) return std::unexpected(ToolError::invalid_argument("limit must be an integer"));
  // The JSON library keeps large positive integers as unsigned. 9223372036854775808 would turn
  // negative as a signed number and then be raised to 1, so it is refused here instead of quietly
  // shortening the list.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t{INT64_MAX}) {
    return std::unexpected(ToolError::invalid_argument("limit must be an integer"));
  }
  return std::max<std::int64_t>(value->get<std::int64_t>(), 1);
}

// Absent or null means false, so the pages are rendered and compared just when the caller asks for
// it.
ArgResult<bool> read_visual(const Json& args) {
  const Json* value = find_arg(args, "visual");
  if (value == nullptr || value->is_null()) return false;
  if (!value->is_boolean()) return std::unexpected(ToolError::invalid_argument("visual must be true or false"));
  return value->get<bool>();
}

Json describe_visual_differences(const std::vector<engine::VisualDifference>& found) {
  Json differences = Json::array();
  for (const engine::VisualDifference& d : found) {
    differences.push_back({{"page", d.page + 1}, {"rect", rect_json(d.x0, d.y0, d.x1, d.y1)}});
  }
  return differences;
}

// Compares the texts first and reads `limit` and `visual` afterwards, so an engine error is
// reported ahead of a wrong option.
ArgResult<Json> doc_compare(ToolSession& session, const Json& args) {
  const auto pair = compared_pair(session, args);
  if (!pair) return std::unexpected(pair.error());
  // Both ids have the same type, so swapping them would still compile but would report insertions
  // as deletions.
  const auto comparison = engine::compare_session_texts(session.engine, pair->older, pair->newer);
  if (!comparison) return std::unexpected(ToolError::from_engine_error(comparison.error()));
  const auto limit = read_limit(args);
  if (!limit) return std::unexpected(limit.error());
  const auto visual = read_visual(args);
  if (!visual) return std::unexpected(visual.error());

  // Indexed by the numeric value of ChangeKind. The answer below reads slot 0 as inserted, 1 as
  // deleted and 2 as replaced, so the enumerators must keep these values, and a new kind needs a
  // larger array.
  std::uint64_t counts[3] = {0, 0, 0};
  Json changes = Json::array();
  for (const compare::TextChange& change : comparison->changes) {
    ++counts[static_cast<std::size_t>(change.kind)];
    // Skips the listing but keeps looping, so the counts cover every change. With 620 changes and
    // the default limit, 500 are listed while the three counts still add up to 620.
    if (changes.size() >= static_cast<std::uint64_t>(*limit)) continue;
    changes.push_back({{"kind", kind_name(change.kind)},
                       {"new", describe_change_side(change.new_side)},
                       {"old", describe_change_side(change.old_side)}});
  }
  // Stays an empty array when `visual` is off, so an empty list alone doesn't show that the pages
  // look the same.
  Json differences = Json::array();
  if (*visual) {
    const auto found = engine::compare_page_images(session.engine, pair->older, pair->newer, kVisualDpi);
    if (!found) return std::unexpected(ToolError::from_engine_error(found.error()));
    differences = describe_visual_differences(*found);
  }
  // `identical` rests on the text changes alone: it can be true while `visual` lists differences.
  return Json{{"changes", std::move(changes)},
              {"deleted", counts[1]},
              {"identical", comparison->changes.empty()},
              {"inserted", counts[0]},
              {"new_words", comparison->new_word_count},
              {"old_words", comparison->old_word_count},
              {"replaced", counts[2]},
              {"visual", std::move(differences)}};
}

ArgResult<Json> doc_compare_report(ToolSession& session, const Json& args) {
  const auto pair = compared_pair(session, args);
  if (!pair) return std::unexpected(pair.error());
  // The report is built before `path` is read, so a failed build writes nothing.
  const auto bytes = engine::create_compare_report(session.engine, pair->older, pair->newer);
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  const auto path = require_str_arg(args, "path");
  if (!path) return std::unexpected(path.error());
  // The last argument is true for a file that will be written; the tools that read input files
  // pass false.
  const auto target = resolve_tool_path(session, *path, true);
  if (!target) return std::unexpected(target.error());
  if (auto written = atomic_write(*target, bytes->span()); !written) return std::unexpected(written.error());
  // Answers with the resolved path that was written, which can differ from the text the caller
  // passed.
  return Json{{"bytes", bytes->size()}, {"path", convert_path_to_text(*target)}};
}

ArgResult<Json> doc_compare_mark(ToolSession& session, const Json& args) {
  const auto pair = compared_pair(session, args);
  if (!pair) return std::unexpected(pair.error());
  // Takes the older id first, like the other comparison calls.
  const auto marks = engine::mark_differences(session.engine, pair->older, pair->newer);
  if (!marks) return std::unexpected(ToolError::from_engine_error(marks.error()));
  return Json{{"comments", *marks}};
}

// The three wrappers turn a Json result or error into the ToolResult that the handler table
// expects, which leaves the functions above free to return plain Json.
ToolResult handle_doc_compare(ToolSession& session, const Json& args) {
  return json_output(doc_compare(session, args));
}
ToolResult handle_doc_compare_report(ToolSession& session, const Json& args) {
  return json_output(doc_compare_report(session, args));
}
ToolResult handle_doc_compare_mark(ToolSession& session, const Json& args) {
  return json_output(doc_compare_mark(session, args));
}

}  // namespace

std::span<const HandlerRow> compare_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_compare", handle_doc_compare},
      {"doc_compare_mark", handle_doc_compare_mark},
      {"doc_compare_report", handle_doc_compare_report},
  };
  return kRows;
}

}  // namespace quirelet::automation
