// Myers' greedy shortest-edit-script search over diagonals k = x - y, keeping at each step d only
// the window of furthest reaches that step d can read (diagonals -(d+1) to d+1) for the
// backtracking, so the trace grows with the square of the edit distance, not of the input.
#include "myers.hpp"

#include <algorithm>
#include <cstddef>

namespace quirelet::compare {
namespace {

using Index = std::ptrdiff_t;

// The reaches kept for one step d, readable by diagonal.
struct TraceWindow {
  const std::uint32_t* reach = nullptr;
  Index d = 0;
  [[nodiscard]] Index at(Index k) const { return reach[k + d + 1]; }
};

bool steps_down(Index k, Index d, Index left, Index right) {
  return k == -d || (k != d && left < right);
}

}  // namespace

void myers_edit_script(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, std::vector<DiffOp>& out) {
  const Index m = static_cast<Index>(a.size());
  const Index n = static_cast<Index>(b.size());
  const Index total = m + n;
  const Index offset = total + 1;
  std::vector<std::uint32_t> reach(static_cast<std::size_t>(2 * total + 3), 0);
  std::vector<std::uint32_t> trace;
  std::vector<std::size_t> window_start;
  Index last_d = 0;
  for (Index d = 0; d <= total; ++d) {
    window_start.push_back(trace.size());
    trace.insert(trace.end(), reach.begin() + (offset - d - 1), reach.begin() + (offset + d + 2));
    bool done = false;
    for (Index k = -d; k <= d && !done; k += 2) {
      const Index left = reach[static_cast<std::size_t>(offset + k - 1)];
      const Index right = reach[static_cast<std::size_t>(offset + k + 1)];
      Index x = steps_down(k, d, left, right) ? right : left + 1;
      Index y = x - k;
      while (x < m && y < n && y >= 0 && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      reach[static_cast<std::size_t>(offset + k)] = static_cast<std::uint32_t>(x);
      done = x >= m && y >= n;
    }
    if (done) {
      last_d = d;
      break;
    }
  }

  std::vector<DiffOp> backwards;
  Index x = m;
  Index y = n;
  for (Index d = last_d; d >= 0; --d) {
    const TraceWindow window{trace.data() + window_start[static_cast<std::size_t>(d)], d};
    const Index k = x - y;
    const bool down = steps_down(k, d, window.at(k - 1), window.at(k + 1));
    const Index previous_k = down ? k + 1 : k - 1;
    const Index previous_x = window.at(previous_k);
    const Index previous_y = previous_x - previous_k;
    while (x > previous_x && y > previous_y) {
      backwards.push_back(DiffOp::Equal);
      --x;
      --y;
    }
    if (d > 0) backwards.push_back(down ? DiffOp::Insert : DiffOp::Delete);
    x = previous_x;
    y = previous_y;
  }
  out.insert(out.end(), backwards.rbegin(), backwards.rend());
}

}  // namespace quirelet::compare
