#pragma once
// The rows of the keyboard shortcuts dialog: the command table's shortcuts, then the shortcuts
// of the page view, find bar and page organizer that no command row carries.
#include <string>
#include <utility>
#include <vector>

namespace quirelet::gui {

// (action, key) pairs, translated, in the order the dialog lists them.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> shortcut_rows();

}  // namespace quirelet::gui
