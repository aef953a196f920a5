/*
 * Turns a tagged figure into decoration, so that its content becomes an artifact and the structure
 * tree no longer lists it. mark_figure_decorative finds the figure's page and marked-content ids,
 * has rewrite_page change the content and clear the parent tree, and then takes the figure out of
 * its parent's kids. Existing objects are changed by copying them, editing the copy and storing it
 * under the same id. An error ends the sequence, and changes stored before it remain in the
 * document.
 */
#include "quirelet/a11y/decorative.hpp"

#include <set>
#include <vector>

#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "reading.hpp"

namespace quirelet::a11y {
namespace {

using content::ContentOperation;

// A fresh copy of an object that has a dictionary to edit: its own, or its stream's.
struct EditableObject {
  cos::CosObject object;

  // Needs an object that editable() has accepted. For a value that is neither a dictionary nor a
  // stream, as_stream() would have nothing to return.
  cos::CosDictionary& dict() {
    cos::CosDictionary* own = object.as_dictionary();
    return own != nullptr ? *own : object.as_stream()->dict;
  }
};

// NotDictionary for `id` when the object has no dictionary.
std::expected<EditableObject, AccessibilityError> editable(const cos::CosDocument& doc, cos::ObjectId id) {
  // Copies the object, so edits have no effect on the document until the caller passes the copy to
  // set_object.
  EditableObject edit{*doc.get_object(id.number)};
  if (edit.object.dictionary_of() == nullptr)
    return std::unexpected(AccessibilityError::from_cos(cos::CosError::not_dictionary(id)));
  return edit;
}

// Matches references alone; a figure dictionary written in place has no id to compare.
bool is_figure_reference(const cos::CosObject& item, cos::ObjectId figure) {
  const cos::ObjectId* id = item.as_reference();
  return id != nullptr && *id == figure;
}

// Replaces instead of erasing, because in a page's parent tree array the position is the
// marked-content id. Removing F from [A F B] gives [A null B], so id 2 still leads to B; erasing
// would move B to 1.
void null_figure_references(cos::CosArray& items, cos::ObjectId figure) {
  for (cos::CosObject& item : items)
    if (is_figure_reference(item, figure)) item = cos::CosObject();
}

// The figure's own Pg entry is tried first, which avoids collecting the whole structure tree. The
// fallback needs the figure to be still attached to the tree.
std::optional<cos::ObjectId> figure_page(const cos::CosDocument& doc, const cos::CosDictionary& figure,
                                         cos::ObjectId id) {
  if (const auto page = figure.get_reference("Pg")) return page;
  for (const StructElementRecord& record : collect_structure_elements(doc))
    if (record.id == id) return record.page;
  return std::nullopt;
}

// The BDC operations that open the figure's sequences become BMC /Artifact; false when none did.
bool turn_into_artifacts(std::vector<ContentOperation>& operations, const std::set<std::int64_t>& mcids) {
  bool replaced = false;
  for (ContentOperation& operation : operations) {
    // A sequence carries its id in a property list, so BMC and a BDC without a second operand
    // can't match.
    if (operation.op != "BDC" || operation.operands.size() < 2) continue;
    const cos::CosDictionary* properties = operation.operands[1].as_dictionary();
    if (properties == nullptr || properties->empty()) continue;
    const cos::CosObject* mcid = properties->get("MCID");
    const auto value = mcid != nullptr ? mcid->integer_value() : std::nullopt;
    if (!value || !mcids.contains(*value)) continue;
    // The matching EMC needs no change, since it closes BMC and BDC alike. "/Figure <</MCID 4>>
    // BDC ... EMC" becomes "/Artifact BMC ... EMC", and dropping the list cuts the link to the
    // structure tree.
    operation = ContentOperation::make("BMC", {cos::CosObject::new_name("Artifact")});
    replaced = true;
  }
  return replaced;
}

std::expected<void, AccessibilityError> rewrite_page(cos::CosDocument& doc, const pagetree::PageEntry& page,
                                                     const std::set<std::int64_t>& mcids, cos::ObjectId figure) {
  std::vector<ContentOperation> operations = content::parse_content(pagetree::page_content_bytes(doc, page.dict));
  // When no sequence matched, the page and the parent tree both stay as they were, and this counts
  // as success.
  if (!turn_into_artifacts(operations, mcids)) return {};
  const std::vector<std::uint8_t> bytes = content::write_content(operations);
  // The whole content goes into one new stream. The old streams aren't edited, which matters when
  // another page shares them.
  const std::uint32_t stream = doc.add_object(cos::CosStream::new_flate({}, bytes));
  auto page_object = editable(doc, page.id);
  if (!page_object) return std::unexpected(page_object.error());
  page_object->dict().set("Contents", cos::ObjectId{stream, 0});
  doc.set_object(page.id, std::move(page_object->object));
  // StructParents is the page's key in the parent tree. A page without it has no entry to clear.
  const cos::CosObject* key = page.dict.get("StructParents");
  const auto number = key != nullptr ? key->integer_value() : std::nullopt;
  if (!number) return {};
  return remove_figure_from_parent_tree(doc, *number, figure);
}

// Having no parent, or a parent without kids, is success: there is nothing to detach from.
std::expected<void, AccessibilityError> detach_from_parent(cos::CosDocument& doc, const cos::CosDictionary& figure,
                                                           cos::ObjectId id) {
  const auto parent_id = figure.get_reference("P");
  if (!parent_id) return {};
  const auto parent = dictionary_from_object(doc.get_object(parent_id->number));
  if (!parent || parent->empty()) return {};
  const cos::CosObject* kids = parent->get("K");
  if (kids == nullptr) return {};
  // K is written back as an array even when it held a single reference. Removing 8 0 R turns [5 0
  // R 8 0 R] into [5 0 R], and a lone 8 0 R into an empty array.
  cos::CosArray new_kids;
  if (is_figure_reference(*kids, id)) {
    // The single kid was the figure: nothing is left.
  } else if (const cos::CosArray* array = kids->as_array()) {
    for (const cos::CosObject& item : *array)
      if (!is_figure_reference(item, id)) new_kids.push_back(item);
  } else {
    return {};
  }
  auto edit = editable(doc, *parent_id);
  if (!edit) return std::unexpected(edit.error());
  edit->dict().set("K", std::move(new_kids));
  doc.set_object(*parent_id, std::move(edit->object));
  return {};
}

}  // namespace

// Clears the figure from the entry that Nums holds for this key. A document without a structure
// root, parent tree or Nums array is left alone and reported as success.
std::expected<void, AccessibilityError> remove_figure_from_parent_tree(cos::CosDocument& doc, std::int64_t key,
                                                                       cos::ObjectId figure) {
  const auto root = struct_tree_root(doc);
  if (!root) return {};
  const auto tree_id = root->get_reference("ParentTree");
  if (!tree_id) return {};
  const auto tree = dictionary_from_object(doc.get_object(tree_id->number));
  if (!tree) return {};
  const cos::CosObject* nums_value = tree->get("Nums");
  if (nums_value == nullptr || nums_value->as_array() == nullptr) return {};
  cos::CosArray nums = *nums_value->as_array();
  // Nums is a flat list of key and value pairs, hence the step of 2. The bound also skips a last
  // key that has no value.
  for (std::size_t i = 0; i + 1 < nums.size(); i += 2) {
    // A key that isn't an integer gives no value, which never equals the key, so its pair is
    // passed over.
    if (nums[i].integer_value() != key) continue;
    cos::CosObject& value = nums[i + 1];
    // A direct array is part of the local nums copy, so this edit reaches the document through the
    // write after the loop.
    if (cos::CosArray* direct = value.as_array()) {
      null_figure_references(*direct, figure);
    } else if (const cos::ObjectId* id = value.as_reference()) {
      const cos::ObjectRef referenced = doc.get_object(id->number);
      if (const cos::CosArray* array = referenced->as_array()) {
        // An array stored as its own object is copied and saved under its own id; the reference in
        // Nums stays valid.
        cos::CosArray copy = *array;
        null_figure_references(copy, figure);
        doc.set_object(*id, std::move(copy));
      }
    }
  }
  auto edit = editable(doc, *tree_id);
  if (!edit) return std::unexpected(edit.error());
  edit->dict().set("Nums", std::move(nums));
  doc.set_object(*tree_id, std::move(edit->object));
  return {};
}

std::expected<void, AccessibilityError> mark_figure_decorative(cos::CosDocument& doc, cos::ObjectId id) {
  auto figure = find_figure_element(doc, id);
  if (!figure) return std::unexpected(figure.error());
  const std::vector<std::int64_t> listed = element_mcids(*figure);
  // Repeated ids collapse here, and the set gives turn_into_artifacts a quick lookup for each BDC.
  const std::set<std::int64_t> mcids(listed.begin(), listed.end());
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(doc);
  // Must come before detach_from_parent, because finding the page may mean searching the tree for
  // this figure.
  const auto page_id = figure_page(doc, *figure, id);
  // Without a known page or any marked content there is nothing to rewrite, and the figure is just
  // detached.
  if (page_id && !mcids.empty()) {
    for (const pagetree::PageEntry& page : pages) {
      if (page.id != *page_id) continue;
      if (auto done = rewrite_page(doc, page, mcids, id); !done) return done;
      break;
    }
  }
  // Runs last, so a failed page rewrite leaves the figure in the tree.
  return detach_from_parent(doc, *figure, id);
}

}  // namespace quirelet::a11y
