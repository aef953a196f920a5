#pragma once
// Why text recognition gave no words; describe() is the text the user reads.
#include <string>
#include <variant>

namespace quirelet::ocr {

class OcrError {
 public:
  struct ModelsMissing {};
  struct Load {
    std::string file;
    std::string reason;
  };
  struct Recognition {
    std::string reason;
  };
  struct EmptyImage {};
  using Kind = std::variant<ModelsMissing, Load, Recognition, EmptyImage>;

  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  OcrError(Alternative kind) : kind_(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] const Kind& kind() const noexcept { return kind_; }
  [[nodiscard]] std::string describe() const;

 private:
  Kind kind_;
};

}  // namespace quirelet::ocr
