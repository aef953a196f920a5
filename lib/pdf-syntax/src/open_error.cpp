/*
 * Turns the reason a file could not be opened into a fixed English phrase, returned as a view of a
 * string literal that outlives any caller.
 */
#include "quirelet/pdf-syntax/open_error.hpp"

#include <utility>

namespace quirelet::pdf_syntax {

std::string_view describe(SyntaxOpenError error) noexcept {
  switch (error) {
    case SyntaxOpenError::WrongPassword: return "the password was not accepted";
    case SyntaxOpenError::InvalidEncryption: return "an entry the encryption needs is missing or unusable";
    case SyntaxOpenError::UnsupportedEncryption: return "the encryption method is not supported";
    case SyntaxOpenError::Invalid: return "the file structure cannot be read";
  }
  // Reaching this is undefined behaviour, so a new enumerator needs its own case.
  std::unreachable();
}

}  // namespace quirelet::pdf_syntax
