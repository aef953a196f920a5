#pragma once
// Signing a document into a signature field: an incremental update carrying a detached CMS
// signature whose byte range covers every byte of the file but its own value.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/certificate.hpp"
#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {

struct SignOptions {
  bool visible = false;
  std::array<double, 4> rect{};  // x0 y0 x1 y1 of a new field, written unchanged
  std::string date;              // PDF date text: /M and the save's modification date
  std::optional<std::string> field_name;
  std::optional<std::string> new_field_name;
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  std::uint64_t page_index = 0;
  bool certify = false;
  std::uint8_t mdp_permission = 2;  // 0 counts as 1, above 3 as 3
  bool show_name = true;
  bool show_date = true;
  bool show_reason = false;
  bool show_location = false;
  bool show_dn = false;
  bool show_labels = true;
};

// Where an RFC 3161 time-stamp comes from: the request's DER bytes go to an authority, whose
// TimeStampResp bytes come back. How they travel is the source's business.
class TimestampSource {
 public:
  virtual ~TimestampSource() = default;
  [[nodiscard]] virtual Result<Bytes> request_timestamp(ByteView request) const = 0;
};

// The bytes of the signed file; the document itself is never changed. With a time-stamp source
// the signature value is time-stamped and the token travels inside the CMS.
[[nodiscard]] Result<std::vector<std::uint8_t>> sign_into_field(const cos::CosDocument& document, const DigitalId& id,
                                                                const SignOptions& options,
                                                                const TimestampSource* timestamp = nullptr);

// Where the placeholders of a saved file are: the /ByteRange text, and the "<" and just after
// the ">" of the /Contents value of `contents_size` zero bytes.
struct SignaturePlaceholders {
  std::uint64_t byte_range = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
[[nodiscard]] Result<SignaturePlaceholders> locate_signature_placeholders(std::span<const std::uint8_t> saved,
                                                                          std::uint64_t contents_size);

// "Signature1", "Signature2", ...: the first not in `names`.
[[nodiscard]] std::string unique_signature_field_name(const std::set<std::string>& names);

// The normal appearance of a signature widget of this rectangle (not yet stored).
[[nodiscard]] cos::CosObject build_signature_appearance(const std::array<double, 4>& rect,
                                                        std::string_view display_name, const Certificate& signer,
                                                        const SignOptions& options);
// "YYYY.MM.DD hh:mm:ss" and the zone of a PDF date, by character position.
[[nodiscard]] std::string format_signature_date(std::string_view text);

}  // namespace quirelet::sign
