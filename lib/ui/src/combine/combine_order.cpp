/*
 * Sorting works in two layers: natural_cmp walks two names side by side, and combine_row_less
 * compares one column's key and falls back to natural_cmp on a tie. Names are read as UTF-8 and
 * compared one lowercased character at a time, except where both sides stand at a digit. The
 * helpers move the two indices, and the walk ends because each step takes at least one byte from
 * both names. Nothing is kept between calls.
 */
#include "combine/combine_order.hpp"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <string>
#include <vector>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// One scalar value from UTF-8; a broken sequence yields U+FFFD and skips one byte.
char32_t next_scalar(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte's top bits give the length; a stray continuation byte, or 0xF8 and above, gives
  // 0. The caller must make sure that `at` is inside the text.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return U'\uFFFD';
  }
  // The mask strips the length bits: for C3 89, 0xC3 & 0x1F is 3, and the loop makes 3 << 6 | 9 =
  // 201, U+00C9.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((c >> 6) != 2) {
      ++at;
      return U'\uFFFD';
    }
    value = (value << 6) | (c & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return value;
}

// The full Unicode lowercase mapping of one character (U+0130 gives two), the same in every
// environment: the root locale's rules, never the process locale's.
std::u32string lower(char32_t c) {
  UChar one[2];
  int32_t length = 0;
  UBool error = false;
  U16_APPEND(one, length, 2, static_cast<UChar32>(c), error);
  // Four bytes can decode to a value above U+10FFFF, which UTF-16 can't hold; it is compared as it
  // stands.
  if (error) return std::u32string(1, c);
  UChar mapped[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = u_strToLower(mapped, 8, one, length, "", &status);
  if (U_FAILURE(status) || count > 8) return std::u32string(1, c);
  std::u32string out;
  for (int32_t i = 0; i < count;) {
    UChar32 scalar = 0;
    U16_NEXT(mapped, i, count, scalar);
    out.push_back(static_cast<char32_t>(scalar));
  }
  return out;
}

bool is_digit(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// Leading zeros are dropped from the result but `at` still passes them: "007" and "7" give the
// same run, and "000" gives an empty one.
std::string_view take_digit_run(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (is_digit(text, at)) ++at;
  std::string_view run = text.substr(start, at - start);
  while (!run.empty() && run.front() == '0') run.remove_prefix(1);
  return run;
}

}  // namespace

std::weak_ordering natural_cmp(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (true) {
    if (j >= b.size()) return i >= a.size() ? std::weak_ordering::equivalent : std::weak_ordering::greater;
    if (i >= a.size()) return std::weak_ordering::less;
    if (is_digit(a, i) && is_digit(b, j)) {
      const std::string_view ra = take_digit_run(a, i);
      const std::string_view rb = take_digit_run(b, j);
      // Without leading zeros the longer run is the larger number: "file2" comes before "file10"
      // because 1 digit is fewer than 2. The digits are never converted, so a long run can't
      // overflow.
      if (ra.size() != rb.size()) return ra.size() <=> rb.size();
      if (const auto c = ra.compare(rb); c != 0) return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
      continue;
    }
    const std::u32string la = lower(next_scalar(a, i));
    const std::u32string lb = lower(next_scalar(b, j));
    if (const auto c = la.compare(lb); c != 0) return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
  }
}

bool natural_path_less(const std::filesystem::path& a, const std::filesystem::path& b) {
  return natural_cmp(a.string(), b.string()) < 0;
}

std::string_view english_title(CombineColumn column) noexcept {
  switch (column) {
    case CombineColumn::Name: return "File name";
    case CombineColumn::Pages: return "Pages";
    case CombineColumn::Size: return "Size";
    case CombineColumn::Modified: return "Modified";
    case CombineColumn::Warnings: return "Warnings";
  }
  return "";
}

std::string title(CombineColumn column) {
  return std::string(ui::tr(english_title(column)));
}

bool combine_row_less(CombineColumn column, bool ascending, const CombineSortKeys& a, const CombineSortKeys& b) {
  std::weak_ordering order = std::weak_ordering::equivalent;
  switch (column) {
    case CombineColumn::Name: order = natural_cmp(a.name, b.name); break;
    case CombineColumn::Pages: order = a.pages <=> b.pages; break;
    case CombineColumn::Size: order = a.size <=> b.size; break;
    case CombineColumn::Modified:
      // Decided ahead of the direction below; sent through `order`, a descending sort would bring
      // the rows without a time to the top. When both lack one, `order` stays equivalent and the
      // name decides.
      if (a.modified.has_value() != b.modified.has_value()) return a.modified.has_value();
      if (a.modified) order = *a.modified <=> *b.modified;
      break;
    case CombineColumn::Warnings: order = a.attention_rank <=> b.attention_rank; break;
  }
  if (order != 0) return ascending ? order < 0 : order > 0;
  // The tie-break ignores `ascending`: two 5-page files keep their A to Z order when Pages is
  // sorted descending. Equal names give false both ways, as a sort's comparison must.
  return natural_cmp(a.name, b.name) < 0;
}

}  // namespace quirelet::gui
