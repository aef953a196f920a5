/*
 * Builds a starting graphics state from the default line and colour settings plus the caller's
 * matrix.
 */
#include "quirelet/pdf-interpret/graphics_state.hpp"

namespace quirelet::pdf_interpret {

GraphicsState GraphicsState::make_default(const Matrix& ctm) {
  GraphicsState state;
  static_cast<LineAndColorState&>(state) = LineAndColorState::make_default();
  state.ctm = ctm;
  return state;
}

}  // namespace quirelet::pdf_interpret
