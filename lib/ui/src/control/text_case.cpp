/*
 * Lowers UTF-8 text one code point at a time by fixed offsets between the cases; characters
 * outside the listed ranges pass unchanged.
 */
#include "text_case.hpp"

#include "quirelet/base/utf.hpp"

namespace quirelet::ui::control {
namespace {

char32_t lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  // 0xD7 is the multiplication sign, which has no case.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178) {
    // Pairs alternate upper, lower; the run 0x139..0x148 and 0x179..0x17E start one later.
    const bool odd_run = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // 0x100 becomes 0x101 and 0x139 becomes 0x13A; a character already lower stays.
    if (odd_run ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    return c;
  }
  if (c == 0x178) return 0xFF;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // This Cyrillic block lies 80 below its lower case, not 32: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

}  // namespace

std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  base::for_each_code_point(text, [&out](char32_t c) { base::append_utf8(out, lower(c)); });
  return out;
}

}  // namespace quirelet::ui::control
