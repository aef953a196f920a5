#pragma once
// Measurements of the page view that the control channel reports: how long frames took while
// a document was shown and the order in which render requests were last handed over.
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/render/render_request.hpp"

namespace quirelet::gui {

class ViewStats {
 public:
  // The page view's own work in a frame, and the time from the previous frame's start (frames
  // more than half a second apart are idle time, not counted).
  void record_frame(double milliseconds);
  void record_interval(double milliseconds);
  [[nodiscard]] double interval_percentile(double p) const;
  void record_schedule(std::span<const render::RenderRequest> requests);
  // The p-th percentile (0-100) of the recorded frame times; 0 without frames.
  [[nodiscard]] double frame_percentile(double p) const;
  [[nodiscard]] std::size_t frames() const noexcept { return frames_.size(); }
  void clear_frames() {
    frames_.clear();
    intervals_.clear();
  }
  // The latest request lists handed over, oldest first, each with its running number.
  struct Schedule {
    std::uint64_t number = 0;
    std::vector<render::RenderRequest> requests;
  };
  [[nodiscard]] const std::vector<Schedule>& schedules() const noexcept { return schedules_; }

 private:
  std::vector<double> frames_;
  std::vector<double> intervals_;
  std::vector<Schedule> schedules_;
  std::uint64_t scheduled_ = 0;
};

// Resident memory of this process in bytes, 0 where the system does not say.
[[nodiscard]] std::uint64_t resident_bytes();

}  // namespace quirelet::gui
