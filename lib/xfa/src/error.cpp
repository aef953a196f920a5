#include "quirelet/xfa/error.hpp"

#include "quirelet/base/overloaded.hpp"

namespace quirelet::xfa {

std::string XfaError::fmt() const {
  return std::visit(base::Overloaded{
                        [](const NotXfa&) -> std::string { return "the document is not an XFA form"; },
                        [](const Template& e) { return "the XFA template could not be read: " + e.text; },
                        [](const Message& e) { return e.text; },
                        [](const Document& e) { return e.error.describe(); },
                    },
                    value_);
}

}  // namespace quirelet::xfa
