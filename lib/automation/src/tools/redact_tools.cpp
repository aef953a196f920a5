// redact_mark, redact_apply, redact_clear: putting redaction marks on pages (a rectangle, every
// match of a text or a pattern, whole pages), applying them for good, or taking them away.
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "handlers.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/records/page_texts.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/engine/redaction_search.hpp"
#include "quirelet/redact/patterns.hpp"
#include "quirelet/redact/text_elsewhere.hpp"
#include "quirelet/render/page_box_quad.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

// Used when `author` is absent or null. An empty string given by the caller is kept as it is.
constexpr std::string_view kDefaultAuthor = "Vellumor";

using RedactionMarkTarget = engine::RedactionTarget;

// Counts comments whose subtype is "Redact". The tools below call it again after an edit rather
// than adjusting an old number, so the reported totals come from the document itself.
ArgResult<std::size_t> redaction_mark_count(ToolSession& session, const Json& args) {
  const auto comments = list_document_comments(session.engine.sessions, args);
  if (!comments) return std::unexpected(comments.error());
  return static_cast<std::size_t>(
      std::ranges::count_if(*comments, [](const render::CommentSummary& c) { return c.subtype == "Redact"; }));
}

// A string argument that may be absent or null.
ArgResult<std::string> optional_text(const Json& args, std::string_view key, std::string_view fallback) {
  const Json* value = find_arg(args, key);
  if (value == nullptr || value->is_null()) return std::string(fallback);
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a string"));
  return value->get<std::string>();
}

// An explicit null counts as not given, which lets a caller send every key and fill in just one.
// An empty string or a wrong type still counts as given.
bool given(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  return value != nullptr && !value->is_null();
}

// Finds what a text or a named pattern matches on `pages`, first in the page text and then in the
// annotations. The caller has already made sure that exactly one of find and pattern is given. An
// empty result is not an error here; redact_mark_tool decides what to say about it.
ArgResult<std::vector<RedactionMarkTarget>> text_targets(ToolSession& session, const Json& args, std::uint64_t document,
                                                         const std::vector<std::size_t>& pages,
                                                         const engine::DocumentSession& open) {
  const auto find = get_str_arg(args, "find");
  if (!find) return std::unexpected(find.error());
  const auto pattern_text = get_str_arg(args, "pattern");
  if (!pattern_text) return std::unexpected(pattern_text.error());
  // With a pattern alone the search text is empty, and with find alone the pattern stays nullopt.
  // A pattern name that parse_redaction_pattern does not know ends the call instead of falling
  // back to a plain text search.
  engine::RedactionQuery query{std::string(find->value_or("")), std::nullopt};
  if (*pattern_text) {
    query.pattern = redact::parse_redaction_pattern(**pattern_text);
    if (!query.pattern)
      return std::unexpected(ToolError::invalid_argument("unknown pattern " + quote_text(**pattern_text)));
  }
  const auto texts = extract_page_texts_parallel(session, document, pages);
  if (!texts) return std::unexpected(texts.error());
  std::vector<RedactionMarkTarget> targets;
  // Texts and pages are matched by position: texts[k] belongs to pages[k]. The smaller of the two
  // sizes bounds the loop, so a shorter result cannot be read past its end.
  for (std::size_t k = 0; k < std::min(pages.size(), texts->size()); ++k) {
    const auto geometry = comment_page_geometry(open, pages[k]);
    if (!geometry) continue;
    std::ranges::move(engine::page_redaction_targets(pages[k], *(*texts)[k], *geometry, query),
                      std::back_inserter(targets));
  }
  // Runs once for the whole page list and is handed the same vector, after the page matches are in
  // it.
  if (open.document) engine::add_annotation_redaction_targets(*open.document, pages, query, targets);
  return targets;
}

// Redaction changes the pages only: where the searched text also stands in the document's
// information, metadata, bookmarks or attachment names, the result says so and where to go.
std::optional<std::string> text_elsewhere_warning(std::string_view text,
                                                  std::span<const redact::TextElsewhere> places) {
  // No places means no warning, and the caller relies on that: a warning that is set implies a
  // non-empty list of places.
  if (places.empty()) return std::nullopt;
  std::string where;
  std::vector<std::string_view> categories;
  for (std::size_t k = 0; k < places.size(); ++k) {
    // Joins the places as a sentence would. With three places, k = 1 gets ", " and k = 2, the
    // last, gets " and ", giving "a, b and c"; two places give "a and b".
    if (k != 0) where += k + 1 == places.size() ? " and " : ", ";
    where += places[k].place;
    const std::string_view id = redact::hidden_info_category_id(places[k].category);
    // Several places can share one category, so each id is kept once, in order of first
    // appearance. The vector holds views, so the ids must outlive this loop.
    if (std::ranges::find(categories, id) == categories.end()) categories.push_back(id);
  }
  std::string list;
  for (const std::string_view id : categories) list += (list.empty() ? "" : ", ") + std::string(id);
  return quote_text(text) + " also occurs in the " + where +
         ", which redaction does not change: remove it with doc_remove_hidden (categories " + list +
         ") or sanitize the document";
}

// One redaction-mark comment per target, filled with `fill` and showing `overlay`.
std::vector<Op> build_redaction_marks(std::vector<RedactionMarkTarget> targets, const annot::RgbColor& fill,
                                      const std::string& author, const std::string& overlay) {
  // The result has one operation per target in the same order, so its size is the number of marks.
  // `targets` is taken by value because the quads are moved out of it.
  std::vector<Op> operations;
  for (RedactionMarkTarget& target : targets) {
    annot::NewComment comment;
    // The caller's fill goes into the interior colour only; the comment's own colour is fixed on
    // the next line and does not follow `fill`.
    comment.interior_color = fill;
    comment.color = {0.89, 0.13, 0.13};
    comment.opacity = 1;
    comment.width = 1;
    comment.author = author;
    comment.page = target.page;
    annot::RedactionMark mark;
    // Automatic size, in the red a mark without its own appearance shows.
    mark.font_size = 0;
    mark.text_color = {1, 0, 0};
    mark.alignment = 1;
    mark.quads = std::move(target.quads);
    mark.overlay_text = overlay;
    comment.kind = std::move(mark);
    operations.push_back(Op::AddComment{std::move(comment)});
  }
  return operations;
}

// The 1-based numbers of the pages the targets mark, each once, ascending.
Json marked_page_numbers(const std::vector<RedactionMarkTarget>& targets) {
  // The set both sorts and removes duplicates, since one page can hold many targets. Zero-based
  // pages 4, 0, 4 become [1, 5].
  std::set<std::size_t> pages;
  for (const RedactionMarkTarget& target : targets) pages.insert(target.page + 1);
  return Json(std::vector<std::size_t>(pages.begin(), pages.end()));
}

// Works in three stages: check all arguments, collect targets in one of the modes, then add the
// marks as a single edit and report on it. Every refusal up to the empty-target check comes before
// the edit, so the document is unchanged in those cases.
ToolResult redact_mark_tool(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // Resolved in every mode, so a page list that fails to resolve ends a rect call too, although
  // rect takes its page from resolve_page.
  const auto pages = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!pages) return std::unexpected(pages.error());
  const auto overlay = optional_text(args, "overlay", "");
  if (!overlay) return std::unexpected(overlay.error());
  const auto author = optional_text(args, "author", kDefaultAuthor);
  if (!author) return std::unexpected(author.error());
  const auto fill_text = get_str_arg(args, "fill");
  if (!fill_text) return std::unexpected(fill_text.error());
  // The fill stays black unless the caller names a colour.
  annot::RgbColor fill{0, 0, 0};
  if (*fill_text) {
    const auto colour = parse_colour(**fill_text);
    if (!colour) return std::unexpected(colour.error());
    fill = {(*colour)[0], (*colour)[1], (*colour)[2]};
  }
  const auto whole_pages = get_bool_arg(args, "whole_pages");
  if (!whole_pages) return std::unexpected(ToolError::invalid_argument("whole_pages must be true or false"));
  // whole_pages counts only when true, so find with whole_pages: false is one mode and passes.
  // Rect with pattern gives 2 and no mode gives 0; both are refused, which lets the branches below
  // test one mode at a time.
  const int modes = (given(args, "rect") ? 1 : 0) + (given(args, "find") ? 1 : 0) + (given(args, "pattern") ? 1 : 0) +
                    (whole_pages->value_or(false) ? 1 : 0);
  if (modes != 1) {
    return std::unexpected(
        ToolError::invalid_argument("pass exactly one of rect (with page), find, pattern or whole_pages: true"));
  }
  // `open` refers to the session's document as it is before the edit. It is read only while
  // targets and outside places are collected, not after apply_document_edit.
  const engine::DocumentSession& open = **document;
  const std::uint64_t id = open.id;
  std::vector<RedactionMarkTarget> targets;
  if (given(args, "rect")) {
    const auto page = resolve_page(session.engine.sessions, args);
    if (!page) return std::unexpected(page.error());
    const Json& rect = *find_arg(args, "rect");
    // A rect that is not an array becomes an empty list, so it fails the same count check as an
    // array with too few numbers.
    const std::vector<double> numbers = rect.is_array() ? collect_json_numbers(rect) : std::vector<double>{};
    if (numbers.size() != 4) return std::unexpected(ToolError::invalid_argument("rect must be 4 numbers"));
    // One rectangle needs its page's geometry to be turned from display coordinates into a quad,
    // so a missing geometry is an error here. The other modes leave such a page out and go on with
    // the rest.
    const auto geometry = comment_page_geometry(open, *page);
    if (!geometry) return std::unexpected(ToolError::failure("page " + std::to_string(*page + 1) + " has no geometry"));
    const render::TextRect display{static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                                   static_cast<float>(numbers[2]), static_cast<float>(numbers[3])};
    targets.push_back({*page, {render::display_rect_to_quad(*geometry, display)}});
  } else if (whole_pages->value_or(false)) {
    // pages_marked in the result lists the pages that did get a mark, which can be fewer than
    // those asked for.
    for (const std::size_t page : *pages) {
      if (const auto geometry = comment_page_geometry(open, page))
        targets.push_back({page, {render::page_box_quad(*geometry)}});
    }
  } else {
    auto found = text_targets(session, args, id, *pages, open);
    if (!found) return std::unexpected(found.error());
    targets = std::move(*found);
  }
  std::vector<redact::TextElsewhere> elsewhere;
  std::optional<std::string> warning;
  // Only a literal find is looked up outside the pages; a pattern gets no such warning. This comes
  // before the empty check on purpose of the message: text found only in, say, a bookmark fails
  // with nothing marked, yet the error still says where it occurs.
  if (const Json* find = find_arg(args, "find"); find != nullptr && find->is_string() && open.document) {
    elsewhere = redact::find_text_outside_pages(*open.document, find->get<std::string>());
    warning = text_elsewhere_warning(find->get<std::string>(), elsewhere);
  }
  if (targets.empty()) {
    return std::unexpected(
        ToolError::failure("nothing matched, so nothing was marked" + (warning ? "; " + *warning : std::string())));
  }

  // This count and the page numbers must be taken before build_redaction_marks, which moves
  // `targets` away.
  const auto over_annotations =
      static_cast<std::size_t>(std::ranges::count_if(targets, &RedactionMarkTarget::over_annotation));
  Json marked_pages = marked_page_numbers(targets);
  std::vector<Op> operations = build_redaction_marks(std::move(targets), fill, *author, *overlay);
  // Saved now because the batch below moves `operations` away, after which its size no longer
  // tells how many marks were made.
  const std::size_t marked = operations.size();
  // A single mark goes in as a plain AddComment. Several are wrapped in one named batch, so the
  // session still receives one edit and returns one summary.
  auto summary = operations.size() == 1
                     ? apply_document_edit(session, args, operations.front())
                     : apply_document_edit(session, args, Op::Batch{"Mark for redaction", std::move(operations)});
  if (!summary) return std::unexpected(summary.error());
  // Counted afresh after the edit, so it can exceed `marked` when earlier calls left marks: 2 old
  // and 3 new give marked 3 and marks_pending 5.
  const auto pending = redaction_mark_count(session, args);
  if (!pending) return std::unexpected(pending.error());
  (*summary)["marked"] = marked;
  (*summary)["annotations_marked"] = over_annotations;
  (*summary)["pages_marked"] = std::move(marked_pages);
  (*summary)["marks_pending"] = *pending;
  // The places are reported twice, as structured entries for a program and as a sentence among the
  // warnings.
  if (warning) {
    Json places = Json::array();
    for (const redact::TextElsewhere& place : elsewhere)
      places.push_back(Json{{"place", place.place}, {"category", redact::hidden_info_category_id(place.category)}});
    (*summary)["also_outside_pages"] = std::move(places);
    // The edit's summary may already carry warnings; the array is created only when missing, so
    // those are kept and this one is added at the end.
    if (!summary->contains("warnings")) (*summary)["warnings"] = Json::array();
    (*summary)["warnings"].push_back(*warning);
  }
  return ToolOutputs{std::move(*summary)};
}

// Applies the marks on the listed pages, or passes no page list at all when `pages` has no value.
// How many were applied is worked out from the counts before and after, not taken from the edit.
ToolResult redact_apply_tool(ToolSession& session, const Json& args) {
  std::optional<engine::PageList> pages;
  const auto numbers = get_int_list_arg(args, "pages");
  if (!numbers) return std::unexpected(numbers.error());
  // The numbers themselves are not used: this read checks the argument and tells whether a list
  // was given. resolve_page_list then reads the same argument again and supplies the page indices
  // for the edit.
  if (*numbers) {
    const auto indices = resolve_page_list(session.engine.sessions, args);
    if (!indices) return std::unexpected(indices.error());
    pages = engine::PageList(indices->begin(), indices->end());
  }
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto before = redaction_mark_count(session, args);
  if (!before) return std::unexpected(before.error());
  // Refused before the edit, so a call with nothing to apply does not change the document.
  if (*before == 0)
    return std::unexpected(ToolError::failure("there are no redaction marks to apply (see redact_mark)"));
  auto summary = apply_document_edit(session, args, Op::ApplyRedactions{std::move(pages)});
  if (!summary) return std::unexpected(summary.error());
  // The difference below is unsigned, so the subtrahend is capped at the first count. Going from 5
  // marks to 2 gives applied 3; if the second count were larger, the result would be 0 instead of
  // wrapping round to a huge number.
  const auto after = redaction_mark_count(session, args);
  if (!after) return std::unexpected(after.error());
  (*summary)["applied"] = *before - std::min(*before, *after);
  (*summary)["marks_pending"] = *after;
  return ToolOutputs{std::move(*summary)};
}

// Takes no page list of its own: the edit carries no options. The count serves only to refuse a
// call when there is nothing to remove, before any edit is made.
ToolResult redact_clear_tool(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto count = redaction_mark_count(session, args);
  if (!count) return std::unexpected(count.error());
  if (*count == 0) return std::unexpected(ToolError::failure("there are no redaction marks"));
  auto summary = apply_document_edit(session, args, Op::RemoveRedactionMarks{});
  if (!summary) return std::unexpected(summary.error());
  return ToolOutputs{std::move(*summary)};
}

}  // namespace

std::span<const HandlerRow> redact_handler_rows() {
  // The caller gets a view of this table, so it must be static; the names are the keys under which
  // the handlers are offered.
  static constexpr HandlerRow kRows[] = {
      {"redact_mark", redact_mark_tool},
      {"redact_apply", redact_apply_tool},
      {"redact_clear", redact_clear_tool},
  };
  return kRows;
}

}  // namespace quirelet::automation
