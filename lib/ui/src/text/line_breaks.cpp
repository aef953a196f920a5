#include "quirelet/ui/text/line_breaks.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::ui {
namespace {

bool unspaced(char32_t c) noexcept {
  return (c >= 0x2E80 && c <= 0x303F) ||  // CJK radicals, ideographic description, CJK symbols
         (c >= 0x3040 && c <= 0x30FF) ||  // hiragana, katakana
         (c >= 0x31F0 && c <= 0x31FF) ||  // katakana phonetic extensions
         (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
         (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
         (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
         (c >= 0xFFE0 && c <= 0xFFE6);
}

// Marks a line never starts with.
bool never_starts(char32_t c) noexcept {
  constexpr std::u32string_view kMarks =
      U"、。，．・：；？！ー〜ゝゞヽヾ々〻ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ）」』】〕〉》〙〗｝］｠”’"
      U"゛゜…‥,.:;?!)]}%";
  return kMarks.find(c) != std::u32string_view::npos || (c >= 0x31F0 && c <= 0x31FF);
}

// Marks a line never ends with.
bool never_ends(char32_t c) noexcept {
  constexpr std::u32string_view kMarks = U"（「『【〔〈《〘〖｛［｟“‘([{";
  return kMarks.find(c) != std::u32string_view::npos;
}

struct Character {
  char32_t code = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<Character> characters(std::string_view text) {
  std::vector<Character> out;
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t begin = pos;
    const char32_t c = base::next_code_point(bytes, pos);
    out.push_back({c, begin, pos});
  }
  return out;
}

bool is_space(char32_t c) noexcept {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

// Whether a line may break between characters `i - 1` and `i` (neither a space).
bool may_break_before(const std::vector<Character>& chars, std::size_t i) noexcept {
  const char32_t before = chars[i - 1].code;
  const char32_t after = chars[i].code;
  if (never_starts(after) || never_ends(before)) return false;
  return unspaced(before) || unspaced(after);
}

}  // namespace

bool has_unspaced_script(std::string_view text) noexcept {
  bool found = false;
  base::for_each_code_point(text, [&](char32_t c) { found = found || unspaced(c); });
  return found;
}

std::vector<std::string_view> wrap_lines(std::string_view text, float width,
                                         const std::function<float(std::string_view)>& measure) {
  std::vector<std::string_view> lines;
  const std::vector<Character> chars = characters(text);
  const auto piece = [&](std::size_t from, std::size_t to) {
    const std::size_t begin = from < chars.size() ? chars[from].begin : text.size();
    const std::size_t end = to < chars.size() ? chars[to].begin : text.size();
    return text.substr(begin, end - begin);
  };
  // A line without its spaces at the end.
  const auto trimmed_end = [&](std::size_t from, std::size_t to) {
    while (to > from && is_space(chars[to - 1].code)) --to;
    return to;
  };
  std::size_t start = 0;
  while (start <= chars.size()) {
    // Where the line may end: the last break opportunity that still fits, else the last
    // character that fits when no opportunity does.
    std::optional<std::size_t> fitting_break;
    std::size_t fitting_character = start;
    std::size_t i = start;
    bool hard_break = false;
    for (; i < chars.size(); ++i) {
      if (chars[i].code == U'\n') {
        hard_break = true;
        break;
      }
      const bool opportunity =
          i > start && !is_space(chars[i].code) && (is_space(chars[i - 1].code) || may_break_before(chars, i));
      if (opportunity) fitting_break = i;
      if (!is_space(chars[i].code) && measure(piece(start, i + 1)) > width) break;
      fitting_character = i + 1;
    }
    if (i == chars.size() || hard_break) {
      lines.push_back(piece(start, trimmed_end(start, i)));
      if (!hard_break) break;
      start = i + 1;
      if (start == chars.size()) {
        lines.emplace_back();
        break;
      }
      continue;
    }
    std::size_t end = fitting_break.value_or(std::max(fitting_character, start + 1));
    lines.push_back(piece(start, trimmed_end(start, end)));
    while (end < chars.size() && is_space(chars[end].code)) ++end;
    if (end >= chars.size()) break;
    start = end;
  }
  return lines;
}

}  // namespace quirelet::ui
