/*
 * Converts text strings between their stored bytes and UTF-8. Decoding picks UTF-16BE, UTF-8 or
 * PDFDocEncoding from the leading bytes and the content, then drops byte order marks still in
 * front, whichever way was taken. Encoding writes either plain ASCII or UTF-16BE behind its mark,
 * and the decoder tells both apart by the same tests.
 */
#include <algorithm>
#include <array>

#include "quirelet/base/pdf_doc_encoding.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::cos {
namespace {

using base::append_utf8;
using base::kPdfDocTable;
using base::kReplacementCharacter;

std::string decode_utf16be(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;  // a trailing odd byte is ignored
  auto unit_at = [&](std::size_t i) -> char16_t {
    return static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < units) {
        const char16_t low = unit_at(i + 1);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
          append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
          ++i;
          continue;
        }
      }
      append_utf8(out, kReplacementCharacter);  // the next unit is read again on its own
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(out, kReplacementCharacter);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

bool has_high_byte(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) {
    if (b >= 0x80) return true;
  }
  return false;
}

void strip_leading_bom(std::string& text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // Stays within the text, so substr cannot throw; two marks in a row give 6.
  std::size_t cut = 0;
  while (std::string_view(text).substr(cut, 3) == kBom) cut += 3;
  text.erase(0, cut);
}

}  // namespace

char32_t pdf_doc_encoding_to_unicode(std::uint8_t byte) noexcept {
  return kPdfDocTable[byte];
}

// The marks are tested first. Unmarked bytes count as UTF-8 only when one is 0x80 or above and the
// whole is valid; pure ASCII goes through the table, because PDFDocEncoding gives some control
// bytes other characters (0x18 is a breve).
std::string decode_text_string(std::span<const std::uint8_t> bytes) {
  std::string text;
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    text = decode_utf16be(bytes.subspan(2));
  } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    text = base::utf8_lossy(bytes.subspan(3));
  } else if (has_high_byte(bytes) && base::is_valid_utf8(bytes)) {
    text.assign(bytes.begin(), bytes.end());
  } else {
    text.reserve(bytes.size());
    for (std::uint8_t b : bytes) append_utf8(text, kPdfDocTable[b]);
  }
  strip_leading_bom(text);
  return text;
}

CosString CosString::from_text(std::string_view text) {
  // These bytes read the same in PDFDocEncoding, so no mark is needed; empty text passes too and
  // stays empty.
  const bool plain = std::ranges::all_of(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\r';
  });
  if (plain) return CosString{Bytes(text.begin(), text.end()), false};
  Bytes out{0xFE, 0xFF};
  out.reserve(2 + text.size() * 2);
  auto put = [&](char32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  };
  base::for_each_code_point(text, [&](char32_t cp) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, written as D83D DE00.
      const char32_t v = cp - 0x10000;
      put(0xD800 + (v >> 10));
      put(0xDC00 + (v & 0x3FF));
    } else {
      put(cp);
    }
  });
  return CosString{std::move(out), false};
}

}  // namespace quirelet::cos
