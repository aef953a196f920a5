#pragma once
// The XFA packets of a document: found through the interactive form, decoded from their byte
// encodings and joined into one XML text, with the two flags that tell whether a form must be
// laid out.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/xfa/error.hpp"

namespace quirelet::xfa {

// Most decoded bytes of one packet stream and of all packets of a form together.
inline constexpr std::uint64_t kMaxXfaPacketBytes = 67'108'864;

struct XfaPackets {
  std::string xml;  // empty when the joined text holds no "<template"
  bool needs_rendering = false;
  bool has_fields = false;
};

enum class XfaTextEncoding : std::uint8_t { Utf8 = 0, Utf16Le = 1, Utf16Be = 2 };

struct DecodedXfaText {
  std::string text;
  XfaTextEncoding encoding = XfaTextEncoding::Utf8;
  bool byte_order_mark = false;
  friend bool operator==(const DecodedXfaText&, const DecodedXfaText&) = default;
};

enum class ByteOrder : std::uint8_t { LittleEndian, BigEndian };

// None when the document has no XFA entry.
[[nodiscard]] std::expected<std::optional<XfaPackets>, XfaError> read_xfa_packets(const cos::CosDocument& document);
// One packet; none when the object is not a stream. `running_total` counts decoded bytes.
[[nodiscard]] std::expected<std::optional<std::string>, XfaError> read_xfa_packet(const cos::CosDocument& document,
                                                                                  const cos::CosObject& packet,
                                                                                  std::uint64_t& running_total);
// Strict: none when the bytes are not valid in the encoding their first bytes announce.
[[nodiscard]] std::optional<DecodedXfaText> decode_xfa_text(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::vector<std::uint8_t> encode_xfa_text(std::string_view text, XfaTextEncoding encoding,
                                                        bool byte_order_mark);
[[nodiscard]] std::string decode_utf16_lossy(std::span<const std::uint8_t> bytes, ByteOrder order);

}  // namespace quirelet::xfa
