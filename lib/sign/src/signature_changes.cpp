// What changed after signing. Every object of the current document that differs from the signed
// revision is judged by what it is for in either revision, reached from each one's trailer:
// whatever a page's drawing reaches is page content whatever keys it carries, a signed field
// never changes, an object overwritten in place answers to everything that reaches it, and only
// the entries that filling a field or signing an empty signature field writes count as form fill
// or signature. A certification's permission level narrows the permitted categories.
// Judging by role rather than by the keys an object happens to carry is deliberate: a key-based
// reading would let a page's fonts or content, rewritten under an object that also holds an
// Info-like key such as /Producer, pass as an allowed metadata change.
#include "quirelet/sign/signature_changes.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "change_roles.hpp"
#include "developer_extensions.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"

namespace quirelet::sign {
namespace {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectRef;

constexpr std::string_view kSignature = "signature";
constexpr std::string_view kFormFill = "form fill";
constexpr std::string_view kComments = "comments";
constexpr std::string_view kMetadata = "metadata";
constexpr std::string_view kStore = "document security store";
constexpr std::string_view kLinks = "links";
constexpr std::string_view kPageContent = "page content";
constexpr std::string_view kPagesAddedOrRemoved = "pages added or removed";
constexpr std::string_view kStructure = "document structure";
constexpr std::string_view kOther = "other changes";

using Categories = std::vector<std::string_view>;

void add_once(Categories& list, std::string_view name) {
  if (std::ranges::find(list, name) == list.end()) list.push_back(name);
}

// Equal entries apart from `ignored`, whatever their order.
bool same_entries_except(const CosDictionary& a, const CosDictionary& b,
                         std::initializer_list<std::string_view> ignored) {
  const auto kept = [&](const CosDictionary& dict) {
    std::vector<const cos::CosDictEntry*> entries;
    for (const cos::CosDictEntry& entry : dict.entries()) {
      if (std::ranges::find(ignored, std::string_view(entry.key)) == ignored.end()) entries.push_back(&entry);
    }
    std::ranges::stable_sort(entries, {}, &cos::CosDictEntry::key);
    return entries;
  };
  const auto left = kept(a);
  const auto right = kept(b);
  return std::ranges::equal(left, right, [](const cos::CosDictEntry* x, const cos::CosDictEntry* y) {
    return x->key == y->key && x->value == y->value;
  });
}

// What signing a field may write into the field or its widget beside the value: the appearance,
// the appearance characteristics and default appearance it is drawn from, and the annotation
// flags (within `kSigningFlags`).
const std::initializer_list<std::string_view> kSigningEntries = {"V", "AP", "AS", "DA", "MK", "F"};
const std::initializer_list<std::string_view> kFillingEntries = {"V", "AP", "AS"};

// Annotation flags a signer may set or clear on the widget it signs: Print, ReadOnly, Locked and
// LockedContents, whether the signature prints and how far it is locked. Hiding the widget, or
// changing how it scales or turns with the page, reaches beyond the new appearance.
constexpr std::int64_t kSigningFlags = 4 | 64 | 128 | 512;

bool entry_differs(const CosDictionary& a, const CosDictionary& b, std::string_view key) {
  const CosObject* x = a.get(key);
  const CosObject* y = b.get(key);
  if ((x == nullptr) != (y == nullptr)) return true;
  return x != nullptr && !(*x == *y);
}

bool only_signing_flags_differ(const CosDictionary& before, const CosDictionary& after) {
  if (!entry_differs(before, after, "F")) return true;
  const auto flags = [](const CosDictionary& dict) {
    return dict.contains("F") ? dict.get_integer("F") : std::optional<std::int64_t>{0};
  };
  const auto old_flags = flags(before);
  const auto new_flags = flags(after);
  return old_flags && new_flags && ((*old_flags ^ *new_flags) & ~kSigningFlags) == 0;
}

// A field or widget rewritten by the update kept every entry but those that signing it, or
// filling it, writes.
bool writes_only_what_it_may(const CosDictionary& before, const CosDictionary& after, bool signing) {
  if (!signing) return same_entries_except(before, after, kFillingEntries);
  return same_entries_except(before, after, kSigningEntries) && only_signing_flags_differ(before, after);
}

// Membership in an array of annotations or fields: references through a hash set, the rare
// direct elements by comparison, so that a page with many thousands of annotations costs a pass.
class Members {
 public:
  explicit Members(const cos::CosArray& items) {
    for (const CosObject& item : items) {
      if (const auto* ref = item.as_reference()) {
        references_.insert(*ref);
      } else {
        direct_.push_back(&item);
      }
    }
  }
  [[nodiscard]] bool has(const CosObject& item) const {
    if (const auto* ref = item.as_reference()) return references_.contains(*ref);
    return std::ranges::any_of(direct_, [&](const CosObject* kept) { return *kept == item; });
  }
  // Direct elements on both sides are compared pairwise; past this many the lists are only
  // compared whole.
  [[nodiscard]] bool comparable(const Members& other) const {
    return direct_.size() * other.direct_.size() <= kPairLimit;
  }

 private:
  static constexpr std::size_t kPairLimit = 1'000'000;
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> references_;
  std::vector<const CosObject*> direct_;
};

struct Revision {
  const CosDocument& document;
  const RevisionRoles& roles;
};

class Judge {
 public:
  Judge(Revision then, Revision now, const std::unordered_set<std::uint32_t>& store)
      : then_(then), now_(now), store_(store), pages_differ_(then.roles.pages != now.roles.pages) {
    signs_a_field_ =
        std::ranges::any_of(now_.roles.fields, [&](const auto& field) { return newly_signed(field.first); });
  }

  void judge(std::uint32_t number, const ObjectRef& current, const CosObject* old, Categories& out) const {
    const std::vector<RoleTag>* old_roles = then_.roles.roles_of(number);
    const std::vector<RoleTag>* new_roles = now_.roles.roles_of(number);
    if (old_roles == nullptr && new_roles == nullptr) {
      // Nothing reaches it on either side, so it cannot show; unless a walk gave up early. A
      // dictionary that no rule of keys claims is no form fill when new, nor another change when
      // rewritten: calling it either would refuse a certified document over bytes no reader draws.
      if (old != nullptr && !(then_.roles.complete && now_.roles.complete)) add_once(out, kOther);
      return;
    }
    // Rewritten in place, it changes what every holder showed; no one holder's permission covers
    // the others.
    if (old != nullptr && held_differently(old_roles, new_roles)) add_once(out, kOther);
    const Context context{number, current.get(), old};
    for (const auto* side : {old_roles, new_roles}) {
      if (side == nullptr) continue;
      for (const RoleTag& tag : *side) add_once(out, judge_role(context, tag, side == old_roles));
    }
    if (old != nullptr && is_form_object(old_roles, new_roles) && trades_shared_object(*old, *current)) {
      add_once(out, kOther);
    }
  }

  // Categories that follow from the trailer itself rather than from one object.
  void judge_trailer(Categories& out) const {
    if (then_.roles.catalog != now_.roles.catalog) add_once(out, kStructure);
  }

 private:
  struct Context {
    std::uint32_t number;
    const CosObject* current;
    const CosObject* old;  // null when the object is new
  };

  static bool is_form_object(const std::vector<RoleTag>* old_roles, const std::vector<RoleTag>* new_roles) {
    return std::ranges::any_of(std::array{old_roles, new_roles}, [](const std::vector<RoleTag>* side) {
      return side != nullptr && std::ranges::any_of(*side, [](const RoleTag& tag) {
               return tag.role == ObjectRole::Annotation || tag.role == ObjectRole::Field;
             });
    });
  }

  // A field or widget rewritten to name another appearance or value lets go of what it named, or
  // takes up what was already there. When something other than annotations and fields also
  // reaches that object, in either revision, the field no longer shows what that path shows, or
  // the path now shows what the field drew: the update reaches beyond the field.
  bool trades_shared_object(const CosObject& old, const CosObject& current) const {
    const CosDictionary* before = dictionary_of(old);
    const CosDictionary* after = dictionary_of(current);
    if (before == nullptr || after == nullptr) return false;
    return std::ranges::any_of(kSigningEntries, [&](std::string_view key) {
      if (!entry_differs(*before, *after, key)) return false;
      return std::ranges::any_of(std::array{before->get(key), after->get(key)}, [&](const CosObject* value) {
        return value != nullptr && names_object_held_elsewhere(*value);
      });
    });
  }

  // Follows direct arrays and dictionaries only: the objects `value` names itself.
  bool names_object_held_elsewhere(const CosObject& value) const {
    std::vector<const CosObject*> stack{&value};
    while (!stack.empty()) {
      const CosObject* item = stack.back();
      stack.pop_back();
      if (const auto* ref = item->as_reference()) {
        if (held_outside_form(ref->number)) return true;
      } else if (const auto* array = item->as_array()) {
        for (const CosObject& element : *array) stack.push_back(&element);
      } else if (const CosDictionary* dict = item->as_dictionary()) {
        for (const cos::CosDictEntry& entry : dict->entries()) stack.push_back(&entry.value);
      }
    }
    return false;
  }

  // An object of the signed revision that either revision reaches other than as what annotations
  // and fields draw with or hold. New objects held nothing that was signed.
  bool held_outside_form(std::uint32_t number) const {
    if (then_.roles.roles_of(number) == nullptr) return false;
    return std::ranges::any_of(std::array{&then_.roles, &now_.roles}, [&](const RevisionRoles* side) {
      const std::vector<RoleTag>* tags = side->roles_of(number);
      return tags != nullptr && std::ranges::any_of(*tags, [](const RoleTag& tag) {
               return tag.role != ObjectRole::AnnotationPart && tag.role != ObjectRole::FieldPart;
             });
    });
  }

  // Reached as a part of one thing and also through another path, in either revision.
  static bool held_differently(const std::vector<RoleTag>* old_roles, const std::vector<RoleTag>* new_roles) {
    std::vector<RoleTag> tags;
    for (const auto* side : {old_roles, new_roles}) {
      if (side == nullptr) continue;
      for (const RoleTag& tag : *side) {
        if (std::ranges::find(tags, tag) == tags.end()) tags.push_back(tag);
      }
    }
    return tags.size() > 1 && std::ranges::any_of(tags, [](const RoleTag& tag) { return is_part_role(tag.role); });
  }

  std::string_view judge_role(const Context& c, RoleTag tag, bool from_signed) const {
    switch (tag.role) {
      case ObjectRole::Catalog: return judge_catalog(c);
      case ObjectRole::PageTree: return judge_page_tree(c);
      case ObjectRole::Page: return judge_page(c);
      case ObjectRole::PageDrawing:
        return from_signed || then_.roles.page_tree.contains(tag.owner) ? kPageContent : kPagesAddedOrRemoved;
      // An /Annots array held as an object of its own is still the page's list: a note added to
      // it is commenting, and a later signature's widget a signature, as for a direct array.
      // Judging the array object apart would refuse those only for where the list is written.
      case ObjectRole::AnnotationList: return judge_annotation_list(tag.owner);
      case ObjectRole::Annotation: return judge_annotation(tag.owner);
      case ObjectRole::AnnotationPart:
        // Changing what several annotations draw with changes them all, signed widgets included.
        if (c.old != nullptr && (then_.roles.shared.contains(c.number) || now_.roles.shared.contains(c.number))) {
          return kOther;
        }
        return judge_annotation(tag.owner);
      case ObjectRole::AcroForm: return judge_form(then_.roles.acroform, now_.roles.acroform);
      case ObjectRole::FieldList: return judge_field_list();
      case ObjectRole::Field: return judge_field(c, tag.owner);
      case ObjectRole::FieldPart:
        return value_changed(tag.owner) && !now_.roles.shared.contains(c.number) ? kFormFill : kOther;
      case ObjectRole::SignatureValue: return newly_signed(tag.owner) ? kSignature : kOther;
      case ObjectRole::FormResource:
        // A font a new signature appearance draws with joins the form's resources.
        return c.old == nullptr && signs_a_field_ ? kSignature : kFormFill;
      case ObjectRole::Information:
      case ObjectRole::Metadata: return kMetadata;
      case ObjectRole::Store:
        if (store_.contains(c.number)) return kStore;
        return c.old == nullptr && c.current->as_stream() != nullptr ? kStore : kOther;
      case ObjectRole::Extensions: return judge_extensions();
      case ObjectRole::Structure: return c.old == nullptr ? std::string_view{} : kOther;
    }
    return kOther;
  }

  // Catalog: same object on both sides, differing only in the entries the categories name.
  std::string_view judge_catalog(const Context& c) const {
    if (then_.roles.catalog != now_.roles.catalog || c.old == nullptr) return kStructure;
    const CosDictionary* before = dictionary_of(*c.old);
    const CosDictionary* after = dictionary_of(*c.current);
    if (before == nullptr || after == nullptr) return kStructure;
    if (!same_entries_except(*before, *after, {"AcroForm", "DSS", "Metadata", "Perms", "Extensions", "Version"})) {
      return kStructure;
    }
    Categories found;
    if (entry_differs(*before, *after, "Extensions")) add_once(found, judge_extensions());
    if (entry_differs(*before, *after, "Version")) {
      // The version the declared extensions build on.
      const CosObject* version = after->get("Version");
      add_once(found, version == nullptr || version->as_name() != nullptr ? kFormFill : kStructure);
    }
    if (entry_differs(*before, *after, "AcroForm") && !same_reference(*before, *after, "AcroForm")) {
      add_once(found, judge_form(then_.roles.acroform, now_.roles.acroform));
    }
    if (entry_differs(*before, *after, "DSS")) {
      const CosObject* store = after->get("DSS");
      const bool accepted =
          store != nullptr && store->as_reference() != nullptr && store_.contains(store->as_reference()->number);
      add_once(found, accepted ? kStore : kOther);
    }
    if (entry_differs(*before, *after, "Metadata")) add_once(found, kMetadata);
    if (entry_differs(*before, *after, "Perms")) add_once(found, judge_permissions(*before, *after));
    return worst(found);
  }

  // A later signature may certify: /Perms gains or changes only /DocMDP, naming that signature's
  // new dictionary. Anything else in the permissions belongs to the document.
  std::string_view judge_permissions(const CosDictionary& before, const CosDictionary& after) const {
    const CosDictionary empty;
    const auto perms_of = [&](const Revision& side, const CosDictionary& catalog, ObjectRef& holder) {
      const CosObject* entry = catalog.get("Perms");
      if (entry == nullptr) return &empty;
      holder = side.document.resolve(*entry);
      const CosDictionary* dict = dictionary_of(*holder);
      return dict != nullptr ? dict : &empty;
    };
    ObjectRef old_holder;
    ObjectRef new_holder;
    const CosDictionary* old_perms = perms_of(then_, before, old_holder);
    const CosDictionary* new_perms = perms_of(now_, after, new_holder);
    if (!same_entries_except(*old_perms, *new_perms, {"DocMDP"})) return kStructure;
    if (!entry_differs(*old_perms, *new_perms, "DocMDP")) return {};
    const auto value = new_perms->get_reference("DocMDP");
    const std::vector<RoleTag>* roles = value ? now_.roles.roles_of(value->number) : nullptr;
    if (roles == nullptr) return kStructure;
    const bool names_new_signature = std::ranges::any_of(*roles, [&](const RoleTag& tag) {
      return tag.role == ObjectRole::SignatureValue && newly_signed(tag.owner) &&
             then_.roles.roles_of(value->number) == nullptr;
    });
    return names_new_signature ? kSignature : kStructure;
  }

  // The extensions the current catalog declares, taken whole: permitted as a form fill is when
  // they declare nothing but extension levels. A declaration changes nothing the file shows, and
  // a later signer declares the one its signature algorithm needs; taking it for a change of the
  // document's structure would make every such second signature break the first.
  std::string_view judge_extensions() const {
    const ObjectRef catalog = now_.roles.catalog ? now_.document.get_object(now_.roles.catalog->number) : ObjectRef{};
    const CosDictionary* dict = catalog ? dictionary_of(*catalog) : nullptr;
    const CosObject* extensions = dict != nullptr ? dict->get("Extensions") : nullptr;
    if (extensions == nullptr) return kFormFill;
    return well_formed_extensions(now_.document, *extensions) ? kFormFill : kOther;
  }

  static bool same_reference(const CosDictionary& a, const CosDictionary& b, std::string_view key) {
    const auto x = a.get_reference(key);
    return x && x == b.get_reference(key);
  }

  // One object can carry several findings; the first one that is never permitted stands for it.
  static std::string_view worst(const Categories& found) {
    for (const std::string_view name : found) {
      if (name != kSignature && name != kFormFill && name != kComments && name != kMetadata && name != kStore) {
        return name;
      }
    }
    for (const std::string_view name : {kComments, kFormFill, kSignature, kStore, kMetadata}) {
      if (std::ranges::find(found, name) != found.end()) return name;
    }
    return {};
  }

  std::string_view judge_page_tree(const Context& c) const {
    if (pages_differ_) return kPagesAddedOrRemoved;
    const CosDictionary* before = c.old != nullptr ? dictionary_of(*c.old) : nullptr;
    const CosDictionary* after = dictionary_of(*c.current);
    if (before == nullptr || after == nullptr) return kStructure;
    // Inherited attributes draw on every page below.
    return same_entries_except(*before, *after, {"Kids", "Count", "Parent"}) ? kStructure : kPageContent;
  }

  std::string_view judge_page(const Context& c) const {
    if (!then_.roles.page_tree.contains(c.number) || !now_.roles.page_tree.contains(c.number)) {
      return kPagesAddedOrRemoved;
    }
    const CosDictionary* before = c.old != nullptr ? dictionary_of(*c.old) : nullptr;
    const CosDictionary* after = dictionary_of(*c.current);
    if (before == nullptr || after == nullptr) return kPageContent;
    if (!same_entries_except(*before, *after, {"Annots"})) return kPageContent;
    return judge_annotation_list(c.number);
  }

  static const cos::CosArray& annotations_of(const RevisionRoles& roles, std::uint32_t page) {
    static const cos::CosArray kNone;
    const auto it = roles.annotations.find(page);
    return it == roles.annotations.end() ? kNone : it->second;
  }

  std::optional<std::string_view> subtype_of(const Revision& side, const CosObject& item) const {
    const ObjectRef resolved = side.document.resolve(item);
    const CosDictionary* dict = dictionary_of(*resolved);
    if (dict == nullptr) return std::nullopt;
    return dict->get_name("Subtype");
  }

  // The annotations a page gained, lost or reordered.
  std::string_view judge_annotation_list(std::uint32_t page) const {
    const cos::CosArray& before = annotations_of(then_.roles, page);
    const cos::CosArray& after = annotations_of(now_.roles, page);
    const Members old_members(before);
    const Members new_members(after);
    if (!old_members.comparable(new_members)) return before == after ? std::string_view{} : kOther;
    Categories found;
    for (const CosObject& item : after) {
      if (old_members.has(item)) continue;
      const auto subtype = subtype_of(now_, item);
      if (subtype == "Link") {
        add_once(found, kLinks);
      } else if (subtype == "Widget") {
        const auto* ref = item.as_reference();
        add_once(found, ref != nullptr && added_field_is_signature(widget_field(ref->number)) ? kSignature : kOther);
      } else {
        add_once(found, kComments);
      }
    }
    // Taking annotations off a page, of whatever kind, is commenting: the page shows less of what
    // was laid over it and nothing new, and a signed value stays with its field.
    if (found.empty() && before != after) add_once(found, kComments);
    return worst(found);
  }

  std::optional<std::uint32_t> widget_field(std::uint32_t widget) const {
    for (const RevisionRoles* roles : {&now_.roles, &then_.roles}) {
      const auto it = roles->widget_fields.find(widget);
      if (it != roles->widget_fields.end()) return it->second;
    }
    return std::nullopt;
  }

  std::string_view judge_annotation(std::uint32_t annotation) const {
    const auto subtype_in = [&](const Revision& side) -> std::optional<std::string_view> {
      const ObjectRef object = side.document.get_object(annotation);
      const CosDictionary* dict = dictionary_of(*object);
      if (dict == nullptr) return std::nullopt;
      return dict->get_name("Subtype");
    };
    const auto before = subtype_in(then_);
    const auto after = subtype_in(now_);
    if (before == "Link" || after == "Link") return kLinks;
    if (before == "Widget" || after == "Widget") return judge_widget(annotation);
    return kComments;
  }

  // A widget may gain a new appearance when its field's value changed, or when its empty
  // signature field is being signed; its place and everything else stay.
  std::string_view judge_widget(std::uint32_t widget) const {
    const auto field = widget_field(widget);
    if (!field || then_.roles.field_signed(then_.document, *field)) return kOther;
    const ObjectRef before = then_.document.get_object(widget);
    const ObjectRef after = now_.document.get_object(widget);
    const CosDictionary* old_dict = dictionary_of(*before);
    const CosDictionary* new_dict = dictionary_of(*after);
    const bool signing = newly_signed(*field);
    if (old_dict != nullptr && new_dict != nullptr && !writes_only_what_it_may(*old_dict, *new_dict, signing)) {
      return kOther;
    }
    if (signing) return kSignature;
    return value_changed(*field) ? kFormFill : kOther;
  }

  // A signature field that held no signature in the signed revision holds one now.
  bool newly_signed(std::uint32_t field) const {
    const auto state = now_.roles.fields.find(field);
    if (state == now_.roles.fields.end() || !state->second.signature) return false;
    return !then_.roles.field_signed(then_.document, field) && now_.roles.field_signed(now_.document, field);
  }

  bool added_field_is_signature(std::optional<std::uint32_t> field) const { return field && newly_signed(*field); }

  bool value_changed(std::uint32_t field) const {
    const auto before = then_.roles.fields.find(field);
    const auto after = now_.roles.fields.find(field);
    if (before == then_.roles.fields.end() || after == now_.roles.fields.end()) return false;
    const CosObject& old_value = before->second.value;
    const CosObject& new_value = after->second.value;
    if (!(old_value == new_value)) return true;
    const auto* ref = old_value.as_reference();
    return ref != nullptr && !(*then_.document.get_object(ref->number) == *now_.document.get_object(ref->number));
  }

  std::string_view judge_field(const Context& c, std::uint32_t field) const {
    if (then_.roles.field_signed(then_.document, field)) return kOther;
    const CosDictionary* before = c.old != nullptr ? dictionary_of(*c.old) : nullptr;
    const CosDictionary* after = dictionary_of(*c.current);
    if (c.old == nullptr) return added_field_is_signature(field) ? kSignature : kOther;
    if (before == nullptr || after == nullptr) return kOther;
    const bool signing = newly_signed(field);
    if (!writes_only_what_it_may(*before, *after, signing)) return kOther;
    if (signing) return kSignature;
    return value_changed(field) ? kFormFill : kOther;
  }

  static cos::CosArray field_entries(const Revision& side) {
    if (!side.roles.acroform) return {};
    const CosObject* fields = side.roles.acroform->get("Fields");
    if (fields == nullptr) return {};
    const ObjectRef resolved = side.document.resolve(*fields);
    return resolved->as_array() != nullptr ? *resolved->as_array() : cos::CosArray{};
  }

  std::string_view judge_field_list() const {
    const cos::CosArray before = field_entries(then_);
    const cos::CosArray after = field_entries(now_);
    const Members old_members(before);
    const Members new_members(after);
    if (!old_members.comparable(new_members)) return before == after ? std::string_view{} : kOther;
    Categories found;
    for (const CosObject& item : after) {
      if (old_members.has(item)) continue;
      const auto* ref = item.as_reference();
      add_once(found, ref != nullptr && added_field_is_signature(ref->number) ? kSignature : kOther);
    }
    for (const CosObject& item : before) {
      if (!new_members.has(item)) add_once(found, kOther);
    }
    if (found.empty() && before != after) add_once(found, kFormFill);
    return worst(found);
  }

  // The form dictionary: signing sets /SigFlags and adds its field, filling may bring fonts
  // and appearance settings; anything else changes the form itself.
  std::string_view judge_form(const std::optional<CosDictionary>& before,
                              const std::optional<CosDictionary>& after) const {
    const CosDictionary empty;
    const CosDictionary& old_form = before ? *before : empty;
    const CosDictionary& new_form = after ? *after : empty;
    Categories found;
    if (!same_entries_except(old_form, new_form, {"Fields", "SigFlags", "DR", "DA", "NeedAppearances", "XFA"})) {
      add_once(found, kOther);
    }
    if (entry_differs(old_form, new_form, "SigFlags")) add_once(found, kSignature);
    if (entry_differs(old_form, new_form, "DR")) {
      add_once(found, signs_a_field_ && resources_only_grew(old_form, new_form) ? kSignature : kFormFill);
    }
    for (const std::string_view key : {"DA", "NeedAppearances", "XFA"}) {
      if (entry_differs(old_form, new_form, key)) add_once(found, kFormFill);
    }
    if (entry_differs(old_form, new_form, "Fields") && !same_reference(old_form, new_form, "Fields")) {
      add_once(found, judge_field_list());
    }
    return worst(found);
  }

  // The form's default resources kept everything they held, each kind of resource (fonts,
  // encodings, ...) only gaining names: what the fields were drawn with reads the same.
  bool resources_only_grew(const CosDictionary& old_form, const CosDictionary& new_form) const {
    const CosObject* old_entry = old_form.get("DR");
    const CosObject* new_entry = new_form.get("DR");
    if (old_entry == nullptr || new_entry == nullptr) return old_entry == nullptr;
    const ObjectRef old_resources = then_.document.resolve(*old_entry);
    const ObjectRef new_resources = now_.document.resolve(*new_entry);
    const CosDictionary* before = old_resources->as_dictionary();
    const CosDictionary* after = new_resources->as_dictionary();
    if (before == nullptr || after == nullptr) return false;
    return std::ranges::all_of(before->entries(), [&](const cos::CosDictEntry& kind) {
      const CosObject* now_kind = after->get(kind.key);
      if (now_kind == nullptr) return false;
      if (*now_kind == kind.value) return true;
      const ObjectRef old_names = then_.document.resolve(kind.value);
      const ObjectRef new_names = now_.document.resolve(*now_kind);
      const CosDictionary* old_dict = old_names->as_dictionary();
      const CosDictionary* new_dict = new_names->as_dictionary();
      return old_dict != nullptr && new_dict != nullptr &&
             std::ranges::all_of(old_dict->entries(), [&](const cos::CosDictEntry& name) {
               const CosObject* kept = new_dict->get(name.key);
               return kept != nullptr && *kept == name.value;
             });
    });
  }

  Revision then_;
  Revision now_;
  const std::unordered_set<std::uint32_t>& store_;
  bool pages_differ_;
  bool signs_a_field_ = false;
};

bool always_permitted(std::string_view category) {
  return category == kSignature || category == kFormFill || category == kComments || category == kMetadata ||
         category == kStore;
}

bool same_entry(const cos::XrefIndex& a, const cos::XrefIndex& b, std::uint32_t number) {
  const auto left = a.find(number);
  const auto right = b.find(number);
  if (left == a.end() && right == b.end()) return true;
  if (left == a.end() || right == b.end()) return false;
  if (left->second.index() != right->second.index()) return false;
  if (const auto* free = std::get_if<cos::XrefFree>(&left->second)) {
    return free->generation == std::get<cos::XrefFree>(right->second).generation;
  }
  return left->second == right->second;
}

// Unchanged without loading anything: the same place in both indexes and no edit since.
bool same_location(const CosDocument& current, const CosDocument& signed_revision, std::uint32_t number) {
  const auto now = current.xref().find(number);
  const auto then = signed_revision.xref().find(number);
  if (now == current.xref().end() || then == signed_revision.xref().end()) return false;
  if (const auto* a = std::get_if<cos::XrefInFile>(&now->second)) {
    const auto* b = std::get_if<cos::XrefInFile>(&then->second);
    return b != nullptr && a->offset == b->offset && a->generation == b->generation;
  }
  if (const auto* a = std::get_if<cos::XrefCompressed>(&now->second)) {
    const auto* b = std::get_if<cos::XrefCompressed>(&then->second);
    return b != nullptr && *a == *b && !current.changes().contains(a->stream_number) &&
           same_entry(current.xref(), signed_revision.xref(), a->stream_number);
  }
  return false;
}

}  // namespace

ChangeVerdict classify_changes(const CosDocument& current, std::optional<CosDocument> signed_revision, bool certified,
                               std::uint8_t permission) {
  if (!signed_revision) return {ChangeVerdict::Kind::NotPermitted, {"the signed version could not be read"}};
  const CosDocument& old_document = *signed_revision;
  struct Changed {
    std::uint32_t number;
    ObjectRef now;
    ObjectRef then;  // null for a new object
  };
  std::vector<Changed> changed;
  for (const std::uint32_t number : current.object_numbers()) {
    if (!current.changes().contains(number) && same_location(current, old_document, number)) continue;
    ObjectRef now = current.get_object(number);
    auto then = old_document.load_object(number);
    const bool is_new = !then || (*then)->kind() == cos::CosKind::Null;
    if (!is_new && **then == *now) continue;
    changed.push_back({number, std::move(now), is_new ? nullptr : std::move(*then)});
  }

  Categories found;
  const bool same_root = current.trailer().get("Root") != nullptr && old_document.trailer().get("Root") != nullptr &&
                         *current.trailer().get("Root") == *old_document.trailer().get("Root");
  // Both revisions are walked only when something differs: a file that was merely appended to
  // (a mail footer after %%EOF, an update restating objects) costs no walk.
  if (!changed.empty() || !same_root) {
    const RevisionRoles old_roles = map_object_roles(old_document);
    const RevisionRoles new_roles = map_object_roles(current);
    const auto store_numbers = accepted_store_numbers(current, old_document);
    const Judge judge({old_document, old_roles}, {current, new_roles}, store_numbers);
    judge.judge_trailer(found);
    for (const Changed& item : changed) judge.judge(item.number, item.now, item.then.get(), found);
  }

  const bool comments_locked = certified && permission != 3;
  const bool form_fill_locked = certified && permission != 2 && permission != 3;

  std::vector<std::string> permitted;
  std::vector<std::string> not_permitted;
  for (const std::string_view category : found) {
    if (category.empty()) continue;
    const bool allowed = always_permitted(category) && !(comments_locked && category == kComments) &&
                         !(form_fill_locked && category == kFormFill);
    (allowed ? permitted : not_permitted).emplace_back(category);
  }
  if (!not_permitted.empty()) return {ChangeVerdict::Kind::NotPermitted, std::move(not_permitted)};
  return {ChangeVerdict::Kind::Permitted, std::move(permitted)};
}

}  // namespace quirelet::sign
