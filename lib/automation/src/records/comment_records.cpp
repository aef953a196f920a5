/*
 * Reads the comments of an open document for the automation tools, finds one by id or by position,
 * and turns them into JSON records, and also supplies default styles, colours and stamp lookup for
 * new comments. list_document_comments is the base: resolving a reference searches its result, and
 * pop-ups are already gone from it. Page and comment numbers are zero-based inside and one-based
 * in JSON and arguments. To find what an edit added, ids are collected before it and passed to
 * new_page_comments with the list read afterwards.
 */
#include "quirelet/automation/records/comment_records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/engine/comment_replies.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::automation {
namespace {

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Each component is clamped to 0..1, scaled to 255 and rounded, so {1, 0.82, 0} gives 255, 209 and
// 0, written "#FFD100".
std::string colour_hex(const std::array<float, 3>& colour) {
  std::string hex = "#";
  for (const float component : colour) {
    const double scaled = std::round(std::clamp(static_cast<double>(component), 0.0, 1.0) * 255.0);
    const int value = static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    // Room for two hex digits and the terminating zero; value is at most 255, so nothing is cut
    // off.
    std::array<char, 3> digits{};
    std::snprintf(digits.data(), digits.size(), "%02X", static_cast<unsigned>(value));
    hex += digits.data();
  }
  return hex;
}

// "Marked" and "Unmarked" are kept apart from the other reply states, since comment_list_item_json
// reports them as a separate flag. A reply without a state is not a check state.
bool is_check_state(const std::optional<std::string>& state) {
  return state && (*state == "Marked" || *state == "Unmarked");
}

constexpr Colour kYellowNote{1, 0.82, 0};
constexpr Colour kHighlight{1, 0.94, 0};
constexpr Colour kBlue{0, 0.47, 0.84};
constexpr Colour kRed{0.89, 0.13, 0.13};
constexpr Colour kGreen{0.18, 0.62, 0.36};
constexpr Colour kInk{0, 0.4, 0.87};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kStampBlue{0.1, 0.3, 0.7};

// Position of a kind among the alternatives of NewCommentKind. default_comment_style compares its
// number with these, so callers must pass the index of that same variant.
template <class Kind>
constexpr std::size_t kind_index = engine::detail::AlternativeIndex<Kind, annot::NewCommentKind>::value;

// The order in which names are tried: dynamic stamps, sign-here stamps, then the plain ones.
constexpr std::array<CommentStamp, 22> kStampSearchOrder{CommentStamp::DynApproved,
                                                         CommentStamp::DynConfidential,
                                                         CommentStamp::DynReceived,
                                                         CommentStamp::DynReviewed,
                                                         CommentStamp::DynRevised,
                                                         CommentStamp::Accepted,
                                                         CommentStamp::InitialHere,
                                                         CommentStamp::Rejected,
                                                         CommentStamp::SignHere,
                                                         CommentStamp::Witness,
                                                         CommentStamp::Approved,
                                                         CommentStamp::Completed,
                                                         CommentStamp::Confidential,
                                                         CommentStamp::Draft,
                                                         CommentStamp::Final,
                                                         CommentStamp::ForComment,
                                                         CommentStamp::ForPublicRelease,
                                                         CommentStamp::InformationOnly,
                                                         CommentStamp::NotApproved,
                                                         CommentStamp::NotForPublicRelease,
                                                         CommentStamp::PreliminaryResults,
                                                         CommentStamp::Void};
// find_comment_stamp treats indexes from this one upwards as dynamic, so the value must follow any
// change in the numbering of CommentStamp.
constexpr std::uint8_t kFirstDynamicStamp = 17;

}  // namespace

std::optional<render::PageGeometry> comment_page_geometry(const engine::DocumentSession& document,
                                                          std::uint64_t page_index) {
  const auto& pages = document.inspection.pages;
  // Besides having no geometry to give, an empty list would make size() - 1 below wrap around to a
  // huge index.
  if (pages.empty()) return std::nullopt;
  // An index past the end uses the last page: index 9 in a document of three pages gives the
  // geometry of index 2.
  return render::page_geometry(pages[std::min<std::uint64_t>(page_index, pages.size() - 1)]);
}

ArgResult<std::vector<render::CommentSummary>> list_document_comments(
    const std::vector<engine::DocumentSession>& documents, const Json& args) {
  const auto document = resolve_document(documents, args);
  if (!document) return std::unexpected(document.error());
  std::vector<render::CommentSummary> comments;
  for (const render::CommentSummary& comment : (*document)->inspection.annotations) {
    // Pop-ups are dropped, but the others keep their annot_index, so the indexes on a page can
    // have gaps.
    if (comment.subtype != "Popup") comments.push_back(comment);
  }
  // The inspection keeps dates shown for reading; results carry the stored PDF date text.
  if ((*document)->document) {
    // Both lists are matched by page and annotation index, not by id, because a comment may have
    // no id.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::optional<std::string>> stored;
    for (annot::CommentSummary& summary : annot::collect_comment_summaries(*(*document)->document)) {
      stored[{summary.page, summary.index}] = std::move(summary.modified);
    }
    for (render::CommentSummary& comment : comments) {
      const auto found = stored.find({comment.page_index, comment.annot_index});
      // A stored entry without a date also replaces the shown one, leaving modified empty. A
      // comment with no stored entry keeps the date from the inspection.
      if (found != stored.end()) comment.modified = found->second;
    }
  }
  return comments;
}

ArgResult<CommentRef> resolve_comment_ref(const std::vector<engine::DocumentSession>& documents, const Json& args) {
  const auto comments = list_document_comments(documents, args);
  if (!comments) return std::unexpected(comments.error());
  // An id decides alone: page and index are not read when it is given, even if no comment carries
  // it.
  if (const Json* id = find_arg(args, "id")) {
    if (!id->is_string()) return std::unexpected(ToolError::invalid_argument("id must be a string"));
    const std::string& wanted = id->get_ref<const std::string&>();
    for (const render::CommentSummary& comment : *comments) {
      // A comment without a name never equals the wanted text. If two share an id, the first in
      // list order is taken.
      if (comment.name == wanted) return CommentRef{comment.page_index, comment.annot_index};
    }
    return std::unexpected(ToolError::failure("no comment with id " + quote_text(wanted) + " (see comment_list)"));
  }
  std::optional<std::int64_t> page;
  if (const Json* value = find_arg(args, "page")) {
    page = json_int(*value);
    if (!page) return std::unexpected(ToolError::invalid_argument("page must be an integer"));
  }
  const auto index = get_int_arg(args, "index");
  if (!index) return std::unexpected(index.error());
  if (!page || !*index) return std::unexpected(ToolError::invalid_argument("pass the comment's id, or page and index"));
  // Numbers below 1 are raised to 1, so the subtraction below cannot go negative before the cast
  // to unsigned. Page 0 with index 0 therefore means the first annotation of the first page.
  const std::int64_t page_number = std::max<std::int64_t>(*page, 1);
  const std::int64_t index_number = std::max<std::int64_t>(**index, 1);
  for (const render::CommentSummary& comment : *comments) {
    // The stored annot_index is compared, not the place in this list, so pop-ups left out earlier
    // do not shift the numbering.
    if (comment.page_index == static_cast<std::uint64_t>(page_number - 1) &&
        comment.annot_index == static_cast<std::uint64_t>(index_number - 1)) {
      return CommentRef{comment.page_index, comment.annot_index};
    }
  }
  return std::unexpected(ToolError::failure("there is no comment " + std::to_string(index_number) + " on page " +
                                            std::to_string(page_number) + " (see comment_list)"));
}

Json describe_comment(const engine::DocumentSession& document, const render::CommentSummary& comment) {
  Json rect = Json::array();
  // The stored rectangle is the fallback for a document without pages; otherwise it is converted
  // to display coordinates.
  std::array<float, 4> shown = comment.rect;
  if (const auto geometry = comment_page_geometry(document, comment.page_index)) {
    shown = geometry->to_display_rect(comment.rect);
  }
  // Hundredths written as decimals: the widened single-precision value would show 72.30000305175781
  // for the 72.3 a caller gave, digits the page never had.
  for (const float value : shown) rect.push_back(json_hundredths(value));
  return Json{{"author", optional_text(comment.author)},
              {"color", comment.color ? Json(colour_hex(*comment.color)) : Json(nullptr)},
              {"contents", optional_text(comment.contents)},
              {"id", optional_text(comment.name)},
              {"index", comment.annot_index + 1},
              {"modified", optional_text(comment.modified)},
              {"page", comment.page_index + 1},
              {"rect", std::move(rect)},
              {"type", comment.subtype}};
}

namespace {

// The record plus `status`, `marked`, `locked` and `replies`, the replies drawn from `all`.
Json comment_list_item_json(const engine::DocumentSession& document, const render::CommentSummary& comment,
                            const std::vector<render::CommentSummary>& all) {
  const std::vector<const render::CommentSummary*> replies = engine::comment_replies_in_order(all, comment.name);
  Json status = nullptr;
  // Searching from the end makes the last reply with a state win. Check states are skipped: with
  // replies Accepted, Marked, Unmarked the status is "Accepted". Without any such reply it stays
  // null.
  for (auto reply = replies.rbegin(); reply != replies.rend(); ++reply) {
    if ((*reply)->state && !is_check_state((*reply)->state)) {
      status = *(*reply)->state;
      break;
    }
  }
  bool marked = false;
  // A second pass is needed because the last check state may sit anywhere among the other replies.
  // In the same example "Unmarked" comes last, so marked is false.
  for (auto reply = replies.rbegin(); reply != replies.rend(); ++reply) {
    if (is_check_state((*reply)->state)) {
      marked = *(*reply)->state == "Marked";
      break;
    }
  }
  Json texts = Json::array();
  for (const render::CommentSummary* reply : replies) {
    // Replies that carry a state have been summed up above, so only those without one are listed
    // as texts.
    if (!reply->state) texts.push_back(describe_comment(document, *reply));
  }
  Json item = describe_comment(document, comment);
  item["locked"] = comment.locked;
  item["marked"] = marked;
  item["replies"] = std::move(texts);
  item["status"] = std::move(status);
  return item;
}

}  // namespace

std::optional<Json> CommentListIter::next() {
  while (position_ < comments_.size()) {
    const render::CommentSummary& comment = comments_[position_++];
    // Replies get no item of their own, as they are reported inside the comment they answer.
    if (comment.in_reply_to) continue;
    if (page_filter_ && comment.page_index != *page_filter_) continue;
    // The whole list is passed, not just the filtered page, so that replies can be looked up among
    // all comments.
    return comment_list_item_json(document_, comment, comments_);
  }
  return std::nullopt;
}

// sub_kind matters only for text markup, where it picks the colour, and for stamps, where it is
// the stamp index; the other kinds ignore it. A kind not named here gets blue with width 1.
CommentStyle default_comment_style(std::size_t kind, std::uint8_t sub_kind) {
  const auto style = [](Colour colour, double width) { return CommentStyle{std::nullopt, colour, 1, width}; };
  if (kind == kind_index<annot::StickyNote>) return style(kYellowNote, 1);
  if (kind == kind_index<annot::TextMarkup>) {
    switch (sub_kind) {
      case 0: return style(kHighlight, 1);
      case 1: return style(kBlue, 1);
      case 2: return style(kRed, 1);
      default: return style(kGreen, 1);
    }
  }
  if (kind == kind_index<annot::Rectangle> || kind == kind_index<annot::Oval> || kind == kind_index<annot::Line> ||
      kind == kind_index<annot::Polygon> || kind == kind_index<annot::ConnectedLines>) {
    return style(kRed, 2);
  }
  if (kind == kind_index<annot::Drawing>) return style(kInk, 2);
  if (kind == kind_index<annot::TextBox> || kind == kind_index<annot::Typewriter> ||
      kind == kind_index<annot::PlacedSignature>) {
    return style(kBlack, 0);
  }
  if (kind == kind_index<annot::Mark>) return style(kBlack, 1.5);
  if (kind == kind_index<annot::Stamp>) {
    // Numbers above 20 get the fixed stamp blue and do not reach from_index, whose result is
    // dereferenced directly.
    if (sub_kind > 20) return style(kStampBlue, 2);
    const annot::RgbColor colour = annot::TextStampKind::from_index(sub_kind)->default_color();
    return style({colour.r, colour.g, colour.b}, 2);
  }
  if (kind == kind_index<annot::Callout>) return style(kBlack, 1);
  return style(kBlue, 1);
}

// Three outcomes are kept apart: an absent argument is a success without a colour, a readable text
// gives its colour, and a wrong type or a text parse_colour refuses is an error.
ArgResult<std::optional<Colour>> get_colour_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a string"));
  const auto colour = parse_colour(value->get_ref<const std::string&>());
  if (!colour) return std::unexpected(colour.error());
  return *colour;
}

// Comments without an id are kept as empty entries, because new_page_comments needs to know
// whether there were any.
std::vector<std::optional<std::string>> collect_comment_ids(const std::vector<render::CommentSummary>& comments) {
  std::vector<std::optional<std::string>> ids;
  ids.reserve(comments.size());
  for (const render::CommentSummary& comment : comments) ids.push_back(comment.name);
  return ids;
}

// Finds the comments on a page that were not there when the ids in earlier were taken. With
// earlier ids a and b and a page now holding a, b and c, only c is returned.
std::vector<render::CommentSummary> new_page_comments(const std::vector<render::CommentSummary>& comments,
                                                      std::uint64_t page,
                                                      const std::vector<std::optional<std::string>>& earlier) {
  // A nameless comment can be called new only if every earlier one had an id; otherwise it might
  // be an old one. An empty earlier list counts as all having ids, so then each nameless comment
  // is new.
  const bool all_had_ids =
      std::all_of(earlier.begin(), earlier.end(), [](const std::optional<std::string>& id) { return id.has_value(); });
  std::vector<render::CommentSummary> found;
  for (const render::CommentSummary& comment : comments) {
    if (comment.page_index != page || comment.subtype == "Popup") continue;
    const bool is_new =
        comment.name ? std::find(earlier.begin(), earlier.end(), comment.name) == earlier.end() : all_had_ids;
    if (is_new) found.push_back(comment);
  }
  return found;
}

// Drops spaces, hyphens and underscores and lower-cases ASCII letters, so "Sign-Here", "sign_here"
// and "SIGN HERE" all become "signhere", the form find_comment_stamp compares with.
std::string normalize_stamp_name(std::string_view name) {
  std::string normal;
  for (const char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    normal += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return normal;
}

std::span<const CommentStamp> comment_stamp_search_order() {
  return kStampSearchOrder;
}

// Returns the first candidate whose label equals wanted, so the order of candidates decides
// between equal labels. The wanted name must already be normalised, as it is compared unchanged.
std::optional<CommentStamp> find_comment_stamp(std::span<const CommentStamp> candidates, std::string_view wanted,
                                               bool dynamic) {
  for (const CommentStamp& kind : candidates) {
    // Only one group is searched per call, either the dynamic stamps or the others; a match in the
    // other group is not reported.
    if ((kind.index() >= kFirstDynamicStamp) != dynamic) continue;
    std::string label;
    for (const char c : kind.text()) {
      // Labels lose only their spaces here, unlike in normalize_stamp_name, so a label with a
      // hyphen or underscore would not match a normalised name.
      if (c != ' ') label += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (label == wanted) return kind;
  }
  return std::nullopt;
}

}  // namespace quirelet::automation
