#pragma once
// The one error of every forms operation, the value given to set a field, and the quoted and
// debug texts that messages about fields are written with.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/cos/error.hpp"

namespace quirelet::forms {

enum class FormErrorKind : std::uint8_t { NoFormFields, NoSuchField, FieldReadOnly, Message, Cos };

// Only the payload of its kind is meaningful: `text` is the field name of NoSuchField and
// FieldReadOnly and the sentence of Message; `cos` the wrapped object-layer error.
struct FormError {
  FormErrorKind kind = FormErrorKind::Message;
  std::string text;
  cos::CosError cos;

  [[nodiscard]] static FormError no_form_fields() { return {FormErrorKind::NoFormFields, {}, {}}; }
  [[nodiscard]] static FormError no_such_field(std::string name) {
    return {FormErrorKind::NoSuchField, std::move(name), {}};
  }
  [[nodiscard]] static FormError field_read_only(std::string name) {
    return {FormErrorKind::FieldReadOnly, std::move(name), {}};
  }
  [[nodiscard]] static FormError from_message(std::string text) {
    return {FormErrorKind::Message, std::move(text), {}};
  }
  [[nodiscard]] static FormError from_cos(cos::CosError error) { return {FormErrorKind::Cos, {}, std::move(error)}; }
  [[nodiscard]] static FormError not_dictionary(cos::ObjectId id) {
    return from_cos(cos::CosError::not_dictionary(id));
  }

  // "the document has no form fields", "there is no field named \"x\"", ...
  [[nodiscard]] std::string describe() const;

  friend bool operator==(const FormError&, const FormError&) = default;
};

// The text between double quotation marks with backslash escapes, as messages quote names.
[[nodiscard]] std::string quoted_text(std::string_view text);

// The alternatives of a field value, named through it as FieldValue::Text and so on.
struct FieldValueAlternatives {
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Check {
    bool on = false;
    friend bool operator==(const Check&, const Check&) = default;
  };
  struct Radio {
    std::optional<std::string> state;  // the on-state name; none for no selection
    friend bool operator==(const Radio&, const Radio&) = default;
  };
  struct Choice {
    std::vector<std::string> texts;
    friend bool operator==(const Choice&, const Choice&) = default;
  };
  using Variant = std::variant<Text, Check, Radio, Choice>;
};

// A value to set one field to; the alternatives in this order. It is the variant itself, so
// std::visit, std::get_if and comparison work on it directly.
struct FieldValue : FieldValueAlternatives, FieldValueAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

// Text("a"), Check(true), Radio(Some("x")), Radio(None), Choice(["a", "b"]).
[[nodiscard]] std::string debug_text(const FieldValue& value);

}  // namespace quirelet::forms
