// Reading CMS SignedData and checking its first signer. The input is a PDF Contents value or a
// time-stamp token: BER is accepted at the outermost level and anything after the ContentInfo
// (the zero fill of a signature placeholder) is ignored.
#include "quirelet/sign/cms.hpp"

#include <algorithm>

#include "oids.hpp"
#include "serial_number.hpp"

namespace quirelet::sign {
namespace {

// Rewraps the error so that a function can return it whatever value type its own Result carries.
template <typename T>
std::unexpected<SignError> pass(const Result<T>& r) {
  return std::unexpected(r.error());
}

// An attribute is a type followed by a set of values. A missing, unreadable or empty set gives
// none, and values after the first are not looked at.
std::optional<DerElement> first_value(const std::vector<DerElement>& attribute) {
  if (attribute.size() < 2) return std::nullopt;
  auto values = attribute[1].children();
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

Result<void> read_signed_attributes(const DerElement& wrapper, SignerInfo& info) {
  // The signature is computed over the attributes encoded as a SET with tag 0x31, not under the
  // 0xA0 tag they carry in the message. With a definite length, changing the first byte is enough:
  // A0 1A becomes 31 1A with the rest unchanged. A second byte of 0x80 marks an indefinite length,
  // which has to be rebuilt around the content.
  if (wrapper.encoding.size() > 1 && wrapper.encoding[1] == 0x80) {
    info.signed_attributes = der_element(0x31, wrapper.content);
  } else {
    info.signed_attributes = Bytes(wrapper.encoding.begin(), wrapper.encoding.end());
  }
  (*info.signed_attributes)[0] = 0x31;
  auto attributes = wrapper.children();
  if (!attributes) return pass(attributes);
  for (const DerElement& attribute : *attributes) {
    auto parts = attribute.children();
    if (!parts) return pass(parts);
    if (parts->empty()) continue;
    auto type = parts->front().oid_text();
    if (!type) continue;
    const auto value = first_value(*parts);
    // Tested ahead of the value check, so the attribute is recorded as present even if its value
    // does not read.
    if (*type == oid::kSigningCertificateV2 || *type == oid::kSigningCertificate) {
      info.has_signing_certificate = true;
    } else if (!value) {
      continue;
    } else if (*type == oid::kMessageDigestAttr) {
      info.message_digest = Bytes(value->content.begin(), value->content.end());
    } else if (*type == oid::kContentTypeAttr) {
      auto text = value->oid_text();
      // Content that does not read as an identifier clears the field instead of leaving a value
      // from an earlier attribute. The signing time below behaves the same way.
      info.content_type = text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
    } else if (*type == oid::kSigningTimeAttr) {
      auto time = value->time();
      info.signing_time = time ? std::optional<UtcDateTime>(*time) : std::nullopt;
    }
  }
  return {};
}

Result<void> read_unsigned_attributes(const DerElement& wrapper, SignerInfo& info) {
  auto attributes = wrapper.children();
  if (!attributes) return pass(attributes);
  for (const DerElement& attribute : *attributes) {
    auto parts = attribute.children();
    if (!parts) return pass(parts);
    if (parts->empty()) continue;
    auto type = parts->front().oid_text();
    if (!type || *type != oid::kTimeStampTokenAttr) continue;
    // Set apart from the token itself, so that an attribute whose value does not read can be told
    // from no time stamp at all. The token is kept with its header because it is a CMS message of
    // its own, which parse_signed_data reads from the outer tag on.
    info.has_timestamp_attribute = true;
    const auto value = first_value(*parts);
    info.timestamp_token =
        value ? std::optional<Bytes>(Bytes(value->encoding.begin(), value->encoding.end())) : std::nullopt;
  }
  return {};
}

// By key identifier, a certificate without that extension cannot match. By issuer, the encoded
// names must agree byte for byte, while both serials are normalized first, so a difference in the
// sign octet alone does not prevent a match.
bool matches(const SignerIdentifier& sid, const Certificate& cert) {
  if (const auto* key = std::get_if<SubjectKeyIdentifier>(&sid)) {
    return cert.subject_key_id && *cert.subject_key_id == key->key_id;
  }
  const auto& by_issuer = std::get<IssuerAndSerialNumber>(sid);
  return cert.issuer.der == by_issuer.issuer &&
         detail::without_sign_octet(cert.serial) == detail::without_sign_octet(by_issuer.serial);
}

}  // namespace

// The fields are positional: version, signer identifier, digest algorithm, optional signed
// attributes, signature algorithm, signature, optional unsigned attributes. The size is checked
// before each step, so the error names the first field that is missing.
Result<SignerInfo> parse_signer_info(const DerElement& element) {
  auto fields = element.children();
  if (!fields) return pass(fields);
  const auto& f = *fields;
  SignerInfo info;
  if (f.size() < 2) return std::unexpected(cms_error("sid"));
  if (f[1].tag == 0x30) {
    auto parts = f[1].children();
    if (!parts) return pass(parts);
    if (parts->size() != 2) return std::unexpected(cms_error("issuerAndSerialNumber"));
    // The issuer is kept with its header and the serial without one, matching how
    // parse_certificate stores the two, so that they can be compared directly.
    info.sid = IssuerAndSerialNumber{Bytes((*parts)[0].encoding.begin(), (*parts)[0].encoding.end()),
                                     Bytes((*parts)[1].content.begin(), (*parts)[1].content.end())};
  } else {
    info.sid = SubjectKeyIdentifier{Bytes(f[1].content.begin(), f[1].content.end())};
  }
  if (f.size() < 3) return std::unexpected(cms_error("digestAlgorithm"));
  auto digest_parts = f[2].children();
  if (!digest_parts) return pass(digest_parts);
  if (digest_parts->empty()) return std::unexpected(cms_error("digestAlgorithm"));
  auto digest_id = digest_parts->front().oid_text();
  if (!digest_id) return pass(digest_id);
  const auto digest = DigestAlgorithm::from_oid(*digest_id);
  // A digest identifier that reads well but is not known is reported as unsupported, not as
  // malformed.
  if (!digest) return std::unexpected(SignError::unsupported("digest " + *digest_id));
  info.digest_algorithm = *digest;
  if (f.size() < 4) return std::unexpected(cms_error("signatureAlgorithm"));
  // Index of the signature algorithm: 3 without signed attributes, 4 when the element at 3 is
  // tagged 0xA0.
  std::size_t at = 3;
  if (f[3].tag == 0xA0) {
    if (auto ok = read_signed_attributes(f[3], info); !ok) return pass(ok);
    at = 4;
    if (f.size() < 5) return std::unexpected(cms_error("signatureAlgorithm"));
  }
  auto algorithm = parse_signature_algorithm(f[at]);
  if (!algorithm) return pass(algorithm);
  info.signature_algorithm = *algorithm;
  ++at;
  if (at >= f.size()) return std::unexpected(cms_error("signature"));
  auto signature = f[at].octet_string_bytes("signature");
  if (!signature) return pass(signature);
  info.signature = signature->to_vector();
  for (++at; at < f.size(); ++at) {
    if (f[at].tag != 0xA1) continue;
    if (auto ok = read_unsigned_attributes(f[at], info); !ok) return pass(ok);
  }
  return info;
}

// Goes from the ContentInfo through the SignedData to the encapsulated content, then the
// certificates, then the first signer. An unreadable structure on that path is an error, but a
// certificate that does not parse is not.
Result<SignedData> parse_signed_data(ByteView bytes) {
  auto step = read_element(bytes, true, 0);
  if (!step) return pass(step);
  const DerElement& outer = step->first;
  SignedData data;
  // An indefinite length is accepted but noted, since strict DER does not allow it.
  if (outer.encoding.size() > 1 && outer.encoding[1] == 0x80) data.notes.emplace_back(kNoteBer);
  if (auto tagged = outer.expect_tag(0x30, "ContentInfo"); !tagged) return pass(tagged);
  auto info = outer.children();
  if (!info) return pass(info);
  if (info->size() != 2) return std::unexpected(cms_error("ContentInfo"));
  auto type = (*info)[0].oid_text();
  if (!type || *type != oid::kSignedData) return std::unexpected(cms_error("not SignedData"));
  auto content = (*info)[1].expect_tag(0xA0, "content");
  if (!content) return pass(content);
  // Passes on whether the enclosing element was read as BER, so the inner levels are read under
  // the same rule.
  auto signed_data = read_single_element(content->content, content->ber);
  if (!signed_data) return pass(signed_data);
  auto fields = signed_data->children();
  if (!fields) return pass(fields);
  if (fields->size() < 3) return std::unexpected(cms_error("encapContentInfo"));
  auto encap = (*fields)[2].children();
  if (!encap) return pass(encap);
  // A detached signature has no content element here; data.content is then left unset and the
  // signed bytes have to come from elsewhere.
  if (encap->size() >= 2 && (*encap)[1].tag == 0xA0) {
    auto inner = read_single_element((*encap)[1].content, (*encap)[1].ber);
    if (!inner) return pass(inner);
    // A constructed OCTET STRING arrives in pieces under a tag other than 0x04. That is noted, and
    // the content is then obtained through octet_string_bytes.
    if (inner->tag != 0x04) data.notes.emplace_back(kNoteSegmentedContent);
    auto bytes_of = inner->octet_string_bytes("eContent");
    if (!bytes_of) return pass(bytes_of);
    data.content = bytes_of->to_vector();
  }
  std::optional<DerElement> signer_infos;
  // Starts after the encapsulated content. The digest algorithms at index 1 are also a set with
  // tag 0x31 and would otherwise be taken for the signer infos.
  for (std::size_t i = 3; i < fields->size(); ++i) {
    const DerElement& field = (*fields)[i];
    if (field.tag == 0xA0) {
      auto certs = field.children();
      if (!certs) return pass(certs);
      for (const DerElement& cert : *certs) {
        // Other certificate choices use context tags and are skipped. One certificate that does
        // not parse is dropped without losing the rest; if it was the signer's,
        // find_signer_certificate returns null.
        if (cert.tag != 0x30) continue;
        if (auto parsed = parse_certificate(cert.encoding)) data.certificates.push_back(std::move(*parsed));
      }
    } else if (field.tag == 0x31) {
      signer_infos = field;
    }
  }
  if (!signer_infos) return std::unexpected(cms_error("no signerInfos"));
  auto signers = signer_infos->children();
  if (!signers) return pass(signers);
  if (signers->empty()) return std::unexpected(cms_error("no signer"));
  auto signer = parse_signer_info(signers->front());
  if (!signer) return pass(signer);
  data.signer = std::move(*signer);
  return data;
}

// The pointer refers into data.certificates, so it is valid only while that vector exists
// unchanged. The first match in message order wins.
const Certificate* find_signer_certificate(const SignedData& data) {
  for (const Certificate& cert : data.certificates) {
    if (matches(data.signer.sid, cert)) return &cert;
  }
  return nullptr;
}

std::optional<Certificate> extract_signer_certificate(ByteView bytes) {
  auto data = parse_signed_data(bytes);
  if (!data) return std::nullopt;
  const Certificate* cert = find_signer_certificate(*data);
  // Cloned because the parsed message is destroyed on return. A message that does not parse and
  // one without a matching certificate both give none.
  return cert ? std::optional<Certificate>(cert->clone()) : std::nullopt;
}

std::vector<Certificate> extract_cms_certificates(ByteView bytes) {
  auto data = parse_signed_data(bytes);
  return data ? std::move(data->certificates) : std::vector<Certificate>{};
}

// False means the signature does not match; an error means it could not be checked. With signed
// attributes the signature is verified over them and content_digest is not used, so comparing it
// with the message digest attribute is up to the caller.
Result<bool> verify_signer_info(const SignerInfo& signer, const Certificate& certificate, ByteView content_digest,
                                Notes& notes) {
  const SignatureAlgorithm& algorithm = signer.signature_algorithm;
  if (algorithm.scheme == SignatureScheme::Ed25519) {
    // Ed25519 signs the message itself, not a digest of it. The signed attributes are at hand as a
    // message, whereas for the bare content there is only its digest.
    if (!signer.signed_attributes) {
      return std::unexpected(SignError::unsupported("Ed25519 signature without signed attributes"));
    }
    return verify_message_signature(certificate.public_key, algorithm, *signer.signed_attributes, signer.signature);
  }
  // The digest named by the signature algorithm goes first, and the signer's digest algorithm is
  // tried as well if it differs. With SHA-256 in the signature algorithm and SHA-512 as digest
  // algorithm, both are tried in that order, and success with SHA-512 adds the mixed hashes
  // warning.
  std::vector<DigestAlgorithm> candidates{algorithm.digest.value_or(signer.digest_algorithm)};
  if (signer.digest_algorithm != candidates.front()) candidates.push_back(signer.digest_algorithm);
  for (DigestAlgorithm hash : candidates) {
    const Bytes digest = signer.signed_attributes ? compute_digest(hash, *signer.signed_attributes)
                                                  : Bytes(content_digest.begin(), content_digest.end());
    // Fresh for each attempt, so notes from a candidate that did not match do not reach the
    // caller.
    Notes found;
    auto ok = verify_signature_value(certificate.public_key, algorithm, hash, digest, signer.signature, found);
    // An error ends the check at once; a plain mismatch moves on to the next candidate.
    if (!ok) return std::unexpected(ok.error());
    if (!*ok) continue;
    notes.insert(notes.end(), found.begin(), found.end());
    const auto add_once = [&](std::string_view text) {
      if (std::ranges::find(notes, text) == notes.end()) notes.emplace_back(text);
    };
    // Both algorithms are looked at because a weak one may have been used for the content alone.
    // They are often the same, hence add_once.
    for (DigestAlgorithm used : {signer.digest_algorithm, hash}) {
      if (used == DigestAlgorithm::Sha1) add_once(kWarningSha1);
      if (used == DigestAlgorithm::Ripemd160) add_once(kWarningRipemd160);
    }
    if (hash != candidates.front()) notes.emplace_back(kWarningMixedHashes);
    return true;
  }
  return false;
}

Result<bool> verify_signer_info_quiet(const SignerInfo& signer, const Certificate& certificate,
                                      ByteView content_digest) {
  Notes dropped;
  return verify_signer_info(signer, certificate, content_digest, dropped);
}

// Takes the three parts in the form parse_certificate stores them: signed bytes, complete
// algorithm element and signature bits. Errors and mismatches alike come back as false.
bool verify_signed_object(ByteView tbs, ByteView algorithm_identifier, ByteView signature, const Certificate& signer) {
  auto step = read_element(algorithm_identifier, false, 0);
  if (!step || !step->second.empty()) return false;
  auto algorithm = parse_signature_algorithm(step->first);
  // There is no separate digest algorithm to fall back on here, so a signature algorithm that does
  // not name its digest gives false.
  if (!algorithm || !algorithm->digest) return false;
  const Bytes digest = compute_digest(*algorithm->digest, tbs);
  Notes dropped;
  auto ok = verify_signature_value(signer.public_key, *algorithm, *algorithm->digest, digest, signature, dropped);
  return ok && *ok;
}

}  // namespace quirelet::sign
