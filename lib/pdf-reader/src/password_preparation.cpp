// Turning a UTF-8 password into the bytes that the security handler hashes.
#include <array>
#include <string>

#include "quirelet/base/utf.hpp"
#include "quirelet/crypt/saslprep.hpp"
#include "quirelet/pdf-reader/security.hpp"

namespace quirelet::pdf_reader {
namespace {

using Kind = TolerantDecryptionError::Kind;

constexpr std::size_t kMaxRevision6Password = 127;

// PDFDocEncoding bytes 0x18-0x1F and 0x80-0xA0 with the characters they stand for (0x9F has
// none). The other printable bytes stand for the Latin-1 character of the same code.
struct SpecialByte {
  char16_t character;
  std::uint8_t byte;
};
constexpr std::array<SpecialByte, 40> kSpecialBytes = {{
    {0x02D8, 0x18}, {0x02C7, 0x19}, {0x02C6, 0x1A}, {0x02D9, 0x1B}, {0x02DD, 0x1C}, {0x02DB, 0x1D}, {0x02DA, 0x1E},
    {0x02DC, 0x1F}, {0x2022, 0x80}, {0x2020, 0x81}, {0x2021, 0x82}, {0x2026, 0x83}, {0x2014, 0x84}, {0x2013, 0x85},
    {0x0192, 0x86}, {0x2044, 0x87}, {0x2039, 0x88}, {0x203A, 0x89}, {0x2212, 0x8A}, {0x2030, 0x8B}, {0x201E, 0x8C},
    {0x201C, 0x8D}, {0x201D, 0x8E}, {0x2018, 0x8F}, {0x2019, 0x90}, {0x201A, 0x91}, {0x2122, 0x92}, {0xFB01, 0x93},
    {0xFB02, 0x94}, {0x0141, 0x95}, {0x0152, 0x96}, {0x0160, 0x97}, {0x0178, 0x98}, {0x017D, 0x99}, {0x0131, 0x9A},
    {0x0142, 0x9B}, {0x0153, 0x9C}, {0x0161, 0x9D}, {0x017E, 0x9E}, {0x20AC, 0xA0},
}};

// The PDFDocEncoding byte of a UTF-16 code unit, or -1 when no byte stands for it. Control
// characters (tab and line ends included) have none.
int pdfdoc_byte(char32_t unit) noexcept {
  if ((unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA1 && unit <= 0xFF && unit != 0xAD)) return static_cast<int>(unit);
  for (const SpecialByte& special : kSpecialBytes) {
    if (special.character == unit) return special.byte;
  }
  return -1;
}

std::string_view as_text(ByteView bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// SASLprep refuses a string for a prohibited character or for its bidirectional layout. A
// character refused on its own is prohibited; otherwise it was the layout.
StringPrepFailure saslprep_failure(const std::string& text) {
  StringPrepFailure failure{StringPrepFailure::Kind::ProhibitedBidirectionalText, 0};
  base::for_each_code_point(text, [&](char32_t c) {
    if (failure.kind == StringPrepFailure::Kind::ProhibitedCharacter) return;
    std::string alone;
    base::append_utf8(alone, c);
    if (!crypt::saslprep(alone)) failure = {StringPrepFailure::Kind::ProhibitedCharacter, c};
  });
  return failure;
}

}  // namespace

Bytes pdfdoc_password(ByteView password) {
  Bytes out;
  out.reserve(password.size());
  // Characters outside the Basic Multilingual Plane become two surrogate units, neither of
  // which has a byte, so they drop out like every other unmapped character.
  base::for_each_code_point(as_text(password), [&](char32_t c) {
    const int byte = c > 0xFFFF ? -1 : pdfdoc_byte(c);
    if (byte >= 0) out.push_back(static_cast<std::uint8_t>(byte));
  });
  return out;
}

std::expected<Bytes, TolerantDecryptionError> saslprep_password(ByteView password) {
  // Bytes that are not UTF-8 are read as U+FFFD, the way the rest of the text is read.
  const std::string text = base::utf8_lossy(password);
  auto prepared = crypt::saslprep(text);
  if (!prepared) return std::unexpected(TolerantDecryptionError(saslprep_failure(text)));
  // A byte limit: it may cut a multi-byte character, as the hashing side expects.
  if (prepared->size() > kMaxRevision6Password) prepared->resize(kMaxRevision6Password);
  return Bytes(prepared->begin(), prepared->end());
}

}  // namespace quirelet::pdf_reader
