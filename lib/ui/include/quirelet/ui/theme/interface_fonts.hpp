#pragma once
// The interface's fonts: Inter in three weights for text and JetBrains Mono for code, both
// compiled in, then the compiled-in CJK faces and the compiled-in Arabic face (when the build
// carries it), then one font of the system for the scripts none of those cover.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::theme {

// The compiled-in fonts and families, without the system fallback.
[[nodiscard]] shell::FontSet build_font_definitions(bool prefer_simplified_chinese);

// The complete set: the compiled-in one, plus "system-fallback" at the end of every family when
// the system has a usable font, and before it the system's Simplified Chinese font when it has
// one. The application core's frame update knows it as ui_fonts; the fonts' own routine names it.
// The system's face of each script that none of the compiled-in faces draws (Telugu) comes too,
// ahead of "system-fallback", whatever the interface language: the language list names every
// language in its own script.
[[nodiscard]] shell::FontSet interface_fonts(bool prefer_simplified_chinese);

// The "semibold" family at `size` points, as the set above defines it; none until the toolkit
// has built that size (it has on the next frame).
[[nodiscard]] ImFont* semibold_font(shell::Context& context, float size);

struct SystemFont {
  std::filesystem::path path;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  int face_index = 0;
};

// Where the system fallback is looked for: the environment (QUIRELET_SYSTEM_FONTS, WINDIR,
// SystemRoot) and the platform's own font chooser.
struct SystemFontPlaces {
  std::function<std::optional<std::string>(const char*)> environment;
  // The font the platform picks for Arabic text, when it has a chooser.
  std::function<std::optional<std::filesystem::path>()> platform_choice;
};

// The system fallback font, searched once per process and kept.
class SystemFontLoader {
 public:
  [[nodiscard]] static const std::optional<SystemFont>& font();
  // The font the platform picks for Simplified Chinese, whose characters the compiled-in
  // Japanese faces partly lack (the language list names 简体中文 in its own script); searched
  // once and kept, none when QUIRELET_SYSTEM_FONTS is 0 or no installed font covers it.
  [[nodiscard]] static const std::optional<SystemFont>& simplified_chinese_font();
  // The font the platform picks for the script of the interface language `language` when no
  // compiled-in face draws that script (Telugu); none for every other language, when
  // QUIRELET_SYSTEM_FONTS is 0, or when no installed font covers the script. Searched once per
  // language and kept.
  [[nodiscard]] static const std::optional<SystemFont>& script_font(std::string_view language);
  // The codes of the languages whose script only a system face draws.
  [[nodiscard]] static std::vector<std::string_view> script_languages();
  // One search, as `font()` makes it, in the given places.
  [[nodiscard]] static std::optional<SystemFont> search(const SystemFontPlaces& places);
};

}  // namespace quirelet::ui::theme
