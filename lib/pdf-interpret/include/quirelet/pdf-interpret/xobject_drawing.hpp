#pragma once
// Form XObjects run nested in the caller's context; images go to the device in a group of
// their own. Both respect optional content, and forms the nesting and invocation limits.
#include <span>
#include <utility>

#include "quirelet/pdf-interpret/context_painting.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/paint.hpp"

namespace quirelet::pdf_interpret {

template <ContentDevice Device>
void interpret_content(std::span<const std::uint8_t> content, const pdf_syntax::SyntaxResources& resources,
                       InterpreterContext& context, Device& device);

// The transparency-group entry of a form: the state's soft mask moves into the group, whose
// content then runs opaque, unmasked and with normal blending.
template <ContentDevice Device>
void open_form_group(GraphicsState& state, Device& device) {
  SharedSoftMask mask = std::exchange(state.soft_mask, nullptr);
  device.push_group(state.fill_alpha, std::move(mask), state.blend_mode);
  state.blend_mode = BlendMode::Normal;
  state.stroke_alpha = 1.0F;
  state.fill_alpha = 1.0F;
}

// The form's BBox in device space, closed.
[[nodiscard]] Path form_bbox_clip(const FormXObject& form, const Matrix& ctm);
// Whether an image brings a mask of its own (the state's soft mask is then dropped).
[[nodiscard]] bool image_has_own_mask(const ImageXObject& image);

template <ContentDevice Device>
void InterpreterContext::draw_form(const pdf_syntax::SyntaxResources& resources, const FormXObject& form,
                                   Device& device) {
  if (!visible() || depth >= kMaxFormDepth) return;
  if (depth > 0 && !count_nested_invocation()) return;
  ++depth;
  const bool pushed = enter_optional_content(form.dict);
  if (!visible()) {
    if (pushed) visibility.pop_back();
    --depth;
    return;
  }
  path.clear();
  save_state();
  concat_ctm(form.matrix);
  push_base_transform();
  bbox_stack.push_back({form.bbox[0], form.bbox[1], form.bbox[2], form.bbox[3]});
  if (form.is_group) open_form_group(top(), device);
  device.set_soft_mask(top().soft_mask);
  device.set_blend_mode(top().blend_mode);
  // The BBox clip belongs to the form alone: it leaves no clip flag or clip-bounds entry.
  device.push_clip(form_bbox_clip(form, top().ctm), FillRule::NonZero);
  {
    const auto form_resources = pdf_syntax::SyntaxResources::with_context(form.resources, resources.clone());
    interpret_content(form.content.bytes(), form_resources, *this, device);
  }
  device.pop_clip();
  if (form.is_group) device.pop_group();
  bbox_stack.pop_back();
  pop_base_transform();
  restore_state(device);
  if (pushed && !visibility.empty()) visibility.pop_back();
  if (depth > 0) --depth;
}

template <ContentDevice Device>
void InterpreterContext::draw_image(const ImageXObject& image, Device& device) {
  if (!visible()) return;
  const bool pushed = enter_optional_content(image.stream.dict);
  if (visible()) {
    save_state();
    // Image pixel (x, y), y downwards, lands at (x/W, 1 - y/H) of the unit square.
    concat_ctm(Matrix{1.0 / image.width, 0, 0, -1.0 / image.height, 0, 1});
    GraphicsState& state = top();
    SharedSoftMask mask = std::exchange(state.soft_mask, nullptr);
    const BlendMode mode = std::exchange(state.blend_mode, BlendMode::Normal);
    if (image_has_own_mask(image)) mask.reset();
    device.push_group(state.fill_alpha, std::move(mask), mode);
    // The group carries the fill alpha; a mask's paint inside it is opaque, or the alpha
    // would count twice.
    state.fill_alpha = 1.0F;
    device.set_soft_mask(nullptr);
    device.set_blend_mode(BlendMode::Normal);
    std::optional<Paint> stencil;
    if (image.image_mask) stencil = current_paint(false);
    device.draw_image(image, state.ctm, stencil);
    device.pop_group();
    restore_state(device);
  }
  if (pushed && !visibility.empty()) visibility.pop_back();
}

}  // namespace quirelet::pdf_interpret
