/*
 * Turns a signature report into the heading, detail lines and menu entries its panel row shows,
 * and derives the file name for a signed version. The report is only read: certificates are cloned
 * into the results, so an action can be moved into the panel's request without taking anything
 * from the report. Headings and labels are English lookup texts that the panel translates when it
 * draws them, while the values beside them are final.
 */
#include "signing/signature_panel_rules.hpp"

#include "quirelet/render/inspection.hpp"
#include "signing/signing_rules.hpp"

namespace quirelet::gui {

std::string_view signature_status_heading(sign::SignatureStatus status) noexcept {
  switch (status) {
    case sign::SignatureStatus::Valid: return "Signature is valid:";
    case sign::SignatureStatus::Invalid: return "Signature is INVALID:";
    case sign::SignatureStatus::Unknown: break;
  }
  return "Signature validity is UNKNOWN:";
}

// A detail the report lacks leaves no line, so the list can be empty. The order here is the order
// on screen.
std::vector<std::pair<std::string_view, std::string>> signature_detail_lines(const sign::SignatureReport& report) {
  std::vector<std::pair<std::string_view, std::string>> lines;
  if (report.reason) lines.emplace_back("Reason", *report.reason);
  if (report.location) lines.emplace_back("Location", *report.location);
  // The panel shows the signing time in the short form of every other date the window shows;
  // the year.month.day form with seconds is the one written into signature appearances.
  if (report.modification_text) lines.emplace_back("Signing time", render::display_pdf_date(*report.modification_text));
  if (report.algorithm_text) lines.emplace_back("Algorithm", *report.algorithm_text);
  if (const auto& signer = report.signer_certificate) {
    lines.emplace_back("Signer", signer->subject.format());
    lines.emplace_back("Issued by", signer->issuer.format());
    lines.emplace_back("Valid", signer->not_before.to_text() + " to " + signer->not_after.to_text());
  }
  return lines;
}

// Offers a certificate only while the validity is unknown. The last one of the chain comes first,
// so a chain of three gives the third; the signer's own is used when the chain is empty. No result
// means no menu entry.
std::optional<sign::Certificate> certificate_to_trust(const sign::SignatureReport& report) {
  if (report.status != sign::SignatureStatus::Unknown) return std::nullopt;
  if (!report.certificate_chain.empty()) return clone_certificate(report.certificate_chain.back());
  if (report.signer_certificate) return clone_certificate(*report.signer_certificate);
  return std::nullopt;
}

// The signer comes first, then the chain in its order without byte-identical copies of the signer.
// With signer S, the chains S, I, R and I, R both give S, I, R.
std::vector<sign::Certificate> certificates_to_show(const sign::SignatureReport& report) {
  std::vector<sign::Certificate> list;
  if (!report.signer_certificate) return list;
  list.push_back(clone_certificate(*report.signer_certificate));
  for (const sign::Certificate& certificate : report.certificate_chain) {
    if (certificate.der != report.signer_certificate->der) list.push_back(clone_certificate(certificate));
  }
  return list;
}

std::vector<SignatureMenuEntry> signature_menu_entries(const sign::SignatureReport& report) {
  // Entries are made in their place: GCC 12 read a temporary entry's moved action as one used
  // before it was written.
  std::vector<SignatureMenuEntry> entries;
  if (!report.is_signed) return entries;
  if (auto trusted = certificate_to_trust(report)) {
    entries.emplace_back("Add to trusted certificates", signature_action::AddToTrusted{std::move(*trusted)});
  }
  // Needs no certificate, so every signed field has at least this entry.
  entries.emplace_back("View signed version", signature_action::OpenSignedVersion{report.signed_end});
  if (report.signer_certificate) {
    entries.emplace_back("Show certificate…", signature_action::ShowCertificates{certificates_to_show(report)});
    entries.emplace_back("Export certificate…",
                         signature_action::ExportCertificate{clone_certificate(*report.signer_certificate)});
  }
  return entries;
}

// Removes repeated endings too: "a.pdf.pdf" gives "a". The comparison is case-sensitive, so
// "a.PDF" stays whole, and ".pdf" alone gives an empty stem.
std::string pdf_name_stem(std::string_view name) {
  while (name.ends_with(".pdf")) name.remove_suffix(4);
  return std::string(name);
}

// "a.pdf" becomes "a (signed version).pdf".
std::string signed_version_name(std::string_view name) {
  return pdf_name_stem(name) + " (signed version).pdf";
}

}  // namespace quirelet::gui
