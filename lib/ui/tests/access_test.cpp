/*
 * Checks how a registry gathers widgets during one frame and how the finished tree is flattened
 * into JSON entries. The first test drives the registry in its calling order, from begin_frame
 * through open_container, add and close_container to end_frame, and then reads what latest()
 * holds. The second gives widget_entries trees built by hand, which reaches shapes with absent
 * nodes without going through a registry.
 */
#include "quirelet/ui/kit/access.hpp"

#include <gtest/gtest.h>

#include "quirelet/ui/kit/tree_json.hpp"

namespace quirelet::ui::kit {
namespace {

AccessNode node(std::uint64_t id, Role role, std::string label) {
  AccessNode n;
  n.id = id;
  n.role = role;
  n.label = std::move(label);
  return n;
}

TEST(AccessRegistry, WidgetsNestInContainersAndTheTreeIsPublishedWhole) {
  AccessRegistry registry;
  registry.begin_frame("Window");
  AccessNode panel = node(10, Role::GenericContainer, "side");
  registry.open_container(panel);
  AccessNode check = node(11, Role::CheckBox, "Hidden");
  check.toggled = Toggled::Mixed;
  check.clickable = true;
  check.bounds = Bounds{1, 2, 3, 4};
  registry.add(check);
  // Same id as the check box, so this button must neither replace it nor add an entry.
  registry.add(node(11, Role::Button, "duplicate id keeps the first"));
  registry.close_container();
  AccessNode field = node(12, Role::TextInput, "Name");
  field.value = "Ann";
  field.disabled = true;
  registry.add(field);
  registry.set_focus(12);
  // Until the frame ends readers see the previous (empty) tree.
  EXPECT_TRUE(registry.latest()->nodes.empty());
  registry.end_frame();

  // Three entries come from four widgets: the panel, the check box and the field. The root isn't
  // listed but counts as depth 0, so the panel is at 1 and the check box inside it at 2.
  const nlohmann::json entries = widget_entries(*registry.latest());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["id"], "10");
  EXPECT_EQ(entries[0]["depth"], 1);
  EXPECT_EQ(entries[1]["role"], "CheckBox");
  EXPECT_EQ(entries[1]["depth"], 2);
  EXPECT_EQ(entries[1]["toggled"], "mixed");
  EXPECT_EQ(entries[1]["rect"], nlohmann::json({1.0, 2.0, 3.0, 4.0}));
  EXPECT_EQ(entries[1]["clickable"], true);
  EXPECT_EQ(entries[2]["value"], "Ann");
  EXPECT_EQ(entries[2]["enabled"], false);
  EXPECT_EQ(entries[2]["focused"], true);
  EXPECT_FALSE(entries[0].contains("focused"));
  EXPECT_FALSE(entries[0].contains("rect"));
}

TEST(WidgetEntries, ATreeWithOnlyARootListsNothingAndMissingChildrenAreSkipped) {
  AccessTree tree;
  tree.root = kRootNode;
  AccessNode root = node(kRootNode, Role::Window, "w");
  // Node 5 is named here but never stored, so only 6 is listed.
  root.children = {5, 6};
  tree.nodes.emplace(kRootNode, root);
  tree.nodes.emplace(6, node(6, Role::Label, "kept"));
  const nlohmann::json entries = widget_entries(tree);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["label"], "kept");
  EXPECT_TRUE(widget_entries(AccessTree{}).empty());
}

}  // namespace
}  // namespace quirelet::ui::kit
