#pragma once
// The one error of every XFA operation; its text is what the user finally reads.
#include <string>
#include <type_traits>
#include <variant>

#include "quirelet/cos/error.hpp"

namespace quirelet::xfa {

class XfaError {
 public:
  struct NotXfa {
    friend bool operator==(const NotXfa&, const NotXfa&) = default;
  };
  // Shown after "the XFA template could not be read: ".
  struct Template {
    std::string text;
    friend bool operator==(const Template&, const Template&) = default;
  };
  // Shown as it is.
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  struct Document {
    cos::CosError error;
    friend bool operator==(const Document&, const Document&) = default;
  };
  using Variant = std::variant<NotXfa, Template, Message, Document>;

  template <class Alternative>
    requires std::is_constructible_v<Variant, Alternative>
  XfaError(Alternative value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] const Variant& value() const noexcept { return value_; }
  template <class Alternative>
  [[nodiscard]] bool is() const noexcept {
    return std::holds_alternative<Alternative>(value_);
  }

  // The message shown to the user.
  [[nodiscard]] std::string fmt() const;

  friend bool operator==(const XfaError&, const XfaError&) = default;

 private:
  Variant value_;
};

}  // namespace quirelet::xfa
