#pragma once
// The path that automation sets in place of the picture pickers' dialog.
#include <functional>
#include <optional>
#include <string>

namespace quirelet::gui {

// Hands the preset path to `take` when it names a PNG or JPEG file by its ending (".png" or
// ".jpg", exactly these lower-case bytes). Any other preset, the empty one too, is taken as the
// answer "nothing": nothing happens and no dialog comes up. True when a preset was set, so the
// caller asks for no dialog; false without one.
bool answered_by_preset(const std::optional<std::string>& preset, const std::function<void(const std::string&)>& take);

}  // namespace quirelet::gui
