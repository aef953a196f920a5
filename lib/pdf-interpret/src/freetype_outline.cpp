/*
 * Turns FreeType glyphs into paths and reads their advances. Both drawing functions lock the face,
 * load the outline at a fixed size and let FT_Outline_Decompose feed a sink through callbacks: one
 * sink drives the fixed-point OutlinePath pen, the other appends floating-point elements directly.
 * The lock is held until decomposition ends, because the next load on the face overwrites the same
 * glyph slot.
 */
#include "freetype_outline.hpp"

#include <algorithm>
#include <limits>
#include <mutex>

#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include "quirelet/pdf-interpret/outline_path.hpp"

namespace quirelet::pdf_interpret {
namespace {

constexpr FT_UInt kEmPixels = 1000;

// Loads `glyph` as an outline at 1000 pixels per em; the face's lock must be held.
bool load_outline(FT_Face face, std::uint32_t glyph, FT_Int32 flags) {
  if (glyph >= static_cast<std::uint64_t>(face->num_glyphs)) return false;
  // The size belongs to the face and lasts between calls, so it is set only when it differs.
  if (face->size == nullptr || face->size->metrics.x_ppem != kEmPixels || face->size->metrics.y_ppem != kEmPixels) {
    if (FT_Set_Pixel_Sizes(face, kEmPixels, kEmPixels) != 0) return false;
  }
  // Without this flag a face with embedded bitmaps could deliver one instead of an outline, and
  // the format check below would reject the glyph.
  if (FT_Load_Glyph(face, glyph, flags | FT_LOAD_NO_BITMAP) != 0) return false;
  return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

// 26.6 pixels to the pen's 16.16, saturated so that absurd programs cannot overflow.
std::int32_t to_fixed(FT_Pos value) noexcept {
  // One pixel is 64 in 26.6 and 65536 in 16.16, hence the factor 1024. Values from 32768 pixels up
  // are held at the 32-bit maximum.
  const auto wide = static_cast<std::int64_t>(value) * 1024;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(wide, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}
FixedPoint fixed(const FT_Vector* v) noexcept {
  return {to_fixed(v->x), to_fixed(v->y)};
}
Point floating(const FT_Vector* v) noexcept {
  return {static_cast<double>(v->x) / 64.0, static_cast<double>(v->y) / 64.0};
}

// The library reports each contour as closed; a new move therefore ends the previous contour.
struct PenSink {
  explicit PenSink(Path& path) noexcept : pen(path) {}
  OutlinePath pen;
  bool started = false;
  FixedPoint last;
};

// A callback returns 0 to let the decomposition go on; any other value would stop it.
int pen_move(const FT_Vector* to, void* user) {
  auto& sink = *static_cast<PenSink*>(user);
  if (sink.started) sink.pen.close();
  sink.started = true;
  sink.last = fixed(to);
  sink.pen.move_to(sink.last);
  return 0;
}
int pen_line(const FT_Vector* to, void* user) {
  auto& sink = *static_cast<PenSink*>(user);
  sink.last = fixed(to);
  sink.pen.line_to(sink.last);
  return 0;
}
int pen_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
  // Charstring programs draw no quadratic segments; raise one to a cubic for the pen anyway.
  auto& sink = *static_cast<PenSink*>(user);
  // The curve starts at the previous end point, which is why each callback keeps last up to date.
  // It must be read before it is overwritten below.
  const FixedPoint p0 = sink.last;
  const FixedPoint c = fixed(control);
  const FixedPoint p = fixed(to);
  const auto third = [](std::int32_t a, std::int32_t b) {
    // Each cubic control lies two thirds of the way from an end point to the quadratic control:
    // with ends 0 and 120 and control 90 they are 60 and 100. The 64-bit step keeps the difference
    // from overflowing.
    return static_cast<std::int32_t>(a + (static_cast<std::int64_t>(b) - a) * 2 / 3);
  };
  sink.last = p;
  sink.pen.curve_to({third(p0.x, c.x), third(p0.y, c.y)}, {third(p.x, c.x), third(p.y, c.y)}, p);
  return 0;
}
int pen_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& sink = *static_cast<PenSink*>(user);
  sink.last = fixed(to);
  sink.pen.curve_to(fixed(c1), fixed(c2), sink.last);
  return 0;
}

// Closing is put off until the next move or the end of the glyph, since the decomposition has no
// callback for it. contour_open prevents a second ClosePath for one contour.
struct FloatSink {
  Path* path;
  bool contour_open = false;
  void end_contour() {
    if (contour_open && !path->empty()) path->push_back(path_el::ClosePath{});
    contour_open = false;
  }
};

int float_move(const FT_Vector* to, void* user) {
  auto& sink = *static_cast<FloatSink*>(user);
  sink.end_contour();
  sink.path->push_back(path_el::MoveTo{floating(to)});
  sink.contour_open = true;
  return 0;
}
int float_line(const FT_Vector* to, void* user) {
  auto& sink = *static_cast<FloatSink*>(user);
  if (!sink.path->empty()) sink.path->push_back(path_el::LineTo{floating(to)});
  return 0;
}
int float_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& sink = *static_cast<FloatSink*>(user);
  if (!sink.path->empty()) sink.path->push_back(path_el::QuadTo{floating(control), floating(to)});
  return 0;
}
int float_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& sink = *static_cast<FloatSink*>(user);
  if (!sink.path->empty()) sink.path->push_back(path_el::CurveTo{floating(c1), floating(c2), floating(to)});
  return 0;
}

}  // namespace

Path draw_charstring_glyph(const FreeTypeFace& face, std::uint32_t glyph) {
  Path path;
  const std::lock_guard lock(face.mutex());
  if (!load_outline(face.get(), glyph, FT_LOAD_NO_HINTING)) return path;
  PenSink sink(path);
  const FT_Outline_Funcs funcs{pen_move, pen_line, pen_conic, pen_cubic, 0, 0};
  // A failure part way through drops the contours already drawn, so a caller gets a whole glyph or
  // an empty path.
  if (FT_Outline_Decompose(&face.get()->glyph->outline, &funcs, &sink) != 0) return Path{};
  sink.pen.close();
  return path;
}

Path draw_sfnt_glyph(const FreeTypeFace& face, std::uint32_t glyph) {
  Path path;
  const std::lock_guard lock(face.mutex());
  // The library hints faces that need their instructions to assemble glyphs even when asked
  // not to hint; every other face is drawn unhinted.
  const FT_Int32 flags = FT_IS_TRICKY(face.get()) ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING;
  if (!load_outline(face.get(), glyph, flags)) return path;
  FloatSink sink{&path};
  const FT_Outline_Funcs funcs{float_move, float_line, float_conic, float_cubic, 0, 0};
  if (FT_Outline_Decompose(&face.get()->glyph->outline, &funcs, &sink) != 0) return Path{};
  // No move follows the last contour, so it has to be closed here.
  sink.end_contour();
  return path;
}

std::optional<float> advance_in_thousandths(const FreeTypeFace& face, std::uint32_t glyph) {
  const std::lock_guard lock(face.mutex());
  FT_Face raw = face.get();
  // A zero em size would make the division below meaningless, so it is refused together with
  // glyphs out of range.
  if (glyph >= static_cast<std::uint64_t>(raw->num_glyphs) || raw->units_per_EM == 0) return std::nullopt;
  FT_Fixed advance = 0;
  // Unscaled advances are in font units, so the size set for drawing has no effect: 1024 in a
  // 2048-unit em gives 500.
  if (FT_Get_Advance(raw, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return std::nullopt;
  return static_cast<float>(static_cast<double>(advance) * 1000.0 / raw->units_per_EM);
}

}  // namespace quirelet::pdf_interpret
