// The node array of one XFA script run and the host built around it.
#include "quirelet/js/xfa_host.hpp"
#include "quirelet/xfa/script_node_names.hpp"

namespace quirelet::js {
namespace {

// There is no source class for Form; that class is given only to the synthetic root in
// new_xfa_script_host. A value outside the listed classes is treated as a subform.
XfaNodeClass host_class(xfa::ScriptNodeClass node_class) {
  switch (node_class) {
    case xfa::ScriptNodeClass::Subform: return XfaNodeClass::Subform;
    case xfa::ScriptNodeClass::Field: return XfaNodeClass::Field;
    case xfa::ScriptNodeClass::ExclGroup: return XfaNodeClass::ExclGroup;
    case xfa::ScriptNodeClass::Draw: return XfaNodeClass::Draw;
    case xfa::ScriptNodeClass::Area: return XfaNodeClass::Area;
  }
  return XfaNodeClass::Subform;
}

}  // namespace

// These spellings are what scripts read as className, so changing one changes script behaviour.
// The views point at literals and stay valid.
std::string_view xfa_class_name(XfaNodeClass node_class) noexcept {
  switch (node_class) {
    case XfaNodeClass::Form: return "form";
    case XfaNodeClass::Subform: return "subform";
    case XfaNodeClass::Field: return "field";
    case XfaNodeClass::ExclGroup: return "exclGroup";
    case XfaNodeClass::Draw: return "draw";
    case XfaNodeClass::Area: return "area";
  }
  return "subform";
}

// A node is stored before its children, depth first. With the root at 0, a tree form1(a, b(c))
// becomes form1 at 1, a at 2, b at 3 and c at 4. Indexes into the array serve as links, so entries
// must not be moved.
std::optional<XfaNodeIndex> build_host_nodes(const xfa::ScriptNode& node, std::optional<XfaNodeIndex> parent,
                                             std::vector<XfaHostNode>& nodes, std::size_t depth) {
  // At either limit this node and everything below it are left out; the caller simply does not
  // list it as a child.
  if (depth > kMaxHostDepth || nodes.size() >= kMaxHostNodes) return std::nullopt;
  XfaHostNode record;
  record.max_occur = node.occur_max;
  record.parent = parent;
  record.name = node.name;
  record.som = node.som;
  record.value = node.value;
  // An empty setting is stored as its default word, so scripts read "visible" and "open" rather
  // than empty text.
  record.presence = node.presence.empty() ? "visible" : node.presence;
  record.access = node.access.empty() ? "open" : node.access;
  record.min_occur = node.occur_min;
  record.instance_index = node.index;
  record.numeric = node.numeric;
  record.repeatable = node.repeatable;
  record.node_class = host_class(node.node_class);
  const XfaNodeIndex index = nodes.size();
  nodes.push_back(std::move(record));
  // The list is gathered locally because the recursion appends to the array and may reallocate it,
  // which would invalidate a reference to this node. It is stored by index once all children are
  // in.
  std::vector<XfaNodeIndex> children;
  for (const xfa::ScriptNode& child : node.children)
    if (const auto added = build_host_nodes(child, index, nodes, depth + 1)) children.push_back(*added);
  nodes[index].children = std::move(children);
  return index;
}

XfaScriptHost new_xfa_script_host(xfa::ScriptNode tree, std::string_view node_som, const XfaPageInfo& page) {
  XfaScriptHost host;
  // The synthetic root above the template root: named "form", no SOM expression.
  XfaHostNode root;
  root.name = "form";
  root.node_class = XfaNodeClass::Form;
  root.max_occur = 1;
  root.min_occur = 1;
  host.nodes.push_back(std::move(root));
  if (const auto top = build_host_nodes(tree, XfaNodeIndex{0}, host.nodes, 1)) host.nodes[0].children.push_back(*top);
  // The starting choice is the template root, or the synthetic root if nothing was built below it.
  // It stands when no node has the requested SOM expression.
  host.current_node = host.nodes.size() >= 2 ? 1 : 0;
  for (XfaNodeIndex i = 0; i < host.nodes.size(); ++i) {
    // The synthetic root is skipped since its empty SOM would match an empty request. The first
    // match wins, so an outer node is chosen before a descendant with the same path.
    if (host.nodes[i].node_class != XfaNodeClass::Form && host.nodes[i].som == node_som) {
      host.current_node = i;
      break;
    }
  }
  host.title = page.title;
  host.current_page = page.current_page;
  host.page_count = page.page_count;
  return host;
}

// Removed nodes keep their slot so that other indexes stay valid, which is why being in range is
// not enough.
bool is_live_node(const XfaScriptHost& host, XfaNodeIndex index) noexcept {
  return index < host.nodes.size() && !host.nodes[index].removed;
}

// Looks at direct children only and keeps their order. The instance code uses a place in this list
// as the instance position, so removed nodes must not appear in it.
std::vector<XfaNodeIndex> children_named(const std::vector<XfaHostNode>& nodes, XfaNodeIndex index,
                                         std::string_view name) {
  std::vector<XfaNodeIndex> found;
  if (index >= nodes.size()) return found;
  for (const XfaNodeIndex child : nodes[index].children)
    if (child < nodes.size() && !nodes[child].removed && nodes[child].name == name) found.push_back(child);
  return found;
}

namespace {

void collect_som_children(const std::vector<XfaHostNode>& nodes, XfaNodeIndex index, std::string_view name,
                          std::size_t depth, std::vector<XfaNodeIndex>& found) {
  if (index >= nodes.size() || depth > kMaxHostDepth) return;
  for (const XfaNodeIndex child : nodes[index].children) {
    if (child >= nodes.size() || nodes[child].removed) continue;
    // A match is taken without searching below it, and a named child that does not match closes
    // its branch. Only unnamed containers are looked into, so results keep document order.
    if (nodes[child].name == name) {
      found.push_back(child);
    } else if (xfa::is_unnamed_script_node(nodes[child].name)) {
      collect_som_children(nodes, child, name, depth + 1, found);
    }
  }
}

}  // namespace

// Unlike children_named, the matches may have different parents, so their number is not an
// instance count.
std::vector<XfaNodeIndex> som_children_named(const std::vector<XfaHostNode>& nodes, XfaNodeIndex index,
                                             std::string_view name) {
  // An unnamed subform or area adds no step to the SOM paths below it (form1[0].a[0] for a field
  // a inside one), so a name step has to see through it: otherwise a field there could not be
  // found by its name, nor by its own SOM expression.
  std::vector<XfaNodeIndex> found;
  collect_som_children(nodes, index, name, 0, found);
  return found;
}

}  // namespace quirelet::js
