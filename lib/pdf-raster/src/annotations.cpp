/*
 * Reads an annotation's dictionary to decide whether it is shown, which stream is its appearance
 * and which matrices fit that stream into its Rect and keep it upright on a turned page. A
 * Highlight can also yield a fill built from its quads. These helpers keep no state between calls,
 * and an entry that is missing or unusable gives an empty result, not an error. The drawing itself
 * runs through the pass template that draw_annotations starts for RasterDevice.
 */
#include "annotations.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-raster/annotation_pass.hpp"
#include "quirelet/pdf-raster/render_page.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::Matrix;
using pdf_syntax::SyntaxDict;

constexpr std::uint32_t kHiddenFlag = 2;
constexpr std::uint32_t kNoRotateFlag = 16;
constexpr std::uint32_t kNoViewFlag = 32;

bool name_is(const std::optional<pdf_syntax::SyntaxName>& name, std::string_view text) {
  if (!name) return false;
  // The local keeps the bytes alive while the view on them is compared.
  const auto bytes = name->bytes();
  return base::text_view(bytes) == text;
}

// The box of the form's BBox mapped by its Matrix.
pdf_interpret::Rect appearance_box(const pdf_interpret::FormXObject& form) {
  const auto& b = form.bbox;
  // Starts inside out so the first corner sets every side. All four corners count because the
  // Matrix may turn the box: 0 0 100 50 under 0 1 -1 0 0 0 becomes -50 0 0 100.
  pdf_interpret::Rect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& [x, y] : {std::pair{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}}) {
    const auto p = pdf_interpret::transform_point(form.matrix, {x, y});
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
  }
  return box;
}

pdf_interpret::SharedColorSpace space_for(std::size_t components) {
  switch (components) {
    case 1: return pdf_interpret::ColorSpace::device_gray();
    case 3: return pdf_interpret::ColorSpace::device_rgb();
    case 4: return pdf_interpret::ColorSpace::device_cmyk();
    default: return nullptr;
  }
}

}  // namespace

namespace annotation_pass {

bool annotation_is_shown(const SyntaxDict& annotation, const pdf_interpret::InterpreterSettings& settings) {
  // Without F no flag is set, so the annotation passes this test.
  if (const auto flags = annotation.get_u32("F"); flags && (*flags & (kHiddenFlag | kNoViewFlag)) != 0) return false;
  if (!settings.links_and_widgets_only) return true;
  const auto subtype = annotation.get_name("Subtype");
  return name_is(subtype, "Link") || name_is(subtype, "Widget");
}

std::optional<pdf_syntax::SyntaxStream> appearance_stream(const SyntaxDict& annotation) {
  const auto ap = annotation.get_dict("AP");
  if (!ap) return std::nullopt;
  // N is either the appearance itself or a dictionary of states, from which AS picks one.
  if (auto normal = ap->get_stream("N")) return normal;
  const auto states = ap->get_dict("N");
  const auto state = annotation.get_name("AS");
  if (!states || !state) return std::nullopt;
  const auto bytes = state->bytes();
  return states->get_stream(base::text_view(bytes));
}

std::optional<Matrix> placement_matrix(const SyntaxDict& annotation, const pdf_interpret::FormXObject& form) {
  const auto rect = annotation.get_rect("Rect");
  if (!rect) return std::nullopt;
  const auto box = appearance_box(form);
  const double bw = box.x1 - box.x0;
  const double bh = box.y1 - box.y0;
  const bool finite_box =
      std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1);
  // Written as !(bw > 0) so that an empty box, which would divide by zero below, is refused.
  if (!finite_box || !(bw > 0) || !(bh > 0)) return std::nullopt;
  const double sx = (rect->x1 - rect->x0) / bw;
  const double sy = (rect->y1 - rect->y0) / bh;
  // The offset takes the scaled box corner to Rect's corner: box 0 0 100 50 into Rect 10 20 60 45
  // gives scale 0.5 and offset 10, 20.
  const double tx = rect->x0 - box.x0 * sx;
  const double ty = rect->y0 - box.y0 * sy;
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(tx) || !std::isfinite(ty)) return std::nullopt;
  return Matrix{sx, 0, 0, sy, tx, ty};
}

std::optional<Matrix> upright_turn(const SyntaxDict& annotation, std::uint8_t quarter_turns) {
  const auto flags = annotation.get_u32("F");
  if (!flags || (*flags & kNoRotateFlag) == 0 || quarter_turns % 4 == 0) return std::nullopt;
  const auto rect = annotation.get_rect("Rect");
  if (!rect) return std::nullopt;
  // The page is shown turned clockwise; the appearance turns as far the other way about the
  // corner that stays where it was.
  constexpr std::array<std::array<double, 4>, 4> kTurns{{{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}}};
  const auto& r = kTurns[quarter_turns % 4];
  // The fixed corner is the Rect's upper left in page space, y pointing up. For Rect 10 20 30 40
  // and one quarter turn, (10, 40) stays and (30, 40) goes to (10, 60).
  const double cx = std::min(rect->x0, rect->x1);
  const double cy = std::max(rect->y0, rect->y1);
  const Matrix to_corner{1, 0, 0, 1, -cx, -cy};
  const Matrix turn{r[0], r[1], r[2], r[3], 0, 0};
  const Matrix back{1, 0, 0, 1, cx, cy};
  return pdf_interpret::multiply(pdf_interpret::multiply(to_corner, turn), back);
}

std::optional<HighlightFill> highlight_fill(const SyntaxDict& annotation) {
  if (!name_is(annotation.get_name("Subtype"), "Highlight")) return std::nullopt;
  const auto quads = read_f32_list(annotation, "QuadPoints");
  if (!quads || quads->empty() || quads->size() % 8 != 0) return std::nullopt;
  const auto color = read_f32_list(annotation, "C");
  if (!color) return std::nullopt;
  HighlightFill fill;
  fill.space = space_for(color->size());
  // Only one, three or four colour numbers name a space; an empty C therefore draws nothing.
  if (!fill.space) return std::nullopt;
  namespace el = pdf_interpret::path_el;
  for (std::size_t i = 0; i < quads->size(); i += 8) {
    const auto& q = *quads;
    fill.path.emplace_back(el::MoveTo{{q[i], q[i + 1]}});
    fill.path.emplace_back(el::LineTo{{q[i + 2], q[i + 3]}});
    // The fourth point comes before the third: quads list their points row by row, and taking them
    // in order would cross the outline into a bow tie.
    fill.path.emplace_back(el::LineTo{{q[i + 6], q[i + 7]}});
    fill.path.emplace_back(el::LineTo{{q[i + 4], q[i + 5]}});
  }
  for (const float c : *color) fill.components.push_back(c);
  const auto alpha = annotation.get_f32("CA");
  // NaN is tested first because clamp would let it through.
  fill.alpha = alpha && !std::isnan(*alpha) ? std::clamp(*alpha, 0.0F, 1.0F) : 1.0F;
  return fill;
}

}  // namespace annotation_pass

std::optional<std::vector<float>> read_f32_list(const SyntaxDict& dict, std::string_view key) {
  const auto array = dict.get_array(key);
  if (!array) return std::nullopt;
  std::vector<float> values;
  auto it = array->iter();
  // A list cut short by an unreadable element is still returned, so callers must check its length.
  while (const auto object = it.next_object()) {
    const auto* number = object->as_number();
    if (number == nullptr) return std::nullopt;
    values.push_back(static_cast<float>(number->as_f64()));
  }
  return values;
}

void draw_annotations(const pdf_syntax::SyntaxPage& page, pdf_interpret::InterpreterContext& context,
                      RasterDevice& device) {
  // The explicit template argument selects the template; a plain call would pick this function
  // again and recurse without end.
  draw_annotations<RasterDevice>(page, context, device);
}

}  // namespace quirelet::pdf_raster
