/*
 * Checks how distinguished names, public keys and X.509 certificates are read, shown and written
 * back. Names are assembled from DER helpers or build_subject_name, then compared through
 * display_name and format. Certificates come from two sources: the openssl command line, for
 * realistic input with many key kinds, and the Parts builder, for input with one field missing or
 * malformed. Both go through parse_certificate, and the tests compare the stored fields or the
 * exact error text, so a reworded message breaks them. The openssl tests work in a scratch
 * directory, where each command relies on the files left by the one before.
 */
#include "quirelet/sign/certificate.hpp"

#include <gtest/gtest.h>

#include "oracle.hpp"

namespace quirelet::sign {
namespace {

using test::hex;

// Builds a relative name with a single attribute. The caller picks the string tag because decoding
// depends on it: 0x0C is UTF8String, 0x13 PrintableString, 0x14 TeletexString, 0x16 IA5String,
// 0x1C UniversalString and 0x1E BMPString.
Bytes attribute(std::string_view oid, std::uint8_t tag, ByteView value) {
  return der_set_of({der_sequence({der_oid(oid), der_element(tag, value)})});
}

// A parse failure is recorded with EXPECT and an empty name is returned, since ASSERT can't be
// used in a function that returns a value.
DistinguishedName name_of(std::initializer_list<Bytes> rdns) {
  const Bytes der = der_sequence(std::span<const Bytes>(rdns.begin(), rdns.size()));
  auto element = read_single_element(der, false);
  auto name = DistinguishedName::parse(*element);
  EXPECT_TRUE(name);
  return name ? *name : DistinguishedName{};
}

Certificate with_subject(DistinguishedName subject) {
  Certificate cert;
  cert.subject = std::move(subject);
  return cert;
}

// display_name takes the first common name, then the organization, then the whole formatted name;
// format lists every attribute in stored order.
TEST(Names, DisplayNameAndFormatTable) {
  using test::view;
  struct Case {
    DistinguishedName name;
    std::string display;
    std::string formatted;
  };
  const Case cases[] = {
      {name_of({attribute("2.5.4.6", 0x13, view("DE")), attribute("2.5.4.10", 0x0C, view("Example Ltd"))}),
       "Example Ltd", "C=DE, O=Example Ltd"},
      {name_of({attribute("2.5.4.10", 0x0C, view("Org")), attribute("2.5.4.3", 0x0C, view(""))}), "", "O=Org, CN="},
      {name_of({attribute("2.5.4.3", 0x0C, view("First")), attribute("2.5.4.3", 0x0C, view("Second"))}), "First",
       "CN=First, CN=Second"},
      {name_of({}), "", ""},
      {name_of({attribute("2.5.4.5", 0x13, view("1234"))}), "2.5.4.5=1234", "2.5.4.5=1234"},
      {name_of({attribute("2.5.4.3", 0x1E, hex("00 41 00 42"))}), "AB", "CN=AB"},
      {name_of({attribute("2.5.4.3", 0x1E, hex("00 41 00 42 00"))}), "AB", "CN=AB"},
      {name_of({attribute("2.5.4.3", 0x1C, hex("00 00 00 41"))}), "", "CN="},
      {name_of({attribute("2.5.4.3", 0x14, hex("E9"))}), "\u00e9", "CN=\u00e9"},
      {name_of({attribute("2.5.4.3", 0x0C, view("\xe6\x97\xa5\xe6\x9c\xac"))}), "\u65e5\u672c", "CN=\u65e5\u672c"},
      {name_of({attribute("2.5.4.7", 0x0C, view("Town, \"X\"")), attribute("2.5.4.8", 0x0C, view("S=1")),
                attribute("2.5.4.11", 0x0C, view("U")), attribute("1.2.840.113549.1.9.1", 0x16, view("a@b"))}),
       "L=Town, \"X\", ST=S=1, OU=U, E=a@b", "L=Town, \"X\", ST=S=1, OU=U, E=a@b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(with_subject(c.name).display_name(), c.display);
    EXPECT_EQ(c.name.format(), c.formatted);
  }
}

TEST(Names, MultiValuedRdnAndMalformedAttributes) {
  // One SET holding two attributes is formatted just like two separate relative names, so the
  // grouping can't be seen in the text.
  const Bytes both = der_set_of({der_sequence({der_oid("2.5.4.3"), der_element(0x0C, test::view("A"))}),
                                 der_sequence({der_oid("2.5.4.10"), der_element(0x0C, test::view("B"))})});
  // An attribute with a type but no value is passed over and the rest of the name survives. A type
  // that isn't an OID, tested below, fails the whole name.
  const Bytes odd = der_set_of({der_sequence({der_oid("2.5.4.3")})});
  const DistinguishedName name = name_of({both, odd});
  EXPECT_EQ(name.format(), "CN=A, O=B");
  const Bytes bad_type = der_sequence({der_set_of({der_sequence({der_null(), der_null()})})});
  EXPECT_EQ(DistinguishedName::parse(*read_single_element(bad_type, false)).error().text(), "expected an OID");
  // An empty SET has the right shape for an empty name but the wrong outer tag, so the tag check
  // alone must refuse it.
  const Bytes set = hex("31 00");
  EXPECT_EQ(DistinguishedName::parse(*read_single_element(set, false)).error().text(),
            "Name: expected tag 0x30, found 0x31");
}

TEST(Names, BuildSubjectName) {
  // Surrounding spaces are trimmed, the country is put in capitals and empty arguments add no
  // attribute. The output order is fixed and differs from the argument order: the country leads
  // although it is passed last.
  const DistinguishedName name = build_subject_name(" Ann ", "", "Org", "ann@example.org", " de ");
  EXPECT_EQ(name.format(), "C=DE, O=Org, CN=Ann, E=ann@example.org");
  // The built name carries its own DER, and parsing that must give an equal name.
  auto reread = DistinguishedName::parse(*read_single_element(name.der, false));
  ASSERT_TRUE(reread);
  EXPECT_EQ(*reread, name);
  // A country that isn't two letters long is left out instead of failing the call.
  EXPECT_EQ(build_subject_name("A", "", "", "", "DEU").format(), "CN=A");
  // With nothing to write, the result is still valid DER: an empty SEQUENCE.
  EXPECT_EQ(build_subject_name("", "", "", "", "").der, hex("30 00"));
  // Trimming covers Unicode spaces too, here the ideographic space and the no-break space.
  EXPECT_EQ(build_subject_name("\u3000Ann\u00a0", "", "", "", "").format(), "CN=Ann");
  // The country is a PrintableString, the e-mail address an IA5String.
  const DistinguishedName typed = build_subject_name("", "", "", "e@x", "fr");
  const std::string der_hex = test::to_hex(typed.der);
  // Tag 13, length 02, then 46 52, which is "FR": the capitals are in the encoding as well as in
  // the display.
  EXPECT_NE(der_hex.find("13024652"), std::string::npos);
  // Tag 16, length 03, then 65 40 78, which is "e@x".
  EXPECT_NE(der_hex.find("1603654078"), std::string::npos);
}

TEST(KeyDisplay, Names) {
  // The size comes from the modulus: 256 bytes with the top bit set make 2048 bits. The other
  // kinds below are named by their type alone, with no key bytes given.
  const KeyAlgorithm rsa{KeyAlgorithm::Rsa{Bytes(256, 0xC3), hex("01 00 01")}};
  EXPECT_EQ(rsa.display_name(), "RSA 2048-bit");
  EXPECT_EQ(KeyAlgorithm{KeyAlgorithm::EcP256{}}.display_name(), "ECDSA P-256");
  EXPECT_EQ(KeyAlgorithm{KeyAlgorithm::BrainpoolP512r1{}}.display_name(), "ECDSA brainpoolP512r1");
  EXPECT_EQ(KeyAlgorithm{KeyAlgorithm::Ed25519{}}.display_name(), "Ed25519");
  const KeyAlgorithm unknown{KeyAlgorithm::Unsupported{"elliptic curve 1.3.132.0.10", {}}};
  EXPECT_EQ(unknown.display_name(), "unsupported (elliptic curve 1.3.132.0.10)");
}

// Certificates made by openssl with every kind of key the system knows.
TEST(Certificates, ReadsOpensslCertificatesOfEveryKeyKind) {
  test::Scratch scratch;
  struct Case {
    const char* keygen;
    // Position of the key kind in the KeyAlgorithm variant, so reordering its alternatives breaks
    // this table.
    std::size_t variant;
    std::string display;
  };
  // The last row uses a curve that isn't supported: the certificate must still parse, with the
  // curve's OID kept in the displayed name.
  const Case cases[] = {
      {"openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048", 0, "RSA 2048-bit"},
      {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256", 1, "ECDSA P-256"},
      {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-384", 2, "ECDSA P-384"},
      {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-521", 3, "ECDSA P-521"},
      {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1", 4, "ECDSA brainpoolP256r1"},
      {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP384r1", 5, "ECDSA brainpoolP384r1"},
      {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP512r1", 6, "ECDSA brainpoolP512r1"},
      {"openssl genpkey -algorithm ED25519", 7, "Ed25519"},
      {"openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:secp256k1", 8,
       "unsupported (elliptic curve 1.3.132.0.10)"},
  };
  for (const Case& c : cases) {
    // Each row overwrites k.pem and c.der, so must has to stop on a failed command or the row
    // would test its predecessor's files.
    scratch.must(std::string(c.keygen) + " -out k.pem");
    scratch.must(
        "openssl req -new -x509 -key k.pem -days 30 -subj '/C=DE/O=Quire Test/CN=Signer \xc3\xa9' -utf8 "
        "-set_serial 0x00C35A -addext 'keyUsage=critical,digitalSignature,keyEncipherment' "
        "-addext 'extendedKeyUsage=emailProtection,1.2.840.113583.1.1.5' "
        "-addext 'authorityInfoAccess=caIssuers;URI:http://ca.example/ca.crt,OCSP;URI:http://ocsp.example' "
        "-addext 'crlDistributionPoints=URI:http://crl.example/a.crl' -outform DER -out c.der");
    const Bytes der = scratch.read("c.der");
    auto cert = parse_certificate(der);
    ASSERT_TRUE(cert) << c.keygen << ": " << cert.error().fmt();
    EXPECT_EQ(cert->public_key.value.index(), c.variant) << c.keygen;
    EXPECT_EQ(cert->public_key.display_name(), c.display);
    EXPECT_EQ(cert->version, 2u);
    // C3 has its top bit set, so DER needs the leading 00 to keep the number positive. The serial
    // is stored with that octet, and serial_hex shows it.
    EXPECT_EQ(cert->serial, hex("00 C3 5A"));
    EXPECT_EQ(cert->serial_hex(), "00C35A");
    EXPECT_EQ(cert->display_name(), "Signer \u00e9");
    EXPECT_EQ(cert->subject.format(), "C=DE, O=Quire Test, CN=Signer \u00e9");
    EXPECT_EQ(cert->issuer, cert->subject);
    // Key usage bit i is stored as 1 << i: digitalSignature is bit 0 and keyEncipherment bit 2, so
    // 1 + 4 = 5.
    EXPECT_EQ(cert->key_usage, 0x05);
    ASSERT_TRUE(cert->extended_key_usage);
    EXPECT_EQ(*cert->extended_key_usage, (std::vector<std::string>{"1.3.6.1.5.5.7.3.4", "1.2.840.113583.1.1.5"}));
    // The caIssuers address in the same extension must not end up among the OCSP addresses.
    EXPECT_EQ(cert->ocsp_urls, std::vector<std::string>{"http://ocsp.example"});
    EXPECT_EQ(cert->crl_urls, std::vector<std::string>{"http://crl.example/a.crl"});
    EXPECT_TRUE(cert->subject_key_id);
    EXPECT_TRUE(cert->has_basic_constraints);  // openssl req marks self-signed certificates as CAs
    EXPECT_TRUE(cert->is_ca);
    EXPECT_EQ(cert->der, der);
    // The key info written back is the one openssl wrote.
    if (c.variant != 8) {
      scratch.must(
          "openssl x509 -inform DER -in c.der -noout -pubkey | openssl pkey -pubin -outform DER -out spki.der");
      EXPECT_EQ(cert->public_key.to_public_key_info(), scratch.read("spki.der")) << c.keygen;
    }
  }
}

TEST(Certificates, ValidityAndExtensionsAsStored) {
  test::Scratch scratch;
  scratch.must("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out k.pem");
  // If the first command fails, for instance because openssl doesn't know the date options, the
  // second makes the certificate with a day count. The checks below therefore compare with the
  // certificate's own dates, not with fixed ones.
  scratch.must(
      "openssl req -new -x509 -key k.pem -subj '/CN=CA' -not_before 20240101120000Z -not_after 20500101000000Z "
      "-addext 'basicConstraints=critical,CA:TRUE,pathlen:3' -outform DER -out c.der 2>/dev/null || "
      "openssl req -new -x509 -key k.pem -subj '/CN=CA' -days 10000 -addext "
      "'basicConstraints=critical,CA:TRUE,pathlen:3' "
      "-outform DER -out c.der");
  auto cert = parse_certificate(scratch.read("c.der"));
  ASSERT_TRUE(cert);
  EXPECT_TRUE(cert->is_ca);
  EXPECT_EQ(cert->path_len_constraint, 3u);
  // Both ends of the validity period are inclusive; one second past the end is outside.
  EXPECT_TRUE(cert->is_valid_at(cert->not_before));
  EXPECT_TRUE(cert->is_valid_at(cert->not_after));
  UtcDateTime after = cert->not_after;
  after.second += 1;
  EXPECT_FALSE(cert->is_valid_at(after));
}

// A hand-built certificate lets each field be broken on its own.
struct Parts {
  // The version sits in an explicit [0] wrapper, and the number 2 stands for v3. Clearing this
  // member leaves the field out altogether.
  Bytes version = der_element(0xA0, der_unsigned_integer(hex("02")));
  Bytes serial = der_unsigned_integer(hex("01"));
  Bytes inner_algorithm = der_algorithm_identifier("1.2.840.10045.4.3.2", std::nullopt);
  Bytes issuer = build_subject_name("Issuer", "", "", "", "").der;
  // UTCTime has two-digit years; these run from 2024 to 2034.
  Bytes validity =
      der_sequence({der_element(0x17, test::view("240101000000Z")), der_element(0x17, test::view("340101000000Z"))});
  Bytes subject = build_subject_name("Subject", "", "", "", "").der;
  // A P-256 key whose point is far too short. Parsing accepts it, so the point's length isn't
  // checked at that stage.
  Bytes key = der_sequence({der_algorithm_identifier("1.2.840.10045.2.1", ByteView(der_oid("1.2.840.10045.3.1.7"))),
                            encode_bit_string(hex("04 01 02"))});
  std::vector<Bytes> extensions;
  // Ends the inner sequence right after the serial number, which makes drop_key and the extensions
  // irrelevant.
  bool drop_after_serial = false;
  bool drop_key = false;

  // The fields must go in the order X.509 prescribes, because the parser reads them by position.
  // The extensions' [3] wrapper is written when there are any.
  Bytes build() const {
    std::vector<Bytes> tbs;
    if (!version.empty()) tbs.push_back(version);
    tbs.push_back(serial);
    if (!drop_after_serial) {
      tbs.insert(tbs.end(), {inner_algorithm, issuer, validity, subject});
      if (!drop_key) tbs.push_back(key);
      if (!extensions.empty()) tbs.push_back(der_element(0xA3, der_sequence(extensions)));
    }
    return der_sequence({der_sequence(tbs), inner_algorithm, encode_bit_string(hex("30 00"))});
  }
};

// The critical flag is a BOOLEAN that defaults to false, and DER leaves defaults out, so it is
// written just for critical extensions.
Bytes extension(std::string_view id, ByteView value, bool critical = false) {
  if (critical) return der_sequence({der_oid(id), hex("01 01 FF"), der_element(0x04, value)});
  return der_sequence({der_oid(id), der_element(0x04, value)});
}

TEST(Certificates, FieldRules) {
  {
    Parts p;
    p.version.clear();
    // A missing version field means v1, which is stored as 0.
    EXPECT_EQ(parse_certificate(p.build())->version, 0u);
  }
  {
    Parts p;
    // The wrapper holds the INTEGER 1 followed by a stray NULL. The certificate is still read,
    // with version 2 and not 1.
    p.version = der_element(0xA0, concat_bytes({ByteView(der_unsigned_integer(hex("01"))), ByteView(der_null())}));
    EXPECT_EQ(parse_certificate(p.build())->version, 2u);
  }
  {
    Parts p;
    p.drop_key = true;
    EXPECT_EQ(parse_certificate(p.build()).error().text(), "public key");
  }
  {
    Parts p;
    // The inner algorithm is missing as well, yet the error names the issuer.
    p.drop_after_serial = true;
    EXPECT_EQ(parse_certificate(p.build()).error().text(), "issuer");
  }
  {
    Parts p;
    Bytes der = p.build();
    der.push_back(0);
    EXPECT_EQ(parse_certificate(der).error().text(), "trailing bytes after DER element");
  }
  {
    Parts p;
    p.validity = der_sequence(
        {der_element(0x17, test::view("240101000000+0100")), der_element(0x17, test::view("340101000000Z"))});
    EXPECT_EQ(parse_certificate(p.build()).error().text(), "times must be in UTC (Z)");
  }
  {
    Parts p;
    // An elliptic-curve key without parameters is unsupported with an unknown curve, but
    // parameters of the wrong type fail the whole certificate.
    p.key = der_sequence({der_algorithm_identifier("1.2.840.10045.2.1", std::nullopt), encode_bit_string(hex("04"))});
    EXPECT_EQ(parse_certificate(p.build())->public_key.display_name(), "unsupported (elliptic curve ?)");
    p.key = der_sequence({der_algorithm_identifier("1.2.840.10045.2.1", ByteView(der_sequence({der_null()}))),
                          encode_bit_string(hex("04"))});
    EXPECT_EQ(parse_certificate(p.build()).error().text(), "expected an OID");
    p.key =
        der_sequence({der_algorithm_identifier("1.2.840.10040.4.1", std::nullopt), encode_bit_string(hex("02 01 05"))});
    auto dsa = parse_certificate(p.build());
    EXPECT_EQ(dsa->public_key.display_name(), "unsupported (public key algorithm 1.2.840.10040.4.1)");
    // An unsupported key keeps enough to be written back byte for byte.
    EXPECT_EQ(dsa->public_key.to_public_key_info(), p.key);
    // DER stores C3 01 as 00 C3 01. Reading drops the sign octet from the modulus, and writing the
    // key info puts it back.
    const Bytes rsa_key = der_sequence({der_unsigned_integer(hex("C3 01")), der_unsigned_integer(hex("01 00 01"))});
    p.key = der_sequence(
        {der_algorithm_identifier("1.2.840.113549.1.1.1", ByteView(der_null())), encode_bit_string(rsa_key)});
    auto rsa = parse_certificate(p.build());
    EXPECT_EQ(rsa->public_key.get<KeyAlgorithm::Rsa>()->modulus, hex("C3 01"));
    EXPECT_EQ(rsa->public_key.to_public_key_info(), p.key);
  }
}

TEST(Certificates, ExtensionRules) {
  Parts p;
  // An unknown critical extension doesn't stop parsing. The basic constraints say CA true but have
  // a byte after the element, so the extension counts as present and the flag stays false. In the
  // key usage, 05 is the number of unused bits and A0 sets bits 0 and 2, giving 5. The two CRL
  // extensions have the same OID, and their addresses are gathered in order.
  p.extensions = {
      extension("1.2.3.4.5", hex("05 00"), true),
      extension("2.5.29.19", hex("30 03 01 01 FF 00")),  // bytes after the element
      extension("2.5.29.15", hex("03 02 05 A0")),
      extension(
          "1.3.6.1.5.5.7.1.1",
          der_sequence({der_sequence({der_oid("1.3.6.1.5.5.7.48.2"), der_element(0x86, test::view("http://ca"))}),
                        der_sequence({der_oid("1.3.6.1.5.5.7.48.1"), der_element(0x86, test::view("http://o"))})})),
      extension("2.5.29.31", der_sequence({der_sequence(
                                 {der_element(0xA0, der_element(0xA0, der_element(0x86, test::view("http://c1"))))})})),
      extension("2.5.29.31", der_sequence({der_sequence(
                                 {der_element(0xA0, der_element(0xA0, der_element(0x86, test::view("http://c2"))))})})),
  };
  auto cert = parse_certificate(p.build());
  ASSERT_TRUE(cert) << cert.error().fmt();
  EXPECT_TRUE(cert->has_basic_constraints);
  EXPECT_FALSE(cert->is_ca);
  EXPECT_EQ(cert->key_usage, 0x05);
  EXPECT_EQ(cert->ocsp_urls, std::vector<std::string>{"http://o"});
  EXPECT_EQ(cert->crl_urls, (std::vector<std::string>{"http://c1", "http://c2"}));

  struct PathCase {
    Bytes value;
    std::optional<std::uint32_t> path;
  };
  // A path length too big for 32 bits doesn't fail the certificate. The six-byte value, 2 to the
  // power of 40, is capped at 0xFFFFFFFF, while the ten-byte one reads as 0, which allows no CA
  // below. An absent length stays absent, which is not the same as 0.
  const PathCase paths[] = {
      {der_sequence({hex("01 01 FF"), der_element(0x02, Bytes(10, 1))}), 0},
      {der_sequence({hex("01 01 FF"), der_unsigned_integer(hex("01 00 00 00 00 00"))}), 0xFFFFFFFFu},
      {der_sequence({hex("01 01 FF"), der_unsigned_integer(hex("02"))}), 2},
      {der_sequence({hex("01 01 FF")}), std::nullopt},
  };
  for (const PathCase& c : paths) {
    Parts q;
    q.extensions = {extension("2.5.29.19", c.value)};
    auto parsed = parse_certificate(q.build());
    EXPECT_TRUE(parsed->is_ca);
    EXPECT_EQ(parsed->path_len_constraint, c.path);
  }
  Parts k;
  // Two bytes with seven unused bits hold nine flags. The first is set and the ninth is clear, so
  // the result is 1.
  k.extensions = {extension("2.5.29.15", hex("03 03 07 80 00"))};
  EXPECT_EQ(parse_certificate(k.build())->key_usage, 0x01);
  // An empty extension value gives no usage bits instead of an error.
  k.extensions = {extension("2.5.29.15", hex(""))};
  EXPECT_EQ(parse_certificate(k.build())->key_usage, 0);
}

}  // namespace
}  // namespace quirelet::sign
