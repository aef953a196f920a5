// Large pages for the page text layout, grown from a few bytes: the first byte picks a shape
// (scattered dots, dense columns, one long line, turned runs), the next two its glyph count (up
// to 20,000, so that an input stays quick), the next eight the seed of its shuffle, and every
// 17 bytes after that overwrite one glyph, spread over the page, with a box of any floats. Pages
// of these shapes once took minutes to lay out, so a slow input here is a regression too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../lib/render/tests/synthetic_pages.hpp"
#include "page_text_checks.hpp"
#include "quirelet/render/text_layout.hpp"

namespace {

namespace synthetic = quirelet::render::synthetic;
using quirelet::fuzz::check_page_text;
using quirelet::render::PageText;
using quirelet::render::TextChar;

constexpr std::size_t kHeader = 11;
constexpr std::size_t kRecord = 1 + 4 * sizeof(float);
constexpr std::size_t kMostGlyphs = 20000;

// Overwrites glyphs of `glyphs`, the k-th record the one at k times the stride.
void overwrite(std::vector<TextChar>& glyphs, const std::uint8_t* data, std::size_t size) {
  if (glyphs.empty()) return;
  const std::size_t records = (size - kHeader) / kRecord;
  const std::size_t stride = records > 0 ? glyphs.size() / records + 1 : 1;
  for (std::size_t k = 0; k < records; ++k) {
    const std::uint8_t* record = data + kHeader + k * kRecord;
    std::array<float, 4> box{};
    std::memcpy(box.data(), record + 1, sizeof box);
    TextChar& target = glyphs[(k * stride) % glyphs.size()];
    target = TextChar{std::string(1, static_cast<char>('a' + record[0] % 26)), box[0], box[1], box[2], box[3]};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::size_t count = 1 + (std::size_t{data[1]} | std::size_t{data[2]} << 8) % kMostGlyphs;
  std::uint64_t seed = 0;
  std::memcpy(&seed, data + 3, sizeof seed);
  if (data[0] % 4 == 3) {
    synthetic::RotatedPage page = synthetic::rotated_runs(count, seed);
    for (auto& list : page.lists) overwrite(list, data, size);
    const PageText text = quirelet::render::assemble_page_text(std::move(page.lists), page.side, page.side);
    if (text.chars.size() > page.count) __builtin_trap();
    check_page_text(text, text.chars.size());
    return 0;
  }
  std::vector<TextChar> glyphs;
  switch (data[0] % 4) {
    case 0: glyphs = synthetic::scattered_dots(count, seed); break;
    case 1: glyphs = synthetic::dense_columns(count); break;
    default: glyphs = synthetic::long_line(count, seed); break;
  }
  overwrite(glyphs, data, size);
  const std::size_t shown = glyphs.size();
  const PageText text = quirelet::render::layout_text_lines(std::move(glyphs));
  // Doubled glyphs may be dropped, so only the upper bound is known.
  if (text.chars.size() > shown) __builtin_trap();
  check_page_text(text, text.chars.size());
  return 0;
}
