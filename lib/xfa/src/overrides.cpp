/*
 * Sets stored presence and access on template nodes, and links the SOM paths kept in a document's
 * fields to their full field names. The template walk builds each node's path from its parent's
 * and looks it up in the override maps, changing nodes in place. The field walk goes down through
 * Kids, joining partial names with dots, and adds to a map the caller shares between top-level
 * fields. Both walks stop at the same depth limit. A small helper words the number of changes for
 * display.
 */
#include "quirelet/xfa/overrides.hpp"

#include <algorithm>

#include "cos_access.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

constexpr std::size_t kMaxOverrideDepth = 64;
// Tested on entry to each field, before its own name is added.
constexpr std::size_t kMaxSomNames = 100000;

// Matches exactly, including case. Any other word, even an unknown one, opens the field.
XfaAccess access_word(std::string_view word) {
  if (word == "readOnly") return XfaAccess::ReadOnly;
  if (word == "protected") return XfaAccess::Protected;
  if (word == "nonInteractive") return XfaAccess::NonInteractive;
  return XfaAccess::Open;
}

// The step name a node takes in SOM paths: its name, or the default word of its kind.
std::optional<std::string> step_name(const XfaNode& node) {
  if (node.common().name) return node.common().name;
  if (node.kind() == XfaNode::Field) return "field";
  if (node.kind() == XfaNode::ExclGroup) return "group";
  return std::nullopt;
}

// Needs the exact path. Without an entry the node keeps the presence its template gave it.
void override_presence(XfaNodeCommon& common, const std::string& path, const XfaOverrides& overrides) {
  if (const auto found = overrides.presence.find(path); found != overrides.presence.end())
    common.presence = parse_presence(found->second);
}

// Numbers the members within their own group, independent of fields outside it. Two members named
// "a" become a[0] and a[1], while unnamed ones all share field[0], the same rule as for nodes
// outside groups.
void visit_group_members(XfaExclGroup& group, const std::string& path, const XfaOverrides& overrides) {
  std::unordered_map<std::string, std::uint64_t> seen;
  for (XfaField& member : group.fields) {
    const std::string name = member.common.name.value_or("field");
    const std::uint64_t index = member.common.name ? seen[name]++ : 0;
    override_presence(member.common, som_child_path(path, &name, index), overrides);
  }
}

// Walks one field and its descendants depth first. The ancestors list holds only the current
// branch, so an object reached from two different branches is visited under both, while a loop
// back to itself is cut.
void collect(const cos::CosDocument& document, std::uint32_t number, std::string_view parent_name, FieldSomMap& map,
             std::size_t depth, std::vector<std::uint32_t>& ancestors) {
  if (depth > kMaxOverrideDepth || map.size() > kMaxSomNames) return;
  // A Kids array that leads back to an ancestor would multiply the visits level by level.
  if (std::find(ancestors.begin(), ancestors.end(), number) != ancestors.end()) return;
  const cos::ObjectRef object = document.get_object(number);
  const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
  if (dict == nullptr) return;
  const auto partial = detail::text_of(*detail::resolve_entry(document, *dict, "T"));
  std::string full_name(parent_name);
  // With parent "form" and T "city" the name is "form.city", and at the top level just "city". A
  // kid without T, usually a mere widget, passes its parent's name on unchanged.
  if (partial) full_name = parent_name.empty() ? *partial : full_name + "." + *partial;
  // Only an object with its own T can be mapped. If two fields carry the same SOM path, the one
  // visited later wins.
  if (partial)
    if (auto som = detail::text_of(*detail::resolve_entry(document, *dict, "QZSom")))
      map.insert_or_assign(std::move(*som), full_name);
  const detail::Held kids = detail::resolve_entry(document, *dict, "Kids");
  const cos::CosArray* array = kids->as_array();
  if (array == nullptr) return;
  ancestors.push_back(number);
  for (const cos::CosObject& kid : *array)
    if (const cos::ObjectId* ref = kid.as_reference())
      collect(document, ref->number, full_name, map, depth + 1, ancestors);
  ancestors.pop_back();
}

}  // namespace

// Parent "a[0]", name "b" and index 2 give "a[0].b[2]"; with an empty parent the dot is left out.
// Without a name the parent's path comes back as it is, so an unnamed container adds no step to
// the paths of its children.
std::string som_child_path(std::string_view parent, const std::string* name, std::uint64_t index) {
  if (name == nullptr) return std::string(parent);
  std::string path(parent);
  if (!path.empty()) path += '.';
  return path + *name + "[" + std::to_string(index) + "]";
}

void apply_xfa_overrides(std::vector<XfaNode>& nodes, std::string_view parent_path, const XfaOverrides& overrides,
                         std::size_t depth) {
  if (depth > kMaxOverrideDepth) return;
  // Names are counted afresh for each list of siblings, in template order. The index of a node
  // therefore depends on the same-named nodes before it, and reordering or removing them changes
  // which override it gets.
  std::unordered_map<std::string, std::uint64_t> seen;
  for (XfaNode& node : nodes) {
    const auto name = step_name(node);
    // Only named nodes count towards the index: an unnamed field or group stays at index 0.
    const std::uint64_t index = (name && node.common().name) ? seen[*name]++ : 0;
    const std::string path = som_child_path(parent_path, name ? &*name : nullptr, index);
    override_presence(node.common(), path, overrides);
    switch (node.kind()) {
      case XfaNode::Subform: apply_xfa_overrides(node.subform()->children, path, overrides, depth + 1); break;
      case XfaNode::Area: apply_xfa_overrides(node.area()->children, path, overrides, depth + 1); break;
      case XfaNode::Draw: break;
      case XfaNode::Field:
        if (const auto found = overrides.access.find(path); found != overrides.access.end())
          node.field()->access = access_word(found->second);
        break;
      case XfaNode::ExclGroup: visit_group_members(*node.excl_group(), path, overrides); break;
    }
  }
}

void collect_field_som_names(const cos::CosDocument& document, std::uint32_t object_number,
                             std::string_view parent_name, FieldSomMap& map, std::size_t depth) {
  // Each top-level field starts with an empty branch; only the map carries over between calls.
  std::vector<std::uint32_t> ancestors;
  collect(document, object_number, parent_name, map, depth, ancestors);
}

// Leaves out counts of zero: 2, 0 and 1 give "2 field values, 1 shown, hidden or locked object".
// If all three are zero the result is empty.
std::string xfa_change_summary(std::uint64_t field_values, std::uint64_t rows, std::uint64_t objects) {
  struct Phrase {
    std::uint64_t count;
    const char* singular;
    const char* plural;
  };
  const Phrase phrases[] = {{field_values, "field value", "field values"},
                            {rows, "added or removed row", "added or removed rows"},
                            {objects, "shown, hidden or locked object", "shown, hidden or locked objects"}};
  std::string out;
  for (const Phrase& p : phrases) {
    if (p.count == 0) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(p.count) + " " + (p.count == 1 ? p.singular : p.plural);
  }
  return out;
}

}  // namespace quirelet::xfa
