/*
 * Times home-screen frames into a single record: the begin call stores the start, and the end call
 * adds the elapsed time and, if the previous frame showed home too, the time between the two
 * starts. Begin must come before end in each frame, because end measures from the stored start.
 */
#include "home/home_frames.hpp"

#include <chrono>
#include <optional>

#include "page_view/view_stats.hpp"

namespace quirelet::gui {
namespace {

struct HomeFrames {
  ViewStats stats;
  std::chrono::steady_clock::time_point started;
  std::optional<std::chrono::steady_clock::time_point> previous;
};

HomeFrames& record() {
  static HomeFrames frames;
  return frames;
}

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

void begin_home_frame() {
  record().started = std::chrono::steady_clock::now();
}

void end_home_frame(bool home_shown) {
  HomeFrames& frames = record();
  if (!home_shown) {
    // Otherwise the time spent away from home would count as one long interval on return.
    frames.previous.reset();
    return;
  }
  frames.stats.record_frame(milliseconds(std::chrono::steady_clock::now() - frames.started));
  if (frames.previous) frames.stats.record_interval(milliseconds(frames.started - *frames.previous));
  frames.previous = frames.started;
}

void reset_home_frames() {
  record().stats.clear_frames();
  // The first frame after a reset has no predecessor and so adds no interval.
  record().previous.reset();
}

nlohmann::json home_frames_report() {
  const ViewStats& s = record().stats;
  return {{"count", s.frames()},
          {"p50_ms", s.frame_percentile(50)},
          {"p95_ms", s.frame_percentile(95)},
          {"max_ms", s.frame_percentile(100)},
          {"interval_p50_ms", s.interval_percentile(50)},
          {"interval_p95_ms", s.interval_percentile(95)}};
}

}  // namespace quirelet::gui
