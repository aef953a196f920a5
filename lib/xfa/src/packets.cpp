/*
 * Reads the XFA packets of a document's interactive form into one text, with flags about the form.
 * The way leads from the trailer's Root to the catalog, its AcroForm and that form's XFA entry,
 * which is either one stream or an array of packets. Each stream is decoded, counted against a
 * size limit shared by all packets, and turned into text. A document without XFA gives none, while
 * a stream that fails to decode or exceeds the limit gives an error.
 */
#include "quirelet/xfa/packets.hpp"

#include "cos_access.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::xfa {

namespace {

using detail::Held;

// The fallback that always yields text. Byte order marks are tested first and cut off. Without
// one, a leading "<" still reveals UTF-16: 00 3C is big-endian and 3C 00 little-endian, and these
// bytes are kept because they are content. Everything else is read as UTF-8.
std::string lossy_text(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  const auto starts = [&](std::uint8_t a, std::uint8_t b) { return n >= 2 && bytes[0] == a && bytes[1] == b; };
  if (n < 2) return base::utf8_lossy(bytes);
  if (starts(0xFE, 0xFF)) return decode_utf16_lossy(bytes.subspan(2), ByteOrder::BigEndian);
  if (starts(0xFF, 0xFE)) return decode_utf16_lossy(bytes.subspan(2), ByteOrder::LittleEndian);
  if (starts(0x00, 0x3C)) return decode_utf16_lossy(bytes, ByteOrder::BigEndian);
  if (starts(0x3C, 0x00)) return decode_utf16_lossy(bytes, ByteOrder::LittleEndian);
  // The UTF-8 mark is three bytes long, so two-byte input must leave before the test below reads
  // bytes[2].
  if (n == 2) return base::utf8_lossy(bytes);
  if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return base::utf8_lossy(bytes.subspan(3));
  return base::utf8_lossy(bytes);
}

// The catalog's flag wins when it is a boolean; otherwise the interactive form's.
bool needs_rendering(const cos::CosDocument& document, const cos::CosDictionary& catalog,
                     const cos::CosDictionary& acroform) {
  for (const cos::CosDictionary* dict : {&catalog, &acroform}) {
    const Held flag = detail::resolve_entry(document, *dict, "NeedsRendering");
    if (const bool* value = flag->as_bool()) return *value;
  }
  return false;
}

// Accepts both forms of the entry. One total runs through all packets, so many small streams can't
// get past the limit together. An entry that is neither a stream nor an array gives empty text.
std::expected<std::string, XfaError> join_packets(const cos::CosDocument& document, const cos::CosObject& xfa) {
  std::uint64_t total = 0;
  if (xfa.as_stream() != nullptr) {
    auto text = read_xfa_packet(document, xfa, total);
    if (!text) return std::unexpected(std::move(text.error()));
    return text->value_or(std::string());
  }
  const cos::CosArray* packets = xfa.as_array();
  if (packets == nullptr) return std::string();
  std::string joined;
  for (std::size_t i = 0; i < packets->size();) {
    const cos::CosObject* packet = &(*packets)[i];
    // Arrays normally alternate names and streams, so a string is taken as a name and the element
    // after it as the packet, moving on by two. An element without a name before it is read as a
    // packet itself. A name at the very end has no packet and stops the loop.
    if (packet->as_string() != nullptr) {
      if (i + 1 >= packets->size()) break;
      packet = &(*packets)[i + 1];
      i += 2;
    } else {
      i += 1;
    }
    auto text = read_xfa_packet(document, *packet, total);
    if (!text) return std::unexpected(std::move(text.error()));
    // Elements that aren't streams add nothing. The newline keeps the end of one packet apart from
    // the start of the next.
    if (*text) {
      joined += **text;
      joined += '\n';
    }
  }
  return joined;
}

}  // namespace

// The caller starts running_total at 0 and passes the same variable for each packet of a form. An
// empty optional means the packet isn't a stream, which is not an error.
std::expected<std::optional<std::string>, XfaError> read_xfa_packet(const cos::CosDocument& document,
                                                                    const cos::CosObject& packet,
                                                                    std::uint64_t& running_total) {
  const Held resolved = detail::resolve(document, &packet);
  const cos::CosStream* stream = resolved->as_stream();
  if (stream == nullptr) return std::optional<std::string>();
  auto bytes = stream->decode(kMaxXfaPacketBytes);
  if (!bytes) return std::unexpected(XfaError::Document{std::move(bytes.error())});
  const std::uint64_t size = bytes->size();
  // Adds without wrapping: a sum past the largest value stays there, so the test below still fails
  // it.
  running_total = running_total > UINT64_MAX - size ? UINT64_MAX : running_total + size;
  if (running_total > kMaxXfaPacketBytes)
    return std::unexpected(XfaError::Message{"the XFA packets are larger than 64 MB"});
  // The stricter decoder goes first. Text it rejects is read with replacements, so a bad encoding
  // alone never loses a packet.
  if (auto decoded = decode_xfa_text(*bytes)) return std::optional<std::string>(std::move(decoded->text));
  return std::optional<std::string>(lossy_text(*bytes));
}

// None means there is no XFA entry to read. If there is one, the flags are returned even when its
// text holds no template.
std::expected<std::optional<XfaPackets>, XfaError> read_xfa_packets(const cos::CosDocument& document) {
  const cos::CosObject* root = document.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return std::optional<XfaPackets>();
  const Held catalog_object = detail::resolve(document, root);
  const cos::CosDictionary* catalog = catalog_object.dictionary();
  if (catalog == nullptr || catalog->empty()) return std::optional<XfaPackets>();
  if (!catalog->contains("AcroForm")) return std::optional<XfaPackets>();
  const Held acroform_object = detail::resolve_entry(document, *catalog, "AcroForm");
  const cos::CosDictionary* acroform = acroform_object.dictionary();
  if (acroform == nullptr || !acroform->contains("XFA")) return std::optional<XfaPackets>();
  const Held xfa = detail::resolve_entry(document, *acroform, "XFA");

  XfaPackets packets;
  packets.needs_rendering = needs_rendering(document, *catalog, *acroform);
  const Held fields = detail::resolve_entry(document, *acroform, "Fields");
  packets.has_fields = fields->as_array() != nullptr && !fields->as_array()->empty();
  auto joined = join_packets(document, *xfa);
  if (!joined) return std::unexpected(std::move(joined.error()));
  // Packets are joined before the search, so the template may be in any of them. Without one, xml
  // is not assigned and the joined text is dropped.
  if (joined->find("<template") != std::string::npos) packets.xml = std::move(*joined);
  return std::optional<XfaPackets>(std::move(packets));
}

}  // namespace quirelet::xfa
