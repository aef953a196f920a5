/*
 * Keeps an engine's date pattern and date language, and writes today's date with them. The two
 * setters check their input first and leave the engine as it was when they return an error.
 * format_today prefers the pattern and language of the call over the stored ones, and
 * fill_sign_today_text runs it and then refuses text the PDF's single-byte encoding can't hold.
 * Keyboard shortcut labels are built here too, without using the engine.
 */
#include "quirelet/engine/date_settings.hpp"

#include <utility>

#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/date_patterns.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_clock.hpp"

namespace quirelet::engine {
namespace {

// Stands in wherever the engine has no pattern stored: 5 March 2024 gives "3/5/2024".
constexpr std::string_view kDefaultPattern = "m/d/yyyy";

// `text` as a double-quoted string literal with its special characters escaped.
std::string string_literal(std::string_view text) {
  std::string out = "\"";
  base::for_each_code_point(text, [&out](char32_t c) {
    switch (c) {
      case U'"': out += "\\\""; return;
      case U'\\': out += "\\\\"; return;
      case U'\t': out += "\\t"; return;
      case U'\r': out += "\\r"; return;
      case U'\n': out += "\\n"; return;
      default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      std::string hex;
      for (char32_t v = c; v != 0 || hex.empty(); v >>= 4)
        hex.insert(hex.begin(), base::hex_digit(static_cast<unsigned>(v), base::HexCase::Lower));
      out += "\\u{" + hex + "}";
      return;
    }
    base::append_utf8(out, c);
  });
  return out + "\"";
}

}  // namespace

std::expected<void, std::string> set_date_format(Engine& engine, std::string_view pattern) {
  auto parsed = parse_date_format(pattern);
  if (!parsed) return std::unexpected(parsed.error());
  // The pattern as parsed, without the blanks around it: those would stand around every date.
  if (*parsed == kDefaultPattern) {
    // The default is held as "nothing set", so choosing it and never choosing a pattern are the
    // same state.
    engine.date_format.reset();
  } else {
    engine.date_format = std::move(*parsed);
  }
  return {};
}

// Also stores the language; no code clears the choice.
std::expected<void, std::string> check_date_locale(Engine& engine, const std::optional<std::string>& code) {
  if (!code) {
    engine.date_language.reset();
    return {};
  }
  if (const DateLocale* locale = find_date_locale(*code)) {
    // Stores the table's spelling, so " PT-BR " is kept as "pt-br".
    engine.date_language = std::string(locale->code);
    return {};
  }
  std::string list;
  for (const DateLocale& locale : date_locales()) {
    if (!list.empty()) list += ", ";
    list += locale.code;
  }
  return std::unexpected("unknown date language " + string_literal(*code) + " (use one of " + list + ")");
}

std::expected<std::string, std::string> format_today(const Engine& engine, const std::optional<std::string>& pattern,
                                                     const std::optional<std::string>& language) {
  std::string chosen;
  // Only a pattern from the call is checked here; set_date_format parsed the stored one.
  if (pattern) {
    auto parsed = parse_date_format(*pattern);
    if (!parsed) return std::unexpected(parsed.error());
    chosen = std::move(*parsed);
  } else {
    chosen = engine.date_format.value_or(std::string(kDefaultPattern));
  }
  const std::optional<std::string>& code = language ? language : engine.date_language;
  const DateLocale* locale = code ? find_date_locale(*code) : nullptr;
  // An unknown language in the call leads here, to English, and not to the engine's own language.
  if (locale == nullptr) locale = &date_locales()[0];
  const LocalDate today = current_local_date(engine);
  return format_date(chosen, CalendarDate{today.year, today.month, today.day}, *locale);
}

std::expected<std::string, std::string> fill_sign_today_text(const Engine& engine,
                                                             const std::optional<std::string>& pattern,
                                                             const std::optional<std::string>& language) {
  auto text = format_today(engine, pattern, language);
  if (!text) return text;
  // Checks the finished text rather than the pattern, because the language decides the characters:
  // "mmmm" passes in English but fails in Japanese on 月.
  const std::string missing = missing_winansi_chars(*text);
  if (missing.empty()) return text;
  return std::unexpected("\"" + *text +
                         "\" can't be written into the PDF yet: Fill & Sign text is Western European only (" + missing +
                         "); pick a numeric format such as dd.mm.yyyy");
}

// Command, Shift and S give "⇧⌘S" on macOS and "Ctrl+Shift+S" elsewhere.
std::string format_shortcut_label(const ShortcutSpec& shortcut, bool macos) {
  if (macos) {
    std::string label;
    if (shortcut.control) label += "⌃";
    if (shortcut.shift) label += "⇧";
    if (shortcut.command) label += "⌘";
    return label + shortcut.key;
  }
  std::string label;
  // Both keys map to Ctrl, which is written once even when both are set.
  if (shortcut.command || shortcut.control) label += "Ctrl+";
  if (shortcut.shift) label += "Shift+";
  return label + shortcut.key;
}

}  // namespace quirelet::engine
