#pragma once
// The keys that belong to the whole window: the answers of the unsaved-changes question and the
// shortcuts of the command table. Matching presses are taken out of the frame's input, so each
// acts once and no widget sees it afterwards.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/ui/shell/input.hpp"

namespace quirelet::gui {

enum class CloseChoice : std::uint8_t;

// What the frame's keys asked for, in the order pressed.
using WindowKeyAction = std::variant<std::string_view, CloseChoice>;

// With the question open only its keys count (Enter saves, Escape cancels, Ctrl+D, Alt+D and
// Alt+N don't save); otherwise each shortcut press becomes its command id. `typing` (a text
// field has the keyboard) leaves the shortcuts that yield to text fields alone.
[[nodiscard]] std::vector<WindowKeyAction> take_window_keys(ui::shell::InputBatch& input, bool close_prompt_open,
                                                            bool typing);

}  // namespace quirelet::gui
