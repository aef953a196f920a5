#pragma once
// The platform's own choice of an installed font for a character, as its font configuration
// would draw it (fontconfig on this platform).
#include <filesystem>
#include <optional>

namespace quirelet::platform {

// The file of the installed font best suited to `character` that has a glyph for it; none when
// no installed font covers it or the platform has no font configuration.
[[nodiscard]] std::optional<std::filesystem::path> installed_font_for(char32_t character);

}  // namespace quirelet::platform
