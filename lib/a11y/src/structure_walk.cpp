// The structure walk: the tree below StructTreeRoot's K turned into a flat list of elements.
#include <unordered_set>

#include "quirelet/a11y/structure.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "reading.hpp"

namespace quirelet::a11y {
namespace {

// Turns nested kids into entries of `info_`, which it refers to and doesn't own, so the
// StructureInfo must outlive the walk. walk_structure_kid and add_structure_element call each
// other down the tree, and `visited_` covers the whole walk.
class StructureWalk {
 public:
  StructureWalk(const cos::CosDocument& doc, std::span<const pagetree::PageEntry> pages, RoleMap role_map,
                StructureInfo& info)
      : doc_(doc), pages_(page_index_map(pages)), role_map_(std::move(role_map)), info_(info) {}

  // Handles one K value by its kind. `parent` and `page` describe the enclosing element, and
  // `receiving` gets the index of each element created at this level, including those found inside
  // arrays.
  void walk_structure_kid(const cos::CosObject& value, std::optional<std::size_t> parent,
                          std::optional<std::size_t> page, std::vector<std::size_t>& receiving, unsigned depth) {
    // Arrays count towards the depth as well as elements, so nested arrays can't recurse without
    // end. At either limit the rest is left out and what was collected stays.
    if (depth > kMaxStructDepth || info_.elements.size() >= kMaxStructElements) return;
    switch (value.kind()) {
      // An integer is a marked-content id, so the parent has page content. Directly under the tree
      // root there is no parent to mark.
      case cos::CosKind::Integer:
        if (parent) info_.elements[*parent].has_content = true;
        return;
      case cos::CosKind::Array:
        for (const cos::CosObject& item : *value.as_array())
          walk_structure_kid(item, parent, page, receiving, depth + 1);
        return;
      case cos::CosKind::Dictionary:
        add_structure_element(*value.as_dictionary(), parent, page, receiving, depth);
        return;
      case cos::CosKind::Reference: {
        const cos::ObjectId id = *value.as_reference();
        // An element referenced from several places belongs to the first one reached, and a kid
        // that refers back to an ancestor stops here.
        if (insert_object_id(visited_, id)) return;
        if (const auto dict = dictionary_from_object(doc_.get_object(id.number)))
          add_structure_element(*dict, parent, page, receiving, depth);
        return;
      }
      default: return;
    }
  }

 private:
  // Marked-content and object references name content of their parent; true when `dict` was one.
  bool take_reference_kid(const cos::CosDictionary& dict, std::optional<std::size_t> parent) {
    const auto type = dict.get_name("Type");
    if (type == "MCR") {
      if (parent) info_.elements[*parent].has_content = true;
      return true;
    }
    if (type != "OBJR") return false;
    // Still reported as taken, so that the caller doesn't go on to read it as an element.
    if (!parent) return true;
    StructElement& owner = info_.elements[*parent];
    owner.has_content = true;
    const auto object = dict.get_reference("Obj");
    if (!object) return true;
    const auto target = dictionary_from_object(doc_.get_object(object->number));
    // Subtype together with Rect is taken as the sign of an annotation. Any other object counts as
    // content only.
    if (target && target->contains("Subtype") && target->contains("Rect")) owner.annotations.push_back(*object);
    return true;
  }

  // A may hold one value or an array. Entries that give no dictionary, such as the revision
  // numbers allowed between them, are passed over, and the order is kept because cell_span uses
  // the first match.
  std::vector<cos::CosDictionary> attributes_of(const cos::CosDictionary& dict) const {
    std::vector<cos::CosDictionary> attributes;
    if (!dict.contains("A")) return attributes;
    const cos::ObjectRef value = resolve_entry(doc_, dict, "A");
    const auto take = [&](const cos::CosObject& item) {
      if (auto attribute = dictionary_from_object(doc_.resolve(item))) attributes.push_back(std::move(*attribute));
    };
    if (const cos::CosArray* array = value->as_array()) {
      for (const cos::CosObject& item : *array) take(item);
    } else {
      take(*value);
    }
    return attributes;
  }

  void add_structure_element(const cos::CosDictionary& dict, std::optional<std::size_t> parent,
                             std::optional<std::size_t> inherited_page, std::vector<std::size_t>& receiving,
                             unsigned depth) {
    if (take_reference_kid(dict, parent)) return;
    const auto type = dict.get_name("S");
    if (!type) return;
    StructElement element;
    element.parent = parent;
    element.page = inherited_page;
    if (const auto page = dict.get_reference("Pg")) {
      // A Pg that isn't in the page list leaves the inherited page in place.
      if (const auto found = pages_.find(*page); found != pages_.end()) element.page = found->second;
    }
    element.attributes = attributes_of(dict);
    element.role = resolve_role(doc_, role_map_, *type);
    // ActualText counts as alternate text too. Blank text counts as none.
    element.has_alt_text = nonblank_text_under_key(doc_, dict, "Alt").has_value() ||
                           nonblank_text_under_key(doc_, dict, "ActualText").has_value();
    // The size before the push is the index the element will get. Adding it before its kids are
    // walked puts every parent ahead of its descendants, which subtree_flags depends on.
    const std::size_t index = info_.elements.size();
    // Copied now because the element is moved away on the next line.
    const std::optional<std::size_t> page = element.page;
    info_.elements.push_back(std::move(element));
    // Reached by index each time: a reference into the vector could dangle after the push above.
    if (parent) info_.elements[*parent].children.push_back(index);
    receiving.push_back(index);
    if (const cos::CosObject* kids = dict.get("K")) {
      // Each child has already entered itself in its parent's `children`, so this list isn't
      // needed. Only the outermost call uses `receiving`, to learn the roots.
      std::vector<std::size_t> dropped;
      walk_structure_kid(*kids, index, page, dropped, depth + 1);
    }
  }

  const cos::CosDocument& doc_;
  PageIndexMap pages_;
  RoleMap role_map_;
  StructureInfo& info_;
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited_;
};

}  // namespace

StructureInfo collect_structure_info(const cos::CosDocument& doc, std::span<const pagetree::PageEntry> pages) {
  StructureInfo info;
  const auto root = struct_tree_root(doc);
  if (!root) return info;
  // Set as soon as the root can be read, so a tree without K counts as present but has no
  // elements.
  info.has_structure_tree = true;
  StructureWalk walk(doc, pages, read_role_map(doc, *root), info);
  if (const cos::CosObject* kids = root->get("K")) {
    std::vector<std::size_t> roots;
    walk.walk_structure_kid(*kids, std::nullopt, std::nullopt, roots, 0);
    info.roots = std::move(roots);
  }
  return info;
}

}  // namespace quirelet::a11y
