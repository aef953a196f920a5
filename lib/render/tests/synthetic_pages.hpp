#pragma once
// Synthetic pages of many glyphs in the shapes that once made the page text layout slow, for
// the layout's benchmark, its fuzz target and its tests: scattered dots (a plot drawn from glyph
// dots, in no order), dense columns (two columns whose lines are each shown right half first, so
// that the pieces must be merged), one long line shown in chunks in shuffled order, and short
// runs in all four directions. The same seed gives the same page.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/render/text_layout.hpp"

namespace quirelet::render::synthetic {

class Lcg {
 public:
  explicit Lcg(std::uint64_t seed = 0x2545F4914F6CDD1DULL) : state_(seed) {}
  std::uint32_t next() noexcept {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  float unit() noexcept { return static_cast<float>(next()) / 2147483648.0F; }  // [0, 1)

 private:
  std::uint64_t state_;
};

template <typename T>
void shuffle(std::vector<T>& items, Lcg& lcg) {
  for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[lcg.next() % i]);
}

inline TextChar glyph(char letter, float x, float y, float width, float height) {
  return TextChar{std::string(1, letter), x, y, x + width, y + height};
}

// Dots 1.5 pt across over a square of `side` points.
inline std::vector<TextChar> dots(std::size_t count, float side, std::uint64_t seed = 0x2545F4914F6CDD1DULL) {
  Lcg lcg(seed);
  std::vector<TextChar> glyphs;
  glyphs.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    glyphs.push_back(glyph('.', lcg.unit() * side, lcg.unit() * side, 1.5F, 1.5F));
  return glyphs;
}

// One dot per 40 square points: a page as dense as a busy plot, as large as the count needs.
inline std::vector<TextChar> scattered_dots(std::size_t count, std::uint64_t seed = 0x2545F4914F6CDD1DULL) {
  return dots(count, std::sqrt(40.0F * static_cast<float>(count)), seed);
}

// Every count on one square of 600 pt, about a page's size: density grows with the count.
inline std::vector<TextChar> dots_on_one_page(std::size_t count) {
  return dots(count, 600.0F);
}

// Letters 4 pt wide and 10 pt high in words of five, from letter `from` to `to` of a line at `x`.
inline void line_of_letters(std::vector<TextChar>& glyphs, float x, float top, int from, int to) {
  for (int i = from; i < to; ++i) {
    const float left = x + 4.0F * static_cast<float>(i) + 3.0F * static_cast<float>(i / 5);
    glyphs.push_back(glyph(static_cast<char>('a' + i % 26), left, top, 4.0F, 10.0F));
  }
}

// Two columns 300 pt apart of lines of 60 letters; each line shown as its right half, then its
// left half. Read: every line of the left column, then those of the right.
inline std::vector<TextChar> dense_columns(std::size_t count) {
  std::vector<TextChar> glyphs;
  glyphs.reserve(count);
  const std::size_t lines = std::max<std::size_t>(count / 120, 1);
  for (const float left : {50.0F, 350.0F}) {
    for (std::size_t line = 0; line < lines; ++line) {
      const float top = 50.0F + 12.0F * static_cast<float>(line);
      line_of_letters(glyphs, left, top, 30, 60);
      line_of_letters(glyphs, left, top, 0, 30);
    }
  }
  return glyphs;
}

// The text of one line of `dense_columns`.
inline std::string dense_columns_line() {
  std::string text;
  for (int i = 0; i < 60; ++i) {
    if (i > 0 && i % 5 == 0) text += ' ';
    text += static_cast<char>('a' + i % 26);
  }
  return text;
}

// One line of `count` letters in words of five, shown in chunks of 40 whose order is shuffled.
inline std::vector<TextChar> long_line(std::size_t count, std::uint64_t seed = 0x2545F4914F6CDD1DULL) {
  std::vector<std::size_t> chunks((count + 39) / 40);
  for (std::size_t c = 0; c < chunks.size(); ++c) chunks[c] = c;
  Lcg lcg(seed);
  shuffle(chunks, lcg);
  std::vector<TextChar> glyphs;
  glyphs.reserve(count);
  for (const std::size_t c : chunks) {
    for (std::size_t i = c * 40; i < std::min(count, c * 40 + 40); ++i) {
      glyphs.push_back(glyph(static_cast<char>('a' + i % 26),
                             5.0F * static_cast<float>(i) + 2.0F * static_cast<float>(i / 5), 100.0F, 5.0F, 10.0F));
    }
  }
  return glyphs;
}

// Runs of twelve letters in all four directions on a square page, each laid out upright on a
// grid of cells and then turned into the display space of its direction.
struct RotatedPage {
  DirectionLists lists;
  float side = 0;
  std::size_t count = 0;
};

inline RotatedPage rotated_runs(std::size_t count, std::uint64_t seed = 0x2545F4914F6CDD1DULL) {
  RotatedPage page;
  const std::size_t runs = std::max<std::size_t>(count / 12, 1);
  const auto per_row = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(runs) / 4.0)));
  page.side = 80.0F * static_cast<float>(per_row) + 100.0F;
  Lcg lcg(seed);
  for (std::size_t r = 0; r < runs; ++r) {
    const std::size_t cell = r / 4;
    const auto direction = static_cast<TextDirection>(r % 4);
    const float x = 20.0F + 80.0F * static_cast<float>(cell % per_row) + 10.0F * lcg.unit();
    const float y =
        20.0F + 80.0F * static_cast<float>(cell / per_row) + 20.0F * static_cast<float>(r % 4) + 5.0F * lcg.unit();
    std::vector<TextChar> run;
    for (int i = 0; i < 12; ++i)
      run.push_back(glyph(static_cast<char>('a' + i), x + 5.0F * static_cast<float>(i), y, 5.0F, 8.0F));
    turn_back(run, direction, page.side, page.side);
    auto& list = page.lists[static_cast<std::size_t>(direction)];
    list.insert(list.end(), run.begin(), run.end());
    page.count += run.size();
  }
  return page;
}

}  // namespace quirelet::render::synthetic
