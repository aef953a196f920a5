/*
 * Checks the digests, RC4, AES-CBC and SipHash that the key derivation rests on. Fixed vectors
 * cover the standard results, while further cases pin the choices of these wrappers: how keys of
 * odd sizes are fitted, how partial blocks are filled, and how damaged padding or truncated data
 * is tolerated on decryption. SipHash has no fixed vectors and is compared with OpenSSL's
 * implementation over many lengths.
 */
#include "quirelet/crypt/primitives.hpp"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <string_view>

#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::crypt {
namespace {

using testing::bytes;
using testing::from_hex;
using testing::to_hex;

TEST(Digests, KnownAnswers) {
  EXPECT_EQ(to_hex(md5(bytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(to_hex(sha256(bytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(to_hex(sha384(bytes("abc"))),
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  EXPECT_EQ(to_hex(sha512(bytes("abc"))),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d442364"
            "3ce80e2a9ac94fa54ca49f");
}

TEST(Rc4, KnownAnswers) {
  struct Case {
    std::string_view name, key, plain, cipher_hex;
  };
  // An empty key passes data through unchanged, where a key schedule indexing by i modulo the key
  // size would divide by zero.
  const Case cases[] = {
      {"Key/Plaintext", "Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki/pedia", "Wiki", "pedia", "1021bf0420"},
      {"Secret/Attack at dawn", "Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
      {"empty key leaves data unchanged", "", "abc", "616263"},
      {"empty data", "Key", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cipher = rc4(bytes(c.key), bytes(c.plain));
    EXPECT_EQ(to_hex(cipher), c.cipher_hex);
    EXPECT_EQ(testing::text_of(rc4(bytes(c.key), cipher)), c.plain);  // the same call decrypts
  }
}

TEST(Aes, CbcKnownAnswersWithoutPadding) {
  // NIST SP 800-38A, F.2.1 and F.2.5, first two blocks.
  const auto iv = from_hex("000102030405060708090a0b0c0d0e0f");
  const auto plain = from_hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  struct Case {
    std::string_view name, key_hex, cipher_hex;
  };
  // Two blocks are needed to see the chaining: the second cipher block depends on the first, so a
  // mode that encrypted each block alone would match only if the vector were also misapplied.
  const Case cases[] = {
      {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
      {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = from_hex(c.key_hex);
    EXPECT_EQ(to_hex(aes_cbc_encrypt(key, iv, plain, Padding::None)), c.cipher_hex);
    EXPECT_EQ(aes_cbc_decrypt(key, iv, from_hex(c.cipher_hex), Padding::None), plain);
  }
}

TEST(Aes, KeySizeAndPaddingRules) {
  const auto iv = from_hex("00112233445566778899aabbccddeeff");
  // Equals key10 followed by six zero bytes, which is what the completed short key has to become.
  const auto key16 = from_hex("0102030405060708090a000000000000");
  const auto key10 = from_hex("0102030405060708090a");
  const auto key40 = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f2021222324252627");
  const auto plain = bytes("sixteen bytes!!!");

  // A 10-byte key is completed with zeros; a key longer than 32 bytes uses its first 32.
  EXPECT_EQ(aes_cbc_encrypt(key10, iv, plain, Padding::None), aes_cbc_encrypt(key16, iv, plain, Padding::None));
  EXPECT_EQ(aes_cbc_encrypt(key40, iv, plain, Padding::None),
            aes_cbc_encrypt(std::span(key40).first(32), iv, plain, Padding::None));

  struct Case {
    std::string_view name, plain;
    std::size_t padded_size;
  };
  // PKCS#7 adds between 1 and 16 bytes, so 16 bytes of text grow to 32 while 3 bytes grow to 16.
  // The extra block lets decryption tell padding from text.
  const Case cases[] = {
      {"empty gets a whole block of padding", "", 16},
      {"a whole block gets another block", "sixteen bytes!!!", 32},
      {"a partial block is completed", "abc", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes cipher = aes_cbc_encrypt(key16, iv, bytes(c.plain), Padding::Pkcs7);
    EXPECT_EQ(cipher.size(), c.padded_size);
    EXPECT_EQ(testing::text_of(aes_cbc_decrypt(key16, iv, cipher, Padding::Pkcs7)), c.plain);
  }

  // Without padding a partial block is completed with zero bytes.
  const Bytes zero_filled =
      aes_cbc_decrypt(key16, iv, aes_cbc_encrypt(key16, iv, bytes("abc"), Padding::None), Padding::None);
  // The 3 bytes of text come back with 13 zeros. The original length is not recorded, so a caller
  // using Padding::None must know it.
  EXPECT_EQ(zero_filled, from_hex("61626300000000000000000000000000"));
}

TEST(Aes, TolerantDecryption) {
  const auto key = from_hex("000102030405060708090a0b0c0d0e0f");
  const auto iv = from_hex("0f0e0d0c0b0a09080706050403020100");
  // Encrypting without padding lets each case choose the final bytes itself, including endings
  // that a padding encryptor would not produce. The hex must describe whole blocks, or zeros would
  // be added.
  auto encrypt_raw = [&](std::string_view hex) { return aes_cbc_encrypt(key, iv, from_hex(hex), Padding::None); };
  struct Case {
    std::string_view name, plain_hex, want_hex;
  };
  // Padding is removed only if its last byte n is 1 to 16 and the last n bytes all equal n. 0x11
  // is 17 and out of range; the ending 40 03 03 claims three bytes but the first differs. Such
  // data is returned whole, not reported as an error.
  const Case cases[] = {
      {"valid padding removed", "41424344454647484907070707070707", "414243444546474849"},
      {"last byte above 16 kept", "41424344454647484940404040404011", "41424344454647484940404040404011"},
      {"last byte zero kept", "41424344454647484940404040404000", "41424344454647484940404040404000"},
      {"mismatched padding kept", "41424344454647484940404040400303", "41424344454647484940404040400303"},
      {"full block of padding removed", "10101010101010101010101010101010", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_hex(aes_cbc_decrypt(key, iv, encrypt_raw(c.plain_hex), Padding::Pkcs7)), c.want_hex);
  }
  // A trailing partial block is left out rather than refused.
  Bytes cipher = encrypt_raw("41424344454647484907070707070707");
  // Makes 17 bytes: the first 16 are decrypted and unpadded as before, and the odd byte is
  // dropped. Two bytes alone hold no block and give empty output.
  cipher.push_back(0x55);
  EXPECT_EQ(to_hex(aes_cbc_decrypt(key, iv, cipher, Padding::Pkcs7)), "414243444546474849");
  EXPECT_TRUE(aes_cbc_decrypt(key, iv, from_hex("0102"), Padding::Pkcs7).empty());
}

// OpenSSL's SipHash with one compression and three finalisation rounds is the reference.
std::uint64_t openssl_siphash13(std::uint64_t k0, std::uint64_t k1, ByteView data) {
  // SipHash reads its 16-byte key as two little-endian words, so k0 fills bytes 0 to 7 and k1
  // bytes 8 to 15, low byte first.
  std::uint8_t key[16];
  for (int i = 0; i < 8; ++i) {
    key[i] = static_cast<std::uint8_t>(k0 >> (8 * i));
    key[8 + i] = static_cast<std::uint8_t>(k1 >> (8 * i));
  }
  std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr), EVP_MAC_free);
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(mac.get()), EVP_MAC_CTX_free);
  // The parameters hold pointers to these locals, which must stay alive until EVP_MAC_init has
  // read them. Without them OpenSSL would use its defaults of 2 and 4 rounds.
  unsigned int c_rounds = 1, d_rounds = 3;
  // Asks for the 8-byte result; OpenSSL's default is 16 bytes, which is a different hash and not
  // an extension of this one.
  std::size_t size = 8;
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
                               OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
                               OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds), OSSL_PARAM_END};
  EXPECT_EQ(EVP_MAC_init(ctx.get(), key, sizeof key, params), 1);
  EXPECT_EQ(EVP_MAC_update(ctx.get(), data.data(), data.size()), 1);
  std::uint8_t out[8] = {};
  std::size_t written = 0;
  EXPECT_EQ(EVP_MAC_final(ctx.get(), out, &written, sizeof out), 1);
  EXPECT_EQ(written, 8u);
  std::uint64_t value = 0;
  // The tag is written low byte first, so out[0] becomes the lowest 8 bits.
  for (int i = 0; i < 8; ++i) value |= std::uint64_t{out[i]} << (8 * i);
  return value;
}

TEST(SipHash13, MatchesOpenSsl) {
  Bytes data;
  // Seventy bytes let the loop below reach every remainder modulo SipHash's 8-byte word, with zero
  // to eight whole words before it. The values wrap at 256: i = 7 gives 270, stored as 14.
  for (int i = 0; i < 70; ++i) data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  const std::pair<std::uint64_t, std::uint64_t> keys[] = {
      {0, 0}, {0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL}, {~0ULL, 0x8000000000000001ULL}};
  for (const auto& [k0, k1] : keys) {
    for (std::size_t size = 0; size <= data.size(); ++size) {
      SCOPED_TRACE(::testing::Message() << "key " << k0 << "/" << k1 << ", " << size << " bytes");
      const ByteView input = ByteView(data).first(size);
      // ASSERT stops at the first mismatch, as one fault would otherwise repeat over 3 keys times
      // 71 lengths.
      ASSERT_EQ(siphash13(k0, k1, input), openssl_siphash13(k0, k1, input));
    }
  }
}

}  // namespace
}  // namespace quirelet::crypt
