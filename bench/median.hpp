// The median of a benchmark's samples, the figure that other load on a shared host moves least.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quirelet::bench {

// 0 for no samples; the mean of the middle two for an even count.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace quirelet::bench
