#pragma once
// What the Signatures panel offers for one signature report and what it asks the application
// to do, without a window: the row's detail lines, its menu entries with their requests, and the
// name of a signed version opened as a document of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/sign/signature_report.hpp"

namespace quirelet::gui {

namespace signature_action {
struct ValidateAll {};
struct GoToPage {
  std::uint64_t page = 0;
};
struct AddToTrusted {
  sign::Certificate certificate;
};
struct OpenSignedVersion {
  std::uint64_t length = 0;
};
struct SignField {
  std::string field;
};
struct ExportCertificate {
  sign::Certificate certificate;
};
struct ShowCertificates {
  std::vector<sign::Certificate> certificates;
};
}  // namespace signature_action

// The panel's one request of a frame; a later request replaces an earlier one.
using SignaturePanelAction =
    std::variant<signature_action::ValidateAll, signature_action::GoToPage, signature_action::AddToTrusted,
                 signature_action::OpenSignedVersion, signature_action::SignField, signature_action::ExportCertificate,
                 signature_action::ShowCertificates>;

// The heading over a signed row's sentences.
[[nodiscard]] std::string_view signature_status_heading(sign::SignatureStatus status) noexcept;

// "Signature Details" lines as (English label, value), each only when the report has the value.
[[nodiscard]] std::vector<std::pair<std::string_view, std::string>> signature_detail_lines(
    const sign::SignatureReport& report);

// The certificate "Add to trusted certificates" trusts: the top of the chain, else the signer's;
// none unless the validity is unknown.
[[nodiscard]] std::optional<sign::Certificate> certificate_to_trust(const sign::SignatureReport& report);

// The viewer's list: the signer's certificate, then the chain without it.
[[nodiscard]] std::vector<sign::Certificate> certificates_to_show(const sign::SignatureReport& report);

struct SignatureMenuEntry {
  std::string_view label;
  SignaturePanelAction action;
};
// The row menu of a signed report, top to bottom; empty for an empty field.
[[nodiscard]] std::vector<SignatureMenuEntry> signature_menu_entries(const sign::SignatureReport& report);

// The stem of a document name: every trailing ".pdf" removed (case as written).
[[nodiscard]] std::string pdf_name_stem(std::string_view name);
// "{stem} (signed version).pdf".
[[nodiscard]] std::string signed_version_name(std::string_view name);

}  // namespace quirelet::gui
