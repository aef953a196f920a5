#pragma once
// What the comments panel works out from a document's comment list, without a window: each
// comment's kind name, colour key, review status and checkmark, which comments a search and the
// filters leave listed, their order and group headings, the choices the filter menu offers, the
// initials of a reply's author and where "Add a comment" puts its note.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/render/inspection.hpp"
#include "quirelet/ui/kit/colour_swatches.hpp"

namespace quirelet::gui {

// A comment's page index and its index on that page, as the comment list gives them.
struct CommentKey {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  friend bool operator==(const CommentKey&, const CommentKey&) = default;
};
[[nodiscard]] inline CommentKey key_of(const render::CommentSummary& c) {
  return {c.page_index, c.annot_index};
}

enum class CommentSortKey : std::uint8_t { Page = 0, Author = 1, Date = 2, Type = 3, Colour = 4 };
inline constexpr std::array<std::string_view, 5> kSortKeyLabels = {"Page", "Author", "Date", "Type", "Colour"};

// The keys each dimension hides; an empty list hides nothing.
struct CommentFilters {
  std::vector<std::string> hidden_types;
  std::vector<std::string> hidden_authors;
  std::vector<std::string> hidden_statuses;
  std::vector<std::string> hidden_colours;
  std::vector<std::string> hidden_checkmarks;
  [[nodiscard]] bool any_filter_active() const noexcept;
  void clear() noexcept;
};

inline constexpr std::array<std::string_view, 5> kStatusKeys = {"None", "Accepted", "Rejected", "Cancelled",
                                                                "Completed"};
inline constexpr std::array<std::string_view, 2> kCheckmarkKeys = {"Checked", "Unchecked"};

// Comment colours are named by the window's preset swatches.
using NamedColour = ui::kit::SwatchColour;
inline constexpr const auto& NAMED_COLOURS = ui::kit::SWATCHES;

[[nodiscard]] std::string_view subtype_display_name(std::string_view subtype) noexcept;
// Callouts, typewriter text and clouds by their intent, everything else by its Subtype.
[[nodiscard]] std::string_view comment_kind_name(const render::CommentSummary& comment) noexcept;
// RRGGBB in upper-case hexadecimal, each channel truncated; empty without a colour.
[[nodiscard]] std::string comment_colour_key(const std::optional<std::array<float, 3>>& colour);
[[nodiscard]] inline std::string comment_colour_key(const render::CommentSummary& c) {
  return comment_colour_key(c.color);
}

// A colour entry's label and whether it is to be translated: a named colour within 0.02 per
// channel, else "#" and the key, else "No colour".
struct ColourLabel {
  std::string text;
  bool translate = false;
};
[[nodiscard]] ColourLabel comment_colour_label(const std::optional<std::array<float, 3>>& colour);
// The index of the named colour within 0.02 per channel of `colour`, if any.
[[nodiscard]] std::optional<std::size_t> named_colour_of(const std::array<double, 3>& colour);

// Every comment of the list whose in-reply-to equals `id`, in list order.
[[nodiscard]] std::vector<const render::CommentSummary*> comment_replies(
    const std::vector<render::CommentSummary>& comments, const std::optional<std::string>& id);

// What a comment's replies say about it.
struct CommentReview {
  // The state of the last reply carrying one other than Marked/Unmarked (possibly empty).
  std::optional<std::string> status;
  bool marked = false;
  // The replies without a state, in list order.
  std::vector<const render::CommentSummary*> shown;
};
[[nodiscard]] CommentReview review_of(const std::vector<render::CommentSummary>& comments,
                                      const render::CommentSummary& comment);
[[nodiscard]] inline std::string status_key(const CommentReview& r) {
  return r.status.value_or("None");
}
[[nodiscard]] inline std::string_view checkmark_key(const CommentReview& r) {
  return r.marked ? "Checked" : "Unchecked";
}

// Full Unicode case mappings of UTF-8 text.
[[nodiscard]] std::string unicode_lower(std::string_view text);
[[nodiscard]] std::string unicode_upper(std::string_view text);

// The lower-cased query is part of the lower-cased author, contents or kind name.
[[nodiscard]] bool comment_matches_search(const render::CommentSummary& comment, std::string_view query);

// The query a search text makes: none when absent or blank, else the text exactly as typed.
[[nodiscard]] std::optional<std::string> search_query(const std::optional<std::string>& search_text);

// The top-level comments that match the query (or have a matching reply) and that no filter
// hides, in list order.
[[nodiscard]] std::vector<const render::CommentSummary*> listed_comments(
    const std::vector<render::CommentSummary>& comments, const std::optional<std::string>& query,
    const CommentFilters& filters);

// Stable: comments with equal keys keep the list order.
void sort_comments(std::vector<const render::CommentSummary*>& listed, CommentSortKey key);

// The group a card belongs to under `key`: none for Date (no headings). `translate` says
// whether the heading text is a fixed text to translate.
struct CommentGroup {
  std::string key;
  bool translate = false;
  friend bool operator==(const CommentGroup&, const CommentGroup&) = default;
};
[[nodiscard]] std::optional<CommentGroup> comment_group(const render::CommentSummary& comment, CommentSortKey key);

// The comments of `page` that reply to nothing.
[[nodiscard]] std::size_t top_level_count(const std::vector<render::CommentSummary>& comments, std::uint64_t page);

// The filter menu's entries, sorted byte-wise and without repeats.
struct FilterChoices {
  std::vector<std::string> types;
  std::vector<std::string> authors;
  std::vector<std::pair<std::string, std::optional<std::array<float, 3>>>> colours;
};
[[nodiscard]] FilterChoices filter_choices(const std::vector<render::CommentSummary>& comments);

// Shown removes every copy of `key` from the hidden list; hidden appends one.
void set_key_shown(std::vector<std::string>& hidden, std::string_view key, bool shown);

// Up to two upper-cased first letters of the first two words; "?" without any.
[[nodiscard]] std::string reply_initials(const std::optional<std::string>& author);

// The icon of a comment's kind on its card.
[[nodiscard]] std::string_view kind_icon(std::string_view subtype) noexcept;

// The badge of a review status: icon and colour; none for states without one.
struct StatusBadge {
  std::string_view icon;
  std::array<std::uint8_t, 3> rgb;
};
[[nodiscard]] std::optional<StatusBadge> status_badge(std::string_view state) noexcept;

// A comment's colour on screen: each channel clamped, times 255, rounded half away from zero;
// `fallback` without a colour.
[[nodiscard]] std::array<std::uint8_t, 3> comment_display_colour(const std::optional<std::array<float, 3>>& colour,
                                                                 std::array<std::uint8_t, 3> fallback);
// The tint of a badge's icon: on the light palette a bright tint (luminance above 150) is
// darkened to 0.55 of each channel, so that it stays visible on the grey disc.
[[nodiscard]] std::array<std::uint8_t, 3> badge_tint(std::array<std::uint8_t, 3> tint, bool dark) noexcept;

// Where "Add a comment" puts its note on a page: 44 units left of the right edge and 24 below
// the top as the page is displayed, in unrotated PDF space.
[[nodiscard]] std::array<double, 2> new_note_point(const render::PageInfo& page);

}  // namespace quirelet::gui
