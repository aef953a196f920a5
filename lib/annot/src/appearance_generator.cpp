/*
 * Draws a comment's normal appearance from its dictionary. generate_appearance checks the entries
 * common to the kinds, gathers them in an AppearanceContext and writes the graphics state first.
 * It then hands the context to the drawing for the subtype, which adds to the shared content and
 * resources. The drawing's result decides the rest: give up, return the stream it built, or go on
 * to the optional measurement label and the final wrapping.
 */
#include <algorithm>
#include <cmath>

#include "appearance_context.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::annot {
namespace detail {

void append_point(std::string& out, double x, double y, std::string_view op) {
  append_number(out, x);
  out += ' ';
  append_number(out, y);
  out += ' ';
  out += op;
  out += '\n';
}

void add_helvetica_resource(cos::CosDictionary& resources) {
  cos::CosDictionary fonts;
  fonts.set("Helv", standard_font_dictionary("Helvetica"));
  resources.set("Font", cos::CosObject(std::move(fonts)));
}

// Encoding comes first because the quoting must work on the bytes that end up in the stream, not
// on the UTF-8 input.
void append_literal_text(std::string& out, std::string_view text) {
  const auto encoded = fonts::encode_single_byte_text(text);
  const auto quoted = fonts::pdf_literal_string(encoded);
  out.append(quoted.begin(), quoted.end());
}

}  // namespace detail

namespace {

using detail::AppearanceContext;
using detail::DrawResult;

// Label texts longer than this are left out rather than drawn across the page.
constexpr std::size_t kMaxLabelCharacters = 256;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// Writes the stored measurement text centred in the rectangle, with its baseline 12 units below
// the top edge. For x from 100 to 300 and a text width of 50, it starts at (100 + 300 - 50) / 2 =
// 175. Without a string value nothing is added.
void add_measurement_label(AppearanceContext& ctx) {
  const cos::CosObject* value = ctx.dict.get("QZMeasureValue");
  if (value == nullptr || value->as_string() == nullptr) return;
  const std::string text = cos::decode_text_string(*value->as_string());
  if (count_characters(text) > kMaxLabelCharacters) return;
  // Measured at size 10 to match the "/Helv 10 Tf" below; change both together or the label is off
  // centre.
  const double width = fonts::standard_font_text_width(text, 10);
  ctx.content += fill_color_op(ctx.color.value_or(RgbColor{0, 0.47, 0.84}));
  ctx.content += "BT /Helv 10 Tf ";
  append_number(ctx.content, (ctx.rect.x0 + ctx.rect.x1 - width) / 2);
  ctx.content += ' ';
  append_number(ctx.content, ctx.rect.y1 - 12);
  ctx.content += " Td ";
  detail::append_literal_text(ctx.content, text);
  ctx.content += " Tj ET\n";
  detail::add_helvetica_resource(ctx.resources);
}

// Subtypes match exactly, with case; one not listed here fails, and the comment gets no generated
// appearance.
DrawResult dispatch(AppearanceContext& ctx) {
  const std::string& s = ctx.subtype;
  if (s == "Text") return detail::draw_note(ctx);
  if (s == "FileAttachment") return detail::draw_file_attachment(ctx);
  if (s == "Caret") return detail::draw_caret(ctx);
  if (s == "FreeText") return detail::draw_free_text(ctx);
  if (s == "Line") return detail::draw_line(ctx);
  if (s == "Square" || s == "Circle") return detail::draw_square_or_circle(ctx);
  if (s == "Polygon" || s == "PolyLine") return detail::draw_polygon(ctx);
  if (s == "Ink") return detail::draw_ink(ctx);
  if (s == "Highlight" || s == "Underline" || s == "StrikeOut" || s == "Squiggly") return detail::draw_text_markup(ctx);
  if (s == "Redact") return detail::draw_redact(ctx);
  if (s == "Stamp") return detail::draw_stamp(ctx);
  return detail::Fail{};
}

}  // namespace

std::optional<cos::CosObject> generate_appearance(const cos::CosDictionary& dict) {
  // A comment with /Measure but no stored value text is not redrawn, as its label could not be
  // written.
  if (dict.contains("Measure") && !dict.contains("QZMeasureValue")) return std::nullopt;
  const auto subtype = dict.get_name("Subtype");
  if (!subtype) return std::nullopt;
  const auto rect = read_number_array(dict, "Rect");
  if (!rect || rect->size() != 4) return std::nullopt;
  const auto& r = *rect;
  AppearanceContext ctx{dict, std::string(*subtype), {}, false, 1, std::nullopt, 1, {}, {}};
  // /Rect may name any two opposite corners: [300 200 100 50] becomes 100, 50, 300, 200, so
  // drawings can rely on x0 <= x1 and y0 <= y1.
  ctx.rect = {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
  if (const cos::CosObject* be = dict.get("BE")) {
    if (const cos::CosDictionary* effect = be->dictionary_of())
      ctx.cloudy = effect->get_name("S") == std::optional<std::string_view>("C");
  }
  // A cloudy border is accepted for polygons only; other kinds give up here rather than lose the
  // effect.
  if (ctx.cloudy && ctx.subtype != "Polygon") return std::nullopt;
  if (const cos::CosObject* ca = dict.get("CA")) {
    if (const auto opacity = ca->as_number()) ctx.opacity = std::isnan(*opacity) ? 1.0 : std::clamp(*opacity, 0.0, 1.0);
  }
  const ColorRead color = read_comment_color(dict, "C");
  if (color.state == ColorRead::State::Invalid) return std::nullopt;
  if (color.state == ColorRead::State::Color) ctx.color = color.color;
  ctx.border_width = border_width(dict);
  const bool highlight = ctx.subtype == "Highlight";
  // This must precede dispatch, because "gs" affects only what is painted after it. A highlight
  // needs the state even at full opacity, since Multiply keeps the text beneath visible.
  if (ctx.opacity < 1 || highlight) {
    cos::CosDictionary state;
    state.set("Type", cos::CosObject::new_name("ExtGState"));
    if (highlight) state.set("BM", cos::CosObject::new_name("Multiply"));
    state.set("CA", cos::CosObject(ctx.opacity));
    state.set("ca", cos::CosObject(ctx.opacity));
    cos::CosDictionary states;
    states.set("GS0", cos::CosObject(std::move(state)));
    ctx.resources.set("ExtGState", cos::CosObject(std::move(states)));
    ctx.content += "/GS0 gs\n";
  }
  DrawResult drawn = dispatch(ctx);
  if (std::holds_alternative<detail::Fail>(drawn)) return std::nullopt;
  // A stream built by the drawing is returned as it is, so the context's content, resources and
  // label step play no part.
  if (auto* stream = std::get_if<cos::CosObject>(&drawn)) return std::move(*stream);
  if (ctx.subtype == "Line" || ctx.subtype == "Polygon" || ctx.subtype == "PolyLine") add_measurement_label(ctx);
  // The box is read after drawing, so a change a drawing makes to `ctx.rect` also sets the /BBox.
  return make_appearance_stream({ctx.rect.x0, ctx.rect.y0, ctx.rect.x1, ctx.rect.y1}, ctx.content,
                                std::move(ctx.resources));
}

}  // namespace quirelet::annot
