#pragma once
// How a split divides a document, and the parts it makes.
#include <cstdint>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::engine {

// A new part every `count` pages (0 counts as 1), or at each listed 0-based page index.
struct EveryPages {
  std::uint64_t count = 1;
};
struct AtPages {
  std::vector<std::uint64_t> starts;
};
using SplitPlan = std::variant<EveryPages, AtPages>;

struct SplitPart {
  std::uint64_t first_page = 0;  // 1-based
  std::uint64_t last_page = 0;   // 1-based, inclusive
  base::SharedBytes bytes;
};

}  // namespace quirelet::engine
