/*
 * Keeps a bounded record of frame times and the latest render schedule, and reads the process's
 * resident memory from /proc.
 */
#include "view_stats.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace quirelet::gui {
namespace {

// Enough for minutes of scrolling; older frames make room.
constexpr std::size_t kFramesKept = 100000;
constexpr std::size_t kScheduleKept = 64;

}  // namespace

void ViewStats::record_frame(double milliseconds) {
  // Drops the older 50000 at once, so the costly erase at the front is not repeated for each new
  // frame.
  if (frames_.size() >= kFramesKept) frames_.erase(frames_.begin(), frames_.begin() + kFramesKept / 2);
  frames_.push_back(milliseconds);
}

void ViewStats::record_schedule(std::span<const render::RenderRequest> requests) {
  schedule_.assign(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(std::min(requests.size(), kScheduleKept)));
}

double ViewStats::frame_percentile(double p) const {
  if (frames_.empty()) return 0;
  // A copy is sorted; frames_ keeps its recording order.
  std::vector<double> sorted = frames_;
  std::ranges::sort(sorted);
  // Nearest rank: for 5 frames and p = 95, 0.95 * 4 = 3.8 rounds to index 4, the slowest.
  const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size() - 1);
  return sorted[static_cast<std::size_t>(std::lround(rank))];
}

std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  // The second number is the resident size in pages.
  if (!(statm >> size >> resident)) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
}

}  // namespace quirelet::gui
