#pragma once
// Lower-casing of interface texts for searches that ignore case.
#include <string>
#include <string_view>

namespace quirelet::ui {

// Lower case for the scripts of the interface's languages that have case; other characters
// stay as they are.
[[nodiscard]] std::string lower_case(std::string_view text);

}  // namespace quirelet::ui
