// The page text layout on synthetic pages: a dense two-column page of Latin text, and a page of
// short scattered lines that keeps the line-merge scan busy.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "quirelet/render/text_layout.hpp"

namespace {

using quirelet::render::TextChar;

// Two columns of `lines` lines, 60 glyphs each, words of five letters, text height 10.
std::vector<TextChar> two_columns(int lines) {
  std::vector<TextChar> glyphs;
  for (const float left : {50.0F, 320.0F}) {
    for (int line = 0; line < lines; ++line) {
      const float top = 50.0F + 12.0F * static_cast<float>(line);
      float x = left;
      for (int i = 0; i < 60; ++i) {
        glyphs.push_back(TextChar{std::string(1, static_cast<char>('a' + i % 26)), x, top, x + 4, top + 10});
        x += i % 6 == 5 ? 7.0F : 4.0F;
      }
    }
  }
  return glyphs;
}

// `count` two-glyph fragments in content order that jumps around the page.
std::vector<TextChar> scattered(int count) {
  std::vector<TextChar> glyphs;
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>((i * 7919) % 500);
    const float y = static_cast<float>((i * 104729) % 700);
    glyphs.push_back(TextChar{"x", x, y, x + 5, y + 10});
    glyphs.push_back(TextChar{"y", x + 5, y, x + 10, y + 10});
  }
  return glyphs;
}

void BM_TwoColumnPage(benchmark::State& state) {
  const auto glyphs = two_columns(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quirelet::render::layout_text_lines(glyphs));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(glyphs.size()));
}
BENCHMARK(BM_TwoColumnPage)->Arg(50)->Arg(200);

void BM_ScatteredFragments(benchmark::State& state) {
  const auto glyphs = scattered(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quirelet::render::layout_text_lines(glyphs));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(glyphs.size()));
}
BENCHMARK(BM_ScatteredFragments)->Arg(200)->Arg(1000);

}  // namespace
