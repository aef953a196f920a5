#include "quirelet/forms/form_error.hpp"

#include <cstdio>
#include <type_traits>

#include "quirelet/base/utf.hpp"

namespace quirelet::forms {

std::string FormError::describe() const {
  switch (kind) {
    case FormErrorKind::NoFormFields: return "the document has no form fields";
    case FormErrorKind::NoSuchField: return "there is no field named " + quoted_text(text);
    case FormErrorKind::FieldReadOnly: return quoted_text(text) + " is read-only";
    case FormErrorKind::Message: return text;
    case FormErrorKind::Cos: return cos.describe();
  }
  return text;
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  base::for_each_code_point(text, [&](char32_t c) {
    switch (c) {
      case '"': out += "\\\""; return;
      case '\\': out += "\\\\"; return;
      case '\t': out += "\\t"; return;
      case '\r': out += "\\r"; return;
      case '\n': out += "\\n"; return;
      default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
      out += buffer;
      return;
    }
    base::append_utf8(out, c);
  });
  out += '"';
  return out;
}

std::string debug_text(const FieldValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, TextValue>) {
          return "Text(" + quoted_text(v.text) + ")";
        } else if constexpr (std::is_same_v<T, CheckValue>) {
          return std::string("Check(") + (v.on ? "true" : "false") + ")";
        } else if constexpr (std::is_same_v<T, RadioValue>) {
          return v.state ? "Radio(Some(" + quoted_text(*v.state) + "))" : std::string("Radio(None)");
        } else {
          std::string out = "Choice([";
          for (std::size_t i = 0; i < v.texts.size(); ++i) {
            if (i > 0) out += ", ";
            out += quoted_text(v.texts[i]);
          }
          return out + "])";
        }
      },
      value);
}

}  // namespace quirelet::forms
