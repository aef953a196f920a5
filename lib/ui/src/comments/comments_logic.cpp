/*
 * Decides which comments are listed, in what order and under which headings, and turns their data
 * into names, colours, icons and badges. Nothing is kept between calls. listed_comments() picks
 * top-level comments by search and filters, sort_comments() orders the pointers it returned, and
 * comment_group() gives the heading for the same sort key. Those pointers lead into the caller's
 * vector, which must outlive them unchanged. Filters compare text keys, so filter_choices() and
 * listed_comments() must derive them alike. Replies are found through the name of the comment they
 * answer, and review_of() folds them into a status, a check mark and the replies to show.
 */
#include "comments/comments_logic.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/comment_replies.hpp"

namespace quirelet::gui {
namespace {

using render::CommentSummary;

bool contains(const std::vector<std::string>& list, std::string_view key) {
  return std::ranges::find(list, key) != list.end();
}

// Check marks and review statuses arrive in the same `state` field of replies; this test keeps the
// two apart.
bool is_check_state(std::string_view state) {
  return state == "Marked" || state == "Unmarked";
}

}  // namespace

// Only the hidden lists count; a search text is not a filter here.
bool CommentFilters::any_filter_active() const noexcept {
  return !hidden_types.empty() || !hidden_authors.empty() || !hidden_statuses.empty() || !hidden_colours.empty() ||
         !hidden_checkmarks.empty();
}

void CommentFilters::clear() noexcept {
  hidden_types.clear();
  hidden_authors.clear();
  hidden_statuses.clear();
  hidden_colours.clear();
  hidden_checkmarks.clear();
}

// For a subtype outside the table, such as "Highlight", the result is the view passed in, so it
// lives no longer than the string behind it.
std::string_view subtype_display_name(std::string_view subtype) noexcept {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"Ink", "Drawing"},
      {"Text", "Note"},
      {"Caret", "Insert text"},
      {"Square", "Rectangle"},
      {"Circle", "Oval"},
      {"FreeText", "Text box"},
      {"PolyLine", "Polyline"},
      {"StrikeOut", "Strikethrough"},
      {"FileAttachment", "Attachment"},
  };
  for (const auto& [from, to] : kNames) {
    if (from == subtype) return to;
  }
  return subtype;
}

// A known intent wins over the subtype, so a polygon with the intent "PolygonCloud" is a "Cloud";
// other intents fall through to the subtype's name. The view may point into `comment`.
std::string_view comment_kind_name(const CommentSummary& comment) noexcept {
  if (comment.intent) {
    if (*comment.intent == "PolygonCloud") return "Cloud";
    if (*comment.intent == "FreeTextCallout") return "Callout";
    if (annot::is_typewriter_intent(*comment.intent)) return "Typewriter";
  }
  return subtype_display_name(comment.subtype);
}

// Fractions are cut off, not rounded: {1, 0.5, 0} scales to 255, 127.5 and 0 and gives "FF7F00".
// No colour gives an empty key, which filters and sorting use as a value of its own.
std::string comment_colour_key(const std::optional<std::array<float, 3>>& colour) {
  if (!colour) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key;
  for (const float channel : *colour) {
    const float scaled = channel * 255.0F;
    // NaN compares false both ways and ends up as 0.
    const auto byte = static_cast<unsigned>(scaled > 0 ? std::min(scaled, 255.0F) : 0.0F);
    key += kHex[byte >> 4];
    key += kHex[byte & 15];
  }
  return key;
}

std::optional<std::size_t> named_colour_of(const std::array<double, 3>& colour) {
  return ui::kit::swatch_of(colour);
}

// The flag is true for fixed wording (a swatch's name, "No colour") and false for a code made from
// the colour's own numbers.
ColourLabel comment_colour_label(const std::optional<std::array<float, 3>>& colour) {
  if (colour) {
    if (const auto named = named_colour_of({(*colour)[0], (*colour)[1], (*colour)[2]})) {
      return {std::string(NAMED_COLOURS[*named].name), true};
    }
    return {"#" + comment_colour_key(colour), false};
  }
  return {"No colour", true};
}

std::vector<const CommentSummary*> comment_replies(const std::vector<CommentSummary>& comments,
                                                   const std::optional<std::string>& id) {
  std::vector<const CommentSummary*> replies;
  // Without this check an empty id would equal the empty in_reply_to of each top-level comment,
  // and all of those would count as replies.
  if (!id) return replies;
  for (const CommentSummary& c : comments) {
    if (c.in_reply_to == id) replies.push_back(&c);
  }
  return replies;
}

// Statuses and check marks are settled separately, the latest of each winning. With the replies
// Accepted, Marked, Rejected, Unmarked in that order, the walk from the end takes Unmarked and
// Rejected and passes over the two older ones.
CommentReview review_of(const std::vector<CommentSummary>& comments, const CommentSummary& comment) {
  CommentReview review;
  // The latest state is the one written last, not the one lowest on the page.
  const auto replies = engine::comment_replies_in_order(comments, comment.name);
  // `marked` alone can't tell "Unmarked" from no check state met yet, and an older "Marked" would
  // then override the newer answer.
  bool check_decided = false;
  for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
    const auto& state = (*it)->state;
    if (!state) continue;
    if (is_check_state(*state)) {
      if (!check_decided) review.marked = *state == "Marked";
      check_decided = true;
    } else if (!review.status) {
      review.status = *state;
    }
  }
  // Replies that carry a state are left out of the shown ones, which keep the order of `replies`.
  for (const CommentSummary* reply : replies) {
    if (!reply->state) review.shown.push_back(reply);
  }
  return review;
}

// The root locale makes the result independent of the user's language; Turkish rules, for one,
// would turn "I" into a dotless "ı" and searches would miss.
std::string unicode_lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// The result can be longer than the input: "ß" becomes "SS".
std::string unicode_upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// Author, contents and kind name are searched one by one, so a match can't run across two of them.
// An empty query matches every comment; search_query() turns blank text into no query before it
// gets here.
bool comment_matches_search(const CommentSummary& comment, std::string_view query) {
  const std::string needle = unicode_lower(query);
  const auto has = [&](std::string_view text) { return unicode_lower(text).find(needle) != std::string::npos; };
  return (comment.author && has(*comment.author)) || (comment.contents && has(*comment.contents)) ||
         has(comment_kind_name(comment));
}

std::optional<std::string> search_query(const std::optional<std::string>& search_text) {
  if (!search_text) return std::nullopt;
  // Every Unicode white space counts: an input method types the ideographic space (U+3000).
  if (base::trim_unicode_white_space(*search_text).empty()) return std::nullopt;
  // The text is returned untrimmed, so spaces typed around a word are part of what is searched
  // for.
  return *search_text;
}

std::vector<const CommentSummary*> listed_comments(const std::vector<CommentSummary>& comments,
                                                   const std::optional<std::string>& query,
                                                   const CommentFilters& filters) {
  std::vector<const CommentSummary*> listed;
  for (const CommentSummary& c : comments) {
    // Replies are never listed on their own; they count only through the comment they answer.
    if (c.in_reply_to) continue;
    if (query && !comment_matches_search(c, *query)) {
      // A comment that doesn't match stays listed when a direct reply does, so that the reply can
      // be found at all. The filters below look at the comment itself and its review, not at its
      // replies' authors or colours.
      const auto replies = comment_replies(comments, c.name);
      if (std::ranges::none_of(replies, [&](const CommentSummary* r) { return comment_matches_search(*r, *query); })) {
        continue;
      }
    }
    if (contains(filters.hidden_types, comment_kind_name(c))) continue;
    // A missing author has the key "", the same one filter_choices() offers.
    if (contains(filters.hidden_authors, c.author.value_or(""))) continue;
    const CommentReview review = review_of(comments, c);
    if (contains(filters.hidden_statuses, status_key(review))) continue;
    if (contains(filters.hidden_colours, comment_colour_key(c))) continue;
    if (contains(filters.hidden_checkmarks, checkmark_key(review))) continue;
    listed.push_back(&c);
  }
  return listed;
}

// All sorts are stable, so comments with equal keys keep the order they came in.
void sort_comments(std::vector<const CommentSummary*>& listed, CommentSortKey key) {
  switch (key) {
    // Page order is the order of the vector given to listed_comments(); nothing is sorted here, so
    // a list already sorted by another key doesn't return to it.
    case CommentSortKey::Page: return;
    case CommentSortKey::Author: {
      // The lower-case names are made once per comment instead of at each comparison. Comments
      // without an author have an empty key and come first.
      std::vector<std::pair<std::string, const CommentSummary*>> keyed;
      for (const CommentSummary* c : listed) keyed.emplace_back(unicode_lower(c->author.value_or("")), c);
      std::ranges::stable_sort(keyed, {}, &std::pair<std::string, const CommentSummary*>::first);
      for (std::size_t i = 0; i < keyed.size(); ++i) listed[i] = keyed[i].second;
      return;
    }
    case CommentSortKey::Date:
      std::ranges::stable_sort(listed, [](const CommentSummary* a, const CommentSummary* b) {
        // Newest come first and undated ones last. Two undated comments compare as equal, as the
        // sort's ordering rules require.
        if (a->modified && b->modified) return *a->modified > *b->modified;
        return a->modified.has_value() && !b->modified.has_value();
      });
      return;
    case CommentSortKey::Type:
      std::ranges::stable_sort(listed, [](const CommentSummary* a, const CommentSummary* b) {
        return comment_kind_name(*a) < comment_kind_name(*b);
      });
      return;
    case CommentSortKey::Colour:
      // The order is that of the hex text, with the empty key of uncoloured comments in front.
      std::ranges::stable_sort(listed, [](const CommentSummary* a, const CommentSummary* b) {
        return comment_colour_key(*a) < comment_colour_key(*b);
      });
      return;
  }
}

// The flag is true for fixed wording and kind names, false for text taken from the comment. The
// page's text is the index counted from 0, so the first page gives "0". Sorting by date has no
// headings.
std::optional<CommentGroup> comment_group(const CommentSummary& comment, CommentSortKey key) {
  switch (key) {
    case CommentSortKey::Page: return CommentGroup{std::to_string(comment.page_index), false};
    case CommentSortKey::Author:
      if (comment.author) return CommentGroup{*comment.author, false};
      return CommentGroup{"Unknown author", true};
    case CommentSortKey::Date: return std::nullopt;
    case CommentSortKey::Type: return CommentGroup{std::string(comment_kind_name(comment)), true};
    case CommentSortKey::Colour:
      if (comment.color) return CommentGroup{"#" + comment_colour_key(comment), false};
      return CommentGroup{"No colour", true};
  }
  return std::nullopt;
}

// Replies are left out, and search and filters play no part in the count.
std::size_t top_level_count(const std::vector<CommentSummary>& comments, std::uint64_t page) {
  return static_cast<std::size_t>(
      std::ranges::count_if(comments, [&](const CommentSummary& c) { return c.page_index == page && !c.in_reply_to; }));
}

// Only top-level comments offer choices, as only they are listed. Statuses and check marks are not
// gathered here.
FilterChoices filter_choices(const std::vector<CommentSummary>& comments) {
  FilterChoices choices;
  for (const CommentSummary& c : comments) {
    if (c.in_reply_to) continue;
    choices.types.emplace_back(comment_kind_name(c));
    choices.authors.push_back(c.author.value_or(""));
    choices.colours.emplace_back(comment_colour_key(c), c.color);
  }
  const auto tidy = [](std::vector<std::string>& list) {
    // Sorting has to come first, since unique() drops only repeats that stand next to each other.
    std::ranges::sort(list);
    list.erase(std::ranges::unique(list).begin(), list.end());
  };
  tidy(choices.types);
  tidy(choices.authors);
  auto& colours = choices.colours;
  // Pairs are compared by key alone. Channels of 0.5 and 0.499 both give "7F", so slightly
  // different colours can share a key; the stable sort lets the first in the comments' order stand
  // for them.
  std::ranges::stable_sort(colours, {}, &std::pair<std::string, std::optional<std::array<float, 3>>>::first);
  const auto repeats =
      std::ranges::unique(colours, {}, &std::pair<std::string, std::optional<std::array<float, 3>>>::first);
  colours.erase(repeats.begin(), repeats.end());
  return choices;
}

void set_key_shown(std::vector<std::string>& hidden, std::string_view key, bool shown) {
  if (shown) {
    // This removes every copy of the key, so showing it works even after it was hidden twice.
    std::erase(hidden, key);
  } else {
    hidden.emplace_back(key);
  }
}

// Takes the first character of the first two words, in upper case: "ada lovelace king" gives "AL".
// No author, or one of white space only, gives "?".
std::string reply_initials(const std::optional<std::string>& author) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(author.value_or("?"));
  icu::UnicodeString letters;
  bool in_word = false;
  int words = 0;
  for (std::int32_t i = 0; i < text.length() && words < 2;) {
    // Whole code points are read, and the step below is one or two UTF-16 units to match, so a
    // character outside the basic plane is not split.
    const UChar32 c = text.char32At(i);
    if (u_isUWhiteSpace(c)) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      letters.append(c);
      ++words;
    }
    i += U16_LENGTH(c);
  }
  if (letters.isEmpty()) return "?";
  std::string out;
  letters.toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// The key is the raw subtype, not the name from comment_kind_name(), so a cloud gets the polygon's
// icon. Unknown subtypes get the note's icon.
std::string_view kind_icon(std::string_view subtype) noexcept {
  static constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
      {"Text", "message-square-text"},
      {"FreeText", "type"},
      {"Line", "move-right"},
      {"Square", "square"},
      {"Circle", "circle"},
      {"Polygon", "pen-tool"},
      {"PolyLine", "pen-tool"},
      {"Highlight", "highlighter"},
      {"Underline", "underline"},
      {"Squiggly", "spline"},
      {"StrikeOut", "strikethrough"},
      {"Caret", "text-select"},
      {"Ink", "pencil"},
      {"Stamp", "stamp"},
      {"FileAttachment", "paperclip"},
      {"Redact", "rectangle-horizontal"},
  };
  for (const auto& [kind, icon] : kIcons) {
    if (kind == subtype) return icon;
  }
  return "message-square-text";
}

// Names must match exactly, including case; any other state has no badge.
std::optional<StatusBadge> status_badge(std::string_view state) noexcept {
  if (state == "Accepted") return StatusBadge{"thumbs-up", {45, 157, 91}};
  if (state == "Rejected") return StatusBadge{"thumbs-down", {211, 47, 47}};
  if (state == "Cancelled") return StatusBadge{"circle-x", {142, 142, 142}};
  if (state == "Completed") return StatusBadge{"check", {45, 157, 91}};
  return std::nullopt;
}

std::array<std::uint8_t, 3> comment_display_colour(const std::optional<std::array<float, 3>>& colour,
                                                   std::array<std::uint8_t, 3> fallback) {
  if (!colour) return fallback;
  std::array<std::uint8_t, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Values are clamped to 0..1, with NaN becoming 0, then rounded: 0.5 gives 128 here, while
    // comment_colour_key() cuts it to 127.
    const double v = (*colour)[i] > 0 ? std::min(static_cast<double>((*colour)[i]), 1.0) : 0.0;
    out[i] = static_cast<std::uint8_t>(std::lround(v * 255));
  }
  return out;
}

std::array<std::uint8_t, 3> badge_tint(std::array<std::uint8_t, 3> tint, bool dark) noexcept {
  // In the light look, bright tints are darkened to 55%: (255, 255, 0) has a luminance of about
  // 237 and becomes (140, 140, 0), while (45, 157, 91), at about 128, stays as it is.
  const double luminance = 0.2126 * tint[0] + 0.7152 * tint[1] + 0.0722 * tint[2];
  if (dark || luminance <= 150) return tint;
  for (std::uint8_t& c : tint) c = static_cast<std::uint8_t>(c * 0.55);
  return tint;
}

// The point lies 44 units from the right edge and 24 below the top of the page as shown, turned
// back into page space. An unrotated 612 by 792 page with its box at the origin gives (568, 768).
std::array<double, 2> new_note_point(const render::PageInfo& page) {
  // The lower bound keeps the divisions below finite for a page without size.
  const double w = std::max(static_cast<double>(page.width), 0.001);
  const double h = std::max(static_cast<double>(page.height), 0.001);
  const double fx = (w - 44) / w;
  const double fy = 24 / h;
  std::array<double, 2> f{fx, fy};
  switch (page.rotation) {
    // Shown at 90 degrees, the same page is 792 wide and 612 high; f becomes {24/612, 44/792} and
    // the point (24, 748), near the corner that the turn brings to the top right.
    case 90: f = {fy, 1 - fx}; break;
    case 180: f = {1 - fx, 1 - fy}; break;
    case 270: f = {1 - fy, fx}; break;
    default: break;
  }
  const auto& box = page.page_box;
  // f[1] is measured down from the top while page space grows upwards, so it is taken off the
  // box's top edge.
  return {box[0] + f[0] * (static_cast<double>(box[2]) - box[0]),
          box[3] - f[1] * (static_cast<double>(box[3]) - box[1])};
}

}  // namespace quirelet::gui
