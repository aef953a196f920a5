#pragma once
// Names under which the interface fonts are registered and the families screens ask for.
#include <string_view>

#include "quirelet/ui/text/language.hpp"

namespace quirelet::ui {

inline constexpr std::string_view kInterFont = "Inter";
inline constexpr std::string_view kInterMediumFont = "Inter-Medium";
inline constexpr std::string_view kInterSemiBoldFont = "Inter-SemiBold";
inline constexpr std::string_view kInterBoldFont = "Inter-Bold";
inline constexpr std::string_view kMonospaceFont = "JetBrainsMono";
// The compiled-in Arabic face, behind the CJK faces: it draws the joined letter forms.
inline constexpr std::string_view kArabicFont = "Amiri Regular";
// The operating system's font for what the built-in fonts lack; last in every family.
inline constexpr std::string_view kSystemFallbackFont = "system-fallback";
inline constexpr std::string_view kSystemHanFont = "system-han";
inline constexpr std::string_view kSystemScriptFont = "system-script";
// Named families for emphasis; headings use the semibold one.
inline constexpr std::string_view kMediumFamily = "medium";
inline constexpr std::string_view kSemiboldFamily = "semibold";
inline constexpr std::string_view kBoldFamily = "bold";

// Whether the font set puts the Simplified Chinese faces before the Japanese ones; the set is
// rebuilt only when this changes.
[[nodiscard]] inline bool prefers_simplified_chinese(const UiLanguage& language) noexcept {
  return language.code() == "zh-hans";
}

}  // namespace quirelet::ui
