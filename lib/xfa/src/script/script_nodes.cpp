// The script node tree: the template walked below the root and each page area, with the data's
// instances and values and the stored presence and access, collecting every script on the way.
#include "quirelet/xfa/script_nodes.hpp"

#include <algorithm>

#include "../text.hpp"
#include "field_value_text.hpp"

namespace quirelet::xfa {
namespace {

// Depths 0 to 64 are walked; a deeper call to build_child_script_nodes returns an empty list,
// which bounds the recursion.
constexpr std::size_t kMaxWalkDepth = 64;

std::string_view presence_word(XfaPresence presence) {
  switch (presence) {
    case XfaPresence::Visible: return "visible";
    case XfaPresence::Invisible: return "invisible";
    case XfaPresence::Hidden: return "hidden";
    case XfaPresence::Inactive: return "inactive";
  }
  return "visible";
}

std::string_view access_word(XfaAccess access) {
  switch (access) {
    case XfaAccess::Open: return "open";
    case XfaAccess::ReadOnly: return "readOnly";
    case XfaAccess::Protected: return "protected";
    case XfaAccess::NonInteractive: return "nonInteractive";
  }
  return "open";
}

// A stored presence for exactly this path wins over the template's. The key must therefore be the
// same path text that som_child_path builds for the node.
std::string node_presence_text(const XfaOverrides* overrides, const std::string& path, XfaPresence presence) {
  if (overrides != nullptr)
    if (const auto found = overrides->presence.find(path); found != overrides->presence.end()) return found->second;
  return std::string(presence_word(presence));
}

bool has_code(const XfaScript& script) {
  return !detail::trim(script.code).empty();
}

// Adds a node's scripts in a fixed order: events, calculate, validate. The cap is tested once on
// entry, so the scripts of one node are taken together or not at all, and the last node admitted
// may carry the list past the cap. Blank scripts are left out, and only the validate entry carries
// the message.
void collect_node_scripts(ScriptWalkState& state, const std::string& path, const std::vector<XfaScript>& events,
                          const std::optional<XfaScript>& calculate, const std::optional<XfaScript>& validate,
                          const std::optional<std::string>& message) {
  if (state.scripts.size() >= kMaxScriptEntries) {
    state.truncated = true;
    return;
  }
  for (const XfaScript& event : events)
    if (has_code(event)) state.scripts.push_back({path, event.activity, event.code, std::nullopt, event.is_formcalc});
  if (calculate && has_code(*calculate))
    state.scripts.push_back({path, "calculate", calculate->code, std::nullopt, calculate->is_formcalc});
  if (validate && has_code(*validate))
    state.scripts.push_back({path, "validate", validate->code, message, validate->is_formcalc});
}

// Counts the node and tells whether the budget still allows it.
bool take_node(ScriptWalkState& state) {
  // A refused node is not counted, so node_count stops at kMaxScriptNodes. The truncated flag is
  // set only when a further node is asked for, not when the last allowed one is taken.
  if (state.node_count > kMaxScriptNodes - 1) {
    state.truncated = true;
    return false;
  }
  ++state.node_count;
  return true;
}

// Fills in what holds for a node that occurs exactly once and is open. Callers then overwrite
// access, occurrence bounds, value and presence where the template or the overrides say otherwise.
ScriptNode plain_node(std::string name, std::string som, ScriptNodeClass node_class, std::uint64_t index) {
  ScriptNode node;
  node.name = std::move(name);
  node.som = std::move(som);
  node.node_class = node_class;
  node.access = "open";
  node.index = index;
  node.occur_min = 1;
  node.occur_max = 1;
  return node;
}

// Rich text is flattened to plain text; a value of another kind gives an empty string.
std::string template_text(const XfaValue& value) {
  if (const auto* text = std::get_if<XfaValueText>(&value.value)) return text->text;
  if (const auto* rich = std::get_if<XfaValueRichText>(&value.value)) return rich_text_to_plain(rich->paragraphs);
  return {};
}

// The path serves as the key for the data lookup, the presence and access overrides and the
// collected scripts. A group_value that is present, even an empty one, marks a member of an
// exclusive group, and the field's own data and template value are then not read.
ScriptNode build_field_script_node(ScriptWalkState& state, const XfaField& field, const std::string& parent_path,
                                   std::uint64_t index, const std::optional<std::string>& group_value) {
  std::string name = field.common.name.value_or("field");
  std::string path = som_child_path(parent_path, &name, index);
  std::string value;
  if (group_value) {
    // The first display item is the member's "on" text. With a group value of "B", the member
    // whose first item is "B" gets "B" and a member starting with "A" gets an empty value.
    const std::string on = field.display_items.empty() ? std::string() : field.display_items.front();
    if (on == *group_value) value = on;
  } else {
    // Data counts only if something is left after trimming; otherwise the template's value is
    // used. Both go through field_value_text, so a default written as a display item also ends up
    // as its save item.
    std::optional<std::string> data_text;
    if (state.data != nullptr)
      if (auto read = read_data_value(*state.data, parse_som_path(path)); read && !detail::trim(*read).empty())
        data_text = std::string(detail::trim(*read));
    value = data_text ? detail::field_value_text(field, *data_text)
                      : detail::field_value_text(field, detail::trim(template_text(field.value)));
  }
  collect_node_scripts(state, path, field.events, field.calculate, field.validate, field.validate_message);
  ScriptNode node = plain_node(std::move(name), path, ScriptNodeClass::Field, index);
  node.value = std::move(value);
  node.presence = node_presence_text(state.overrides, path, field.common.presence);
  node.access = std::string(access_word(field.access));
  // A stored access text replaces the template's word, so this has to come after the line that
  // sets it.
  if (state.overrides != nullptr)
    if (const auto found = state.overrides->access.find(path); found != state.overrides->access.end())
      node.access = found->second;
  node.numeric = field.numeric;
  return node;
}

// The number of instances comes from the data, then from the initial count if the data has none,
// and is then limited by the maximum. Five data nodes with a maximum of 3 give 3; no data nodes
// and an initial count of 2 give 2. A result of 0 becomes 1, so a subform yields at least one node
// unless the budget stops the walk.
std::uint64_t instance_count(const ScriptWalkState& state, const XfaSubform& subform, std::string_view parent_path) {
  const XfaOccur& occur = subform.occur;
  std::uint64_t n = 0;
  // An absent maximum differs from an optional holding 1, so unbounded subforms are counted in the
  // data too. An unnamed subform cannot be matched to data nodes and skips this.
  if (state.data != nullptr && subform.common.name && occur.max != std::optional<std::uint64_t>{1})
    n = count_data_instances(*state.data, parse_som_path(parent_path), *subform.common.name);
  if (n == 0) n = occur.initial;
  if (occur.max) n = std::min(n, *occur.max);
  return n == 0 ? 1 : std::min(n, kMaxSubformInstances);
}

// Appends the subform's instances; false when the node budget stopped the walk.
bool walk_subform(ScriptWalkState& state, const XfaSubform& subform, const std::string& parent_path,
                  std::uint64_t index, std::size_t depth, std::vector<ScriptNode>& out) {
  const std::uint64_t count = instance_count(state, subform, parent_path);
  for (std::uint64_t i = 0; i < count; ++i) {
    // The caller has already counted the first instance through take_node; only the further ones
    // are charged here.
    if (i > 0 && !take_node(state)) return false;
    const std::string path =
        som_child_path(parent_path, subform.common.name ? &*subform.common.name : nullptr, index + i);
    // Scripts are collected before the children are built, so a subform's scripts precede those of
    // its descendants in the list.
    collect_node_scripts(state, path, subform.events, std::nullopt, std::nullopt, std::nullopt);
    ScriptNode node = plain_node(subform.common.name.value_or("#subform"), path, ScriptNodeClass::Subform, index + i);
    node.children = build_child_script_nodes(state, subform.children, path, depth + 1);
    node.presence = node_presence_text(state.overrides, path, subform.common.presence);
    node.occur_max = subform.occur.max;
    node.occur_min = subform.occur.min;
    node.repeatable = subform.occur.max != std::optional<std::uint64_t>{1};
    out.push_back(std::move(node));
    // Both conditions are needed. The script cap also sets truncated, but that alone must not end
    // the node walk. The instance is already in out at this point, so a partly filled one is kept.
    if (state.truncated && state.node_count > kMaxScriptNodes - 1) return false;
  }
  return true;
}

// One value is read from the data at the group's path and handed to the members, which compare it
// with their own "on" text.
ScriptNode walk_group(ScriptWalkState& state, const XfaExclGroup& group, const std::string& parent_path,
                      std::uint64_t index) {
  std::string name = group.common.name.value_or("group");
  std::string path = som_child_path(parent_path, &name, index);
  std::optional<std::string> group_value;
  if (state.data != nullptr)
    if (const XfaDataNode* found = resolve_data_path(*state.data, parse_som_path(path)))
      if (const std::string_view trimmed = detail::trim(found->value); !trimmed.empty())
        group_value = std::string(trimmed);
  collect_node_scripts(state, path, group.events, std::nullopt, std::nullopt, std::nullopt);
  ScriptNode node = plain_node(std::move(name), path, ScriptNodeClass::ExclGroup, index);
  std::vector<std::string> seen_names;
  for (std::size_t m = 0; m < group.fields.size(); ++m) {
    // When the budget runs out, the group is still returned with the members built so far.
    if (!take_node(state)) break;
    const XfaField& member = group.fields[m];
    std::uint64_t member_index = 0;
    // The index counts earlier members with the same name: for the names a, b, a the third member
    // gets index 1. Unnamed members stay at 0.
    if (member.common.name)
      for (std::size_t k = 0; k < m; ++k) member_index += group.fields[k].common.name == member.common.name ? 1 : 0;
    // A missing group value is passed as an empty string rather than as nullopt, which would make
    // each member look up its own data and default.
    node.children.push_back(build_field_script_node(state, member, path, member_index, group_value.value_or("")));
  }
  node.value = group_value.value_or("");
  node.presence = node_presence_text(state.overrides, path, group.common.presence);
  return node;
}

}  // namespace

// The members are cloned, so the returned nodes are independent of the group's list, which stays
// unchanged.
std::vector<XfaNode> group_fields_as_nodes(const std::vector<XfaField>& members) {
  std::vector<XfaNode> nodes;
  nodes.reserve(members.size());
  for (const XfaField& member : members) nodes.emplace_back(member.clone());
  return nodes;
}

// Turns template siblings into script nodes, sharing one ScriptWalkState so that the budget, the
// scripts and the truncated flag span the whole recursion. Reaching a limit is not an error: what
// has been built so far is returned.
std::vector<ScriptNode> build_child_script_nodes(ScriptWalkState& state, const std::vector<XfaNode>& children,
                                                 std::string_view parent_path, std::size_t depth) {
  std::vector<ScriptNode> out;
  if (depth > kMaxWalkDepth) return out;
  const std::string parent(parent_path);
  for (std::size_t p = 0; p < children.size(); ++p) {
    if (!take_node(state)) return out;
    const XfaNode& child = children[p];
    const std::optional<std::string>& name = child.common().name;
    std::uint64_t index = 0;
    // Siblings of different kinds share the numbering, so a field named x after a subform named x
    // gets index 1.
    if (name)
      for (std::size_t k = 0; k < p; ++k) index += children[k].common().name == name ? 1 : 0;
    switch (child.kind()) {
      case XfaNode::Subform:
        // Instances are appended directly to out, so those finished before a false result are
        // kept.
        if (!walk_subform(state, *child.subform(), parent, index, depth, out)) return out;
        break;
      case XfaNode::Area: {
        const std::string path = som_child_path(parent, name ? &*name : nullptr, index);
        ScriptNode node = plain_node(name.value_or("#area"), path, ScriptNodeClass::Area, index);
        node.children = build_child_script_nodes(state, child.area()->children, path, depth + 1);
        node.presence = node_presence_text(state.overrides, path, child.common().presence);
        out.push_back(std::move(node));
        break;
      }
      case XfaNode::Field:
        out.push_back(build_field_script_node(state, *child.field(), parent, index, std::nullopt));
        break;
      case XfaNode::Draw: {
        const std::string path = som_child_path(parent, name ? &*name : nullptr, index);
        ScriptNode node = plain_node(name.value_or("draw"), path, ScriptNodeClass::Draw, index);
        node.value = template_text(child.draw()->value);
        node.presence = node_presence_text(state.overrides, path, child.common().presence);
        out.push_back(std::move(node));
        break;
      }
      case XfaNode::ExclGroup: out.push_back(walk_group(state, *child.excl_group(), parent, index)); break;
    }
    if (state.truncated && state.node_count > kMaxScriptNodes - 1) return out;
  }
  return out;
}

// The data may be null, in which case values come from the template. The state keeps pointers to
// the data and the overrides, but it lives only for this call.
ScriptNodeTree build_script_node_tree(const XfaTemplate& xfa_template, const XfaDataTree* data,
                                      const XfaOverrides& overrides) {
  ScriptWalkState state;
  state.overrides = &overrides;
  state.data = data;
  // The root is wrapped in a list of one so that it takes the same path as other subforms, with
  // its index, overrides and budget handled alike.
  std::vector<XfaNode> top;
  top.emplace_back(xfa_template.root.clone());
  std::vector<ScriptNode> roots = build_child_script_nodes(state, top, "", 0);
  ScriptNodeTree tree;
  if (!roots.empty()) tree.root = std::move(roots.back());
  if (xfa_template.root.page_set) {
    std::size_t i = 0;
    for (const XfaPageArea& area : *xfa_template.root.page_set) {
      // An unnamed area is numbered by its position among all page areas, named ones included, so
      // a third, unnamed area is "#pageArea[2]". parse_som_path drops steps that start with '#',
      // so such an area adds no step to a data lookup.
      const std::string path = area.name ? *area.name + "[0]" : "#pageArea[" + std::to_string(i) + "]";
      ++i;
      std::vector<ScriptNode> content = build_child_script_nodes(state, area.nodes, path, 1);
      // The counter has already moved on, so skipping an empty area does not renumber the later
      // ones.
      if (content.empty()) continue;
      ScriptNode node = plain_node(area.name.value_or("#pageArea"), path, ScriptNodeClass::Area, 0);
      node.presence = "visible";
      node.children = std::move(content);
      tree.root.children.push_back(std::move(node));
    }
  }
  // The scripts can be moved out only now, since the page areas add to the same list as the root.
  tree.scripts = std::move(state.scripts);
  tree.truncated = state.truncated;
  return tree;
}

}  // namespace quirelet::xfa
