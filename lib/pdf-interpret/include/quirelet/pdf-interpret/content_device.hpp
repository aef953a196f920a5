#pragma once
// The contract between the interpreter and what it draws on. The operator loop is a template
// over the device type, so every call below is a direct call and an operation a device leaves
// empty costs nothing. The interpreter never reads anything back from a device.
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/graphics_state.hpp"
#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/pdf-interpret/image_header.hpp"
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-interpret/line_colour_state.hpp"
#include "quirelet/pdf-interpret/paint.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_syntax {
class SyntaxXref;
}

namespace quirelet::pdf_interpret {

// The stroke parameters of the top state, as stored.
struct StrokeProps {
  DashArray dash_array;
  float line_width = 1;
  float miter_limit = 10;
  float dash_phase = 0;
  LineCap line_cap = LineCap::Butt;
  LineJoin line_join = LineJoin::Miter;
};

// A glyph of a font program: its outline comes from the font in a 1000-unit em.
struct OutlineGlyph {
  FontKind kind = FontKind::Type1;  // Type1, TrueType or Type0
  RenderFont font;                  // shares the font's record
  std::uint32_t glyph_id = 0;
  std::uint32_t code = 0;
};

// Everything needed to run a Type 3 glyph procedure later, in a fresh context, independently
// of the context that showed the code.
struct Type3Glyph {
  GraphicsState state;
  pdf_syntax::SyntaxResources resources;
  InterpreterCache cache;
  InterpreterSettings settings;
  const pdf_syntax::SyntaxXref* xref = nullptr;
  std::uint32_t depth = 0;  // the showing context's depth plus one
  std::uint32_t glyph_id = 0;
  std::uint32_t code = 0;
  std::shared_ptr<Type3Font> font;
};

// What text showing hands to the device for one character code.
using Glyph = std::variant<OutlineGlyph, std::shared_ptr<const Type3Glyph>>;

using SharedSoftMask = std::shared_ptr<const SoftMask>;

// Paths for filling and stroking are in user space with the CTM given separately; clip paths
// are already in device space; a fill path may be empty. Clips and groups open layers on one
// stack that the interpreter closes in reverse order. Arguments are borrowed for the call,
// except the soft masks of set_soft_mask and push_group, which the device takes over.
template <typename D>
concept ContentDevice =
    requires(D& device, const Path& path, const Matrix& transform, const Paint& paint, FillRule rule,
             const StrokeProps& stroke, SharedSoftMask mask, BlendMode mode, const Glyph& glyph,
             const ImageXObject& image, const std::optional<Paint>& stencil, float opacity) {
      device.set_soft_mask(mask);
      device.set_blend_mode(mode);
      device.fill_path(path, transform, paint, rule);
      device.stroke_path(path, transform, paint, stroke);
      device.push_clip(path, rule);
      device.pop_clip();
      device.fill_glyph(glyph, transform, transform, paint);
      device.stroke_glyph(glyph, transform, transform, stroke, paint);
      device.invisible_glyph(glyph, transform, transform, paint);
      // `stencil` carries the fill paint for an image mask, nothing for other images.
      device.draw_image(image, transform, stencil);
      device.push_group(opacity, mask, mode);
      device.pop_group();
    };

}  // namespace quirelet::pdf_interpret
