/*
 * Follows the encryption of one object through its three steps: picking the method from the
 * dictionary, deriving the object's key from the file key, and transforming the data. Expected
 * keys and vectors are rebuilt here from md5 and sha256, so a change in the hashed byte order
 * shows up even where encrypting and decrypting still agree.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/security_handler.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::crypt {
namespace {

using testing::bytes;
using testing::from_hex;
using testing::text_of;

TEST(CryptMethodFor, ChoosesTheFilter) {
  EncryptionDict v2;
  v2.v = 2;
  v2.stm_f = "StdCF";
  v2.crypt_filters = {{"StdCF", CryptMethod::AesV2}};
  EncryptionDict v4;
  v4.v = 4;
  v4.stm_f = "StdCF";
  v4.str_f = "StrCF";
  // StdCF is listed twice with different methods so that a lookup taking the last entry would
  // return None and fail the stream case.
  v4.crypt_filters = {{"StdCF", CryptMethod::AesV2}, {"StrCF", CryptMethod::Rc4}, {"StdCF", CryptMethod::None}};
  EncryptionDict v4_eff = v4;
  v4_eff.eff = "StrCF";
  EncryptionDict v4_missing = v4;
  v4_missing.stm_f = "Nowhere";
  EncryptionDict v4_empty = v4;
  v4_empty.stm_f.clear();

  struct Case {
    std::string_view name;
    const EncryptionDict& dict;
    CryptSelector selector;
    CryptMethod want;
  };
  // The v2 dictionary names an AES filter that must be ignored, even when the selector asks for
  // Identity. From /V 4 on, a name that resolves to no entry means no encryption, not an error.
  // Rows hold references, so the dictionaries above must outlive the table.
  const Case cases[] = {
      {"below /V 4 every string is RC4", v2, CryptSelector::strings(), CryptMethod::Rc4},
      {"below /V 4 every stream is RC4", v2, CryptSelector::named("Identity"), CryptMethod::Rc4},
      {"strings follow /StrF", v4, CryptSelector::strings(), CryptMethod::Rc4},
      {"streams follow /StmF, first entry wins", v4, CryptSelector::streams(), CryptMethod::AesV2},
      {"embedded files without /EFF follow /StmF", v4, CryptSelector::embedded_files(), CryptMethod::AesV2},
      {"embedded files follow /EFF", v4_eff, CryptSelector::embedded_files(), CryptMethod::Rc4},
      {"Identity", v4, CryptSelector::named("Identity"), CryptMethod::None},
      {"explicit name", v4, CryptSelector::named("StrCF"), CryptMethod::Rc4},
      {"name missing from /CF", v4_missing, CryptSelector::streams(), CryptMethod::None},
      {"empty name", v4_empty, CryptSelector::streams(), CryptMethod::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(crypt_method_for(c.dict, c.selector), c.want);
  }
}

TEST(ObjectKey, SaltedDigestOfFileKeyAndObject) {
  const auto file_key = from_hex("0102030405");
  // Number 0x0A0B0C0D keeps its three low bytes; generation 0x0102 both bytes.
  Bytes material = file_key;
  // Both values go in low byte first: 0x0A0B0C0D becomes 0D 0C 0B, losing 0A, and 0x0102 becomes
  // 02 01.
  material.insert(material.end(), {0x0D, 0x0C, 0x0B, 0x02, 0x01});
  const auto rc4_digest = md5(material);
  // The AES key hashes the same bytes plus this suffix, so RC4 and AES keys for one object differ.
  material.insert(material.end(), {'s', 'A', 'l', 'T'});
  const auto aes_digest = md5(material);
  // The key is the file key's size plus 5, up to 16 bytes: 5 gives 10, while 12 and 16 would give
  // 17 and 21 and stop at 16.
  EXPECT_EQ(object_key(file_key, CryptMethod::Rc4, 0x0A0B0C0D, 0x0102),
            Bytes(rc4_digest.begin(), rc4_digest.begin() + 10));
  EXPECT_EQ(object_key(file_key, CryptMethod::AesV2, 0x0A0B0C0D, 0x0102),
            Bytes(aes_digest.begin(), aes_digest.begin() + 10));
  EXPECT_EQ(object_key(Bytes(16, 1), CryptMethod::Rc4, 1, 0).size(), 16u);
  EXPECT_EQ(object_key(Bytes(12, 1), CryptMethod::Rc4, 1, 0).size(), 16u);
  // AES-256 uses the file key itself for every object, with no digest.
  EXPECT_EQ(object_key(Bytes(32, 9), CryptMethod::AesV3, 1, 0), Bytes(32, 9));
}

TEST(CryptData, RoundTripsAndTolerates) {
  const Bytes key16(16, 0x42);
  const Bytes key32(32, 0x24);
  const auto plain = bytes("The quick brown fox jumps over the lazy dog");
  struct Case {
    std::string_view name;
    const Bytes& key;
    CryptMethod method;
  };
  const Case cases[] = {{"none", key16, CryptMethod::None},
                        {"RC4", key16, CryptMethod::Rc4},
                        {"AES-128", key16, CryptMethod::AesV2},
                        {"AES-256", key32, CryptMethod::AesV3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cipher = crypt_data(c.key, c.method, 12, 0, plain, CryptDirection::Encrypt);
    EXPECT_EQ(text_of(crypt_data(c.key, c.method, 12, 0, cipher, CryptDirection::Decrypt)), text_of(plain));
    EXPECT_EQ(crypt_data(c.key, c.method, 12, 0, plain, CryptDirection::Encrypt), cipher);  // deterministic
    if (c.method != CryptMethod::None) {
      EXPECT_NE(text_of(cipher), text_of(plain));
      // Another generation changes the output for each cipher: RC4 and AES-128 through the object
      // key, and AES-256, whose key stays the same, through the vector derived from the object.
      EXPECT_NE(crypt_data(c.key, c.method, 12, 1, plain, CryptDirection::Encrypt), cipher);
    }
  }

  // AES data too short for a vector, or just the vector, decrypt to nothing.
  EXPECT_TRUE(crypt_data(key16, CryptMethod::AesV2, 1, 0, Bytes(15, 1), CryptDirection::Decrypt).empty());
  EXPECT_TRUE(crypt_data(key16, CryptMethod::AesV2, 1, 0, Bytes(16, 1), CryptDirection::Decrypt).empty());
  // The vector opens the encrypted data: SHA-256 of key, object and plaintext.
  const Bytes cipher = crypt_data(key32, CryptMethod::AesV3, 5, 2, plain, CryptDirection::Encrypt);
  Bytes material = key32;
  // Object number 5 and generation 2, low byte first, in six bytes against the five that
  // object_key hashes.
  material.insert(material.end(), {5, 0, 0, 0, 2, 0});
  material.insert(material.end(), plain.begin(), plain.end());
  const auto digest = sha256(material);
  EXPECT_TRUE(std::equal(digest.begin(), digest.begin() + 16, cipher.begin()));
  // The 43-byte text is padded to 48 and follows the 16-byte vector.
  EXPECT_EQ(cipher.size(), 16u + 48u);
}

}  // namespace
}  // namespace quirelet::crypt
