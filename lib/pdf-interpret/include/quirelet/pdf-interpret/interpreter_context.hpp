#pragma once
// The mutable state of one interpreter run over a content stream: the graphics-state stack, the
// path under construction, the clip-bounds, base-transform and visibility stacks, the settings,
// the resource cache and the document. One per page job or text job, and one per derived run
// (Type 3 glyph procedure, tiling-pattern cell, soft-mask group); used by one thread.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/content_device.hpp"
#include "quirelet/pdf-interpret/form_xobject.hpp"
#include "quirelet/pdf-interpret/graphics_state.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-interpret/optional_content.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_syntax {
class SyntaxXref;
}

namespace quirelet::pdf_interpret {

class InterpreterContext {
 public:
  // A page job's context: the default graphics state with `ctm`, limits of its own, depth 0. `xref` is the document's
  // cross-reference data (null: no document, so no optional content and no references resolve); it must outlive the
  // context.
  InterpreterContext(const Matrix& ctm, const Rect& clip_box, InterpreterCache cache,
                     const pdf_syntax::SyntaxXref* xref, InterpreterSettings settings);
  // A derived context starting from `state` at `depth`, sharing the limits of the job running
  // on this thread (its own, outside any job).
  [[nodiscard]] static InterpreterContext with_state(const Matrix& ctm, const Rect& clip_box, InterpreterCache cache,
                                                     const pdf_syntax::SyntaxXref* xref, InterpreterSettings settings,
                                                     GraphicsState state, std::uint32_t depth);

  // The current graphics state; the stack is never empty.
  [[nodiscard]] GraphicsState& top() noexcept { return states.back(); }
  [[nodiscard]] const GraphicsState& top() const noexcept { return states.back(); }
  [[nodiscard]] bool visible() const noexcept { return is_visible(visibility); }
  // A parse context over the document (detached without one).
  [[nodiscard]] pdf_syntax::SyntaxContext document_context() const;
  // The paint of the current state's stroke (`stroke`) or fill: its pattern when one is
  // selected; an invisible DeviceGray colour for a Pattern space without one; otherwise its colour
  // and alpha, converted to DeviceRGB through the transfer functions when some are in force.
  [[nodiscard]] Paint current_paint(bool stroke) const;

  // For a dictionary that may carry an OC entry (form or image XObject, annotation): pushes one
  // visibility entry and returns true when it has an OC dictionary, else pushes nothing and
  // returns false. The caller pops the entry it caused.
  [[nodiscard]] bool enter_optional_content(const pdf_syntax::SyntaxDict& dict);

  // q: pushes a copy of the top state; there is no depth limit.
  void save_state();
  // cm: CTM := m x CTM.
  void concat_ctm(const Matrix& m) noexcept;
  // Pushes the top CTM as the base transform (pattern space) of nested content; the caller
  // pops it when that content ends.
  void push_base_transform();
  void pop_base_transform() noexcept {
    if (!base_transforms.empty()) base_transforms.pop_back();
  }

  // Painting and clipping, generic over the device (interpret_content.hpp defines them).
  // Fills `path`, or the current path when none is given, unless hidden.
  template <ContentDevice Device>
  void fill_path(Device& device, FillRule rule, const Path* path = nullptr);
  template <ContentDevice Device>
  void stroke_path(Device& device);
  // Applies the pending clip (W, W*) to the current path.
  template <ContentDevice Device>
  void end_path(Device& device);
  // Clips to `path` (device space) unless it is a rectangle holding the current clip bounds.
  template <ContentDevice Device>
  void push_clip(Device& device, Path path, FillRule rule);
  // Q: pops the clips of the top state and the state itself (never the last one).
  template <ContentDevice Device>
  void restore_state(Device& device);
  // Shows one string operand on the top state and moves the text matrix past it.
  template <ContentDevice Device>
  void show_text(Device& device, const pdf_syntax::SyntaxResources& resources, std::span<const std::uint8_t> text);
  // Runs a form XObject's content nested in this context, within the depth and invocation
  // limits and the form's optional content.
  template <ContentDevice Device>
  void draw_form(const pdf_syntax::SyntaxResources& resources, const FormXObject& form, Device& device);
  // Hands an image to the device in a group of its own, mapped to the unit square.
  template <ContentDevice Device>
  void draw_image(const ImageXObject& image, Device& device);

  std::vector<GraphicsState> states;
  Path path;
  std::vector<Matrix> base_transforms;
  std::vector<Rect> clip_bounds;  // device space; never popped below its first entry
  VisibilityStack visibility;     // empty: visible
  OptionalContentConfig optional_content;
  InterpreterSettings settings;
  InterpreterCache cache;
  const pdf_syntax::SyntaxXref* xref = nullptr;
  Point subpath_start;
  Point current_point;
  // The boxes (x0, y0, x1, y1, in their own space) of the forms being interpreted, innermost last;
  // a soft mask set inside one records its box.
  std::vector<std::array<double, 4>> bbox_stack;
  std::uint32_t depth = 0;  // nesting of forms and glyph procedures
  std::optional<FillRule> pending_clip;
  // The job's work limits; interpret_content makes them current while it runs.
  std::shared_ptr<InterpretationLimits> limits;

 private:
  InterpreterContext() = default;
};

}  // namespace quirelet::pdf_interpret
