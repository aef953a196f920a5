// The last stage of a verified signature: which signing time counts, the signer's chain and
// whether it is trusted, revocation data carried in the document security store, what changed
// after signing, and the final status with its sentences.
#include <algorithm>
#include <string>
#include <vector>

#include "quirelet/cos/writer.hpp"
#include "quirelet/sign/path.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/revocation.hpp"
#include "quirelet/sign/signature_changes.hpp"
#include "quirelet/sign/signature_validation.hpp"
#include "quirelet/sign/time.hpp"
#include "signature_checks.hpp"

namespace quirelet::sign {
namespace {

// Upper bound handed to decode for each stream of the security store, 0x40000000 or 2^30. It holds
// per stream, not for the whole array.
constexpr std::uint64_t kDecodeLimit = 0x40000000;

// Separators go in only once text is non-empty, so an empty list yields an empty string and
// {"CRL", "OCSP"} yields "CRL, OCSP".
std::string join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ", ";
    text += item;
  }
  return text;
}

// Collects the decoded streams of one array in the store. A missing key or a value that is not an
// array gives an empty list, and an element that is not a stream or does not decode is skipped, so
// one bad entry does not hide the others.
std::vector<std::vector<std::uint8_t>> read_dss_streams(const cos::CosDocument& document,
                                                        const cos::CosDictionary& store, std::string_view key) {
  std::vector<std::vector<std::uint8_t>> items;
  const cos::CosObject* value = store.get(key);
  if (value == nullptr) return items;
  const cos::ObjectRef array = document.resolve(*value);
  if (array->as_array() == nullptr) return items;
  for (const cos::CosObject& element : *array->as_array()) {
    const cos::ObjectRef item = document.resolve(element);
    if (const auto* stream = item->as_stream()) {
      if (auto decoded = stream->decode(kDecodeLimit)) items.push_back(std::move(*decoded));
    }
  }
  return items;
}

// Outcome of looking through the store. labels names each kind of data that parsed, in the order
// read, whether or not it settled the status. good and revoked_at can both be set, so a reader
// must test revoked_at first.
struct RevocationFinding {
  std::vector<std::string> labels;
  std::optional<UtcDateTime> revoked_at;
  bool good = false;
};

// Returns nullopt when the document has no usable security store, which differs from a finding
// with neither good nor revoked_at: there a store exists but says nothing decisive. CRLs are read
// before OCSP responses, and the first revocation ends the search.
std::optional<RevocationFinding> check_revocation(const cos::CosDocument& document, const Certificate& subject,
                                                  const Certificate& issuer, const UtcDateTime& time) {
  const cos::CosObject* root = document.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return std::nullopt;
  const cos::ObjectRef catalog = document.get_object(root->as_reference()->number);
  const cos::CosDictionary* catalog_dict = dictionary_of(*catalog);
  const cos::CosObject* dss_entry = catalog_dict != nullptr ? catalog_dict->get("DSS") : nullptr;
  if (dss_entry == nullptr) return std::nullopt;
  const cos::ObjectRef dss = document.resolve(*dss_entry);
  const cos::CosDictionary* store = dss->as_dictionary();
  if (store == nullptr) return std::nullopt;

  RevocationFinding finding;
  // Returns true once a revocation is known, which makes the loops below stop. A good answer does
  // not stop them: with a CRL that says good and an OCSP response that says revoked, the result is
  // revoked, with the labels CRL and OCSP.
  const auto apply = [&](const RevocationStatus& status) {
    if (status.get<RevocationStatus::Good>() != nullptr) finding.good = true;
    if (const auto* revoked = status.get<RevocationStatus::Revoked>()) finding.revoked_at = revoked->time;
    return finding.revoked_at.has_value();
  };
  for (const auto& bytes : read_dss_streams(document, *store, "CRLs")) {
    auto crl = parse_crl(bytes);
    // Data that does not parse is passed over and leaves no label, so the labels tell only what
    // was really consulted.
    if (!crl) continue;
    finding.labels.emplace_back("CRL");
    if (apply(crl_certificate_status(*crl, subject, issuer, time))) return finding;
  }
  for (const auto& bytes : read_dss_streams(document, *store, "OCSPs")) {
    auto response = parse_ocsp_response(bytes);
    if (!response) continue;
    finding.labels.emplace_back("OCSP");
    if (apply(ocsp_certificate_status(*response, subject, issuer, time))) return finding;
  }
  return finding;
}

// True when nothing but PDF white space follows end. The offset is clamped to the file size, so an
// end at or past the last byte leaves an empty tail, which counts as true. With a file of 1000
// bytes and end 998, a closing CR LF passes, while any other byte there fails.
bool only_white_space_after(std::span<const std::uint8_t> file, std::uint64_t end) {
  return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(end, file.size())), file.end(),
                     [](std::uint8_t byte) {
                       return byte == 0 || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
                     });
}

// One match anywhere in the chain is enough: the signer's own certificate, an intermediate or the
// root may be the listed one. Certificates are compared by their whole DER encoding, so a reissued
// certificate with the same name does not match.
bool chain_is_trusted(const CertificatePath& path, std::span<const Certificate> trusted) {
  return std::ranges::any_of(path.chain, [&](const Certificate* member) {
    return std::ranges::any_of(trusted, [&](const Certificate& entry) { return entry.der == member->der; });
  });
}

// Joins the certificates a signature carries with the user's trusted ones as candidates for path
// building. Being in the pool grants no trust; chain_is_trusted decides that against the trusted
// list alone.
std::vector<Certificate> certificate_pool(std::span<const Certificate> extra, std::span<const Certificate> trusted) {
  std::vector<Certificate> pool(extra.begin(), extra.end());
  pool.insert(pool.end(), trusted.begin(), trusted.end());
  return pool;
}

}  // namespace

bool certificate_valid_at(const UtcDateTime& time, const Certificate& certificate) {
  return certificate.is_valid_at(time);
}

// With an empty trusted list the answer is false at once, without building a path. Only membership
// of the trusted list is tested here; a problem the path reports is not looked at.
bool chains_to_trusted(std::span<const Certificate> pool, const std::optional<UtcDateTime>& time,
                       std::span<const Certificate> trusted, const Certificate& certificate) {
  if (trusted.empty()) return false;
  return chain_is_trusted(validate_certificate_path(certificate, pool, time), trusted);
}

// Asks for both validity of the certificate itself at the given time and a chain that reaches the
// trusted list.
bool tsa_trusted_at(const UtcDateTime& time, std::span<const Certificate> pool, std::span<const Certificate> trusted,
                    const Certificate& certificate) {
  return certificate_valid_at(time, certificate) && chains_to_trusted(pool, time, trusted, certificate);
}

// Gives a number starting at 1. Both a revision that cannot be loaded and one without any recorded
// end count as 1, so a caller does not see 0.
std::uint64_t signed_revision_number(const ValidationInput& input, std::uint64_t end) {
  const auto revision = load_signed_revision(input.cache, input.file, end);
  if (!revision) return 1;
  // Counted as saved revisions (one per end-of-file marker), the way the revision list and
  // "open revision n" count them, not as cross-reference sections: a linearized file keeps two
  // sections in its first revision, which would number every later signature one too high and
  // point "open revision n" at the wrong version or past the last.
  return std::max<std::uint64_t>(revision->revision_ends().size(), 1);
}

// When only white space follows the signed bytes, the default verdict is returned and the signed
// revision is not loaded. Otherwise the open document is compared with that revision under the
// certification and permission the report holds.
ChangeVerdict changes_after(const ValidationInput& input, std::uint64_t end, bool certified, std::uint8_t permission) {
  if (only_white_space_after(input.file, end)) return {};
  return classify_changes(input.document, load_signed_revision(input.cache, input.file, end), certified, permission);
}

// Runs after the signature value has verified, and fills in chain, changes, status and sentences.
// The order of the steps is the order of the sentences in the report. The report must already hold
// the certification, the permission and any trusted timestamp_time.
void finish_signature_validation(const ValidationInput& input, SignatureReport& report, std::uint64_t signed_end,
                                 Certificate signer, std::span<const Certificate> extra,
                                 const std::optional<UtcDateTime>& signing_time,
                                 const std::optional<UtcDateTime>& unverified_timestamp) {
  // The time in the signature's own attributes comes first, and the dictionary's M text is used
  // only when that is absent.
  report.claimed_signing_time = signing_time;
  if (!report.claimed_signing_time && report.modification_text) {
    report.claimed_signing_time = pdf_date_to_utc(*report.modification_text);
  }
  const std::vector<Certificate> pool = certificate_pool(extra, input.trusted);
  // A trusted timestamp outranks the claimed time. If neither exists, the revocation and validity
  // checks below are skipped, as they need a moment to judge by.
  const std::optional<UtcDateTime> validation_time =
      report.timestamp_time ? report.timestamp_time : report.claimed_signing_time;

  const CertificatePath path = validate_certificate_path(signer, pool, validation_time);
  report.certificate_chain.clear();
  // The path holds pointers, so the certificates are copied into the report, which outlives the
  // pool and signer of this call.
  for (const Certificate* member : path.chain) report.certificate_chain.push_back(*member);
  report.signer_certificate = signer;
  const bool trusted = !input.trusted.empty() && !path.chain.empty() && chain_is_trusted(path, input.trusted);
  // A path problem is told only when trust is not established; a listed certificate in the chain
  // silences it.
  if (path.problem && !trusted) report.sentences.push_back(*path.problem);

  bool revoked = false;
  if (validation_time && !report.certificate_chain.empty()) {
    const Certificate& subject = report.certificate_chain.front();
    // The next chain member is taken as issuer. A chain of one uses the same certificate as
    // subject and issuer, which fits a self-signed signer.
    const Certificate& issuer =
        report.certificate_chain.size() > 1 ? report.certificate_chain[1] : report.certificate_chain.front();
    if (const auto finding = check_revocation(input.document, subject, issuer, *validation_time)) {
      if (finding->revoked_at) {
        revoked = true;
        std::vector<std::string> parts = finding->labels;
        parts.push_back(finding->revoked_at->to_text());
        report.sentences.push_back("The signer's certificate has been revoked (" + join(parts) + ").");
      } else if (finding->good) {
        report.sentences.emplace_back(
            "The document's embedded revocation information shows that the signer's certificate has not been "
            "revoked.");
      }
    }
  }

  report.changes = changes_after(input, signed_end, report.certified, report.permission);
  const bool not_permitted = report.changes.kind == ChangeVerdict::Kind::NotPermitted;
  switch (report.changes.kind) {
    case ChangeVerdict::Kind::Unchanged:
      report.sentences.emplace_back("This document has not been modified since this signature was applied.");
      break;
    case ChangeVerdict::Kind::Permitted:
      report.sentences.push_back(
          "The document has been modified since this signature was applied, but the changes are permitted (" +
          join(report.changes.categories) + ").");
      break;
    case ChangeVerdict::Kind::NotPermitted:
      report.sentences.push_back(
          "The document has been altered since this signature was applied in ways it does not permit (" +
          join(report.changes.categories) + ").");
      break;
  }

  bool invalid_at_time = false;
  if (validation_time && !certificate_valid_at(*validation_time, signer)) {
    invalid_at_time = true;
    report.sentences.emplace_back("The signer's certificate was not valid at the time of signing.");
  }
  if (trusted) {
    report.sentences.emplace_back("The signer's identity is valid.");
  } else {
    report.sentences.emplace_back(
        "The signer's identity is unknown because it has not been included in your list of trusted certificates and "
        "none of its parent certificates are trusted certificates.");
  }
  // The checks run from worst to best. A revoked signer or a forbidden change makes the signature
  // Invalid even if the signer is trusted; an untrusted signer, or one out of its validity period,
  // gives Unknown; Valid needs all of these to pass.
  if (revoked || not_permitted) {
    report.status = SignatureStatus::Invalid;
  } else if (invalid_at_time || !trusted) {
    report.status = SignatureStatus::Unknown;
  } else {
    report.status = SignatureStatus::Valid;
  }

  // has_timestamp_token only says that a token is present. If the token failed its checks, neither
  // branch below adds a sentence, and the reason was already given by check_cms_signature.
  report.sentences.emplace_back(report.has_timestamp_token
                                    ? "The signature includes an embedded timestamp."
                                    : "Signing time is from the clock on the signer's computer.");
  if (report.timestamp_time) {
    report.sentences.push_back("The embedded timestamp token is valid and its authority is trusted; trusted time is " +
                               report.timestamp_time->to_text() + ".");
  } else if (unverified_timestamp) {
    report.sentences.push_back("The signature carries an unverified timestamp (" + unverified_timestamp->to_text() +
                               "): the timestamp authority is not in your list of trusted certificates, so the "
                               "signing time claimed by the signer is used instead.");
  }
}

}  // namespace quirelet::sign
