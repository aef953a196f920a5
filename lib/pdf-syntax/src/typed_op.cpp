/*
 * Maps a content-stream operator keyword to its fixed index, from 0 for BX to 70 for EMC. The
 * keyword's bytes and the case labels are packed by two overloads that must keep the same layout,
 * or no operator would match. The indices are the function's result, so renumbering a case changes
 * what callers receive. Two equal labels do not compile, which guards against entering a keyword
 * twice.
 */
#include "quirelet/pdf-syntax/typed_op.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Keywords of the typed vocabulary packed into one integer (none is longer than three bytes),
// so that matching an operator is a single switch rather than a string search. The length
// goes in the top byte: a decoded keyword may hold a NUL byte, which must not match a shorter
// keyword.
constexpr std::uint32_t pack(std::span<const std::uint8_t> keyword) noexcept {
  // The first byte lands in the lowest position: "cm" packs to 0x02006D63, length 2 above 'm'
  // (0x6D) and 'c' (0x63). A "q" gives 0x01000071, but "q" followed by a NUL gives 0x02000071.
  std::uint32_t packed = static_cast<std::uint32_t>(keyword.size()) << 24;
  std::uint32_t shift = 0;
  for (const std::uint8_t byte : keyword) {
    packed |= std::uint32_t{byte} << shift;
    shift += 8;
  }
  return packed;
}
// Makes the case labels at compile time. The length is known only once the terminator is reached,
// so it is added last.
constexpr std::uint32_t pack(const char* text) noexcept {
  std::uint32_t packed = 0;
  std::uint32_t shift = 0;
  std::uint32_t size = 0;
  for (; *text != '\0'; ++text, ++size) {
    // The cast to an unsigned byte keeps a negative char from spreading sign bits over the other
    // fields.
    packed |= std::uint32_t{static_cast<std::uint8_t>(*text)} << shift;
    shift += 8;
  }
  return packed | (size << 24);
}

}  // namespace

std::optional<std::size_t> typed_op_index(std::span<const std::uint8_t> keyword) noexcept {
  // This must come before packing: a fourth byte would be shifted by 24 and mix with the length.
  if (keyword.empty() || keyword.size() > 3) return std::nullopt;
  switch (pack(keyword)) {
    case pack("BX"): return 0;
    case pack("EX"): return 1;
    case pack("q"): return 2;
    case pack("Q"): return 3;
    case pack("cm"): return 4;
    case pack("w"): return 5;
    case pack("J"): return 6;
    case pack("j"): return 7;
    case pack("M"): return 8;
    case pack("d"): return 9;
    case pack("ri"): return 10;
    case pack("i"): return 11;
    case pack("gs"): return 12;
    case pack("m"): return 13;
    case pack("l"): return 14;
    case pack("c"): return 15;
    case pack("v"): return 16;
    case pack("y"): return 17;
    case pack("h"): return 18;
    case pack("re"): return 19;
    case pack("S"): return 20;
    case pack("s"): return 21;
    case pack("f"): return 22;
    case pack("F"): return 23;
    case pack("f*"): return 24;
    case pack("B"): return 25;
    case pack("B*"): return 26;
    case pack("b"): return 27;
    case pack("b*"): return 28;
    case pack("n"): return 29;
    case pack("W"): return 30;
    case pack("W*"): return 31;
    case pack("CS"): return 32;
    case pack("cs"): return 33;
    case pack("SC"): return 34;
    case pack("SCN"): return 35;
    case pack("sc"): return 36;
    case pack("scn"): return 37;
    case pack("G"): return 38;
    case pack("g"): return 39;
    case pack("RG"): return 40;
    case pack("rg"): return 41;
    case pack("K"): return 42;
    case pack("k"): return 43;
    case pack("sh"): return 44;
    case pack("Do"): return 45;
    // Of the inline image keywords only BI has an index; ID and EI end in the default case.
    case pack("BI"): return 46;
    case pack("Tc"): return 47;
    case pack("Tw"): return 48;
    case pack("Tz"): return 49;
    case pack("TL"): return 50;
    case pack("Tf"): return 51;
    case pack("Tr"): return 52;
    case pack("Ts"): return 53;
    case pack("BT"): return 54;
    case pack("ET"): return 55;
    case pack("Td"): return 56;
    case pack("TD"): return 57;
    case pack("Tm"): return 58;
    case pack("T*"): return 59;
    case pack("Tj"): return 60;
    case pack("'"): return 61;
    case pack("\""): return 62;
    case pack("TJ"): return 63;
    case pack("d0"): return 64;
    case pack("d1"): return 65;
    case pack("MP"): return 66;
    case pack("DP"): return 67;
    case pack("BMC"): return 68;
    case pack("BDC"): return 69;
    case pack("EMC"): return 70;
    default: return std::nullopt;
  }
}

}  // namespace quirelet::pdf_syntax
