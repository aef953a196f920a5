#pragma once
// A device that counts what it receives and checks that the interpreter closes the layers it
// opens in order: never a pop without a push, groups always closed by the end.
#include <cstddef>
#include <optional>

#include "quirelet/pdf-interpret/content_device.hpp"

namespace quirelet::pdf_interpret::testing {

struct CountingDevice {
  std::size_t drawings = 0;
  std::size_t glyphs = 0;
  std::size_t images = 0;
  std::size_t open_clips = 0;
  std::size_t open_groups = 0;
  std::size_t unbalanced_pops = 0;  // a pop with nothing of its kind open

  void set_soft_mask(SharedSoftMask) {}
  void set_blend_mode(BlendMode) {}
  void fill_path(const Path&, const Matrix&, const Paint&, FillRule) { ++drawings; }
  void stroke_path(const Path&, const Matrix&, const Paint&, const StrokeProps&) { ++drawings; }
  void push_clip(const Path&, FillRule) { ++open_clips; }
  void pop_clip() { open_clips == 0 ? ++unbalanced_pops : --open_clips; }
  void fill_glyph(const Glyph&, const Matrix&, const Matrix&, const Paint&) { ++glyphs; }
  void stroke_glyph(const Glyph&, const Matrix&, const Matrix&, const StrokeProps&, const Paint&) { ++glyphs; }
  void invisible_glyph(const Glyph&, const Matrix&, const Matrix&, const Paint&) { ++glyphs; }
  void draw_image(const ImageXObject&, const Matrix&, const std::optional<Paint>&) { ++images; }
  void push_group(float, SharedSoftMask, BlendMode) { ++open_groups; }
  void pop_group() { open_groups == 0 ? ++unbalanced_pops : --open_groups; }
};

static_assert(ContentDevice<CountingDevice>);

}  // namespace quirelet::pdf_interpret::testing
