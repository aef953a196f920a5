#pragma once
// Files dropped on a window the way a desktop file manager drops them: an X client of the
// test's own takes the drag-and-drop selection and walks the window through the XDND exchange
// (enter, position, drop), handing the file list over as text/uri-list when the window asks.
#include <expected>
#include <string>
#include <vector>

namespace quirelet::gui {

// Drops `paths` (absolute, without characters that need escaping) on the first window of
// `display_name` that accepts drops, at (`x`, `y`) on the screen. Returns once the window said
// it has finished with the drop.
[[nodiscard]] std::expected<void, std::string> drop_files(const std::string& display_name,
                                                          const std::vector<std::string>& paths, int x = 300,
                                                          int y = 300);

}  // namespace quirelet::gui
