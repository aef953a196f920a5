#pragma once
// The XFA forms of the corpus (theme xfa in the manifest), each as the script node tree and the
// scripts the engine would build for it.
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/packets.hpp"
#include "quirelet/xfa/script_nodes.hpp"

namespace quirelet::js::testing {

inline std::vector<std::string> xfa_corpus_files() {
  return quirelet::testing::corpus_files_with_theme("xfa");
}

// Calls `visit` with the file name and the tree of every corpus form whose template parses.
inline void for_each_xfa_corpus_tree(const std::function<void(const std::string&, const xfa::ScriptNodeTree&)>& visit) {
  for (const std::string& file : xfa_corpus_files()) {
    const auto bytes = quirelet::testing::read_file(*quirelet::testing::corpus_dir() / file);
    auto document = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) continue;
    const auto packets = xfa::read_xfa_packets(*document);
    if (!packets || !*packets || (*packets)->xml.empty()) continue;
    const auto parsed_template = xfa::parse_xfa_template((*packets)->xml);
    if (!parsed_template) continue;
    const auto data = xfa::parse_xfa_datasets((*packets)->xml);
    visit(file, xfa::build_script_node_tree(parsed_template->xfa_template, data ? &*data : nullptr, {}));
  }
}

}  // namespace quirelet::js::testing
