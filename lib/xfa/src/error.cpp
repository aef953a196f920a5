#include "quirelet/xfa/error.hpp"

namespace quirelet::xfa {

std::string XfaError::fmt() const {
  switch (kind) {
    case XfaErrorKind::NotXfa: return "the document is not an XFA form";
    case XfaErrorKind::Template: return "the XFA template could not be read: " + text;
    case XfaErrorKind::Message: return text;
    case XfaErrorKind::Document: return cos.describe();
  }
  return text;
}

}  // namespace quirelet::xfa
