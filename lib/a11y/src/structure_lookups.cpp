/*
 * Reads structure tree data straight from the PDF objects: the root, the role map, the
 * marked-content ids of an element and a list of the elements that are indirect objects. The path
 * starts at the trailer's Root, goes through the catalog to StructTreeRoot, and from there to
 * RoleMap and K. An absent or unusable object gives an empty result, which callers take as nothing
 * to read; only find_figure_element turns it into an error. No state is kept between calls.
 */
#include "quirelet/a11y/structure_lookups.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "reading.hpp"

namespace quirelet::a11y {
namespace {

// Ends role maps that run in a circle, such as A to B and B back to A, which the self-mapping test
// in resolve_role doesn't catch.
constexpr unsigned kMaxRoleSteps = 12;
constexpr std::size_t kMaxElementRecords = 1'000'000;

bool is_standard_type(std::string_view name) {
  return std::ranges::find(STANDARD_STRUCTURE_TYPES, name) != STANDARD_STRUCTURE_TYPES.end();
}

// The element's own Pg when it is a reference, else what it inherits.
std::optional<cos::ObjectId> element_page(const cos::CosDictionary& element, std::optional<cos::ObjectId> inherited) {
  if (const auto page = element.get_reference("Pg")) return page;
  return inherited;
}

}  // namespace

// If the same page object is listed twice, the later index replaces the earlier one.
PageIndexMap page_index_map(std::span<const pagetree::PageEntry> pages) {
  PageIndexMap map;
  for (std::size_t i = 0; i < pages.size(); ++i) map[pages[i].id] = i;
  return map;
}

cos::CosDictionary read_catalog(const cos::CosDocument& doc) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return {};
  return dictionary_from_object(doc.get_object(root->number)).value_or(cos::CosDictionary{});
}

std::optional<cos::CosDictionary> struct_tree_root(const cos::CosDocument& doc) {
  const cos::CosDictionary catalog = read_catalog(doc);
  if (!catalog.contains("StructTreeRoot")) return std::nullopt;
  return dictionary_from_object(resolve_entry(doc, catalog, "StructTreeRoot"));
}

RoleMap read_role_map(const cos::CosDocument& doc, const cos::CosDictionary& root) {
  return resolved_dictionary(doc, root, "RoleMap");
}

// Follows the role map until it meets a standard type: with Chart mapped to Picture and Picture to
// Figure, "Chart" gives "Figure". A standard name is returned at once, even if the map has an
// entry for it. A chain that breaks off gives the last name reached.
std::string resolve_role(const cos::CosDocument& doc, const RoleMap& role_map, std::string_view name) {
  std::string current(name);
  for (unsigned step = 0; step < kMaxRoleSteps; ++step) {
    if (is_standard_type(current)) return current;
    if (!role_map.contains(current)) return current;
    const cos::ObjectRef mapped = resolve_entry(doc, role_map, current);
    const auto mapped_name = mapped->name();
    // An entry that isn't a name, or that maps to itself, leads no further.
    if (!mapped_name || *mapped_name == current) return current;
    current = std::string(*mapped_name);
  }
  return current;
}

// The missing tree is tested first, so an untagged document gives no_tags whatever the id is. A
// Figure reached through the role map is accepted too.
std::expected<cos::CosDictionary, AccessibilityError> find_figure_element(const cos::CosDocument& doc,
                                                                          cos::ObjectId id) {
  const auto root = struct_tree_root(doc);
  if (!root) return std::unexpected(AccessibilityError::no_tags());
  const RoleMap role_map = read_role_map(doc, *root);
  auto element = dictionary_from_object(doc.get_object(id.number));
  if (!element) return std::unexpected(AccessibilityError::not_figure(id.number));
  const auto type = element->get_name("S");
  if (!type || resolve_role(doc, role_map, *type) != "Figure")
    return std::unexpected(AccessibilityError::not_figure(id.number));
  return std::move(*element);
}

// A bare integer is the marked-content id itself, while an MCR dictionary holds it under MCID.
// Other kids, such as child elements and references, add nothing.
void push_kid_mcid(std::vector<std::int64_t>& mcids, const cos::CosObject& kid) {
  if (const std::int64_t* integer = kid.as_integer()) {
    mcids.push_back(*integer);
    return;
  }
  const cos::CosDictionary* dict = kid.as_dictionary();
  if (dict == nullptr || dict->get_name("Type") != "MCR") return;
  if (const auto mcid = dict->get_integer("MCID")) mcids.push_back(*mcid);
}

// K may be one kid or an array of them. Only the element's own kids are read, not those of its
// descendants.
std::vector<std::int64_t> element_mcids(const cos::CosDictionary& element) {
  std::vector<std::int64_t> mcids;
  const cos::CosObject* kids = element.get("K");
  if (kids == nullptr) return mcids;
  if (const cos::CosArray* array = kids->as_array()) {
    for (const cos::CosObject& kid : *array) push_kid_mcid(mcids, kid);
  } else {
    push_kid_mcid(mcids, *kids);
  }
  return mcids;
}

// Depth-first walk with an explicit stack, where each value travels with the page it inherits. A
// record needs an object id, so an element written directly inside its parent gets none, but its
// kids are still walked.
std::vector<StructElementRecord> collect_structure_elements(const cos::CosDocument& doc) {
  std::vector<StructElementRecord> records;
  const auto root = struct_tree_root(doc);
  if (!root || !root->contains("K")) return records;
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited;
  std::vector<std::pair<cos::CosObject, std::optional<cos::ObjectId>>> stack;
  stack.emplace_back(*root->get("K"), std::nullopt);
  while (!stack.empty()) {
    if (records.size() > kMaxElementRecords) break;
    auto [value, inherited] = std::move(stack.back());
    stack.pop_back();
    if (const cos::ObjectId* id = value.as_reference()) {
      // True when the id was seen before. An element referenced twice is recorded once, and a tree
      // that loops back on itself still ends.
      if (insert_object_id(visited, *id)) continue;
      auto element = dictionary_from_object(doc.get_object(id->number));
      if (!element || !element->contains("S")) continue;
      const auto page = element_page(*element, inherited);
      // Must come before the push below, which moves the dictionary that `kids` points into.
      if (const cos::CosObject* kids = element->get("K")) stack.emplace_back(*kids, page);
      records.push_back({std::move(*element), *id, page});
    } else if (const cos::CosArray* array = value.as_array()) {
      // Reversed, so the first kid is popped first and the records follow document order.
      for (auto item = array->rbegin(); item != array->rend(); ++item) stack.emplace_back(*item, inherited);
    } else if (const cos::CosDictionary* dict = value.as_dictionary(); dict != nullptr && dict->contains("S")) {
      if (const cos::CosObject* kids = dict->get("K")) stack.emplace_back(*kids, element_page(*dict, inherited));
    }
  }
  return records;
}

}  // namespace quirelet::a11y
