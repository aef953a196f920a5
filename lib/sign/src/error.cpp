/*
 * Turns signing errors into text, compares them, and builds those that belong to one format area.
 * SignError holds one of several kinds in a variant; text() gives the bare message, while fmt()
 * gives the full wording with a prefix for malformed and unsupported data. The area helpers
 * prepend their name and produce malformed-data errors, so both prefixes appear when such an error
 * is formatted.
 */
#include "quirelet/sign/error.hpp"

namespace quirelet::sign {

std::string_view SignError::text() const noexcept {
  return std::visit(
      [](const auto& v) -> std::string_view {
        using V = std::decay_t<decltype(v)>;
        // These two kinds carry no text member: one needs none, the other wraps an error that
        // describes itself.
        if constexpr (std::is_same_v<V, WrongPassword> || std::is_same_v<V, Document>) {
          return {};
        } else {
          return v.text;
        }
      },
      value_);
}

std::string SignError::fmt() const {
  // The numbers are positions in the variant and must follow the order of its alternatives.
  switch (value_.index()) {
    case 0: return "malformed data: " + std::get<Malformed>(value_).text;
    case 1: return "not supported: " + std::get<Unsupported>(value_).text;
    case 2: return "the password is incorrect";
    case 3: return std::get<Crypto>(value_).text;
    case 4: return std::get<Pdf>(value_).text;
    default: return std::get<Document>(value_).error.describe();
  }
}

// The kind is compared first, so equal texts of different kinds stay unequal. Two wrong-password
// errors are equal, as both texts are empty.
bool operator==(const SignError& a, const SignError& b) {
  if (a.value_.index() != b.value_.index()) return false;
  if (const auto* doc = std::get_if<SignError::Document>(&a.value_)) {
    return doc->error == std::get<SignError::Document>(b.value_).error;
  }
  return a.text() == b.text();
}

namespace {

// cms_error("x") becomes "CMS: x" here and "malformed data: CMS: x" from fmt().
SignError in_area(std::string_view area, std::string_view context) {
  std::string text(area);
  text += context;
  return SignError::Malformed{std::move(text)};
}

}  // namespace

SignError cms_error(const char* context) {
  return in_area("CMS: ", context);
}
SignError cms_error(std::string context) {
  return in_area("CMS: ", context);
}
SignError pkcs12_error(const char* context) {
  return in_area("PKCS #12: ", context);
}
SignError pkcs12_error(std::string context) {
  return in_area("PKCS #12: ", context);
}
SignError rfc3161_error(const char* context) {
  return in_area("RFC 3161: ", context);
}
SignError rfc3161_error(std::string context) {
  return in_area("RFC 3161: ", context);
}
SignError revocation_error(const char* context) {
  return in_area("revocation: ", context);
}
SignError revocation_error(std::string context) {
  return in_area("revocation: ", context);
}

}  // namespace quirelet::sign
