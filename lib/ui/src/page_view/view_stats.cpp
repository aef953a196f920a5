/*
 * Gathers timings in capped lists and answers percentile queries by sorting a copy, so recording
 * stays cheap and the lists keep their arrival order. Request lists get a running number and a cap
 * of their own. Resident memory is read afresh from the system at each call and touches none of
 * this state.
 */
#include "page_view/view_stats.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace quirelet::gui {
namespace {

// Enough for minutes of scrolling; older frames make room.
constexpr std::size_t kFramesKept = 100000;
constexpr std::size_t kScheduleKept = 64;
constexpr std::size_t kSchedulesKept = 16;

// At 100000 values the older 50000 go in one erase, so the remaining values are not shifted on
// every later call.
void keep(std::vector<double>& list, double value) {
  if (list.size() >= kFramesKept) list.erase(list.begin(), list.begin() + kFramesKept / 2);
  list.push_back(value);
}

double percentile(const std::vector<double>& list, double p) {
  if (list.empty()) return 0;
  std::vector<double> sorted = list;
  std::ranges::sort(sorted);
  // Nearest rank, without interpolation: with five values, p = 95 gives rank 3.8, rounded to index
  // 4, the largest.
  const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size() - 1);
  return sorted[static_cast<std::size_t>(std::lround(rank))];
}

}  // namespace

void ViewStats::record_frame(double milliseconds) {
  keep(frames_, milliseconds);
}

void ViewStats::record_interval(double milliseconds) {
  if (milliseconds <= 500) keep(intervals_, milliseconds);
}

double ViewStats::interval_percentile(double p) const {
  return percentile(intervals_, p);
}

// The number keeps rising after old lists are dropped, and a long list keeps its first 64
// requests.
void ViewStats::record_schedule(std::span<const render::RenderRequest> requests) {
  ++scheduled_;
  if (schedules_.size() >= kSchedulesKept) schedules_.erase(schedules_.begin());
  const auto kept = static_cast<std::ptrdiff_t>(std::min(requests.size(), kScheduleKept));
  schedules_.push_back({scheduled_, {requests.begin(), requests.begin() + kept}});
}

double ViewStats::frame_percentile(double p) const {
  return percentile(frames_, p);
}

std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  // statm counts in memory pages, so the second field is multiplied by the page size.
  if (!(statm >> size >> resident)) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
}

}  // namespace quirelet::gui
