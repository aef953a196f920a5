/*
 * Converts XFA data between its stored bytes and UTF-8 text. Decoding picks the encoding from the
 * first bytes and returns it with the text and whether a byte order mark was present, which are
 * the arguments encoding needs to write the same form again. The strict path gives no result on
 * malformed input, while the lossy path puts replacement characters in and goes on. Both UTF-16
 * decoders join surrogate pairs, and the encoder splits them.
 */
#include <algorithm>
#include <cstddef>
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/packets.hpp"

namespace quirelet::xfa {

namespace {

// Reads two bytes, so the caller must make sure that i + 1 is inside the span.
std::uint16_t unit_at(std::span<const std::uint8_t> bytes, std::size_t i, ByteOrder order) {
  const auto a = bytes[i];
  const auto b = bytes[i + 1];
  return order == ByteOrder::LittleEndian ? static_cast<std::uint16_t>(a | (b << 8))
                                          : static_cast<std::uint16_t>((a << 8) | b);
}

bool is_high(std::uint16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low(std::uint16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Gives no result for an odd byte count or any surrogate without its partner, rather than text
// that differs from the input.
std::optional<std::string> decode_utf16_strict(std::span<const std::uint8_t> bytes, ByteOrder order) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const std::uint16_t u = unit_at(bytes, i, order);
    // A low surrogate is consumed together with its high one below, so meeting one here means it
    // has no partner.
    if (is_low(u)) return std::nullopt;
    if (!is_high(u)) {
      base::append_utf8(out, u);
      continue;
    }
    if (i + 2 >= bytes.size()) return std::nullopt;
    const std::uint16_t low = unit_at(bytes, i + 2, order);
    if (!is_low(low)) return std::nullopt;
    // Each surrogate carries ten bits above 0x10000. D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600.
    base::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
    // Steps over the low half. The loop's own step then moves past the high one.
    i += 2;
  }
  return out;
}

std::optional<std::string> strict_utf8(std::span<const std::uint8_t> bytes) {
  if (!base::is_valid_utf8(bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

bool begins(std::span<const std::uint8_t> bytes, std::uint8_t a, std::uint8_t b) {
  return bytes.size() >= 2 && bytes[0] == a && bytes[1] == b;
}

// The mark is cut off before decoding, so it does not show up as a character in the text. The
// result records that it was there.
std::optional<DecodedXfaText> utf16(std::span<const std::uint8_t> bytes, ByteOrder order, bool mark) {
  auto text = decode_utf16_strict(mark ? bytes.subspan(2) : bytes, order);
  if (!text) return std::nullopt;
  return DecodedXfaText{std::move(*text),
                        order == ByteOrder::LittleEndian ? XfaTextEncoding::Utf16Le : XfaTextEncoding::Utf16Be, mark};
}

void put_unit(std::vector<std::uint8_t>& out, std::uint16_t u, bool little) {
  const auto high = static_cast<std::uint8_t>(u >> 8);
  const auto low = static_cast<std::uint8_t>(u & 0xFF);
  out.push_back(little ? low : high);
  out.push_back(little ? high : low);
}

}  // namespace

// Marks are tried first, then the two byte patterns of "<" in UTF-16, which identify unmarked XML.
// Everything else must be valid UTF-8. Empty input is a success with a default result, not a
// failure.
std::optional<DecodedXfaText> decode_xfa_text(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  // An odd length is refused for UTF-16 even with a mark: the first check uses the whole count.
  if (n >= 2 && n % 2 != 0 &&
      (begins(bytes, 0xFF, 0xFE) || begins(bytes, 0xFE, 0xFF) || begins(bytes, 0x3C, 0x00) ||
       begins(bytes, 0x00, 0x3C)))
    return std::nullopt;
  if (n == 0) return DecodedXfaText{};
  if (n == 1) {
    auto text = strict_utf8(bytes);
    if (!text) return std::nullopt;
    return DecodedXfaText{std::move(*text), XfaTextEncoding::Utf8, false};
  }
  if (begins(bytes, 0xFF, 0xFE)) return utf16(bytes, ByteOrder::LittleEndian, true);
  if (begins(bytes, 0xFE, 0xFF)) return utf16(bytes, ByteOrder::BigEndian, true);
  if (begins(bytes, 0x3C, 0x00)) return utf16(bytes, ByteOrder::LittleEndian, false);
  if (begins(bytes, 0x00, 0x3C)) return utf16(bytes, ByteOrder::BigEndian, false);
  // The three-byte UTF-8 mark is also left out of the text and recorded in the result.
  const bool mark = n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
  auto text = strict_utf8(mark ? bytes.subspan(3) : bytes);
  if (!text) return std::nullopt;
  return DecodedXfaText{std::move(*text), XfaTextEncoding::Utf8, mark};
}

// Works with any input: an odd last byte is dropped and each unpaired surrogate becomes one
// replacement character. A byte order mark is not looked for here, so the caller supplies the
// order and a leading mark stays in the text.
std::string decode_utf16_lossy(std::span<const std::uint8_t> bytes, ByteOrder order) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  for (std::size_t k = 0; k < units; ++k) {
    const std::uint16_t u = unit_at(bytes, k * 2, order);
    // A high surrogate without a low one after it uses up just its own unit. D800 0041 therefore
    // gives a replacement character followed by "A".
    if (is_high(u) && k + 1 < units) {
      const std::uint16_t next = unit_at(bytes, (k + 1) * 2, order);
      if (is_low(next)) {
        base::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (next - 0xDC00));
        ++k;
        continue;
      }
    }
    base::append_utf8(out, (is_high(u) || is_low(u)) ? base::kReplacementCharacter : char32_t{u});
  }
  return out;
}

std::vector<std::uint8_t> encode_xfa_text(std::string_view text, XfaTextEncoding encoding, bool byte_order_mark) {
  std::vector<std::uint8_t> out;
  if (encoding == XfaTextEncoding::Utf8) {
    // Written into room made first: inserting after the mark's bytes read to GCC 12 as a copy
    // out of an empty buffer.
    constexpr std::uint8_t kMark[] = {0xEF, 0xBB, 0xBF};
    const std::span<const std::uint8_t> bytes = base::byte_view(text);
    const std::size_t mark = byte_order_mark ? sizeof kMark : 0;
    out.resize(mark + bytes.size());
    // Without a mark the count is 0, so nothing is copied and the text starts at the front.
    std::copy_n(kMark, mark, out.begin());
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(mark));
    return out;
  }
  // Any encoding other than UTF-8 and little-endian UTF-16 is written big-endian.
  const bool little = encoding == XfaTextEncoding::Utf16Le;
  // Valid UTF-8 needs at most two output bytes per input byte, and the extra two are for the mark.
  out.reserve(text.size() * 2 + 2);
  if (byte_order_mark) put_unit(out, 0xFEFF, little);
  base::for_each_code_point(text, [&](char32_t c) {
    if (c >= 0x10000) {
      // Reverses the joining done when decoding. For U+1F600 v is 0xF600, the upper ten bits give
      // D83D and the lower ten give DE00.
      const char32_t v = c - 0x10000;
      put_unit(out, static_cast<std::uint16_t>(0xD800 + (v >> 10)), little);
      put_unit(out, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)), little);
    } else {
      put_unit(out, static_cast<std::uint16_t>(c), little);
    }
  });
  return out;
}

}  // namespace quirelet::xfa
