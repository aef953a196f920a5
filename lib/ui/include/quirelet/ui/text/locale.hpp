#pragma once
// The interface language from locale names: the environment's locale variables, then the
// user's preferred languages as the system lists them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/ui/text/language.hpp"

namespace quirelet::ui {

// Language-code candidates of a locale name, most specific first (zh_CN gives zh-cn,
// zh-hans, zh; pt_PT gives pt-pt, pt-br, pt).
[[nodiscard]] std::vector<std::string> locale_candidates(std::string_view locale);

// The language of a locale name: English for C and POSIX, else the first known candidate.
[[nodiscard]] const UiLanguage* resolve_locale(std::string_view locale);
[[nodiscard]] inline const UiLanguage* language_of_locale(std::string_view locale) {
  return resolve_locale(locale);
}

// Where the environment language is read from: a variable's raw value (none when unset), and
// the user's preferred interface languages in preference order.
struct LocaleSources {
  std::function<std::optional<std::string>(std::string_view name)> variable;
  std::vector<std::string> preferred_languages;
};

// LC_ALL, LC_MESSAGES and LANG in turn (C and POSIX defer to the next), then the preferred
// languages, then English.
[[nodiscard]] const UiLanguage& language_from_sources(const LocaleSources& sources);

// The process's own sources: its environment, and as the preferred list GNU's LANGUAGE
// variable (a colon-separated list of locale names).
[[nodiscard]] LocaleSources process_locale_sources();

// language_from_sources over the process's sources, computed once and kept.
[[nodiscard]] const UiLanguage& environment_language();

// The language a setting asks for: its language, or the environment's for "auto" and for
// codes no language has.
[[nodiscard]] const UiLanguage& language_for_setting(std::string_view setting);

}  // namespace quirelet::ui
