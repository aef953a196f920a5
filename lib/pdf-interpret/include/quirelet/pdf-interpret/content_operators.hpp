#pragma once
// The device-independent work of the content operators: everything the operator loop does
// that never calls a device, kept out of the loop template so it is compiled once.
#include <cstdint>
#include <optional>
#include <variant>

#include "quirelet/pdf-interpret/form_xobject.hpp"
#include "quirelet/pdf-interpret/image_header.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-syntax/content_ops.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::SyntaxResources;

enum class ColorSide : std::uint8_t { Fill, Stroke };

// Line parameters (J, j): 0 butt / miter, 1 round, 2 square / bevel, anything else the first.
[[nodiscard]] LineCap line_cap_from(std::int64_t value) noexcept;
[[nodiscard]] LineJoin line_join_from(std::int64_t value) noexcept;
// d: the leading numbers of `array` (references followed) and the phase.
void set_dash(GraphicsState& state, const pdf_syntax::SyntaxArray& array, float phase);

// G/g, RG/rg, K/k: a new device space, the components, the side's pattern emptied.
void set_device_color(GraphicsState& state, ColorSide side, SharedColorSpace space, ColorComponents components);
// CS/cs: a family name or a ColorSpace resource (DeviceGray when neither); its initial colour.
void set_color_space(InterpreterContext& context, const SyntaxResources& resources, const SyntaxName& name,
                     ColorSide side);
// SC/sc: the numbers as components; the side's pattern emptied.
void set_color_components(GraphicsState& state, ColorSide side, const pdf_syntax::NumberList& numbers);
// SCN/scn: the numbers as components, and the named pattern (or none) in the pattern slot.
void set_color_named(InterpreterContext& context, const SyntaxResources& resources,
                     const pdf_syntax::ColorOperands& operands, ColorSide side);

// Tf: the Font resource of that name, the default font when the name is not there.
void select_font(InterpreterContext& context, const SyntaxResources& resources, const SyntaxName& name, float size);
// The default font (Helvetica, marked as fallback) in the top state; no font when even that
// cannot be built.
void install_default_font(InterpreterContext& context);
// True when text moves vertically: a vertical Type 0 font, or no font at all.
[[nodiscard]] bool writes_vertically(const GraphicsState& state) noexcept;

// Td: Tlm := T(tx, ty) x Tlm; Tm := Tlm.
void move_text_line(GraphicsState& state, double tx, double ty) noexcept;
// T*: Td with (0, -leading).
void next_text_line(GraphicsState& state) noexcept;
// The TJ adjustment by `amount` thousandths of text space.
void adjust_text_position(GraphicsState& state, double amount) noexcept;

// BMC / BDC / EMC on the visibility stack.
void begin_marked_content(InterpreterContext& context, const SyntaxResources& resources,
                          const pdf_syntax::SyntaxObject* properties);
void end_marked_content(InterpreterContext& context) noexcept;

// Path construction; each keeps the current point and subpath start as the operators say.
void path_move_to(InterpreterContext& context, Point p);
void path_line_to(InterpreterContext& context, Point p);
void path_curve_to(InterpreterContext& context, Point c1, Point c2, Point end);
void path_close(InterpreterContext& context);
void path_rectangle(InterpreterContext& context, double x, double y, double width, double height);

// What a Do names.
using XObject = std::variant<FormXObject, ImageXObject>;
// The form or image of an XObject stream by its Subtype; none for any other Subtype or one that
// does not load. The transfer functions go with an image (forms drop them).
[[nodiscard]] std::optional<XObject> load_xobject(const pdf_syntax::SyntaxStream& stream,
                                                  const SharedWarningSink& warning_sink,
                                                  const std::shared_ptr<SharedValueCache>& cache,
                                                  TransferFunctions transfer);
// The record of an inline image; none when its size is missing or zero.
[[nodiscard]] std::optional<ImageXObject> load_inline_image(const InterpreterContext& context,
                                                            const SyntaxResources& resources,
                                                            const pdf_syntax::SyntaxStream& image);

}  // namespace quirelet::pdf_interpret
