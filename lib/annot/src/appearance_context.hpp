#pragma once
// What every comment kind's drawing receives from the appearance generator, and the drawings
// themselves. Each drawing appends to the context and says whether the generator goes on to
// the common finish (Continue), returns the stream it built (Done) or gives up (Fail).
#include <optional>
#include <string>
#include <variant>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::annot::detail {

struct AppearanceContext {
  const cos::CosDictionary& dict;
  std::string subtype;
  Box rect;
  bool cloudy = false;
  double opacity = 1;
  std::optional<RgbColor> color;
  double border_width = 1;
  cos::CosDictionary resources;
  std::string content;
};

struct Continue {};
struct Fail {};
using DrawResult = std::variant<Continue, Fail, cos::CosObject>;

DrawResult draw_square_or_circle(AppearanceContext& ctx);
DrawResult draw_line(AppearanceContext& ctx);
DrawResult draw_polygon(AppearanceContext& ctx);
DrawResult draw_ink(AppearanceContext& ctx);
DrawResult draw_text_markup(AppearanceContext& ctx);
DrawResult draw_redact(AppearanceContext& ctx);
DrawResult draw_stamp(AppearanceContext& ctx);
DrawResult draw_note(AppearanceContext& ctx);
DrawResult draw_file_attachment(AppearanceContext& ctx);
DrawResult draw_caret(AppearanceContext& ctx);
DrawResult draw_free_text(AppearanceContext& ctx);

// "x y op\n" helpers shared by the drawings.
void append_point(std::string& out, double x, double y, std::string_view op);
// The standard-font resource /Font << /Helv ... >>.
void add_helvetica_resource(cos::CosDictionary& resources);
// Text encoded to WinAnsi and quoted as a literal string.
void append_literal_text(std::string& out, std::string_view text);

}  // namespace quirelet::annot::detail
