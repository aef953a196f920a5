// The paint of the current fill or stroke.
#include "quirelet/pdf-interpret/paint.hpp"

#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/pattern.hpp"

namespace quirelet::pdf_interpret {
namespace {

// The span points into the transfer value passed in, so that value must outlive it. One shared
// function gives a span of length 1, a set of four gives all four, and no transfer gives an empty
// span, which current_paint takes as nothing to apply.
std::span<const SharedFunction> functions_of(const TransferFunctions& transfer) noexcept {
  if (const auto* one = std::get_if<SharedFunction>(&transfer)) return std::span(one, 1);
  if (const auto* four = std::get_if<std::array<SharedFunction, 4>>(&transfer)) return *four;
  return {};
}

// The pattern with its matrix followed by the base transform of the page or form being drawn.
Paint pattern_paint(const Pattern& pattern, const TransferFunctions& transfer, const Matrix& base) {
  // Copying the Pattern copies only pointers to its shading or tiling, which the graphics state
  // still shares. Each branch therefore replaces what it changes with a fresh object; otherwise
  // every paint would multiply the base into the stored matrix once more.
  auto paint = std::make_shared<Pattern>(pattern);
  if (auto* shading = std::get_if<ShadingPattern>(&paint->kind)) {
    if (!std::holds_alternative<std::monostate>(transfer)) shading->transfer = transfer;
    shading->matrix = multiply(shading->matrix, base);
    if (shading->shading && shading->shading->bbox) {
      // The state still holds the shading, so the mapped outline goes into a copy.
      auto copy = std::make_shared<Shading>(*shading->shading);
      // The outline is mapped by the matrix that already includes the base, so this has to come
      // after the multiplication above.
      transform_path(*copy->bbox, shading->matrix);
      shading->shading = std::move(copy);
    }
  } else if (auto* tiling = std::get_if<std::shared_ptr<TilingPattern>>(&paint->kind); tiling && *tiling) {
    *tiling = std::make_shared<TilingPattern>(**tiling);
    (*tiling)->matrix = multiply((*tiling)->matrix, base);
  }
  return paint;
}

}  // namespace

Paint InterpreterContext::current_paint(bool stroke) const {
  const GraphicsState& state = top();
  const std::shared_ptr<const Pattern>& pattern = stroke ? state.stroke_pattern : state.fill_pattern;
  if (pattern) {
    // The last entry belongs to the innermost page or form; with none pushed, the pattern keeps
    // its own matrix.
    const Matrix base = base_transforms.empty() ? kIdentityMatrix : base_transforms.back();
    return pattern_paint(*pattern, state.transfer, base);
  }
  SharedColorSpace space = stroke ? state.stroke_color_space : state.fill_color_space;
  if (!space) space = ColorSpace::device_gray();
  const float alpha = stroke ? state.stroke_alpha : state.fill_alpha;
  if (space->kind() == ColorSpaceKind::Pattern) {
    // A Pattern space with no pattern selected paints nothing visible.
    ColorComponents zero;
    zero.push_back(0.0F);
    return ColorPaint{ColorSpace::device_gray(), zero, 0.0F};
  }
  const ColorComponents& components = stroke ? state.stroke_components : state.fill_components;
  const std::span<const SharedFunction> functions = functions_of(state.transfer);
  // Without transfer functions the colour stays in its own space with its components untouched.
  if (functions.empty()) return ColorPaint{std::move(space), components, alpha};
  // Transfer functions work on RGB, so the colour is converted first and the result is handed on
  // as device RGB whatever space it came from. The alpha goes through the same call and comes back
  // as the fourth value.
  const RgbaColor rgba = apply_transfer_functions(color_to_rgba8(*space, components.items(), alpha), functions);
  ColorComponents rgb;
  for (std::size_t i = 0; i < 3; ++i) rgb.push_back(rgba[i]);
  return ColorPaint{ColorSpace::device_rgb(), rgb, rgba[3]};
}

}  // namespace quirelet::pdf_interpret
