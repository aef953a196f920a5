#pragma once
// Lower-casing of interface texts for searches that ignore case.
#include <string>
#include <string_view>

namespace quirelet::ui {

// The full Unicode lower-case mapping of every character (İ gives two), by the root locale's
// rules, never the process locale's; characters without case stay as they are.
[[nodiscard]] std::string lower_case(std::string_view text);

}  // namespace quirelet::ui
