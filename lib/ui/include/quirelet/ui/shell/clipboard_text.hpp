#pragma once
// Text on the desktop's clipboard, through the window toolkit. UI thread only: the toolkit
// answers through the window whose drawing context is current.
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::ui::shell {

// None when there is no window or the clipboard holds no text.
[[nodiscard]] std::optional<std::string> read_clipboard_text();
// False when there is no window to own the text.
bool write_clipboard_text(std::string_view text);

}  // namespace quirelet::ui::shell
