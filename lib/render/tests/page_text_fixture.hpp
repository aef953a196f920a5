#pragma once
// Hand-built page texts for the query tests: one character per code point, laid out on a grid of
// 10-point cells (8 points wide) and 20-point lines (12 points tall).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/utf.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::render::test {

// Appends one character with the box of cell `column` on line `row`.
inline void add_char(PageText& page, std::string text, std::uint32_t line_id, bool space_before, float column,
                     float row) {
  page.chars.push_back({std::move(text), column * 10.0F, row * 20.0F, column * 10.0F + 8.0F, row * 20.0F + 12.0F});
  page.line_ids.push_back(line_id);
  page.space_before.push_back(space_before);
}

// One line per string; each code point becomes a character and a space in the string becomes the
// space-before flag of the next character (it takes a cell but is no character).
inline PageText lines(std::initializer_list<std::string_view> rows) {
  PageText page;
  std::uint32_t row = 0;
  for (const std::string_view line : rows) {
    float column = 0;
    bool space = false;
    base::for_each_code_point(line, [&](char32_t c) {
      if (c == U' ') {
        space = true;
      } else {
        std::string text;
        base::append_utf8(text, c);
        add_char(page, std::move(text), row, space, column, static_cast<float>(row));
        space = false;
      }
      ++column;
    });
    ++row;
  }
  return page;
}

}  // namespace quirelet::render::test
