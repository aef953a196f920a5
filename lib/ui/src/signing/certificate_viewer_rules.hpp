#pragma once
// The certificate viewer's record and what it shows of a certificate, without a window: the rows
// of its Summary and Details tabs and which of the three trust cases a certificate is in.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/sign/certificate.hpp"

namespace quirelet::gui {

enum class CertificateTab : std::uint8_t { Summary = 0, Details = 1, Trust = 2 };

// The chain shown: index 0 is the signer's certificate, higher indices lie further up.
struct CertificateViewerState {
  std::vector<sign::Certificate> certificates;
  std::size_t selected = 0;
  CertificateTab tab = CertificateTab::Summary;
};

// What one frame of the viewer asks of its host besides closing.
struct CertificateViewerOutcome {
  enum class Kind : std::uint8_t { AddToTrusted = 0, ExportCertificate = 1, None = 2 };
  Kind kind = Kind::None;
  std::optional<sign::Certificate> certificate;
};

// The names of key-usage bits 0-8 that are set, joined by ", "; "None" when none is.
[[nodiscard]] std::string key_usage_names(std::uint16_t bits);
// Each byte as two upper-case hexadecimal digits, the pairs one space apart.
[[nodiscard]] std::string format_digest_hex(std::span<const std::uint8_t> bytes);

// (label, value) rows in order; the labels are English, looked up in the "certificate" context,
// and the fixed values come translated.
using CertificateRows = std::vector<std::pair<std::string_view, std::string>>;
[[nodiscard]] CertificateRows certificate_summary_rows(const sign::Certificate& certificate);
[[nodiscard]] CertificateRows certificate_details_rows(const sign::Certificate& certificate);

enum class TrustCase : std::uint8_t { Trusted, TrustedAbove, NotTrusted };
// The selected certificate in the list, else one above it, else neither.
[[nodiscard]] TrustCase certificate_trust_case(std::span<const sign::Certificate> chain, std::size_t selected,
                                               std::span<const sign::Certificate> trusted);

// The export's default file name: the display name and ".cer".
[[nodiscard]] std::string certificate_file_name(const sign::Certificate& certificate);

}  // namespace quirelet::gui
