/*
 * Flattens the accessibility tree into a JSON array, parents before their children, with a depth
 * on each entry from which the nesting can be rebuilt. The root itself is left out.
 */
#include "quirelet/ui/kit/tree_json.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace quirelet::ui::kit {
namespace {

// JSON has no way to write NaN or infinity.
nlohmann::json number_or_null(double v) {
  return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
}

std::string_view toggled_name(Toggled t) {
  switch (t) {
    case Toggled::False: return "false";
    case Toggled::True: return "true";
    case Toggled::Mixed: return "mixed";
  }
  return "false";
}

}  // namespace

nlohmann::json widget_entries(const AccessTree& tree) {
  nlohmann::json entries = nlohmann::json::array();
  std::vector<std::pair<std::uint64_t, int>> stack;
  if (tree.root) stack.emplace_back(*tree.root, 0);
  while (!stack.empty()) {
    const auto [id, depth] = stack.back();
    stack.pop_back();
    const auto it = tree.nodes.find(id);
    // An id without a node is passed over, along with whatever would have hung below it.
    if (it == tree.nodes.end()) continue;
    const AccessNode& node = it->second;
    // Pushed in reverse because the stack hands back the last one first: children A, B go in as B,
    // A and come out in order.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
      stack.emplace_back(*child, depth + 1);
    // Checked after the children are pushed, so they are still visited, at depth 1.
    if (tree.root && id == *tree.root) continue;
    nlohmann::json entry;
    // Written as text, since many JSON readers keep numbers as doubles and lose digits of integers
    // above 2^53.
    entry["id"] = std::to_string(id);
    entry["role"] = role_name(node.role);
    entry["depth"] = depth;
    entry["enabled"] = !node.disabled;
    entry["clickable"] = node.clickable;
    if (node.label) entry["label"] = *node.label;
    if (node.value) entry["value"] = *node.value;
    if (node.description) entry["description"] = *node.description;
    if (node.bounds) {
      entry["rect"] = {number_or_null(node.bounds->x0), number_or_null(node.bounds->y0),
                       number_or_null(node.bounds->x1), number_or_null(node.bounds->y1)};
    }
    if (node.toggled) entry["toggled"] = toggled_name(*node.toggled);
    if (node.selected) entry["selected"] = *node.selected;
    if (tree.focus && *tree.focus == id) entry["focused"] = true;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace quirelet::ui::kit
