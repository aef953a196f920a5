#pragma once
// The extracted text of one page: characters in reading order, each with its box in display
// space, the number of its line and whether a word space comes before it. Built once by the
// text layout and never changed afterwards; the page job shares it by reference count.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirelet::render {

// One extracted character. The box is in the page's display space: points, origin at the
// top-left corner of the displayed (rotated) page, y growing downwards; x0 <= x1, y0 <= y1.
struct TextChar {
  std::string text;  // UTF-8; normally one scalar value
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const TextChar&, const TextChar&) = default;
};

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

// The three lists always have the same length. The characters of one line are contiguous;
// line ids start at 0 and grow by exactly one from one line to the next. The first character
// of every line has `space_before` false. An empty page has three empty lists.
struct PageText {
  std::vector<TextChar> chars;
  std::vector<std::uint32_t> line_ids;
  std::vector<bool> space_before;

  [[nodiscard]] std::size_t size() const noexcept { return chars.size(); }
  [[nodiscard]] bool empty() const noexcept { return chars.empty(); }

  // The read-only queries: none changes the text or fails, and any number of threads may ask
  // at once. Ranges are half-open and cut at the character count.

  // One rectangle per run of consecutive characters of one line in [start, end); a line that comes
  // back after another line starts a new rectangle.
  [[nodiscard]] std::vector<TextRect> selection_rects(std::size_t start, std::size_t end) const;

  // The character whose box is nearest to (x, y), vertical distance weighing three times the
  // horizontal one; the lowest index on a tie. None for a page without characters.
  [[nodiscard]] std::optional<std::size_t> nearest_char(float x, float y) const;

  // The word around character `index`: neighbours on its line with no word space between and a
  // text that is not only white space. None when `index` is past the last character.
  [[nodiscard]] std::optional<WordBounds> word_at(std::size_t index) const;

  // Every match of `query` as typed, leftmost first and never overlapping; a line change reads as
  // one space. Without `match_case` both sides are lower-cased; with `whole_word` a match must not
  // touch a letter or digit on either side. An empty or blank query gives no matches.
  [[nodiscard]] std::vector<TextMatch> find(std::string_view query, bool match_case, bool whole_word) const;

  // The matches an outside matcher reports, in its order; pairs that are empty or reach past the
  // sequence are dropped.
  [[nodiscard]] std::vector<TextMatch> match_with(const TextMatcher& matcher) const;

  friend bool operator==(const PageText&, const PageText&) = default;
};

using SharedPageText = std::shared_ptr<const PageText>;

// The geometry of a displayed page.
struct PageGeometry {
  std::array<float, 4> page_box{};      // [x0, y0, x1, y1] in PDF user space
  std::array<float, 2> display_size{};  // [width, height] in points, after rotation
  std::uint16_t rotation = 0;           // degrees clockwise: 0, 90, 180 or 270

  // A point on the displayed page (origin top-left, y downward) in PDF user space. The 64-bit
  // form keeps its width throughout, so a whole-point input on an unscaled page maps exactly.
  [[nodiscard]] std::array<double, 2> to_pdf_point(std::array<double, 2> point) const;
  [[nodiscard]] std::array<float, 2> to_pdf_point32(std::array<float, 2> point) const;
  // A displayed-page rectangle in PDF user space, normalised: (min x, min y, max x, max y).
  [[nodiscard]] std::array<double, 4> to_pdf_rect(const std::array<double, 4>& rect) const;
  // A PDF rectangle on the displayed page, normalised and rounded to hundredths.
  [[nodiscard]] std::array<float, 4> to_display_rect(const std::array<float, 4>& rect) const;
  // The same, not rounded, for callers that round once in wider arithmetic: rounding the
  // 32-bit hundredths again would move a value such as 1.005f (just under 1.005) up to 1.01.
  [[nodiscard]] std::array<float, 4> to_display_rect_unrounded(const std::array<float, 4>& rect) const;

  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

}  // namespace quirelet::render
