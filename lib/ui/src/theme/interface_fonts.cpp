#include "quirelet/ui/theme/interface_fonts.hpp"

#include <algorithm>
#include <span>

#include "quirelet/base/embedded_bytes.hpp"
#include "quirelet/fonts/arabic_face.hpp"
#include "quirelet/fonts/japanese_faces.hpp"
#include "quirelet/ui/theme/font_names.hpp"

QUIRELET_EMBEDDED_FILE(quirelet_ui_font_inter_regular)
QUIRELET_EMBEDDED_FILE(quirelet_ui_font_inter_medium)
QUIRELET_EMBEDDED_FILE(quirelet_ui_font_inter_semibold)
QUIRELET_EMBEDDED_FILE(quirelet_ui_font_inter_bold)
QUIRELET_EMBEDDED_FILE(quirelet_ui_font_jetbrains_mono_regular)

namespace quirelet::ui::theme {
namespace {

// A compiled-in face is registered under its family and style names.
std::string face_name(const fonts::JapaneseFallbackFont& face) {
  return std::string(face.family) + " " + std::string(face.style);
}

std::vector<std::string>& family(shell::FontSet& set, std::string_view name) {
  return set.families.try_emplace(std::string(name)).first->second;
}

}  // namespace

shell::FontSet build_font_definitions(bool prefer_simplified_chinese) {
  shell::FontSet set;
  // The toolkit's own font stands behind ours in both of its families.
  set.fonts.emplace(std::string(shell::kToolkitDefaultFont), shell::FontData{});
  family(set, shell::kProportionalFamily).emplace_back(shell::kToolkitDefaultFont);
  family(set, shell::kMonospaceFamily).emplace_back(shell::kToolkitDefaultFont);

  shell::register_font(set, std::string(kInterFont), QUIRELET_EMBEDDED_BYTES(quirelet_ui_font_inter_regular));
  shell::register_font(set, std::string(kInterMediumFont), QUIRELET_EMBEDDED_BYTES(quirelet_ui_font_inter_medium));
  shell::register_font(set, std::string(kInterSemiBoldFont), QUIRELET_EMBEDDED_BYTES(quirelet_ui_font_inter_semibold));
  shell::register_font(set, std::string(kInterBoldFont), QUIRELET_EMBEDDED_BYTES(quirelet_ui_font_inter_bold));
  shell::register_font(set, std::string(kMonospaceFont),
                       QUIRELET_EMBEDDED_BYTES(quirelet_ui_font_jetbrains_mono_regular));
  auto& proportional = family(set, shell::kProportionalFamily);
  proportional.insert(proportional.begin(), std::string(kInterFont));
  auto& monospace = family(set, shell::kMonospaceFamily);
  monospace.insert(monospace.begin(), std::string(kMonospaceFont));

  for (const fonts::JapaneseFallbackFont* face : fonts::ui_cjk_face(prefer_simplified_chinese)) {
    std::string name = face_name(*face);
    if (!set.fonts.contains(name)) shell::register_font(set, name, face->data);
    family(set, shell::kProportionalFamily).push_back(name);
    family(set, shell::kMonospaceFamily).push_back(std::move(name));
  }

  // The system fallback is looked for in a Windows fonts folder, which this platform lacks: the
  // compiled-in Arabic face keeps Arabic text (file names, document titles) from showing as boxes.
  if (const std::span<const std::uint8_t> arabic = fonts::arabic_program(); !arabic.empty()) {
    shell::register_font(set, std::string(kArabicFont), arabic);
    family(set, shell::kProportionalFamily).emplace_back(kArabicFont);
    family(set, shell::kMonospaceFamily).emplace_back(kArabicFont);
  }

  // Beside "medium" and "semibold", a "bold" family: the space audit's total row is bold, and
  // semibold would not read as bold beside the rows above it.
  const std::vector<std::string> base = set.families.at(std::string(shell::kProportionalFamily));
  for (const auto& [named, first] :
       {std::pair{kMediumFamily, kInterMediumFont}, std::pair{kSemiboldFamily, kInterSemiBoldFont},
        std::pair{kBoldFamily, kInterBoldFont}}) {
    std::vector<std::string> list{std::string(first)};
    list.insert(list.end(), base.begin(), base.end());
    set.families.insert_or_assign(std::string(named), std::move(list));
  }
  return set;
}

shell::FontSet interface_fonts(bool prefer_simplified_chinese) {
  shell::FontSet set = build_font_definitions(prefer_simplified_chinese);
  // The compiled-in CJK faces are Japanese: without the system's Simplified Chinese face, zh-hans
  // texts would show Japanese glyph forms, and characters such as 简 not at all.
  if (const auto& han = SystemFontLoader::simplified_chinese_font()) {
    set.fonts.insert_or_assign(std::string(kSystemHanFont), shell::FontData{*han->bytes, han->face_index, han->bytes});
    // The Japanese faces draw many of the same characters in their own forms: with Simplified
    // Chinese preferred, the Chinese face goes ahead of them.
    std::vector<std::string> japanese;
    for (const fonts::JapaneseFallbackFont* face : fonts::ui_cjk_face(prefer_simplified_chinese)) {
      japanese.push_back(face_name(*face));
    }
    for (auto& [name, list] : set.families) {
      const auto at =
          prefer_simplified_chinese
              ? std::ranges::find_if(
                    list, [&](const std::string& font) { return std::ranges::find(japanese, font) != japanese.end(); })
              : list.end();
      list.insert(at, std::string(kSystemHanFont));
    }
  }
  // Telugu letters would otherwise show as boxes, in the language list of every interface
  // language too: the compiled-in faces and the Arabic-led system fallback lack them.
  for (const std::string_view language : SystemFontLoader::script_languages()) {
    const auto& script = SystemFontLoader::script_font(language);
    if (!script) continue;
    const std::string font = std::string(kSystemScriptFont) + "-" + std::string(language);
    set.fonts.insert_or_assign(font, shell::FontData{*script->bytes, script->face_index, script->bytes});
    for (auto& [name, list] : set.families) list.emplace_back(font);
  }
  if (const auto& system = SystemFontLoader::font()) {
    set.fonts.insert_or_assign(std::string(kSystemFallbackFont),
                               shell::FontData{*system->bytes, system->face_index, system->bytes});
    for (auto& [name, list] : set.families) list.emplace_back(kSystemFallbackFont);
  }
  return set;
}

ImFont* semibold_font(shell::Context& context, float size) {
  return context.font(kSemiboldFamily, size);
}

}  // namespace quirelet::ui::theme
