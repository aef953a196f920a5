#pragma once
// The read-only lookups that the checker and the figure edits share: the structure tree root,
// the role map, figure elements, the marked-content ids an element names, every element with
// its page, and a page's content bytes. Missing or mistyped pieces read as absent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/a11y/accessibility_error.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y {

// The standard structure types; a standard name is never remapped by the role map.
inline constexpr std::array<std::string_view, 57> STANDARD_STRUCTURE_TYPES = {"Document",   "DocumentFragment",
                                                                              "Part",       "Art",
                                                                              "Sect",       "Div",
                                                                              "BlockQuote", "Caption",
                                                                              "TOC",        "TOCI",
                                                                              "Index",      "NonStruct",
                                                                              "Private",    "Aside",
                                                                              "Title",      "FENote",
                                                                              "P",          "H",
                                                                              "H1",         "H2",
                                                                              "H3",         "H4",
                                                                              "H5",         "H6",
                                                                              "L",          "LI",
                                                                              "Lbl",        "LBody",
                                                                              "Table",      "TR",
                                                                              "TH",         "TD",
                                                                              "THead",      "TBody",
                                                                              "TFoot",      "Span",
                                                                              "Quote",      "Note",
                                                                              "Reference",  "BibEntry",
                                                                              "Code",       "Link",
                                                                              "Annot",      "Ruby",
                                                                              "RB",         "RT",
                                                                              "RP",         "Warichu",
                                                                              "WT",         "WP",
                                                                              "Figure",     "Formula",
                                                                              "Form",       "Sub",
                                                                              "Em",         "Strong",
                                                                              "Artifact"};

// A plain copy of the RoleMap entries; empty when there is none.
using RoleMap = cos::CosDictionary;

// Page object id to its 0-based index in the page list; a page listed twice keeps its last index.
using PageIndexMap = std::unordered_map<cos::ObjectId, std::size_t, cos::ObjectIdHash>;
[[nodiscard]] PageIndexMap page_index_map(std::span<const pagetree::PageEntry> pages);

// One element reached through a reference, with the page it or its nearest ancestor names.
struct StructElementRecord {
  cos::CosDictionary dictionary;
  cos::ObjectId id;
  std::optional<cos::ObjectId> page;
};

// The catalog (the trailer's Root, which must be a reference), or an empty dictionary.
[[nodiscard]] cos::CosDictionary read_catalog(const cos::CosDocument& doc);
// A copy of the StructTreeRoot dictionary; none for an untagged document or a direct Root.
[[nodiscard]] std::optional<cos::CosDictionary> struct_tree_root(const cos::CosDocument& doc);
[[nodiscard]] RoleMap read_role_map(const cos::CosDocument& doc, const cos::CosDictionary& root);
// Follows the role map at most 12 steps, stopping at the first standard type.
[[nodiscard]] std::string resolve_role(const cos::CosDocument& doc, const RoleMap& role_map, std::string_view name);
// A copy of the figure element's dictionary; NoTags without a structure tree, NotFigure when the
// object (fetched by number) is no dictionary, has no S name or does not resolve to Figure.
[[nodiscard]] std::expected<cos::CosDictionary, AccessibilityError> find_figure_element(const cos::CosDocument& doc,
                                                                                        cos::ObjectId id);
// The marked-content ids the element's K names directly: integers and direct MCR dictionaries.
[[nodiscard]] std::vector<std::int64_t> element_mcids(const cos::CosDictionary& element);
void push_kid_mcid(std::vector<std::int64_t>& mcids, const cos::CosObject& kid);
// Every element reached through a reference, once, in depth-first document order; stops after
// more than 1,000,000 records.
[[nodiscard]] std::vector<StructElementRecord> collect_structure_elements(const cos::CosDocument& doc);

}  // namespace quirelet::a11y
