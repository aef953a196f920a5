#pragma once
// The characters an embedded font program says its glyphs stand for, read once when a Type 0
// font without a ToUnicode entry loads, or when a code its ToUnicode entry lacks is first read.
#include <memory>
#include <vector>

#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {

// Indexed by glyph id, 0 where the program tells nothing; nothing for a program that tells
// nothing of any glyph (a CID-keyed CFF program has neither a Unicode map nor glyph names).
[[nodiscard]] std::shared_ptr<const std::vector<char32_t>> read_program_unicode(const Type0Font::Program& program);

}  // namespace quirelet::pdf_interpret
