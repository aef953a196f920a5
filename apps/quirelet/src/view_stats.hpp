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
  void record_frame(double milliseconds);
  void record_schedule(std::span<const render::RenderRequest> requests);
  // The p-th percentile (0-100) of the recorded frame times; 0 without frames.
  [[nodiscard]] double frame_percentile(double p) const;
  [[nodiscard]] std::size_t frames() const noexcept { return frames_.size(); }
  void clear_frames() { frames_.clear(); }
  [[nodiscard]] const std::vector<render::RenderRequest>& last_schedule() const noexcept { return schedule_; }

 private:
  std::vector<double> frames_;
  std::vector<render::RenderRequest> schedule_;
};

// Resident memory of this process in bytes, 0 where the system does not say.
[[nodiscard]] std::uint64_t resident_bytes();

}  // namespace quirelet::gui
