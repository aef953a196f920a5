#pragma once
// The figures of a tagged document, with their page, alternate text and the box their marked
// content covers, and setting or clearing one figure's alternate text.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/a11y/accessibility_error.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y {

struct FigureInfo {
  // The figure element; callers pass its number back to the figure edits.
  cos::ObjectId id;
  std::optional<std::size_t> page_index;
  // Alt decoded, not trimmed; an empty string gives an empty text.
  std::optional<std::string> alt_text;
  // In the page's default user space (before rotation, crop box and user unit).
  std::optional<content::Rect> bounds;
  friend bool operator==(const FigureInfo&, const FigureInfo&) = default;
};

// Every figure element in structure order; an untagged document gives none. Never fails.
[[nodiscard]] std::vector<FigureInfo> list_figures(const cos::CosDocument& doc);
// The record's FigureInfo, or none when it is not a figure.
[[nodiscard]] std::optional<FigureInfo> figure_info(const cos::CosDocument& doc, const StructElementRecord& record,
                                                    const RoleMap& role_map, std::span<const pagetree::PageEntry> pages,
                                                    const PageIndexMap& page_indexes);
// The box drawn inside the figure's marked content on its page (page content only, forms not
// entered).
[[nodiscard]] std::optional<content::Rect> figure_bounds(const cos::CosDocument& doc, const pagetree::PageEntry& page,
                                                         const std::set<std::int64_t>& mcids);
// Sets Alt to the trimmed text, or removes it when the text is absent or blank. A failure leaves
// the document unchanged.
[[nodiscard]] std::expected<void, AccessibilityError> set_alternate_text(cos::CosDocument& doc, cos::ObjectId id,
                                                                         std::optional<std::string_view> text);

}  // namespace quirelet::a11y
