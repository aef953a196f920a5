#pragma once
#include <cstdint>
#include <string_view>

namespace quirelet::pdf_syntax {

// Why a renderer document could not be opened. The code is one byte so that it can cross the
// render service's boundary as it is; the values are fixed.
enum class SyntaxOpenError : std::uint8_t {
  WrongPassword = 1,          // the standard security handler did not accept the password
  InvalidEncryption = 2,      // an entry the encryption setup needs is missing or unusable
  UnsupportedEncryption = 3,  // another security handler, or a /V other than 1, 2, 4 or 5
  Invalid = 255,              // no usable trailer, catalog or page tree
};

[[nodiscard]] std::string_view describe(SyntaxOpenError error) noexcept;

}  // namespace quirelet::pdf_syntax
