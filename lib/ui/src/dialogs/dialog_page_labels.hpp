#pragma once
// The number-pages form: a page range with a numbering style, prefix and start number, the
// preview of the labels it gives and the page-label edit it becomes.
#include <array>
#include <cstdint>
#include <string>

#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

struct PageLabelsDialogState {
  std::string label_prefix;
  std::uint64_t label_first_page = 1;  // one-based
  std::uint64_t label_last_page = 1;   // one-based
  std::uint32_t label_start = 1;
  std::uint8_t label_style = 0;  // the page-label edit's style code, Decimal first

  // Keeps the range inside 1 … page_count (at least one page) with first ≤ last.
  void clamp(std::uint64_t page_count) noexcept;
  // Raises the last page to the first when the first was moved past it.
  void keep_order() noexcept;
  [[nodiscard]] engine::EditOperation::SetPageLabels to_operation() const;
  // "A-i, A-ii … A-iv": the first, second and last label of the range, or the one label.
  [[nodiscard]] std::string preview() const;
};

inline constexpr std::uint32_t kLargestLabelStart = 99'999;

// The style choices in the order the dialog lists them, each with its style code.
struct LabelStyleChoice {
  const char* text;
  std::uint8_t style;
  bool translated;
};
inline constexpr std::array<LabelStyleChoice, 6> kLabelStyleChoices = {{
    {"1, 2, 3", 0, false},
    {"i, ii, iii", 2, false},
    {"I, II, III", 1, false},
    {"a, b, c", 4, false},
    {"A, B, C", 3, false},
    {"None (prefix only)", 5, true},
}};

// The label a page numbered `number` gets: the prefix and the numeral of the style.
[[nodiscard]] std::string page_label_text(std::uint8_t style, const std::string& prefix, std::uint32_t number);

}  // namespace quirelet::gui
