#include "quirelet/organize/organize_error.hpp"

#include <cstdint>
#include <utility>

namespace quirelet::organize {

std::string OrganizeError::describe() const {
  switch (kind) {
    case OrganizeErrorKind::NoPageTree: return "the document has no page tree";
    // The index is 0-based; the reader counts pages from 1. The last index has no successor in
    // 64 bits, so its page number is spelled out.
    case OrganizeErrorKind::PageOutOfRange:
      return "page " + (page == UINT64_MAX ? std::string("18446744073709551616") : std::to_string(page + 1)) +
             " does not exist";
    case OrganizeErrorKind::LastPage: return "a document must keep at least one page";
    case OrganizeErrorKind::PageBoxes:
    case OrganizeErrorKind::Invalid: return text;
    case OrganizeErrorKind::Cos: return cos.describe();
  }
  std::unreachable();
}

}  // namespace quirelet::organize
