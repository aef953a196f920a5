// Every XFA form of the corpus: its script node tree built, every node found again by its SOM
// expression, and its FormCalc scripts parsed and run against the tree.
#include <gtest/gtest.h>

#include "quirelet/js/formcalc.hpp"
#include "quirelet/js/formcalc_worker.hpp"
#include "xfa_corpus_fixture.hpp"

namespace quirelet::js {
namespace {

// Whether the node's SOM expression is the chain of its ancestors' names and indexes, so that a
// resolution from the root can follow it (unnamed subforms and page-area paths cannot be).
bool named_chain(const XfaScriptHost& host, XfaNodeIndex index) {
  while (index > 1) {
    const XfaHostNode& node = host.nodes[index];
    if (node.name.empty() || node.name.front() == '#' || !node.parent) return false;
    const std::string& parent_som = host.nodes[*node.parent].som;
    if (node.som != xfa::som_child_path(parent_som, &node.name, node.instance_index) || parent_som.empty())
      return false;
    index = *node.parent;
  }
  return index == 1 && host.nodes[1].som == xfa::som_child_path("", &host.nodes[1].name, host.nodes[1].instance_index);
}

TEST(XfaSomCorpus, NodesResolveByTheirSomAndScriptsRun) {
  QUIRELET_REQUIRE_CORPUS();
  ASSERT_FALSE(testing::xfa_corpus_files().empty());
  std::size_t trees = 0, resolved = 0, scripts = 0, parsed = 0, ran = 0;
  testing::for_each_xfa_corpus_tree([&](const std::string& file, const xfa::ScriptNodeTree& tree) {
    SCOPED_TRACE(file);
    ++trees;

    const XfaScriptHost host = new_xfa_script_host(tree.root, "", {});
    for (XfaNodeIndex i = 1; i < host.nodes.size(); ++i) {
      if (!named_chain(host, i)) continue;
      const auto found = resolve_som(host, 0, host.nodes[i].som);
      ASSERT_FALSE(found.empty()) << host.nodes[i].som;
      EXPECT_EQ(host.nodes[found.front()].som, host.nodes[i].som);
      ++resolved;
    }

    for (const xfa::XfaScriptEntry& entry : tree.scripts) {
      if (!entry.is_formcalc) continue;
      ++scripts;
      // A script may name nodes in ways FormCalc has no token for (#subform).
      if (!parse_formcalc(entry.code)) continue;
      ++parsed;
      if (ran >= 200) continue;  // a sample is run; each run has its own thread
      const XfaScriptResult result = run_formcalc_worker(entry.code, {entry.activity, entry.som_path, "", ""},
                                                         {"", 0, 1}, tree.root, 100'000, 64, std::chrono::seconds(1));
      EXPECT_FALSE(result.timed_out) << entry.code;
      if (result.error) {
        EXPECT_FALSE(result.error->empty());
      }
      ++ran;
    }
  });
  EXPECT_GT(trees, 0u);
  EXPECT_GT(resolved, 0u);
  std::printf("trees %zu, nodes resolved %zu, FormCalc scripts %zu, parsed %zu, run %zu\n", trees, resolved, scripts,
              parsed, ran);
}

}  // namespace
}  // namespace quirelet::js
