#pragma once
// The fonts one appearance writes its variable text with: the field's own font for every
// character WinAnsi can write, and Type3 fonts drawn from the compiled-in faces for the others,
// so that Greek, Cyrillic, IPA letters or Japanese in a value show instead of "?". A character
// that no compiled-in face draws, and Hebrew and Arabic, which are not laid out right to left
// here, stay with the field's font, which writes them as "?". A field's font that is a Type0
// font in a Unicode CMap writes every character itself, measured with East Asian widths.
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/fonts/type3_fallback.hpp"
#include "quirelet/fonts/unicode_cmap_text.hpp"

namespace quirelet::forms::detail {

class FieldTextFonts {
 public:
  // Fonts for the characters of `texts` that WinAnsi cannot write; their glyph procedures are
  // added to `doc`. They are drawn rather than shown as "?", so the field shows the value it holds. No character
  // needing one leaves the field's font alone, as it always was. With `unicode`, the field's font is a Type0 font in
  // that Unicode CMap and needs none.
  FieldTextFonts(cos::CosDocument& doc, std::span<const std::string> texts, std::string field_font,
                 std::optional<fonts::UnicodeCmapForm> unicode);

  // The width of `text` at `size`: the standard table for the field's font, the glyphs' own
  // advances for fallback characters.
  [[nodiscard]] double width(std::string_view text, double size) const;

  // One piece of text at (x, y): "1 0 0 1 x y Tm" and its runs, each run's font selected at
  // `size` when it is not the one in use. The field's font is in use at the start.
  void write_text_at(std::string& out, double x, double y, std::string_view text, double size);

  // The fallback fonts under their resource names, for the appearance's own resources.
  void add_resources(cos::CosDictionary& fonts);

 private:
  struct Placed {
    std::size_t font = 0;  // index into fonts_
    fonts::FallbackGlyph glyph;
  };
  struct Font {
    std::string name;
    cos::CosObject dictionary;
  };

  [[nodiscard]] const Placed* placed(char32_t c) const;
  void select(std::string& out, std::optional<std::size_t> font, double size);

  [[nodiscard]] std::vector<std::uint8_t> field_font_codes(std::string_view text) const;

  std::string field_font_;
  std::optional<fonts::UnicodeCmapForm> unicode_;
  std::vector<Font> fonts_;
  std::map<char32_t, Placed> glyphs_;
  std::optional<std::size_t> current_;  // none: the field's font
};

}  // namespace quirelet::forms::detail
