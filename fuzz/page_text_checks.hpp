#pragma once
// What every laid-out page keeps whatever its glyph boxes: equal list lengths, line ids from 0
// growing by one, no space flag on the first character of a line. Traps otherwise.
#include <cstddef>

#include "quirelet/render/text_layout.hpp"

namespace quirelet::fuzz {

inline void check_page_text(const render::PageText& text, std::size_t expected) {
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

}  // namespace quirelet::fuzz
