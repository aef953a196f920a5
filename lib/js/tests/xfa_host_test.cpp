// The XFA scripting host: the node array, the effect list with its limits, SOM resolution and
// instance managers.
#include <gtest/gtest.h>

#include "formcalc_fixture.hpp"

namespace quirelet::js {
namespace {

using testing::field;
using testing::run_script;
using testing::RunOptions;
using testing::sample_tree;
using testing::subform;

// A fresh host over the sample tree, with the node at node_som as the current one, the node that
// "this" and relative names start from.
XfaScriptHost sample_host(std::string_view node_som = "form1[0].page1[0].a[0]") {
  return new_xfa_script_host(sample_tree(), node_som, XfaPageInfo{"T", 1, 2});
}

XfaNodeIndex find_som(const XfaScriptHost& host, std::string_view som) {
  // Removed nodes stay in the array, marked, and the instances after them are renumbered. Without
  // the check, a search for Row[0] could return the removed row instead of the one that now bears
  // its address.
  for (XfaNodeIndex i = 0; i < host.nodes.size(); ++i)
    if (host.nodes[i].som == som && !host.nodes[i].removed) return i;
  ADD_FAILURE() << "no node " << som;
  // Index 0 is the root and thus valid, so after the recorded failure the caller can go on without
  // reading out of range.
  return 0;
}

// The SOM expressions of the resolved nodes, joined by spaces.
std::string resolved(const XfaScriptHost& host, XfaNodeIndex start, std::string_view text) {
  std::string out;
  for (const XfaNodeIndex index : resolve_som(host, start, text)) {
    if (!out.empty()) out += ' ';
    out += host.nodes[index].som.empty() ? "<root>" : host.nodes[index].som;
  }
  return out;
}

// Node 0 is a root the host adds with the class Form, and node 1 is the tree's own top subform. An
// empty or unknown SOM expression makes node 1 the current node.
TEST(XfaHost, BuildsTheNodeArray) {
  const XfaScriptHost host = sample_host();
  EXPECT_EQ(host.nodes[0].name, "form");
  EXPECT_EQ(host.nodes[0].node_class, XfaNodeClass::Form);
  EXPECT_EQ(host.nodes[1].som, "form1[0]");
  EXPECT_EQ(host.nodes[host.current_node].som, "form1[0].page1[0].a[0]");
  EXPECT_EQ(host.nodes[host.current_node].presence, "visible");
  EXPECT_EQ(host.nodes[host.current_node].access, "open");
  EXPECT_EQ(new_xfa_script_host(sample_tree(), "", {}).current_node, 1u);
  EXPECT_EQ(new_xfa_script_host(sample_tree(), "no such", {}).current_node, 1u);

  // 70 nested subforms: the ones below depth 64 are left out.
  xfa::ScriptNode deep = field("leaf", "leaf");
  // Wraps the tree from the inside out: the new subform is complete before it is assigned back to
  // the variable it was built from. In the end s69 is outermost and the leaf lies 71 levels below
  // the root.
  for (int i = 0; i < 70; ++i) deep = subform("s" + std::to_string(i), "s", {std::move(deep)});
  const XfaScriptHost cut = new_xfa_script_host(std::move(deep), "", {});
  EXPECT_EQ(cut.nodes.size(), 65u);  // the root and 64 levels
  EXPECT_TRUE(resolve_som(cut, 0, "..leaf").empty());
}

// Each text is resolved from its start node, and an empty expected string means that nothing was
// found.
TEST(XfaHost, ResolvesSomTexts) {
  const XfaScriptHost host = sample_host();
  const XfaNodeIndex a = host.current_node;
  const XfaNodeIndex table = find_som(host, "form1[0].Table[0]");
  struct Case {
    XfaNodeIndex start;
    std::string_view text;
    std::string_view found;
  };
  // A name is looked up among the children of the start node and then further up, which is how a,
  // inside page1, reaches Address under form1. Without an index the first match counts, [*] gives
  // all of them, and [+1] from the table gives Row[1]. An index that is out of range, negative or
  // empty finds nothing, not an error. Empty text means the start node itself. An index on
  // "parent" is ignored, but "$form[0]" finds nothing.
  const Case cases[] = {
      {a, "Address.City", "form1[0].Address[0].City[0]"},
      {a, "Address.Nothing", ""},
      {table, "Row", "form1[0].Table[0].Row[0]"},
      {table, "Row[*]", "form1[0].Table[0].Row[0] form1[0].Table[0].Row[1] form1[0].Table[0].Row[2]"},
      {table, "Row[2]", "form1[0].Table[0].Row[2]"},
      {table, "Row[+1]", "form1[0].Table[0].Row[1]"},
      {table, "Row[3]", ""},
      {table, "Row[-1]", ""},
      {table, "Row[]", ""},
      {table, "Row[*].Item",
       "form1[0].Table[0].Row[0].Item[0] form1[0].Table[0].Row[1].Item[0] form1[0].Table[0].Row[2].Item[0]"},
      {0, "..Item", "form1[0].Table[0].Row[0].Item[0]"},
      {0, "..Item[*]",
       "form1[0].Table[0].Row[0].Item[0] form1[0].Table[0].Row[1].Item[0] form1[0].Table[0].Row[2].Item[0]"},
      {a, "$form.form1.page1.b", "form1[0].page1[0].b[0]"},
      {a, "xfa.form.form1.Address", "form1[0].Address[0]"},
      {a, "$record.form1", "form1[0]"},
      {a, "  this . name  ", ""},
      {a, "  this  ", "form1[0].page1[0].a[0]"},
      {a, "$", "form1[0].page1[0].a[0]"},
      {a, "parent.parent", "form1[0]"},
      {a, "parent[5]", "form1[0].page1[0]"},
      {a, "", "form1[0].page1[0].a[0]"},
      {a, "$data.x", ""},
      {a, "$form[0]", ""},
      {a, "b", "form1[0].page1[0].b[0]"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved(host, c.start, c.text), c.found) << c.text;
}

// Two limits of 64 meet here: the depth of the tree and the steps read from a text.
TEST(XfaHost, SomTextsReadAtMostSixtyFourSteps) {
  xfa::ScriptNode chain = field("x", "leaf");
  // The first wrap is x69 and the last is x1, so the number in a node's SOM expression equals its
  // depth below the root.
  for (int i = 0; i < 69; ++i) chain = subform("x", "x" + std::to_string(69 - i), {std::move(chain)});
  const XfaScriptHost host = new_xfa_script_host(std::move(chain), "", {});
  std::string text = "x";
  // Makes 70 steps. If all were read, the 65th would look below x64, where the tree is cut, and
  // the result would be empty.
  for (int i = 1; i < 70; ++i) text += ".x";
  // The depth limit leaves 64 levels below the root; 64 steps reach the last of them.
  const auto found = resolve_som(host, 0, text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(host.nodes[found[0]].som, "x64");
}

TEST(XfaHost, EffectsMergeAndCount) {
  XfaScriptHost host = sample_host();
  const XfaNodeIndex a = host.current_node;
  // Twice as many assignments as the 10,000 effects a host keeps, but on one field without a
  // break, so each replaces the one before and none is dropped.
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(set_field_value(host, a, std::to_string(i)));
  ASSERT_EQ(host.effects.size(), 1u);
  EXPECT_EQ(host.effects[0].text, "19999");
  EXPECT_EQ(host.effects_dropped, 0u);

  // Only fields take a value; a subform refuses it and records nothing.
  EXPECT_FALSE(set_field_value(host, find_som(host, "form1[0].page1[0]"), "x"));
  // Too long a value is cut to 65,536 characters and still counts as set; the cut shows up only in
  // values_cut and the notes.
  EXPECT_TRUE(set_field_value(host, a, std::string(70000, 'z')));
  EXPECT_EQ(host.nodes[a].value.size(), kMaxValueChars);
  EXPECT_EQ(host.values_cut, 1u);

  // One message more than the 100 that are kept. Each is also over the 4096 characters allowed, so
  // the text is cut and ends in an ellipsis.
  for (int i = 0; i < 101; ++i) record_effect(host, {XfaEffectKind::Message, std::string(5000, 'm'), {}, {}});
  EXPECT_EQ(host.messages_dropped, 1u);
  // A message effect carries its text in the som member.
  EXPECT_EQ(host.effects.back().som, std::string(4096, 'm') + "\u2026");
  const std::vector<std::string> notes = collect_limit_notes(host);
  EXPECT_EQ(notes, (std::vector<std::string>{"the script showed more than 100 messages; 1 more were left out",
                                             "the script set 1 value(s) longer than 65536 characters; they were cut"}));
}

TEST(XfaHost, ConsoleLinesAreCutAndCounted) {
  XfaScriptHost host = sample_host();
  // The first line is one character over the length limit and the total is two lines over the line
  // limit, so a single run covers both.
  for (int i = 0; i < 1002; ++i) record_console_line(host, i == 0 ? std::string(4097, 'c') : "line");
  EXPECT_EQ(host.console_lines.size(), kMaxConsoleLines);
  EXPECT_EQ(host.console_lines[0], std::string(4096, 'c') + "\u2026");
  EXPECT_EQ(collect_limit_notes(host),
            std::vector<std::string>{"the script printed more than 1000 console lines; 2 more were left out"});
}

// Assignments to a field merge only while no instance change lies between them, because replaying
// the list has to keep its order. The 1 therefore stays in front of the AddInstance, while the 2
// and 3 after it merge into one effect.
TEST(XfaHost, InstanceChangesStartANewStretchOfAssignments) {
  auto run = run_script("a = 1 Table._Row.addInstance() a = 2 a = 3");
  ASSERT_TRUE(run.flow) << run.flow.error();
  ASSERT_EQ(run.host.effects.size(), 3u);
  EXPECT_EQ(run.host.effects[0].text, "1");
  EXPECT_EQ(run.host.effects[1].kind, XfaEffectKind::AddInstance);
  EXPECT_EQ(run.host.effects[2].text, "3");
}

// Each of the 10,003 fields is assigned once, so nothing can merge. The call still returns true
// for the last three: the value is set on the node, and only its effect is left out and counted.
TEST(XfaHost, TooManyEffectsAreCounted) {
  std::vector<xfa::ScriptNode> fields;
  for (int i = 0; i < 10003; ++i) fields.push_back(field("f", "f[" + std::to_string(i) + "]"));
  XfaScriptHost host = new_xfa_script_host(subform("root", "root[0]", std::move(fields)), "", {});
  // Starts at 2 because nodes 0 and 1 are the root and the subform around the fields.
  for (XfaNodeIndex i = 2; i < host.nodes.size(); ++i) EXPECT_TRUE(set_field_value(host, i, "v"));
  EXPECT_EQ(host.effects.size(), kMaxEffects);
  EXPECT_EQ(collect_limit_notes(host),
            std::vector<std::string>{"the script made more than 10000 changes; 3 more were left out"});
}

TEST(XfaHost, AddsRemovesAndCountsInstances) {
  XfaScriptHost host = sample_host();
  const XfaNodeIndex table = find_som(host, "form1[0].Table[0]");
  // A trailing non-instance child stays after the instances.
  XfaHostNode tail;
  tail.name = "Footer";
  tail.som = "form1[0].Table[0].Footer[0]";
  tail.parent = table;
  host.nodes.push_back(tail);
  // Reads the size after the push, so the last index is the footer's own.
  host.nodes[table].children.push_back(host.nodes.size() - 1);
  // Marks the middle row by content, so that it can be recognised after the renumbering.
  host.nodes[find_som(host, "form1[0].Table[0].Row[1].Item[0]")].value = "filled";

  const auto added = add_instance(host, table, "Row");
  ASSERT_TRUE(added);
  EXPECT_EQ(host.nodes[*added].som, "form1[0].Table[0].Row[3]");
  EXPECT_EQ(host.nodes[*added].instance_index, 3u);
  // The new row goes right behind the last Row, in position 3, and moves the footer to 4.
  EXPECT_EQ(host.nodes[table].children[3], *added);
  EXPECT_EQ(host.nodes[host.nodes[table].children[4]].name, "Footer");
  const XfaNodeIndex item = host.nodes[*added].children.at(0);
  EXPECT_EQ(host.nodes[item].som, "form1[0].Table[0].Row[3].Item[0]");
  // A new instance starts with empty fields, even though one of the existing rows is filled.
  EXPECT_TRUE(host.nodes[item].value.empty());

  remove_instance(host, table, "Row", 0);
  // The effect names the row by the address it had when it was removed, before the rest moved up.
  EXPECT_EQ(host.effects.back(), (XfaScriptEffect{XfaEffectKind::RemoveInstance, "form1[0].Table[0].Row[0]", {}, {}}));
  const auto rows = children_named(host.nodes, table, "Row");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(host.nodes[rows[0]].som, "form1[0].Table[0].Row[0]");
  // The old Row[1] is now Row[0] and has kept its value; the addresses below the rows are
  // rewritten as well.
  EXPECT_EQ(host.nodes[host.nodes[rows[0]].children[0]].value, "filled");
  EXPECT_EQ(host.nodes[rows[2]].som, "form1[0].Table[0].Row[2]");
  EXPECT_EQ(host.nodes[host.nodes[rows[2]].children[0]].som, "form1[0].Table[0].Row[2].Item[0]");

  set_instance_count(host, table, "Row", 0);
  EXPECT_EQ(children_named(host.nodes, table, "Row").size(), 1u);  // never below one
  set_instance_count(host, table, "Row", 2000);
  EXPECT_EQ(children_named(host.nodes, table, "Row").size(), 1u + 999u);  // 1 addition made before
  // Removing rows gives no additions back: four rows were added and removed down to one, but the
  // earlier addition still counts, so 999 of the 1000 remain.
  EXPECT_EQ(host.instances_added, kMaxInstancesAdded);
  EXPECT_FALSE(add_instance(host, table, "Row"));
}

// Row[0] holds Line[0] and Line[1], but a new Row gets a single Line, numbered from 0 under its
// own address.
TEST(XfaHost, ACopiedInstanceTakesOnlyTheFirstOfItsRepeatedChildren) {
  std::vector<xfa::ScriptNode> lines;
  for (int i = 0; i < 2; ++i) {
    xfa::ScriptNode line =
        subform("Line", "t[0].Row[0].Line[" + std::to_string(i) + "]", {}, static_cast<std::uint64_t>(i));
    line.repeatable = true;
    // No value means no upper limit on the number of instances.
    line.occur_max = std::nullopt;
    lines.push_back(std::move(line));
  }
  xfa::ScriptNode row = subform("Row", "t[0].Row[0]", std::move(lines));
  row.repeatable = true;
  row.occur_max = std::nullopt;
  XfaScriptHost host = new_xfa_script_host(subform("t", "t[0]", {std::move(row)}), "", {});
  const auto added = add_instance(host, 1, "Row");
  ASSERT_TRUE(added);
  ASSERT_EQ(host.nodes[*added].children.size(), 1u);
  EXPECT_EQ(host.nodes[host.nodes[*added].children[0]].som, "t[0].Row[1].Line[0]");
}

TEST(XfaHost, InstanceLimitsOfTheTemplate) {
  XfaScriptHost host = sample_host();
  const XfaNodeIndex table = find_som(host, "form1[0].Table[0]");
  // Set on every row, so the limit holds whichever instance is consulted. With three rows already
  // there, an addition is refused and a count of 5 is held at 3, which changes nothing and so
  // records no effect.
  for (const XfaNodeIndex row : children_named(host.nodes, table, "Row")) host.nodes[row].max_occur = 3;
  EXPECT_FALSE(add_instance(host, table, "Row"));
  set_instance_count(host, table, "Row", 5);
  EXPECT_EQ(children_named(host.nodes, table, "Row").size(), 3u);
  EXPECT_TRUE(host.effects.empty());
  // A non-repeatable subform gets no instances, and its only instance stays.
  const XfaNodeIndex form1 = 1;
  EXPECT_FALSE(add_instance(host, form1, "Address"));
  remove_instance(host, form1, "Address", 0);
  EXPECT_TRUE(host.effects.empty());
}

TEST(XfaHost, InstanceManagersFromFormCalc) {
  RunOptions in_table;
  in_table.node_som = "form1[0].Table[0]";
  struct Case {
    std::string_view source;
    std::size_t rows;
  };
  // The table starts with three rows. Fractions are cut off, so 2.9 gives 2 rows, while a negative
  // count, a count that is not a number and a negative index change nothing. Assigning to the
  // manager itself sets the count. addInstance gives back the new row, so a path can go on from
  // it.
  const Case cases[] = {
      {"_Row.count = 2.9", 2},
      {"_Row.count = -1", 3},
      {"_Row.setInstances(nan)", 3},
      {"_Row.setInstances(2.7)", 2},
      {"$._Row = 1", 1},
      {"_Row.removeInstance(1)", 2},
      {"_Row.removeInstance(-1)", 3},
      {"_Row.insertInstance(0, zz)", 4},
      {"Row.instanceManager.addInstance().Item = \"x\"", 4},
      // Moving is not modelled: the call gives null and changes nothing.
      {"if (_Row.moveInstance(0, 2) == null) then _Row.removeInstance(0) endif", 2},
  };
  for (const Case& c : cases) {
    auto run = run_script(c.source, in_table);
    ASSERT_TRUE(run.flow) << c.source << ": " << run.flow.error();
    EXPECT_EQ(children_named(run.host.nodes, find_som(run.host, "form1[0].Table[0]"), "Row").size(), c.rows)
        << c.source;
  }
  // A foreach variable keeps the node itself (a var would hold its value).
  auto focus = run_script("foreach r in (Row[2]) do _Row.removeInstance(2) $host.setFocus(r) endfor", in_table);
  ASSERT_TRUE(focus.flow) << focus.flow.error();
  // The variable still refers to the removed row, which no longer has an address, so the focus
  // effect is recorded with an empty one.
  EXPECT_EQ(focus.host.effects.back(), (XfaScriptEffect{XfaEffectKind::SetFocus, "", {}, {}}));

  auto run = run_script("Row.instanceManager.addInstance().Item = \"x\"", in_table);
  ASSERT_TRUE(run.flow);
  // Shows that the path after addInstance leads into the new row: the fourth row has index 3, and
  // its Item takes the value.
  EXPECT_EQ(run.host.effects.back(),
            (XfaScriptEffect{XfaEffectKind::SetValue, "form1[0].Table[0].Row[3].Item[0]", "x", {}}));
}

}  // namespace
}  // namespace quirelet::js
