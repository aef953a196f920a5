#pragma once
// Names of keys as scripts and the control channel write them ("A", "Enter", "Escape",
// "ArrowDown", "F5", ",") and the GLFW key codes they stand for.
#include <optional>
#include <string_view>

namespace quirelet::ui::shell {

[[nodiscard]] std::optional<int> key_from_name(std::string_view name) noexcept;
// The canonical name of a key code; empty for a key without one.
[[nodiscard]] std::string_view key_name(int key) noexcept;

}  // namespace quirelet::ui::shell
