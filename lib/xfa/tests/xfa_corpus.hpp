#pragma once
// The XFA forms of the corpus, by the manifest's themes.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::xfa::testing {

// Paths of the manifest rows whose themes name xfa.
inline std::vector<std::string> xfa_corpus_files() {
  std::vector<std::string> files;
  std::ifstream manifest(*quirelet::testing::corpus_dir() / "manifest.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 6) continue;
    const std::string themes = "," + cells[5] + ",";
    if (themes.find(",xfa,") != std::string::npos) files.push_back(cells[0]);
  }
  return files;
}

}  // namespace quirelet::xfa::testing
