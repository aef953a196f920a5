#include "quirelet/print/print_error.hpp"

namespace quirelet::print {

std::string PrintError::fmt() const {
  struct Visitor {
    std::string operator()(const NoPages&) const { return "there are no pages to print"; }
    std::string operator()(const Invalid& e) const { return e.text; }
    std::string operator()(const Printer& e) const { return e.text; }
    std::string operator()(const Document& e) const { return e.error.describe(); }
  };
  return std::visit(Visitor{}, kind_);
}

}  // namespace quirelet::print
