/*
 * Exercises the two directions of the standard security handler: new_encryption builds a
 * dictionary and file key from settings, and authenticate_password recovers that key from the
 * dictionary, the file identifier and a password. Many tests make a dictionary, change one field
 * and check whether it still opens and with which key. Others use hand-written values or rebuild a
 * result from the primitives. Seeds are fixed, so failures repeat exactly.
 */
#include "quirelet/crypt/security_handler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/crypt/new_encryption.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::crypt {
namespace {

using testing::byte_vector;
using testing::bytes;
using testing::from_hex;

// Revisions up to 4 hash the identifier into the file key, so a dictionary must be opened with the
// identifier it was made with.
const Bytes kFileId = from_hex("9f86d081884c7d659a2feaa0c55ad015");
constexpr std::string_view kAes256Key = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

// The whole seed is one repeated byte; tests that need different random values change only that
// byte.
EncryptionSettings settings_for(EncryptionAlgorithm algorithm, std::string user, std::string owner,
                                std::uint8_t seed_byte = 7) {
  EncryptionSettings settings;
  settings.seed.fill(seed_byte);
  settings.user_password = std::move(user);
  settings.owner_password = std::move(owner);
  settings.algorithm = algorithm;
  return settings;
}

std::optional<ByteView> password(std::string_view text) {
  return bytes(text);
}

TEST(AuthenticatePassword, RefusesWhatItCannotRead) {
  struct Case {
    std::string_view name;
    EncryptionDict dict;
    std::string want;
  };
  // Each dictionary has one reason to be refused. This one has a readable revision, so only the
  // filter stands in the way, while the next two leave the filter empty, which counts as standard,
  // to reach the revision check. An unset revision is 0.
  EncryptionDict other_filter;
  other_filter.filter = "Adobe.PubSec";
  other_filter.r = 4;
  EncryptionDict revision7;
  revision7.r = 7;
  EncryptionDict no_revision;
  EncryptionDict short_r6 = new_encryption(settings_for(EncryptionAlgorithm::Aes256, "u", "o"), kFileId).dict;
  short_r6.o.resize(47);
  // /UE is needed only after the password has matched, so this case depends on the loop passing
  // the right user password "u". A wrong one would end as WrongPassword.
  EncryptionDict short_ue = new_encryption(settings_for(EncryptionAlgorithm::Aes256, "u", "o"), kFileId).dict;
  short_ue.ue.resize(31);
  const Case cases[] = {
      {"another handler", other_filter, "unsupported security handler: /Filter /Adobe.PubSec"},
      {"unknown revision", revision7, "unsupported security handler: revision 7"},
      {"missing revision", no_revision, "unsupported security handler: revision 0"},
      {"short /O at revision 6", short_r6, "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"matching user password with short /UE", short_ue,
       "malformed encryption dictionary: /OE or /UE must be 32 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = authenticate_password(c.dict, kFileId, password("u"));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().describe(), c.want);
  }
  EXPECT_EQ(CryptError::wrong_password().describe(), "the password is incorrect");
}

// Every algorithm's new values open again with either password, yielding the same file key;
// an absent /Filter counts as the standard handler.
TEST(AuthenticatePassword, OpensNewEncryptionWithEitherPassword) {
  struct Case {
    std::string_view name;
    EncryptionAlgorithm algorithm;
  };
  const Case cases[] = {{"RC4 40", EncryptionAlgorithm::Rc4_40},
                        {"RC4 128", EncryptionAlgorithm::Rc4_128},
                        {"AES-128", EncryptionAlgorithm::Aes128},
                        {"AES-256", EncryptionAlgorithm::Aes256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StandardSecurityHandler made = new_encryption(settings_for(c.algorithm, "user", "owner"), kFileId);
    EncryptionDict without_filter = made.dict;
    without_filter.filter.clear();

    const auto as_user = authenticate_password(without_filter, kFileId, password("user"));
    ASSERT_TRUE(as_user.has_value());
    EXPECT_TRUE(as_user->opened_as_user);
    // An optional left empty means the user password was not recovered; only an owner reading can
    // fill it.
    EXPECT_FALSE(as_user->user_password.has_value());
    EXPECT_EQ(as_user->file_key, made.file_key);

    const auto as_owner = authenticate_password(made.dict, kFileId, password("owner"));
    ASSERT_TRUE(as_owner.has_value());
    EXPECT_FALSE(as_owner->opened_as_user);
    EXPECT_EQ(as_owner->file_key, made.file_key);
    // Up to revision 4, /O holds the padded user password encrypted under a key from the owner
    // password, so the owner reading can give it back. Revision 6 stores a hash there, from which
    // nothing can be recovered.
    if (c.algorithm == EncryptionAlgorithm::Aes256) {
      EXPECT_FALSE(as_owner->user_password.has_value());
    } else {
      EXPECT_EQ(as_owner->user_password, byte_vector("user"));
    }

    const auto wrong = authenticate_password(made.dict, kFileId, password("guess"));
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind, CryptErrorKind::WrongPassword);
    EXPECT_FALSE(authenticate_password(made.dict, kFileId, std::nullopt).has_value());
  }
}

TEST(AuthenticatePassword, PasswordEdgeCases) {
  struct Case {
    std::string_view name;
    EncryptionAlgorithm algorithm;
    std::string user, owner;
    std::optional<std::string_view> given;
    bool want_as_user;
    std::optional<std::string> want_user_password;
  };
  // Both long strings are named because the given column keeps views into them.
  const std::string long_user(40, 'u');
  const std::string long_r6(130, 'p');
  const Case cases[] = {
      {"empty user password opens without one", EncryptionAlgorithm::Rc4_128, "", "owner", std::nullopt, true,
       std::nullopt},
      {"empty owner password: the user password opens as owner", EncryptionAlgorithm::Rc4_128, "user", "", "user",
       false, "user"},
      {"both empty opens as owner", EncryptionAlgorithm::Rc4_40, "", "", std::nullopt, false, ""},
      {"characters without a PDFDocEncoding byte left out", EncryptionAlgorithm::Aes128, "p\u0100\tw", "owner", "pw",
       true, std::nullopt},
      {"matched on the first 32 Latin-1 characters", EncryptionAlgorithm::Rc4_128, long_user, "owner",
       std::string_view(long_user).substr(0, 32), true, std::nullopt},
      {"owner reading gives the user password without padding", EncryptionAlgorithm::Rc4_128,
       std::string(31, 'q') + "\x28", "owner", "owner", false, std::string(31, 'q')},
      {"revision 6 matched on the first 127 bytes", EncryptionAlgorithm::Aes256, long_r6, "owner",
       std::string_view(long_r6).substr(0, 127), true, std::nullopt},
      {"revision 6 prepares passwords", EncryptionAlgorithm::Aes256, "I\u00ADX", "owner", "IX", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StandardSecurityHandler made = new_encryption(settings_for(c.algorithm, c.user, c.owner), kFileId);
    const auto got =
        authenticate_password(made.dict, kFileId, c.given ? std::optional<ByteView>(bytes(*c.given)) : std::nullopt);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->opened_as_user, c.want_as_user);
    // A wanted empty string differs from no wanted value: the first means that an empty user
    // password was recovered, the second that none was.
    if (c.want_user_password) {
      EXPECT_EQ(got->user_password, byte_vector(*c.want_user_password));
    } else {
      EXPECT_FALSE(got->user_password.has_value());
    }
    EXPECT_EQ(got->file_key, made.file_key);
  }
}

// A revision-6 password that SASLprep refuses is matched on its own bytes, as writers that skip
// the preparation hash it; saving still refuses to protect a file with one.
TEST(AuthenticatePassword, Revision6RefusedPasswordMatchedRaw) {
  const auto raw = settings_for(EncryptionAlgorithm::Aes256, "a\u0007b", "o");
  const StandardSecurityHandler made = new_encryption(raw, kFileId);
  const auto got = authenticate_password(made.dict, kFileId, bytes("a\u0007b"));
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->opened_as_user);
  EXPECT_EQ(got->file_key, made.file_key);
  // The control character is hashed, not dropped, so the text without it is a different password.
  EXPECT_EQ(authenticate_password(made.dict, kFileId, bytes("ab")).error().kind, CryptErrorKind::WrongPassword);
  const auto settings = settings_for(EncryptionAlgorithm::Aes256, "u", "o");
  // The refusal comes from refused_password and not from new_encryption, which accepted such a
  // password above. It covers the owner password too, and an empty result means both can be used.
  EXPECT_FALSE(refused_password(settings).has_value());
  EXPECT_EQ(refused_password(settings_for(EncryptionAlgorithm::Aes256, "u", "o\tk")),
            CryptError::prohibited_character(U'\t'));
  // The older revisions drop what they cannot encode instead.
  EXPECT_FALSE(refused_password(settings_for(EncryptionAlgorithm::Aes128, "u", "o\tk")).has_value());
}

// Some writers leave the metadata marker out of the key even when metadata stays unencrypted.
TEST(AuthenticatePassword, UnmarkedKeyWithUnencryptedMetadataOpens) {
  // The key is made with metadata encrypted, hence without the marker; clearing the flag
  // afterwards gives the same mismatch as such writers. It opens only if a key without the marker
  // is tried as well, and the returned dictionary still keeps the file's own flag.
  const StandardSecurityHandler made = new_encryption(settings_for(EncryptionAlgorithm::Aes128, "u", "o"), kFileId);
  ASSERT_TRUE(made.dict.encrypt_metadata);
  EncryptionDict dict = made.dict;
  dict.encrypt_metadata = false;
  const auto got = authenticate_password(dict, kFileId, password("u"));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->file_key, made.file_key);
  EXPECT_FALSE(got->dict.encrypt_metadata);
}

// A /V 2 dictionary that gives no key length still opens with its password: the 40-bit default
// is tried first, then the other lengths, and the handler keeps the one that matched. A length
// the file does give is taken at its word.
TEST(AuthenticatePassword, UnstatedKeyLengthIsFound) {
  const StandardSecurityHandler made = new_encryption(settings_for(EncryptionAlgorithm::Rc4_128, "", "o"), kFileId);
  ASSERT_EQ(made.dict.length, 128);
  EncryptionDict unstated = made.dict;
  unstated.length = 40;
  unstated.length_known = false;
  // An absent password, an empty one and the owner's make the length search run through both the
  // user and the owner reading.
  for (const std::optional<ByteView> given : {std::optional<ByteView>(), password(""), password("o")}) {
    const auto got = authenticate_password(unstated, kFileId, given);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->file_key, made.file_key);
    EXPECT_EQ(got->dict.length, 128);
  }
  EXPECT_EQ(authenticate_password(unstated, kFileId, password("x")).error(), CryptError::wrong_password());
  // The same 40 bits, now marked as stated by the file, stop the search, so even the right
  // password fails.
  EncryptionDict stated_wrongly = unstated;
  stated_wrongly.length_known = true;
  EXPECT_EQ(authenticate_password(stated_wrongly, kFileId, std::nullopt).error(), CryptError::wrong_password());

  const StandardSecurityHandler forty = new_encryption(settings_for(EncryptionAlgorithm::Rc4_40, "", "o"), kFileId);
  EncryptionDict forty_unstated = forty.dict;
  forty_unstated.length_known = false;
  const auto opened = authenticate_password(forty_unstated, kFileId, std::nullopt);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->file_key, forty.file_key);
}

// A 40-bit revision 4 dictionary whose owner key was made with short passes: the values of a
// file that states its owner password ("ownerpass", the user password empty) and its key.
TEST(AuthenticatePassword, OwnerKeyMadeWithShortPasses) {
  EncryptionDict dict;
  dict.filter = "Standard";
  dict.v = 4;
  dict.r = 4;
  dict.length = 40;
  dict.p = -3392;
  dict.encrypt_metadata = false;
  dict.o = from_hex("8a1dae2eb45c5cc580269a1e4a4bbee55881274b427f3f92465ecbea7bff2334");
  dict.u = from_hex("7f995c2cf48b82990a16f1d52f34ea5400000000000000000000000000000000");
  // This identifier belongs with /O, /U and /P above; changing one of them alone would change the
  // key and fail the match.
  const Bytes file_id = from_hex("061046f3e5aef840af0a1519dae542b6");

  // The two derivations differ only where the key is shorter than the digest and the digest is
  // hashed repeatedly. At 128 bits the key is the whole 16-byte digest, and revision 2 has no
  // repeated passes, so there they must agree.
  EXPECT_NE(compute_owner_key_short_passes(4, 40, bytes("ownerpass")), compute_owner_key(4, 40, bytes("ownerpass")));
  EXPECT_EQ(compute_owner_key_short_passes(4, 128, bytes("o")), compute_owner_key(4, 128, bytes("o")));
  EXPECT_EQ(compute_owner_key_short_passes(2, 40, bytes("o")), compute_owner_key(2, 40, bytes("o")));

  const auto as_owner = authenticate_password(dict, file_id, password("ownerpass"));
  ASSERT_TRUE(as_owner.has_value());
  EXPECT_FALSE(as_owner->opened_as_user);
  EXPECT_EQ(as_owner->file_key, from_hex("0446615747"));
  // Present but empty: the owner password did recover a user password, and that password is empty.
  EXPECT_EQ(as_owner->user_password, Bytes());
  const auto as_user = authenticate_password(dict, file_id, std::nullopt);
  ASSERT_TRUE(as_user.has_value());
  EXPECT_TRUE(as_user->opened_as_user);
  EXPECT_EQ(as_user->file_key, from_hex("0446615747"));
  EXPECT_EQ(authenticate_password(dict, file_id, password("ownerpas")).error(), CryptError::wrong_password());
}

// A dictionary that encrypts only embedded files, with a crypt filter that asks for the password
// when one is opened, opens without its password (absent or empty) but with no key; the password
// gives the key, and a wrong one is still refused.
TEST(AuthenticatePassword, OnlyEmbeddedFilesEncrypted) {
  // Starting from real values keeps /U, /O and the wrapped keys valid. The edits below change only
  // which data is encrypted, so the original file key remains the right answer.
  const StandardSecurityHandler made = new_encryption(settings_for(EncryptionAlgorithm::Aes256, "u", "o"), kFileId);
  EncryptionDict dict = made.dict;
  dict.stm_f = "Identity";
  dict.str_f = "Identity";
  dict.eff = "StdCF";
  dict.crypt_filters = {{"StdCF", CryptMethod::AesV3, true}};
  ASSERT_TRUE(encrypts_only_embedded_files(dict));
  for (const std::optional<ByteView> given : {std::optional<ByteView>(), password("")}) {
    const auto locked = authenticate_password(dict, kFileId, given);
    ASSERT_TRUE(locked.has_value());
    EXPECT_TRUE(locked->embedded_files_locked);
    EXPECT_TRUE(locked->file_key.empty());
    // The locked state also reports opened_as_user although no password matched, so callers must
    // look at embedded_files_locked before using the key.
    EXPECT_TRUE(locked->opened_as_user);
  }
  const auto opened = authenticate_password(dict, kFileId, password("u"));
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->embedded_files_locked);
  EXPECT_EQ(opened->file_key, made.file_key);
  EXPECT_EQ(authenticate_password(dict, kFileId, password("x")).error(), CryptError::wrong_password());

  // Anything else encrypted, or a filter that asks when the document opens, needs the password.
  struct Case {
    std::string_view name;
    void (*change)(EncryptionDict&);
  };
  // Each row breaks one condition of a dictionary that otherwise qualifies. An /EFF naming no
  // filter leaves nothing encrypted, and at /V 2 the filters are not consulted, so strings and
  // streams are RC4. The exemption is then gone, and the absent password fails because the user
  // password is "u".
  const Case cases[] = {
      {"asked at document open", [](EncryptionDict& d) { d.crypt_filters[0].on_embedded_file_open = false; }},
      {"streams encrypted", [](EncryptionDict& d) { d.stm_f = "StdCF"; }},
      {"strings encrypted", [](EncryptionDict& d) { d.str_f = "StdCF"; }},
      {"no /EFF", [](EncryptionDict& d) { d.eff.clear(); }},
      {"/EFF naming no filter", [](EncryptionDict& d) { d.eff = "Other"; }},
      {"before crypt filters", [](EncryptionDict& d) { d.v = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptionDict changed = dict;
    c.change(changed);
    EXPECT_FALSE(encrypts_only_embedded_files(changed));
    EXPECT_EQ(authenticate_password(changed, kFileId, std::nullopt).error(), CryptError::wrong_password());
  }
}

TEST(ObjectFileKey, CompletesShortCryptFilterKeys) {
  struct Case {
    std::string_view name;
    std::int64_t version;
    std::string_view key, want;
  };
  // At /V 4 a short key is filled with zeros to 16 bytes, so 5 bytes gain 11 and 6 gain 10. At /V
  // 2 the same 5-byte key stays as it is, because its length feeds the object key's size.
  const Case cases[] = {
      {"40-bit crypt-filter key", 4, "0446615747", "04466157470000000000000000000000"},
      {"48-bit crypt-filter key", 4, "010203040506", "01020304050600000000000000000000"},
      {"128-bit crypt-filter key", 4, "000102030405060708090a0b0c0d0e0f", "000102030405060708090a0b0c0d0e0f"},
      {"40-bit key without crypt filters", 2, "0446615747", "0446615747"},
      {"AES-256 key", 5, std::string_view(kAes256Key), kAes256Key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(object_file_key(c.version, from_hex(c.key)), from_hex(c.want));
  }
}

TEST(NewEncryption, DictionaryValues) {
  struct Case {
    std::string_view name;
    EncryptionAlgorithm algorithm;
    bool encrypt_metadata;
    std::int64_t v, r, length;
    std::string_view stm_f;
    std::vector<CryptFilterEntry> filters;
    bool want_metadata;
  };
  // The metadata flag takes effect only from revision 4, so the RC4 40 row asks for unencrypted
  // metadata and still gets true. Below /V 4 no filters are written and the filter names stay
  // empty.
  const Case cases[] = {
      {"RC4 40 ignores unencrypted metadata", EncryptionAlgorithm::Rc4_40, false, 1, 2, 40, "", {}, true},
      {"RC4 128", EncryptionAlgorithm::Rc4_128, true, 2, 3, 128, "", {}, true},
      {"AES-128", EncryptionAlgorithm::Aes128, false, 4, 4, 128, "StdCF", {{"StdCF", CryptMethod::AesV2}}, false},
      {"AES-256", EncryptionAlgorithm::Aes256, true, 5, 6, 256, "StdCF", {{"StdCF", CryptMethod::AesV3}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptionSettings settings = settings_for(c.algorithm, "u", "o");
    settings.encrypt_metadata = c.encrypt_metadata;
    const StandardSecurityHandler made = new_encryption(settings, kFileId);
    EXPECT_EQ(made.dict.filter, "Standard");
    EXPECT_EQ(made.dict.v, c.v);
    EXPECT_EQ(made.dict.r, c.r);
    EXPECT_EQ(made.dict.length, c.length);
    EXPECT_EQ(made.dict.stm_f, c.stm_f);
    EXPECT_EQ(made.dict.str_f, c.stm_f);
    EXPECT_EQ(made.dict.crypt_filters, c.filters);
    EXPECT_EQ(made.dict.encrypt_metadata, c.want_metadata);
    EXPECT_FALSE(made.opened_as_user);
    EXPECT_EQ(made.file_key.size(), static_cast<std::size_t>(c.length / 8));
    // The key is derived as the password check derives it, marker included.
    if (c.r <= 4) {
      // Only these revisions compute the file key from the user password; at revision 6 it depends
      // on the seed. The AES-128 row has metadata unencrypted and so covers the marker.
      const Bytes key = compute_file_key({c.r, c.length, made.dict.o, made.dict.p, c.want_metadata, kFileId},
                                         pdf_doc_password(bytes("u")));
      EXPECT_EQ(key, made.file_key);
    }
  }
}

TEST(NewEncryption, Permissions) {
  struct Case {
    std::string_view name;
    std::uint32_t wanted;
    std::int32_t p;
  };
  // Some bits are fixed whatever is wanted: the two lowest are cleared, and 0xFFFFF0C0 is set.
  // Asking for nothing gives exactly that mask, asking for bit 2 adds 4 and gives 0xFFFFF0C4, and
  // asking for everything gives 0xFFFFFFFC, which is -4 as a signed value.
  const Case cases[] = {
      {"everything", 0xFFFFFFFFu, -4},
      {"nothing", 0, static_cast<std::int32_t>(0xFFFFF0C0u)},
      {"print only", 1u << 2, static_cast<std::int32_t>(0xFFFFF0C4u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncryptionSettings settings = settings_for(EncryptionAlgorithm::Aes256, "u", "o");
    settings.permissions = c.wanted;
    const StandardSecurityHandler made = new_encryption(settings, kFileId);
    EXPECT_EQ(made.dict.p, c.p);
    // /Perms holds /P, the metadata flag and "adb" under the file key.
    const Bytes perms = aes_cbc_decrypt(made.file_key, {}, made.dict.perms, Padding::None);
    ASSERT_EQ(perms.size(), 16u);
    // /P is stored low byte first. The top byte is widened to unsigned before the shift, since
    // 0xFF << 24 does not fit in a signed int.
    EXPECT_EQ(static_cast<std::int32_t>(perms[0] | perms[1] << 8 | perms[2] << 16 | std::uint32_t{perms[3]} << 24),
              c.p);
    // Four 0xFF bytes extend /P, and T records that metadata is encrypted. The last four bytes of
    // the block are not checked.
    EXPECT_EQ(std::string(perms.begin() + 4, perms.begin() + 12), "\xff\xff\xff\xffTadb");
  }
}

TEST(NewEncryption, Aes256IsDeterministicPerSeed) {
  // The seed is the only source of variation, so equal settings must give equal dictionaries. With
  // seed 2 the passwords are unchanged, yet the key, salts and wrapped keys must all differ.
  const auto a = new_encryption(settings_for(EncryptionAlgorithm::Aes256, "u", "o", 1), kFileId);
  const auto again = new_encryption(settings_for(EncryptionAlgorithm::Aes256, "u", "o", 1), kFileId);
  const auto other = new_encryption(settings_for(EncryptionAlgorithm::Aes256, "u", "o", 2), kFileId);
  EXPECT_EQ(a.dict, again.dict);
  EXPECT_EQ(a.file_key, again.file_key);
  EXPECT_NE(a.file_key, other.file_key);
  EXPECT_NE(a.dict.o, other.dict.o);
  EXPECT_NE(a.dict.u, other.dict.u);
  EXPECT_NE(a.dict.oe, other.dict.oe);
  EXPECT_NE(a.dict.ue, other.dict.ue);
  EXPECT_NE(a.dict.perms, other.dict.perms);
  // The 48 bytes are a 32-byte hash followed by two 8-byte salts; /UE and /OE each hold the
  // 32-byte file key, encrypted.
  EXPECT_EQ(a.dict.u.size(), 48u);
  EXPECT_EQ(a.dict.o.size(), 48u);
  EXPECT_EQ(a.dict.ue.size(), 32u);
  EXPECT_EQ(a.dict.oe.size(), 32u);
}

TEST(NewEncryption, FileIdentifierFromSeed) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(3);
  const auto id = new_file_identifier(seed);
  // Each half is SipHash-1-3 under a zero key over the length-prefixed seed, the half's number
  // and the length-prefixed label, written most significant byte first.
  ASSERT_EQ(kFileIdentifierLabel.size(), 11u);
  for (std::uint8_t half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    // The length prefix is eight bytes, low byte first, unlike the result, which is read high byte
    // first.
    Bytes material{32, 0, 0, 0, 0, 0, 0, 0};
    material.insert(material.end(), seed.begin(), seed.end());
    material.push_back(half);
    // Repeats the label length asserted above, so a changed label stops there instead of showing
    // up as a hash mismatch.
    material.insert(material.end(), {11, 0, 0, 0, 0, 0, 0, 0});
    material.insert(material.end(), kFileIdentifierLabel.begin(), kFileIdentifierLabel.end());
    std::uint64_t value = 0;
    // Half 0 reads bytes 0 to 7 and half 1 bytes 8 to 15; the first byte read ends up highest.
    for (int i = 0; i < 8; ++i) value = value << 8 | id[half * 8 + i];
    EXPECT_EQ(value, siphash13(0, 0, material));
  }
  seed[0] = 4;
  EXPECT_NE(new_file_identifier(seed), id);
}

}  // namespace
}  // namespace quirelet::crypt
