#pragma once
// The plain text of a character range and a display rectangle as a markup quadrilateral; the
// other read-only questions of a page's text are members of PageText. None of them changes the
// PageText or fails; any number of threads may ask at once.
//
// Character ranges are half-open [start, end); a range reaching past the last character is cut
// there and a start at or past the end gives an empty result. Two neighbouring characters are on
// one line exactly when their line ids are equal; nothing here assumes line ids grow.
#include <array>
#include <cstddef>
#include <string>

#include "quirelet/render/page_text.hpp"

namespace quirelet::render {

// The plain text of [start, end): a space where a word space is flagged, a line feed between
// lines, character texts unchanged.
[[nodiscard]] std::string selected_text(const PageText& text, std::size_t start, std::size_t end);

// Maps a display-space rectangle of a page with `geometry` back into PDF user space as the four
// corners top-left, top-right, bottom-left, bottom-right (as displayed).
[[nodiscard]] Quadrilateral display_rect_to_quad(const PageGeometry& geometry, const TextRect& rect);

}  // namespace quirelet::render
