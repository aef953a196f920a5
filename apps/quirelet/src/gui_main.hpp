#pragma once
#include <string>
#include <vector>

namespace quirelet::gui {

// The window program from start to end; returns the exit status.
int gui_main(const std::vector<std::string>& arguments);

}  // namespace quirelet::gui
