#pragma once
// The engine's date settings (the pattern and language of the Fill & Sign date) and the texts
// made from them, and the labels of keyboard shortcuts.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::engine {

class Engine;

// Stores a pattern that parse_date_format accepts (the default "m/d/yyyy" as none).
[[nodiscard]] std::expected<void, std::string> set_date_format(Engine& engine, std::string_view pattern);
// Stores one of the 14 language codes as the table writes it; none means English.
[[nodiscard]] std::expected<void, std::string> check_date_locale(Engine& engine,
                                                                 const std::optional<std::string>& code);
// Today's date by the given or stored pattern and language.
[[nodiscard]] std::expected<std::string, std::string> format_today(const Engine& engine,
                                                                   const std::optional<std::string>& pattern,
                                                                   const std::optional<std::string>& language);
// The same, refused when Fill & Sign's Western European text cannot hold it.
[[nodiscard]] std::expected<std::string, std::string> fill_sign_today_text(const Engine& engine,
                                                                           const std::optional<std::string>& pattern,
                                                                           const std::optional<std::string>& language);

struct ShortcutSpec {
  std::string key;
  bool command = false;  // Ctrl on Windows, Command on macOS
  bool shift = false;
  bool control = false;
};
[[nodiscard]] std::string format_shortcut_label(const ShortcutSpec& shortcut, bool macos);

}  // namespace quirelet::engine
