#include "quirelet/sign/pkcs12.hpp"

#include <gtest/gtest.h>
#include <openssl/pkcs12.h>

#include "pki.hpp"

namespace quirelet::sign {
namespace {

using test::hex;
using test::view;

Bytes to_bytes(const SecretBytes& secret) {
  return Bytes(secret.begin(), secret.end());
}

// The PKCS #12 key derivation against OpenSSL's.
TEST(Pkcs12Crypto, KeyDerivationMatchesOpenssl) {
  const Bytes salt = hex("0102030405060708");
  struct Case {
    const char* password;
    DigestAlgorithm digest;
    const EVP_MD* md;
    std::uint8_t id;
    int iterations;
    std::size_t length;
  };
  const Case cases[] = {
      {"secret", DigestAlgorithm::Sha1, EVP_sha1(), 1, 2048, 24},
      {"secret", DigestAlgorithm::Sha1, EVP_sha1(), 2, 1, 8},
      {"", DigestAlgorithm::Sha256, EVP_sha256(), 3, 3, 40},
      {"p\xC3\xA4ss", DigestAlgorithm::Sha224, EVP_sha224(), 3, 5, 28},
      {"long password that spans more than one block of sixty-four bytes!!", DigestAlgorithm::Sha384, EVP_sha384(), 1,
       2, 100},
      {"x", DigestAlgorithm::Sha512, EVP_sha512(), 3, 1, 64},
  };
  for (const Case& c : cases) {
    const SecretBytes bmp = bmp_password(c.password);
    Bytes expected(c.length);
    ASSERT_EQ(PKCS12_key_gen_uni(const_cast<unsigned char*>(bmp.data()), static_cast<int>(bmp.size()),
                                 const_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size()), c.id,
                                 c.iterations, static_cast<int>(c.length), expected.data(), c.md),
              1);
    EXPECT_EQ(to_bytes(pkcs12_kdf(c.digest, bmp, salt, c.id, static_cast<std::uint32_t>(c.iterations), c.length)),
              expected)
        << c.password;
  }
  // A count of 0 acts as 1.
  EXPECT_EQ(pkcs12_kdf(DigestAlgorithm::Sha1, bmp_password("a"), salt, 1, 0, 20),
            pkcs12_kdf(DigestAlgorithm::Sha1, bmp_password("a"), salt, 1, 1, 20));
}

TEST(Pkcs12Crypto, BmpPassword) {
  EXPECT_EQ(to_bytes(bmp_password("")), hex("0000"));
  EXPECT_EQ(to_bytes(bmp_password("A\xC3\xA9")), hex("0041 00E9 0000"));
  EXPECT_EQ(to_bytes(bmp_password("\xF0\x9F\x98\x80")), hex("D83D DE00 0000"));  // U+1F600
}

TEST(Pkcs12Crypto, DecryptionErrors) {
  auto algorithm = [](const Bytes& der) { return *read_single_element(der, false); };
  const Bytes salt = der_element(0x04, hex("0102"));
  const Bytes count = der_element(0x02, hex("01"));
  auto pbes2 = [&](const Bytes& kdf_params, const Bytes& scheme) {
    return der_sequence({der_oid("1.2.840.113549.1.5.13"),
                         der_sequence({der_sequence({der_oid("1.2.840.113549.1.5.12"), kdf_params}), scheme})});
  };
  const Bytes aes = der_sequence({der_oid("2.16.840.1.101.3.4.1.42"), der_element(0x04, Bytes(16, 0))});
  struct Case {
    Bytes algorithm;
    std::string error;
  };
  const std::string p = "malformed data: PKCS #12: ";
  const Case cases[] = {
      {der_sequence({}), p + "algorithm"},
      {der_sequence({der_oid("1.2.840.113549.1.12.1.1")}), p + "algorithm parameters"},
      {der_sequence({der_oid("1.2.840.113549.1.12.1.1"), der_sequence({salt, count})}),
       "not supported: PKCS #12 encryption 1.2.840.113549.1.12.1.1"},
      {der_sequence({der_oid("1.2.840.113549.1.12.1.3"), der_sequence({})}), p + "salt"},
      {der_sequence({der_oid("1.2.840.113549.1.12.1.3"), der_sequence({salt})}), p + "iterations"},
      {der_sequence({der_oid("1.2.840.113549.1.5.13"), der_sequence({})}), p + "PBES2 parameters"},
      {der_sequence(
           {der_oid("1.2.840.113549.1.5.13"), der_sequence({der_sequence({der_oid("1.2.840.113549.1.5.14")}), aes})}),
       "not supported: PBES2 key derivation other than PBKDF2"},
      {der_sequence(
           {der_oid("1.2.840.113549.1.5.13"), der_sequence({der_sequence({der_oid("1.2.840.113549.1.5.12")}), aes})}),
       p + "PBKDF2 parameters"},
      {pbes2(der_sequence({salt, count, der_algorithm_identifier("1.2.840.113549.2.8", der_null())}), aes),
       "not supported: PBKDF2 PRF 1.2.840.113549.2.8"},
      {pbes2(der_sequence({der_algorithm_identifier("1.2.3", std::nullopt), count}), aes),
       "malformed data: salt: expected an OCTET STRING, found tag 0x30"},
      {pbes2(der_sequence({salt, count}), der_sequence({})), "not supported: PBES2 cipher ?"},
      {pbes2(der_sequence({salt, count}), der_sequence({der_oid("1.2.840.113549.3.2")})),
       "not supported: PBES2 cipher 1.2.840.113549.3.2"},
      {pbes2(der_sequence({salt, count}), der_sequence({der_oid("2.16.840.1.101.3.4.1.2")})), p + "IV"},
      // keyLength without a prf: HMAC-SHA-1, and the length is not compared.
      {pbes2(der_sequence({salt, count, der_element(0x02, hex("05"))}), aes), "the password is incorrect"},
      {pbes2(der_sequence({salt, der_element(0x02, hex("00989681"))}), aes),
       "not supported: PKCS #12 iteration count 10000001"},
  };
  for (const Case& c : cases) {
    auto plain = decrypt_pkcs12_content(algorithm(c.algorithm), "pw", Bytes(16, 0));
    ASSERT_FALSE(plain) << c.error;
    EXPECT_EQ(plain.error().fmt(), c.error);
  }
  // Bad ciphertext lengths look like a wrong password.
  EXPECT_TRUE(decrypt_pkcs12_content(algorithm(pbes2(der_sequence({salt, count}), aes)), "pw", Bytes(17, 0))
                  .error()
                  .is<SignError::WrongPassword>());
  EXPECT_TRUE(decrypt_pkcs12_content(algorithm(pbes2(der_sequence({salt, count}), aes)), "pw", {})
                  .error()
                  .is<SignError::WrongPassword>());
  // A count of 2^32 + 5 acts as 5, which is well within the limit.
  auto wrapped = decrypt_pkcs12_content(
      algorithm(pbes2(der_sequence({salt, der_element(0x02, hex("0100000005"))}), aes)), "pw", Bytes(16, 0));
  ASSERT_FALSE(wrapped);
  EXPECT_TRUE(wrapped.error().is<SignError::WrongPassword>());
}

class Pkcs12Files : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_ca(scratch);
    scratch.must("openssl req -newkey rsa:2048 -nodes -keyout signer.key -subj '/CN=Signer' -out signer.csr");
    scratch.must("openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -set_serial 3 -days 10 -out signer.pem");
    ca = test::load_pem_certificate(scratch, "ca");
    signer = test::load_pem_certificate(scratch, "signer");
  }
  Result<DigitalId> read(const std::string& file, std::string_view password) {
    return read_digital_id(scratch.read(file), password);
  }

  test::Scratch scratch;
  Certificate ca, signer;
};

TEST_F(Pkcs12Files, OpensslProfilesRead) {
  struct Case {
    std::string options;
  };
  const std::string base = "openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -passout pass:";
  const Case cases[] = {
      {""},         // PBES2 with PBKDF2-HMAC-SHA-256, AES-256-CBC, HMAC-SHA-256 MAC
      {"-legacy"},  // SHA-1 MAC, 3-key triple DES key, 40-bit RC2 certificates
      {"-legacy -keypbe PBE-SHA1-2DES -certpbe PBE-SHA1-RC2-128 -macalg sha224"},
      {"-keypbe AES-128-CBC -certpbe DES-EDE3-CBC -macalg sha512 -iter 3"},
      {"-keypbe AES-192-CBC -certpbe AES-128-CBC -macalg sha384 -nomaciter"},
      {"-keypbe NONE -certpbe NONE"},
  };
  for (const Case& c : cases) {
    scratch.must(base + "'pässword' -name 'My ID' " + c.options + " -out id.p12");
    auto id = read("id.p12", "pässword");
    ASSERT_TRUE(id) << c.options << ": " << id.error().fmt();
    EXPECT_EQ(id->certificate, signer) << c.options;
    ASSERT_EQ(id->chain.size(), 1u);
    EXPECT_EQ(id->chain[0], ca);
    EXPECT_EQ(id->name, "My ID");
    auto wrong = read("id.p12", "password");
    ASSERT_FALSE(wrong) << c.options;
    EXPECT_TRUE(wrong.error().is<SignError::WrongPassword>()) << c.options << ": " << wrong.error().fmt();
  }
  // The same file as PEM and as bare Base64 gives the same ID.
  scratch.must(base +
               "pw -out id.p12 && openssl base64 -in id.p12 -out id.b64 && "
               "(echo '-----BEGIN PKCS12-----'; cat id.b64; echo '-----END PKCS12-----') > id.pem");
  auto from_der = read("id.p12", "pw");
  auto from_pem = read("id.pem", "pw");
  auto from_base64 = read("id.b64", "pw");
  ASSERT_TRUE(from_der && from_pem && from_base64);
  EXPECT_EQ(from_pem->certificate, from_der->certificate);
  EXPECT_EQ(from_base64->certificate, from_der->certificate);
  EXPECT_EQ(from_pem->key.public_key, from_der->key.public_key);
}

TEST_F(Pkcs12Files, KeyKindsAndWithoutMac) {
  for (const char* curve : {"P-256", "P-384"}) {
    scratch.must(std::string("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:") + curve +
                 " -nodes -keyout ec.key -subj '/CN=EC' -days 3 -out ec.pem");
    scratch.must("openssl pkcs12 -export -inkey ec.key -in ec.pem -passout pass:pw -out ec.p12");
    auto id = read("ec.p12", "pw");
    ASSERT_TRUE(id) << curve << ": " << id.error().fmt();
    EXPECT_EQ(id->certificate.display_name(), "EC");
    EXPECT_FALSE(id->name);
    EXPECT_TRUE(id->chain.empty());
  }
  // Without a MAC a wrong password is found by the padding check of the first decryption; for
  // about one password in 256 the padding happens to be valid and the garbage fails later as
  // malformed data. The file's salt is random, so several passwords keep the check certain.
  scratch.must("openssl pkcs12 -export -inkey signer.key -in signer.pem -passout pass:pw -nomac -out nomac.p12");
  EXPECT_TRUE(read("nomac.p12", "pw"));
  int found_at_decryption = 0;
  for (const char* password : {"px", "py", "pz", "qw", "Pw", "pw ", "wp", "password"}) {
    auto wrong = read("nomac.p12", password);
    ASSERT_FALSE(wrong) << password;
    const bool as_wrong_password = wrong.error().is<SignError::WrongPassword>();
    EXPECT_TRUE(as_wrong_password || wrong.error().is<SignError::Malformed>()) << wrong.error().fmt();
    found_at_decryption += as_wrong_password ? 1 : 0;
  }
  EXPECT_GT(found_at_decryption, 0);
}

TEST_F(Pkcs12Files, ChoosingTheSignerCertificate) {
  // The CA listed first, no local key identifiers: the public key decides.
  scratch.must(
      "cat ca.pem signer.pem > both.pem && openssl pkcs12 -export -inkey signer.key -in both.pem "
      "-passout pass:pw -out ca_first.p12");
  auto id = read("ca_first.p12", "pw");
  ASSERT_TRUE(id) << id.error().fmt();
  EXPECT_EQ(id->certificate, signer);
  EXPECT_EQ(id->chain.size(), 1u);

  scratch.must("openssl pkcs12 -export -nokeys -in signer.pem -passout pass:pw -out certs.p12");
  EXPECT_EQ(read("certs.p12", "pw").error().fmt(), "malformed data: PKCS #12: no private key");
  scratch.must("openssl pkcs12 -export -nocerts -inkey signer.key -passout pass:pw -out key.p12");
  EXPECT_EQ(read("key.p12", "pw").error().fmt(), "malformed data: PKCS #12: no certificate for the private key");
}

TEST_F(Pkcs12Files, ReadingErrors) {
  auto bags = [](const Bytes& der) { return read_pkcs12_bags(der, "pw"); };
  EXPECT_EQ(bags({}).error().fmt(), "malformed data: PKCS #12: not a PKCS #12 file: truncated DER");
  EXPECT_EQ(bags(hex("3000 00")).error().fmt(),
            "malformed data: PKCS #12: not a PKCS #12 file: trailing bytes after DER element");
  EXPECT_EQ(bags(der_sequence({der_element(0x02, hex("03"))})).error().fmt(), "malformed data: PKCS #12: authSafe");
  const Bytes signed_auth_safe =
      der_sequence({der_element(0x02, hex("03")),
                    der_sequence({der_oid("1.2.840.113549.1.7.2"), der_element(0xA0, der_sequence({}))})});
  EXPECT_EQ(bags(signed_auth_safe).error().fmt(), "not supported: public-key protected PKCS #12 files");
  // An MD5 MAC.
  const Bytes auth_safe =
      der_sequence({der_oid("1.2.840.113549.1.7.1"), der_element(0xA0, der_element(0x04, der_sequence({})))});
  const Bytes md5_mac = der_sequence(
      {der_sequence({der_algorithm_identifier("1.2.840.113549.2.5", der_null()), der_element(0x04, Bytes(16, 0))}),
       der_element(0x04, hex("01"))});
  EXPECT_EQ(bags(der_sequence({der_element(0x02, hex("03")), auth_safe, md5_mac})).error().fmt(),
            "not supported: MAC digest 1.2.840.113549.2.5");
  // No MAC at all: read without any check; an empty safe gives no bags.
  auto empty = bags(der_sequence({der_element(0x02, hex("03")), auth_safe}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  // A file with a key and certificate made by openssl, its MAC taken over the wrong bytes.
  scratch.must("openssl pkcs12 -export -inkey signer.key -in signer.pem -passout pass:pw -out id.p12");
  const Bytes file = scratch.read("id.p12");
  auto pfx = read_single_element(file, true);
  auto fields = pfx->children();
  const ByteView whole_auth_safe = (*fields)[1].encoding;
  auto mac_fields = (*fields)[2].children();
  auto salt = (*mac_fields)[1].octet_string_bytes("salt");
  const SecretBytes key = pkcs12_kdf(DigestAlgorithm::Sha256, bmp_password("pw"), salt->view(), 3, 2048, 32);
  const Bytes wrong_mac = compute_pkcs12_mac(DigestAlgorithm::Sha256, key, whole_auth_safe);
  const Bytes rebuilt =
      der_sequence({der_element(0x02, hex("03")), Bytes(whole_auth_safe.begin(), whole_auth_safe.end()),
                    der_sequence({der_sequence({der_algorithm_identifier("2.16.840.1.101.3.4.2.1", std::nullopt),
                                                der_element(0x04, wrong_mac)}),
                                  der_element(0x04, salt->view()), der_element(0x02, hex("0800"))})});
  EXPECT_TRUE(bags(rebuilt).error().is<SignError::WrongPassword>());
}

TEST_F(Pkcs12Files, WrittenFilesReadByOpensslAndBack) {
  scratch.must(
      "openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -passout pass:pw -out src.p12");
  auto source = read("src.p12", "pw");
  ASSERT_TRUE(source) << source.error().fmt();
  for (const auto& [name, password] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "pw"},
           {"Short", ""},
           {"A name longer than ten \xE2\x82\xAC", "p\xC3\xA4ss \xF0\x9F\x98\x80"}}) {
    DigitalId id{source->key, source->certificate, source->chain, name};
    auto first = write_digital_id(id, password);
    ASSERT_TRUE(first) << first.error().fmt();
    auto second = write_digital_id(id, password);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);  // fresh salts and IVs
    for (const Bytes* file : {&*first, &*second}) {
      auto back = read_digital_id(*file, password);
      ASSERT_TRUE(back) << back.error().fmt();
      EXPECT_EQ(back->certificate, id.certificate);
      EXPECT_EQ(back->chain, id.chain);
      EXPECT_EQ(back->name, name);
      EXPECT_EQ(back->key.public_key, id.key.public_key);
      EXPECT_EQ(to_bytes(back->key.encoding), to_bytes(id.key.encoding));
    }
    EXPECT_TRUE(read_digital_id(*first, password + "x").error().is<SignError::WrongPassword>());

    scratch.write("ours.p12", *first);
    const std::string passin = " -passin 'pass:" + password + "'";
    scratch.must("openssl pkcs12 -in ours.p12" + passin + " -nodes -out out.pem");
    scratch.must("openssl x509 -in out.pem -noout -subject");
    EXPECT_NE(scratch.last_output.find("CN = Signer"), std::string::npos) << scratch.last_output;
    scratch.must(
        "openssl pkey -in out.pem -pubout -out pub.pem && openssl x509 -in signer.pem -pubkey -noout "
        "-out certpub.pem && cmp pub.pem certpub.pem");
    scratch.must("openssl pkcs12 -in ours.p12" + passin + " -info -noout");
    EXPECT_NE(scratch.last_output.find("MAC: sha256, Iteration 2048"), std::string::npos) << scratch.last_output;
    EXPECT_NE(
        scratch.last_output.find("Shrouded Keybag: PBES2, PBKDF2, AES-256-CBC, Iteration 2048, PRF hmacWithSHA256"),
        std::string::npos);
  }
}

TEST_F(Pkcs12Files, WrittenAttributeOrderAndBags) {
  scratch.must("openssl pkcs12 -export -inkey signer.key -in signer.pem -passout pass:pw -out src.p12");
  auto source = read("src.p12", "pw");
  ASSERT_TRUE(source);
  // The key bag's attribute SET, found by walking the written file.
  auto first_attribute = [&](const std::optional<std::string>& name) -> std::string {
    const Bytes file = *write_digital_id(DigitalId{source->key, source->certificate, {}, name}, "pw");
    auto pfx = read_single_element(file, false)->children();
    auto auth_safe = (*pfx)[1].children();
    auto octets = read_single_element((*auth_safe)[1].content, false);
    auto content_infos = read_single_element(octets->content, false)->children();
    auto key_info = (*content_infos)[1].children();
    auto safe = read_single_element(read_single_element((*key_info)[1].content, false)->content, false);
    auto bag = safe->children()->front().children();
    EXPECT_EQ(bag->size(), 3u);
    auto attributes = (*bag)[2].children();
    EXPECT_EQ(attributes->size(), name ? 2u : 1u);
    return *attributes->front().children()->front().oid_text();
  };
  EXPECT_EQ(first_attribute(std::nullopt), "1.2.840.113549.1.9.21");
  EXPECT_EQ(first_attribute("0123456789"), "1.2.840.113549.1.9.20");
  EXPECT_EQ(first_attribute("0123456789A"), "1.2.840.113549.1.9.21");

  // Signer first with attributes, chain certificates after it in order and without.
  const Bytes file = *write_digital_id(DigitalId{source->key, source->certificate, {ca, signer}, "n"}, "pw");
  auto bags = read_pkcs12_bags(file, "pw");
  ASSERT_TRUE(bags);
  ASSERT_EQ(bags->size(), 4u);
  EXPECT_EQ(to_bytes((*bags)[0].data), signer.der);
  EXPECT_TRUE((*bags)[0].local_key_id);
  EXPECT_EQ((*bags)[0].local_key_id, compute_digest(DigestAlgorithm::Sha1, signer.der));
  EXPECT_EQ(to_bytes((*bags)[1].data), ca.der);
  EXPECT_FALSE((*bags)[1].local_key_id);
  EXPECT_FALSE((*bags)[2].friendly_name);
  EXPECT_EQ((*bags)[3].kind, BagKind::Key);
  EXPECT_EQ((*bags)[3].friendly_name, "n");
  // The same certificate twice becomes the signer once and a chain member once.
  auto twice = read_digital_id(file, "pw");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->chain.size(), 2u);

  // A store key has nothing to export.
  DigitalId store{source->key, source->certificate, {}, std::nullopt};
  store.key.encoding.clear();
  EXPECT_EQ(write_digital_id(store, "pw").error().fmt(), "not supported: exporting a key the certificate store holds");
}

}  // namespace
}  // namespace quirelet::sign
