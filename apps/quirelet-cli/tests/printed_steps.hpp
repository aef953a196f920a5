#pragma once
// The JSON documents a `run` script prints one after the other, each ending with a closing brace
// alone on its line.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quirelet::cli {

inline std::vector<nlohmann::json> printed_steps(const std::string& out) {
  std::vector<nlohmann::json> steps;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find("\n}\n", start);
    if (end == std::string::npos) break;
    steps.push_back(nlohmann::json::parse(out.substr(start, end + 2 - start)));
    start = end + 3;
  }
  return steps;
}

}  // namespace quirelet::cli
