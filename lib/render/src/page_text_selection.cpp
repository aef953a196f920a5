// Selection on a page's text: rectangles and plain text of a range, hit testing, word around a
// character. Each walks the range once.
#include <algorithm>
#include <cmath>
#include <optional>

#include "page_text_unicode.hpp"
#include "quirelet/render/page_text_on_page.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {
namespace {

TextRect box_of(const TextChar& c) noexcept {
  return {c.x0, c.y0, c.x1, c.y1};
}

// Distance from `p` to the interval [low, high]; a NaN on either side compares false and gives 0.
float axis_distance(float p, float low, float high) noexcept {
  if (p < low) return low - p;
  if (p > high) return p - high;
  return 0.0F;
}

// Two neighbours belong to one line exactly when their line ids are equal.
bool same_line(const PageText& text, std::size_t a, std::size_t b) noexcept {
  return text.line_ids[a] == text.line_ids[b];
}

}  // namespace

std::vector<TextRect> PageText::selection_rects(std::size_t start, std::size_t end) const {
  const PageText& text = *this;
  std::vector<TextRect> rects;
  const std::size_t stop = std::min(end, text.size());
  for (std::size_t i = start; i < stop; ++i) {
    const TextRect box = box_of(text.chars[i]);
    // Only the directly preceding character can extend a rectangle, so a line that resumes after
    // another one gets a rectangle of its own.
    if (i > start && same_line(text, i - 1, i)) {
      TextRect& last = rects.back();
      // fmin/fmax take the number when the other side is NaN.
      last = {std::fmin(last[0], box[0]), std::fmin(last[1], box[1]), std::fmax(last[2], box[2]),
              std::fmax(last[3], box[3])};
    } else {
      rects.push_back(box);
    }
  }
  return rects;
}

std::optional<std::size_t> PageText::nearest_char(float x, float y) const {
  const PageText& text = *this;
  std::optional<std::size_t> best;
  float best_distance = 0.0F;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const TextChar& c = text.chars[i];
    // Lines lie closer together than characters of a word, so a vertical miss counts thrice.
    const float distance = axis_distance(x, c.x0, c.x1) + 3.0F * axis_distance(y, c.y0, c.y1);
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

std::string selected_text(const PageText& text, std::size_t start, std::size_t end) {
  std::string out;
  const std::size_t stop = std::min(end, text.size());
  for (std::size_t i = start; i < stop; ++i) {
    if (i > start) {
      if (!same_line(text, i - 1, i))
        out.push_back('\n');
      else if (text.space_before[i])
        out.push_back(' ');
    }
    out += text.chars[i].text;
  }
  return out;
}

PageText text_on_page(const PageText& text, float width, float height) {
  const auto off_page = [&](const TextChar& c) { return c.x1 < 0 || c.x0 > width || c.y1 < 0 || c.y0 > height; };
  PageText kept;
  std::optional<std::uint32_t> last_line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (off_page(text.chars[i])) continue;
    // A line whose first characters are gone starts with the first kept one, without a space.
    kept.space_before.push_back(last_line == text.line_ids[i] && text.space_before[i]);
    kept.chars.push_back(text.chars[i]);
    kept.line_ids.push_back(text.line_ids[i]);
    last_line = text.line_ids[i];
  }
  return kept;
}

std::optional<WordBounds> PageText::word_at(std::size_t index) const {
  const PageText& text = *this;
  if (index >= text.size()) return std::nullopt;
  // A neighbour joins the word when nothing separates it from the word: no flagged word space,
  // no line change, and a text that is more than white space.
  const auto joins = [&](std::size_t left, std::size_t right, std::size_t neighbour) {
    return !text.space_before[right] && same_line(text, left, right) && has_visible_content(text.chars[neighbour].text);
  };
  std::size_t first = index;
  while (first > 0 && joins(first - 1, first, first - 1)) --first;
  std::size_t last = index;
  while (last + 1 < text.size() && joins(last, last + 1, last + 1)) ++last;
  return WordBounds{first, last};
}

}  // namespace quirelet::render
