// The texts of the home screen's lists: file sizes, file ages, recovery ages and the display
// order of names in right-to-left scripts.
#include "home/home_labels.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

TEST(FileSizeLabel, BytesKilobytesAndMegabytesWithOneDecimal) {
  const struct {
    std::uint64_t bytes;
    const char* label;
  } cases[] = {
      {0, "0 bytes"},           {1023, "1023 bytes"},  {1024, "1.0 KB"},
      {1280, "1.2 KB"},  // exactly 1.25: half to even
      {1'048'575, "1024.0 KB"}, {1'048'576, "1.0 MB"}, {5ULL << 30, "5120.0 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_size_label(c.bytes), c.label) << c.bytes;
}

TEST(RelativeTimeLabel, AgesFromMinutesToDatesInUtc) {
  constexpr FileTime second = 10'000'000;
  constexpr FileTime minute = 60 * second;
  constexpr FileTime hour = 60 * minute;
  constexpr FileTime day = 24 * hour;
  // 2024-03-05 23:30 UTC: east of UTC the local date is already the 6th.
  constexpr FileTime t = kUnixEpochTicks + 1'709'681'400 * second;
  const struct {
    FileTime age;
    const char* label;
  } cases[] = {
      {60 * second - 1, "just now"},
      {-5 * second, "just now"},
      {60 * second, "1 min ago"},
      {59 * minute, "59 min ago"},
      {hour, "1 h ago"},
      {23 * hour + 59 * minute, "23 h ago"},
      {day, "yesterday"},
      {47 * hour, "yesterday"},
      {48 * hour, "2 days ago"},
      {6 * day + 23 * hour, "6 days ago"},
      {7 * day, "2024-03-05"},
  };
  for (const auto& c : cases) EXPECT_EQ(relative_time_label_at(t, t + c.age), c.label) << c.age;
  // A file time before 1970 is written as the first day of 1970.
  EXPECT_EQ(relative_time_label_at(kUnixEpochTicks - day, t), "1970-01-01");
  // Given a time alone, the label reads the system clock: five and a half minutes ago stays
  // "5 min ago" for half a minute whatever the test's pace, and a time ahead is "just now".
  EXPECT_EQ(relative_time_label(file_time_now() - 5 * minute - 30 * second), "5 min ago");
  EXPECT_EQ(relative_time_label(file_time_now() + hour), "just now");
}

TEST(RecoveryAgeLabel, MinutesThenHoursHoweverOld) {
  const struct {
    std::uint64_t age;
    const char* label;
  } cases[] = {{59, "just now"},
               {60, "1 min ago"},
               {3599, "59 min ago"},
               {3600, "1 h ago"},
               {3 * 3600 + 59 * 60, "3 h ago"},
               {2 * 86'400, "48 h ago"}};
  constexpr std::uint64_t now = 1'700'000'000;
  for (const auto& c : cases) EXPECT_EQ(recovery_age_label(now - c.age, now), c.label) << c.age;
  EXPECT_EQ(recovery_age_label(now + 100, now), "just now");
}

TEST(DisplayOrder, RightToLeftRunsAreWrittenForALeftToRightDrawing) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Report (final) 2024.pdf", "Report (final) 2024.pdf"},
      // Without right-to-left letters even the direction marks stay.
      {"a\u200Eb\u202Ac", "a\u200Eb\u202Ac"},
      // The extension comes first, unreversed; the name's letters come last letter first.
      {"\u05E9\u05DC\u05D5\u05DD.pdf", "pdf.\u05DD\u05D5\u05DC\u05E9"},
      {"\u062A\u0642\u0631\u064A\u0631.pdf", "pdf.\uFEAE\uFEF3\uFEAE\uFED8\uFE97"},
      // Brackets inside a right-to-left run are exchanged; a direction mark is dropped.
      {"\u200F\u05D0(\u05D1)", "(\u05D1)\u05D0"},
      // Brackets of a left-to-right run stay as they are.
      {"a(b) \u05D0\u05D1", "a(b) \u05D1\u05D0"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_order(c.text), c.shown) << c.text;
}

// The toolkit draws one glyph per character from left to right, so Arabic arrives in the
// presentation form each letter takes in its word, in the order the glyphs stand on screen.
TEST(DisplayOrder, ArabicLettersAreJoinedThenLaidOutFromTheLeft) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      // تقرير: initial teh, medial qaf, final reh, then initial yeh and final reh (reh joins
      // only the letter before it).
      {"\u062A\u0642\u0631\u064A\u0631", "\uFEAE\uFEF3\uFEAE\uFED8\uFE97"},
      // سلام: lam and alef become one final ligature; meem after alef stands alone.
      {"\u0633\u0644\u0627\u0645", "\uFEE1\uFEFC\uFEB3"},
      {"\u0644\u0627", "\uFEFB"},
      // A vowel sign stays a combining mark and follows its letter.
      {"\u0628\u064E\u0627\u0628", "\uFE8F\uFE8E\uFE91\u064E"},
      // In a left-to-right name the Latin word leads; the number after the Arabic word is
      // Arabic-side and stands left of it.
      {"Report \u062A\u0642\u0631\u064A\u0631 2024", "Report 2024 \uFEAE\uFEF3\uFEAE\uFED8\uFE97"},
      // A right-to-left name: the extension at the far left, then the number, then the word.
      {"\u062A\u0642\u0631\u064A\u0631 2024.pdf", "pdf.2024 \uFEAE\uFEF3\uFEAE\uFED8\uFE97"},
      // صفحة ٣: Arabic-Indic digits keep their order left of the word.
      {"\u0635\u0641\u062D\u0629 \u0663", "\u0663 \uFE94\uFEA4\uFED4\uFEBB"},
      // Texts without Arabic or Hebrew come back byte for byte.
      {"\u8ACB\u6C42\u66F8 (2).pdf", "\u8ACB\u6C42\u66F8 (2).pdf"},
      {"Caf\u00E9 \u00AB menu \u00BB\u200F", "Caf\u00E9 \u00AB menu \u00BB\u200F"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_order(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace quirelet::gui
