#include "annotations.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::InterpreterContext;
using pdf_interpret::Matrix;
using pdf_syntax::SyntaxDict;

constexpr std::uint32_t kHiddenFlag = 2;
constexpr std::uint32_t kNoViewFlag = 32;

bool name_is(const std::optional<pdf_syntax::SyntaxName>& name, std::string_view text) {
  if (!name) return false;
  const auto bytes = name->bytes();
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == text;
}

std::optional<pdf_syntax::SyntaxStream> appearance_stream(const SyntaxDict& annotation) {
  const auto ap = annotation.get_dict("AP");
  if (!ap) return std::nullopt;
  if (auto normal = ap->get_stream("N")) return normal;
  const auto states = ap->get_dict("N");
  const auto state = annotation.get_name("AS");
  if (!states || !state) return std::nullopt;
  const auto bytes = state->bytes();
  return states->get_stream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The box of the form's BBox mapped by its Matrix.
pdf_interpret::Rect appearance_box(const pdf_interpret::FormXObject& form) {
  const auto& b = form.bbox;
  pdf_interpret::Rect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& [x, y] : {std::pair{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}}) {
    const auto p = pdf_interpret::transform_point(form.matrix, {x, y});
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  }
  return box;
}

void draw_appearance(const pdf_syntax::SyntaxPage& page, const SyntaxDict& annotation,
                     const pdf_interpret::FormXObject& form, InterpreterContext& context, RasterDevice& device) {
  const auto rect = annotation.get_rect("Rect");
  if (!rect) return;
  const auto box = appearance_box(form);
  const double bw = box.x1 - box.x0;
  const double bh = box.y1 - box.y0;
  const bool finite_box =
      std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1);
  if (!finite_box || !(bw > 0) || !(bh > 0)) return;
  const double sx = (rect->x1 - rect->x0) / bw;
  const double sy = (rect->y1 - rect->y0) / bh;
  const double tx = rect->x0 - box.x0 * sx;
  const double ty = rect->y0 - box.y0 * sy;
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(tx) || !std::isfinite(ty)) return;
  context.save_state();
  context.concat_ctm(Matrix{sx, 0, 0, sy, tx, ty});
  context.push_base_transform();
  context.draw_form(page.resources(), form, device);
  context.pop_base_transform();
  context.restore_state(device);
}

pdf_interpret::SharedColorSpace space_for(std::size_t components) {
  switch (components) {
    case 1: return pdf_interpret::ColorSpace::device_gray();
    case 3: return pdf_interpret::ColorSpace::device_rgb();
    case 4: return pdf_interpret::ColorSpace::device_cmyk();
    default: return nullptr;
  }
}

void draw_highlight_fallback(const SyntaxDict& annotation, InterpreterContext& context, RasterDevice& device) {
  if (!name_is(annotation.get_name("Subtype"), "Highlight")) return;
  const auto quads = read_f32_list(annotation, "QuadPoints");
  if (!quads || quads->empty() || quads->size() % 8 != 0) return;
  const auto color = read_f32_list(annotation, "C");
  if (!color) return;
  auto space = space_for(color->size());
  if (!space) return;
  pdf_interpret::Path path;
  namespace el = pdf_interpret::path_el;
  for (std::size_t i = 0; i < quads->size(); i += 8) {
    const auto& q = *quads;
    path.emplace_back(el::MoveTo{{q[i], q[i + 1]}});
    path.emplace_back(el::LineTo{{q[i + 2], q[i + 3]}});
    path.emplace_back(el::LineTo{{q[i + 6], q[i + 7]}});
    path.emplace_back(el::LineTo{{q[i + 4], q[i + 5]}});
  }
  const auto alpha = annotation.get_f32("CA");
  context.save_state();
  auto& state = context.top();
  state.fill_color_space = std::move(space);
  state.fill_components = pdf_interpret::ColorComponents{};
  for (const float c : *color) state.fill_components.push_back(c);
  state.fill_pattern.reset();
  state.fill_alpha = alpha && !std::isnan(*alpha) ? std::clamp(*alpha, 0.0F, 1.0F) : 1.0F;
  state.soft_mask.reset();
  state.blend_mode = pdf_interpret::BlendMode::Multiply;
  context.path = std::move(path);
  context.fill_path(device, pdf_interpret::FillRule::NonZero);
  context.end_path(device);
  context.path.clear();
  context.restore_state(device);
}

void draw_annotation(const pdf_syntax::SyntaxPage& page, const SyntaxDict& annotation, InterpreterContext& context,
                     RasterDevice& device) {
  if (const auto flags = annotation.get_u32("F"); flags && (*flags & (kHiddenFlag | kNoViewFlag)) != 0) return;
  if (context.settings.second_option) {
    const auto subtype = annotation.get_name("Subtype");
    if (!name_is(subtype, "Link") && !name_is(subtype, "Widget")) return;
  }
  std::optional<pdf_interpret::FormXObject> form;
  if (const auto stream = appearance_stream(annotation)) form = pdf_interpret::FormXObject::load(*stream);
  if (!form) {
    draw_highlight_fallback(annotation, context, device);
    return;
  }
  draw_appearance(page, annotation, *form, context, device);
}

}  // namespace

std::optional<std::vector<float>> read_f32_list(const SyntaxDict& dict, std::string_view key) {
  const auto array = dict.get_array(key);
  if (!array) return std::nullopt;
  std::vector<float> values;
  auto it = array->iter();
  while (const auto object = it.next_object()) {
    const auto* number = object->as_number();
    if (number == nullptr) return std::nullopt;
    values.push_back(static_cast<float>(number->as_f64()));
  }
  return values;
}

void draw_annotations(const pdf_syntax::SyntaxPage& page, InterpreterContext& context, RasterDevice& device) {
  const auto annots = page.dict().get_array("Annots");
  if (!annots) return;
  auto it = annots->iter();
  while (const auto annotation = it.next_dict()) draw_annotation(page, *annotation, context, device);
}

}  // namespace quirelet::pdf_raster
