// Page organisation: page_rotate, page_delete, page_move, page_duplicate, page_replace and
// page_number. Each change is one edit operation, so it is one undoable step.
#include <algorithm>
#include <array>
#include <limits>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {
namespace {

using engine::EditOperation;

// Copies the indices in the order given, repeats included, into the list type the edit operations
// take. The values stay zero-based.
engine::PageList to_page_list(const std::vector<std::size_t>& indices) {
  return {indices.begin(), indices.end()};
}

// The argument word of each page-label style, in the organiser's order of styles.
constexpr std::array<std::string_view, 6> kLabelStyles = {"decimal",     "upper-roman", "lower-roman",
                                                          "upper-alpha", "lower-alpha", "none"};

// Both filters must let the page through, and the word "all" passes because it matches none of the
// tests. An unknown word would pass as well, so rotate checks both words before it calls this.
bool page_passes(const render::PageInfo& page, std::size_t index, std::string_view subset,
                 std::string_view orientation) {
  // Even and odd go by the page number a reader counts from 1, not by the index: index 0 is page 1
  // and therefore odd.
  const std::size_t number = index + 1;
  if (subset == "even" && number % 2 != 0) return false;
  if (subset == "odd" && number % 2 == 0) return false;
  // A square page is not wider than it is high, so it counts as portrait.
  const bool landscape = page.width > page.height;
  if (orientation == "landscape" && !landscape) return false;
  if (orientation == "portrait" && landscape) return false;
  return true;
}

std::expected<Json, ToolError> rotate(ToolSession& session, const Json& args) {
  const auto degrees = require_int_arg(args, "degrees");
  if (!degrees) return std::unexpected(degrees.error());
  // Negative values and values beyond a full turn pass too: -90 and 450 are both multiples of 90,
  // while 45 is refused.
  if (*degrees % 90 != 0) return std::unexpected(ToolError::invalid_argument("degrees must be a multiple of 90"));
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  auto listed = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!listed) return std::unexpected(listed.error());
  std::vector<std::size_t> indices = std::move(*listed);
  const auto subset = get_str_arg(args, "subset");
  if (!subset) return std::unexpected(subset.error());
  // A missing subset means "all". The word is compared exactly, so "Even" is refused rather than
  // ignored.
  const std::string_view subset_word = subset->value_or("all");
  if (subset_word != "all" && subset_word != "even" && subset_word != "odd") {
    return std::unexpected(
        ToolError::invalid_argument("unknown subset " + std::string(subset_word) + " (all, even, odd)"));
  }
  const auto orientation = get_str_arg(args, "orientation");
  if (!orientation) return std::unexpected(orientation.error());
  const std::string_view orientation_word = orientation->value_or("all");
  if (orientation_word != "all" && orientation_word != "landscape" && orientation_word != "portrait") {
    return std::unexpected(ToolError::invalid_argument("unknown orientation " + std::string(orientation_word) +
                                                       " (all, landscape, portrait)"));
  }
  const auto current = resolve_document(session.engine.sessions, args);
  if (!current) return std::unexpected(current.error());
  const std::vector<render::PageInfo>& pages = (*current)->inspection.pages;
  engine::PageList kept;
  for (const std::size_t index : indices) {
    // The bounds test has to come first, because page_passes is handed pages[index]. An index
    // beyond the page list is left out without an error.
    if (index < pages.size() && page_passes(pages[index], index, subset_word, orientation_word)) kept.push_back(index);
  }
  // An empty selection is reported as a failure, so no edit that changes nothing lands among the
  // undoable steps.
  if (kept.empty()) return std::unexpected(ToolError::failure("no pages match the filters"));
  // The count is taken here because the next statement moves the list into the operation, after
  // which its size can no longer be relied on.
  const std::size_t rotated = kept.size();
  auto summary = apply_document_edit(session, args, EditOperation::RotatePages{std::move(kept), *degrees});
  if (!summary) return summary;
  (*summary)["rotated"] = rotated;
  return summary;
}

template <class Operation>
std::expected<Json, ToolError> change_listed_pages(ToolSession& session, const Json& args) {
  // Shared by delete and duplicate, whose operations are both built from a page list alone. An
  // operation that needs further fields cannot use this template. The pages must be listed, since
  // this reads them with resolve_page_list and not with the all-pages variant that rotate uses.
  const auto indices = resolve_page_list(session.engine.sessions, args);
  if (!indices) return std::unexpected(indices.error());
  return apply_document_edit(session, args, Operation{to_page_list(*indices)});
}

// The pages and the target are both resolved before the edit runs, so "to" refers to the page
// order as it stands before anything has moved.
std::expected<Json, ToolError> move(ToolSession& session, const Json& args) {
  const auto indices = resolve_page_list(session.engine.sessions, args);
  if (!indices) return std::unexpected(indices.error());
  const auto target = read_insert_position(session.engine.sessions, args, "to");
  if (!target) return std::unexpected(target.error());
  return apply_document_edit(session, args, EditOperation::MovePages{to_page_list(*indices), *target});
}

// Gathers everything the edit needs first: the pages to replace, the whole source file in memory
// and the source pages. A bad path, an unreadable file or a bad page number therefore ends the
// call with the document unchanged.
std::expected<Json, ToolError> replace(ToolSession& session, const Json& args) {
  const auto indices = resolve_page_list(session.engine.sessions, args);
  if (!indices) return std::unexpected(indices.error());
  const auto text = require_str_arg(args, "path");
  if (!text) return std::unexpected(text.error());
  const auto path = resolve_tool_path(session, *text, false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  // Only the last part of the path travels with the operation, not its folders. A path without a
  // file name gives an empty name.
  const std::string name = path->has_filename() ? convert_path_to_text(path->filename()) : std::string();
  const auto from_numbers = get_int_list_arg(args, "from_pages");
  if (!from_numbers) return std::unexpected(from_numbers.error());
  std::vector<std::size_t> sources;
  // The outer result says whether the argument could be read, the inner optional whether it was
  // given at all.
  if (*from_numbers) {
    auto converted = convert_page_numbers_to_indices(**from_numbers);
    if (!converted) return std::unexpected(converted.error());
    sources = std::move(*converted);
  } else {
    // Without from_pages the source pages are taken from the start of the file, one for each
    // listed page: replacing pages 4, 7 and 9 uses source indices 0, 1 and 2.
    for (std::size_t i = 0; i < indices->size(); ++i) sources.push_back(i);
  }
  return apply_document_edit(
      session, args,
      EditOperation::ReplacePages{to_page_list(*indices), name, to_page_list(sources), std::move(*bytes)});
}

// Checks the range, style, prefix and start, applies the labels as one edit, then reads the
// document again so that the answer shows the labels the pages now carry.
std::expected<Json, ToolError> number(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto count = static_cast<std::int64_t>(page_count(**document));
  const auto from = require_int_arg(args, "from");
  if (!from) return std::unexpected(from.error());
  const auto to = require_int_arg(args, "to");
  if (!to) return std::unexpected(to.error());
  // This check also protects the casts below: with from at least 1, from - 1 cannot be negative
  // and wrap round to a huge unsigned value. A document without pages has a count of 0, so no
  // range passes.
  if (!(1 <= *from && *from <= *to && *to <= count)) {
    return std::unexpected(
        ToolError::invalid_argument("from and to must satisfy 1 ≤ from ≤ to ≤ " + std::to_string(count)));
  }
  const auto style = get_str_arg(args, "style");
  if (!style) return std::unexpected(style.error());
  const std::string_view style_word = style->value_or("decimal");
  // The position of the word is kept, not just the fact that it was found, because it becomes the
  // style number further down.
  const auto found = std::ranges::find(kLabelStyles, style_word);
  if (found == kLabelStyles.end())
    return std::unexpected(ToolError::invalid_argument("unknown style " + std::string(style_word)));
  const auto prefix = get_str_arg(args, "prefix");
  if (!prefix) return std::unexpected(prefix.error());
  const auto start = get_int_arg(args, "start");
  if (!start) return std::unexpected(start.error());
  // An out-of-range start is pulled to the nearest limit instead of being refused: 0 becomes 1 and
  // 5000000000 becomes 4294967295. The later cast to 32 bits then loses nothing.
  const std::int64_t first_number =
      std::clamp<std::int64_t>(start->value_or(1), 1, std::numeric_limits<std::uint32_t>::max());
  EditOperation::SetPageLabels labels;
  labels.prefix = std::string(prefix->value_or(""));
  // Both ends are inclusive and zero-based: from 3 to 5 gives first 2 and last 4.
  labels.first = static_cast<std::uint64_t>(*from - 1);
  labels.last = static_cast<std::uint64_t>(*to - 1);
  labels.start = static_cast<std::uint32_t>(first_number);
  // The style is stored as its index in kLabelStyles, so "lower-roman" gives 2. Reordering that
  // table would change which style each word selects.
  labels.style = static_cast<std::uint8_t>(found - kLabelStyles.begin());
  auto summary = apply_document_edit(session, args, std::move(labels));
  if (!summary) return summary;
  // Resolved again after the edit so that the labels come from the document's present state. The
  // list covers the whole document, not just the range that was numbered.
  const auto after = resolve_document(session.engine.sessions, args);
  if (!after) return std::unexpected(after.error());
  (*summary)["labels"] = Json(collect_page_label_texts((*after)->inspection.pages));
  return summary;
}

}  // namespace

// The handlers from here on only turn the result of their worker, a JSON value or an error, into a
// ToolResult.
ToolResult handle_page_rotate(ToolSession& session, const Json& args) {
  return json_output(rotate(session, args));
}

ToolResult handle_page_delete(ToolSession& session, const Json& args) {
  return json_output(change_listed_pages<EditOperation::DeletePages>(session, args));
}

ToolResult handle_page_move(ToolSession& session, const Json& args) {
  return json_output(move(session, args));
}

ToolResult handle_page_duplicate(ToolSession& session, const Json& args) {
  return json_output(change_listed_pages<EditOperation::DuplicatePages>(session, args));
}

ToolResult handle_page_replace(ToolSession& session, const Json& args) {
  return json_output(replace(session, args));
}

ToolResult handle_page_number(ToolSession& session, const Json& args) {
  return json_output(number(session, args));
}

// The table is static because the returned span only points at it; a local array would be gone
// once the function returns. A new tool in this group needs a row here.
std::span<const HandlerRow> organize_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"page_rotate", handle_page_rotate},   {"page_delete", handle_page_delete},
      {"page_move", handle_page_move},       {"page_duplicate", handle_page_duplicate},
      {"page_replace", handle_page_replace}, {"page_number", handle_page_number},
  };
  return kRows;
}

}  // namespace quirelet::automation
