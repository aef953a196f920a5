/*
 * Builds one constant script-node tree by value, from the leaves up: nodes are made with their
 * path and value, then moved into their parent. Each call returns a separate tree, so a script
 * that changes one run's nodes cannot affect the next run.
 */
#pragma once
// The small fixed node tree the FormCalc and SOM fuzz targets run over: a form with a page of
// fields (one numeric) and a table of three repeatable rows.
#include <string>

#include "quirelet/xfa/script_nodes.hpp"

namespace quirelet::fuzzing {

// The path is stored as given and never checked against the name or the parent, so callers must
// keep them in step.
inline xfa::ScriptNode fuzz_node(std::string name, std::string som, xfa::ScriptNodeClass node_class,
                                 std::string value = {}) {
  xfa::ScriptNode node;
  node.name = std::move(name);
  node.som = std::move(som);
  node.node_class = node_class;
  node.value = std::move(value);
  return node;
}

inline xfa::ScriptNode fuzz_tree() {
  using xfa::ScriptNodeClass;
  xfa::ScriptNode root = fuzz_node("form1", "form1[0]", ScriptNodeClass::Subform);
  xfa::ScriptNode page = fuzz_node("page1", "form1[0].page1[0]", ScriptNodeClass::Subform);
  page.children.push_back(fuzz_node("a", "form1[0].page1[0].a[0]", ScriptNodeClass::Field, "hello"));
  xfa::ScriptNode b = fuzz_node("b", "form1[0].page1[0].b[0]", ScriptNodeClass::Field, "12.5");
  b.numeric = true;
  page.children.push_back(std::move(b));
  // A second "a" beside the first, told apart by a[1] and by its class, so a bare name has two
  // candidates.
  page.children.push_back(fuzz_node("a", "form1[0].page1[0].a[1]", ScriptNodeClass::Draw, "text"));
  xfa::ScriptNode table = fuzz_node("Table", "form1[0].Table[0]", ScriptNodeClass::Subform);
  for (int i = 0; i < 3; ++i) {
    // For i = 1 this gives form1[0].Table[0].Row[1], whose Item holds "1".
    const std::string som = "form1[0].Table[0].Row[" + std::to_string(i) + "]";
    xfa::ScriptNode row = fuzz_node("Row", som, ScriptNodeClass::Subform);
    row.index = static_cast<std::uint64_t>(i);
    row.repeatable = true;
    // Three rows exist, so three more fit below this maximum.
    row.occur_max = 6;
    row.children.push_back(fuzz_node("Item", som + ".Item[0]", ScriptNodeClass::Field, std::to_string(i)));
    table.children.push_back(std::move(row));
  }
  xfa::ScriptNode group = fuzz_node("g", "form1[0].g[0]", ScriptNodeClass::ExclGroup, "1");
  group.children.push_back(fuzz_node("field", "form1[0].g[0].field[0]", ScriptNodeClass::Field, "1"));
  root.children.push_back(std::move(page));
  root.children.push_back(std::move(table));
  root.children.push_back(std::move(group));
  return root;
}

}  // namespace quirelet::fuzzing
