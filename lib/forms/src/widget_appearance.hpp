#pragma once
// The normal appearances the value writers give widgets: variable text of text, combo and list
// fields, and the on and off states of check boxes and radio buttons.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/field_properties.hpp"

namespace quirelet::forms::detail {

// A Form XObject showing the texts; one text of a formatted text or combo field is formatted
// first when `apply_format`. Characters the field's font cannot write are drawn in fallback
// fonts whose glyph procedures are added to the document.
[[nodiscard]] cos::CosObject build_text_appearance(cos::CosDocument& doc, const FormField& field,
                                                   const FieldWidget& widget, std::span<const std::string> texts,
                                                   bool apply_format);
// The whole /AP of a check box or radio widget: /N with the on-state and /Off, the two streams
// added to the document.
[[nodiscard]] cos::CosDictionary build_check_appearance(cos::CosDocument& doc, const FieldWidget& widget,
                                                        FieldKind kind, std::string_view on_state);

// "0 g", the closed polygon through the points and "h f": the polygon filled in black.
[[nodiscard]] std::string fill_polygon_content(std::span<const std::pair<double, double>> points);

// The mark a check box or radio widget's /MK caption asks for; a check or a circle by default.
[[nodiscard]] CheckStyle read_check_style(const cos::CosDocument& doc, const cos::CosDictionary& widget,
                                          FieldKind kind);
// The ZapfDingbats character that stands for a style in /MK /CA ("4" a check, "l" a circle).
[[nodiscard]] std::string_view check_character(CheckStyle style) noexcept;

// The font resource name, size (0: automatic) and fill colour operator of a /DA text.
struct DefaultAppearance {
  std::string font_name = "Helv";
  std::string color_op = "0 g";
  double font_size = 0;
};
[[nodiscard]] DefaultAppearance parse_da_text(std::string_view da);
// The entry of the form's /DR /Font under `font_name` (a reference or a direct dictionary), if any.
[[nodiscard]] std::optional<cos::CosObject> form_font_entry(const cos::CosDocument& doc, std::string_view font_name);

// The look of the field's first widget; a field without widgets has the defaults with the font
// and text colour of its default appearance text.
[[nodiscard]] FieldAppearance field_look(const cos::CosDocument& doc, const FormField& field);

// The size of an appearance form and the matrix that turns it into the widget's rectangle.
struct AppearanceGeometry {
  std::optional<std::array<double, 6>> matrix;  // none for an upright widget
  double width = 1;
  double height = 1;
};
// Width and height of the widget's own space, at least 1 by 1, rotation (0, 90, 180 or 270)
// taken into account.
[[nodiscard]] AppearanceGeometry appearance_geometry(const std::array<double, 4>& rect, std::int64_t rotation);
// /BBox [0 0 width height] and, for a turned widget, /Matrix.
void set_bbox_and_matrix(cos::CosDictionary& form, const AppearanceGeometry& geometry);
// A new Form XObject of that geometry holding `content`, with no /Resources entry.
[[nodiscard]] cos::ObjectId add_form_xobject(cos::CosDocument& doc, const AppearanceGeometry& geometry,
                                             std::string content);
// A Form XObject of that geometry; without `resources` the dictionary has no /Resources entry
// at all.
[[nodiscard]] cos::CosObject form_xobject_stream(const AppearanceGeometry& geometry, std::string_view content,
                                                 std::optional<cos::CosDictionary> resources);

}  // namespace quirelet::forms::detail
