#pragma once
// The save path that automation sets in place of a save dialog's answer.
#include <functional>
#include <optional>
#include <string>

namespace quirelet::gui {

// Answers a save question from `preset` at once: `write` gets the path when it names one, and an
// empty preset is the answer of a cancelled dialog (true, nothing written). None when no preset
// is set, so the caller asks with a dialog.
[[nodiscard]] inline std::optional<bool> save_answered_by_preset(const std::optional<std::string>& preset,
                                                                 const std::function<bool(const std::string&)>& write) {
  if (!preset) return std::nullopt;
  return preset->empty() || write(*preset);
}

}  // namespace quirelet::gui
