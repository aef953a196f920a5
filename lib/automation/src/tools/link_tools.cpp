// The link tools: listing, adding, editing and deleting links, removing them all, and making
// links of the web addresses written in the page text. Rectangles are read and shown in points
// from the top-left corner of the displayed page.
#include <algorithm>
#include <cmath>

#include "handlers.hpp"
#include "quirelet/annot/links.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/engine/web_links.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

// The links of the document's current state, as its session lists them; a read-only document
// is read from its bytes.
std::vector<annot::LinkInfo> document_links(const engine::DocumentSession& document) {
  // A null document here sends the call to the stored bytes. If that load fails too, the result is
  // an empty list and not an error, so link_list then answers with a count of 0.
  if (document.document) return document.links;
  const auto password = base::optional_byte_view(document.reload_password);
  const auto loaded = cos::load_document(document.file_bytes, password, cos::kMaxDocumentDecodeLimit);
  return loaded ? annot::list_links(*loaded) : std::vector<annot::LinkInfo>{};
}

// A link found by its 1-based number among the links of its page.
struct FoundLink {
  // Zero-based, while the page number in messages and JSON is one higher.
  std::size_t page = 0;
  // Its own index field is what the edit operations take. That is a different number from the
  // 1-based ordinal the caller passes in.
  annot::LinkInfo link;
};

// Resolves the document, the page and the index argument in that order, then counts through the
// links until the ordinal on that page is reached. The links are a copy returned by
// document_links, so moving the match out leaves the session's list untouched.
ArgResult<FoundLink> find_link_by_index(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto index = require_int_arg(args, "index");
  if (!index) return std::unexpected(index.error());
  // Counts the links of the wanted page alone. With links on pages 0, 0, 1, 1, asking for index 2
  // on zero-based page 1 skips the first two and stops at the fourth. Counting starts at 1, so an
  // index of 0 or below matches nothing and ends in the failure after the loop.
  std::int64_t ordinal = 0;
  for (annot::LinkInfo& link : document_links(**document)) {
    if (link.page != *page) continue;
    if (++ordinal == *index) return FoundLink{*page, std::move(link)};
  }
  return std::unexpected(ToolError::failure("page " + std::to_string(*page + 1) + " has no link " +
                                            std::to_string(*index) + " (see link_list)"));
}

// Has three outcomes: an error for a malformed rect, an empty optional when rect is absent, and
// otherwise the rectangle in PDF coordinates. The empty case is left to the caller, because
// link_add requires a rect while link_edit takes its absence as no change.
ArgResult<std::optional<engine::PdfRect>> read_link_rect(const engine::DocumentSession& document, const Json& args,
                                                         std::size_t page) {
  const Json* value = find_arg(args, "rect");
  if (value == nullptr) return std::optional<engine::PdfRect>{};
  // A value that is not an array becomes an empty list, so the count test below refuses it with
  // the same message as a list of the wrong length.
  const std::vector<double> numbers = value->is_array() ? collect_json_numbers(*value) : std::vector<double>{};
  if (numbers.size() != 4) return std::unexpected(ToolError::invalid_argument("rect must be 4 numbers"));
  // The conversion depends on the geometry of the page the link sits on, so the page has to be
  // resolved before the rect can be read.
  const auto geometry = comment_page_geometry(document, page);
  if (!geometry) return std::unexpected(ToolError::failure("no such page"));
  const Rect pdf = geometry->to_pdf_rect({numbers[0], numbers[1], numbers[2], numbers[3]});
  return std::optional<engine::PdfRect>{engine::PdfRect{pdf[0], pdf[1], pdf[2], pdf[3]}};
}

// Reads the destination from url or to_page. As with read_link_rect, an empty optional means
// neither was given, and the caller decides whether that is acceptable.
ArgResult<std::optional<annot::LinkTarget>> read_link_target(const engine::DocumentSession& document,
                                                             const Json& args) {
  std::optional<std::string> url;
  if (const Json* value = find_arg(args, "url")) {
    if (!value->is_string()) return std::unexpected(ToolError::invalid_argument("url must be a string"));
    url = value->get<std::string>();
  }
  std::optional<std::int64_t> to_page;
  if (const Json* value = find_arg(args, "to_page")) {
    to_page = json_int(*value);
    if (!to_page) return std::unexpected(ToolError::invalid_argument("to_page must be an integer"));
  }
  // Tested only after both values have been read, so a wrongly typed url or to_page is reported
  // before the conflict between them.
  if (url && to_page) return std::unexpected(ToolError::invalid_argument("pass url or to_page, not both"));
  if (url) return std::optional<annot::LinkTarget>{annot::LinkTarget::Uri{std::move(*url)}};
  if (!to_page) return std::optional<annot::LinkTarget>{};
  const auto count = static_cast<std::int64_t>(document.inspection.pages.size());
  // The range is checked on the signed number before the cast to unsigned below; otherwise a
  // to_page of 0 would become -1 and wrap to a huge page index. In a 5-page document, 1 to 5 pass
  // and are stored as 0 to 4.
  if (*to_page < 1 || *to_page > count) {
    return std::unexpected(ToolError::invalid_argument("to_page must be 1\u2013" + std::to_string(count)));
  }
  return std::optional<annot::LinkTarget>{annot::LinkTarget::Page{static_cast<std::uint64_t>(*to_page - 1)}};
}

// Takes the starting style by value and overwrites just the fields whose arguments are present.
// link_add starts from a default style and link_edit from the link's current one, so omitted
// arguments keep the respective values.
ArgResult<annot::LinkStyle> read_link_style(const Json& args, annot::LinkStyle style) {
  if (const Json* value = find_arg(args, "visible")) {
    if (!value->is_boolean()) return std::unexpected(ToolError::invalid_argument("visible must be true or false"));
    style.border = value->get<bool>();
  }
  if (const Json* value = find_arg(args, "color")) {
    if (!value->is_string()) return std::unexpected(ToolError::invalid_argument("color must be a string"));
    const auto colour = parse_colour(value->get<std::string>());
    if (!colour) return std::unexpected(colour.error());
    style.color = *colour;
  }
  if (const Json* value = find_arg(args, "width")) {
    if (!value->is_number()) return std::unexpected(ToolError::invalid_argument("width must be a number"));
    // Widths outside the range are pulled in and not refused: 0.5 becomes 1 and 7 becomes 3.
    style.width = std::clamp(value->get<double>(), 1.0, 3.0);
  }
  if (const Json* value = find_arg(args, "highlight")) {
    if (!value->is_string()) return std::unexpected(ToolError::invalid_argument("highlight must be a string"));
    // The words accepted from callers. They differ from the enumerator names in one place: "inset"
    // selects Push.
    static constexpr std::pair<std::string_view, annot::LinkHighlight> kWords[] = {
        {"none", annot::LinkHighlight::None},
        {"invert", annot::LinkHighlight::Invert},
        {"outline", annot::LinkHighlight::Outline},
        {"inset", annot::LinkHighlight::Push},
    };
    // The string must stay alive through the search and the error message, since the search
    // compares against a view of it.
    const std::string word = value->get<std::string>();
    const auto* known =
        std::ranges::find(kWords, std::string_view(word), &std::pair<std::string_view, annot::LinkHighlight>::first);
    if (known == std::end(kWords))
      return std::unexpected(ToolError::invalid_argument("unknown highlight " + quote_text(word)));
    style.highlight = known->second;
  }
  return style;
}

// Rounds to two decimals, with halves going away from zero: 12.346 becomes 1234.6, then 1235, then
// 12.35. It also clears the residue left when a float is widened to double, so 72.1f is shown as
// 72.1.
double hundredths(double x) {
  return std::round(x * 100) / 100;
}

// Builds the record of one link. The ordinal comes from the caller because the link's own index is
// not the number that link_edit and link_delete accept.
Json link_json(const engine::DocumentSession& document, const annot::LinkInfo& link, std::size_t ordinal) {
  Json rect = Json::array();
  // If the page geometry can't be had, the link is still listed, with an empty rect array.
  if (const auto geometry = comment_page_geometry(document, link.page)) {
    const std::array<float, 4> shown =
        geometry->to_display_rect({static_cast<float>(link.rect[0]), static_cast<float>(link.rect[1]),
                                   static_cast<float>(link.rect[2]), static_cast<float>(link.rect[3])});
    for (const float x : shown) rect.push_back(json_number(hundredths(x)));
  }
  Json item{{"page", link.page + 1}, {"index", ordinal}, {"rect", std::move(rect)}, {"visible", link.style.border}};
  if (const auto* page = std::get_if<annot::LinkTarget::Page>(&link.target)) {
    item["to_page"] = page->page + 1;
  } else if (const auto* uri = std::get_if<annot::LinkTarget::Uri>(&link.target)) {
    item["url"] = uri->uri;
  } else {
    // std::get throws if the target holds something other than Other, so a further kind of target
    // would need a branch of its own above.
    item["other"] = std::get<annot::LinkTarget::Other>(link.target).what;
  }
  return item;
}

// Lists the links of the whole document, numbering them afresh on each page so that the page and
// index shown can be passed back to link_edit or link_delete.
ToolResult handle_link_list(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  Json links = Json::array();
  std::uint64_t page = 0;
  std::size_t ordinal = 0;
  for (const annot::LinkInfo& link : document_links(**document)) {
    // Links on pages 0, 0, 2 are numbered 1, 2, 1. This relies on the links of a page standing
    // next to each other in the list; if they were interleaved, the count would restart midway and
    // no longer agree with find_link_by_index. Starting from page 0 and ordinal 0 gives the first
    // link number 1 whichever page it is on.
    ordinal = link.page == page ? ordinal + 1 : 1;
    page = link.page;
    links.push_back(link_json(**document, link, ordinal));
  }
  // Taken before the array is moved into the result; a moved-from array could no longer be relied
  // on for its size.
  const std::size_t count = links.size();
  return ToolOutputs{Json{{"count", count}, {"links", std::move(links)}}};
}

ToolResult summary_of(std::expected<Json, ToolError> summary) {
  if (!summary) return std::unexpected(summary.error());
  return ToolOutputs{std::move(*summary)};
}

ToolResult handle_link_add(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto rect = read_link_rect(**document, args, *page);
  if (!rect) return std::unexpected(rect.error());
  // The check before this one catches a malformed rect; this one catches a missing one, which
  // read_link_rect reports as an empty optional.
  if (!*rect) return std::unexpected(ToolError::invalid_argument("link_add needs rect"));
  auto target = read_link_target(**document, args);
  if (!target) return std::unexpected(target.error());
  if (!*target) return std::unexpected(ToolError::invalid_argument("pass url or to_page"));
  const auto style = read_link_style(args, annot::LinkStyle{});
  if (!style) return std::unexpected(style.error());
  return summary_of(apply_document_edit(session, args, Op::AddLink{std::move(**target), *style, *page, **rect}));
}

// Changes the parts of a link that the arguments name. An absent rect or target travels on as an
// empty optional, and the style is compared with the present one to decide whether it is sent.
ToolResult handle_link_edit(ToolSession& session, const Json& args) {
  auto found = find_link_by_index(session, args);
  if (!found) return std::unexpected(found.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto rect = read_link_rect(**document, args, found->page);
  if (!rect) return std::unexpected(rect.error());
  auto target = read_link_target(**document, args);
  if (!target) return std::unexpected(target.error());
  const auto style = read_link_style(args, found->link.style);
  if (!style) return std::unexpected(style.error());
  std::optional<annot::LinkStyle> changed;
  // Compares the resulting style and not the arguments, so passing visible as true for a link that
  // already has a border leaves the style out of the operation.
  if (*style != found->link.style) changed = *style;
  return summary_of(apply_document_edit(
      session, args, Op::SetLinkProperties{std::move(*target), *rect, changed, found->page, found->link.index}));
}

// Translates the caller's page and ordinal into the link's own index, which is what the operation
// works with. Ordinals are counted from the current list, so deleting link 1 of a page makes the
// former link 2 the new link 1.
ToolResult handle_link_delete(ToolSession& session, const Json& args) {
  const auto found = find_link_by_index(session, args);
  if (!found) return std::unexpected(found.error());
  return summary_of(apply_document_edit(session, args, Op::DeleteLink{found->page, found->link.index}));
}

ToolResult handle_links_remove(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // Counted before the edit, while the links are still there to be counted.
  const std::size_t removed = document_links(**document).size();
  auto summary = apply_document_edit(session, args, Op::RemoveAllLinks{});
  if (!summary) return std::unexpected(summary.error());
  (*summary)["removed"] = removed;
  return ToolOutputs{std::move(*summary)};
}

ToolResult handle_links_from_urls(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // Already linked addresses are not among the candidates, going by the failure text below, so an
  // empty result is reported as a failure and no edit is made.
  const std::vector<engine::LinkCandidate> found = session.engine.find_web_links((*document)->id);
  if (found.empty()) return std::unexpected(ToolError::failure("no unlinked web addresses were found in the text"));
  // The addresses are gathered first but attached to the summary only once the edit has succeeded.
  Json created = Json::array();
  for (const engine::LinkCandidate& candidate : found) created.push_back(candidate.url);
  auto summary = apply_document_edit(session, args, engine::links_from_candidates(found));
  if (!summary) return std::unexpected(summary.error());
  (*summary)["created"] = std::move(created);
  return ToolOutputs{std::move(*summary)};
}

}  // namespace

std::span<const HandlerRow> link_handler_rows() {
  // Static storage keeps the rows alive after the function returns, which the returned span
  // depends on.
  static constexpr HandlerRow kRows[] = {
      {"link_list", handle_link_list},       {"link_add", handle_link_add},
      {"link_edit", handle_link_edit},       {"link_delete", handle_link_delete},
      {"links_remove", handle_links_remove}, {"links_from_urls", handle_links_from_urls},
  };
  return kRows;
}

}  // namespace quirelet::automation
