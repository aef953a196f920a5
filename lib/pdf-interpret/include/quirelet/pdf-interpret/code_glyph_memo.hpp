#pragma once
// The glyph each one-byte code of a simple font drew, kept with the font record: looking a
// glyph up by its name for every glyph shown (building and hashing a string each time) was a
// good part of drawing text. Filled by glyph lookup on the one thread that owns the record.
#include <array>
#include <bitset>
#include <cstdint>

namespace quirelet::pdf_interpret {

class CodeGlyphMemo {
 public:
  // The memo's glyph for `code`, else what `lookup(code)` gives, kept for the next time. The
  // lookup must depend on the code and the record's loaded contents alone.
  template <typename Lookup>
  std::uint32_t glyph(std::uint8_t code, Lookup&& lookup) const {
    if (!known_[code]) {
      glyphs_[code] = lookup(code);
      known_[code] = true;
    }
    return glyphs_[code];
  }

 private:
  mutable std::array<std::uint32_t, 256> glyphs_{};
  mutable std::bitset<256> known_;
};

}  // namespace quirelet::pdf_interpret
