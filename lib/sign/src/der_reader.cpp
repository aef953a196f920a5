// Reading ASN.1 elements in DER or BER mode.
#include "quirelet/sign/der.hpp"

#include <algorithm>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "text.hpp"

namespace quirelet::sign {
namespace {

// read_element and find_end_of_contents call each other for nested indefinite lengths, so this
// bounds the stack used by deep input. Depths 0 to 47 are accepted.
constexpr unsigned kMaxIndefiniteDepth = 48;
// Bounds the recursion of octet_string_bytes in the same way.
constexpr unsigned kMaxSegmentDepth = 16;

std::unexpected<SignError> fail(std::string_view text) {
  return std::unexpected(SignError::malformed(text));
}

// The content length of an indefinite-length element: the distance to the end-of-contents pair
// at this level. Nested elements are read whole, so their own pairs never end this search.
Result<std::size_t> find_end_of_contents(ByteView body, unsigned depth) {
  if (depth >= kMaxIndefiniteDepth) return fail("BER elements nested too deeply");
  std::size_t pos = 0;
  while (true) {
    if (pos >= body.size()) return fail("an indefinite length with no end-of-contents");
    // This test must come before read_element, which would take 00 00 for an empty element with
    // tag 0 and run past the end of this level.
    if (body.size() - pos >= 2 && body[pos] == 0 && body[pos + 1] == 0) return pos;
    auto step = read_element(body.subspan(pos), true, depth + 1);
    if (!step) return std::unexpected(step.error());
    // The remainder is always a tail of body, so its size gives the new position. For 04 01 41 00
    // 00 the first read leaves two bytes, pos becomes 5 - 2 = 3, and the next round returns 3.
    pos = body.size() - step->second.size();
  }
}

// Reads a decimal field of a time text as an unsigned 32-bit parse would: an optional "+",
// then digits only.
Result<std::uint32_t> parse_time_field(std::string_view text, std::size_t start, std::size_t length) {
  // Comparing with the space left, instead of adding start and length, avoids a wrapped sum.
  if (start > text.size() || length > text.size() - start) return fail("time");
  std::string_view field = text.substr(start, length);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return fail("time");
  std::uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return fail("time");
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps the 64-bit accumulator far from overflow, however long the
    // field is.
    if (value > 0xFFFFFFFFu) return fail("time");
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// Returns the first element and the bytes after it. Both are views into input, so the underlying
// buffer must outlive them. depth counts enclosing indefinite-length elements and matters only in
// BER mode.
Result<ReadStep> read_element(ByteView input, bool ber, unsigned depth) {
  if (input.empty()) return fail("truncated DER");
  const std::uint8_t tag = input[0];
  // Five set low bits mean that the tag number continues in further bytes.
  if ((tag & 0x1F) == 0x1F) return fail("multi-byte DER tags are not supported");
  if (input.size() == 1) return fail("truncated DER length");
  const std::uint8_t first = input[1];
  std::size_t header = 2;
  std::uint64_t length = 0;
  bool indefinite = false;
  if (first < 0x80) {
    length = first;
  } else if (first == 0x80) {
    if (!ber) return fail("indefinite lengths are not allowed in DER");
    // The end is found by reading nested elements, which a primitive element does not have.
    if ((tag & 0x20) == 0) return fail("an indefinite length needs a constructed element");
    auto found = find_end_of_contents(input.subspan(2), depth);
    if (!found) return std::unexpected(found.error());
    length = *found;
    indefinite = true;
  } else {
    const std::size_t n = first & 0x7F;
    // At most four length octets are accepted, and they must be present before the loop reads
    // them. For 30 82 01 0A, n is 2, length becomes 266 and header 4.
    if (n >= 5 || input.size() - 2 < n) return fail("unsupported DER length");
    for (std::size_t i = 0; i < n; ++i) length = (length << 8) | input[2 + i];
    header += n;
  }
  // The end-of-contents pair belongs to the encoding but not to the content. For 30 80 04 01 41 00
  // 00, length is 3, span is 5 and the encoding covers all 7 bytes.
  const std::uint64_t span = length + (indefinite ? 2 : 0);
  if (span < length) return fail("DER length overflows");
  // header never exceeds input.size() here, so the subtraction cannot wrap.
  if (input.size() - header < span) return fail("DER element runs past the end");
  DerElement element;
  element.content = input.subspan(header, static_cast<std::size_t>(length));
  element.encoding = input.subspan(0, header + static_cast<std::size_t>(span));
  element.tag = tag;
  // The mode travels with the element, so children() reads nested content by the same rules.
  element.ber = ber;
  return ReadStep{element, input.subspan(header + static_cast<std::size_t>(span))};
}

// For places where the input must be exactly one element; anything left over is an error.
Result<DerElement> read_single_element(ByteView input, bool ber) {
  auto step = read_element(input, ber, 0);
  if (!step) return std::unexpected(step.error());
  if (!step->second.empty()) return fail("trailing bytes after DER element");
  return step->first;
}

// The element's own tag is not checked, so callers decide beforehand whether its content is a list
// of elements. Empty content gives an empty vector, and one unreadable child fails the whole call.
Result<std::vector<DerElement>> DerElement::children() const {
  std::vector<DerElement> out;
  ByteView rest = content;
  while (!rest.empty()) {
    auto step = read_element(rest, ber, 0);
    if (!step) return std::unexpected(step.error());
    out.push_back(step->first);
    rest = step->second;
  }
  return out;
}

Result<DerElement> DerElement::expect_tag(std::uint8_t expected, std::string_view what) const {
  if (tag == expected) return *this;
  return fail(std::string(what) + ": expected tag " + detail::tag_text(expected) + ", found " + detail::tag_text(tag));
}

Result<std::string> DerElement::oid_text() const {
  if (tag != 0x06) return fail("expected an OID");
  std::string out;
  std::uint64_t value = 0;
  bool open = false;
  bool first = true;
  for (std::uint8_t byte : content) {
    // The next shift moves the value up by 7 bits, so a bit at position 57 or above would be lost.
    if (value >> 57) return fail("OID arc too large");
    value = (value << 7) | (byte & 0x7F);
    open = true;
    if (byte & 0x80) continue;
    if (first) {
      // The first number packs two arcs as 40 * first + second, and first is at most 2. 0x2A is 42
      // and gives 1.2; 88 37 is 1079, where 1079 / 40 = 26 is capped to 2, giving 2.999.
      const std::uint64_t head = std::min<std::uint64_t>(value / 40, 2);
      out = std::to_string(head) + "." + std::to_string(value - head * 40);
      first = false;
    } else {
      out += "." + std::to_string(value);
    }
    value = 0;
    open = false;
  }
  // The last byte still had its continuation bit set. Empty content does not come here and yields
  // an empty string.
  if (open) return fail("truncated OID");
  return out;
}

Result<std::uint64_t> DerElement::small_uint() const {
  // A first byte of 0x80 or more marks a negative INTEGER.
  if (tag != 0x02 || content.empty() || content.size() > 9 || content[0] >= 0x80) {
    return fail("expected a small non-negative INTEGER");
  }
  std::uint64_t value = 0;
  for (std::uint8_t byte : content) value = (value << 8) | byte;
  return value;
}

Result<ByteView> DerElement::bit_string_bytes() const {
  // The first content byte counts the unused bits at the end; only 0 is accepted, and the returned
  // view leaves it out.
  if (tag != 0x03 || content.empty() || content[0] != 0) return fail("expected a whole-byte BIT STRING");
  return content.subspan(1);
}

Result<OctetBytes> DerElement::octet_string_bytes(std::string_view what, unsigned depth) const {
  if (tag == 0x04) return OctetBytes(content);
  // BER may split an OCTET STRING into segments under the constructed tag 0x24. They are joined in
  // order and may be split again themselves; in DER mode this form is refused.
  if (tag == 0x24 && ber) {
    if (depth >= kMaxSegmentDepth) return fail(std::string(what) + ": OCTET STRING segments nested too deeply");
    auto parts = children();
    if (!parts) return std::unexpected(parts.error());
    Bytes joined;
    joined.reserve(content.size());
    for (const DerElement& part : *parts) {
      auto bytes = part.octet_string_bytes(what, depth + 1);
      if (!bytes) return std::unexpected(bytes.error());
      const ByteView v = bytes->view();
      joined.insert(joined.end(), v.begin(), v.end());
    }
    return OctetBytes(std::move(joined));
  }
  return fail(std::string(what) + ": expected an OCTET STRING, found tag " + detail::tag_text(tag));
}

// Returns nullopt for a tag that is not a handled string type, which differs from an empty string.
std::optional<std::string> DerElement::text_value() const {
  switch (tag) {
    case 0x0C:
    case 0x13:
    case 0x16: return base::utf8_lossy(content);
    case 0x14: {
      std::string out;
      // Each byte is taken as the code point of the same number, as in Latin-1.
      for (std::uint8_t byte : content) base::append_utf8(out, byte);
      return out;
    }
    case 0x1E: {
      std::string out;
      // Units are big-endian 16-bit values; an odd last byte is dropped by the division.
      const std::size_t units = content.size() / 2;
      for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = static_cast<char32_t>((content[2 * i] << 8) | content[2 * i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
          const char32_t low = static_cast<char32_t>((content[2 * i + 2] << 8) | content[2 * i + 3]);
          if (low >= 0xDC00 && low < 0xE000) {
            // Surrogate pairs are combined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i skips the low half.
            base::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
            continue;
          }
        }
        // A lone surrogate becomes U+FFFD through append_utf8.
        base::append_utf8(out, unit);
      }
      return out;
    }
    default: return std::nullopt;
  }
}

Result<UtcDateTime> DerElement::time() const {
  if (!base::is_valid_utf8(content)) return fail("time");
  std::string_view text = base::text_view(content);
  if (text.empty() || text.back() != 'Z') return fail("times must be in UTC (Z)");
  UtcDateTime t;
  std::size_t start = 0;
  if (tag == 0x17) {
    auto year = parse_time_field(text, 0, 2);
    if (!year) return std::unexpected(year.error());
    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
    t.year = *year < 50 ? 2000 + *year : 1900 + *year;
    start = 2;
  } else if (tag == 0x18) {
    auto year = parse_time_field(text, 0, 4);
    if (!year) return std::unexpected(year.error());
    t.year = *year;
    start = 4;
  } else {
    return fail("expected a time");
  }
  // The Z is cut off before the fields are read, so it cannot count towards the length test for
  // the seconds.
  text.remove_suffix(1);
  std::uint32_t* fields[] = {&t.month, &t.day, &t.hour, &t.minute};
  for (std::size_t i = 0; i < 4; ++i) {
    auto value = parse_time_field(text, start + 2 * i, 2);
    if (!value) return std::unexpected(value.error());
    *fields[i] = *value;
  }
  // Four two-digit fields follow the year. In 240131235959Z start is 2, so the seconds are at 10.
  // In 2401312359Z only ten characters remain, so t.second keeps its initial value.
  const std::size_t seconds_at = start + 8;
  if (text.size() >= seconds_at + 2) {
    auto value = parse_time_field(text, seconds_at, 2);
    if (!value) return std::unexpected(value.error());
    t.second = *value;
  }
  return t;
}

// The content must hold exactly one time element; the outer tag is not checked here.
Result<UtcDateTime> DerElement::explicit_time() const {
  auto inner = read_single_element(content, ber);
  if (!inner) return std::unexpected(inner.error());
  return inner->time();
}

std::vector<std::string> oid_texts(std::span<const DerElement> elements) {
  std::vector<std::string> out;
  for (const DerElement& e : elements) {
    // Elements that are not readable OIDs are skipped, so positions in the result may not match
    // those in the input.
    if (auto text = e.oid_text()) out.push_back(std::move(*text));
  }
  return out;
}

// Copies each encoding in full and in order. Indexes therefore match the input, which
// add_timestamp_token relies on when it replaces one field.
std::vector<Bytes> element_encodings(std::span<const DerElement> elements) {
  std::vector<Bytes> out;
  out.reserve(elements.size());
  for (const DerElement& e : elements) out.emplace_back(e.encoding.begin(), e.encoding.end());
  return out;
}

}  // namespace quirelet::sign
