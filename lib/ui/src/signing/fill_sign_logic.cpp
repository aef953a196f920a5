// Every Fill & Sign item is a comment by the settings' author. Marks, lines and texts stay
// upright in page space; signatures turn with the page so that they read upright on screen.
#include "signing/fill_sign_logic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "comments/comment_tool_logic.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/signature_images.hpp"
#include "quirelet/engine/typed_signatures.hpp"
#include "quirelet/fonts/glyph_outline.hpp"

namespace quirelet::gui {
namespace {

using engine::EditOperation;

// The position in this table is the tool's numeric value: from_tool_id casts the index to
// FillSignTool and fill_sign_tool_id goes the other way. The order must therefore stay that of the
// enumeration.
constexpr std::array<std::string_view, 8> kToolIds = {
    "sign.fill.text", "sign.fill.check", "sign.fill.cross",     "sign.fill.dot",
    "sign.fill.line", "sign.fill.date",  "sign.fill.signature", "sign.fill.initials",
};

// Page units for one unit of pad coordinates, also the greatest width of a typed signature.
// image_signature_corners repeats the 150 as a literal.
constexpr double kPadUnit = 150;
// Used both to measure a text's box and as the size stored in the comment, so the two agree.
// fill_text_field_size has its own literal 10.
constexpr double kTextSize = 10;

// The offset (dx, dy) as the page turned by `rotation` shows it upright.
annot::Point turned(double dx, double dy, std::uint32_t rotation) {
  // Whole turns are dropped first, so 450 counts as 90. At 90 the offset (10, 0) becomes (0, 10).
  // An angle that is not a multiple of 90 is treated as no rotation.
  switch (rotation % 360) {
    case 90: return {-dy, dx};
    case 180: return {-dx, -dy};
    case 270: return {dy, -dx};
    default: return {dx, dy};
  }
}

engine::SignatureImage engine_image(const ui::SignatureImage& image) {
  return {image.png, image.rgba, image.width, image.height};
}

}  // namespace

std::optional<FillSignTool> FillSignTool::from_tool_id(std::string_view id) noexcept {
  for (std::size_t i = 0; i < kToolIds.size(); ++i) {
    if (kToolIds[i] == id) return FillSignTool(static_cast<std::uint8_t>(i));
  }
  return std::nullopt;
}

std::string_view fill_sign_tool_id(FillSignTool tool) noexcept {
  // The remainder keeps the index inside the table: a value of 8 would wrap round to
  // "sign.fill.text".
  return kToolIds[static_cast<std::uint8_t>(tool) % kToolIds.size()];
}

bool same_source(const SavedSignature& a, const SavedSignature& b) {
  // std::get throws on a different alternative, so the kinds must be known to match before b is
  // read below.
  if (a.index() != b.index()) return false;
  if (const auto* drawn = std::get_if<ui::SignatureMarkKind::Drawn>(&a))
    return drawn->strokes == std::get<ui::SignatureMarkKind::Drawn>(b).strokes;
  if (const auto* typed = std::get_if<ui::SignatureMarkKind::Typed>(&a))
    return typed->text == std::get<ui::SignatureMarkKind::Typed>(b).text;
  const auto& x = std::get<ui::SignatureMarkKind::Image>(a).image;
  const auto& y = std::get<ui::SignatureMarkKind::Image>(b).image;
  // Pictures are compared by the address of their pixel buffer and their size, not pixel by pixel.
  // Equal pixels held in two separate buffers therefore count as different sources.
  return x.rgba.data() == y.rgba.data() && x.width == y.width && x.height == y.height;
}

// The picture goes before the drawing and the drawing before the typed text, in the same order as
// can_apply. Only a missing picture is refused here; empty strokes or blank text are for can_apply
// to reject.
std::optional<SavedSignature> build_saved_signature(const SignaturePad& pad) {
  if (pad.use_image) {
    if (!pad.image) return std::nullopt;
    return SavedSignature(ui::SignatureMarkKind::Image{*pad.image});
  }
  if (pad.draw) return SavedSignature(ui::SignatureMarkKind::Drawn{pad.strokes});
  return SavedSignature(ui::SignatureMarkKind::Typed{std::string(base::trim_unicode_white_space(pad.typed))});
}

bool SignaturePad::can_apply() const {
  if (use_image) return image.has_value();
  // One stroke of two points is enough; single taps alone are not.
  if (draw) return std::ranges::any_of(strokes, [](const ui::SignatureStroke& s) { return s.size() >= 2; });
  // Characters of the whole text, white space included, not bytes: every byte but a UTF-8
  // continuation byte starts one.
  const auto characters =
      std::ranges::count_if(typed, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  // The limit applies before trimming: 200 letters followed by 60 spaces are 260 characters and
  // are refused, although the saved text would have only 200.
  return characters <= 256 && !base::trim_unicode_white_space(typed).empty();
}

SignaturePad typed_signature(std::string_view author, bool initials) {
  SignaturePad pad;
  pad.initials = initials;
  if (!initials) {
    pad.typed = std::string(base::trim_unicode_white_space(author));
    return pad;
  }
  const std::span<const std::uint8_t> bytes = base::byte_view(author);
  std::size_t pos = 0;
  bool in_word = false;
  while (pos < bytes.size()) {
    const char32_t c = base::next_code_point(bytes, pos);
    const bool space = base::is_unicode_white_space(c);
    // Only the first code point of each word is taken, with its case unchanged: "Ada van Lee"
    // gives "AvL".
    if (!space && !in_word) base::append_utf8(pad.typed, c);
    in_word = !space;
  }
  return pad;
}

SignaturePad signature_pad_from_saved(const SavedSignature& saved, bool initials) {
  SignaturePad pad;
  pad.initials = initials;
  // Set only on this path; a pad from typed_signature keeps the default.
  pad.changing = true;
  if (const auto* drawn = std::get_if<ui::SignatureMarkKind::Drawn>(&saved)) {
    pad.strokes = drawn->strokes;
    pad.draw = true;
  } else if (const auto* typed = std::get_if<ui::SignatureMarkKind::Typed>(&saved)) {
    pad.typed = typed->text;
  } else if (const auto* image = std::get_if<ui::SignatureMarkKind::Image>(&saved)) {
    pad.image = image->image;
    pad.use_image = true;
  }
  return pad;
}

// Typed text takes the box a typed text-box comment of its size takes.
annot::Box fill_text_box(annot::Point anchor, std::string_view text) {
  const engine::PdfRect r = free_text_box_rect(anchor, text, kTextSize);
  return {r.x0, r.y0, r.x1, r.y1};
}

EditOperation new_text_box_operation(std::uint64_t page, annot::Point anchor, std::string_view text,
                                     std::string author) {
  const annot::Box box = fill_text_box(anchor, text);
  return default_comment_operation(page, annot::Typewriter{kTextSize, {box.x0, box.y0}, {box.x1, box.y1}},
                                   std::string(text), author);
}

EditOperation mark_operation(std::uint64_t page, annot::Point at, std::uint8_t shape, std::string author) {
  // Shape 3 is the wide, flat one, 36 by 4 units; the others are 12 by 12. Each is centred on the
  // point clicked.
  const double half_width = shape == 3 ? 18 : 6;
  const double half_height = shape == 3 ? 2 : 6;
  return default_comment_operation(
      page, annot::Mark{shape, {at.x - half_width, at.y - half_height}, {at.x + half_width, at.y + half_height}}, {},
      author);
}

// The point `at` becomes the middle of the left edge of the signature as read upright. Vertical
// positions are centred on the strokes' own extent, while horizontal ones keep their distance from
// the pad's left edge.
std::optional<std::vector<annot::Stroke>> place_drawn_strokes(const std::vector<ui::SignatureStroke>& strokes,
                                                              annot::Point at, std::uint32_t rotation) {
  float y_min = std::numeric_limits<float>::max();
  float y_max = std::numeric_limits<float>::lowest();
  for (const ui::SignatureStroke& stroke : strokes) {
    for (const ui::SignaturePoint& point : stroke) {
      if (!std::isfinite(point[1])) continue;
      y_min = std::min(y_min, point[1]);
      y_max = std::max(y_max, point[1]);
    }
  }
  // Still true only when no point had a finite y, since the limits start out crossed.
  if (y_min > y_max) return std::nullopt;
  // The floor gives a perfectly level stroke a height of 7.5 units instead of zero.
  const double height = std::max(static_cast<double>(y_max) - y_min, 0.05) * kPadUnit;
  std::vector<annot::Stroke> placed;
  for (const ui::SignatureStroke& stroke : strokes) {
    annot::Stroke out;
    for (const ui::SignaturePoint& point : stroke) {
      if (!std::isfinite(point[0]) || !std::isfinite(point[1])) continue;
      // For strokes between y 0.2 and 0.4 the height is 30, so the offsets run from -15 to 15
      // before the turn.
      const annot::Point offset = turned(point[0] * kPadUnit, (point[1] - y_min) * kPadUnit - height / 2, rotation);
      out.push_back({at.x + offset.x, at.y + offset.y});
    }
    if (!out.empty()) placed.push_back(std::move(out));
  }
  if (placed.empty()) return std::nullopt;
  return placed;
}

// Picks the height at which the text's outline would be 150 units wide, then caps it. An outline 4
// wide and 1 high gives 37.5, cut to 32 for a signature or 24 for initials.
std::optional<double> typed_signature_height(std::string_view text, bool initials) {
  const fonts::SignatureOutline outline = fonts::draw_signature_text_outlines(text);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double min_x = kInf, min_y = kInf, max_x = -kInf, max_y = -kInf;
  bool any = false;
  for (const fonts::Contour& contour : outline.contours) {
    for (const fonts::OutlinePoint& point : contour) {
      if (std::isnan(point.x) || std::isnan(point.y)) continue;
      min_x = std::min(min_x, point.x);
      max_x = std::max(max_x, point.x);
      min_y = std::min(min_y, point.y);
      max_y = std::max(max_y, point.y);
      any = true;
    }
  }
  // Text that yields no outline points has no size, and place_signature_operation then places
  // nothing.
  if (!any) return std::nullopt;
  const double cap = initials ? 24 : 32;
  // The floors 0.1 and 0.01 keep a flat outline from getting no height and a very narrow one from
  // dividing by zero.
  return std::min(std::max(max_y - min_y, 0.1) * kPadUnit / std::max(max_x - min_x, 0.01), cap);
}

std::optional<EditOperation> drawn_signature_operation(std::uint64_t page, annot::Point at,
                                                       const std::vector<ui::SignatureStroke>& strokes,
                                                       std::uint32_t rotation, std::string author) {
  auto placed = place_drawn_strokes(strokes, at, rotation);
  if (!placed) return std::nullopt;
  return default_comment_operation(page, annot::InkSignature{std::move(*placed)}, {}, std::move(author));
}

std::optional<EditOperation> place_signature_operation(std::uint64_t page, const render::PageInfo& info,
                                                       annot::Point at, const SavedSignature& source, bool initials,
                                                       std::string author) {
  // Checked once here for all three kinds, before the position reaches any of the code that builds
  // a comment.
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return std::nullopt;
  if (const auto* drawn = std::get_if<ui::SignatureMarkKind::Drawn>(&source)) {
    return drawn_signature_operation(page, at, drawn->strokes, info.rotation, std::move(author));
  }
  if (const auto* typed = std::get_if<ui::SignatureMarkKind::Typed>(&source)) {
    const auto height = typed_signature_height(typed->text, initials);
    if (!height) return std::nullopt;
    auto placed = engine::typed_signature_comment(typed->text, at, *height, info.rotation);
    if (!placed) return std::nullopt;
    return default_comment_operation(page, std::move(*placed), {}, author);
  }
  // The other two kinds have returned above, so the source holds a picture at this point.
  const auto& image = std::get<ui::SignatureMarkKind::Image>(source).image;
  return engine::signature_stamp_operation(engine_image(image), page, info, at.x, at.y, initials, std::move(author));
}

std::optional<std::array<annot::Point, 4>> image_signature_corners(std::uint32_t width, std::uint32_t height,
                                                                   annot::Point at, std::uint32_t rotation,
                                                                   bool initials) {
  // The picture is fitted into 150 by 32 units, or 150 by 24 for initials, keeping its
  // proportions. 600 by 200 pixels scale by 0.16 to 96 by 32; a small picture is enlarged the same
  // way.
  const double scale = std::min(150.0 / width, (initials ? 24.0 : 32.0) / height);
  const double w = width * scale;
  const double h = height * scale;
  // A picture with both sizes zero has an infinite scale, and zero times infinity is not a number,
  // so it ends here.
  if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(at.x) || !std::isfinite(at.y)) return std::nullopt;
  std::array<annot::Point, 4> corners;
  // The corners go round the rectangle in order, with `at` in the middle of the left edge, as for
  // drawn strokes. They are turned about that point, not about the centre.
  const std::array<std::array<double, 2>, 4> offsets = {{{0, h / 2}, {w, h / 2}, {w, -h / 2}, {0, -h / 2}}};
  for (std::size_t i = 0; i < 4; ++i) {
    const annot::Point d = turned(offsets[i][0], offsets[i][1], rotation);
    corners[i] = {at.x + d.x, at.y + d.y};
  }
  return corners;
}

FillTextFieldSize fill_text_field_size(std::size_t text_bytes, float zoom) noexcept {
  const float font = std::max(10 * zoom, 8.0F);
  // The width is estimated from bytes, at 0.6 of the font size each, so text outside ASCII gets a
  // wider field. At zoom 1, 20 bytes give 120 pixels; an empty text counts as 8 bytes, gives 48
  // and is raised to 60.
  const float width = static_cast<float>(std::max<std::size_t>(text_bytes, 8)) * 10 * 0.6F * zoom;
  return {font, std::clamp(width, 60.0F, 600.0F)};
}

}  // namespace quirelet::gui
