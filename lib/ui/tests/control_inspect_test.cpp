// Widget listing and click-target lookup of the control channel over hand-made widget trees.
#include <gtest/gtest.h>

#include "quirelet/ui/control/ui_automation.hpp"

namespace quirelet::ui::control {
namespace {

using kit::AccessNode;
using kit::Role;
using nlohmann::json;

// Sets only the four named fields. Children, bounds, description, toggled and disabled keep their
// defaults, so a caller that needs them fills them in on the returned node.
AccessNode node(std::uint64_t id, Role role, std::string label, bool clickable = false) {
  AccessNode n;
  n.id = id;
  n.role = role;
  n.label = std::move(label);
  n.clickable = clickable;
  return n;
}

// Window 1 holds toolbar 10 and check box 20, and the toolbar holds buttons 42, 43 and 44.
// Expected ids, depths and counts in the tests below are read off this shape, so a node added here
// changes them.
kit::AccessTree sample_tree() {
  kit::AccessTree tree;
  tree.root = 1;
  tree.focus = 42;
  // The node is taken by value, so children, bounds and flags must be set before the call; later
  // changes to the local variable don't reach the tree. std::move is only a cast, so n.id is still
  // read intact as the key.
  auto add = [&tree](AccessNode n) { tree.nodes[n.id] = std::move(n); };
  AccessNode window = node(1, Role::Window, "Vellumor");
  window.children = {10, 20};
  add(window);
  AccessNode bar = node(10, Role::GenericContainer, "toolbar");
  bar.children = {42, 43, 44, 99};
  add(bar);
  AccessNode save = node(42, Role::Button, "Save as…", true);
  save.bounds = kit::Bounds{1, 2, 3, 4};
  add(save);
  // These two labels differ only in case, which makes "Ok" ambiguous as a click label and gives
  // the query "ok" two matches.
  add(node(43, Role::Button, "OK", true));
  add(node(44, Role::Button, "ok", true));
  AccessNode check = node(20, Role::CheckBox, "Пример", true);
  // The label lacks the word "save", so this node can match that query only through its
  // description.
  check.description = "SAVE often";
  check.toggled = kit::Toggled::Mixed;
  add(check);
  // Disabled and also unlinked: a lookup by id still finds it in the node map and reports it as
  // disabled, while a listing that walks from the root never reaches it.
  AccessNode print = node(30, Role::Button, "Print", true);
  print.disabled = true;
  add(print);
  // 30 hangs under no node and 99 is missing: neither is listed.
  return tree;
}

TEST(Inspect, ListsTheTreeInOrderWithFiltersAndALimit) {
  const kit::AccessTree tree = sample_tree();
  // The walk goes depth first, so the toolbar's buttons come before check box 20, its sibling. The
  // root window itself is left out, which makes five widgets.
  const json all = inspect_widgets(tree, std::nullopt, std::nullopt, 500);
  EXPECT_EQ(all["count"], 5);
  EXPECT_EQ(all["truncated"], false);
  std::vector<std::string> ids;
  for (const json& w : all["widgets"]) ids.push_back(w["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"10", "42", "43", "44", "20"}));
  // Comparing the whole object also fails on an extra key, so a plain button must carry no
  // "toggled". Depth counts from the root at 0: toolbar 1, button 2. It is focused because
  // tree.focus is 42.
  EXPECT_EQ(all["widgets"][1], json({{"clickable", true},
                                     {"depth", 2},
                                     {"enabled", true},
                                     {"focused", true},
                                     {"id", "42"},
                                     {"label", "Save as…"},
                                     {"rect", {1.0, 2.0, 3.0, 4.0}},
                                     {"role", "Button"}}));
  // Index 4 is check box 20, the last one listed. It was given no bounds, so the key "rect" is
  // absent rather than null.
  EXPECT_EQ(all["widgets"][4]["toggled"], "mixed");
  EXPECT_FALSE(all["widgets"][4].contains("rect"));

  // The role must match as a whole name, ignoring case, so "butt" finds nothing. An empty query
  // filters nothing out. The count covers all matches before the limit is applied: limit 2 lists
  // two buttons and still reports 3.
  const struct {
    std::optional<std::string> query;
    std::optional<std::string> role;
    std::uint64_t limit;
    std::vector<std::string> ids;
    int count;
  } cases[] = {
      {std::nullopt, "button", 500, {"42", "43", "44"}, 3},
      {std::nullopt, "butt", 500, {}, 0},
      {"save", std::nullopt, 500, {"42", "20"}, 2},
      {"ПРИМ", std::nullopt, 500, {"20"}, 1},
      {"", "BUTTON", 2, {"42", "43"}, 3},
      {"ok", "button", 0, {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query.value_or("-") + " " + c.role.value_or("-"));
    const json found = inspect_widgets(tree, c.query, c.role, c.limit);
    std::vector<std::string> got;
    for (const json& w : found["widgets"]) got.push_back(w["id"]);
    EXPECT_EQ(got, c.ids);
    EXPECT_EQ(found["count"], c.count);
    // Truncated means that more matched than were listed: 3 > 2 and 2 > 0 are true, 0 > 0 is
    // false.
    EXPECT_EQ(found["truncated"], static_cast<std::size_t>(c.count) > c.ids.size());
  }
  // With nothing below the root, "widgets" must still be an empty array, not null or missing.
  kit::AccessTree only_root;
  only_root.root = 1;
  only_root.nodes[1] = node(1, Role::Window, "Vellumor");
  EXPECT_EQ(inspect_widgets(only_root, std::nullopt, std::nullopt, 500),
            json({{"count", 0}, {"truncated", false}, {"widgets", json::array()}}));
}

TEST(ClickTarget, ByIdOrByTheOneEnabledLabel) {
  const kit::AccessTree tree = sample_tree();
  // An id wins over a label when both are given. It may be an unsigned number or a string of
  // digits with an optional plus; 42.0 and null are refused, not treated as absent.
  // 18446744073709551616 is 2^64, one more than a 64-bit id can hold. Quotes and line feeds in a
  // label come back escaped in the error.
  const struct {
    json params;
    std::optional<std::uint64_t> id;
    std::string error;
  } cases[] = {
      {{{"id", "+42"}}, 42, ""},
      {{{"id", 42u}, {"label", "nothing"}}, 42, ""},
      {{{"label", "SAVE AS…"}}, 42, ""},
      {{{"label", "пример"}}, 20, ""},
      {{{"id", "-42"}}, std::nullopt, "ui.click: id must be a widget id from ui.inspect"},
      {{{"id", "4 2"}}, std::nullopt, "ui.click: id must be a widget id from ui.inspect"},
      {{{"id", ""}}, std::nullopt, "ui.click: id must be a widget id from ui.inspect"},
      {{{"id", "+"}}, std::nullopt, "ui.click: id must be a widget id from ui.inspect"},
      {{{"id", 42.0}}, std::nullopt, "ui.click: id must be a widget id from ui.inspect"},
      {{{"id", nullptr}}, std::nullopt, "ui.click: id must be a widget id from ui.inspect"},
      {{{"id", "18446744073709551616"}}, std::nullopt, "ui.click: id must be a widget id from ui.inspect"},
      {{{"id", 7u}}, std::nullopt, "ui.click: no widget with id 7 on screen (run ui.inspect again)"},
      {{{"id", "30"}}, std::nullopt, "ui.click: widget 30 (Print) is disabled"},
      {{{"label", "Print"}},
       std::nullopt,
       "ui.click: no enabled clickable widget labelled \"Print\" (try ui.inspect with query)"},
      {{{"label", "Ok"}}, std::nullopt, "ui.click: 2 widgets are labelled \"Ok\"; click one by id"},
      {{{"label", "a\"b\n"}},
       std::nullopt,
       "ui.click: no enabled clickable widget labelled \"a\\\"b\\n\" (try ui.inspect with query)"},
      {json::array(), std::nullopt, "ui.click: pass id, label, or x and y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    const auto target = resolve_click_target(tree, c.params);
    if (c.id) {
      // Must stop the test here, since reading the id of a target that holds an error is
      // undefined. The streamed error() is evaluated only on failure.
      ASSERT_TRUE(target.has_value()) << target.error();
      EXPECT_EQ(target->id, *c.id);
      // The target carries the label stored in the tree, not the spelling asked for: "SAVE AS…"
      // yields "Save as…".
      EXPECT_EQ(target->label, tree.nodes.at(*c.id).label);
    } else {
      ASSERT_FALSE(target.has_value());
      EXPECT_EQ(target.error(), c.error);
    }
  }
}

// Case is ignored in every script that has it, not only Latin, Greek and Cyrillic.
TEST(ClickTarget, LabelsAndQueriesIgnoreCaseInEveryScript) {
  // Both spellings must fold to the same text, and their lengths may differ: İ takes two bytes in
  // UTF-8, its lowered form three.
  const struct {
    std::string label;
    std::string asked;
  } cases[] = {
      {"ǄEMAL", "ǆemal"},              // Latin Extended-B
      {"ԲԱՐԵՎ", "բարեվ"},              // Armenian
      {"ႠႡ", "ⴀⴁ"},                    // Georgian
      {"ＳＡＶＥ", "ｓａｖｅ"},        // fullwidth Latin
      {"İstanbul", "i\u0307stanbul"},  // dotted capital I lowers to i and a combining dot
      {"ꙀꙂ", "ꙁꙃ"},                    // Cyrillic Extended-B
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    kit::AccessTree tree;
    tree.root = 1;
    tree.nodes[1] = node(1, Role::Window, "Vellumor");
    // The link to the root is what lets the listing below reach the button.
    tree.nodes[1].children = {2};
    tree.nodes[2] = node(2, Role::Button, c.label, true);
    const auto target = resolve_click_target(tree, {{"label", c.asked}});
    ASSERT_TRUE(target.has_value()) << target.error();
    EXPECT_EQ(target->id, 2U);
    // The listing's query must fold case the same way as the click lookup.
    EXPECT_EQ(inspect_widgets(tree, c.asked, std::nullopt, 500)["count"], 1);
  }
}

// While a dialog is up, a label shared with the window behind it names the dialog's widget.
TEST(ClickTarget, ALabelSharedWithADialogNamesTheDialogsWidget) {
  kit::AccessTree tree;
  // Parent 0 marks the root, which is linked under nothing. Only buttons become clickable, so the
  // dialog and the row can't be click targets themselves.
  const auto add = [&](std::uint64_t id, kit::Role role, std::string label, std::uint64_t parent) {
    kit::AccessNode& node = tree.nodes[id];
    node.id = id;
    node.role = role;
    node.label = std::move(label);
    node.clickable = role == kit::Role::Button;
    if (parent != 0) tree.nodes[parent].children.push_back(id);
  };
  add(1, kit::Role::Window, "Vellumor", 0);
  add(2, kit::Role::Button, "Open", 1);
  add(3, kit::Role::Dialog, "Password", 1);
  add(4, kit::Role::GenericContainer, "row", 3);
  // Puts a container between the dialog and its button, so the lookup has to consider further
  // ancestors than the direct parent.
  add(5, kit::Role::Button, "Open", 4);
  // Shares its label with button 2, which sits directly under the window.
  add(6, kit::Role::Button, "Cancel", 1);
  add(7, kit::Role::Button, "Cancel", 1);
  const auto open = resolve_click_target(tree, {{"label", "Open"}});
  ASSERT_TRUE(open.has_value()) << open.error();
  EXPECT_EQ(open->id, 5U);
  // Without a dialog among them, two widgets of one label stay ambiguous.
  EXPECT_FALSE(resolve_click_target(tree, {{"label", "Cancel"}}).has_value());
}

}  // namespace
}  // namespace quirelet::ui::control
