#pragma once
// The Flags of a font descriptor, as far as the loaders and glyph lookup read them.
#include <cstdint>
#include <optional>

#include "quirelet/pdf-syntax/dict.hpp"

namespace quirelet::pdf_interpret {

inline constexpr std::uint32_t kNonsymbolicFlag = 32;
// FixedPitch, Serif, Symbolic, Script, Nonsymbolic, Italic, AllCap, SmallCap and ForceBold.
inline constexpr std::uint32_t kDefinedFontFlags = 1 | 2 | 4 | 8 | kNonsymbolicFlag | 64 | 65536 | 131072 | 262144;

// The Flags integer, kept only when it sets no bit outside the defined flags: a value with
// other bits is more likely garbage than a statement about the font.
[[nodiscard]] inline std::optional<std::uint32_t> read_font_flags(const pdf_syntax::SyntaxDict& descriptor) {
  const auto flags = descriptor.get_u32("Flags");
  if (!flags || (*flags & ~kDefinedFontFlags) != 0) return std::nullopt;
  return flags;
}

}  // namespace quirelet::pdf_interpret
