#pragma once
// The one error of redaction and hidden-information removal. Whatever fails, the caller drops
// the document it handed in, so a failure never leaves a half-redacted file behind.
#include <cstdint>
#include <string>

#include "quirelet/cos/error.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::redact {

struct RedactError {
  enum class Kind : std::uint8_t { NoMarks, UnreadableContent, NotVerified, Edit, Form, Cos };

  Kind kind = Kind::NoMarks;
  // The one-based page number (UnreadableContent) or the count still found (NotVerified).
  std::uint64_t number = 0;
  // The error of the failing overlay or flattening code (Edit) or of the field code (Form).
  edit::EditError edit_error{};
  forms::FormError form_error{};
  cos::CosError cos{};

  [[nodiscard]] static RedactError no_marks() { return {}; }
  [[nodiscard]] static RedactError unreadable_content(std::uint64_t page_number) {
    return {Kind::UnreadableContent, page_number, {}, {}, {}};
  }
  [[nodiscard]] static RedactError not_verified(std::uint64_t count) { return {Kind::NotVerified, count, {}, {}, {}}; }
  [[nodiscard]] static RedactError edit(edit::EditError error) { return {Kind::Edit, 0, std::move(error), {}, {}}; }
  [[nodiscard]] static RedactError form(forms::FormError error) { return {Kind::Form, 0, {}, std::move(error), {}}; }
  [[nodiscard]] static RedactError from_cos(cos::CosError error) { return {Kind::Cos, 0, {}, {}, std::move(error)}; }

  [[nodiscard]] std::string describe() const;
};

}  // namespace quirelet::redact
