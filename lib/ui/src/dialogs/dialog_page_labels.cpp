#include "dialogs/dialog_page_labels.hpp"

#include <algorithm>
#include <limits>

#include "quirelet/organize/page_labels.hpp"

namespace quirelet::gui {

void PageLabelForm::clamp(std::uint64_t page_count) noexcept {
  const std::uint64_t pages = std::max<std::uint64_t>(page_count, 1);
  last_page = std::clamp<std::uint64_t>(last_page, 1, pages);
  first_page = std::clamp<std::uint64_t>(first_page, 1, last_page);
}

void PageLabelForm::keep_order() noexcept {
  if (first_page > last_page) last_page = first_page;
}

engine::EditOperation::SetPageLabels PageLabelForm::to_operation() const {
  engine::EditOperation::SetPageLabels labels;
  labels.prefix = prefix;
  labels.first = first_page - 1;
  labels.last = last_page - 1;
  labels.start = start;
  labels.style = style;
  return labels;
}

std::string page_label_text(std::uint8_t style, const std::string& prefix, std::uint32_t number) {
  return prefix + organize::format_page_label(static_cast<organize::PageLabelStyle>(style), number);
}

std::string PageLabelForm::preview() const {
  const auto at = [this](std::uint64_t offset) {
    const std::uint64_t number =
        std::min<std::uint64_t>(std::uint64_t{start} + offset, std::numeric_limits<std::uint32_t>::max());
    return page_label_text(style, prefix, static_cast<std::uint32_t>(number));
  };
  if (first_page >= last_page) return at(0);
  return at(0) + ", " + at(1) + " \u2026 " + at(last_page - first_page);
}

}  // namespace quirelet::gui
