// The page text layout over arbitrary glyph boxes (any float, NaN and infinities included) and
// a mix of scripts, in all four directions. Whatever the boxes, no character is invented and
// the result keeps the invariants of page_text_checks.hpp.
#include "quirelet/render/text_layout.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "page_text_checks.hpp"

namespace {

using quirelet::fuzz::check_page_text;
using quirelet::render::DirectionLists;
using quirelet::render::PageText;
using quirelet::render::TextChar;

// Latin, whitespace, Hebrew, Arabic, CJK, Hangul, Thai, Devanagari, a combining mark, a ligature.
const std::array<const char*, 10> kTexts = {"a",      " ",      "\u05D0", "\u0627", "\u6587",
                                            "\uAC00", "\u0E01", "\u0915", "\u0301", "fi"};

constexpr std::size_t kRecord = 1 + 4 * sizeof(float);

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
  check_page_text(laid_out, laid_out.chars.size());
  const PageText page = quirelet::render::assemble_page_text(std::move(lists), 612, 792);
  check_page_text(page, page.chars.size());
  return 0;
}
