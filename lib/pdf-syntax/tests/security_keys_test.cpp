// Key derivation, password hashes, the AES primitives and per-object decryption, against
// published test vectors and values computed independently of this code.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/crypt/security_handler.hpp"
#include "quirelet/pdf-syntax/aes.hpp"
#include "quirelet/pdf-syntax/security.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::from_hex;
using testing::to_hex;
using Bytes = std::vector<std::uint8_t>;

// 48 bytes 0x40, 0x41, ...: longer than the 32 bytes /O has before revision 5.
Bytes sample_o() {
  Bytes o(48);
  for (std::size_t i = 0; i < o.size(); ++i) o[i] = static_cast<std::uint8_t>(0x40 + i);
  return o;
}
Bytes sample_id() {
  Bytes id(16);
  for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i);
  return id;
}

TEST(ComputeFileKey, MatchesIndependentlyComputedKeys) {
  const Bytes o = sample_o();
  const Bytes id = sample_id();
  const std::span<const std::uint8_t> o32 = std::span(o).first(32);
  const std::string forty(40, 'x');
  struct Case {
    std::string_view name;
    std::string_view password;
    bool encrypt_metadata;
    std::uint8_t revision;
    std::uint16_t key_length;
    std::span<const std::uint8_t> o;
    std::int32_t p;
    std::span<const std::uint8_t> id;
    std::string_view want;
  };
  const Case cases[] = {
      {"revision 2, one MD5", "user", true, 2, 5, o32, -4, id, "ddb535a87d"},
      {"revision 3 takes /O whole and a 7-byte key", "user", true, 3, 7, o, -3904, id, "92cbe352680bed"},
      {"revision 4 with metadata encrypted", "", true, 4, 16, o32, -4, id, "a4fa80c351a829a7bbfc90ba111f75da"},
      {"revision 4 with metadata clear adds FF FF FF FF", "", false, 4, 16, o32, -4, id,
       "914c6b6214ce1313e4b295200dcb296b"},
      {"revision 3 ignores the marker", "", false, 3, 16, o32, -4, id, "a4fa80c351a829a7bbfc90ba111f75da"},
      {"40-byte password counts its first 32 bytes",
       forty,
       true,
       3,
       16,
       o32,
       0x7fffffff,
       {},
       "2ca29491ceb547e0a66d7425f01096b2"},
      {"its 32-byte prefix gives the same key",
       std::string_view(forty).substr(0, 32),
       true,
       3,
       16,
       o32,
       0x7fffffff,
       {},
       "2ca29491ceb547e0a66d7425f01096b2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_hex(compute_file_key(bytes(c.password), c.encrypt_metadata, c.revision, c.key_length, c.o, c.p, c.id)),
              c.want);
  }
}

TEST(ComputePasswordHash, MatchesIndependentlyComputedHashes) {
  const Bytes o = sample_o();
  const std::span<const std::uint8_t, 48> user_key = std::span(o).first<48>();
  const auto salt = bytes("saltsalt").first<8>();
  struct Case {
    std::string_view name;
    std::uint8_t revision;
    bool with_user_key;
    std::string_view want;
  };
  const Case cases[] = {
      {"revision 5 with user key", 5, true, "ec38fd7925cc37cfa5a23fe6385c5e09e09a56faaa8ece0fc6cbf66dab6a5590"},
      {"revision 5 without", 5, false, "60583585680d53af1f3b76d9ef8156bcc9393a3e7ffc6a548273921886b2f4a9"},
      {"revision 6 with user key", 6, true, "fdf0ba7392749a2bf1348ca76755a1d24553bc2bf0d840e1a822cbbd6f667411"},
      {"revision 6 without", 6, false, "ed6b6720996e36d88a593244323735a7aae3ff2e55fc39b7219e38101c0d11c5"},
      {"revisions after 6 iterate too", 7, false, "ed6b6720996e36d88a593244323735a7aae3ff2e55fc39b7219e38101c0d11c5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto key = c.with_user_key ? std::optional(user_key) : std::nullopt;
    EXPECT_EQ(to_hex(compute_password_hash(bytes("pw"), salt, key, c.revision)), c.want);
  }
}

TEST(ComputePasswordHash, CountsAtMost127PasswordBytes) {
  const auto salt = bytes("saltsalt").first<8>();
  const std::string long_password(200, 'p');
  const auto whole = compute_password_hash(bytes(long_password), salt, std::nullopt, 6);
  EXPECT_EQ(whole, compute_password_hash(bytes(long_password).first(127), salt, std::nullopt, 6));
  EXPECT_NE(whole, compute_password_hash(bytes(long_password).first(126), salt, std::nullopt, 6));
}

TEST(CheckUserPassword, ComparesTheRightPartOfU) {
  const Bytes id = sample_id();
  const Bytes key = from_hex("0123456789abcdef0123456789abcdef");
  // The object layer builds /U for new files; its value is the reference here.
  const auto r2 = crypt::compute_user_value(2, id, std::span(key).first(5));
  const auto r3 = crypt::compute_user_value(3, id, key);
  const auto with = [](const auto& value, std::size_t size, std::uint8_t filler) {
    Bytes u(value.begin(), value.end());
    u.resize(size, filler);
    return u;
  };
  struct Case {
    std::string_view name;
    std::uint8_t revision;
    std::span<const std::uint8_t> key;
    Bytes u;
    std::optional<DecryptionError> want;
  };
  const Case cases[] = {
      {"revision 2 exact", 2, std::span(key).first(5), with(r2, 32, 0), std::nullopt},
      {"revision 2 with 33 bytes", 2, std::span(key).first(5), with(r2, 33, 0), DecryptionError::PasswordProtected},
      {"revision 2 with 31 bytes", 2, std::span(key).first(5), with(r2, 31, 0), DecryptionError::PasswordProtected},
      {"revision 3, any filler after 16 bytes", 3, key, with(std::span(r3).first(16), 32, 0xAA), std::nullopt},
      {"revision 4, only the 16 bytes", 4, key, with(std::span(r3).first(16), 16, 0), std::nullopt},
      {"revision 3 with 15 bytes", 3, key, with(std::span(r3).first(15), 15, 0), DecryptionError::PasswordProtected},
      {"revision 3 with another key", 3, std::span(key).first(15), with(r3, 32, 0), DecryptionError::PasswordProtected},
      {"revision 1", 1, key, with(r3, 32, 0), DecryptionError::InvalidEncryption},
      {"revision 5", 5, key, with(r3, 32, 0), DecryptionError::InvalidEncryption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = check_user_password(c.revision, c.key, id, c.u);
    ASSERT_EQ(got.has_value(), !c.want.has_value());
    if (c.want) {
      EXPECT_EQ(got.error(), *c.want);
    }
  }
}

// FIPS 197, appendix C: one block with a zero vector is a plain block decryption.
TEST(AesPrimitives, DecryptFipsVectors) {
  const Bytes key = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::array<std::uint8_t, 16> zero{};
  const auto k128 = aes128_expand_key(std::span(key).first(16));
  const auto k256 = aes256_expand_key(key);
  ASSERT_TRUE(k128 && k256);
  EXPECT_EQ(to_hex(aes128_cbc_decrypt(*k128, from_hex("69c4e0d86a7b0430d8cdb78070b4c55a"), zero, PaddingRemoval::Off)),
            "00112233445566778899aabbccddeeff");
  EXPECT_EQ(to_hex(aes256_cbc_decrypt(*k256, from_hex("8ea2b7ca516745bfeafc49904b496089"), zero, PaddingRemoval::Off)),
            "00112233445566778899aabbccddeeff");
}

TEST(AesPrimitives, KeySchedulesTakeExactSizesOnly) {
  const Bytes key(40, 7);
  for (const std::size_t size : {0, 5, 15, 17, 31, 33, 40}) {
    SCOPED_TRACE(size);
    const auto view = std::span(key).first(size);
    EXPECT_FALSE(aes128_expand_key(view).has_value());
    EXPECT_FALSE(aes256_expand_key(view).has_value());
  }
  EXPECT_TRUE(aes128_expand_key(std::span(key).first(16)).has_value());
  EXPECT_TRUE(aes256_expand_key(std::span(key).first(32)).has_value());
}

// AES data as the object layer encrypts them: the vector, then the blocks; no padding is
// added, so each case chooses its own tail.
Bytes aes_object_data(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain) {
  const Bytes iv = from_hex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
  Bytes out = iv;
  const Bytes body = crypt::aes_cbc_encrypt(key, iv, plain, crypt::Padding::None);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(ObjectDecryption, AesBlocksAndPadding) {
  const Bytes key32 = from_hex("8ba67a5d7b9f92e2f63a9beee99b626a1685e8cdffb7b015cf239c803d2dc597");
  const SyntaxSecurityHandler handler{HandlerKind::CryptFiltersAes256, CryptMethod::AESV3, CryptMethod::AESV3, key32};
  const Bytes sixteen = from_hex("000102030405060708090a0b0c0d0e0f");
  const Bytes padded = from_hex("00010203040506070809aa0505050505");
  const Bytes broken = from_hex("00010203040506070809aa0505050405");
  const Bytes full_pad(16, 16);
  Bytes forty = aes_object_data(key32, sixteen);
  forty.resize(40, 0x33);  // 16 vector bytes, one block, 8 stray bytes
  struct Case {
    std::string_view name;
    Bytes data;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"15 bytes cannot hold the vector", Bytes(15, 1), std::nullopt},
      {"16 bytes are the vector alone", Bytes(16, 1), ""},
      {"40 bytes: one block, the partial one dropped", forty, to_hex(sixteen)},
      {"five fives are padding", aes_object_data(key32, padded), "00010203040506070809aa"},
      {"a broken run stays", aes_object_data(key32, broken), to_hex(broken)},
      {"a whole block of 16s goes", aes_object_data(key32, full_pad), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const CryptTarget target : {CryptTarget::String, CryptTarget::StreamData}) {
      const auto got = handler.decrypt(12, 0, c.data, target);
      ASSERT_EQ(got.has_value(), c.want.has_value());
      if (c.want) {
        EXPECT_EQ(to_hex(*got), *c.want);
      }
    }
  }
}

TEST(ObjectDecryption, AesKeysMustSuitTheCipher) {
  const Bytes key = from_hex("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  const Bytes data = aes_object_data(key, Bytes(16, 9));
  struct Case {
    std::string_view name;
    CryptMethod method;
    std::size_t key_size;
    bool decrypts;
  };
  const Case cases[] = {
      {"AESV3 with 32 bytes", CryptMethod::AESV3, 32, true},
      {"AESV3 with 16 bytes", CryptMethod::AESV3, 16, false},
      {"AESV2 object key of 16 bytes from 11", CryptMethod::AESV2, 11, true},
      {"AESV2 object key of 15 bytes from 10", CryptMethod::AESV2, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SyntaxSecurityHandler handler{HandlerKind::CryptFilters, c.method, c.method,
                                        Bytes(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(c.key_size))};
    EXPECT_EQ(handler.decrypt(3, 0, data, CryptTarget::StreamData).has_value(), c.decrypts);
  }
}

TEST(ObjectDecryption, AesV2UsesTheSaltedObjectKey) {
  const Bytes file_key = from_hex("5a1e27ff9eea74379d25b0a31d1a69b4");
  const Bytes object_key = crypt::object_key(file_key, crypt::CryptMethod::AesV2, 0x123456, 7);
  const Bytes plain = testing::byte_vector("sixteen byte txt");
  const Bytes data = aes_object_data(object_key, plain);
  const auto got = decrypt_aesv2_object(file_key, data, 0x123456, 7);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(testing::text_of(*got), "sixteen byte txt");
  // Another generation gives another key and other bytes.
  const auto other = decrypt_aesv2_object(file_key, data, 0x123456, 8);
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(testing::text_of(*other), "sixteen byte txt");
}

TEST(ObjectDecryption, Rc4UsesTheObjectKey) {
  const Bytes file_key = from_hex("0123456789");
  // Object number 0x123456 and generation 0x10002: only three and two low bytes count.
  const Bytes cipher = from_hex("d7d6021eebd6dad2223c40b9e82ceed8");
  EXPECT_EQ(testing::text_of(decrypt_rc4_object(file_key, cipher, 0x123456, 0x10002)), "Quirelet renders");
  EXPECT_EQ(testing::text_of(decrypt_rc4_object(file_key, cipher, 0x7F123456, 0x2)), "Quirelet renders");
  EXPECT_TRUE(decrypt_rc4_object(file_key, {}, 1, 0).empty());

  const SyntaxSecurityHandler rc4{HandlerKind::Rc4, CryptMethod::None, CryptMethod::None, file_key};
  const SyntaxSecurityHandler v2{HandlerKind::CryptFilters, CryptMethod::V2, CryptMethod::V2, file_key};
  for (const SyntaxSecurityHandler* handler : {&rc4, &v2}) {
    const auto got = handler->decrypt(0x123456, 0x10002, cipher, CryptTarget::String);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(testing::text_of(*got), "Quirelet renders");
  }
}

TEST(ObjectDecryption, MethodFollowsTheKindOfData) {
  const Bytes file_key = from_hex("0123456789");
  const Bytes cipher = from_hex("d7d6021eebd6dad2223c40b9e82ceed8");
  const SyntaxSecurityHandler none{};
  const SyntaxSecurityHandler strings_only{HandlerKind::CryptFilters, CryptMethod::None, CryptMethod::V2, file_key};
  struct Case {
    std::string_view name;
    const SyntaxSecurityHandler& handler;
    CryptTarget target;
    std::string want;
  };
  const Case cases[] = {
      {"no encryption copies", none, CryptTarget::String, testing::text_of(cipher)},
      {"identity streams stay", strings_only, CryptTarget::StreamData, testing::text_of(cipher)},
      {"strings still decrypt", strings_only, CryptTarget::String, "Quirelet renders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = c.handler.decrypt(0x123456, 0x10002, cipher, c.target);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(testing::text_of(*got), c.want);
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
