#pragma once
// Filling, stroking and clipping on a device, with the clip bounds the context keeps beside the
// device's own clip stack so that redundant rectangular clips never reach the device.
#include <algorithm>
#include <cmath>
#include <utility>

#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/paint.hpp"

namespace quirelet::pdf_interpret {

// The stroke parameters of `state` as the device receives them.
[[nodiscard]] StrokeProps stroke_props(const GraphicsState& state);
// True when `r` covers `current` on every side, within 1/256.
[[nodiscard]] bool rect_contains_bounds(const Rect& r, const Rect& current) noexcept;
// The intersection of two boxes, collapsed to a zero-size box at its lower corner when empty.
[[nodiscard]] Rect intersect_bounds(const Rect& a, const Rect& b) noexcept;

template <ContentDevice Device>
void InterpreterContext::fill_path(Device& device, FillRule rule, const Path* given) {
  if (!visible()) return;
  const Paint paint = current_paint(false);
  const GraphicsState& state = top();
  device.set_soft_mask(state.soft_mask);
  device.set_blend_mode(state.blend_mode);
  device.fill_path(given != nullptr ? *given : path, state.ctm, paint, rule);
}

template <ContentDevice Device>
void InterpreterContext::stroke_path(Device& device) {
  if (!visible()) return;
  const GraphicsState& state = top();
  const StrokeProps props = stroke_props(state);
  const Paint paint = current_paint(true);
  device.set_soft_mask(state.soft_mask);
  device.set_blend_mode(state.blend_mode);
  device.stroke_path(path, state.ctm, paint, props);
}

template <ContentDevice Device>
void InterpreterContext::end_path(Device& device) {
  const std::optional<FillRule> rule = std::exchange(pending_clip, std::nullopt);
  if (!rule || path.empty()) return;
  Path clip = path;
  transform_path(clip, top().ctm);
  push_clip(device, std::move(clip), *rule);
}

template <ContentDevice Device>
void InterpreterContext::push_clip(Device& device, Path clip, FillRule rule) {
  const Rect current = clip_bounds.back();
  if (const auto rect = path_to_rect(clip); rect && rect_contains_bounds(*rect, current)) {
    top().clip_flags.push_back(false);
    return;
  }
  clip_bounds.push_back(intersect_bounds(path_bounds(clip), current));
  top().clip_flags.push_back(true);
  device.push_clip(clip, rule);
}

template <ContentDevice Device>
void InterpreterContext::restore_state(Device& device) {
  const std::size_t keep = states.size() > 1 ? states[states.size() - 2].clip_flags.size() : top().clip_flags.size();
  std::vector<bool>& flags = top().clip_flags;
  while (flags.size() > keep) {
    const bool pushed = flags.back();
    flags.pop_back();
    if (!pushed) continue;
    device.pop_clip();
    if (clip_bounds.size() > 1) clip_bounds.pop_back();
  }
  if (states.size() > 1) states.pop_back();
  device.set_soft_mask(top().soft_mask);
}

}  // namespace quirelet::pdf_interpret
