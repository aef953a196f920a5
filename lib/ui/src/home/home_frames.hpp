#pragma once
// Whole frames (update and drawing) while the home screen shows, so that a folder scan holding
// up the UI thread can be seen from outside through the control channel. Only the UI thread
// touches them; there is one window, and so one record, per process.
#include <nlohmann/json.hpp>

namespace quirelet::gui {

void begin_home_frame();
void end_home_frame(bool home_shown);
void reset_home_frames();
// Count and percentiles of the frames' own times and of the times between frames.
[[nodiscard]] nlohmann::json home_frames_report();

}  // namespace quirelet::gui
