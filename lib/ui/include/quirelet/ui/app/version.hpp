#pragma once
// The window program's name and version as --version prints it and the About dialog shows it.
#include <string_view>

namespace quirelet::gui {

inline constexpr std::string_view kVersionLine = "Vellumor 0.1.0";

}  // namespace quirelet::gui
