#pragma once
// What each object of one revision is for, found by walking from that revision's trailer: the
// catalog, the page tree, what a page's drawing reaches, annotations and what they draw with,
// the form's fields and values, the information dictionary, metadata, the security store, the
// developer extensions the catalog declares and whatever else the catalog or the trailer holds.
// Changes after signing are judged by these roles, never by the keys a changed object carries.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::sign {

enum class ObjectRole : std::uint8_t {
  Catalog,
  PageTree,
  Page,
  PageDrawing,     // owner: the page or page-tree node whose drawing reaches it
  AnnotationList,  // owner: the page whose /Annots array it is
  Annotation,      // owner: the annotation itself
  AnnotationPart,  // owner: the annotation that draws with it
  AcroForm,
  FieldList,
  Field,           // owner: the field itself
  FieldPart,       // owner: the field whose value holds it
  SignatureValue,  // owner: the signature field whose value it is
  FormResource,
  Information,
  Metadata,
  Store,
  Extensions,
  Structure,
};

// Roles of what a page, an annotation, a field or the document holds, as opposed to the things
// themselves: overwriting such an object is judged by who holds it.
[[nodiscard]] bool is_part_role(ObjectRole role);

struct RoleTag {
  ObjectRole role;
  std::uint32_t owner = 0;
  friend bool operator==(const RoleTag&, const RoleTag&) = default;
};

// A field that holds a value: its own or inherited /FT is /Sig, and its /V entry as written.
struct FieldState {
  bool signature = false;
  cos::CosObject value;
};

struct RevisionRoles {
  std::unordered_map<std::uint32_t, std::vector<RoleTag>> roles;
  std::optional<cos::ObjectId> catalog;
  std::vector<std::uint32_t> pages;                                // page order
  std::unordered_set<std::uint32_t> page_tree;                     // pages and page-tree nodes
  std::unordered_map<std::uint32_t, cos::CosArray> annotations;    // page -> its /Annots entries
  std::unordered_map<std::uint32_t, std::uint32_t> widget_fields;  // widget -> field holding its value
  std::unordered_map<std::uint32_t, FieldState> fields;
  std::optional<cos::CosDictionary> acroform;
  // Parts that more than one annotation or field draws with or holds.
  std::unordered_set<std::uint32_t> shared;
  // False when the walk stopped at its budget: objects it did not reach may still matter.
  bool complete = true;

  [[nodiscard]] const std::vector<RoleTag>* roles_of(std::uint32_t number) const;
  // The field's value is a signature dictionary.
  [[nodiscard]] bool field_signed(const cos::CosDocument& document, std::uint32_t field) const;
};

[[nodiscard]] RevisionRoles map_object_roles(const cos::CosDocument& document);

}  // namespace quirelet::sign
