#pragma once
// Marking a figure as decorative: its marked content on its page becomes artifact content, the
// page's parent-tree entry stops naming it and its parent stops listing it. The figure element
// itself stays as it is.
#include <cstdint>
#include <expected>

#include "quirelet/a11y/accessibility_error.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::a11y {

// Objects stored before a failure stay stored; the caller works on a copy.
[[nodiscard]] std::expected<void, AccessibilityError> mark_figure_decorative(cos::CosDocument& doc, cos::ObjectId id);
// Replaces references to the figure by null in the parent-tree entries under `key`.
[[nodiscard]] std::expected<void, AccessibilityError> remove_figure_from_parent_tree(cos::CosDocument& doc,
                                                                                     std::int64_t key,
                                                                                     cos::ObjectId figure);

}  // namespace quirelet::a11y
