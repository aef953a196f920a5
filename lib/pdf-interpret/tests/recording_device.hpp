/*
 * Turns each drawing call into one string and appends it to a list in call order, so drawing can
 * be checked by comparing text. The free functions render the arguments, and the device methods
 * join those pieces behind a leading word such as fill or push_clip. Nothing is drawn and nesting
 * is not checked: a push and its pop are just two entries. Expected strings depend on the exact
 * spacing and labels, so a change to one helper changes the lines built from it.
 */
#pragma once
// A device for tests that writes every call it receives as one line of text, so a test can
// compare what the interpreter did with what it should have done, without a rasteriser.
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/content_device.hpp"

namespace quirelet::pdf_interpret::testing {

// %g keeps six significant digits and drops trailing zeros: 1.0 gives "1", 0.5 gives "0.5" and
// 1234567 gives "1.23457e+06". Values that differ only beyond the sixth digit give the same text.
inline std::string num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

inline std::string matrix_text(const Matrix& m) {
  std::string out = "[";
  for (std::size_t i = 0; i < m.size(); ++i) out += (i ? " " : "") + num(m[i]);
  return out + "]";
}

inline std::string point_text(Point p) {
  return num(p.x) + " " + num(p.y);
}

// A move to (0, 0), a line to (10, 0) and a close give "M 0 0 L 10 0 Z". An empty path gives an
// empty string.
inline std::string path_text(const Path& path) {
  std::string out;
  for (const PathElement& element : path) {
    if (!out.empty()) out += ' ';
    // The branches are if constexpr because the element types have different members: p3, for
    // example, must not be compiled for a LineTo. A new element type needs its own branch, since
    // one that matches none still compiles and adds no text.
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, path_el::MoveTo>) out += "M " + point_text(e.p);
          if constexpr (std::is_same_v<E, path_el::LineTo>) out += "L " + point_text(e.p);
          if constexpr (std::is_same_v<E, path_el::QuadTo>) out += "Q " + point_text(e.p1) + " " + point_text(e.p2);
          if constexpr (std::is_same_v<E, path_el::CurveTo>) {
            out += "C " + point_text(e.p1) + " " + point_text(e.p2) + " " + point_text(e.p3);
          }
          if constexpr (std::is_same_v<E, path_el::ClosePath>) out += "Z";
        },
        element);
  }
  return out;
}

inline std::string space_name(ColorSpaceKind kind) {
  switch (kind) {
    case ColorSpaceKind::DeviceCmyk: return "cmyk";
    case ColorSpaceKind::DeviceGray: return "gray";
    case ColorSpaceKind::DeviceRgb: return "rgb";
    case ColorSpaceKind::Pattern: return "pattern-space";
    // Other kinds print their enumerator's number, so text that expects one depends on the order
    // of the enum.
    default: return "space" + std::to_string(static_cast<int>(kind));
  }
}

inline std::string paint_text(const Paint& paint) {
  if (const auto* color = std::get_if<ColorPaint>(&paint)) {
    // Opaque red in DeviceRGB gives "rgb(1 0 0)a1"; a null colour space is tested first and prints
    // "none".
    std::string out = color->color_space ? space_name(color->color_space->kind()) : "none";
    out += "(";
    for (std::size_t i = 0; i < color->components.size(); ++i) out += (i ? " " : "") + num(color->components[i]);
    return out + ")a" + num(color->alpha);
  }
  return "pattern";
}

inline std::string glyph_text(const Glyph& glyph) {
  if (const auto* outline = std::get_if<OutlineGlyph>(&glyph)) {
    return "code=" + std::to_string(outline->code) + " gid=" + std::to_string(outline->glyph_id);
  }
  // std::get throws if the variant holds neither an outline nor a Type 3 glyph.
  const auto& type3 = std::get<std::shared_ptr<const Type3Glyph>>(glyph);
  return "type3 code=" + std::to_string(type3->code) + " depth=" + std::to_string(type3->depth);
}

struct RecordingDevice {
  // Soft-mask and blend-mode calls come before every drawing; most tests leave them out.
  bool record_state = false;
  std::vector<std::string> calls;

  void set_soft_mask(SharedSoftMask mask) {
    if (record_state) calls.push_back(mask ? "soft_mask set" : "soft_mask none");
  }
  void set_blend_mode(BlendMode mode) {
    if (record_state) calls.push_back("blend " + std::to_string(static_cast<int>(mode)));
  }
  void fill_path(const Path& path, const Matrix& ctm, const Paint& paint, FillRule rule) {
    calls.push_back(std::string("fill ") + (rule == FillRule::NonZero ? "nz" : "eo") + " [" + path_text(path) +
                    "] ctm=" + matrix_text(ctm) + " " + paint_text(paint));
  }
  void stroke_path(const Path& path, const Matrix& ctm, const Paint& paint, const StrokeProps& stroke) {
    std::string dash;
    // The empty string marks the first item, so a dash of 3 and 2 with phase 0 ends the line as
    // "dash=[3 2]@0".
    for (float d : stroke.dash_array.items()) dash += (dash.empty() ? "" : " ") + num(d);
    calls.push_back("stroke [" + path_text(path) + "] ctm=" + matrix_text(ctm) + " " + paint_text(paint) +
                    " w=" + num(stroke.line_width) + " cap=" + std::to_string(static_cast<int>(stroke.line_cap)) +
                    " join=" + std::to_string(static_cast<int>(stroke.line_join)) + " dash=[" + dash + "]@" +
                    num(stroke.dash_phase));
  }
  void push_clip(const Path& path, FillRule rule) {
    calls.push_back(std::string("push_clip ") + (rule == FillRule::NonZero ? "nz" : "eo") + " [" + path_text(path) +
                    "]");
  }
  void pop_clip() { calls.push_back("pop_clip"); }
  // The glyph matrix is written before the ctm, the reverse of the parameter order.
  void fill_glyph(const Glyph& glyph, const Matrix& ctm, const Matrix& g, const Paint& paint) {
    calls.push_back("fill_glyph " + glyph_text(glyph) + " g=" + matrix_text(g) + " ctm=" + matrix_text(ctm) + " " +
                    paint_text(paint));
  }
  // The stroke properties are not written, so two calls that differ only in line width give the
  // same line.
  void stroke_glyph(const Glyph& glyph, const Matrix& ctm, const Matrix& g, const StrokeProps&, const Paint& paint) {
    calls.push_back("stroke_glyph " + glyph_text(glyph) + " g=" + matrix_text(g) + " ctm=" + matrix_text(ctm) + " " +
                    paint_text(paint));
  }
  void invisible_glyph(const Glyph& glyph, const Matrix& ctm, const Matrix& g, const Paint& paint) {
    calls.push_back("invisible_glyph " + glyph_text(glyph) + " g=" + matrix_text(g) + " ctm=" + matrix_text(ctm) + " " +
                    paint_text(paint));
  }
  void draw_image(const ImageXObject& image, const Matrix& ctm, const std::optional<Paint>& stencil) {
    // The empty std::string gives both branches of the conditional one type; an image without a
    // stencil ends after its matrix.
    calls.push_back("image " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    " ctm=" + matrix_text(ctm) + (stencil ? " stencil " + paint_text(*stencil) : std::string()));
  }
  void push_group(float opacity, SharedSoftMask mask, BlendMode mode) {
    // Groups are recorded whatever record_state says, and " mask" appears only when a mask is
    // given.
    calls.push_back("push_group " + num(opacity) + (mask ? " mask" : "") + " blend " +
                    std::to_string(static_cast<int>(mode)));
  }
  void pop_group() { calls.push_back("pop_group"); }
};

// Makes a mismatch with the device concept a compile error here instead of in the tests that use
// the device.
static_assert(ContentDevice<RecordingDevice>);

}  // namespace quirelet::pdf_interpret::testing
