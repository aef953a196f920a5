// Date patterns, date languages and the engine's date settings.
#include "quirelet/engine/date_patterns.hpp"

#include <gtest/gtest.h>

#include "quirelet/engine/date_settings.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {
namespace {

// Checks date patterns from parsing to display, then the engine settings built on them. A pattern
// is trimmed and validated by parse_date_format, and format_date writes a date with it in a
// language found by code. The settings store only what passes those checks, and the texts for
// today use them with the engine's clock unless the call brings its own pattern and language.
// Shortcut labels are checked at the end.
TEST(DatePatterns, ParsingCases) {
  struct Case {
    std::string pattern;
    std::string result;  // the accepted pattern, or the message
  };
  const std::vector<Case> cases = {
      {"  dd.mm.yyyy  ", "dd.mm.yyyy"},
      {"", "the date format is empty"},
      {"   ", "the date format is empty"},
      {"d" + std::string(64, '-'), "the date format is longer than 64 characters"},
      {"d" + std::string(63, '-'), "d" + std::string(63, '-')},
      {"hh:mm", "`h` is a time letter (H h M s t); put \\ before it to show it as is"},
      {"d \\a\\t yyyy", "d \\a\\t yyyy"},
      {"yyy", "`yyy` is not a date code; use yy or yyyy"},
      {"ddddd", "`ddddd` is not a date code; use d, dd, ddd or dddd"},
      {"mmmmm/d", "`mmmmm` is not a date code; use m, mm, mmm or mmmm"},
      {"---", "the date format shows no year (y), month (m) or day (d)"},
  };
  for (const Case& c : cases) {
    // One result column serves both outcomes, since the accepted pattern and the message are both
    // strings. The length limit falls between the cases of 64 characters, accepted, and 65,
    // refused.
    const auto parsed = parse_date_format(c.pattern);
    EXPECT_EQ(parsed ? *parsed : parsed.error(), c.result) << c.pattern;
  }
}

TEST(DatePatterns, FormattingCases) {
  struct Case {
    std::string pattern;
    CalendarDate date;
    std::string code;
    std::string text;
  };
  // Russian uses another form of the month beside a day ("5 марта") than alone ("март"). Values
  // out of range still give text: years 0 and 10000 have no weekday, so ddd shows the day number,
  // year 12345 is capped at 9999, and month 13 is written as a number.
  const std::vector<Case> cases = {
      {"d mmmm yyyy", {2024, 3, 5}, "ru", "5 марта 2024"},
      {"mmmm yyyy", {2024, 3, 5}, "ru", "март 2024"},
      {"dddd, mmmm d, yyyy", {2024, 1, 1}, "en", "Monday, January 1, 2024"},
      {"ddd", {0, 1, 1}, "en", "1"},
      {"ddd", {10000, 1, 1}, "en", "1"},
      {"yy", {2005, 6, 1}, "en", "05"},
      {"yyyy", {12345, 6, 1}, "en", "9999"},
      {"d \\a\\t yyyy", {2024, 2, 9}, "en", "9 at 2024"},
      {"dd.mm.yyyy", {2024, 2, 9}, "de", "09.02.2024"},
      {"mmm", {2024, 13, 9}, "en", "13"},
  };
  for (const Case& c : cases) {
    const DateLocale* locale = find_date_locale(c.code);
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(format_date(c.pattern, c.date, *locale), c.text) << c.pattern;
  }
}

TEST(DatePatterns, LanguagesAreFoundByTrimmedCaseFreeCode) {
  EXPECT_EQ(date_locales().size(), 14u);
  EXPECT_EQ(find_date_locale("PT-BR")->code, "pt-br");
  EXPECT_EQ(find_date_locale(" de ")->code, "de");
  // The code must match whole: "pt" does not find "pt-br".
  EXPECT_EQ(find_date_locale("pt"), nullptr);
}

TEST(DatePatterns, CharactersWithoutAWinAnsiCode) {
  // Each character is reported once, in order of first appearance, though 月 occurs twice. A real
  // question mark is not taken for a missing character.
  EXPECT_EQ(missing_winansi_chars("2024年3月5日 月"), "年月日");
  EXPECT_EQ(missing_winansi_chars("März?"), "");
}

TEST(DateSettings, PatternAndLanguageAreStoredOnlyWhenValid) {
  Engine engine;
  engine.clock = [] { return std::uint64_t{1709596800}; };  // 2024-03-05
  EXPECT_TRUE(set_date_format(engine, "mm/dd/yyyy"));
  EXPECT_EQ(engine.date_format, "mm/dd/yyyy");
  // A refused pattern leaves the stored one as it was.
  EXPECT_EQ(set_date_format(engine, "").error(), "the date format is empty");
  EXPECT_EQ(engine.date_format, "mm/dd/yyyy");
  // This is the default pattern, so choosing it clears the setting instead of storing it.
  EXPECT_TRUE(set_date_format(engine, "m/d/yyyy"));
  EXPECT_FALSE(engine.date_format);

  EXPECT_TRUE(check_date_locale(engine, std::string("PT-BR")));
  // What is stored is the language's own code, not the spelling that was passed in.
  EXPECT_EQ(engine.date_language, "pt-br");
  EXPECT_EQ(check_date_locale(engine, std::string("x\"x")).error(),
            "unknown date language \"x\\\"x\" (use one of en, ja, zh-hans, zh-hant, cs, pt-br, de, es, fr, ru, bg, te, "
            "hu, uk)");
  EXPECT_EQ(engine.date_language, "pt-br");
  EXPECT_TRUE(check_date_locale(engine, std::nullopt));
  EXPECT_FALSE(engine.date_language);

  EXPECT_EQ(format_today(engine, std::nullopt, std::nullopt).value(), "3/5/2024");
  // Both settings are empty by now, so the German month can only come from the arguments.
  EXPECT_EQ(fill_sign_today_text(engine, std::string("d mmmm yyyy"), std::string("de")).value(), "5 März 2024");
  // The Japanese month name is formatted first and then refused, because 月 has no WinAnsi code.
  // The message quotes the whole text and names the character.
  EXPECT_EQ(fill_sign_today_text(engine, std::string("yyyy mmmm d"), std::string("ja")).error(),
            "\"2024 3月 5\" can't be written into the PDF yet: Fill & Sign text is Western European only (月); pick "
            "a numeric format such as dd.mm.yyyy");
}

// The same key reads differently by platform: the first flag is Ctrl on Windows and ⌘ on a Mac.
// The last adds ⌃ on a Mac but no second Ctrl on Windows.
TEST(ShortcutLabels, WindowsAndMacStyles) {
  EXPECT_EQ(format_shortcut_label({"S", true, false, true}, false), "Ctrl+S");
  EXPECT_EQ(format_shortcut_label({"S", true, false, true}, true), "⌃⌘S");
  EXPECT_EQ(format_shortcut_label({"S", true, true, false}, false), "Ctrl+Shift+S");
  EXPECT_EQ(format_shortcut_label({"S", true, true, false}, true), "⇧⌘S");
  EXPECT_EQ(format_shortcut_label({"F5", false, false, false}, false), "F5");
}

}  // namespace
}  // namespace quirelet::engine
