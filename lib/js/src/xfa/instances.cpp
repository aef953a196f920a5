// Adding, removing and counting the instances of repeated subforms in the run's node array.
#include <algorithm>

#include "quirelet/js/xfa_host.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "quirelet/xfa/script_node_names.hpp"

namespace quirelet::js {
namespace {

// Limits the recursion of both clone_instance and rebuild_som.
constexpr std::size_t kMaxCloneDepth = 64;
// A bound on the loop in set_instance_count, which normally ends sooner by reaching its target or
// being refused.
constexpr std::size_t kMaxCountRounds = 1001;

}  // namespace

// A position past the end is brought back to the end, so the child is appended.
void insert_child_at(std::vector<XfaNodeIndex>& children, std::size_t position, XfaNodeIndex child) {
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(position, children.size())), child);
}

// The copy takes structure and settings but not value or som: its fields start empty, and the
// paths are missing until rebuild_som runs. It is not yet in its parent's child list either; the
// caller links it.
std::optional<XfaNodeIndex> clone_instance(XfaScriptHost& host, XfaNodeIndex source, XfaNodeIndex new_parent,
                                           std::size_t depth) {
  if (depth > kMaxCloneDepth || host.nodes.size() >= kMaxHostNodes || source >= host.nodes.size()) return std::nullopt;
  XfaHostNode copy;
  {
    // This reference is confined to the block because the push_back below may reallocate the array
    // and leave it dangling.
    const XfaHostNode& from = host.nodes[source];
    copy.name = from.name;
    copy.node_class = from.node_class;
    copy.numeric = from.numeric;
    copy.repeatable = from.repeatable;
    copy.presence = from.presence;
    copy.access = from.access;
    copy.max_occur = from.max_occur;
    copy.min_occur = from.min_occur;
    copy.instance_index = from.instance_index;
  }
  copy.parent = new_parent;
  const XfaNodeIndex index = host.nodes.size();
  host.nodes.push_back(std::move(copy));
  // Copied, not referenced, since each recursive call can grow the array.
  const std::vector<XfaNodeIndex> source_children = host.nodes[source].children;
  std::vector<XfaNodeIndex> children;
  for (const XfaNodeIndex child : source_children) {
    if (child >= host.nodes.size()) continue;
    const XfaHostNode& c = host.nodes[child];
    // Of a nested repeatable child only instance 0 is cloned. If the source holds rows 0, 1 and 2,
    // the new instance starts with row 0 alone.
    if (c.removed || (c.repeatable && c.instance_index != 0)) continue;
    if (const auto made = clone_instance(host, child, index, depth + 1)) children.push_back(*made);
  }
  host.nodes[index].children = std::move(children);
  return index;
}

// A path is built from the parent's, so parents are done before children, and instance_index must
// be right before the call.
void rebuild_som(XfaScriptHost& host, XfaNodeIndex node, std::size_t depth) {
  if (depth > kMaxCloneDepth || node >= host.nodes.size()) return;
  XfaHostNode& x = host.nodes[node];
  const std::string parent_som = x.parent ? host.nodes[*x.parent].som : std::string();
  // An unnamed container adds no step and shares its parent's path.
  if (xfa::is_unnamed_script_node(x.name))
    x.som = parent_som;
  else
    x.som = xfa::som_child_path(parent_som, &x.name, x.instance_index);
  const std::vector<XfaNodeIndex> children = host.nodes[node].children;
  for (const XfaNodeIndex child : children) rebuild_som(host, child, depth + 1);
}

// A live instance is needed as the pattern for the copy. Besides the subform's own maximum, one
// budget, instances_added, covers the whole run.
std::optional<XfaNodeIndex> add_instance(XfaScriptHost& host, XfaNodeIndex parent, std::string_view name) {
  const std::vector<XfaNodeIndex> instances = children_named(host.nodes, parent, name);
  if (instances.empty()) return std::nullopt;
  const XfaHostNode& first = host.nodes[instances.front()];
  if (!first.repeatable || (first.max_occur && instances.size() >= *first.max_occur) ||
      host.instances_added >= kMaxInstancesAdded)
    return std::nullopt;
  const auto made = clone_instance(host, instances.front(), parent, 0);
  if (!made) return std::nullopt;
  // The clone carries its source's index. With two instances present, 0 and 1, the new one becomes
  // 2.
  host.nodes[*made].instance_index = instances.size();
  std::vector<XfaNodeIndex>& children = host.nodes[parent].children;
  // The new instance goes right after the last one. For children a, row, row, b the insert
  // position is 3, just before b.
  const auto last = std::find(children.begin(), children.end(), instances.back());
  insert_child_at(children,
                  last == children.end() ? children.size() : static_cast<std::size_t>(last - children.begin()) + 1,
                  *made);
  // The paths have to be rebuilt before recording, as the effect names the new instance by its
  // SOM.
  rebuild_som(host, *made, 0);
  ++host.instances_added;
  record_effect(host, XfaScriptEffect{XfaEffectKind::AddInstance, host.nodes[*made].som, {}, {}});
  return made;
}

void remove_instance(XfaScriptHost& host, XfaNodeIndex parent, std::string_view name, std::uint64_t position) {
  const std::vector<XfaNodeIndex> instances = children_named(host.nodes, parent, name);
  if (position >= instances.size()) return;
  const XfaNodeIndex removed = instances[position];
  // At least one instance is kept even when the minimum is 0, because add_instance needs one to
  // clone.
  const std::uint64_t minimum = std::max<std::uint64_t>(host.nodes[removed].min_occur, 1);
  if (minimum >= instances.size()) return;
  // The node is flagged, not erased. Searches from above skip it, and with it everything below.
  host.nodes[removed].removed = true;
  const std::string old_som = host.nodes[removed].som;
  for (std::size_t i = position + 1; i < instances.size(); ++i) {
    // Later instances move down to close the gap. After removing position 1 of three, the former
    // instance 2 gets index 1 and new paths throughout its subtree. The effect keeps the path the
    // removed instance had.
    host.nodes[instances[i]].instance_index = i - 1;
    rebuild_som(host, instances[i], 0);
  }
  record_effect(host, XfaScriptEffect{XfaEffectKind::RemoveInstance, old_som, {}, {}});
}

// Works one instance at a time and counts again each round. Going from 2 to 4 takes two additions,
// and the third round sees the target met. A count of 0 stops at the instances remove_instance
// insists on keeping.
void set_instance_count(XfaScriptHost& host, XfaNodeIndex parent, std::string_view name, std::uint64_t count) {
  const std::uint64_t target = std::min(count, kMaxInstancesAdded);
  for (std::size_t round = 0; round < kMaxCountRounds; ++round) {
    const std::size_t now = children_named(host.nodes, parent, name).size();
    if (now < target) {
      if (!add_instance(host, parent, name)) return;
    } else if (now > target) {
      remove_instance(host, parent, name, now - 1);
      // remove_instance reports nothing, so an unchanged count is how a refusal is noticed.
      // Without this test the loop would run on to its round limit.
      if (children_named(host.nodes, parent, name).size() == now) return;
    } else {
      return;
    }
  }
}

}  // namespace quirelet::js
