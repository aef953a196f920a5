#pragma once
// What glyph lookup and advances found for each one-byte code of a simple font, kept with the
// font record: finding a glyph or a standard width by the code's glyph name for every glyph
// shown (building and hashing a string each time) was a good part of drawing text. Filled on
// the one thread that owns the record.
#include <array>
#include <bitset>
#include <cstdint>

namespace quirelet::pdf_interpret {

template <typename Value>
class CodeMemo {
 public:
  // The memo's value for `code`, else what `lookup(code)` gives, kept for the next time. The
  // lookup must depend on the code and the record's loaded contents alone.
  template <typename Lookup>
  const Value& get(std::uint8_t code, const Lookup& lookup) const {
    if (!known_[code]) {
      values_[code] = lookup(code);
      known_[code] = true;
    }
    return values_[code];
  }

 private:
  mutable std::array<Value, 256> values_{};
  mutable std::bitset<256> known_;
};

}  // namespace quirelet::pdf_interpret
