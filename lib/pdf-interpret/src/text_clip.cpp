// Clipping glyph outlines gathered into the text clip of the current text object.
#include <variant>

#include "quirelet/pdf-interpret/paint.hpp"

namespace quirelet::pdf_interpret {
namespace {

// Whether anything after the first element draws: a line or curve, or a close that returns
// from a point other than its subpath's start.
bool outline_has_segment(std::span<const PathElement> outline) noexcept {
  Point start;
  Point current;
  for (const PathElement& element : outline) {
    if (const auto* move = std::get_if<path_el::MoveTo>(&element)) {
      start = current = move->p;
    } else if (std::holds_alternative<path_el::ClosePath>(element)) {
      if (!(current == start)) return true;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

void add_outline_to_text_clip(Path& text_clip, std::span<const PathElement> outline, const Matrix& transform) {
  // Outlines begin with a move; one that does not is not a glyph we can place.
  if (outline.empty() || !std::holds_alternative<path_el::MoveTo>(outline.front())) return;
  Path mapped(outline.begin(), outline.end());
  transform_path(mapped, transform);
  if (!outline_has_segment(mapped)) return;
  text_clip.insert(text_clip.end(), mapped.begin(), mapped.end());
}

}  // namespace quirelet::pdf_interpret
