#pragma once
// Page labels as an ordered list of ranges: reading the catalog's number tree within fixed
// limits, making the text of any page's label, and relabelling a range of pages.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

enum class PageLabelStyle : std::uint8_t { Decimal, UpperRoman, LowerRoman, UpperLetters, LowerLetters, None };

struct PageLabelRange {
  std::string prefix;  // UTF-8, at most 1024 bytes
  std::uint64_t start = 0;
  std::uint32_t first = 1;
  PageLabelStyle style = PageLabelStyle::Decimal;
  friend bool operator==(const PageLabelRange&, const PageLabelRange&) = default;
};

// Sorted by start, one range per start (the later in tree order wins); empty without labels.
[[nodiscard]] std::expected<std::vector<PageLabelRange>, OrganizeError> read_page_labels(const cos::CosDocument& doc);

// The range in effect at `page`; plain decimal numbering from page 0 when none starts before it.
[[nodiscard]] PageLabelRange page_label_range_at(const std::vector<PageLabelRange>& ranges, std::uint64_t page);
[[nodiscard]] std::expected<std::uint32_t, OrganizeError> page_label_number_at(const PageLabelRange& range,
                                                                               std::uint64_t page);
[[nodiscard]] std::expected<std::string, OrganizeError> page_label_numeral(PageLabelStyle style, std::uint32_t number,
                                                                           std::uint64_t limit);
[[nodiscard]] std::expected<std::string, OrganizeError> page_label_text(const PageLabelRange& range,
                                                                        std::uint64_t page);
// The numeric part for display; the decimal digits when the numeral would be too long.
[[nodiscard]] std::string format_page_label(PageLabelStyle style, std::uint32_t number);

// Labels pages start..end (inclusive) and keeps the labels of the pages after them.
[[nodiscard]] std::expected<void, OrganizeError> edit_page_labels(cos::CosDocument& doc, std::uint64_t start,
                                                                  std::uint64_t end, PageLabelStyle style,
                                                                  std::string_view prefix, std::uint32_t first);
// Replaces the labels by `ranges` as one flat number tree; an empty list removes them.
[[nodiscard]] std::expected<void, OrganizeError> write_page_labels(cos::CosDocument& doc,
                                                                   const std::vector<PageLabelRange>& ranges);
[[nodiscard]] std::expected<void, OrganizeError> check_custom_label_size(std::uint64_t page_count,
                                                                         const std::vector<PageLabelRange>& ranges);
[[nodiscard]] std::expected<void, OrganizeError> set_catalog_page_labels(cos::CosDocument& doc, cos::ObjectId catalog,
                                                                         std::uint32_t number);

// One page's label by its parts, so that it can go with its page wherever the page goes: the
// prefix, the style and the number (1 for a label without a number).
struct PageLabel {
  std::string prefix;
  PageLabelStyle style = PageLabelStyle::Decimal;
  std::uint32_t number = 1;
  friend bool operator==(const PageLabel&, const PageLabel&) = default;
};

// The label of each of the first `count` pages. None when the document has no /PageLabels (its
// pages go by their positions) or they cannot be read: then there is nothing to keep.
[[nodiscard]] std::optional<std::vector<PageLabel>> labels_by_page(const cos::CosDocument& doc, std::uint64_t count);

// The labels of `count` pages that have none: their positions, from 1.
[[nodiscard]] std::vector<PageLabel> position_labels(std::uint64_t count);

// The label a page put after `before` takes: the next one of the same numbering.
[[nodiscard]] PageLabel label_after(const PageLabel& before);

// The fewest ranges that give page i the label labels[i].
[[nodiscard]] std::vector<PageLabelRange> ranges_of_labels(const std::vector<PageLabel>& labels);

// Makes /PageLabels give page i of the document labels[i], as the fewest ranges; the number tree
// is left alone when it holds just those ranges. The labels must cover exactly the document's
// pages.
[[nodiscard]] std::expected<void, OrganizeError> keep_page_labels(cos::CosDocument& doc,
                                                                  const std::vector<PageLabel>& labels);

}  // namespace quirelet::organize
