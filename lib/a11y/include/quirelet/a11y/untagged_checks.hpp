#pragma once
// The page rules: untagged content, untagged annotations, multimedia and form fields, tab order,
// fonts that cannot be mapped to Unicode and fields without a description.
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "quirelet/a11y/content_walk.hpp"
#include "quirelet/a11y/rules.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y {

using AnnotationPair = std::pair<cos::ObjectId, cos::CosDictionary>;

// The page's annotations in Annots order: only references to dictionaries (or streams), pop-ups
// left out.
[[nodiscard]] std::vector<AnnotationPair> page_annotations(const cos::CosDocument& doc, const cos::CosDictionary& page);

// The findings of rule 8, 9, 10, 11, 12, 17 or 18 over the selected pages; other rules give none.
// Selected indexes not below the page count are ignored.
[[nodiscard]] std::vector<Finding> check_untagged_content(const cos::CosDocument& doc, AccessibilityRule rule,
                                                          std::span<const pagetree::PageEntry> pages,
                                                          std::span<const std::size_t> selected,
                                                          const ContentSurvey& survey, bool has_structure_tree);

}  // namespace quirelet::a11y
