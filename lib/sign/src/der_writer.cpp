// Writing DER: every function returns one complete encoding; structures are built innermost
// first by concatenation.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "quirelet/sign/der.hpp"

namespace quirelet::sign {

Bytes der_element(std::uint8_t tag, ByteView content) {
  Bytes out;
  // Ten extra bytes cover the tag, the length prefix and up to eight length octets.
  out.reserve(content.size() + 10);
  out.push_back(tag);
  const std::uint64_t length = content.size();
  if (length < 0x80) {
    out.push_back(static_cast<std::uint8_t>(length));
  } else {
    std::uint8_t octets[8];
    std::size_t n = 0;
    // Octets are collected from the lowest upwards and written back in reverse. A length of 300
    // (0x012C) is stored as 2C, 01 and written as 82 01 2C.
    for (std::uint64_t rest = length; rest != 0; rest >>= 8) octets[n++] = static_cast<std::uint8_t>(rest);
    out.push_back(static_cast<std::uint8_t>(0x80 + n));
    while (n > 0) out.push_back(octets[--n]);
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes concat_bytes(std::span<const ByteView> parts) {
  std::size_t total = 0;
  for (ByteView part : parts) total += part.size();
  Bytes out;
  out.reserve(total);
  for (ByteView part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

namespace {
Bytes join(std::span<const Bytes> items) {
  std::vector<ByteView> views(items.begin(), items.end());
  return concat_bytes(views);
}
}  // namespace

// Keeps the order of items, unlike der_set_of.
Bytes der_sequence(std::span<const Bytes> items) {
  return der_element(0x30, join(items));
}

// Items must be complete encodings, because the sort compares them from the tag byte on. The
// result does not depend on the caller's order.
Bytes der_set_of(std::span<const Bytes> items) {
  std::vector<Bytes> sorted(items.begin(), items.end());
  // Lexicographic order of unsigned bytes puts a prefix before its extensions, as DER wants.
  std::ranges::sort(sorted);
  return der_element(0x31, join(sorted));
}

Bytes der_null() {
  return {0x05, 0x00};
}

Bytes encode_bit_string(ByteView bytes) {
  Bytes content;
  content.reserve(bytes.size() + 1);
  // The leading octet says that no bits of the last byte are unused.
  content.push_back(0);
  content.insert(content.end(), bytes.begin(), bytes.end());
  return der_element(0x03, content);
}

// magnitude is big-endian and may be empty or have leading zeros. Empty or all-zero input gives 02
// 01 00.
Bytes der_unsigned_integer(ByteView magnitude) {
  std::size_t skip = 0;
  while (skip < magnitude.size() && magnitude[skip] == 0) ++skip;
  Bytes content;
  if (skip == magnitude.size()) {
    content.push_back(0);
  } else {
    // A set top bit would read as a negative number, so one zero octet goes in front: 00 00 8F
    // becomes 02 02 00 8F.
    if (magnitude[skip] & 0x80) content.push_back(0);
    content.insert(content.end(), magnitude.begin() + static_cast<std::ptrdiff_t>(skip), magnitude.end());
  }
  return der_element(0x02, content);
}

void push_base128(Bytes& buffer, std::uint64_t value) {
  // A 64-bit value needs at most ten groups of 7 bits.
  std::uint8_t groups[10];
  std::size_t n = 0;
  // The body runs at least once, so 0 still yields one group. 840 is 6 * 128 + 72 and is written
  // as 86 48: all but the last byte carry the continuation bit.
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) buffer.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
  buffer.push_back(groups[0]);
}

// Malformed text ends the process, so pass only OIDs fixed in the program, not text taken from
// input.
Bytes der_oid(std::string_view dotted) {
  std::vector<std::uint64_t> arcs;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = dotted.find('.', start);
    const std::string_view piece = dotted.substr(start, dot == std::string_view::npos ? dotted.npos : dot - start);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The end test refuses pieces that merely start with digits, such as "12x".
    if (piece.empty() || ec != std::errc{} || end != piece.data() + piece.size()) {
      std::fputs("valid OID constant\n", stderr);
      std::abort();
    }
    arcs.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (arcs.size() < 2) {
    std::fputs("valid OID constant\n", stderr);
    std::abort();
  }
  Bytes content;
  // The first two arcs share one number: 1.2.840 starts with 1 * 40 + 2 = 42, giving 2A 86 48.
  push_base128(content, arcs[0] * 40 + arcs[1]);
  for (std::size_t i = 2; i < arcs.size(); ++i) push_base128(content, arcs[i]);
  return der_element(0x06, content);
}

// parameters must be a complete element. With nullopt the field is left out entirely, which is not
// the same encoding as passing der_null().
Bytes der_algorithm_identifier(std::string_view oid, std::optional<ByteView> parameters) {
  const Bytes id = der_oid(oid);
  if (!parameters) return der_element(0x30, id);
  return der_element(0x30, concat_bytes({ByteView(id), *parameters}));
}

}  // namespace quirelet::sign
