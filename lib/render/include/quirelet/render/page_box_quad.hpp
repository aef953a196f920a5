#pragma once
// The quadrilateral that covers a whole page, for marks that take the page as it is shown.
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {

// The page box as four corners in PDF user space (top-left, top-right, bottom-left,
// bottom-right); a coordinate that is not a number takes the other corner's.
[[nodiscard]] Quadrilateral page_box_quad(const PageGeometry& geometry);

}  // namespace quirelet::render
