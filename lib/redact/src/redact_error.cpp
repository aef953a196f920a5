/*
 * Turns an error into a message; `number` holds the page for unreadable content and the count of
 * items left for a failed verification, while errors wrapped from other layers describe
 * themselves.
 */
#include "quirelet/redact/redact_error.hpp"

namespace quirelet::redact {

std::string RedactError::describe() const {
  switch (kind) {
    case Kind::NoMarks: return "there are no redaction marks to apply";
    case Kind::UnreadableContent:
      return "page " + std::to_string(number) + " has content that can't be read, so it can't be redacted safely";
    case Kind::NotVerified:
      return "redaction could not be verified: " + std::to_string(number) +
             " item(s) were still found under the marks, so nothing was changed";
    case Kind::Edit: return edit_error.describe();
    case Kind::Form: return form_error.describe();
    case Kind::Cos: return cos.describe();
  }
  return {};
}

}  // namespace quirelet::redact
