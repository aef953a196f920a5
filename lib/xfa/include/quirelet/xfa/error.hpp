#pragma once
// The one error of every XFA operation; its text is what the user finally reads.
#include <cstdint>
#include <string>

#include "quirelet/cos/error.hpp"

namespace quirelet::xfa {

enum class XfaErrorKind : std::uint8_t { NotXfa, Template, Message, Document };

// Only the payload of its kind is meaningful: `text` for Template and Message, `cos` for
// Document.
struct XfaError {
  XfaErrorKind kind = XfaErrorKind::Message;
  std::string text;
  cos::CosError cos;

  [[nodiscard]] static XfaError not_xfa() { return {XfaErrorKind::NotXfa, {}, {}}; }
  [[nodiscard]] static XfaError template_error(std::string text) {
    return {XfaErrorKind::Template, std::move(text), {}};
  }
  [[nodiscard]] static XfaError message(std::string text) { return {XfaErrorKind::Message, std::move(text), {}}; }
  [[nodiscard]] static XfaError document(cos::CosError error) { return {XfaErrorKind::Document, {}, std::move(error)}; }

  // The message shown to the user.
  [[nodiscard]] std::string fmt() const;

  friend bool operator==(const XfaError&, const XfaError&) = default;
};

}  // namespace quirelet::xfa
