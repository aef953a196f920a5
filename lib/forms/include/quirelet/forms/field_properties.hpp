#pragma once
// A change to the properties of one existing field: each member is either "leave as it is" or
// the new state. The form tools build it from their arguments; the field editor applies it.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/field_actions.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms {

// Red, green and blue, nominally 0..1.
using RgbColour = std::array<double, 3>;

enum class FieldFont : std::uint8_t { Helvetica, Times, Courier };
enum class BorderStyle : std::uint8_t { Solid, Dashed, Beveled, Inset, Underline };
enum class FieldAlignment : std::uint8_t { Left, Center, Right };
enum class CheckStyle : std::uint8_t { Check, Circle, Cross, Diamond, Square, Star };

// How a field's widgets look.
struct FieldAppearance {
  std::optional<RgbColour> border_color;  // none: no border colour
  std::optional<RgbColour> fill_color;    // none: no background
  double border_width = 1;                // as the file gives it
  RgbColour text_color{0, 0, 0};
  FieldFont font = FieldFont::Helvetica;
  BorderStyle border_style = BorderStyle::Solid;
  friend bool operator==(const FieldAppearance&, const FieldAppearance&) = default;
};

// Inclusive bounds a value is checked against; at least one is present.
using ValueRange = FieldRange;
using CalculationOp = CalcOperation;

// Asks the editor to take a format script, range check, calculation or default value away.
struct RemoveProperty {
  friend bool operator==(const RemoveProperty&, const RemoveProperty&) = default;
};

// Field-flag bits to set (`set` true) or clear.
struct FieldFlagChange {
  std::uint32_t mask = 0;
  bool set = false;
  friend bool operator==(const FieldFlagChange&, const FieldFlagChange&) = default;
};

// `rect` and `rotation` act on the widget numbered `widget` (from 0, in the field's widget
// order); every other member on the field or on all of its widgets.
struct FieldProperties {
  std::uint64_t widget = 0;
  std::optional<std::array<double, 4>> rect;  // PDF user space, x0 <= x1, y0 <= y1
  std::optional<std::string> name;
  std::optional<std::string> tooltip;
  std::optional<bool> read_only;
  std::optional<bool> required;
  std::optional<bool> multiline;
  std::optional<std::uint64_t> max_length;  // 0: no limit
  std::optional<std::vector<std::string>> options;
  std::optional<double> font_size;  // 0: automatic
  std::optional<FieldAppearance> appearance;
  std::optional<FieldFormat> format;  // NoFormat removes the format
  std::optional<std::variant<RemoveProperty, ValueRange>> validate;
  std::optional<std::variant<RemoveProperty, FieldCalculation>> calculate;
  std::optional<FieldAlignment> align;
  std::optional<std::variant<RemoveProperty, std::string>> default_value;
  std::optional<bool> locked;
  std::vector<FieldFlagChange> flags;
  std::optional<std::int64_t> rotation;  // 0, 90, 180 or 270
  std::optional<CheckStyle> check_style;
  std::optional<std::vector<FieldAction>> actions;  // replaces every trigger action

  // True when no member asks for a change; the widget number alone changes nothing.
  [[nodiscard]] bool empty() const noexcept {
    FieldProperties nothing;
    nothing.widget = widget;
    return *this == nothing;
  }
  friend bool operator==(const FieldProperties&, const FieldProperties&) = default;
};

// The look of the field's first widget: its border and background colours (/MK), border width
// and style (/BS), and the font and text colour of its default appearance. A field without a
// widget gives the defaults with the font and text colour of the field's own default appearance.
[[nodiscard]] FieldAppearance read_field_appearance(const cos::CosDocument& doc, const FormField& field);
// The colour of an /MK colour entry (`entry` null when the entry is missing): its Integer and
// Real elements as gray, RGB or CMYK; other elements are skipped, other counts are no colour.
[[nodiscard]] std::optional<RgbColour> colour_from_mk_array(const cos::CosDocument& doc, const cos::CosObject* entry);
// The mark a check box or radio button widget shows when on (its /MK /CA), the kind's usual mark
// when it names none; none for other kinds and for a widget index past the field's widgets.
[[nodiscard]] std::optional<CheckStyle> read_widget_check_style(const cos::CosDocument& doc, const FormField& field,
                                                                std::size_t widget);
// The mark the field's first widget asks for in its /MK /CA; a field without widgets, or whose
// first widget is not a dictionary, has the kind's usual mark (Circle for a radio button, Check
// for every other kind).
[[nodiscard]] CheckStyle field_check_style(const cos::CosDocument& doc, const FormField& field);

// Applies the change to the field named exactly so and redraws its widgets; the field's full
// name afterwards. Checks that need no writing come first; a later failure leaves the earlier
// writes in the document, so callers edit a working copy.
[[nodiscard]] std::expected<std::string, FormError> edit_field_properties(cos::CosDocument& doc, std::string_view name,
                                                                          const FieldProperties& props);

// "/Helv 12 Tf 0 0 0 rg": the font's resource name, the size held within 0 to 100, the colour.
[[nodiscard]] std::string default_appearance_text(FieldFont font, double size, const RgbColour& colour);

}  // namespace quirelet::forms
