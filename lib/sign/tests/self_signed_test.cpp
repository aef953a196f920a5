/*
 * Creates self-signed certificates from generated and parsed keys and checks them three ways:
 * through the parsed fields, by searching the DER for exact byte runs, and by handing the file to
 * the openssl command line. The first test runs the whole path for each key kind, from key to
 * certificate to openssl verification. The other two pin down encodings at their edges: serial
 * numbers, validity dates and the critical flag of an extension.
 */
#include "quirelet/sign/self_signed.hpp"

#include <gtest/gtest.h>

#include "oracle.hpp"

namespace quirelet::sign {
namespace {

using test::hex;

// A match may lie anywhere, so needles carry tag and length bytes to keep a chance hit unlikely;
// an empty needle always matches.
bool contains(const Bytes& haystack, const Bytes& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(SelfSigned, CertificatesOfEveryKeyKindReadByOpenssl) {
  test::Scratch scratch;
  // This key comes from openssl as unencrypted PKCS#8 DER, so parse_private_key is tested on input
  // made elsewhere.
  scratch.must(
      "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384 | openssl pkcs8 -topk8 -nocrypt -outform DER "
      "-out p384.der");
  const Bytes p384_der = scratch.read("p384.der");
  struct Case {
    const char* what;
    Result<SigningKey> key;
    Bytes algorithm;
  };
  // The RSA identifier ends in 05 00, a NULL parameter; the EC ones carry no parameters, hence
  // length 0A instead of 0D.
  Case cases[] = {
      {"RSA", generate_rsa_key(2048), hex("30 0D 06 09 2A 86 48 86 F7 0D 01 01 0B 05 00")},
      {"P-256", generate_p256_key(), hex("30 0A 06 08 2A 86 48 CE 3D 04 03 02")},
      {"P-384", parse_private_key(p384_der), hex("30 0A 06 08 2A 86 48 CE 3D 04 03 03")},
  };
  const DistinguishedName subject = build_subject_name("Jane Doe", "Unit", "Example", "jane@example.org", "DE");
  const UtcDateTime start{2024, 3, 1, 0, 0, 0};
  for (Case& c : cases) {
    ASSERT_TRUE(c.key) << c.what << ": " << c.key.error().fmt();
    auto certificate = create_self_signed_certificate(subject, *c.key, start, 5, hex("00001234"));
    ASSERT_TRUE(certificate) << c.what << ": " << certificate.error().fmt();
    EXPECT_EQ(certificate->version, 2u);  // the INTEGER of version 3
    EXPECT_EQ(certificate->serial, hex("1234"));
    EXPECT_EQ(certificate->issuer, certificate->subject);
    EXPECT_EQ(certificate->subject.der, subject.der);
    EXPECT_EQ(certificate->not_after, (UtcDateTime{2029, 3, 1, 0, 0, 0}));
    EXPECT_EQ(certificate->signature_algorithm, c.algorithm) << c.what;
    // X.509 wants the same algorithm inside the signed part as beside the signature.
    EXPECT_TRUE(contains(certificate->tbs_der, c.algorithm));
    EXPECT_EQ(certificate->key_usage, std::optional<std::uint16_t>(3)) << "digitalSignature, nonRepudiation";
    EXPECT_EQ(certificate->extended_key_usage, (std::vector<std::string>{"1.3.6.1.5.5.7.3.4", "1.2.840.113583.1.1.5"}));
    EXPECT_EQ(certificate->subject_key_id,
              compute_digest(DigestAlgorithm::Sha1, c.key->public_key.to_public_key_info()));
    EXPECT_FALSE(certificate->has_basic_constraints);
    // The last byte C0 is 1100 0000 with 06 unused bits, so bits 0 and 1 are set, which key_usage
    // reports as 3.
    EXPECT_TRUE(contains(certificate->der, hex("30 0E 06 03 55 1D 0F 01 01 FF 04 04 03 02 06 C0")));
    EXPECT_TRUE(contains(certificate->der, hex("30 1D 06 03 55 1D 0E 04 16 04 14")));
    EXPECT_TRUE(contains(certificate->der, concat_bytes({hex("17 0D"), test::view("290301000000Z")})));
    EXPECT_TRUE(certificate->is_signed_by(*certificate));

    scratch.write("self.der", certificate->der);
    scratch.must("openssl x509 -inform DER -in self.der -out self.pem && openssl x509 -in self.pem -noout -text");
    EXPECT_NE(scratch.last_output.find("Digital Signature, Non Repudiation"), std::string::npos) << c.what;
    // Without -check_ss_sig openssl skips the signature of a trusted root, and the fixed 2024 to
    // 2029 validity needs -no_check_time.
    scratch.must("openssl verify -check_ss_sig -partial_chain -no_check_time -CAfile self.pem self.pem");
  }
}

TEST(SelfSigned, SerialsAndTimes) {
  auto key = generate_p256_key();
  ASSERT_TRUE(key);
  const DistinguishedName subject = build_subject_name("X", "", "", "", "");
  struct Case {
    Bytes serial;
    Bytes encoded;
  };
  // Leading zero bytes are dropped, a set top bit gains one 00 to stay positive (8000 becomes 00
  // 80 00), and an empty serial becomes zero.
  const Case serials[] = {
      {hex("00001234"), hex("02 02 12 34")},
      {hex("8000"), hex("02 03 00 80 00")},
      {hex("8102030405060708"), hex("02 09 00 81 02 03 04 05 06 07 08")},
      {{}, hex("02 01 00")},
  };
  for (const Case& c : serials) {
    auto certificate = create_self_signed_certificate(subject, *key, UtcDateTime{2024, 1, 1, 0, 0, 0}, 5, c.serial);
    ASSERT_TRUE(certificate);
    // The version field's bytes come first, so the match also fixes the serial's place right after
    // it.
    EXPECT_TRUE(contains(certificate->tbs_der, concat_bytes({hex("A0 03 02 01 02"), c.encoded})));
  }
  // UTCTime before 2050, GeneralizedTime after.
  auto late = create_self_signed_certificate(subject, *key, UtcDateTime{2046, 7, 1, 12, 0, 0}, 5, hex("01"));
  ASSERT_TRUE(late);
  // 2046 plus 5 years is 2051, so one validity holds both time forms side by side.
  EXPECT_TRUE(contains(late->tbs_der, concat_bytes({hex("17 0D"), test::view("460701120000Z"), hex("18 0F"),
                                                    test::view("20510701120000Z")})));
  auto leap = create_self_signed_certificate(subject, *key, UtcDateTime{2024, 2, 29, 8, 0, 0}, 1, hex("01"));
  ASSERT_TRUE(leap);
  // 29 February has no match in 2025, so the end falls back to the 28th.
  EXPECT_EQ(leap->not_after, (UtcDateTime{2025, 2, 28, 8, 0, 0}));
}

TEST(SelfSigned, ExtensionEncoding) {
  // Only a critical extension writes the boolean 01 01 FF; DER leaves out the default false, as
  // the next case shows.
  EXPECT_EQ(encode_extension("2.5.29.15", true, hex("03020780")),
            hex("30 0E 06 03 55 1D 0F 01 01 FF 04 04 03 02 07 80"));
  EXPECT_EQ(encode_extension("2.5.29.14", false, hex("0400")), hex("30 09 06 03 55 1D 0E 04 02 04 00"));
}

}  // namespace
}  // namespace quirelet::sign
