#pragma once
// The annotation pass of a page job, for any content device: after the page content, each
// visible annotation's normal appearance fitted into its Rect, and the QuadPoints fill of a
// Highlight without an appearance. The rasteriser draws with it; text extraction runs the same
// pass so that text shown only in appearances is found too.
#include <optional>
#include <string_view>
#include <vector>

#include "quirelet/pdf-interpret/form_xobject.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/page.hpp"

namespace quirelet::pdf_raster {

namespace annotation_pass {

// Whether the annotation takes part at all: not Hidden or NoView, and a Link or Widget when the
// settings hide comments.
[[nodiscard]] bool annotation_is_shown(const pdf_syntax::SyntaxDict& annotation,
                                       const pdf_interpret::InterpreterSettings& settings);
// The normal appearance: /AP /N as a stream, or the state /AS names in /AP /N.
[[nodiscard]] std::optional<pdf_syntax::SyntaxStream> appearance_stream(const pdf_syntax::SyntaxDict& annotation);
// The matrix that maps the form's BBox (through its Matrix) onto the annotation's /Rect; none
// when the Rect is missing or the box is empty or not finite.
[[nodiscard]] std::optional<pdf_interpret::Matrix> placement_matrix(const pdf_syntax::SyntaxDict& annotation,
                                                                    const pdf_interpret::FormXObject& form);
// For an annotation flagged NoRotate on a page turned by `quarter_turns` quarter turns: the turn
// about its /Rect's upper-left corner that keeps its appearance upright on the turned page; none
// when the flag is clear, the page is not turned or the Rect is missing. The flag is honoured
// although fitting the appearance to its Rect alone would be simpler: drawn turned with the page,
// a note icon or stamp made to stay upright lies on its side, unlike in pdftoppm and mutool.
[[nodiscard]] std::optional<pdf_interpret::Matrix> upright_turn(const pdf_syntax::SyntaxDict& annotation,
                                                                std::uint8_t quarter_turns);

// The Highlight fill of an annotation without an appearance: its QuadPoints as one path and
// its /C colour and /CA opacity; none when it is no Highlight or those entries are unusable.
struct HighlightFill {
  pdf_interpret::Path path;
  pdf_interpret::SharedColorSpace space;
  pdf_interpret::ColorComponents components;
  float alpha = 1;
};
[[nodiscard]] std::optional<HighlightFill> highlight_fill(const pdf_syntax::SyntaxDict& annotation);

template <pdf_interpret::ContentDevice Device>
void fill_highlight(HighlightFill fill, pdf_interpret::InterpreterContext& context, Device& device) {
  context.save_state();
  auto& state = context.top();
  state.fill_color_space = std::move(fill.space);
  state.fill_components = std::move(fill.components);
  state.fill_pattern.reset();
  state.fill_alpha = fill.alpha;
  state.soft_mask.reset();
  state.blend_mode = pdf_interpret::BlendMode::Multiply;
  context.path = std::move(fill.path);
  context.fill_path(device, pdf_interpret::FillRule::NonZero);
  context.end_path(device);
  context.path.clear();
  context.restore_state(device);
}

template <pdf_interpret::ContentDevice Device>
void draw_visible_annotation(const pdf_syntax::SyntaxPage& page, const pdf_syntax::SyntaxDict& annotation,
                             pdf_interpret::InterpreterContext& context, Device& device) {
  std::optional<pdf_interpret::FormXObject> form;
  if (const auto stream = appearance_stream(annotation)) form = pdf_interpret::FormXObject::load(*stream);
  if (!form) {
    if (auto fill = highlight_fill(annotation)) fill_highlight(std::move(*fill), context, device);
    return;
  }
  auto placement = placement_matrix(annotation, *form);
  if (!placement) return;
  if (const auto turn = upright_turn(annotation, page.rotation()))
    placement = pdf_interpret::multiply(*placement, *turn);
  context.save_state();
  context.concat_ctm(*placement);
  context.push_base_transform();
  context.draw_form(page.resources(), *form, device);
  context.pop_base_transform();
  context.restore_state(device);
}

// An annotation whose own OC entry is hidden is left out like hidden content: a layer the reader
// turns off takes its comments and fields with it.
template <pdf_interpret::ContentDevice Device>
void draw_annotation(const pdf_syntax::SyntaxPage& page, const pdf_syntax::SyntaxDict& annotation,
                     pdf_interpret::InterpreterContext& context, Device& device) {
  if (!annotation_is_shown(annotation, context.settings)) return;
  const bool pushed = context.enter_optional_content(annotation);
  if (context.visible()) draw_visible_annotation(page, annotation, context, device);
  if (pushed && !context.visibility.empty()) context.visibility.pop_back();
}

}  // namespace annotation_pass

// Runs the pass over the page's /Annots in array order; the walk ends at the first element that
// is neither a dictionary nor a reference to one.
template <pdf_interpret::ContentDevice Device>
void draw_annotations(const pdf_syntax::SyntaxPage& page, pdf_interpret::InterpreterContext& context, Device& device) {
  const auto annots = page.dict().get_array("Annots");
  if (!annots) return;
  auto it = annots->iter();
  while (const auto annotation = it.next_dict()) annotation_pass::draw_annotation(page, *annotation, context, device);
}

}  // namespace quirelet::pdf_raster
