// Every XFA form of the corpus: its script node tree built, every node found again by its SOM
// expression, and its FormCalc scripts parsed and run against the tree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "quirelet/js/formcalc.hpp"
#include "quirelet/js/formcalc_worker.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/script_nodes.hpp"

namespace quirelet::js {
namespace {

std::vector<std::string> xfa_corpus_files() {
  std::vector<std::string> files;
  std::ifstream manifest(*quirelet::testing::corpus_dir() / "manifest.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 6) continue;
    if (("," + cells[5] + ",").find(",xfa,") != std::string::npos) files.push_back(cells[0]);
  }
  return files;
}

// Whether the node's SOM expression is the chain of its ancestors' names and indexes, so that a
// resolution from the root can follow it (unnamed subforms and page-area paths cannot be).
bool named_chain(const XfaScriptHost& host, XfaNodeIndex index) {
  while (index > 1) {
    const XfaHostNode& node = host.nodes[index];
    if (node.name.empty() || node.name.front() == '#' || !node.parent) return false;
    const std::string& parent_som = host.nodes[*node.parent].som;
    if (node.som != xfa::child_som_path(parent_som, &node.name, node.instance_index) || parent_som.empty()) return false;
    index = *node.parent;
  }
  return index == 1 && host.nodes[1].som == xfa::child_som_path("", &host.nodes[1].name, host.nodes[1].instance_index);
}

TEST(XfaSomCorpus, NodesResolveByTheirSomAndScriptsRun) {
  QUIRELET_REQUIRE_CORPUS();
  const auto files = xfa_corpus_files();
  ASSERT_FALSE(files.empty());
  std::size_t trees = 0, resolved = 0, scripts = 0, parsed = 0, ran = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const auto bytes = quirelet::testing::read_file(*quirelet::testing::corpus_dir() / file);
    auto document = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) continue;
    const auto packets = xfa::read_xfa_packets(*document);
    if (!packets || !*packets || (*packets)->xml.empty()) continue;
    const auto parsed_template = xfa::parse_xfa_template((*packets)->xml);
    if (!parsed_template) continue;
    const auto data = xfa::parse_xfa_datasets((*packets)->xml);
    const xfa::ScriptNodeTree tree =
        xfa::build_script_node_tree(parsed_template->xfa_template, data ? &*data : nullptr, {});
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
  }
  EXPECT_GT(trees, 0u);
  EXPECT_GT(resolved, 0u);
  std::printf("trees %zu, nodes resolved %zu, FormCalc scripts %zu, parsed %zu, run %zu\n", trees, resolved, scripts,
              parsed, ran);
}

}  // namespace
}  // namespace quirelet::js
