/*
 * Checks that keys can be parsed, generated and used to sign, using published vectors, hand-built
 * DER and the openssl command line. EC test keys go from ec_pkcs8 through parse_private_key to
 * sign_digest; the result is split by r_and_s for comparison and also passed to
 * verify_signature_value. Generated keys and RSA signatures are written to a scratch directory,
 * where openssl has to accept them. The error cases compare exact message texts, so rewording a
 * message in the library means changing it here too.
 */
#include <gtest/gtest.h>

#include "oracle.hpp"
#include "quirelet/sign/private_key.hpp"
#include "quirelet/sign/verify.hpp"

namespace quirelet::sign {
namespace {

using test::hex;

// Wraps a raw scalar as an unencrypted PrivateKeyInfo. The curve is named in the outer algorithm
// identifier alone, and no public key is included, so the parser must derive it from the scalar.
// The scalar's length is written as given, which lets ParseRules pass values that are too short or
// too long.
Bytes ec_pkcs8(std::string_view curve_oid, ByteView scalar) {
  const Bytes ec = der_sequence({der_unsigned_integer(hex("01")), der_element(0x04, scalar)});
  return der_sequence({der_unsigned_integer(hex("00")),
                       der_algorithm_identifier("1.2.840.10045.2.1", ByteView(der_oid(curve_oid))),
                       der_element(0x04, ec)});
}

// Splits the fixed-width form of a DER signature into its halves. With size 32,
// read_ecdsa_signature yields 64 bytes: r is bytes 0 to 31 and s is bytes 32 to 63. An encoding
// that reads with any note fails the test.
std::pair<Bytes, Bytes> r_and_s(ByteView der_signature, std::size_t size) {
  Notes notes;
  const auto rs = read_ecdsa_signature(der_signature, size, notes);
  EXPECT_TRUE(rs);
  EXPECT_TRUE(notes.empty());
  return {Bytes(rs->begin(), rs->begin() + static_cast<std::ptrdiff_t>(size)),
          Bytes(rs->begin() + static_cast<std::ptrdiff_t>(size), rs->end())};
}

// RFC 6979 appendix A.2.5 (P-256) and A.2.6 (P-384), messages "sample" and "test".
TEST(Rfc6979, DeterministicEcdsaVectors) {
  struct Case {
    const char* curve;
    const char* key;
    DigestAlgorithm digest;
    const char* message;
    const char* r;
    const char* s;
  };
  const char* p256 = "C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721";
  const char* p384 = "6B9D3DAD2E1B8C1C05B19875B6659F4DE23C3B667BF297BA9AA47740787137D896D5724E4C70A825F872C9EA60D2EDF5";
  const Case cases[] = {
      {"1.2.840.10045.3.1.7", p256, DigestAlgorithm::Sha256, "sample",
       "EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716",
       "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8"},
      {"1.2.840.10045.3.1.7", p256, DigestAlgorithm::Sha256, "test",
       "F1ABB023518351CD71D881567B1EA663ED3EFCF6C5132B354F28D3B0B7D38367",
       "019F4113742A2B14BD25926B49C649155F267E60D3814B4C0CC84250E46F0083"},
      {"1.3.132.0.34", p384, DigestAlgorithm::Sha384, "sample",
       "94EDBB92A5ECB8AAD4736E56C691916B3F88140666CE9FA73D64C4EA95AD133C81A648152E44ACF96E36DD1E80FABE46",
       "99EF4AEB15F178CEA1FE40DB2603138F130E740A19624526203B6351D0A3A94FA329C145786E679E7B82C71A38628AC8"},
      {"1.3.132.0.34", p384, DigestAlgorithm::Sha384, "test",
       "8203B63D3C853E8D77227FB377BCF7B7B772E97892A80F36AB775D509D7A5FEB0542A7F0812998DA8F1DD3CA3CF023DB",
       "DDD0760448D42D8A43AF45AF836FCE4DE8BE06B485E9B61B827C2F13173923E06A739F040649A667BF3B828246BAA5A5"},
  };
  for (const Case& c : cases) {
    auto key = parse_private_key(ec_pkcs8(c.curve, hex(c.key)));
    ASSERT_TRUE(key) << key.error().fmt();
    // The message itself is passed, not its hash: sign_digest hashes it with c.digest.
    // verify_signature_value below differs, as it takes the digest already computed.
    auto signature = sign_digest(*key, c.digest, test::view(c.message));
    ASSERT_TRUE(signature);
    // Half the number of hex digits gives the component width: 64 digits make 32 bytes for P-256,
    // 96 make 48 for P-384.
    const std::size_t size = hex(c.key).size();
    const auto [r, s] = r_and_s(*signature, size);
    EXPECT_EQ(r, hex(c.r)) << c.message;
    EXPECT_EQ(s, hex(c.s)) << c.message;
    EXPECT_EQ(sign_digest(*key, c.digest, test::view(c.message)), signature);  // deterministic
    Notes notes;
    const Bytes digest = compute_digest(c.digest, test::view(c.message));
    const SignatureAlgorithm ecdsa{SignatureScheme::Ecdsa, c.digest, std::nullopt, DigestAlgorithm::Sha1};
    // The public key was derived from the scalar, so a wrong derivation fails here even when r and
    // s match the vectors.
    EXPECT_EQ(verify_signature_value(key->public_key, ecdsa, c.digest, digest, *signature, notes), true);
  }
}

TEST(Rfc6979, NonceHashFollowsTheCurve) {
  auto key = parse_private_key(
      ec_pkcs8("1.2.840.10045.3.1.7", hex("C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721")));
  ASSERT_TRUE(key);
  // RFC 6979's SHA-512 example uses HMAC-SHA-512 for the nonce; ours stays on HMAC-SHA-256.
  auto signature = sign_digest(*key, DigestAlgorithm::Sha512, test::view("sample"));
  const auto [r, s] = r_and_s(*signature, 32);
  // r depends on the nonce and the curve, not directly on the message hash, so an r that differs
  // from the RFC value shows that another nonce was used.
  EXPECT_NE(r, hex("8496A60B5E9B47C825488827E0495B0E3FA109EC4568FD3F8D1097678EB97F00"));
  Notes notes;
  const Bytes digest = compute_digest(DigestAlgorithm::Sha512, test::view("sample"));
  const SignatureAlgorithm ecdsa{SignatureScheme::Ecdsa, DigestAlgorithm::Sha512, std::nullopt, DigestAlgorithm::Sha1};
  // The verifier needs no knowledge of how the nonce was chosen, so the signature must still be
  // valid over the SHA-512 digest.
  EXPECT_EQ(verify_signature_value(key->public_key, ecdsa, DigestAlgorithm::Sha512, digest, *signature, notes), true);
}

TEST(SigningKeys, ParseRules) {
  struct Case {
    Bytes der;
    std::string text;
  };
  // A valid scalar lies between 1 and the group order minus 1, so the order itself is the first
  // value too large. Together with the all-zero scalar it tests both ends of the range.
  const Bytes p256_order = hex("FFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551");
  const Case cases[] = {
      {ec_pkcs8("1.2.840.10045.3.1.7", Bytes(23, 1)), "P-256 key"},
      {ec_pkcs8("1.2.840.10045.3.1.7", Bytes(33, 1)), "P-256 key"},
      {ec_pkcs8("1.2.840.10045.3.1.7", Bytes(32, 0)), "P-256 key"},
      {ec_pkcs8("1.2.840.10045.3.1.7", p256_order), "P-256 key"},
      {ec_pkcs8("1.3.132.0.10", Bytes(32, 1)), "elliptic curve 1.3.132.0.10"},
      {ec_pkcs8("1.3.132.0.35", Bytes(66, 1)), "elliptic curve 1.3.132.0.35"},
      {der_sequence({der_unsigned_integer(hex("00")), der_algorithm_identifier("1.3.101.112", std::nullopt),
                     der_element(0x04, der_element(0x04, Bytes(32, 1)))}),
       "private key algorithm 1.3.101.112"},
      {der_sequence({der_unsigned_integer(hex("00")), der_algorithm_identifier("1.3.101.112", std::nullopt)}),
       "PrivateKeyInfo"},
  };
  for (const Case& c : cases) {
    auto key = parse_private_key(c.der);
    ASSERT_FALSE(key);
    // text() leaves out the category prefix that fmt() adds, such as "not supported: ", so these
    // cases fix the message but not the category.
    EXPECT_EQ(key.error().text(), c.text);
  }
  // Without the extra byte this key would parse, so the refusal can come from nothing but the
  // trailing zero.
  Bytes trailing = ec_pkcs8("1.2.840.10045.3.1.7", Bytes(32, 1));
  trailing.push_back(0);
  EXPECT_EQ(parse_private_key(trailing).error().text(), "trailing bytes after DER element");
  // A 31-byte value is the same key as its 32-byte form.
  Bytes full(32, 7);
  full[0] = 0;
  auto short_form = parse_private_key(ec_pkcs8("1.2.840.10045.3.1.7", Bytes(full.begin() + 1, full.end())));
  auto long_form = parse_private_key(ec_pkcs8("1.2.840.10045.3.1.7", full));
  ASSERT_TRUE(short_form && long_form);
  EXPECT_EQ(short_form->public_key, long_form->public_key);
  // The curve may come from the ECPrivateKey's [0] parameters.
  const Bytes ec = der_sequence(
      {der_unsigned_integer(hex("01")), der_element(0x04, full), der_element(0xA0, der_oid("1.2.840.10045.3.1.7"))});
  // The outer identifier has no parameters here, so the curve can be found solely inside the
  // ECPrivateKey.
  const Bytes no_params =
      der_sequence({der_unsigned_integer(hex("00")), der_algorithm_identifier("1.2.840.10045.2.1", std::nullopt),
                    der_element(0x04, ec)});
  auto from_params = parse_private_key(no_params);
  ASSERT_TRUE(from_params);
  EXPECT_EQ(from_params->public_key, long_form->public_key);
  // The key must keep the input bytes exactly. Re-encoding it in a normal form, with the curve in
  // the outer identifier, would fail this comparison.
  EXPECT_EQ(Bytes(from_params->encoding.begin(), from_params->encoding.end()), no_params);
}

TEST(SigningKeys, RsaSizesFromOpenssl) {
  test::Scratch scratch;
  struct Case {
    int bits;
    const char* error;
  };
  // A null error marks the size that must be accepted. Both rounds use the same file names, so the
  // second replaces the first round's key.
  for (const Case& c : {Case{1024, "RSA private key: TooSmall"}, Case{2048, nullptr}}) {
    scratch.must("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(c.bits) +
                 " -out k.pem && openssl pkcs8 -topk8 -nocrypt -in k.pem -outform DER -out k.der");
    auto key = parse_private_key(scratch.read("k.der"));
    if (c.error) {
      ASSERT_FALSE(key);
      EXPECT_EQ(key.error().text(), c.error);
    } else {
      ASSERT_TRUE(key) << key.error().fmt();
      // 2048 bits are 256 bytes. The DER INTEGER holds 257, because a leading 00 keeps the number
      // positive; the stored modulus must not include that byte.
      EXPECT_EQ(key->public_key.get<KeyAlgorithm::Rsa>()->modulus.size(), 256u);
      auto signature = sign_digest(*key, DigestAlgorithm::Sha256, test::view("data"));
      ASSERT_TRUE(signature);
      EXPECT_EQ(signature->size(), 256u);
      // openssl checks our signature with the public key of the same file.
      scratch.write("data", test::view("data"));
      scratch.write("sig", *signature);
      scratch.must(
          "openssl pkey -inform DER -in k.der -pubout -out pub.pem && "
          "openssl dgst -sha256 -verify pub.pem -signature sig data");
    }
  }
}

TEST(KeyGeneration, KeysOpensslAccepts) {
  test::Scratch scratch;
  auto p256 = generate_p256_key();
  ASSERT_TRUE(p256);
  // The header 30 81 87 takes 3 bytes and announces 0x87 = 135 more: 3 for the version, 21 for the
  // algorithm and 111 for the key. That total needs a scalar padded to 32 bytes and the
  // uncompressed public key, so the size is the same for each generated key.
  EXPECT_EQ(p256->encoding.size(), 138u);
  EXPECT_EQ(Bytes(p256->encoding.begin(), p256->encoding.begin() + 17),
            hex("30 81 87 02 01 00 30 13 06 07 2A 86 48 CE 3D 02 01"));
  scratch.write("p256.der", p256->encoding);
  scratch.must("openssl pkey -inform DER -in p256.der -check -noout");
  EXPECT_EQ(parse_private_key(p256->encoding)->public_key, p256->public_key);
  // A second key must differ, which would fail if the generator produced a fixed scalar.
  EXPECT_NE(generate_p256_key()->public_key, p256->public_key);

  auto rsa = generate_rsa_key(3072);
  ASSERT_TRUE(rsa);
  EXPECT_EQ(rsa->public_key.get<KeyAlgorithm::Rsa>()->modulus.size(), 384u);
  EXPECT_EQ(rsa->public_key.get<KeyAlgorithm::Rsa>()->exponent, hex("01 00 01"));
  // An RSA signature is as long as the modulus, 3072 / 8 = 384 bytes, whatever the digest.
  EXPECT_EQ(sign_digest(*rsa, DigestAlgorithm::Sha384, test::view("x"))->size(), 384u);
  scratch.write("rsa.der", rsa->encoding);
  scratch.must("openssl pkey -inform DER -in rsa.der -check -noout");

  // Sizes on both sides of the accepted 3072 bits are refused before a key is returned.
  EXPECT_EQ(generate_rsa_key(1024).error().fmt(), "not supported: 1024-bit RSA keys");
  EXPECT_EQ(generate_rsa_key(8192).error().text(), "8192-bit RSA keys");
  EXPECT_NE(*random_16_bytes(), *random_16_bytes());
}

TEST(Signing, RefusesWeakDigestsAndNamesAlgorithms) {
  auto key = generate_p256_key();
  ASSERT_TRUE(key);
  EXPECT_EQ(sign_digest(*key, DigestAlgorithm::Sha1, test::view("x")).error().fmt(),
            "not supported: SHA-1 for new signatures");
  // 0x0A = 10 bytes hold the OID alone, since ECDSA identifiers carry no parameters. The RSA form
  // below has 0x0D = 13: an 11-byte OID element and the 2-byte NULL 05 00.
  EXPECT_EQ(signature_algorithm_identifier(*key, DigestAlgorithm::Sha256), hex("30 0A 06 08 2A 86 48 CE 3D 04 03 02"));
  SigningKey rsa_named = *key;
  // Replacing the public key is enough to change the result, because the identifier is chosen from
  // its type. The empty Rsa value shows that no modulus is needed for this.
  rsa_named.public_key = KeyAlgorithm{KeyAlgorithm::Rsa{}};
  EXPECT_EQ(signature_algorithm_identifier(rsa_named, DigestAlgorithm::Sha384),
            hex("30 0D 06 09 2A 86 48 86 F7 0D 01 01 0C 05 00"));
}

}  // namespace
}  // namespace quirelet::sign
