/*
 * Turns the one-based page range, style, prefix and start number of the number-pages form into an
 * edit and a preview of its labels; clamp should run before to_operation.
 */
#include "dialogs/dialog_page_labels.hpp"

#include <algorithm>
#include <limits>

namespace quirelet::gui {

void PageLabelsDialogState::clamp(std::uint64_t page_count) noexcept {
  // An empty document counts as one page.
  const std::uint64_t pages = std::max<std::uint64_t>(page_count, 1);
  // The last page goes first because it bounds the first: in 10 pages, 12 to 15 becomes 10 to 10.
  label_last_page = std::clamp<std::uint64_t>(label_last_page, 1, pages);
  label_first_page = std::clamp<std::uint64_t>(label_first_page, 1, label_last_page);
}

void PageLabelsDialogState::keep_order() noexcept {
  if (label_first_page > label_last_page) label_last_page = label_first_page;
}

engine::EditOperation::SetPageLabels PageLabelsDialogState::to_operation() const {
  engine::EditOperation::SetPageLabels labels;
  labels.prefix = label_prefix;
  labels.first = label_first_page - 1;
  labels.last = label_last_page - 1;
  labels.start = label_start;
  labels.style = static_cast<std::uint8_t>(label_style);
  return labels;
}

std::string page_label_text(organize::PageLabelStyle style, const std::string& prefix, std::uint32_t number) {
  return prefix + organize::format_page_label(style, number);
}

std::string PageLabelsDialogState::preview() const {
  const auto at = [this](std::uint64_t offset) {
    // Added in 64 bits and capped, so a large start can't wrap round to small numbers.
    const std::uint64_t number =
        std::min<std::uint64_t>(std::uint64_t{label_start} + offset, std::numeric_limits<std::uint32_t>::max());
    return page_label_text(label_style, label_prefix, static_cast<std::uint32_t>(number));
  };
  if (label_first_page >= label_last_page) return at(0);
  return at(0) + ", " + at(1) + " \u2026 " + at(label_last_page - label_first_page);
}

}  // namespace quirelet::gui
