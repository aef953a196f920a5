// Files encrypted by qpdf at every revision the handler serves: the handler derives the file
// key qpdf derives, accepts exactly the passwords it should, and decrypts a string and a stream
// back to the plain bytes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "encrypted_fixture.hpp"
#include "quirelet/pdf-syntax/security.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::text_of;

// Encrypts a fixture with qpdf for each tested revision, reads the encryption entries back and
// gives them to setup_security_handler with various passwords. qpdf acts as the independent
// reference: its file key must equal the handler's, and the handler must turn the title and
// content back into the fixture's plain text. The later tests change one thing at a time, such as
// the metadata flag, the password length or a dictionary entry, and check which error follows.
constexpr std::string_view kUser = "userpw";
constexpr std::string_view kOwner = "ownerpw";

// The options begin with qpdf's key length in bits, followed by flags that choose the revision or
// cipher. The RC4 rows expect CryptMethod::None because their handlers have no crypt filters.
struct Revision {
  std::string_view name;
  std::string_view qpdf_options;
  HandlerKind kind;
  CryptMethod method;  // for both strings and streams under crypt filters
};

constexpr Revision kRevisions[] = {
    {"R2 RC4 40-bit", "40", HandlerKind::Rc4, CryptMethod::None},
    {"R3 RC4 128-bit", "128 --use-aes=n", HandlerKind::Rc4, CryptMethod::None},
    {"R4 AES-128", "128 --use-aes=y", HandlerKind::CryptFilters, CryptMethod::AESV2},
    {"R5 AES-256", "256 --force-R5", HandlerKind::CryptFiltersAes256, CryptMethod::AESV3},
    {"R6 AES-256", "256", HandlerKind::CryptFiltersAes256, CryptMethod::AESV3},
};

// Decrypts the file's /Title string and its content stream with `handler`.
void expect_plain_text(const SyntaxSecurityHandler& handler, const fixture::EncryptedFile& file) {
  // Under RC4 and AESV2 the key depends on the object number, so each item is decrypted with the
  // number of its own object; mixing them up would yield garbage.
  const auto title = handler.decrypt(file.info_number, 0, file.encrypted_title, CryptTarget::String);
  // A failed ASSERT leaves only this helper; the calling test goes on with its next step.
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ(text_of(*title), fixture::kPlainTitle);
  const auto content = handler.decrypt(file.content_number, 0, file.encrypted_content, CryptTarget::StreamData);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(text_of(*content), fixture::kPlainContent);
}

TEST(SecurityWithQpdf, UserPasswordGivesQpdfsKeyAndPlainBytes) {
  QUIRELET_REQUIRE_QPDF();
  for (const Revision& r : kRevisions) {
    SCOPED_TRACE(r.name);
    const auto file = fixture::read_encrypted(fixture::encrypt_with_qpdf(kUser, kOwner, r.qpdf_options));
    ASSERT_TRUE(file.has_value());
    const auto handler = setup_security_handler(file->entries, file->file_id, bytes(kUser));
    ASSERT_TRUE(handler.has_value()) << static_cast<int>(handler.error());
    EXPECT_EQ(handler->kind, r.kind);
    EXPECT_EQ(handler->stream_method, r.method);
    EXPECT_EQ(handler->string_method, r.method);
    // Comparing the key as well as the text separates a wrong derivation from a wrong cipher step.
    EXPECT_EQ(testing::to_hex(handler->file_key), fixture::qpdf_file_key(file->bytes, kUser));
    expect_plain_text(*handler, *file);
  }
}

// The owner password opens every revision, with the key the user password gives.
TEST(SecurityWithQpdf, OwnerPasswordOpensEveryRevision) {
  QUIRELET_REQUIRE_QPDF();
  for (const Revision& r : kRevisions) {
    SCOPED_TRACE(r.name);
    const auto file = fixture::read_encrypted(fixture::encrypt_with_qpdf(kUser, kOwner, r.qpdf_options));
    ASSERT_TRUE(file.has_value());
    const auto handler = setup_security_handler(file->entries, file->file_id, bytes(kOwner));
    ASSERT_TRUE(handler.has_value()) << static_cast<int>(handler.error());
    // qpdf is asked with the user password, because the file has one file key whichever password
    // unlocks it.
    EXPECT_EQ(testing::to_hex(handler->file_key), fixture::qpdf_file_key(file->bytes, kUser));
    expect_plain_text(*handler, *file);
  }
}

TEST(SecurityWithQpdf, WrongOrMissingPasswordIsRefused) {
  QUIRELET_REQUIRE_QPDF();
  for (const Revision& r : kRevisions) {
    const auto file = fixture::read_encrypted(fixture::encrypt_with_qpdf(kUser, kOwner, r.qpdf_options));
    ASSERT_TRUE(file.has_value());
    // The first password differs from the real one in the case of its last letter; the empty view
    // stands for no password given. Both must give the same error.
    for (const std::string_view password : {std::string_view("userpW"), std::string_view()}) {
      SCOPED_TRACE(std::string(r.name) + " with \"" + std::string(password) + "\"");
      const auto handler = setup_security_handler(file->entries, file->file_id, bytes(password));
      ASSERT_FALSE(handler.has_value());
      EXPECT_EQ(handler.error(), DecryptionError::PasswordProtected);
    }
  }
}

TEST(SecurityWithQpdf, EmptyUserPasswordOpensWithoutPasswordAndWithOwners) {
  QUIRELET_REQUIRE_QPDF();
  const auto file = fixture::read_encrypted(fixture::encrypt_with_qpdf("", kOwner, "128 --use-aes=n"));
  ASSERT_TRUE(file.has_value());
  const auto opened = setup_security_handler(file->entries, file->file_id, {});
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(testing::to_hex(opened->file_key), fixture::qpdf_file_key(file->bytes, ""));
  expect_plain_text(*opened, *file);

  const auto as_owner = setup_security_handler(file->entries, file->file_id, bytes(kOwner));
  ASSERT_TRUE(as_owner.has_value());
  EXPECT_EQ(as_owner->file_key, opened->file_key);
}

TEST(SecurityWithQpdf, UnencryptedMetadataChangesTheKeyAsQpdfDoes) {
  QUIRELET_REQUIRE_QPDF();
  const auto file =
      fixture::read_encrypted(fixture::encrypt_with_qpdf(kUser, kOwner, "128 --use-aes=y --cleartext-metadata"));
  ASSERT_TRUE(file.has_value());
  // Setting the flag below must be a real change, so the file has to arrive with it cleared.
  ASSERT_FALSE(file->entries.encrypt_metadata);
  const auto handler = setup_security_handler(file->entries, file->file_id, bytes(kUser));
  ASSERT_TRUE(handler.has_value());
  EXPECT_EQ(testing::to_hex(handler->file_key), fixture::qpdf_file_key(file->bytes, kUser));

  // The same dictionary claiming encrypted metadata derives another key, which /U refuses.
  EncryptionEntries claimed = file->entries;
  // At revision 4 the key hash takes four extra FF bytes when metadata is in the clear. Flipping
  // the flag drops them, and a /U mismatch cannot be told from a wrong password.
  claimed.encrypt_metadata = true;
  const auto refused = setup_security_handler(claimed, file->file_id, bytes(kUser));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), DecryptionError::PasswordProtected);
}

// Passwords count up to 32 bytes before revision 5 and up to 127 bytes from it on.
TEST(SecurityWithQpdf, LongPasswordsCountOnlyTheirFirstBytes) {
  QUIRELET_REQUIRE_QPDF();
  struct Case {
    std::string_view name, options;
    std::size_t counted;
    std::size_t given;
  };
  const Case cases[] = {
      {"R3, 40 bytes given", "128 --use-aes=n", 32, 40},
      {"R6, 200 bytes given", "256", 127, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string password;
    for (std::size_t i = 0; i < c.given; ++i) password.push_back(static_cast<char>('a' + i % 26));
    // The file is encrypted with the counted prefix and opened with the longer password, so it
    // opens only if the handler ignores the excess bytes.
    const std::string counted = password.substr(0, c.counted);
    const auto file = fixture::read_encrypted(fixture::encrypt_with_qpdf(counted, kOwner, c.options));
    ASSERT_TRUE(file.has_value());
    const auto opened = setup_security_handler(file->entries, file->file_id, bytes(password));
    ASSERT_TRUE(opened.has_value());
    expect_plain_text(*opened, *file);
    // One byte fewer than counted no longer matches.
    const auto short_one = setup_security_handler(file->entries, file->file_id, bytes(counted).first(c.counted - 1));
    // In the R3 case the 31 bytes are filled up with the standard padding, whose first byte is
    // '(', while the counted password has 'f' there (31 % 26 = 5), so the keys differ.
    ASSERT_FALSE(short_one.has_value());
    EXPECT_EQ(short_one.error(), DecryptionError::PasswordProtected);
  }
}

// Damaged copies of qpdf's dictionaries: the right password no longer opens them.
TEST(SecurityWithQpdf, DamagedEntriesAreRefused) {
  QUIRELET_REQUIRE_QPDF();
  struct Case {
    std::string_view name, options;
    void (*damage)(EncryptionEntries&);
    DecryptionError want;
  };
  // At revision 5 /O is 48 bytes, a 32-byte hash and two 8-byte salts, and /UE is 32, so these are
  // one byte short. The short /O is refused even though the user password is the one tried, so its
  // length matters whichever password is given.
  const Case cases[] = {
      {"R5 /O of 47 bytes", "256 --force-R5", [](EncryptionEntries& e) { e.o->resize(47); },
       DecryptionError::InvalidEncryption},
      {"R5 /UE of 31 bytes", "256 --force-R5", [](EncryptionEntries& e) { e.ue->resize(31); },
       DecryptionError::InvalidEncryption},
      {"R6 /UE missing", "256", [](EncryptionEntries& e) { e.ue.reset(); }, DecryptionError::InvalidEncryption},
      {"R4 /U missing", "128 --use-aes=y", [](EncryptionEntries& e) { e.u.reset(); },
       DecryptionError::InvalidEncryption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = fixture::read_encrypted(fixture::encrypt_with_qpdf(kUser, kOwner, c.options));
    ASSERT_TRUE(file.has_value());
    // The undamaged entries must open first, which ties the later refusal to the damage.
    ASSERT_TRUE(setup_security_handler(file->entries, file->file_id, bytes(kUser)).has_value());
    c.damage(file->entries);
    const auto handler = setup_security_handler(file->entries, file->file_id, bytes(kUser));
    ASSERT_FALSE(handler.has_value());
    EXPECT_EQ(handler.error(), c.want);
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
