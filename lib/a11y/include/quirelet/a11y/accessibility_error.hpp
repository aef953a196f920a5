#pragma once
// The error of the figure edits: the object layer's, an untagged document, or an object that is
// not a figure element.
#include <cstdint>
#include <string>

#include "quirelet/cos/error.hpp"

namespace quirelet::a11y {

struct AccessibilityError {
  enum class Kind : std::uint8_t { Cos, NoTags, NotFigure };
  Kind kind = Kind::NoTags;
  // Meaningful for Cos only.
  cos::CosError cos;
  // Meaningful for NotFigure only.
  std::uint32_t number = 0;

  [[nodiscard]] static AccessibilityError from_cos(cos::CosError error) { return {Kind::Cos, std::move(error), 0}; }
  [[nodiscard]] static AccessibilityError no_tags() { return {Kind::NoTags, {}, 0}; }
  [[nodiscard]] static AccessibilityError not_figure(std::uint32_t number) { return {Kind::NotFigure, {}, number}; }

  // "the document has no tags", "object {n} is not a figure", or the object layer's message.
  [[nodiscard]] std::string describe() const;

  friend bool operator==(const AccessibilityError&, const AccessibilityError&) = default;
};

}  // namespace quirelet::a11y
