#include "quirelet/pdf-interpret/line_colour_state.hpp"

namespace quirelet::pdf_interpret {

LineAndColorState LineAndColorState::make_default() {
  LineAndColorState state;
  // Two separate spaces, each held only by the new state.
  state.stroke_color_space = ColorSpace::device_gray();
  state.fill_color_space = ColorSpace::device_gray();
  state.stroke_components.push_back(0.0F);
  state.fill_components.push_back(0.0F);
  return state;
}

}  // namespace quirelet::pdf_interpret
