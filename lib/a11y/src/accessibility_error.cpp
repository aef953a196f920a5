/*
 * Turns an AccessibilityError into its message text, reading the nested error or object number
 * only for the kind that carries it.
 */
#include "quirelet/a11y/accessibility_error.hpp"

namespace quirelet::a11y {

std::string AccessibilityError::describe() const {
  switch (kind) {
    case Kind::Cos: return cos.describe();
    case Kind::NoTags: return "the document has no tags";
    case Kind::NotFigure: return "object " + std::to_string(number) + " is not a figure";
  }
  return "the document has no tags";
}

}  // namespace quirelet::a11y
