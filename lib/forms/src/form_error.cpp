/*
 * Turns form errors and field values into readable text. Messages that name a field, and the debug
 * form of a value, both pass their strings through quoted_text, which walks the text one code
 * point at a time and spells out what a reader could not see. Nothing here keeps state between
 * calls.
 */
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
  // Reached only when `kind` holds a value outside the enumerators above; it keeps every path
  // returning a string.
  return text;
}

namespace {

// Characters that show nothing or move the text: controls, separators other than the space,
// format characters, private use and noncharacters. A name holding one would look like another
// name, so messages spell it out.
bool is_unprintable(char32_t c) noexcept {
  // The space, 0x20, falls between the two ranges and stays printable.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
  switch (c) {
    case 0xA0:
    case 0xAD:
    case 0x061C:
    case 0x06DD:
    case 0x070F:
    case 0x08E2:
    case 0x1680:
    case 0x180E:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
    case 0x110BD:
    case 0x110CD:
    case 0xE0001: return true;
    default: break;
  }
  // The mask catches the last two code points of every plane: 0x1FFFE and 0x1FFFF both give
  // 0xFFFE.
  return (c >= 0x0600 && c <= 0x0605) || (c >= 0x0890 && c <= 0x0891) || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFFF9 && c <= 0xFFFB) ||
         (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000 ||
         (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || (c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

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
    if (is_unprintable(c)) {
      // Room for the longest result: three characters before the digits, at most eight hex digits,
      // the brace and the terminator make 13.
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
        if constexpr (std::is_same_v<T, FieldValue::Text>) {
          return "Text(" + quoted_text(v.text) + ")";
        } else if constexpr (std::is_same_v<T, FieldValue::Check>) {
          return std::string("Check(") + (v.on ? "true" : "false") + ")";
        } else if constexpr (std::is_same_v<T, FieldValue::Radio>) {
          return v.state ? "Radio(Some(" + quoted_text(*v.state) + "))" : std::string("Radio(None)");
        } else {
          // The last branch takes whichever alternative is left, so one added to the variant must
          // have `texts` or this stops compiling. Two choices print as Choice(["a", "b"]).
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
