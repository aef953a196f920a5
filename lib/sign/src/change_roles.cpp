/*
 * Finds out what the numbered objects of one PDF revision are used for by following references
 * from the trailer and tagging what is reached. map_object_roles starts the walk and hands the
 * page tree, the annotations and the form to walks that know their structure; other values go
 * through a generic descent that lends one tag to what it reaches. These walks share one Walker,
 * so its visited map and step budget apply to the revision as a whole. An object may collect
 * several roles, one for each kind of path that leads to it. The order of the walks matters,
 * because the first owner to reach a shared part is the one recorded.
 */
#include "change_roles.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "quirelet/sign/pdf_signature_fields.hpp"

namespace quirelet::sign {
namespace {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectRef;

// Every object reached under a role costs one step; a hostile file with a huge or cyclic graph
// ends the walk here and leaves the map incomplete instead of running on.
constexpr std::size_t kStepBudget = 1'000'000;

// Identifies one visit. The tag is part of the key, so an object is walked again under a different
// role: a font used by a page and by the form's resources gets both roles.
struct VisitKey {
  std::uint32_t number;
  RoleTag tag;
  friend bool operator==(const VisitKey&, const VisitKey&) = default;
};

struct VisitKeyHash {
  std::size_t operator()(const VisitKey& key) const noexcept {
    // The role fits in the low 5 bits, the owner starts above it and the object number fills the
    // upper half. Number 12, owner 3 and role PageDrawing (3) give 12 << 32 with 0x63 below. A
    // very large owner overlaps the number, which costs at most a collision, since equality
    // compares the full key.
    const std::uint64_t packed = (std::uint64_t{key.number} << 32) ^ (std::uint64_t{key.tag.owner} << 5) ^
                                 static_cast<std::uint64_t>(key.tag.role);
    return std::hash<std::uint64_t>{}(packed);
  }
};

// Objects that have a role of their own: a generic walk through resources, actions or the
// structure tree stops at them instead of lending them its role.
bool has_own_role(const CosDictionary& dict) {
  const auto type = dict.get_name("Type");
  if (type == "Page" || type == "Pages" || type == "Catalog" || type == "Annot" || type == "Sig" ||
      type == "DocTimeStamp") {
    return true;
  }
  // An annotation may leave out its Type, so Subtype together with Rect also identifies one. A
  // form XObject has a Subtype too but a BBox instead of a Rect, so it is still walked as a part.
  return dict.get_name("Subtype").has_value() && dict.contains("Rect");
}

// Holds the document and the result by reference, so both must outlive it. The traversals use
// explicit stacks, which keeps deeply nested files from exhausting the call stack.
class Walker {
 public:
  Walker(const CosDocument& document, RevisionRoles& out) : document_(document), out_(out) {}

  // Tags `number` with `tag`; false when it had it already or the budget is spent. What a
  // page's drawing or an annotation's appearance reaches is walked once, not once per page or
  // annotation that shares it: the first owner is kept, and an appearance's part that a second
  // annotation also draws with is remembered as shared.
  bool mark(std::uint32_t number, RoleTag tag) {
    // Tested before the lookup, so once the budget is spent even a request for an object that is
    // already tagged clears the complete flag.
    if (steps_ >= kStepBudget) {
      out_.complete = false;
      return false;
    }
    const bool by_role = tag.role == ObjectRole::PageDrawing || tag.role == ObjectRole::AnnotationPart ||
                         tag.role == ObjectRole::FieldPart;
    // For these three roles the owner is left out of the key. If page 3 and then page 4 draw with
    // font 20, the second call finds the key with owner 3 stored, adds 20 to the shared set and
    // returns false, and the font's one PageDrawing tag keeps owner 3.
    const VisitKey key{number, by_role ? RoleTag{tag.role, 0} : tag};
    if (const auto it = visited_.find(key); it != visited_.end()) {
      if (by_role && it->second != tag.owner) out_.shared.insert(number);
      return false;
    }
    visited_.emplace(key, tag.owner);
    ++steps_;
    // Reached once per key, so a role list holds no tag twice.
    out_.roles[number].push_back(tag);
    return true;
  }

  // `value` and everything it reaches, under one role. Only `value` itself may be an object
  // with a role of its own.
  void descend(const CosObject& value, RoleTag tag) {
    // Each pointer travels with the loaded object it points into, so that object stays alive until
    // the pointer has been used. The starting value has no holder; the caller must keep it alive
    // for the whole call.
    std::vector<std::pair<ObjectRef, const CosObject*>> stack;
    push_value(stack, nullptr, value, tag, true);
    while (!stack.empty()) {
      auto [holder, object] = stack.back();
      stack.pop_back();
      if (const auto* array = object->as_array()) {
        for (const CosObject& element : *array) push_value(stack, holder, element, tag, false);
      } else if (const CosDictionary* dict = dictionary_of(*object)) {
        for (const cos::CosDictEntry& entry : dict->entries()) {
          // These entries lead back up to the containing node or page. Following them would spread
          // the tag to siblings that the starting value does not use. A direct P value lies inside
          // this object and is treated like any other entry.
          if (entry.key == "Parent" || (entry.key == "P" && entry.value.as_reference() != nullptr)) continue;
          push_value(stack, holder, entry.value, tag, false);
        }
      }
    }
  }

  ObjectRef object(std::uint32_t number) const { return document_.get_object(number); }

 private:
  // A reference is followed after mark accepts it, which is what ends cycles. Direct arrays,
  // dictionaries and streams have no number to tag, so they are walked as part of the object that
  // contains them, and plain scalars are dropped.
  void push_value(std::vector<std::pair<ObjectRef, const CosObject*>>& stack, const ObjectRef& holder,
                  const CosObject& value, RoleTag tag, bool root) {
    if (const auto* ref = value.as_reference()) {
      ObjectRef target = document_.get_object(ref->number);
      const CosDictionary* dict = dictionary_of(*target);
      // Checked before mark, so an object that the walk stops at gets no tag here and uses none of
      // the budget.
      if (!root && dict != nullptr && has_own_role(*dict)) return;
      if (!mark(ref->number, tag)) return;
      const CosObject* raw = target.get();
      stack.emplace_back(std::move(target), raw);
      return;
    }
    if (value.as_array() != nullptr || value.as_dictionary() != nullptr || value.as_stream() != nullptr) {
      stack.emplace_back(holder, &value);
    }
  }

  const CosDocument& document_;
  RevisionRoles& out_;
  std::unordered_map<VisitKey, std::uint32_t, VisitKeyHash> visited_;  // -> first owner
  std::size_t steps_ = 0;
};

const CosObject* entry_of(const CosDictionary& dict, std::string_view key) {
  return dict.get(key);
}

void walk_annotation(Walker& walker, std::uint32_t number) {
  // An annotation listed twice, on one page or on two, is walked the first time only.
  if (!walker.mark(number, {ObjectRole::Annotation, number})) return;
  const ObjectRef object = walker.object(number);
  const CosDictionary* dict = dictionary_of(*object);
  if (dict == nullptr) return;
  for (const cos::CosDictEntry& entry : dict->entries()) {
    // The page, the field tree and the field's value have roles of their own.
    if (entry.key == "P" || entry.key == "Parent" || entry.key == "V" || entry.key == "Kids") continue;
    walker.descend(entry.value, {ObjectRole::AnnotationPart, number});
  }
}

void walk_page(Walker& walker, RevisionRoles& out, std::uint32_t number, const CosDictionary& page) {
  out.pages.push_back(number);
  for (const cos::CosDictEntry& entry : page.entries()) {
    // Annots is held back from the generic descent so that the list and its annotations get their
    // own roles below instead of counting as page drawing.
    if (entry.key == "Parent" || entry.key == "Type" || entry.key == "Annots") continue;
    walker.descend(entry.value, {ObjectRole::PageDrawing, number});
  }
  const CosObject* annots = entry_of(page, "Annots");
  if (annots == nullptr) return;
  ObjectRef holder;
  const cos::CosArray* list = annots->as_array();
  if (const auto* ref = annots->as_reference()) {
    // The result is ignored on purpose: the list has to be read even if the array object already
    // had this tag.
    walker.mark(ref->number, {ObjectRole::AnnotationList, number});
    holder = walker.object(ref->number);
    list = holder->as_array();
  }
  if (list == nullptr) return;
  // Entries are recorded as written, for a direct and an indirect array alike, before the
  // annotations are walked.
  out.annotations[number] = *list;
  for (const CosObject& item : *list) {
    if (const auto* ref = item.as_reference()) {
      walk_annotation(walker, ref->number);
    } else {
      // A direct annotation dictionary has no object number to own anything, so what it reaches is
      // put down to the page.
      walker.descend(item, {ObjectRole::PageDrawing, number});
    }
  }
}

void walk_page_tree(Walker& walker, RevisionRoles& out, const CosObject& pages) {
  const auto* root = pages.as_reference();
  if (root == nullptr) return;
  std::vector<std::uint32_t> stack{root->number};
  while (!stack.empty()) {
    const std::uint32_t number = stack.back();
    stack.pop_back();
    // Guards against cycles and against a node listed under two parents: the second arrival is
    // dropped.
    if (!out.page_tree.insert(number).second) continue;
    const ObjectRef node = walker.object(number);
    const CosDictionary* dict = dictionary_of(*node);
    if (dict == nullptr) continue;
    const cos::CosArray* kids = dict->get("Kids") != nullptr ? dict->get("Kids")->as_array() : nullptr;
    // A node with no Kids array is handled as a page even if its Type is missing.
    if (dict->get_name("Type") == "Page" || kids == nullptr) {
      if (walker.mark(number, {ObjectRole::Page, number})) walk_page(walker, out, number, *dict);
      continue;
    }
    if (!walker.mark(number, {ObjectRole::PageTree, number})) continue;
    for (const cos::CosDictEntry& entry : dict->entries()) {
      if (entry.key == "Kids" || entry.key == "Parent" || entry.key == "Count" || entry.key == "Type") continue;
      // Entries such as Resources are inherited by the pages below, so they count as drawing,
      // owned by the node that holds them.
      walker.descend(entry.value, {ObjectRole::PageDrawing, number});
    }
    // Pushed in reverse because the stack pops the last one first: Kids 4 5 6 are pushed as 6 5 4
    // and visited as 4 5 6. Kids of node 4 then go on top of 5, so the page list comes out in page
    // order.
    for (auto kid = kids->rbegin(); kid != kids->rend(); ++kid) {
      if (const auto* ref = kid->as_reference()) stack.push_back(ref->number);
    }
  }
}

struct FieldVisit {
  std::uint32_t number;
  std::uint32_t parent;  // the field that holds the value of a nameless kid; 0 at the top
  // Whether the parent resolved to a signature field; applies when the visited dictionary has no
  // FT.
  bool signature;
};

// Separates fields from the bare widgets below them. If field 10 has a T and kid 11 has none, 11
// is tagged as Field with owner 10 and its value is stored under 10; a kid 12 with its own T gets
// its own state under 12.
void walk_fields(Walker& walker, RevisionRoles& out, const cos::CosArray& top) {
  std::vector<FieldVisit> stack;
  for (auto field = top.rbegin(); field != top.rend(); ++field) {
    if (const auto* ref = field->as_reference()) stack.push_back({ref->number, 0, false});
  }
  // Kept apart from the walker's visited map, whose keys include the holder: a kid listed under
  // two parents would pass there twice, while here the first parent wins.
  std::unordered_set<std::uint32_t> seen;
  while (!stack.empty()) {
    const FieldVisit visit = stack.back();
    stack.pop_back();
    if (!seen.insert(visit.number).second) continue;
    const ObjectRef object = walker.object(visit.number);
    const CosDictionary* dict = dictionary_of(*object);
    if (dict == nullptr) continue;
    const bool signature = dict->contains("FT") ? dict->get_name("FT") == "Sig" : visit.signature;
    // A top-level entry has no field above it to hold its value, so it counts as named even
    // without a T.
    const bool named = visit.parent == 0 || dict->contains("T");
    const std::uint32_t holder = named ? visit.number : visit.parent;
    walker.mark(visit.number, {ObjectRole::Field, holder});
    if (dict->get_name("Subtype") == "Widget") out.widget_fields[visit.number] = holder;
    if (named) {
      // Creates the state even when there is no V, so fields that are still empty are listed as
      // well.
      FieldState& state = out.fields[holder];
      state.signature = signature;
      if (const CosObject* value = dict->get("V")) state.value = *value;
    } else if (const CosObject* value = dict->get("V")) {
      out.fields[holder].value = *value;
    }
    if (const CosObject* value = dict->get("V")) {
      // A signature dictionary has a role of its own and would stop a generic walk; it is tagged
      // here because it is the starting value of the descent.
      walker.descend(*value, {signature ? ObjectRole::SignatureValue : ObjectRole::FieldPart, holder});
    }
    for (const std::string_view key : {"DV", "RV", "Lock", "SV"}) {
      if (const CosObject* part = dict->get(key)) walker.descend(*part, {ObjectRole::FieldPart, holder});
    }
    const CosObject* kids = dict->get("Kids");
    ObjectRef kids_holder;
    const cos::CosArray* list = kids != nullptr ? kids->as_array() : nullptr;
    if (const auto* ref = kids != nullptr ? kids->as_reference() : nullptr) {
      walker.mark(ref->number, {ObjectRole::Field, holder});
      kids_holder = walker.object(ref->number);
      list = kids_holder->as_array();
    }
    if (list == nullptr) continue;
    for (auto kid = list->rbegin(); kid != list->rend(); ++kid) {
      // Passing the holder instead of the visited number lets a chain of nameless kids resolve to
      // the nearest named field above them.
      if (const auto* ref = kid->as_reference()) stack.push_back({ref->number, holder, signature});
    }
  }
}

void walk_acroform(Walker& walker, RevisionRoles& out, const CosObject& entry) {
  ObjectRef holder;
  const CosDictionary* form = entry.as_dictionary();
  if (const auto* ref = entry.as_reference()) {
    walker.mark(ref->number, {ObjectRole::AcroForm, 0});
    holder = walker.object(ref->number);
    form = dictionary_of(*holder);
  }
  if (form == nullptr) return;
  // Cloned because the result outlives the loaded object that the form pointer refers to.
  out.acroform = form->clone();
  for (const cos::CosDictEntry& item : form->entries()) {
    if (item.key == "Fields") continue;
    if (item.key == "CO") {
      // The calculation order only names fields, which the field tree gives their roles; the list
      // itself is the form's.
      if (const auto* ref = item.value.as_reference()) walker.mark(ref->number, {ObjectRole::FormResource, 0});
      continue;
    }
    walker.descend(item.value, {ObjectRole::FormResource, 0});
  }
  const CosObject* fields = form->get("Fields");
  if (fields == nullptr) return;
  // Must stay in scope until walk_fields returns, since the list may point into it.
  ObjectRef fields_holder;
  const cos::CosArray* list = fields->as_array();
  if (const auto* ref = fields->as_reference()) {
    walker.mark(ref->number, {ObjectRole::FieldList, 0});
    fields_holder = walker.object(ref->number);
    list = fields_holder->as_array();
  }
  if (list != nullptr) walk_fields(walker, out, *list);
}

}  // namespace

// A null result means that the walk gave the object no role.
const std::vector<RoleTag>* RevisionRoles::roles_of(std::uint32_t number) const {
  const auto it = roles.find(number);
  return it == roles.end() ? nullptr : &it->second;
}

// The document must be the revision the roles were mapped from, otherwise the reference could
// resolve to another object. A missing V and an explicit null both give false. Any dictionary
// counts; whether the field is of signature type is kept separately in its state.
bool RevisionRoles::field_signed(const CosDocument& document, std::uint32_t field) const {
  const auto it = fields.find(field);
  if (it == fields.end() || it->second.value.kind() == cos::CosKind::Null) return false;
  const ObjectRef value = document.resolve(it->second.value);
  return dictionary_of(*value) != nullptr;
}

bool is_part_role(ObjectRole role) {
  // No default case, so a compiler that checks switches can point out a newly added role. A value
  // outside the enumeration is treated as a part.
  switch (role) {
    case ObjectRole::Catalog:
    case ObjectRole::PageTree:
    case ObjectRole::Page:
    case ObjectRole::AnnotationList:
    case ObjectRole::Annotation:
    case ObjectRole::AcroForm:
    case ObjectRole::FieldList:
    case ObjectRole::Field: return false;
    case ObjectRole::PageDrawing:
    case ObjectRole::AnnotationPart:
    case ObjectRole::FieldPart:
    case ObjectRole::SignatureValue:
    case ObjectRole::FormResource:
    case ObjectRole::Information:
    case ObjectRole::Metadata:
    case ObjectRole::Store:
    case ObjectRole::Extensions:
    case ObjectRole::Structure: return true;
  }
  return true;
}

RevisionRoles map_object_roles(const CosDocument& document) {
  RevisionRoles out;
  Walker walker(document, out);
  const CosDictionary& trailer = document.trailer();
  if (const CosObject* info = trailer.get("Info")) walker.descend(*info, {ObjectRole::Information, 0});
  // Any other trailer entry is a path into the file as well: what it reaches is not only the part
  // that some page or field also draws with.
  for (const cos::CosDictEntry& entry : trailer.entries()) {
    if (entry.key != "Root" && entry.key != "Info") walker.descend(entry.value, {ObjectRole::Structure, 0});
  }
  const CosObject* root = trailer.get("Root");
  // Without an indirect Root the result holds just the roles found from the other trailer entries.
  if (root == nullptr || root->as_reference() == nullptr) return out;
  out.catalog = *root->as_reference();
  walker.mark(out.catalog->number, {ObjectRole::Catalog, 0});
  const ObjectRef catalog = walker.object(out.catalog->number);
  const CosDictionary* dict = dictionary_of(*catalog);
  if (dict == nullptr) return out;
  for (const cos::CosDictEntry& entry : dict->entries()) {
    if (entry.key == "Pages") {
      walk_page_tree(walker, out, entry.value);
    } else if (entry.key == "AcroForm") {
      walk_acroform(walker, out, entry.value);
    } else if (entry.key == "Metadata") {
      walker.descend(entry.value, {ObjectRole::Metadata, 0});
    } else if (entry.key == "DSS") {
      walker.descend(entry.value, {ObjectRole::Store, 0});
    } else if (entry.key == "Extensions") {
      walker.descend(entry.value, {ObjectRole::Extensions, 0});
    } else {
      // Covers entries such as Names, Outlines or StructTreeRoot. The descent stops at pages and
      // annotations they point to, so a bookmark does not lend its role to its target page.
      walker.descend(entry.value, {ObjectRole::Structure, 0});
    }
  }
  return out;
}

}  // namespace quirelet::sign
