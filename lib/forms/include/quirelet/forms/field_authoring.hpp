#pragma once
// Building forms rather than filling them: creating a field with its widget on a page, taking a
// field out of the form, redrawing a field's widgets, and the interactive form dictionary with
// the default fonts that the program's own appearances name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms {

// The kind of a new field with its few kind-specific settings; alternatives in this order.
struct NewFieldKind {
  struct Text {
    bool multiline = false;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Date {
    friend bool operator==(const Date&, const Date&) = default;
  };
  struct CheckBox {
    friend bool operator==(const CheckBox&, const CheckBox&) = default;
  };
  struct Radio {
    std::string export_value;          // the button's on-state name
    std::optional<std::string> group;  // the radio group to join or to create
    friend bool operator==(const Radio&, const Radio&) = default;
  };
  struct Dropdown {
    std::vector<std::string> options;
    bool editable = false;
    friend bool operator==(const Dropdown&, const Dropdown&) = default;
  };
  struct ListBox {
    std::vector<std::string> options;
    bool multi_select = false;
    friend bool operator==(const ListBox&, const ListBox&) = default;
  };
  struct Button {
    std::string caption;
    friend bool operator==(const Button&, const Button&) = default;
  };
  struct Image {
    friend bool operator==(const Image&, const Image&) = default;
  };
  struct Signature {
    friend bool operator==(const Signature&, const Signature&) = default;
  };
  using Kind = std::variant<Text, Date, CheckBox, Radio, Dropdown, ListBox, Button, Image, Signature>;

  NewFieldKind() : kind(Text{}) {}
  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  NewFieldKind(Alternative kind) : kind(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  Kind kind;

  // The alternative's position in the declared order.
  [[nodiscard]] std::size_t index() const noexcept { return kind.index(); }
  template <class Alternative>
  [[nodiscard]] const Alternative* get_if() const noexcept {
    return std::get_if<Alternative>(&kind);
  }
  friend bool operator==(const NewFieldKind&, const NewFieldKind&) = default;
};

// Makes sure the document has an interactive form stored as an object of its own, with /Fields,
// a /DA and the fonts Helv, TiRo and Cour in /DR; the form dictionary's id.
[[nodiscard]] std::expected<cos::ObjectId, FormError> ensure_default_resources(cos::CosDocument& doc);

// Creates one field with one widget on the page (zero-based) over the rectangle (corners in any
// order, PDF user space); the name the field received, or the radio group the button joined.
[[nodiscard]] std::expected<std::string, FormError> add_field(cos::CosDocument& doc, std::uint64_t page,
                                                              const std::array<double, 4>& rect,
                                                              const NewFieldKind& kind,
                                                              const std::optional<std::string>& name);

// Unlinks the field named exactly so from its pages and from its parent or the form; its objects
// stay in the file unreferenced.
[[nodiscard]] std::expected<void, FormError> delete_field(cos::CosDocument& doc, std::string_view name);

// Redraws the normal appearance of every widget of the field named exactly so.
[[nodiscard]] std::expected<void, FormError> build_widget_appearance(cos::CosDocument& doc, std::string_view name);

// Makes the image XObject `image` (width by height pixels, 0 counting as 1) the icon of every
// widget of the push button named so, shown without caption unless a text position is set,
// and redraws the button.
[[nodiscard]] std::expected<void, FormError> set_button_image(cos::CosDocument& doc, std::string_view name,
                                                              cos::ObjectId image, std::uint32_t width,
                                                              std::uint32_t height);

// One copy of the field's first widget on each listed page (zero-based, in the order given)
// that holds none of its widgets yet, as further kids of the same field; the number added.
[[nodiscard]] std::expected<std::uint64_t, FormError> duplicate_field(cos::CosDocument& doc, std::string_view name,
                                                                      std::span<const std::uint64_t> pages);

}  // namespace quirelet::forms
