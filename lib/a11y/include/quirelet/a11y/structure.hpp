#pragma once
// The structure walk and the thirteen structure-tree rules. The tree is walked once per check
// into a flat list of elements that keeps only what the rules need; every rule then reads the
// list, never the document.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/a11y/rules.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y {

struct StructElement {
  std::optional<std::size_t> parent;
  // 0-based index into the page list: its own Pg when that names a listed page, else inherited.
  std::optional<std::size_t> page;
  // The S name resolved through the role map.
  std::string role;
  std::vector<std::size_t> children;
  // OBJR kids whose objects have both Subtype and Rect (links, fields and the like).
  std::vector<cos::ObjectId> annotations;
  std::vector<cos::CosDictionary> attributes;
  bool has_alt_text = false;
  // A marked-content id, marked-content reference or object reference among its kids.
  bool has_content = false;
};

// A parent always comes before its descendants; an element's index is its identity.
struct StructureInfo {
  std::vector<StructElement> elements;
  std::vector<std::size_t> roots;
  bool has_structure_tree = false;
};

inline constexpr std::size_t kMaxStructElements = 2'000'000;
inline constexpr unsigned kMaxStructDepth = 256;

// Never fails; an element object reached twice is taken once, at its first position, and values
// nested deeper than 256 levels are ignored.
[[nodiscard]] StructureInfo collect_structure_info(const cos::CosDocument& doc,
                                                   std::span<const pagetree::PageEntry> pages);
// The findings of one of the rules 19 to 31 in document order; other rules give none.
[[nodiscard]] std::vector<Finding> check_structure_tree(const StructureInfo& info, AccessibilityRule rule);

// "{role} element{ on page n}: {reason}", carrying the element's page.
[[nodiscard]] Finding element_finding(const StructureInfo& info, std::size_t element, std::string_view reason);
// The TR children of a table, and those of its THead, TBody and TFoot children, in order.
[[nodiscard]] std::vector<std::size_t> table_rows(const StructureInfo& info, std::size_t table);
// The element and all its descendants.
[[nodiscard]] std::vector<std::size_t> element_subtree(const StructureInfo& info, std::size_t element);
// Every element reachable from the roots, pre-order, children in order.
[[nodiscard]] std::vector<std::size_t> document_order(const StructureInfo& info);

}  // namespace quirelet::a11y
