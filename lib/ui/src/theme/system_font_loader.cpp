// The fonts of the system the interface falls back to: the first face of the first usable file
// that maps ARABIC LETTER ALEF, the script the built-in fonts lack most visibly, and the faces for
// Simplified Chinese and for the script of an interface language no built-in face draws.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "quirelet/base/log.hpp"
#include "quirelet/platform/system_fonts.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

namespace quirelet::ui::theme {
namespace {

constexpr std::uintmax_t kLargestFontFile = 32U * 1024 * 1024;
constexpr int kFacesTried = 16;
constexpr char32_t kArabicAlef = 0x0627;
// A character of Simplified Chinese that Japanese fonts do not carry.
constexpr char32_t kSimplifiedJian = 0x7B80;
// The interface languages whose script no compiled-in face draws, each with a letter of it.
struct ScriptLetter {
  std::string_view language;
  char32_t letter;
};
constexpr ScriptLetter kScriptLetters[] = {{"te", 0x0C24}};  // TELUGU LETTER TA
constexpr FT_ULong kCmapTag = FT_MAKE_TAG('c', 'm', 'a', 'p');

std::optional<std::vector<std::uint8_t>> read_font_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status) ||
      std::filesystem::is_symlink(status)) {
    return std::nullopt;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargestFontFile) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The first face of the file that parses, has a character map and maps `character`.
std::optional<int> qualifying_face(const std::vector<std::uint8_t>& bytes, char32_t character = kArabicAlef) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  std::optional<int> found;
  for (int index = 0; index < kFacesTried && !found; ++index) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face) != 0) continue;
    FT_ULong cmap_length = 0;
    const bool has_cmap = FT_Load_Sfnt_Table(face, kCmapTag, 0, nullptr, &cmap_length) == 0 && cmap_length >= 4;
    if (has_cmap && FT_Get_Char_Index(face, character) != 0) found = index;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return found;
}

std::vector<std::filesystem::path> candidates(const SystemFontPlaces& places) {
  const std::string windows =
      places.environment("WINDIR").or_else([&] { return places.environment("SystemRoot"); }).value_or("C:\\Windows");
  const std::filesystem::path fonts = std::filesystem::path(windows) / "Fonts";
  std::vector<std::filesystem::path> list{fonts / "segoeui.ttf", fonts / "tahoma.ttf", fonts / "arial.ttf"};
  // Without a Windows folder the platform's font configuration names the font it would use.
  if (places.platform_choice) {
    if (auto chosen = places.platform_choice()) list.push_back(std::move(*chosen));
  }
  return list;
}

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// The installed font the platform picks for `character`, when one maps it.
std::optional<SystemFont> installed_face_for(char32_t character) {
  if (process_environment("QUIRELET_SYSTEM_FONTS") == "0") return std::nullopt;
  const auto path = platform::installed_font_for(character);
  if (!path) return std::nullopt;
  auto bytes = read_font_file(*path);
  if (!bytes) return std::nullopt;
  const auto face = qualifying_face(*bytes, character);
  if (!face) return std::nullopt;
  return SystemFont{*path, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)), *face};
}

}  // namespace

std::optional<SystemFont> SystemFontLoader::search(const SystemFontPlaces& places) {
  if (places.environment("QUIRELET_SYSTEM_FONTS") == "0") return std::nullopt;
  for (const std::filesystem::path& path : candidates(places)) {
    auto bytes = read_font_file(path);
    if (!bytes) continue;
    if (const auto face = qualifying_face(*bytes)) {
      return SystemFont{path, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)), *face};
    }
  }
  return std::nullopt;
}

const std::optional<SystemFont>& SystemFontLoader::font() {
  static std::once_flag once;
  static std::optional<SystemFont> found;
  std::call_once(once, [] {
    found = search({process_environment, [] { return platform::installed_font_for(kArabicAlef); }});
    if (found) base::log(base::LogLevel::Info, "system_fonts", "interface font fallback: " + found->path.string());
  });
  return found;
}

const std::optional<SystemFont>& SystemFontLoader::simplified_chinese_font() {
  static std::once_flag once;
  static std::optional<SystemFont> found;
  std::call_once(once, [] {
    found = installed_face_for(kSimplifiedJian);
    if (found) base::log(base::LogLevel::Info, "system_fonts", "Simplified Chinese font: " + found->path.string());
  });
  return found;
}

std::vector<std::string_view> SystemFontLoader::script_languages() {
  std::vector<std::string_view> codes;
  for (const ScriptLetter& script : kScriptLetters) codes.push_back(script.language);
  return codes;
}

const std::optional<SystemFont>& SystemFontLoader::script_font(std::string_view language) {
  static const std::optional<SystemFont> none;
  static std::array<std::once_flag, std::size(kScriptLetters)> once;
  static std::array<std::optional<SystemFont>, std::size(kScriptLetters)> found;
  for (std::size_t i = 0; i < std::size(kScriptLetters); ++i) {
    if (kScriptLetters[i].language != language) continue;
    std::call_once(once[i], [i] {
      found[i] = installed_face_for(kScriptLetters[i].letter);
      if (found[i]) {
        base::log(base::LogLevel::Info, "system_fonts",
                  std::string(kScriptLetters[i].language) + " script font: " + found[i]->path.string());
      }
    });
    return found[i];
  }
  return none;
}

}  // namespace quirelet::ui::theme
