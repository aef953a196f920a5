#pragma once
// Walking the elements of an array one object at a time, references resolved, for the readers
// that must consume elements they cannot use (Widths, Differences).
#include <optional>

#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_interpret {

// The next element: an object (Null for a reference that does not resolve), or nothing at the
// end of the array or at an element that cannot be read at all.
[[nodiscard]] inline std::optional<pdf_syntax::SyntaxObject> next_element(pdf_syntax::SyntaxArrayIter& iter) {
  if (iter.at_end()) return std::nullopt;
  const std::size_t before = iter.reader().position();
  if (auto object = iter.next_object()) return object;
  // A reference that did not resolve is consumed; anything else unreadable ends the walk.
  if (iter.reader().position() != before) return pdf_syntax::SyntaxObject();
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
