#pragma once
// Read-only questions asked of a page's extracted text: the rectangles and plain text of a
// character range, the character nearest to a point, the word around a character, the matches
// of a typed query or of an outside matcher, and a display rectangle as a markup quadrilateral.
// None of them changes the PageText or fails; any number of threads may ask at once.
//
// Character ranges are half-open [start, end); a range reaching past the last character is cut
// there and a start at or past the end gives an empty result. Two neighbouring characters are on
// one line exactly when their line ids are equal; nothing here assumes line ids grow.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/render/page_text.hpp"

namespace quirelet::render {

// [x0, y0, x1, y1] in display space (origin top-left, y downward).
using TextRect = std::array<float, 4>;

// Four points x1 y1 x2 y2 x3 y3 x4 y4 in PDF user space, in the order of a QuadPoints entry.
using Quadrilateral = std::array<double, 8>;

// A half-open character range [start, end).
struct TextMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

// The first and last character of a word, both inclusive.
struct WordBounds {
  std::size_t first = 0;
  std::size_t last = 0;
  friend bool operator==(const WordBounds&, const WordBounds&) = default;
};

// Given the code points of a page's search sequence (case unchanged, a word space or line change
// read as one U+0020), returns (start, end) positions into it, end exclusive.
using TextMatcher = std::function<std::vector<std::pair<std::size_t, std::size_t>>(std::span<const char32_t>)>;

// One rectangle per run of consecutive characters of one line in [start, end); a line that comes
// back after another line starts a new rectangle.
[[nodiscard]] std::vector<TextRect> selection_rects(const PageText& text, std::size_t start, std::size_t end);

// The character whose box is nearest to (x, y), vertical distance weighing three times the
// horizontal one; the lowest index on a tie. None for a page without characters.
[[nodiscard]] std::optional<std::size_t> nearest_char(const PageText& text, float x, float y);

// The plain text of [start, end): a space where a word space is flagged, a line feed between
// lines, character texts unchanged.
[[nodiscard]] std::string selected_text(const PageText& text, std::size_t start, std::size_t end);

// The word around character `index`: neighbours on its line with no word space between and a
// text that is not only white space. None when `index` is past the last character.
[[nodiscard]] std::optional<WordBounds> word_at(const PageText& text, std::size_t index);

// Every match of `query` as typed, leftmost first and never overlapping; a line change reads as
// one space. Without `match_case` both sides are lower-cased; with `whole_word` a match must not
// touch a letter or digit on either side. An empty or blank query gives no matches.
[[nodiscard]] std::vector<TextMatch> find(const PageText& text, std::string_view query, bool match_case,
                                          bool whole_word);

// The matches an outside matcher reports, in its order; pairs that are empty or reach past the
// sequence are dropped.
[[nodiscard]] std::vector<TextMatch> match_with(const PageText& text, const TextMatcher& matcher);

// Maps a display-space rectangle of a page with `geometry` back into PDF user space as the four
// corners top-left, top-right, bottom-left, bottom-right (as displayed).
[[nodiscard]] Quadrilateral display_rect_to_quad(const PageGeometry& geometry, const TextRect& rect);

}  // namespace quirelet::render
