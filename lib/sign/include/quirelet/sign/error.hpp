#pragma once
// The one error type of the signing code. Every fallible operation returns its result or a
// SignError; the text each variant shows is part of the interface, so fmt() builds it in
// one place.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "quirelet/cos/error.hpp"

namespace quirelet::sign {

class SignError {
 public:
  // Declaration order is the order of the variants.
  struct Malformed {
    std::string text;
  };
  struct Unsupported {
    std::string text;
  };
  struct WrongPassword {};
  struct Crypto {
    std::string text;
  };
  struct Pdf {
    std::string text;
  };
  struct Document {
    cos::CosError error;
  };
  using Value = std::variant<Malformed, Unsupported, WrongPassword, Crypto, Pdf, Document>;

  template <typename V>
    requires std::is_constructible_v<Value, V&&> && (!std::is_same_v<std::decay_t<V>, cos::CosError>) &&
             (!std::is_same_v<std::decay_t<V>, SignError>)
  SignError(V&& value) : value_(std::forward<V>(value)) {}                // NOLINT: each variant converts implicitly
  SignError(cos::CosError error) : value_(Document{std::move(error)}) {}  // NOLINT

  // Copies a fixed text; a text that needs a value is formatted first and moved in as Malformed.
  [[nodiscard]] static SignError malformed(std::string_view text) { return Malformed{std::string(text)}; }
  [[nodiscard]] static SignError unsupported(std::string_view text) { return Unsupported{std::string(text)}; }
  [[nodiscard]] static SignError wrong_password() { return WrongPassword{}; }
  [[nodiscard]] static SignError crypto(std::string_view text) { return Crypto{std::string(text)}; }
  [[nodiscard]] static SignError pdf(std::string_view text) { return Pdf{std::string(text)}; }

  [[nodiscard]] const Value& value() const noexcept { return value_; }
  template <typename V>
  [[nodiscard]] bool is() const noexcept {
    return std::holds_alternative<V>(value_);
  }
  // The stored text of Malformed, Unsupported, Crypto and Pdf; empty for the others.
  [[nodiscard]] std::string_view text() const noexcept;
  // The display text: "malformed data: {}", "not supported: {}", the fixed password sentence,
  // the bare text of Crypto and Pdf, or the object layer's own message.
  [[nodiscard]] std::string fmt() const;

  friend bool operator==(const SignError& a, const SignError& b);

 private:
  Value value_;
};

// Area constructors of the structure readers: Malformed with "CMS: {}", "PKCS #12: {}",
// "RFC 3161: {}" and "revocation: {}". Each comes in two forms with the same result: one copies a
// fixed context word, the other takes a formatted text over.
[[nodiscard]] SignError cms_error(const char* context);
[[nodiscard]] SignError cms_error(std::string context);
[[nodiscard]] SignError pkcs12_error(const char* context);
[[nodiscard]] SignError pkcs12_error(std::string context);
[[nodiscard]] SignError rfc3161_error(const char* context);
[[nodiscard]] SignError rfc3161_error(std::string context);
[[nodiscard]] SignError revocation_error(const char* context);
[[nodiscard]] SignError revocation_error(std::string context);

}  // namespace quirelet::sign
