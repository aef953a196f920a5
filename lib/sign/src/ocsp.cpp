// OCSP responses of the basic type: reading them and answering for one certificate.
#include <algorithm>

#include "quirelet/sign/cms.hpp"
#include "quirelet/sign/path.hpp"
#include "quirelet/sign/revocation.hpp"
#include "serial_number.hpp"

namespace quirelet::sign {
namespace {

constexpr std::string_view kOcspBasic = "1.3.6.1.5.5.7.48.1.1";
constexpr std::string_view kOcspSigning = "1.3.6.1.5.5.7.3.9";

// Starts a new error with the "revocation: " area in front, while pass() hands on an error from a
// lower layer with its wording unchanged.
std::unexpected<SignError> fail(const char* text) {
  return std::unexpected(revocation_error(text));
}
std::unexpected<SignError> fail(std::string text) {
  return std::unexpected(revocation_error(std::move(text)));
}
std::unexpected<SignError> pass(const SignError& error) {
  return std::unexpected(error);
}
Bytes copy(ByteView bytes) {
  return Bytes(bytes.begin(), bytes.end());
}

// Reads the content octets as a big-endian number, so 01 02 gives 258. A first octet of 80 or more
// would be a negative number and is refused, as is empty content.
Result<std::uint64_t> response_status(const DerElement& element) {
  const ByteView c = element.content;
  if (element.tag != 0x0A || c.empty() || c.size() > 9 || c[0] >= 0x80) {
    return std::unexpected(SignError::malformed("expected a small non-negative ENUMERATED"));
  }
  std::uint64_t value = 0;
  for (std::uint8_t byte : c) value = (value << 8) | byte;
  return value;
}

// The first certificate of the certs fields that parses; broken ones are dropped.
Result<std::optional<Certificate>> responder_certificate(std::span<const DerElement> trailing) {
  // Fields with other tags are passed over. Finding no certificate is not an error, since the
  // issuer may have signed the response itself; a structure that cannot be read is one.
  for (const DerElement& field : trailing) {
    if (field.tag != 0xA0) continue;
    auto lists = field.children();
    if (!lists) return pass(lists.error());
    for (const DerElement& list : *lists) {
      if (list.tag != 0x30) continue;
      auto certificates = list.children();
      if (!certificates) return pass(certificates.error());
      for (const DerElement& element : *certificates) {
        if (element.tag != 0x30) continue;
        if (auto certificate = parse_certificate(element.encoding)) return std::optional<Certificate>(*certificate);
      }
    }
  }
  return std::optional<Certificate>();
}

// The tag alone tells the three states apart. Good and unknown have no content worth reading;
// revoked is a sequence whose first element is the time of revocation, and what follows it is not
// read.
Result<CertStatus> read_cert_status(const DerElement& element) {
  switch (element.tag) {
    case 0x80: return CertStatus{CertStatus::Good{}};
    case 0x82: return CertStatus{CertStatus::Unknown{}};
    case 0xA1: {
      auto step = read_element(element.content, false, 0);
      if (!step) return pass(step.error());
      auto time = step->first.time();
      if (!time) return pass(time.error());
      return CertStatus{CertStatus::Revoked{*time}};
    }
    default: return fail("certStatus");
  }
}

// Reads one answer: the certificate's identification, its status, the start of the answer's
// validity and an optional end. The size is checked before each access, so a short sequence gives
// an error instead of an access past its end.
Result<OcspSingleResponse> read_single_response(const DerElement& element) {
  auto fields = element.children();
  if (!fields) return pass(fields.error());
  if (fields->empty()) return fail("SingleResponse");
  auto cert_id = fields->front().children();
  if (!cert_id) return pass(cert_id.error());
  // The four parts are the hash algorithm, the hash of the issuer's name, the hash of the issuer's
  // key, and the serial number.
  if (cert_id->size() != 4) return fail("CertID");
  auto algorithm = (*cert_id)[0].children();
  if (!algorithm) return pass(algorithm.error());
  if (algorithm->empty()) return fail("CertID");
  auto oid = algorithm->front().oid_text();
  if (!oid) return pass(oid.error());
  const auto hash = DigestAlgorithm::from_oid(*oid);
  // An answer with an unknown hash could not be matched to a certificate. The error also fails the
  // whole response, as read_response_data stops at the first answer it cannot read.
  if (!hash) return fail("unsupported CertID hash");
  OcspSingleResponse single;
  single.hash_algorithm = *hash;
  single.issuer_name_hash = copy((*cert_id)[1].content);
  single.issuer_key_hash = copy((*cert_id)[2].content);
  // The certificate's serial goes through the same function before the two are compared, so a
  // difference in the sign octet does not prevent a match.
  single.serial_number = detail::without_sign_octet((*cert_id)[3].content);
  if (fields->size() < 2) return fail("certStatus");
  auto status = read_cert_status((*fields)[1]);
  if (!status) return pass(status.error());
  single.status = *status;
  if (fields->size() < 3) return fail("SingleResponse");
  auto this_update = (*fields)[2].time();
  if (!this_update) return pass(this_update.error());
  single.this_update = *this_update;
  // The end of validity is optional. If the fourth field is missing or has another tag,
  // next_update stays unset and the answer has no upper time limit.
  if (fields->size() > 3 && (*fields)[3].tag == 0xA0) {
    auto next_update = (*fields)[3].explicit_time();
    if (!next_update) return pass(next_update.error());
    single.next_update = *next_update;
  }
  return single;
}

Result<void> read_response_data(const DerElement& tbs, OcspResponse& out) {
  auto fields = tbs.children();
  if (!fields) return pass(fields.error());
  std::size_t at = 0;
  // A leading field tagged [0] is the optional version. With it the responder stands at position
  // 1, without it at position 0, and the later fields shift along.
  if (!fields->empty() && fields->front().tag == 0xA0) {
    if (fields->size() == 1) return fail("ResponseData");
    at = 1;
  }
  if (at >= fields->size()) return fail("ResponseData");
  const DerElement& responder = (*fields)[at];
  if (responder.tag == 0xA1) {
    out.responder_kind = ResponderIdKind::ByName;
    // The content of this explicit tag is the complete encoded name, so it can be compared
    // directly with a certificate's subject DER.
    out.responder_id = copy(responder.content);
  } else if (responder.tag == 0xA2) {
    // By key, the tag wraps an OCTET STRING, and the bytes inside it are the hash that
    // find_responder compares.
    auto inner = read_single_element(responder.content, false);
    if (!inner) return pass(inner.error());
    auto key_hash = inner->expect_tag(0x04, "byKey responderID");
    if (!key_hash) return pass(key_hash.error());
    out.responder_kind = ResponderIdKind::ByKey;
    out.responder_id = copy(key_hash->content);
  } else {
    return fail("responderID");
  }
  if (++at >= fields->size()) return fail("ResponseData");
  // The production time has to be readable but is not stored; the validity check relies on the
  // times in the single answers.
  auto produced_at = (*fields)[at].time();
  if (!produced_at) return pass(produced_at.error());
  if (++at >= fields->size()) return fail("ResponseData");
  auto responses = (*fields)[at].children();
  if (!responses) return pass(responses.error());
  out.responses.reserve(responses->size());
  for (const DerElement& element : *responses) {
    auto single = read_single_response(element);
    if (!single) return pass(single.error());
    out.responses.push_back(std::move(*single));
  }
  return {};
}

// Finds the certificate the responder ID points to, trying the issuer before the certificate sent
// along. The pointer leads into one of the arguments, and null means neither fits. A match here is
// no proof of authority: that and the signature are checked by ocsp_certificate_status.
const Certificate* find_responder(const OcspResponse& response, const Certificate& issuer) {
  const std::optional<Certificate>& delegated = response.responder_certificate;
  if (response.responder_kind == ResponderIdKind::ByKey) {
    auto key_hash = [](const Certificate& c) {
      // The ID by key is defined as the SHA-1 of the public key's bits without the BIT STRING
      // header, which is what public_key_bytes returns.
      return compute_digest(DigestAlgorithm::Sha1, public_key_bytes(c.public_key));
    };
    if (key_hash(issuer) == response.responder_id) return &issuer;
    if (delegated && key_hash(*delegated) == response.responder_id) return &*delegated;
    return nullptr;
  }
  if (issuer.subject.der == response.responder_id) return &issuer;
  if (delegated && delegated->subject.der == response.responder_id) return &*delegated;
  return nullptr;
}

// A responder other than the issuer must be certified by that issuer directly, shown by both the
// name and the signature, and must list the OCSP signing usage. A certificate without extended key
// usages does not qualify.
bool is_delegated_responder(const Certificate& responder, const Certificate& issuer) {
  if (responder.issuer.der != issuer.subject.der || !responder.is_signed_by(issuer)) return false;
  const auto& usages = responder.extended_key_usage;
  return usages && std::find(usages->begin(), usages->end(), kOcspSigning) != usages->end();
}

}  // namespace

// Unwraps the response layer by layer: the outer status, the typed wrapper, then the basic
// response with its data, algorithm, signature and certificates. It checks structure only;
// ocsp_certificate_status verifies the signature later from the copies kept here.
Result<OcspResponse> parse_ocsp_response(ByteView bytes) {
  if (bytes.empty() || bytes.size() > kMaxRevocationData) {
    return fail("OCSP response is empty or exceeds the 2 MiB limit");
  }
  auto outer = read_single_element(bytes, false);
  if (!outer) return pass(outer.error());
  auto response = outer->expect_tag(0x30, "OCSPResponse");
  if (!response) return pass(response.error());
  auto parts = response->children();
  if (!parts) return pass(parts.error());
  if (parts->empty()) return fail("missing responseStatus");
  auto status = response_status(parts->front());
  if (!status) return pass(status.error());
  // A status other than 0 means the responder gave no answer, so its number is reported instead of
  // looking for a body.
  if (*status != 0) return fail("responder reported an error (status " + std::to_string(*status) + ")");
  if (parts->size() < 2) return fail("successful response has no responseBytes");
  auto wrapper = (*parts)[1].expect_tag(0xA0, "responseBytes");
  if (!wrapper) return pass(wrapper.error());
  auto response_bytes = read_single_element(wrapper->content, false);
  if (!response_bytes) return pass(response_bytes.error());
  auto typed = response_bytes->children();
  if (!typed) return pass(typed.error());
  if (typed->size() != 2) return fail("responseBytes");
  auto type = typed->front().oid_text();
  if (!type) return pass(type.error());
  if (*type != kOcspBasic) return fail("unsupported response type");
  // The basic response is a DER structure of its own inside the OCTET STRING, so its content is
  // read from the start as a single element.
  auto basic_outer = read_single_element((*typed)[1].content, false);
  if (!basic_outer) return pass(basic_outer.error());
  auto basic = basic_outer->expect_tag(0x30, "BasicOCSPResponse");
  if (!basic) return pass(basic.error());
  auto fields = basic->children();
  if (!fields) return pass(fields.error());
  // Data, algorithm and signature are required. This check also keeps the subspan from position 3
  // within bounds; with exactly three fields it is empty.
  if (fields->size() < 3) return fail("BasicOCSPResponse");
  auto signature_element = (*fields)[2].expect_tag(0x03, "signature");
  if (!signature_element) return pass(signature_element.error());
  auto signature = signature_element->bit_string_bytes();
  if (!signature) return pass(signature.error());
  OcspResponse out;
  out.signature_value = copy(*signature);
  auto certificate = responder_certificate(std::span<const DerElement>(*fields).subspan(3));
  if (!certificate) return pass(certificate.error());
  out.responder_certificate = std::move(*certificate);
  auto data = read_response_data((*fields)[0], out);
  if (!data) return pass(data.error());
  // Kept with tag and length, because the signature covers the complete encoding. Encoding the
  // parsed fields again might give other bytes.
  out.tbs_der = copy((*fields)[0].encoding);
  out.signature_algorithm = copy((*fields)[1].encoding);
  return out;
}

// Returns the bytes a certificate carries inside its public key BIT STRING, which is what OCSP
// hashes to identify a key. For RSA they are rebuilt as a sequence of modulus and exponent.
Bytes public_key_bytes(const KeyAlgorithm& key) {
  if (const auto* rsa = key.get<KeyAlgorithm::Rsa>()) {
    return der_element(0x30, concat_bytes({der_unsigned_integer(rsa->modulus), der_unsigned_integer(rsa->exponent)}));
  }
  if (const auto* ed = key.get<KeyAlgorithm::Ed25519>()) return ed->key;
  // For an unsupported kind the bytes are cut from the stored key structure: its second element is
  // the BIT STRING, whose first octet counts unused bits and has to be 0. Any other shape gives an
  // empty result.
  if (const auto* unsupported = key.get<KeyAlgorithm::Unsupported>()) {
    auto info = read_element(unsupported->der, false, 0);
    if (!info) return {};
    auto parts = info->first.children();
    if (!parts || parts->size() < 2) return {};
    const DerElement& bits = (*parts)[1];
    if (bits.tag != 0x03 || bits.content.empty() || bits.content[0] != 0) return {};
    return copy(bits.content.subspan(1));
  }
  return std::visit(
      [](const auto& k) -> Bytes {
        // What remains are the curve keys, whose encoded point is itself the content of the BIT
        // STRING.
        if constexpr (requires { k.point; }) return k.point;
        return {};
      },
      key.value);
}

// Answers Good or Revoked only when the responder is found and entitled, the signature verifies,
// an entry matches the certificate, and the time lies within that entry's validity. Every other
// outcome is Unknown, with no reason given.
RevocationStatus ocsp_certificate_status(const OcspResponse& response, const Certificate& certificate,
                                         const Certificate& issuer, const UtcDateTime& time) {
  const Certificate* responder = find_responder(response, issuer);
  if (responder == nullptr) return {RevocationStatus::Unknown{}};
  // Comparing addresses works because find_responder returns the issuer argument itself. The
  // issuer may answer for its own certificates, so the delegation check is left to the certificate
  // sent along.
  if (responder != &issuer && !is_delegated_responder(*responder, issuer)) return {RevocationStatus::Unknown{}};
  // The signature is verified before any entry is looked at, so no status is taken from data the
  // responder did not sign.
  if (!verify_signed_object(response.tbs_der, response.signature_algorithm, response.signature_value, *responder)) {
    return {RevocationStatus::Unknown{}};
  }
  const Bytes issuer_key = public_key_bytes(issuer.public_key);
  const Bytes serial = detail::without_sign_octet(certificate.serial);
  for (const OcspSingleResponse& single : response.responses) {
    // The name hash, key hash and serial must all match, since a serial number is unique only
    // within one issuer. The hashes are computed anew for each entry, as each may name its own
    // algorithm.
    if (compute_digest(single.hash_algorithm, certificate.issuer.der) != single.issuer_name_hash ||
        compute_digest(single.hash_algorithm, issuer_key) != single.issuer_key_hash ||
        detail::without_sign_octet(single.serial_number) != serial) {
      continue;
    }
    // Both limits are inclusive: a time equal to this_update or next_update is still covered. The
    // first matching entry decides, so one outside its validity gives Unknown and later entries
    // are not consulted.
    if (time < single.this_update || (single.next_update && time > *single.next_update))
      return {RevocationStatus::Unknown{}};
    if (single.status.get<CertStatus::Good>() != nullptr) return {RevocationStatus::Good{}};
    if (const auto* revoked = single.status.get<CertStatus::Revoked>())
      return {RevocationStatus::Revoked{revoked->time}};
    return {RevocationStatus::Unknown{}};
  }
  // No entry speaks about this certificate, which is not the same as a good status.
  return {RevocationStatus::Unknown{}};
}

}  // namespace quirelet::sign
