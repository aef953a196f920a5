/*
 * Groups a page's characters into words or longer line pieces and gives each one a box in the
 * page's user space. The two public functions share one grouping pass and differ in a single flag.
 * That pass merges boxes in display space and converts them through display_to_user after the last
 * character, so the pieces keep the order of the characters.
 */
#include "quirelet/engine/page_words.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/base/utf.hpp"
#include "unicode_text.hpp"

namespace quirelet::engine {
namespace {

struct DisplayBox {
  float x0, y0, x1, y1;
};

bool only_underscores(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c == '_'; });
}

// The smaller or larger of two coordinates, keeping the first where the second is NaN.
float widen(float current, float other, bool lower) {
  if (std::isnan(other)) return current;
  return lower ? std::min(current, other) : std::max(current, other);
}

// Characters joined into pieces on one line; with `whole_lines` the words of a line stay in one
// piece, a space between them. Runs of underscores are always pieces of their own.
std::vector<PageWord> group_characters(const render::PageText& text, const render::PageGeometry& geometry,
                                       bool whole_lines) {
  struct Building {
    std::string text;
    DisplayBox box;
    bool underscores;
  };
  std::vector<Building> words;
  std::uint32_t last_line = 0;
  bool blank_before = false;
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    const render::TextChar& c = text.chars[i];
    const std::string_view trimmed = base::trim_unicode_white_space(c.text);
    if (trimmed.empty()) {
      blank_before = true;
      continue;
    }
    const std::uint32_t line = i < text.line_ids.size() ? text.line_ids[i] : 0;
    const bool space = (i < text.space_before.size() && text.space_before[i]) || (whole_lines && blank_before);
    blank_before = false;
    const bool underscores = only_underscores(trimmed);
    // With whole_lines, "Name: ____" gives the pieces "Name:" and "____", as the switch to
    // underscores starts a new one. Without it a set space_before splits too, while a blank
    // character alone does not.
    if (!words.empty() && line == last_line && (whole_lines || !space) && underscores == words.back().underscores) {
      Building& word = words.back();
      if (space) word.text += ' ';
      word.text += c.text;
      word.box = {widen(word.box.x0, c.x0, true), widen(word.box.y0, c.y0, true), widen(word.box.x1, c.x1, false),
                  widen(word.box.y1, c.y1, false)};
    } else {
      words.push_back({c.text, {c.x0, c.y0, c.x1, c.y1}, underscores});
    }
    last_line = line;
  }
  std::vector<PageWord> result;
  result.reserve(words.size());
  for (const Building& word : words) {
    const auto [ax, ay] = display_to_user(word.box.x0, word.box.y0, geometry);
    auto [bx, by] = display_to_user(word.box.x1, word.box.y1, geometry);
    // A NaN in the second corner takes the first corner's value, which leaves no extent on that
    // axis.
    if (std::isnan(bx)) bx = ax;
    if (std::isnan(by)) by = ay;
    // The upward y axis and the rotation can swap the corners, so they are sorted again.
    result.push_back({word.text, std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)});
  }
  return result;
}

}  // namespace

std::pair<double, double> display_to_user(float x, float y, const render::PageGeometry& geometry) {
  // The floor keeps a display size of zero from causing a division by zero.
  const double width = std::max(geometry.display_size[0], 0.001F);
  const double height = std::max(geometry.display_size[1], 0.001F);
  const double nx = x / width;
  const double ny = y / height;
  double u = nx;
  double v = ny;
  // u runs from the left and v from the top of the unrotated page, both as fractions. At 90 on a
  // 200 x 100 display, (50, 20) has nx 0.25 and ny 0.2, so u is 0.2 and v 0.75; in the page box 0,
  // 0, 100, 200 that is (20, 50).
  switch (geometry.rotation) {
    case 90: u = ny, v = 1 - nx; break;
    case 180: u = 1 - nx, v = 1 - ny; break;
    case 270: u = 1 - ny, v = nx; break;
    default: break;
  }
  const auto& box = geometry.page_box;
  return {box[0] + u * (box[2] - box[0]), box[3] - v * (box[3] - box[1])};
}

std::vector<PageWord> page_words(const render::PageText& text, const render::PageGeometry& geometry) {
  return group_characters(text, geometry, false);
}

std::vector<PageWord> page_line_pieces(const render::PageText& text, const render::PageGeometry& geometry) {
  return group_characters(text, geometry, true);
}

}  // namespace quirelet::engine
