#pragma once
// The warnings of a layout as the user reads them.
#include <string>
#include <vector>

namespace quirelet::xfa {

// Runs of equal neighbouring notes kept once; equal notes apart from each other stay.
[[nodiscard]] std::vector<std::string> without_repeated_neighbours(std::vector<std::string> notes);

}  // namespace quirelet::xfa
