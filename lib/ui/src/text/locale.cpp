/*
 * Picks the interface language from a setting, or from the process's locale variables when the
 * setting names none. locale_candidates turns a locale name into codes from most to least
 * specific, and resolve_locale takes the first one the language table knows. language_from_sources
 * tries the variables in order, then the preferred list, then falls back to English. The
 * environment's answer is worked out once and kept for the life of the process.
 */
#include "quirelet/ui/text/locale.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::ui {
namespace {

bool is_c_locale(std::string_view candidate) {
  return candidate == "c" || candidate == "posix";
}

// Empty parts are dropped, so "zh--tw" gives "zh" and "tw", and an empty text gives no parts.
std::vector<std::string> split_parts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('-', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Needs a non-empty list, since it inserts in front of the last element.
void insert_before_last(std::vector<std::string>& candidates, std::string candidate) {
  candidates.insert(candidates.end() - 1, std::move(candidate));
}

bool valid_utf8(std::string_view text) {
  return base::is_valid_utf8(base::byte_view(text));
}

// The first language named by the pieces of a list of language names.
const UiLanguage* first_preferred(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined.append(name).push_back('\n');
  std::size_t start = 0;
  while (start < joined.size()) {
    // Besides the newline added after each name, commas, quotes and parentheses split too, so one
    // entry may hold a whole quoted list.
    std::size_t end = joined.find_first_of("\n,\"()", start);
    if (end == std::string::npos) end = joined.size();
    const std::string_view piece = base::trim_unicode_white_space(std::string_view(joined).substr(start, end - start));
    if (!piece.empty()) {
      if (const UiLanguage* language = resolve_locale(piece)) return language;
    }
    start = end + 1;
  }
  return nullptr;
}

}  // namespace

// Drops the encoding and modifier, lowers ASCII letters and turns "_" into "-", then shortens from
// the end. "zh_TW.UTF-8" becomes "zh-tw", "zh-hant", "zh"; "pt_PT" becomes "pt-pt", "pt-br", "pt".
std::vector<std::string> locale_candidates(std::string_view locale) {
  locale = locale.substr(0, std::min(locale.find('@'), locale.find('.')));
  std::string normal(locale);
  for (char& c : normal) {
    if (c == '_') c = '-';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::vector<std::string> parts = split_parts(normal);
  std::vector<std::string> candidates;
  for (std::size_t k = parts.size(); k >= 1; --k) {
    std::string joined = parts[0];
    for (std::size_t i = 1; i < k; ++i) joined.append("-").append(parts[i]);
    candidates.push_back(std::move(joined));
  }
  if (parts.empty()) return candidates;
  const auto has_part = [&](std::string_view part) { return std::ranges::find(parts, part) != parts.end(); };
  if (parts[0] == "zh" && !has_part("hans") && !has_part("hant")) {
    const bool traditional = std::ranges::any_of(
        parts, [](const std::string& part) { return part == "tw" || part == "hk" || part == "mo"; });
    // The bare language is last, so the guess ranks below what the locale spelled out but above
    // plain "zh", which has no table entry.
    insert_before_last(candidates, traditional ? "zh-hant" : "zh-hans");
  } else if (parts[0] == "pt" && std::ranges::find(candidates, "pt-br") == candidates.end()) {
    insert_before_last(candidates, "pt-br");
  }
  return candidates;
}

const UiLanguage* resolve_locale(std::string_view locale) {
  const auto candidates = locale_candidates(locale);
  if (candidates.empty()) return nullptr;
  if (is_c_locale(candidates.front())) return &english();
  for (const auto& candidate : candidates) {
    if (const UiLanguage* language = UiLanguage::find(candidate)) return language;
  }
  return nullptr;
}

const UiLanguage& language_from_sources(const LocaleSources& sources) {
  for (const std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = sources.variable ? sources.variable(name) : std::nullopt;
    if (!value || !valid_utf8(*value)) continue;
    const std::string_view trimmed = base::trim_unicode_white_space(*value);
    const auto candidates = locale_candidates(trimmed);
    // C and POSIX count as no preference here, so LC_ALL=C lets LANG decide, whereas
    // resolve_locale would answer English and end the search.
    if (candidates.empty() || is_c_locale(candidates.front())) continue;
    if (const UiLanguage* language = resolve_locale(trimmed)) return *language;
  }
  if (const UiLanguage* language = first_preferred(sources.preferred_languages)) return *language;
  return english();
}

// The variable reader calls getenv when asked, while LANGUAGE is split at colons right away.
LocaleSources process_locale_sources() {
  LocaleSources sources;
  sources.variable = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  if (const char* list = std::getenv("LANGUAGE")) {
    const std::string_view names(list);
    std::size_t start = 0;
    while (start <= names.size()) {
      std::size_t end = names.find(':', start);
      if (end == std::string_view::npos) end = names.size();
      if (end > start) sources.preferred_languages.emplace_back(names.substr(start, end - start));
      start = end + 1;
    }
  }
  return sources;
}

// Changes to the environment after the first call have no effect.
const UiLanguage& environment_language() {
  static const UiLanguage& language = language_from_sources(process_locale_sources());
  return language;
}

const UiLanguage& language_for_setting(std::string_view setting) {
  // "auto" is no language code, so it falls through to the environment like an unknown code.
  if (const UiLanguage* language = UiLanguage::find(setting)) return *language;
  return environment_language();
}

}  // namespace quirelet::ui
