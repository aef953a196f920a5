/*
 * Checks how form data is read into a tree of XfaDataNode and how paths address that tree. The
 * first tests parse datasets text, the next turns path strings into steps of name and index, and
 * the rest apply such steps to hand-built trees to look up, read, create, change and remove nodes.
 * Indexes count from 0 among siblings of the same name.
 */
#include "quirelet/xfa/data.hpp"

#include <gtest/gtest.h>

namespace quirelet::xfa {
namespace {

using Steps = std::vector<SomPathStep>;

// Prefixes don't matter, and the second datasets with its "late" element is not reached. Text is
// kept with its spaces, and a comment does not split it: "a<!--b-->c" would lose nothing but the
// comment.
TEST(ParseXfaDatasets, TakesTheDataChildOfTheFirstDatasets) {
  const auto tree = parse_xfa_datasets(
      "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><xfa:datasets "
      "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\">"
      "<other/><xfa:data><form1><name>  Ann </name><mixed>t<i>m</i></mixed><c>a<!--b-->c</c>"
      "<x><![CDATA[x<y]]></x></form1></xfa:data></xfa:datasets><datasets><data><late/></data></datasets></xdp:xdp>");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->name, "data");
  ASSERT_EQ(tree->children.size(), 1u);
  const XfaDataNode& form = tree->children[0];
  EXPECT_EQ(form.children[0].value, "  Ann ");
  // An element that has child elements gets no value of its own; the "t" beside <i> is dropped.
  EXPECT_EQ(form.children[1].value, "");
  EXPECT_EQ(form.children[1].children[0].value, "m");
  EXPECT_EQ(form.children[2].value, "abc");
  EXPECT_EQ(form.children[3].value, "x<y");
}

// In order: no root, two roots, a document type, a data element that is not a direct child, no
// data at all, and names in the wrong case.
TEST(ParseXfaDatasets, GivesNothingForUnreadableOrMissingData) {
  for (const char* text : {"", "<a/><b/>", "<!DOCTYPE d><datasets><data/></datasets>",
                           "<datasets><x><data/></x></datasets>", "<datasets/>", "<DATASETS><data/></DATASETS>"})
    EXPECT_FALSE(parse_xfa_datasets(text)) << text;
}

// Below data, e0 to e63 make 64 levels; e64 and deeper are cut. The "v" sits in e69, so the last
// node kept has an empty value.
TEST(ParseXfaDatasets, CutsTheTreeAtDepth64) {
  std::string text = "<datasets><data>";
  for (int i = 0; i < 70; ++i) text += "<e" + std::to_string(i) + ">";
  text += "v";
  for (int i = 69; i >= 0; --i) text += "</e" + std::to_string(i) + ">";
  text += "</data></datasets>";
  const auto tree = parse_xfa_datasets(text);
  ASSERT_TRUE(tree);
  const XfaDataNode* node = &*tree;
  int depth = 0;
  while (!node->children.empty()) {
    node = &node->children[0];
    ++depth;
  }
  EXPECT_EQ(depth, 64);
  EXPECT_EQ(node->name, "e63");
  EXPECT_EQ(node->value, "");
}

// A missing or unreadable index counts as 0, and one that is too large is capped at 100000. Parts
// that are empty or start with "#" or "$" give no step. Spaces around a part are trimmed, but one
// before the bracket stays in the name, as "a [1]" shows.
TEST(ParseSomPath, ReadsStepsByTheRules) {
  const std::vector<std::pair<std::string, Steps>> cases = {
      {"form1[0].page1[0].name[2]", {{"form1", 0}, {"page1", 0}, {"name", 2}}},
      {"form1.name", {{"form1", 0}, {"name", 0}}},
      {" a . b ", {{"a", 0}, {"b", 0}}},
      {"a..b", {{"a", 0}, {"b", 0}}},
      {"", {}},
      {".", {}},
      {"#subform[0]", {}},
      {"$record.x", {{"x", 0}}},
      {"a.#area.b", {{"a", 0}, {"b", 0}}},
      {"a[3]]]", {{"a", 3}}},
      {"a[3]x", {{"a", 0}}},
      {"a[]", {{"a", 0}}},
      {"a[+7]", {{"a", 7}}},
      {"a[-1]", {{"a", 0}}},
      {"a[*]", {{"a", 0}}},
      {"a[ 1]", {{"a", 0}}},
      {"a [1]", {{"a ", 1}}},
      {"a[999999]", {{"a", 100000}}},
  };
  for (const auto& [text, steps] : cases) EXPECT_EQ(parse_som_path(text), steps) << text;
}

XfaDataNode node(std::string name, std::string value, std::vector<XfaDataNode> children = {}) {
  return {std::move(name), std::move(value), std::move(children)};
}

TEST(DataPaths, ResolveReadAndEnsure) {
  // "X" is a different name from "x", so there are only two x nodes and index 2 finds nothing.
  XfaDataNode root = node("data", "", {node("x", "1"), node("y", "2"), node("x", "3"), node("X", "4")});
  EXPECT_EQ(resolve_data_path(root, {{"x", 1}})->value, "3");
  EXPECT_EQ(resolve_data_path(root, {{"x", 2}}), nullptr);
  EXPECT_EQ(resolve_data_path(root, {}), &root);
  const XfaDataNode multi =
      node("data", "", {node("f", "", {node("value", "a"), node("value", " "), node("value", " b ")})});
  // Several "value" children are read as lines: each is trimmed and the blank one is skipped. One
  // child of another name, as in the next case, makes the result empty.
  EXPECT_EQ(read_data_value(multi, {{"f", 0}}), "a\nb");
  const XfaDataNode mixed = node("data", "", {node("f", "", {node("value", "a"), node("other", "b")})});
  EXPECT_EQ(read_data_value(mixed, {{"f", 0}}), "");
  XfaDataNode rows = node("data", "", {node("row", "")});
  // Reaching index 3 adds the three missing rows before it returns. A refused index must leave the
  // tree as it was, hence the second size check.
  const XfaDataNode* fourth = ensure_data_path(rows, {{"row", 3}});
  EXPECT_EQ(fourth, &rows.children[3]);
  EXPECT_EQ(rows.children.size(), 4u);
  EXPECT_EQ(ensure_data_path(rows, {{"row", 10000}}), nullptr);
  EXPECT_EQ(rows.children.size(), 4u);
}

TEST(DataPaths, AppliesScriptChanges) {
  XfaDataNode root = node("data", "", {node("g", "", {node("i", "")}), node("x", "a"), node("x", "b")});
  // g holds an element, so setting a value on it has no effect.
  apply_data_change(root, XfaDataChange::SetValue{{{"g", 0}}, "ignored"});
  EXPECT_EQ(root.children[0].value, "");
  // Missing nodes are created on the way, including the m at index 0 that precedes the one
  // written.
  apply_data_change(root, XfaDataChange::SetValue{{{"n", 0}, {"m", 1}}, "v"});
  EXPECT_EQ(read_data_value(root, {{"n", 0}, {"m", 1}}), "v");
  apply_data_change(root, XfaDataChange::SetInstances{{{"g", 0}}, "i", 3});
  EXPECT_EQ(root.children[0].children.size(), 3u);
  // A lower count removes nothing; a higher one adds nodes, up to 10000.
  apply_data_change(root, XfaDataChange::SetInstances{{{"g", 0}}, "i", 2});
  EXPECT_EQ(root.children[0].children.size(), 3u);
  apply_data_change(root, XfaDataChange::SetInstances{{{"g", 0}}, "i", 20000});
  EXPECT_EQ(root.children[0].children.size(), 10000u);
  apply_data_change(root, XfaDataChange::RemoveNode{{{"x", 1}}});
  EXPECT_EQ(read_data_value(root, {{"x", 0}}), "a");
  EXPECT_EQ(resolve_data_path(root, {{"x", 1}}), nullptr);
  apply_data_change(root, XfaDataChange::RemoveNode{{{"x", 5}}});
  EXPECT_EQ(resolve_data_path(root, {{"x", 0}})->value, "a");
}

// The result is a pointer to the value: null when the index is past the last match, and the root's
// own value for an empty path.
TEST(DataValueAt, FollowsIndexes) {
  const XfaDataNode root =
      node("data", "", {node("form1", "", {node("name", "a"), node("name", "b"), node("name", "c")})});
  EXPECT_EQ(*data_value_at(root, {{"form1", 0}, {"name", 1}}), "b");
  EXPECT_EQ(data_value_at(root, {{"form1", 0}, {"name", 3}}), nullptr);
  EXPECT_EQ(*data_value_at(root, {}), "");
}

}  // namespace
}  // namespace quirelet::xfa
