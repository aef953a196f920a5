#pragma once
// The words and lines of one page in PDF user space, for comparing documents and finding blanks to
// fill in: characters grouped by line and space flags, each box mapped from display coordinates.
#include <string>
#include <utility>
#include <vector>

#include "quirelet/render/page_text.hpp"

namespace quirelet::engine {

struct PageWord {
  std::string text;
  double left = 0, bottom = 0, right = 0, top = 0;
};

// A point of the displayed page (points from its top-left corner, y downward) in the page's PDF
// user space, through its rotation and page box.
[[nodiscard]] std::pair<double, double> display_to_user(float x, float y, const render::PageGeometry& geometry);

// In reading order. Runs of underscores never join the letters beside them.
[[nodiscard]] std::vector<PageWord> page_words(const render::PageText& text, const render::PageGeometry& geometry);
// The same grouping with the words of a line kept together, one space between them: each line
// in pieces that runs of underscores separate.
[[nodiscard]] std::vector<PageWord> page_line_pieces(const render::PageText& text,
                                                     const render::PageGeometry& geometry);

}  // namespace quirelet::engine
