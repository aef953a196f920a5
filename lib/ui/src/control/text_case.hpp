#pragma once
// Lower-casing for the widget lookup: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic,
// the scripts of the interface's languages that have case.
#include <string>
#include <string_view>

namespace quirelet::ui::control {

[[nodiscard]] std::string lower_case(std::string_view text);

}  // namespace quirelet::ui::control
