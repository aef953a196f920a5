#pragma once
// The XFA forms of the corpus, by the manifest's themes.
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::xfa::testing {

inline std::vector<std::string> xfa_corpus_files() {
  return quirelet::testing::corpus_files_with_theme("xfa");
}

}  // namespace quirelet::xfa::testing
