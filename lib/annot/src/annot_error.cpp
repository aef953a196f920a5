/*
 * Turns an AnnotError into one line of English, reading just the fields that its kind uses.
 */
#include "quirelet/annot/annot_error.hpp"

#include <utility>

namespace quirelet::annot {

std::string AnnotError::describe() const {
  switch (kind) {
    case AnnotErrorKind::NoPageTree: return "the document has no page tree";
    case AnnotErrorKind::PageMissing: return "page " + std::to_string(page) + " does not exist";
    case AnnotErrorKind::NoSuchComment:
      return "there is no comment " + std::to_string(comment) + " on page " + std::to_string(page);
    case AnnotErrorKind::Message: return text;
    case AnnotErrorKind::CannotRestyle:
      return text + " comments can't be restyled yet (their appearance can't be regenerated)";
    case AnnotErrorKind::Cos: return cos.describe();
  }
  // Each case above returns and there is no default, so a new kind needs its own case: reaching
  // this is undefined behaviour.
  std::unreachable();
}

}  // namespace quirelet::annot
