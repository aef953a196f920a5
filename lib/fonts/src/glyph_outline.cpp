/*
 * Opens font programs with FreeType and turns glyphs into contours of straight pieces measured in
 * em. OutlineFace owns the FreeType handles; its draw sends a glyph through the ft_ callbacks into
 * an OutlineCollector, which flattens curves, scales and shifts points and counts them against a
 * limit. glyph_outline_by_id collects one glyph and adds its bounding box, while
 * draw_signature_text_outlines lays a whole text into one collector by moving x_offset along.
 * Loading a glyph overwrites the face's single glyph slot, so one OutlineFace must not be used by
 * two threads at once, even through const methods.
 */
#include "quirelet/fonts/glyph_outline.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "quirelet/base/embedded_bytes.hpp"
#include "quirelet/base/utf.hpp"

QUIRELET_EMBEDDED_FILE(quirelet_face_dancing_script_regular)

namespace quirelet::fonts {

struct OutlineFace::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Set when the face has no Unicode charmap and its Microsoft symbol charmap was selected
  // instead; font_glyph_id then tries a second code.
  bool symbol = false;
  // Either handle may be null when open fails halfway. The face goes first, since closing the
  // library also destroys the faces still attached to it.
  ~Handles() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

// A face that states 0 units counts as 1, which keeps the divisions by this value finite.
double units_per_em(FT_Face face) {
  return face->units_per_EM == 0 ? 1.0 : static_cast<double>(face->units_per_EM);
}

// These four callbacks serve FT_Outline_Decompose. `user` is the collector that draw passes in,
// and coordinates are font units because draw loads without scaling. They return 0 even when the
// collector is full, as any other value would stop the decomposition; the collector records the
// overflow itself.
int ft_move(const FT_Vector* to, void* user) {
  static_cast<OutlineCollector*>(user)->move_to(static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}
int ft_line(const FT_Vector* to, void* user) {
  static_cast<OutlineCollector*>(user)->line_to(static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}
int ft_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
  static_cast<OutlineCollector*>(user)->quad_to(static_cast<double>(control->x), static_cast<double>(control->y),
                                                static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}
int ft_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<OutlineCollector*>(user)->curve_to(static_cast<double>(c1->x), static_cast<double>(c1->y),
                                                 static_cast<double>(c2->x), static_cast<double>(c2->y),
                                                 static_cast<double>(to->x), static_cast<double>(to->y));
  return 0;
}

bool sfnt_signature(std::span<const std::uint8_t> data) {
  // Twelve bytes is the size of an sfnt header. Formats that FreeType could open but that lack one
  // of these tags are turned away here.
  if (data.size() < 12) return false;
  const std::uint32_t tag =
      (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) | (std::uint32_t{data[2]} << 8) | data[3];
  return tag == 0x00010000u || tag == 0x74727565u || tag == 0x4F54544Fu;
}

}  // namespace

OutlineFace::OutlineFace(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
// The moves and the destructor are defaulted here, where Handles is complete, because unique_ptr
// cannot delete an incomplete type.
OutlineFace::OutlineFace(OutlineFace&&) noexcept = default;
OutlineFace& OutlineFace::operator=(OutlineFace&&) noexcept = default;
OutlineFace::~OutlineFace() = default;

std::optional<OutlineFace> OutlineFace::open(std::span<const std::uint8_t> data) {
  if (!sfnt_signature(data)) return std::nullopt;
  auto handles = std::make_unique<Handles>();
  if (FT_Init_FreeType(&handles->library) != 0) return std::nullopt;
  // FreeType reads the bytes in place, so `data` must outlive the returned OutlineFace. On failure
  // the Handles destructor releases the library.
  if (FT_New_Memory_Face(handles->library, data.data(), static_cast<FT_Long>(data.size()), 0, &handles->face) != 0)
    return std::nullopt;
  // A face with neither charmap still opens: its glyphs can be drawn by id, though characters may
  // not be found.
  if (FT_Select_Charmap(handles->face, FT_ENCODING_UNICODE) != 0) {
    if (FT_Select_Charmap(handles->face, FT_ENCODING_MS_SYMBOL) == 0) handles->symbol = true;
  }
  return OutlineFace(std::move(handles));
}

std::optional<std::uint16_t> font_glyph_id(const OutlineFace& face, char32_t c) {
  FT_Face ft = face.handles_->face;
  if (ft->charmap == nullptr) return std::nullopt;
  FT_UInt glyph = FT_Get_Char_Index(ft, c);
  // Symbol fonts commonly keep their characters from U+F000 up, so "A" (0x41) is tried again as
  // 0xF041.
  if (glyph == 0 && c < 0x100 && face.handles_->symbol) glyph = FT_Get_Char_Index(ft, 0xF000 + c);
  // Glyph 0 is the missing glyph, and an id above 0xFFFF does not fit the return type.
  if (glyph == 0 || glyph > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(glyph);
}

// Loading without scale gives font units, which the division turns into em: 600 of 1000 units is
// 0.6.
std::optional<double> OutlineFace::advance(std::uint16_t glyph) const {
  FT_Fixed value = 0;
  if (FT_Get_Advance(handles_->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &value) != 0) return std::nullopt;
  return static_cast<double>(value) / units_per_em(handles_->face);
}

std::optional<std::uint16_t> OutlineFace::maxp_glyph_count() const {
  // The count as the table states it, big-endian at byte 4, from a table of at least 6 bytes.
  FT_ULong length = 0;
  // With a null buffer and length 0, FreeType only reports the table's size.
  if (FT_Load_Sfnt_Table(handles_->face, TTAG_maxp, 0, nullptr, &length) != 0 || length < 6) return std::nullopt;
  std::array<FT_Byte, 6> head{};
  FT_ULong wanted = head.size();
  if (FT_Load_Sfnt_Table(handles_->face, TTAG_maxp, 0, head.data(), &wanted) != 0) return std::nullopt;
  return static_cast<std::uint16_t>((head[4] << 8) | head[5]);
}

// Tells only the glyph's format: a space with an empty outline also gives true.
bool OutlineFace::has_outline(std::uint16_t glyph) const {
  FT_Face face = handles_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

double OutlineFace::em_scale() const {
  return 1.0 / units_per_em(handles_->face);
}

double OutlineFace::ascent() const {
  return static_cast<double>(handles_->face->ascender) / units_per_em(handles_->face);
}

double OutlineFace::descent() const {
  return static_cast<double>(handles_->face->descender) / units_per_em(handles_->face);
}

// True means the glyph was loaded and decomposed, not that it fitted: callers have to look at
// too_complex afterwards.
bool OutlineFace::draw(std::uint16_t glyph, OutlineCollector& collector) const {
  FT_Face face = handles_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline_Funcs funcs{};
  funcs.move_to = ft_move;
  funcs.line_to = ft_line;
  funcs.conic_to = ft_conic;
  funcs.cubic_to = ft_cubic;
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &collector);
  // FreeType announces the start of a contour but not its end, so the last one is closed here.
  collector.finish_contour();
  return true;
}

// `advance` is stored as given, in em; it is not read from the face.
std::expected<GlyphOutline, GlyphOutlineError> glyph_outline_by_id(const OutlineFace& face, std::uint16_t glyph,
                                                                   double advance) {
  OutlineCollector collector;
  collector.scale = face.em_scale();
  if (!face.draw(glyph, collector)) return std::unexpected(GlyphOutlineError::NoGlyph);
  if (collector.too_complex || collector.contours.size() > kMaxGlyphContours)
    return std::unexpected(GlyphOutlineError::TooComplex);
  GlyphOutline result;
  result.advance = advance;
  bool first = true;
  for (const Contour& contour : collector.contours) {
    for (const OutlinePoint& p : contour) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::unexpected(GlyphOutlineError::NoGlyph);
      // The first point seeds the box, so a glyph lying away from the origin does not get a box
      // stretched to include it.
      if (first) {
        result.xmin = result.xmax = p.x;
        result.ymin = result.ymax = p.y;
        first = false;
      }
      result.xmin = std::min(result.xmin, p.x);
      result.xmax = std::max(result.xmax, p.x);
      result.ymin = std::min(result.ymin, p.y);
      result.ymax = std::max(result.ymax, p.y);
    }
  }
  // Without a single point the box still reaches to the advance.
  if (first) result.xmax = advance;
  result.contours = std::move(collector.contours);
  return result;
}

bool OutlineCollector::add(double x, double y) {
  // The limit counts points over all contours the collector has taken, including those dropped
  // later.
  if (points >= max_points) {
    too_complex = true;
    return false;
  }
  ++points;
  // The offset is added after scaling, so x_offset is in em while x and y are in font units.
  current.push_back({x * scale + x_offset, y * scale});
  return true;
}

void OutlineCollector::finish_contour() {
  // Fewer than three points enclose no area. The clear that follows is needed because a moved-from
  // vector has no guaranteed content.
  if (current.size() >= 3) contours.push_back(std::move(current));
  current.clear();
}

void OutlineCollector::move_to(double x, double y) {
  finish_contour();
  add(x, y);
}

void OutlineCollector::line_to(double x, double y) {
  add(x, y);
}

// Replaces the curve by kCurvePieces lines. The start is already in `current`, so i begins at 1,
// and the last step has t = 1 and lands on the end point. For heights 0, 100 (control) and 0, t =
// 0.5 gives 2 * 0.5 * 0.5 * 100 = 50. If the limit is reached midway, add refuses the remaining
// points and sets too_complex.
void OutlineCollector::quad_to(double cx, double cy, double x, double y) {
  if (points >= max_points) {
    too_complex = true;
    return;
  }
  // The start in font units again, so the curve is evaluated where the collector took it.
  const double sx = current.empty() ? 0 : (current.back().x - x_offset) / scale;
  const double sy = current.empty() ? 0 : current.back().y / scale;
  for (int i = 1; i <= kCurvePieces; ++i) {
    const double t = static_cast<double>(i) / kCurvePieces;
    const double u = 1 - t;
    add(u * u * sx + 2 * u * t * cx + t * t * x, u * u * sy + 2 * u * t * cy + t * t * y);
  }
}

// The cubic form of quad_to. At t = 0.5 the start, the two controls and the end weigh 1/8, 3/8,
// 3/8 and 1/8.
void OutlineCollector::curve_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  if (points >= max_points) {
    too_complex = true;
    return;
  }
  const double sx = current.empty() ? 0 : (current.back().x - x_offset) / scale;
  const double sy = current.empty() ? 0 : current.back().y / scale;
  for (int i = 1; i <= kCurvePieces; ++i) {
    const double t = static_cast<double>(i) / kCurvePieces;
    const double u = 1 - t;
    add(u * u * u * sx + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x,
        u * u * u * sy + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y);
  }
}

std::expected<GlyphOutline, GlyphOutlineError> glyph_outline_for_char(const OutlineFace& face, char32_t c) {
  const auto glyph = font_glyph_id(face, c);
  if (!glyph) return std::unexpected(GlyphOutlineError::NoGlyph);
  const double advance = face.advance(*glyph).value_or(0);
  // Here a glyph that does not move the pen counts as missing, as does one wider than 2 em.
  // Writing !(advance > 0) refuses zero and negative values alike.
  if (!std::isfinite(advance) || !(advance > 0) || advance > 2.0) return std::unexpected(GlyphOutlineError::NoGlyph);
  return glyph_outline_by_id(face, *glyph, advance);
}

// Opens the face anew on each call; for many characters, open it once and use the other overload.
std::expected<GlyphOutline, GlyphOutlineError> glyph_outline_for_char(const JapaneseFallbackFont& face, char32_t c) {
  const auto opened = OutlineFace::open(face.data);
  if (!opened) return std::unexpected(GlyphOutlineError::NoGlyph);
  return glyph_outline_for_char(*opened, c);
}

std::span<const std::uint8_t> SIGNATURE_FONT() noexcept {
  return QUIRELET_EMBEDDED_BYTES(quirelet_face_dancing_script_regular);
}

// Without points the box comes back inverted, minima at +infinity and maxima at -infinity, so a
// caller must rule that out before computing a size.
OutlineBounds outline_bounds(const SignatureOutline& outline) noexcept {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  OutlineBounds box{kInf, kInf, -kInf, -kInf};
  for (const Contour& contour : outline.contours) {
    for (const OutlinePoint& point : contour) {
      box.min_x = std::min(box.min_x, point.x);
      box.max_x = std::max(box.max_x, point.x);
      box.min_y = std::min(box.min_y, point.y);
      box.max_y = std::max(box.max_y, point.y);
    }
  }
  return box;
}

SignatureOutline draw_signature_text_outlines(std::string_view text) {
  std::u32string chars;
  base::for_each_code_point(text, [&](char32_t c) { chars.push_back(c); });
  // A text that is too long gives an empty outline, not a shortened one.
  if (chars.size() > kMaxSignatureChars) return {};
  const auto face = OutlineFace::open(SIGNATURE_FONT());
  if (!face) return {};
  OutlineCollector collector;
  collector.scale = face->em_scale();
  // This limit covers the whole text, since all glyphs share the collector.
  collector.max_points = kMaxSignaturePoints;
  double pen = 0;
  for (char32_t c : chars) {
    const auto glyph = font_glyph_id(*face, c);
    // A character the face lacks is left out and takes no space.
    if (!glyph) continue;
    // Must be set before draw, which applies it to each point as it arrives. After advances of 0.5
    // and 0.6 the third glyph starts at 1.1.
    collector.x_offset = pen;
    face->draw(*glyph, collector);
    pen += face->advance(*glyph).value_or(0);
  }
  collector.finish_contour();
  // Past the limit the outlines would be cut off, so nothing is returned.
  if (collector.too_complex) return {};
  // After the loop, `pen` is the sum of the drawn advances, the width of the text in em.
  return {std::move(collector.contours), pen, face->ascent(), face->descent()};
}

}  // namespace quirelet::fonts
