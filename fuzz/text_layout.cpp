// The page text layout over arbitrary glyph boxes (any float, NaN and infinities included) and
// a mix of scripts, in all four directions. Whatever the boxes, no character is invented and
// the result keeps its invariants: equal list lengths, line ids from 0 growing by one, no
// space flag on the first character of a line.
#include "quirelet/render/text_layout.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quirelet::render::DirectionLists;
using quirelet::render::PageText;
using quirelet::render::TextChar;

// Latin, whitespace, Hebrew, Arabic, CJK, Hangul, Thai, Devanagari, a combining mark, a ligature.
const std::array<const char*, 10> kTexts = {"a",      " ",      "\u05D0", "\u0627", "\u6587",
                                            "\uAC00", "\u0E01", "\u0915", "\u0301", "fi"};

constexpr std::size_t kRecord = 1 + 4 * sizeof(float);

void check(const PageText& text, std::size_t expected) {
  if (text.chars.size() != expected || text.line_ids.size() != expected || text.space_before.size() != expected) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < expected; ++i) {
    const bool first = i == 0 || text.line_ids[i] != text.line_ids[i - 1];
    if (i == 0 && text.line_ids[0] != 0) __builtin_trap();
    if (i > 0 && first && text.line_ids[i] != text.line_ids[i - 1] + 1) __builtin_trap();
    if (first && text.space_before[i]) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DirectionLists lists;
  std::vector<TextChar> all;
  for (std::size_t at = 0; at + kRecord <= size && all.size() < 2000; at += kRecord) {
    std::array<float, 4> box{};
    std::memcpy(box.data(), data + at + 1, sizeof box);
    TextChar glyph{kTexts[data[at] % kTexts.size()], box[0], box[1], box[2], box[3]};
    lists[(data[at] / kTexts.size()) % lists.size()].push_back(glyph);
    all.push_back(std::move(glyph));
  }
  // Doubled glyphs may be dropped, so only the upper bound is known for the layout alone.
  const PageText laid_out = quirelet::render::layout_text_lines(all);
  if (laid_out.chars.size() > all.size()) __builtin_trap();
  check(laid_out, laid_out.chars.size());
  const PageText page = quirelet::render::assemble_page_text(std::move(lists), 612, 792);
  check(page, page.chars.size());
  return 0;
}
