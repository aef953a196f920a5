// Sticky notes, file attachments, carets and free text with or without a callout line.
#include <algorithm>
#include <cmath>

#include "appearance_context.hpp"
#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::annot::detail {
namespace {

constexpr RgbColor kNoteYellow{1, 0.82, 0};
constexpr RgbColor kBlue{0, 0.47, 0.84};

// Icons are drawn in a fixed 20 by 20 box, not in the coordinates of ctx.rect. The resources are
// moved into the stream, so ctx.resources must not be relied on afterwards.
cos::CosObject icon_stream(AppearanceContext& ctx, const std::string& drawing) {
  ctx.content += drawing;
  return make_appearance_stream({0, 0, 20, 20}, ctx.content, std::move(ctx.resources));
}

// The callout line and its ending; false when the callout cannot be drawn.
bool draw_callout(AppearanceContext& ctx, const NumberList& line, const std::string& ending, double frame,
                  const RgbColor& text_color, Box& box) {
  // A callout needs /RD, since it says how far the text box lies inside the rectangle. The negated
  // comparison below rejects NaN as well as negative insets.
  const auto insets = read_number_array(ctx.dict, "RD");
  if (!insets || insets->size() != 4) return false;
  for (const double inset : *insets)
    if (!(inset >= 0)) return false;
  // The insets are taken in the order left, bottom, right, top. A rectangle of 0 0 100 50 with
  // insets 10 5 20 5 gives the box 10 5 80 45.
  box = {ctx.rect.x0 + (*insets)[0], ctx.rect.y0 + (*insets)[1], ctx.rect.x1 - (*insets)[2],
         ctx.rect.y1 - (*insets)[3]};
  if (!(box.x1 - box.x0 >= 1) || !(box.y1 - box.y0 >= 1)) return false;
  for (const double x : line)
    if (!std::isfinite(x)) return false;
  const double width = std::max(frame, 0.5);
  const RgbColor fill = ctx.color.value_or(RgbColor{1, 1, 1});
  // The line takes the text colour, while the annotation colour, or white without one, fills the
  // ending.
  ctx.content += stroke_color_op(text_color) + fill_color_op(fill);
  append_number(ctx.content, width);
  ctx.content += " w 1 J 1 j\n";
  for (std::size_t i = 0; i + 1 < line.size(); i += 2)
    append_point(ctx.content, line[i], line[i + 1], i == 0 ? "m" : "l");
  ctx.content += "S\n";
  // The ending sits on the first point and takes its direction from the second. This reads four
  // numbers unchecked, so the caller must have verified the length of the line.
  return draw_line_ending(ctx.content, ending, line[0], line[1], line[2], line[3], width);
}

}  // namespace

DrawResult draw_note(AppearanceContext& ctx) {
  // A missing /Name, or one that is not a name object, selects the default icon.
  const auto name = ctx.dict.get("Name") != nullptr && ctx.dict.get("Name")->name() ? name_text(ctx.dict.get("Name"))
                                                                                    : std::string(default_note_icon());
  return icon_stream(ctx, note_icon(name, ctx.color.value_or(kNoteYellow)));
}

DrawResult draw_file_attachment(AppearanceContext& ctx) {
  const auto name = ctx.dict.get("Name") != nullptr && ctx.dict.get("Name")->name()
                        ? name_text(ctx.dict.get("Name"))
                        : std::string(default_attachment_icon());
  return icon_stream(ctx, file_attachment_icon(name, ctx.color.value_or(kBlue)));
}

DrawResult draw_caret(AppearanceContext& ctx) {
  const Box& r = ctx.rect;
  // Two mirrored curves meet in a tip at the top centre. For a rectangle of 0 0 10 20, cx is 5, hw
  // 1, yb 4 and yt 15: the first curve runs from (0,0) by way of (4,4) and (5,15) to (5,20), the
  // second back down to (10,0).
  const double cx = (r.x0 + r.x1) / 2, hw = 0.1 * (r.x1 - r.x0), h = r.y1 - r.y0;
  const double yb = r.y0 + 0.2 * h, yt = r.y1 - 0.25 * h;
  std::string& out = ctx.content;
  out += fill_color_op(ctx.color.value_or(kBlue));
  append_point(out, r.x0, r.y0, "m");
  out.back() = ' ';
  for (const double v : {cx - hw, yb, cx, yt, cx, r.y1}) {
    append_number(out, v);
    out += ' ';
  }
  out += "c ";
  for (const double v : {cx, yt, cx + hw, yb, r.x1, r.y0}) {
    append_number(out, v);
    out += ' ';
  }
  out += "c h f\n";
  return Continue{};
}

DrawResult draw_free_text(AppearanceContext& ctx) {
  const DefaultAppearance da = parse_default_appearance(ctx.dict);
  // The border width counts only if the dictionary has /BS or /Border. Without either no frame is
  // drawn, whatever ctx.border_width holds.
  const double frame = ctx.dict.contains("BS") || ctx.dict.contains("Border") ? ctx.border_width : 0.0;
  Box box = ctx.rect;
  if (ctx.dict.contains("CL")) {
    const auto line = read_number_array(ctx.dict, "CL");
    // Four numbers make a straight callout of two points, six make one with a knee.
    if (!line || (line->size() != 4 && line->size() != 6)) return Fail{};
    std::string ending = "None";
    // Here /LE has to be a single name, unlike the array of two that lines use. Anything else, or
    // an unknown ending, fails the whole appearance.
    if (const cos::CosObject* le = ctx.dict.get("LE")) {
      const auto name = le->name();
      if (!name || !is_known_line_ending(*name)) return Fail{};
      ending = std::string(*name);
    }
    // This runs before the background is painted, so the box covers any part of the callout line
    // that reaches into it. It also narrows box from the full rectangle to the text area.
    if (!draw_callout(ctx, *line, ending, frame, da.color, box)) return Fail{};
  }
  const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  std::string& out = ctx.content;
  auto append_box = [&](double x, double y, double w, double h) {
    for (const double v : {x, y, w, h}) {
      append_number(out, v);
      out += ' ';
    }
    out += "re";
  };
  if (ctx.color) {
    out += fill_color_op(*ctx.color);
    append_box(box.x0, box.y0, bw, bh);
    out += " f\n";
  }
  if (frame > 0) {
    out += stroke_color_op(da.color);
    append_number(out, frame);
    out += " w\n";
    out += dash_op(ctx.dict);
    // A stroke is centred on its path, so the frame is moved in by half its width to stay inside
    // the box. A frame of 2 on a box 100 wide starts at 1 and is 98 wide.
    append_box(box.x0 + frame / 2, box.y0 + frame / 2, bw - frame, bh - frame);
    // The dash pattern is set back to solid so that it does not carry over into later drawing.
    out += " S\n[] 0 d\n";
  }
  // The box becomes the clipping path, which cuts off text that runs past its edges.
  append_box(box.x0, box.y0, bw, bh);
  out += " W n\nBT\n/Helv ";
  append_number(out, da.font_size);
  out += " Tf\n";
  out += fill_color_op(da.color);
  const double pad = frame + 2;
  // The lower limit of 1 keeps the wrapping width positive when the padding uses up a narrow box.
  const double available = std::max(bw - 2 * pad, 1.0);
  std::string text;
  if (const cos::CosObject* contents = ctx.dict.get("Contents");
      contents != nullptr && contents->as_string() != nullptr)
    text = cos::decode_text_string(*contents->as_string());
  const auto alignment = ctx.dict.get_integer("Q").value_or(0);
  // First baseline: with the box top at 100, pad 2 and font size 10 it is 89, and the next line
  // falls 12 lower at 77.
  double y = box.y1 - pad - 0.9 * da.font_size;
  for (const auto& line : fonts::wrap_text_lines(text, da.font_size, available)) {
    // Stops only once the baseline is more than a font size below the box, so a line that is
    // partly visible is still written and then clipped.
    if (y < box.y0 - da.font_size) break;
    const double tw = fonts::standard_font_text_width(line, da.font_size);
    // Left alignment is the starting value and stays in force for any /Q other than 1 or 2.
    double x = box.x0 + pad;
    if (alignment == 1) x = box.x0 + pad + (available - tw) / 2;
    if (alignment == 2) x = box.x1 - pad - tw;
    // Tm sets an absolute position, so each line is placed without regard to the one before it.
    out += "1 0 0 1 ";
    append_number(out, x);
    out += ' ';
    append_number(out, y);
    out += " Tm ";
    append_literal_text(out, line);
    out += " Tj\n";
    y -= 1.2 * da.font_size;
  }
  out += "ET\n";
  // The text above refers to /Helv, so the font must be registered before the resources are moved
  // into the stream.
  add_helvetica_resource(ctx.resources);
  // The stream covers the full rectangle and not just box; otherwise the callout line outside the
  // text area would be cut away.
  return make_appearance_stream({ctx.rect.x0, ctx.rect.y0, ctx.rect.x1, ctx.rect.y1}, out, std::move(ctx.resources));
}

}  // namespace quirelet::annot::detail
