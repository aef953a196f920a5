/*
 * Works out values that painting needs from the graphics state, the resources and clip rectangles:
 * stroke settings, containment and intersection of bounds, a named shading, and a clip area taken
 * back to user space.
 */
#include "quirelet/pdf-interpret/context_painting.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/pdf-interpret/shading_painting.hpp"
#include "quirelet/pdf-interpret/shading_resource.hpp"

namespace quirelet::pdf_interpret {

namespace {
constexpr double kClipTolerance = 1.0 / 256.0;

bool at_or_below(double a, double b) noexcept {
  return a <= b || std::abs(a - b) <= kClipTolerance;
}
}  // namespace

StrokeProps stroke_props(const GraphicsState& state) {
  return StrokeProps{state.dash_array, state.line_width, state.miter_limit,
                     state.dash_phase, state.line_cap,   state.line_join};
}

// Each edge of `current` may stick out by up to 1/256: 10.003 passes against a far edge at 10,
// 10.005 does not.
bool rect_contains_bounds(const Rect& r, const Rect& current) noexcept {
  return at_or_below(r.x0, current.x0) && at_or_below(r.y0, current.y0) && at_or_below(current.x1, r.x1) &&
         at_or_below(current.y1, r.y1);
}

Rect intersect_bounds(const Rect& a, const Rect& b) noexcept {
  Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  // Disjoint inputs give an empty rectangle instead of an inverted one: x spans 0..10 and 20..30
  // yield 20..20.
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

std::shared_ptr<const Shading> load_named_shading(const InterpreterContext& context,
                                                  const pdf_syntax::SyntaxResources& resources,
                                                  const pdf_syntax::SyntaxName& name) {
  const auto object = resources.get_shading(name.bytes());
  if (!object) return nullptr;
  return load_shading_object(*object, context.cache.objects);
}

// Returns a path, not a Rect, because a rotating matrix leaves the bounds no longer axis-aligned.
// A matrix without an inverse gives nothing.
std::optional<Path> clip_bounds_in_user_space(const Rect& bounds, const Matrix& ctm) {
  const auto inverse = invert(ctm);
  if (!inverse) return std::nullopt;
  Path area;
  append_rect_path(area, bounds);
  transform_path(area, *inverse);
  return area;
}

}  // namespace quirelet::pdf_interpret
