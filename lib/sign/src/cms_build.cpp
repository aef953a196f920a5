// Writing the detached CAdES SignedData of a PDF signature, and adding a time-stamp token to it.
#include "oids.hpp"
#include "quirelet/sign/cms.hpp"

namespace quirelet::sign {
namespace {

// Turns the error of a failed Result into a return value for a function whose own Result holds
// another type. Call it only after r has tested false, since a successful Result has no error to
// read.
template <typename T>
std::unexpected<SignError> pass(const Result<T>& r) {
  return std::unexpected(r.error());
}

// Every value other than Sha384 gets the SHA-256 identifier, so a further algorithm needs its own
// branch here.
std::string_view digest_identifier_oid(DigestAlgorithm digest) {
  return digest == DigestAlgorithm::Sha384 ? "2.16.840.1.101.3.4.2.2" : "2.16.840.1.101.3.4.2.1";
}

// SigningCertificateV2 with one ESSCertIDv2: SHA-256 of the certificate (hashAlgorithm left
// out, which means SHA-256) and the issuer and serial number.
Bytes signing_certificate_v2(const Certificate& cert) {
  const Bytes cert_hash = compute_digest(DigestAlgorithm::Sha256, cert.der);
  // 0xA4 is the directoryName choice of GeneralName. The tag wraps the complete issuer Name rather
  // than replacing its tag, because Name is itself a CHOICE.
  const Bytes general_names = der_sequence({der_element(0xA4, cert.issuer.der)});
  const Bytes issuer_serial = der_sequence({general_names, der_unsigned_integer(cert.serial)});
  const Bytes ess_cert_id = der_sequence({der_element(0x04, cert_hash), issuer_serial});
  // The inner sequence is the list of certificate identifiers, here with one entry; the outer one
  // is SigningCertificateV2 itself.
  return der_sequence({der_sequence({ess_cert_id})});
}

}  // namespace

// value must already be one complete DER element, as it is placed unchanged in the attribute's
// one-element value set.
Bytes encode_attribute(std::string_view type, ByteView value) {
  return der_sequence({der_oid(type), der_set_of({Bytes(value.begin(), value.end())})});
}

// document_digest is embedded as given, so the caller must have computed it with digest_algorithm.
// The signature covers the attributes, and reaches the document only through the digest held in
// them.
Result<Bytes> build_signed_data(const SigningKey& key, const Certificate& signer_certificate,
                                std::span<const Certificate> chain, DigestAlgorithm digest_algorithm,
                                ByteView document_digest) {
  const Bytes attributes = der_set_of({
      encode_attribute(oid::kContentTypeAttr, der_oid(oid::kData)),
      encode_attribute(oid::kMessageDigestAttr, der_element(0x04, document_digest)),
      encode_attribute(oid::kSigningCertificateV2, signing_certificate_v2(signer_certificate)),
  });
  auto signature = sign_digest(key, digest_algorithm, attributes);
  if (!signature) return pass(signature);
  Bytes signed_attrs = attributes;
  // The signature is computed over the attributes under their SET OF tag 0x31, but SignerInfo
  // stores them as implicitly tagged [0]. Only the first byte differs; length and contents must
  // stay identical or verification fails.
  signed_attrs[0] = 0xA0;
  const Bytes sid = der_sequence({signer_certificate.issuer.der, der_unsigned_integer(signer_certificate.serial)});
  const Bytes digest_identifier = der_algorithm_identifier(digest_identifier_oid(digest_algorithm), std::nullopt);
  const Bytes version = der_unsigned_integer(Bytes{1});
  const Bytes signer_info =
      der_sequence({version, sid, digest_identifier, signed_attrs,
                    signature_algorithm_identifier(key, digest_algorithm), der_element(0x04, *signature)});
  std::vector<ByteView> certs{signer_certificate.der};
  for (const Certificate& cert : chain) {
    // The chain may repeat the signer's certificate, which is already first in the list, so an
    // identical encoding is skipped.
    if (cert.der != signer_certificate.der) certs.emplace_back(cert.der);
  }
  const Bytes signed_data = der_sequence({version, der_set_of({digest_identifier}), der_sequence({der_oid(oid::kData)}),
                                          der_element(0xA0, concat_bytes(certs)), der_set_of({signer_info})});
  return der_sequence({der_oid(oid::kSignedData), der_element(0xA0, signed_data)});
}

// token must be a complete DER element. Fields taken over from the message are copied byte for
// byte, so the signature and the attributes it covers stay valid. Bytes after the ContentInfo are
// ignored and do not appear in the result.
Result<Bytes> add_timestamp_token(ByteView message, ByteView token) {
  auto step = read_element(message, false, 0);
  if (!step) return pass(step);
  if (auto tagged = step->first.expect_tag(0x30, "ContentInfo"); !tagged) return pass(tagged);
  auto info = step->first.children();
  if (!info) return pass(info);
  if (info->size() != 2) return std::unexpected(cms_error("ContentInfo"));
  auto type = (*info)[0].oid_text();
  if (!type || *type != oid::kSignedData) return std::unexpected(cms_error("not SignedData"));
  auto content = (*info)[1].expect_tag(0xA0, "content");
  if (!content) return pass(content);
  auto signed_data = read_single_element(content->content, false);
  if (!signed_data) return pass(signed_data);
  auto fields = signed_data->children();
  if (!fields) return pass(fields);
  std::size_t set_at = fields->size();
  // digestAlgorithms is also tagged 0x31, so the search runs from the end, where signerInfos
  // stands. With version, digestAlgorithms, content info, certificates and signerInfos it stops at
  // index 4, not 1.
  for (std::size_t i = fields->size(); i-- > 0;) {
    if ((*fields)[i].tag == 0x31) {
      set_at = i;
      break;
    }
  }
  if (set_at == fields->size()) return std::unexpected(cms_error("no signerInfos"));
  auto signers = (*fields)[set_at].children();
  if (!signers) return pass(signers);
  if (signers->empty()) return std::unexpected(cms_error("no signer"));
  auto signer_fields = signers->front().children();
  if (!signer_fields) return pass(signer_fields);
  // Six fields is the layout build_signed_data writes, signed attributes included; the time-stamp
  // attribute is appended after the signature value.
  if (signer_fields->size() < 6) return std::unexpected(cms_error("malformed signerInfo"));
  std::vector<Bytes> new_signer = element_encodings(*signer_fields);
  // 0xA1 is the implicit tag of the unsigned attributes and stands in place of the SET OF tag, so
  // the attribute goes directly inside it.
  new_signer.push_back(der_element(0xA1, encode_attribute(oid::kTimeStampTokenAttr, token)));
  std::vector<Bytes> new_fields = element_encodings(*fields);
  new_fields[set_at] = der_set_of({der_sequence(new_signer)});
  return der_sequence({der_oid(oid::kSignedData), der_element(0xA0, der_sequence(new_fields))});
}

}  // namespace quirelet::sign
