#pragma once
// PDFDocEncoding, the one-byte encoding of PDF text strings, in both directions. Text strings
// decode every byte; passwords are encoded only to the bytes that stand for a character.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quirelet::base {

// The character of each byte when decoded: the bytes whose character differs from the byte's own
// value are the accents at 0x18-0x1F and the punctuation, ligatures and euro sign at 0x80-0xA0.
constexpr std::array<char32_t, 256> make_pdf_doc_table() {
  std::array<char32_t, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char32_t>(i);
  constexpr char32_t kLow[] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
  for (std::size_t i = 0; i < 8; ++i) table[0x18 + i] = kLow[i];
  constexpr char32_t kHigh[] = {
      0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
      0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
      0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC,
  };
  for (std::size_t i = 0; i < std::size(kHigh); ++i) table[0x80 + i] = kHigh[i];
  return table;
}
inline constexpr std::array<char32_t, 256> kPdfDocTable = make_pdf_doc_table();

// Bytes that stand for no character: the controls 0x00-0x17 (tab, line feed and carriage return
// among them), delete, the unassigned 0x9F and the soft hyphen's slot 0xAD.
constexpr bool pdf_doc_byte_has_character(std::uint8_t byte) noexcept {
  return byte >= 0x18 && byte != 0x7F && byte != 0x9F && byte != 0xAD;
}

// The byte that stands for `unit`, or nothing when no byte does.
constexpr std::optional<std::uint8_t> pdf_doc_byte_of(char32_t unit) noexcept {
  for (std::size_t i = 0; i < kPdfDocTable.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(i);
    if (kPdfDocTable[i] == unit && pdf_doc_byte_has_character(byte)) return byte;
  }
  return std::nullopt;
}

}  // namespace quirelet::base
