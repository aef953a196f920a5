#pragma once
// The values that graphics-state parameter dictionaries (the "gs" operator) produce: blend
// modes, transfer functions and soft masks; and apply_ext_gstate, which applies such a
// dictionary entry by entry to the current graphics state.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/form_xobject.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_syntax {
class SyntaxXref;
}

namespace quirelet::pdf_interpret {

class InterpreterContext;
struct InterpreterSettings;

// In the order of the PDF standard's blend modes.
enum class BlendMode : std::uint8_t {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity,
};

// The exact, case-sensitive names; every other name (including "Compatible") is unknown.
[[nodiscard]] std::optional<BlendMode> parse_blend_mode(std::string_view name) noexcept;

// Absent (the default), one function for every colour channel, or four, one per component in
// array order.
using TransferFunctions = std::variant<std::monostate, SharedFunction, std::array<SharedFunction, 4>>;

enum class SoftMaskKind : std::uint8_t { Luminosity, Alpha };

// The colour the mask group is drawn over: a space, its components and an alpha (always 1).
struct SoftMaskBackdrop {
  SharedColorSpace space;
  ColorComponents components;
  float alpha = 1.0F;
};

// Everything needed to draw a soft-mask group later, independently of the state that set it.
// Shared between the graphics states copied from the one that set it; it never leaves the
// interpreting thread, but the handle is the house std::shared_ptr all the same, since the
// count is touched only on q, Q and gs, where an atomic step costs nothing measurable.
struct SoftMask {
  FormXObject group;
  pdf_syntax::SyntaxResources resources;
  // The context's settings as they were when the mask was set, never changed afterwards; held
  // by pointer because the settings type includes this header (through the image records).
  std::shared_ptr<const InterpreterSettings> settings;
  InterpreterCache cache;
  SoftMaskBackdrop backdrop;
  const pdf_syntax::SyntaxXref* xref = nullptr;
  std::array<std::uint32_t, 2> group_id{};  // object number, generation
  Matrix ctm{1, 0, 0, 1, 0, 0};
  std::array<double, 4> bbox{0, 0, 1, 1};  // x0 y0 x1 y1
  SharedFunction transfer;                 // the mask's own TR; null when none
  std::uint32_t depth = 0;
  SoftMaskKind kind = SoftMaskKind::Luminosity;
};

// Applies the entries of an ExtGState dictionary to the context's current graphics state:
// LW, LC, LJ, ML, D, CA, ca, BM, TR/TR2, Font and SMask. A malformed value leaves its parameter
// unchanged, except that an unknown blend mode sets Normal, an SMask that is neither a name nor
// a usable soft-mask dictionary removes the soft mask, and a Font whose dictionary does not
// load leaves no font (the size still set). Nothing is reported.
void apply_ext_gstate(const pdf_syntax::SyntaxDict& dict, InterpreterContext& context,
                      const pdf_syntax::SyntaxResources& resources);

}  // namespace quirelet::pdf_interpret
