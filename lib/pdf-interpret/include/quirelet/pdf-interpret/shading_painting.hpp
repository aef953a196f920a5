#pragma once
// The sh operator: the named shading painted over the current clip bounds as the fill pattern
// of a temporary state.
#include <memory>
#include <optional>

#include "quirelet/pdf-interpret/context_painting.hpp"
#include "quirelet/pdf-interpret/pattern.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_interpret {

// The Shading resource `name`, loaded; null when it is missing, of another kind or unusable.
[[nodiscard]] std::shared_ptr<const Shading> load_named_shading(const InterpreterContext& context,
                                                                const pdf_syntax::SyntaxResources& resources,
                                                                const pdf_syntax::SyntaxName& name);

// The clip bounds as a closed path in the user space of `ctm`; none when `ctm` is singular.
[[nodiscard]] std::optional<Path> clip_bounds_in_user_space(const Rect& bounds, const Matrix& ctm);

template <ContentDevice Device>
void paint_shading(InterpreterContext& context, const pdf_syntax::SyntaxResources& resources,
                   const pdf_syntax::SyntaxName& name, Device& device) {
  if (!context.visible()) return;
  std::shared_ptr<const Shading> shading = load_named_shading(context, resources, name);
  if (!shading) return;
  context.save_state();
  context.push_base_transform();
  GraphicsState& state = context.top();
  ShadingPattern pattern{state.transfer, std::move(shading), kIdentityMatrix, state.fill_alpha};
  state.fill_pattern = std::make_shared<const Pattern>(Pattern{std::move(pattern)});
  state.fill_color_space = ColorSpace::pattern_default();
  if (const auto area = clip_bounds_in_user_space(context.clip_bounds.back(), state.ctm))
    context.fill_path(device, FillRule::NonZero, &*area);
  context.pop_base_transform();
  context.restore_state(device);
}

}  // namespace quirelet::pdf_interpret
