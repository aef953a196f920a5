/*
 * Checks CRL and OCSP handling from two sides: lists and responses produced by the openssl command
 * for a throwaway CA, and DER put together by hand for shapes openssl would not emit. The fixture
 * tests go from issued certificates through the `openssl ca` database to a parsed CRL or response,
 * then ask for a certificate's status at a chosen time. The parser tests need no CA and compare
 * complete error texts. Certificates have to be entered in the database before a CRL or response
 * is generated, because both are made from its rows.
 */
#include "quirelet/sign/revocation.hpp"

#include <gtest/gtest.h>

#include "pki.hpp"

namespace quirelet::sign {
namespace {

using test::hex;

// Flattens a status to text so that one EXPECT_EQ covers both the kind and the revocation time.
// Whatever is neither Good nor Revoked becomes "unknown". Tests that don't care about the time
// compare only the first 7 characters, the length of "revoked".
std::string describe(const RevocationStatus& status) {
  if (status.get<RevocationStatus::Good>() != nullptr) return "good";
  if (const auto* r = status.get<RevocationStatus::Revoked>()) return "revoked " + r->time.to_text();
  return "unknown";
}

std::string error_text(const SignError& e) {
  return e.fmt();
}

// googletest builds a new fixture object for each TEST_F, so SetUp issues new keys and
// certificates every time and a test may change its copies without affecting another.
class Revocation : public ::testing::Test {
 protected:
  // The CA comes first because issuing signs with ca.pem and ca.key. The end state is one revoked
  // certificate, `leaf`, and one valid one, `other`, both recorded in index.txt.
  void SetUp() override {
    test::make_ca(scratch);
    test::issue(scratch, "leaf", "0x80");
    test::issue(scratch, "other", "0x1234");
    ca = test::load_pem_certificate(scratch, "ca");
    leaf = test::load_pem_certificate(scratch, "leaf");
    other = test::load_pem_certificate(scratch, "other");
    // Certificates are issued with `openssl x509`, which does not touch the database. Without this
    // row the openssl responder would answer "unknown" for `other` instead of "good".
    scratch.must("openssl ca -config ca.cnf -keyfile ca.key -cert ca.pem -valid other.pem");
    // Revoking also adds the missing row for `leaf`. The reason code makes openssl write an extra
    // field into the CRL entry and the OCSP status, so the parsers have to cope with it.
    scratch.must("openssl ca -config ca.cnf -keyfile ca.key -cert ca.pem -revoke leaf.pem -crl_reason keyCompromise");
  }

  test::Scratch scratch;
  Certificate ca, leaf, other;
};

TEST_F(Revocation, CrlFromOpensslAnswersForEachCertificate) {
  scratch.must("openssl ca -config ca.cnf -keyfile ca.key -cert ca.pem -gencrl -out crl.pem");
  // -gencrl writes PEM, while parse_crl is given DER.
  scratch.must("openssl crl -in crl.pem -outform DER -out crl.der");
  auto crl = parse_crl(scratch.read("crl.der"));
  ASSERT_TRUE(crl) << crl.error().fmt();
  // Only revoked rows reach a CRL, so `other` is in the database but not in the list.
  ASSERT_EQ(crl->revoked.size(), 1u);
  EXPECT_EQ(crl->revoked[0].serial_number, hex("80"));  // stored as 00 80
  // Present because ca.cnf sets default_crl_days; it must be asserted here since the window checks
  // below dereference it.
  ASSERT_TRUE(crl->next_update);
  EXPECT_EQ(crl->issuer_der, ca.subject.der);

  // Taken after the CRL was generated, so it falls between thisUpdate and the nextUpdate seven
  // days later.
  const UtcDateTime at = test::now();
  EXPECT_EQ(describe(crl_certificate_status(*crl, leaf, ca, at)),
            "revoked " + crl->revoked[0].revocation_date.to_text());
  // A certificate that a valid, current list does not mention counts as good.
  EXPECT_EQ(describe(crl_certificate_status(*crl, other, ca, at)), "good");
  // Both ends of the validity window count; a second outside does not.
  EXPECT_EQ(describe(crl_certificate_status(*crl, other, ca, crl->this_update)), "good");
  EXPECT_EQ(describe(crl_certificate_status(*crl, other, ca, *crl->next_update)), "good");
  EXPECT_EQ(describe(crl_certificate_status(*crl, other, ca, test::plus_seconds(crl->this_update, -1))), "unknown");
  EXPECT_EQ(describe(crl_certificate_status(*crl, other, ca, test::plus_seconds(*crl->next_update, 1))), "unknown");
  // A list of another issuer, or one whose signature was changed, says nothing.
  EXPECT_EQ(describe(crl_certificate_status(*crl, leaf, leaf, at)), "unknown");
  Crl damaged = *crl;
  // One flipped bit breaks the signature. The question is about `leaf`, which the list does name,
  // so an unverified list must not yield "revoked" either.
  damaged.signature_value[10] ^= 1;
  EXPECT_EQ(describe(crl_certificate_status(damaged, leaf, ca, at)), "unknown");
  // A serial stored with its sign octet matches an entry stored without it, and the other way round.
  Certificate unsigned_serial = leaf;
  // Only the parsed field changes: `leaf` carries 00 80 and this copy 80, so both spellings are
  // looked up against the entry 80.
  unsigned_serial.serial = hex("80");
  EXPECT_EQ(describe(crl_certificate_status(*crl, unsigned_serial, ca, at)).substr(0, 7), "revoked");
  Crl with_sign_octet = *crl;
  // Edits the parsed entry and not the signed bytes, so the signature still verifies and only the
  // serial comparison is exercised: certificate 80 against entry 00 80.
  with_sign_octet.revoked[0].serial_number = hex("0080");
  EXPECT_EQ(describe(crl_certificate_status(with_sign_octet, unsigned_serial, ca, at)).substr(0, 7), "revoked");
}

// Wraps the given tbsCertList fields, in the order passed, into a CertificateList with a fixed
// algorithm identifier. `signature` is a complete element, tag and length included, so that a
// caller can also pass a malformed BIT STRING.
Bytes crl_of(const std::vector<Bytes>& tbs_fields, const Bytes& signature) {
  return der_sequence(
      {der_sequence(tbs_fields), der_algorithm_identifier("1.2.840.113549.1.1.11", der_null()), signature});
}

// The signatures here are dummies, yet the well-formed lists parse: parse_crl judges structure
// only, and the signature matters first in crl_certificate_status.
TEST(CrlParse, ShapesAndErrors) {
  const Bytes alg = der_algorithm_identifier("1.2.840.113549.1.1.11", der_null());
  const Bytes name = der_sequence({});
  const Bytes t1 = der_element(0x17, test::view("240101000000Z"));
  const Bytes t2 = der_element(0x17, test::view("240201000000Z"));
  // The first content octet of a BIT STRING counts unused bits, so this is zero unused bits
  // followed by the one-byte signature 01.
  const Bytes good_sig = der_element(0x03, hex("0001"));
  // A revoked entry in its smallest form: serial INTEGER, then revocation date.
  auto entry = [&](const Bytes& serial) { return der_sequence({der_element(0x02, serial), t1}); };

  // Version 1: no version, no nextUpdate, the revoked list right after thisUpdate.
  auto v1 = parse_crl(crl_of({alg, name, t1, der_sequence({entry(hex("0080")), entry(hex("00"))})}, good_sig));
  ASSERT_TRUE(v1) << v1.error().fmt();
  EXPECT_FALSE(v1->next_update);
  ASSERT_EQ(v1->revoked.size(), 2u);
  EXPECT_EQ(v1->revoked[0].serial_number, hex("80"));
  // Dropping the sign octet turns 00 80 into 80, but a serial of zero keeps its single 00 byte and
  // does not become empty.
  EXPECT_EQ(v1->revoked[1].serial_number, hex("00"));
  // crlExtensions right after thisUpdate: no entries.
  auto extensions_only = parse_crl(
      crl_of({der_element(0x02, hex("01")), alg, name, t1, t2, der_element(0xA0, der_sequence({}))}, good_sig));
  ASSERT_TRUE(extensions_only);
  EXPECT_TRUE(extensions_only->revoked.empty());
  EXPECT_TRUE(extensions_only->next_update);

  struct Case {
    Bytes input;
    std::string error;
  };
  // The cases go from the outside in. Both size cases fail before any DER is read. A
  // CertificateList needs exactly three children, so two and four are both refused. Next come a
  // tbsCertList without thisUpdate and an entry without a date. The BIT STRING 01 01 claims one
  // unused bit, and the last input has a stray 00 after a complete list.
  const Case cases[] = {
      {{}, "malformed data: revocation: CRL is empty or exceeds the 2 MiB limit"},
      {Bytes(kMaxRevocationData + 1, 0x30), "malformed data: revocation: CRL is empty or exceeds the 2 MiB limit"},
      {der_sequence({der_sequence({alg, name, t1}), alg}), "malformed data: revocation: CertificateList"},
      {der_sequence({der_sequence({alg, name, t1}), alg, good_sig, good_sig}),
       "malformed data: revocation: CertificateList"},
      {crl_of({}, good_sig), "malformed data: revocation: tbsCertList"},
      {crl_of({alg, name}, good_sig), "malformed data: revocation: tbsCertList"},
      {crl_of({alg, name, t1, der_sequence({der_sequence({der_element(0x02, hex("05"))})})}, good_sig),
       "malformed data: revocation: revoked entry"},
      {crl_of({alg, name, t1}, der_element(0x03, hex("0101"))), "malformed data: expected a whole-byte BIT STRING"},
      {concat_bytes({crl_of({alg, name, t1}, good_sig), hex("00")}),
       "malformed data: trailing bytes after DER element"},
  };
  for (const Case& c : cases) {
    auto crl = parse_crl(c.input);
    // Prints the expected text, which identifies the failing case, and stops before error() is
    // called on a success.
    ASSERT_FALSE(crl) << c.error;
    EXPECT_EQ(error_text(crl.error()), c.error);
  }
}

TEST(CrlParse, LargestAcceptedSize) {
  const Bytes alg = der_algorithm_identifier("1.2.840.113549.1.1.11", der_null());
  const Bytes t1 = der_element(0x17, test::view("240101000000Z"));
  // The tbsCertList carries a large crlExtensions element and the signature a few bytes so that
  // the whole list is exactly 2 MiB; 1 byte more is refused.
  std::size_t found = 0;
  // Near 2 MiB each long DER length takes the same number of octets, so one more byte of padding
  // or signature adds exactly one byte to the total. The other parts come to 65 bytes, giving
  // padding + 65 + extra. The first hit is therefore padding = limit - 72 with extra = 7.
  for (std::size_t padding = kMaxRevocationData - 100; found == 0 && padding < kMaxRevocationData; ++padding) {
    for (std::size_t extra = 0; extra < 8; ++extra) {
      // The leading zero doubles as the unused-bits octet, so the BIT STRING is well formed even
      // when extra is 0 and no signature bytes follow.
      Bytes signature = Bytes(extra + 1, 0);
      const Bytes crl =
          crl_of({alg, der_sequence({}), t1, der_element(0xA0, Bytes(padding, 0))}, der_element(0x03, signature));
      if (crl.size() != kMaxRevocationData) continue;
      EXPECT_TRUE(parse_crl(crl));
      // A nonzero `found` also ends the outer loop; the break only leaves the inner one.
      found = crl.size();
      break;
    }
  }
  // Without this the test would pass silently if no combination reached the limit and parse_crl
  // was never called.
  EXPECT_EQ(found, kMaxRevocationData);
}

// Adds the OCSP round trip to the same CA and database. No server is involved: openssl reads the
// request from one file and writes the response to another.
class Ocsp : public Revocation {
 protected:
  // Request for `cert` (hash option such as -sha256), answered by openssl's responder.
  Result<OcspResponse> respond(const std::string& cert, const std::string& responder_options,
                               const std::string& hash = "") {
    // The hash option stands before -cert because openssl applies it to the certificate IDs that
    // follow. Left empty, openssl uses its default, SHA-1.
    scratch.must("openssl ocsp " + hash + " -issuer ca.pem -cert " + cert + ".pem -no_nonce -reqout req.der");
    // -ndays 1 makes openssl include a nextUpdate, which the time window checks rely on. Each call
    // overwrites req.der and resp.der, so resp.der on disk belongs to the latest call.
    scratch.must("openssl ocsp -index index.txt -CA ca.pem -reqin req.der -respout resp.der -ndays 1 " +
                 responder_options);
    return parse_ocsp_response(scratch.read("resp.der"));
  }
};

TEST_F(Ocsp, ResponsesFromOpensslResponders) {
  // Signed by the issuer itself, named by subject and by key hash: no extended key usage needed.
  auto by_name = respond("other", "-rsigner ca.pem -rkey ca.key");
  ASSERT_TRUE(by_name) << by_name.error().fmt();
  // openssl names the responder by subject unless -resp_key_id is given, as in the next request.
  EXPECT_EQ(by_name->responder_kind, ResponderIdKind::ByName);
  EXPECT_EQ(describe(ocsp_certificate_status(*by_name, other, ca, test::now())), "good");
  auto by_key = respond("leaf", "-rsigner ca.pem -rkey ca.key -resp_key_id");
  ASSERT_TRUE(by_key) << by_key.error().fmt();
  EXPECT_EQ(by_key->responder_kind, ResponderIdKind::ByKey);
  ASSERT_EQ(by_key->responses.size(), 1u);
  ASSERT_NE(by_key->responses[0].status.get<CertStatus::Revoked>(), nullptr);  // reason carried, not kept
  EXPECT_EQ(describe(ocsp_certificate_status(*by_key, leaf, ca, test::now())).substr(0, 7), "revoked");
  // The response is about the leaf only.
  EXPECT_EQ(describe(ocsp_certificate_status(*by_key, other, ca, test::now())), "unknown");

  // SHA-256 CertID.
  auto sha256 = respond("other", "-rsigner ca.pem -rkey ca.key", "-sha256");
  ASSERT_TRUE(sha256);
  EXPECT_EQ(sha256->responses[0].hash_algorithm, DigestAlgorithm::Sha256);
  EXPECT_EQ(describe(ocsp_certificate_status(*sha256, other, ca, test::now())), "good");

  // Time window: both ends inclusive.
  const OcspSingleResponse& single = by_name->responses[0];
  // Guards the dereferences of next_update below.
  ASSERT_TRUE(single.next_update);
  EXPECT_EQ(describe(ocsp_certificate_status(*by_name, other, ca, single.this_update)), "good");
  EXPECT_EQ(describe(ocsp_certificate_status(*by_name, other, ca, *single.next_update)), "good");
  EXPECT_EQ(describe(ocsp_certificate_status(*by_name, other, ca, test::plus_seconds(single.this_update, -1))),
            "unknown");
  EXPECT_EQ(describe(ocsp_certificate_status(*by_name, other, ca, test::plus_seconds(*single.next_update, 1))),
            "unknown");
  OcspResponse damaged = *by_name;
  // Works on a copy of a response that gave "good" above, so the changed signature is the only
  // cause of "unknown".
  damaged.signature_value[5] ^= 0x10;
  EXPECT_EQ(describe(ocsp_certificate_status(damaged, other, ca, test::now())), "unknown");
}

// Both responders are issued by the CA and differ in one respect: `responder` gets the [ocsp]
// section with extendedKeyUsage=OCSPSigning, `plain` gets no extensions.
TEST_F(Ocsp, DelegatedResponderNeedsOcspSigning) {
  test::issue(scratch, "responder", "0x51", "ocsp");
  test::issue(scratch, "plain", "0x52");
  auto delegated = respond("other", "-rsigner responder.pem -rkey responder.key");
  ASSERT_TRUE(delegated) << delegated.error().fmt();
  ASSERT_TRUE(delegated->responder_certificate);
  EXPECT_EQ(delegated->responder_certificate->display_name(), "responder");
  EXPECT_EQ(describe(ocsp_certificate_status(*delegated, other, ca, test::now())), "good");
  auto plain = respond("other", "-rsigner plain.pem -rkey plain.key");
  // The response from `plain` is well formed and parses; it is turned down only when the status is
  // asked for.
  ASSERT_TRUE(plain);
  EXPECT_EQ(describe(ocsp_certificate_status(*plain, other, ca, test::now())), "unknown");
  // The same responder certificate with another issuer does not speak for this CA.
  EXPECT_EQ(describe(ocsp_certificate_status(*delegated, other, other, test::now())), "unknown");
}

TEST_F(Ocsp, FirstCertificateThatParsesIsTheResponders) {
  test::issue(scratch, "responder", "0x51", "ocsp");
  auto original = respond("other", "-rsigner responder.pem -rkey responder.key");
  ASSERT_TRUE(original);
  const Bytes resp = scratch.read("resp.der");
  // Rebuild the BasicOCSPResponse with a broken certificate before the responder's.
  auto outer = read_single_element(resp, false);
  auto parts = outer->children();
  auto bytes_wrapper = read_single_element((*parts)[1].content, false);
  auto typed = bytes_wrapper->children();
  auto basic = read_single_element((*typed)[1].content, false);
  auto fields = basic->children();
  const Bytes responder_der = test::load_pem_certificate(scratch, "responder").der;
  // Valid DER but not a certificate, so reading the list of elements succeeds and only parsing
  // this one as a certificate fails.
  const Bytes broken = der_sequence({der_element(0x02, hex("01"))});
  // The signed data, algorithm and signature are copied byte for byte. The signature does not
  // cover the certificate list, so replacing the list leaves it valid, which the final "good"
  // depends on.
  const Bytes rebuilt_basic = der_sequence({Bytes((*fields)[0].encoding.begin(), (*fields)[0].encoding.end()),
                                            Bytes((*fields)[1].encoding.begin(), (*fields)[1].encoding.end()),
                                            Bytes((*fields)[2].encoding.begin(), (*fields)[2].encoding.end()),
                                            der_element(0xA0, der_sequence({broken, responder_der}))});
  // The outer layers are built again because every enclosing length changes with the longer
  // certificate list.
  const Bytes rebuilt = der_sequence(
      {der_element(0x0A, hex("00")),
       der_element(0xA0, der_sequence({der_oid("1.3.6.1.5.5.7.48.1.1"), der_element(0x04, rebuilt_basic)}))});
  auto response = parse_ocsp_response(rebuilt);
  ASSERT_TRUE(response) << response.error().fmt();
  ASSERT_TRUE(response->responder_certificate);
  EXPECT_EQ(response->responder_certificate->der, responder_der);
  EXPECT_EQ(describe(ocsp_certificate_status(*response, other, ca, test::now())), "good");
}

TEST(OcspParse, Errors) {
  // Puts a response type and a basic response into an OCSPResponse with status 0, successful, so a
  // case needs to spell out only the inner part it breaks.
  auto wrap = [](const Bytes& type, const Bytes& basic) {
    return der_sequence(
        {der_element(0x0A, hex("00")), der_element(0xA0, der_sequence({type, der_element(0x04, basic)}))});
  };
  const Bytes basic_oid = der_oid("1.3.6.1.5.5.7.48.1.1");
  const Bytes alg = der_algorithm_identifier("1.2.840.113549.1.1.11", der_null());
  const Bytes sig = der_element(0x03, hex("0001"));
  const Bytes t = der_element(0x18, test::view("20240101000000Z"));
  // Minimal valid surroundings for a responses list: a responder named by an empty subject, the
  // production time, and a dummy signature.
  auto basic_with = [&](const Bytes& responses) {
    return der_sequence({der_sequence({der_element(0xA1, der_sequence({})), t, responses}), alg, sig});
  };
  // A SHA-1 CertID with one-byte name and key hashes. Parsing accepts such short hashes, and the
  // serial 00 80 is read back as 80.
  const Bytes cert_id =
      der_sequence({der_algorithm_identifier("1.3.14.3.2.26", der_null()), der_element(0x04, hex("01")),
                    der_element(0x04, hex("02")), der_element(0x02, hex("0080"))});
  // Same shape as cert_id but with the MD5 identifier, so the hash algorithm is what gets refused.
  const Bytes md5_id =
      der_sequence({der_algorithm_identifier("1.2.840.113549.2.5", der_null()), der_element(0x04, hex("01")),
                    der_element(0x04, hex("02")), der_element(0x02, hex("01"))});

  // An empty responses list parses; a good single response keeps its fields.
  auto empty = parse_ocsp_response(wrap(basic_oid, basic_with(der_sequence({}))));
  ASSERT_TRUE(empty) << empty.error().fmt();
  EXPECT_TRUE(empty->responses.empty());
  // With no single responses nothing can match, so even default-constructed certificates and time
  // give "unknown".
  EXPECT_EQ(describe(ocsp_certificate_status(*empty, Certificate{}, Certificate{}, UtcDateTime{})), "unknown");
  auto one = parse_ocsp_response(
      wrap(basic_oid, basic_with(der_sequence({der_sequence({cert_id, der_element(0x80, {}), t})}))));
  ASSERT_TRUE(one) << one.error().fmt();
  EXPECT_EQ(one->responses[0].serial_number, hex("80"));
  EXPECT_FALSE(one->responses[0].next_update);

  struct Case {
    Bytes input;
    std::string error;
  };
  // Shared start of most messages. The ENUMERATED case writes its text in full because that
  // message lacks the "revocation: " part.
  const std::string p = "malformed data: revocation: ";
  // Each input gets one level deeper than the checks before it. A status other than 0 is reported
  // with its number, here 3. Tag 0xA3 is neither of the two responder forms, and 0x81 with no
  // content lacks the revocation time. The last case has a certStatus but no thisUpdate, so the
  // error names the whole SingleResponse.
  const Case cases[] = {
      {{}, p + "OCSP response is empty or exceeds the 2 MiB limit"},
      {Bytes(kMaxRevocationData + 1, 0), p + "OCSP response is empty or exceeds the 2 MiB limit"},
      {der_sequence({}), p + "missing responseStatus"},
      {der_sequence({der_element(0x0A, hex("03"))}), p + "responder reported an error (status 3)"},
      {der_sequence({der_element(0x0A, hex("00"))}), p + "successful response has no responseBytes"},
      {der_sequence({der_element(0x02, hex("00"))}), "malformed data: expected a small non-negative ENUMERATED"},
      {wrap(der_oid("1.2.3.4"), basic_with(der_sequence({}))), p + "unsupported response type"},
      {wrap(basic_oid, der_sequence({alg, sig})), p + "BasicOCSPResponse"},
      {wrap(basic_oid, der_sequence({der_sequence({der_element(0xA3, {}), t, der_sequence({})}), alg, sig})),
       p + "responderID"},
      {wrap(basic_oid, der_sequence({der_sequence({der_element(0xA0, hex("020100"))}), alg, sig})), p + "ResponseData"},
      {wrap(basic_oid, basic_with(der_sequence({der_sequence({})}))), p + "SingleResponse"},
      {wrap(basic_oid, basic_with(der_sequence({der_sequence({der_sequence({})})}))), p + "CertID"},
      {wrap(basic_oid, basic_with(der_sequence({der_sequence({md5_id, der_element(0x80, {}), t})}))),
       p + "unsupported CertID hash"},
      {wrap(basic_oid, basic_with(der_sequence({der_sequence({cert_id})}))), p + "certStatus"},
      {wrap(basic_oid, basic_with(der_sequence({der_sequence({cert_id, der_element(0x81, {}), t})}))),
       p + "certStatus"},
      {wrap(basic_oid, basic_with(der_sequence({der_sequence({cert_id, der_element(0x80, {})})}))),
       p + "SingleResponse"},
  };
  for (const Case& c : cases) {
    auto response = parse_ocsp_response(c.input);
    ASSERT_FALSE(response) << c.error;
    EXPECT_EQ(error_text(response.error()), c.error);
  }
}

// Each key type has its own idea of the raw key bytes: RSA is encoded as a SEQUENCE of modulus and
// exponent, while P-256 and Ed25519 keys come back unchanged.
TEST(OcspParse, PublicKeyBytes) {
  KeyAlgorithm rsa{KeyAlgorithm::Rsa{hex("00C1"), hex("010001")}};
  // The modulus takes 2 + 2 bytes and the exponent 2 + 3, so the SEQUENCE length is 9. The 00
  // before C1 stays, as it keeps the INTEGER positive.
  EXPECT_EQ(public_key_bytes(rsa), hex("3009 0202 00C1 0203 010001"));
  EXPECT_EQ(public_key_bytes(KeyAlgorithm{KeyAlgorithm::EcP256{hex("04AABB")}}), hex("04AABB"));
  EXPECT_EQ(public_key_bytes(KeyAlgorithm{KeyAlgorithm::Ed25519{hex("0102")}}), hex("0102"));
  // For an unsupported algorithm the bytes are taken out of the stored key structure: the BIT
  // STRING 00 05 06 loses its unused-bits octet and leaves 05 06.
  const Bytes spki = der_sequence({der_algorithm_identifier("1.2.3", std::nullopt), der_element(0x03, hex("00 0506"))});
  EXPECT_EQ(public_key_bytes(KeyAlgorithm{KeyAlgorithm::Unsupported{"x", spki}}), hex("0506"));
  // A stored structure that cannot be read gives an empty result, not an error, so callers have to
  // allow for empty key bytes.
  EXPECT_TRUE(public_key_bytes(KeyAlgorithm{KeyAlgorithm::Unsupported{"x", hex("01")}}).empty());
}

}  // namespace
}  // namespace quirelet::sign
