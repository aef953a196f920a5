#pragma once
// The number-pages form: a page range with a numbering style, prefix and start number, the
// preview of the labels it gives and the page-label edit it becomes.
#include <array>
#include <cstdint>
#include <string>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/organize/page_labels.hpp"

namespace quirelet::gui {

struct PageLabelsDialogState {
  std::string label_prefix;
  std::uint64_t label_first_page = 1;  // one-based
  std::uint64_t label_last_page = 1;   // one-based
  std::uint32_t label_start = 1;
  organize::PageLabelStyle label_style = organize::PageLabelStyle::Decimal;

  // Keeps the range inside 1 … page_count (at least one page) with first ≤ last.
  void clamp(std::uint64_t page_count) noexcept;
  // Raises the last page to the first when the first was moved past it.
  void keep_order() noexcept;
  [[nodiscard]] engine::EditOperation::SetPageLabels to_operation() const;
  // "A-i, A-ii … A-iv": the first, second and last label of the range, or the one label.
  [[nodiscard]] std::string preview() const;
};

inline constexpr std::uint32_t kLargestLabelStart = 99'999;

// The style choices in the order the dialog lists them, each with its style.
struct LabelStyleChoice {
  const char* text;
  organize::PageLabelStyle style;
  bool translated;
};
inline constexpr std::array<LabelStyleChoice, 6> kLabelStyleChoices = {{
    {"1, 2, 3", organize::PageLabelStyle::Decimal, false},
    {"i, ii, iii", organize::PageLabelStyle::LowerRoman, false},
    {"I, II, III", organize::PageLabelStyle::UpperRoman, false},
    {"a, b, c", organize::PageLabelStyle::LowerLetters, false},
    {"A, B, C", organize::PageLabelStyle::UpperLetters, false},
    {"None (prefix only)", organize::PageLabelStyle::None, true},
}};

// The label a page numbered `number` gets: the prefix and the numeral of the style.
[[nodiscard]] std::string page_label_text(organize::PageLabelStyle style, const std::string& prefix,
                                          std::uint32_t number);

}  // namespace quirelet::gui
