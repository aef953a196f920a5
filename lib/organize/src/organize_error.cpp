#include "quirelet/organize/organize_error.hpp"

#include <utility>

namespace quirelet::organize {

std::string OrganizeError::describe() const {
  switch (kind) {
    case OrganizeErrorKind::NoPageTree: return "the document has no page tree";
    case OrganizeErrorKind::PageOutOfRange: return "page " + std::to_string(page) + " does not exist";
    case OrganizeErrorKind::LastPage: return "a document must keep at least one page";
    case OrganizeErrorKind::PageBoxes:
    case OrganizeErrorKind::Invalid: return text;
    case OrganizeErrorKind::Cos: return cos.describe();
  }
  std::unreachable();
}

}  // namespace quirelet::organize
