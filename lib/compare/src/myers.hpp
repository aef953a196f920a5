#pragma once
// Myers' shortest edit script on two lists of hashes (both non-empty, a few thousand at most).
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/compare/text_comparison.hpp"

namespace quirelet::compare {

// Appends the script in forward order; on a tie a deletion comes before an insertion.
void myers_edit_script(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, std::vector<DiffOp>& out);

}  // namespace quirelet::compare
