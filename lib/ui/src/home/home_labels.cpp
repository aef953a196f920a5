/*
 * Makes the home screen's texts for sizes, ages and dates, and puts right-to-left names into the
 * order in which they are drawn. File times are counts of 100-nanosecond ticks shifted by
 * `kUnixEpochTicks`, while recovery ages work in whole seconds, so the two must not be mixed. For
 * names, letters are joined first, then ICU splits the text into directional runs, and each run is
 * written out from left to right.
 */
#include "home/home_labels.hpp"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/arabic_shaping.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// In ticks of 100 nanoseconds: 60 s times 10,000,000 ticks gives 600,000,000.
constexpr FileTime kMinute = 600'000'000;
constexpr FileTime kHour = 36'000'000'000;
constexpr FileTime kDay = 864'000'000'000;

std::string counted(std::string_view english, std::uint64_t n) {
  // The pattern is translated with its placeholder still in it, so one entry serves every number.
  const std::string number = std::to_string(n);
  return ui::fill_placeholders(ui::tr(english), {{"n", number}});
}

std::string utc_date(FileTime t) {
  // Times before 1970 are clamped and read "1970-01-01". The day is cut in UTC, so it can differ
  // from the local date.
  const std::int64_t unix_seconds = t < kUnixEpochTicks ? 0 : (t - kUnixEpochTicks) / 10'000'000;
  const std::chrono::sys_days day{std::chrono::days(unix_seconds / 86'400)};
  const std::chrono::year_month_day date(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

bool right_to_left(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Invisible direction marks, embeddings, overrides and isolates: they steer the reordering and are
// left out of the reordered text.
bool formatting(char32_t c) {
  return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Brackets written backwards must swap shape, or an opening one would end up facing away from its
// text.
char32_t mirrored(char32_t c) {
  switch (c) {
    case U'(': return U')';
    case U')': return U'(';
    case U'<': return U'>';
    case U'>': return U'<';
    case U'[': return U']';
    case U']': return U'[';
    case U'{': return U'}';
    case U'}': return U'{';
    case U'\u00AB': return U'\u00BB';
    case U'\u00BB': return U'\u00AB';
    default: return c;
  }
}

struct BidiCloser {
  void operator()(UBiDi* bidi) const noexcept { ubidi_close(bidi); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiCloser>;

std::vector<char32_t> code_points(const std::u16string& text, std::int32_t start, std::int32_t length) {
  std::vector<char32_t> out;
  std::int32_t i = start;
  const std::int32_t end = start + length;
  while (i < end) {
    UChar32 c = 0;
    // Steps over one or two units, joining a surrogate pair into one code point; `end` keeps it
    // from reading into the next run.
    U16_NEXT(text.data(), i, end, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

bool combining_mark(char32_t c) {
  const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Right-to-left letters backwards, each still followed by its vowel signs and other combining
// marks: the toolkit draws a mark over the glyph drawn just before it. Backwards because the
// toolkit lays glyphs out from the left one per character: in stored order a Hebrew or Arabic
// name would read mirrored.
void append_reversed_letters(std::string& out, const std::vector<char32_t>& letters) {
  std::size_t end = letters.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && combining_mark(letters[start])) --start;
    // With M a mark on B, the letters A B M C come out as C B M A.
    for (std::size_t i = start; i < end; ++i) base::append_utf8(out, letters[i]);
    end = start;
  }
}

// A run at an odd level: its groups of right-to-left characters and of other characters come
// last to first, and each group is written backwards, the other characters mirrored.
void append_odd_run(std::string& out, const std::vector<char32_t>& run) {
  std::vector<std::vector<char32_t>> groups;
  for (const char32_t c : run) {
    // Skipped before grouping, so a control character neither splits a group nor starts one; a run
    // of nothing else writes nothing.
    if (formatting(c)) continue;
    if (groups.empty() || right_to_left(groups.back().front()) != right_to_left(c)) groups.emplace_back();
    groups.back().push_back(c);
  }
  // With A and B standing for Hebrew letters, the run "AB (" forms the groups "AB" and " (", and
  // is written as ") BA".
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    if (right_to_left(group->front())) {
      append_reversed_letters(out, *group);
    } else {
      for (auto c = group->rbegin(); c != group->rend(); ++c) base::append_utf8(out, mirrored(*c));
    }
  }
}

}  // namespace

std::string file_size_label(std::uint64_t bytes) {
  // Whole bytes below 1024, then KB, then MB, which is the largest unit: 5 GiB reads "5120.0 MB".
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  // printf rounds the exact value half to even, as the labels ask (1280 bytes give 1.2 KB).
  const bool kilo = bytes < 1'048'576;
  char text[48];
  std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(bytes) / (kilo ? 1024.0 : 1'048'576.0),
                kilo ? "KB" : "MB");
  return text;
}

std::string relative_time_label(FileTime t) {
  return relative_time_label_at(t, file_time_now());
}

std::string relative_time_label_at(FileTime t, FileTime now) {
  // Wrapping subtraction: a time far in the future must not overflow into "old".
  const auto d = static_cast<FileTime>(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(t));
  // A time in the future gives a negative difference and lands here too.
  if (d < kMinute) return std::string(ui::tr("just now"));
  if (d < kHour) return counted("{n} min ago", static_cast<std::uint64_t>(d / kMinute));
  // Days are full 24-hour spans, not calendar days: 23 hours ago reads "23 h ago", even across
  // midnight, and 47 hours ago reads "yesterday".
  const FileTime days = d / kDay;
  if (days == 0) return counted("{n} h ago", static_cast<std::uint64_t>(d / kHour));
  if (days == 1) return std::string(ui::tr("yesterday"));
  if (days < 7) return counted("{n} days ago", static_cast<std::uint64_t>(days));
  return utc_date(t);
}

FileTime file_time_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochTicks +
         std::chrono::duration_cast<std::chrono::duration<FileTime, std::ratio<1, 10'000'000>>>(since).count();
}

std::optional<FileTime> file_write_time(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before the Unix offset is added.
  const auto since_unix = std::chrono::file_clock::to_sys(written).time_since_epoch();
  using Ticks = std::chrono::duration<FileTime, std::ratio<1, 10'000'000>>;
  return kUnixEpochTicks + std::chrono::duration_cast<Ticks>(since_unix).count();
}

std::string recovery_age_label(std::uint64_t saved_at, std::uint64_t now) {
  // Unsigned subtraction would wrap to a huge age if the save lay in the future, so that case
  // counts as zero.
  const std::uint64_t age = saved_at > now ? 0 : now - saved_at;
  if (age < 60) return std::string(ui::tr("just now"));
  if (age < 3600) return counted("{n} min ago", age / 60);
  // There is no step for days: a document saved three days ago reads "72 h ago".
  return counted("{n} h ago", age / 3600);
}

std::string display_order(std::string_view logical) {
  // Arabic letters are joined while still in logical order, where each one's neighbours in the
  // word are known; a text without them is left exactly as it was.
  const std::string shaped = ui::shape_arabic_letters(logical);
  const std::string_view text = shaped;
  bool has_rtl = false;
  base::for_each_code_point(text, [&](char32_t c) { has_rtl = has_rtl || right_to_left(c); });
  // Text without right-to-left characters skips ICU and keeps its formatting characters.
  if (!has_rtl) return std::string(text);
  std::u16string utf16;
  base::for_each_code_point(text, [&](char32_t c) {
    UChar units[2];
    std::int32_t n = 0;
    U16_APPEND_UNSAFE(units, n, static_cast<UChar32>(c));
    utf16.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
  });
  UErrorCode status = U_ZERO_ERROR;
  const BidiPtr bidi(ubidi_open());
  const BidiPtr line(ubidi_open());
  const auto length = static_cast<std::int32_t>(utf16.size());
  // The first strongly directional character sets each paragraph's direction, with left to right
  // when there is none. ICU keeps a pointer to the text instead of a copy, so `utf16` must outlive
  // both objects and not change.
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(utf16.data()), length, UBIDI_DEFAULT_LTR, nullptr, &status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  const std::int32_t paragraphs = ubidi_countParagraphs(bidi.get());
  for (std::int32_t p = 0; p < paragraphs; ++p) {
    std::int32_t start = 0;
    std::int32_t limit = 0;
    ubidi_getParagraphByIndex(bidi.get(), p, &start, &limit, nullptr, &status);
    ubidi_setLine(bidi.get(), start, limit, line.get(), &status);
    // Drops what was built so far and falls back to the whole text in stored order, so a name is
    // never shown in part.
    if (U_FAILURE(status)) return std::string(text);
    const std::int32_t runs = ubidi_countRuns(line.get(), &status);
    // Runs are numbered in visual order from the left, so appending them one after another gives
    // the drawn line.
    for (std::int32_t r = 0; r < runs; ++r) {
      std::int32_t run_start = 0;
      std::int32_t run_length = 0;
      const UBiDiDirection direction = ubidi_getVisualRun(line.get(), r, &run_start, &run_length);
      // Run positions count from the start of the line: a run at 3 in a paragraph starting at 10
      // begins at unit 13 of the text.
      const std::vector<char32_t> run = code_points(utf16, start + run_start, run_length);
      if (direction == UBIDI_RTL) {
        append_odd_run(out, run);
      } else {
        for (const char32_t c : run) {
          if (!formatting(c)) base::append_utf8(out, c);
        }
      }
    }
  }
  return out;
}

}  // namespace quirelet::gui
