#pragma once
// The error of every print operation. Its text is what a failed print or preview shows.
#include <string>
#include <variant>

#include "quirelet/cos/error.hpp"

namespace quirelet::print {

class PrintError {
 public:
  struct NoPages {};
  struct Invalid {
    std::string text;
  };
  struct Printer {
    std::string text;
  };
  struct Document {
    cos::CosError error;
  };
  using Kind = std::variant<NoPages, Invalid, Printer, Document>;

  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  PrintError(Alternative kind) : kind_(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] static PrintError invalid(std::string text) { return Invalid{std::move(text)}; }
  [[nodiscard]] const Kind& kind() const noexcept { return kind_; }
  // "there are no pages to print", the carried text, or the object layer's message.
  [[nodiscard]] std::string fmt() const;

 private:
  Kind kind_;
};

}  // namespace quirelet::print
