#pragma once
// One entry of the interpreter's graphics-state stack: the line, colour and transparency part
// shared with the rest of the renderer, plus the text state, the CTM and the clip bookkeeping.
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/line_colour_state.hpp"
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_interpret {

struct GraphicsState : LineAndColorState {
  std::optional<RenderFont> font;  // includes the fallback mark of the default font
  Matrix text_matrix = kIdentityMatrix;
  Matrix line_matrix = kIdentityMatrix;
  // Outlines of glyphs shown with clipping render modes, applied as one clip at ET.
  Path text_clip;
  float char_spacing = 0;
  float word_spacing = 0;
  float horizontal_scaling = 100;  // percent, as given
  float leading = 0;
  float font_size = 1;
  float rise = 0;
  std::uint8_t render_mode = 0;
  Matrix ctm = kIdentityMatrix;
  // One flag per clip requested while this state was on top: true when that clip reached the
  // device and the clip bounds, false when it was found redundant.
  std::vector<bool> clip_flags;

  // The state a page starts with: the line and colour defaults and `ctm`.
  [[nodiscard]] static GraphicsState make_default(const Matrix& ctm);

  // A copy that evolves independently of this one: the text clip, clip flags, dash array and
  // colour components are copied; the font, colour spaces, patterns, soft mask and transfer
  // functions are shared.
  [[nodiscard]] GraphicsState clone() const { return *this; }
};

}  // namespace quirelet::pdf_interpret
