// Encrypted files made by qpdf at test time, loaded through the whole reader.
#include "quirelet/pdf-reader/encrypted_load.hpp"

#include <gtest/gtest.h>

#include <string>

#include "captured_log.hpp"
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/pdf-reader/security.hpp"
#include "quirelet/pdf-reader/stream_filters.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::bytes;
using quirelet::testing::text_of;

// Builds a one-page file, has qpdf encrypt it in several ways and checks that the reader gets the
// same texts back. The load tests cover right, wrong, missing and empty passwords, while the later
// ones call the key and password functions directly on a file loaded without its password. This
// string and the content below are the plain texts looked for, one for string decryption and one
// for stream decryption. The last test needs no qpdf and checks how raw objects are cut out of a
// small handwritten file.
constexpr std::string_view kSecret = "a string only the key reveals";
constexpr std::string_view kContent = "BT /F1 12 Tf 72 700 Td (stream text in the clear) Tj ET";

// The references rely on the order of the calls: catalog 1, page tree 2, page 3, content stream 4.
// Adding an object in between means renumbering them.
std::string plain_pdf() {
  quirelet::testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Note (" + std::string(kSecret) +
              ") >>");
  builder.add_stream("", kContent);
  return builder.build("/Root 1 0 R");
}

// The fixture encrypted by qpdf with `options` (its --encrypt arguments).
std::vector<std::uint8_t> encrypted(const std::string& options) {
  const std::string plain = plain_pdf();
  // qpdf may refuse to write the RC4 fixtures without --allow-weak-crypto.
  const auto run = quirelet::testing::run_qpdf("--allow-weak-crypto --encrypt " + options, bytes(plain));
  // qpdf exits with 3 when it succeeded with warnings, so that counts as success too.
  EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 3) << run.messages;
  return run.output;
}

TolerantLoadOptions with_password(std::optional<std::string> password) {
  TolerantLoadOptions options;
  options.password = std::move(password);
  return options;
}

// The page's string and the content stream's decoded text, found from the trailer's Root
// since qpdf may renumber objects; or what went wrong.
std::string page_texts(const TolerantDocument& document) {
  // Each failed step returns its own text instead of stopping the test, so the comparison with
  // kPlainTexts shows how far the walk got.
  const auto root = get_deref(document.trailer, "Root", document);
  if (!root) return "root: " + root.error().debug();
  const auto catalog = (*root)->as_dictionary();
  if (!catalog) return "catalog: " + catalog.error().debug();
  const auto pages = get_deref(**catalog, "Pages", document);
  if (!pages || !(*pages)->as_dictionary()) return "no pages";
  const auto kids = get_deref(**(*pages)->as_dictionary(), "Kids", document);
  if (!kids || !(*kids)->as_array() || (*kids)->as_array().value()->empty()) return "no kids";
  // front() needs the check for an empty array just above.
  const auto page = document.dereference((*kids)->as_array().value()->front());
  if (!page || !page->object->as_dictionary()) return "no page";
  const TolerantDictionary& page_dict = **page->object->as_dictionary();
  // Note is written straight into the page dictionary, so a plain get is enough, while Contents is
  // a reference and needs get_deref.
  const auto note = page_dict.get("Note");
  if (!note) return "note: " + note.error().debug();
  const auto note_bytes = (*note)->as_string_bytes();
  const auto contents = get_deref(page_dict, "Contents", document);
  if (!note_bytes || !contents) return "wrong kinds";
  const auto stream = (*contents)->as_stream();
  if (!stream) return "contents: " + stream.error().debug();
  // qpdf compresses streams by default, so the text appears only after both decryption and
  // decoding.
  const auto decoded = (*stream)->decompressed_content();
  if (!decoded) return "decode: " + decoded.error().debug();
  return text_of(*note_bytes) + " | " + text_of(*decoded);
}

// Must be put together exactly as page_texts does it, separator included.
const std::string kPlainTexts = std::string(kSecret) + " | " + std::string(kContent);

struct Fixture {
  std::string name, options;
};
// In the options, u is the user password, o the owner password and the number the key length in
// bits. The first "--" closes the encryption options, so --object-streams has to come after it.
const Fixture kFixtures[] = {
    {"revision 2", "u o 40 --"},
    {"revision 3", "u o 128 --use-aes=n --"},
    {"revision 4", "u o 128 --use-aes=y --"},
    {"revision 6", "u o 256 --"},
    {"revision 4 with object streams", "u o 128 --use-aes=y -- --object-streams=generate"},
    {"revision 6 with object streams", "u o 256 -- --object-streams=generate"},
};

TEST(EncryptedLoad, OpensWithTheUserOrOwnerPassword) {
  QUIRELET_REQUIRE_QPDF();
  for (const Fixture& fixture : kFixtures) {
    for (const std::string password : {"u", "o"}) {
      SCOPED_TRACE(fixture.name + " with " + password);
      const auto file = encrypted(fixture.options);
      const auto document = load_tolerant_document(file, with_password(password));
      ASSERT_TRUE(document.has_value()) << document.error().debug();
      EXPECT_EQ(page_texts(*document), kPlainTexts);
      // An opened document looks like a plain one: Encrypt is gone from the trailer and its
      // dictionary from the objects. The encryption state still records the reference, which is
      // how the test knows which object to look for.
      EXPECT_FALSE(document->trailer.has("Encrypt"));
      ASSERT_TRUE(document->encryption_state.has_value());
      ASSERT_TRUE(document->encryption_state->encrypt_reference.has_value());
      EXPECT_FALSE(document->objects.contains(*document->encryption_state->encrypt_reference));
    }
  }
}

TEST(EncryptedLoad, WithoutPasswordKeepsOnlyTheEncryptDictionary) {
  QUIRELET_REQUIRE_QPDF();
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const testing::CapturedLog log;
    const auto file = encrypted(fixture.options);
    // A missing password is not an error, unlike a wrong one: the load succeeds, but the document
    // stays locked.
    const auto document = load_tolerant_document(file, with_password(std::nullopt));
    ASSERT_TRUE(document.has_value()) << document.error().debug();
    EXPECT_FALSE(document->encryption_state.has_value());
    ASSERT_TRUE(document->trailer.has("Encrypt"));
    // The one object left is the Encrypt dictionary, which the tests of the security handler
    // further down depend on.
    ASSERT_EQ(document->objects.size(), 1u);
    EXPECT_TRUE(document->encryption_dictionary().has_value());
    // Comparing the whole list also proves that the message was logged exactly once under this
    // target.
    EXPECT_EQ(log.messages("Kavine::reader"), std::vector<std::string>{"PDF is encrypted and requires a password"});
  }
}

TEST(EncryptedLoad, RefusesAWrongPassword) {
  QUIRELET_REQUIRE_QPDF();
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    const testing::CapturedLog log;
    const auto document = load_tolerant_document(encrypted(fixture.options), with_password("wrong"));
    // A wrong password fails the load outright, so no locked document comes back here.
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error().debug(), "InvalidPassword");
    EXPECT_EQ(document.error().describe(), "invalid password for encrypted PDF");
    EXPECT_EQ(log.messages("Kavine::reader"), std::vector<std::string>{"Invalid password provided for encrypted PDF"});
  }
}

TEST(EncryptedLoad, OpensAnEmptyUserPasswordWithoutAsking) {
  QUIRELET_REQUIRE_QPDF();
  // The quoted empty argument gives the file an empty user password; the owner password is still
  // o.
  for (const std::string options : {"'' o 128 --use-aes=y --", "'' o 256 --"}) {
    SCOPED_TRACE(options);
    // A supplied password does not matter when the empty one opens the file.
    for (const auto& password : {std::optional<std::string>(), std::optional<std::string>("anything")}) {
      const auto document = load_tolerant_document(encrypted(options), with_password(password));
      ASSERT_TRUE(document.has_value()) << document.error().debug();
      EXPECT_EQ(page_texts(*document), kPlainTexts);
      EXPECT_FALSE(document->trailer.has("Encrypt"));
      EXPECT_TRUE(document->encryption_state.has_value());
    }
  }
}

TEST(EncryptedLoad, HashesAnAccentedLegacyPasswordAsPdfDocEncoding) {
  // The password arrives as UTF-8, where the accented letter takes two bytes, C3 A9. Hashing those
  // five bytes instead of the four of the converted form would give a different key, and the texts
  // would not match.
  QUIRELET_REQUIRE_QPDF();
  // qpdf stores the user password "é" as the single byte E9 for revision 3.
  const auto document =
      load_tolerant_document(encrypted("'caf\xC3\xA9' o 128 --use-aes=n --"), with_password("caf\xC3\xA9"));
  ASSERT_TRUE(document.has_value()) << document.error().debug();
  EXPECT_EQ(page_texts(*document), kPlainTexts);
}

// The security handler alone, on the Encrypt dictionary and ID of a loaded-but-locked file.
TolerantDocument locked(const std::string& options) {
  // A function that returns a value cannot use ASSERT, so a failed load is recorded by EXPECT and
  // an empty document is returned in place of reading a missing one.
  auto document = load_tolerant_document(encrypted(options), with_password(std::nullopt));
  EXPECT_TRUE(document.has_value());
  return document ? std::move(*document) : TolerantDocument{};
}

TEST(ComputeFileKey, OwnerAndUserPasswordsYieldTheSameLegacyKey) {
  QUIRELET_REQUIRE_QPDF();
  for (const std::string options : {"u o 40 --", "u o 128 --use-aes=n --"}) {
    SCOPED_TRACE(options);
    const TolerantDocument document = locked(options);
    const auto params = TolerantEncryptParams::read(document);
    ASSERT_TRUE(params.has_value());
    const auto user = compute_file_key(*params, document, bytes("u"));
    const auto owner = compute_file_key(*params, document, bytes("o"));
    ASSERT_TRUE(user && owner);
    // In these revisions the owner password serves to recover the user password, so both must end
    // in the same file key.
    EXPECT_EQ(*user, *owner);
    // 40 bits are 5 bytes and 128 bits are 16.
    EXPECT_EQ(user->size(), options.starts_with("u o 40") ? 5u : 16u);
  }
}

// The owner password of revision 6 opens without the Perms check; the user password's key must
// decrypt Perms to the marker, P and the metadata flag, whose fourth byte of P is not compared.
TEST(ComputeFileKey, PermsChecksTheUserPasswordOnly) {
  QUIRELET_REQUIRE_QPDF();
  const TolerantDocument document = locked("u o 256 --");
  auto params = TolerantEncryptParams::read(document);
  ASSERT_TRUE(params.has_value());
  const auto key = compute_file_key(*params, document, bytes("u"));
  ASSERT_TRUE(key.has_value());
  // 256 bits are 32 bytes.
  EXPECT_EQ(key->size(), 32u);
  EXPECT_TRUE(check_perms(*params, *key));

  TolerantEncryptParams damaged = *params;
  damaged.perms[5] ^= 0xFF;  // no longer decrypts to the "adb" marker
  // The same damaged params open with the owner password and give the right key, which shows that
  // Perms plays no part on that path.
  const auto owner = compute_file_key(damaged, document, bytes("o"));
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(*owner, *key);
  EXPECT_EQ(compute_file_key(damaged, document, bytes("u")).error(), TolerantDecryptionError::Kind::IncorrectPassword);
  EXPECT_EQ(compute_file_key(*params, document, bytes("x")).error(), TolerantDecryptionError::Kind::IncorrectPassword);

  // Perms is a single 16-byte block, so it is decrypted with no padding to strip, and the plain
  // bytes can be changed one at a time and encrypted again under the same key.
  Bytes plain = crypt::aes_cbc_decrypt(*key, {}, params->perms, crypt::Padding::None);
  ASSERT_EQ(plain.size(), 16u);
  TolerantEncryptParams changed = *params;
  // Bytes 0 to 3 hold P, so index 3 is its fourth byte and a change there must still pass.
  plain[3] ^= 0x01;
  changed.perms = crypt::aes_cbc_encrypt(*key, {}, plain, crypt::Padding::None);
  EXPECT_TRUE(check_perms(changed, *key));
  // Index 2 is the third byte of P, which is compared. The earlier change to index 3 is still in
  // place, but it has just been shown to be harmless.
  plain[2] ^= 0x01;
  changed.perms = crypt::aes_cbc_encrypt(*key, {}, plain, crypt::Padding::None);
  EXPECT_EQ(check_perms(changed, *key).error(), TolerantDecryptionError::Kind::IncorrectPassword);
}

// The building blocks on a qpdf file: the user value check, the key of a password that passes
// neither check (derived without an error), and RC4 in its two steps.
TEST(ComputeFileKey, LegacyBuildingBlocks) {
  QUIRELET_REQUIRE_QPDF();
  const TolerantDocument document = locked("u o 128 --use-aes=n --");
  const auto params = TolerantEncryptParams::read(document);
  ASSERT_TRUE(params.has_value());
  EXPECT_TRUE(check_user_value(*params, document, bytes("u")));
  // The owner password is not a user password, so this check alone refuses it, although
  // compute_file_key accepts both.
  EXPECT_EQ(check_user_value(*params, document, bytes("o")).error(), TolerantDecryptionError::Kind::IncorrectPassword);
  const auto user_key = legacy_file_key(*params, document, bytes("u"));
  ASSERT_TRUE(user_key.has_value());
  EXPECT_EQ(compute_file_key(*params, document, bytes("u")), *user_key);

  // For legacy revisions getting a key does not prove the password right: one that matches neither
  // check still gives the key derived from it as a user password. check_password is the call that
  // refuses it, as tested below.
  const auto wrong = compute_file_key(*params, document, bytes("neither"));
  ASSERT_TRUE(wrong.has_value());
  EXPECT_EQ(*wrong, *legacy_file_key(*params, document, bytes("neither")));
  EXPECT_NE(*wrong, *user_key);
  EXPECT_EQ(check_password(document, bytes("neither")).error().debug(), "Decryption(IncorrectPassword)");

  TolerantEncryptParams revision6 = *params;
  // Only the revision number is changed, so the error comes from the revision and not from the
  // password, which was accepted above.
  revision6.r = 6;
  EXPECT_EQ(check_user_value(revision6, document, bytes("u")).error(), TolerantDecryptionError::Kind::InvalidRevision);

  // Exactly 16 bytes long. Setting up the key schedule first and applying it to the block must
  // give the same bytes as rc4 in one call.
  const std::string block = "sixteen bytes!!!";
  const auto once = rc4_apply_block(rc4_schedule(*user_key), bytes(block));
  EXPECT_EQ(Bytes(once.begin(), once.end()), rc4(*user_key, bytes(block)));
}

// A revision 6 password is prepared with SASLprep: a tab is refused with the character it is, a
// soft hyphen is mapped away, and only the first 127 bytes count.
TEST(CheckPassword, Revision6PasswordsArePrepared) {
  QUIRELET_REQUIRE_QPDF();
  const std::string long_password(200, 'q');
  // The file is made with the first 127 letters as its owner password, so the 200-letter one below
  // can match only if the other 73 are cut off.
  const TolerantDocument document = locked("'I' '" + long_password.substr(0, 127) + "' 256 --");
  EXPECT_TRUE(check_password(document, bytes("I")));
  EXPECT_TRUE(check_password(document, bytes("\xC2\xAD"
                                             "I")));
  EXPECT_TRUE(check_password(document, bytes(long_password)));
  // The tab makes preparation itself fail, so the error names the character and is not
  // IncorrectPassword.
  const auto tab = check_password(document, bytes("I\tI"));
  ASSERT_FALSE(tab);
  EXPECT_EQ(tab.error().debug(), "Decryption(StringPrep(ProhibitedCharacter(U+0009)))");
}

TEST(EncryptedLoad, RefusesAnotherSecurityHandler) {
  QUIRELET_REQUIRE_QPDF();
  // With an empty user password the file would open without asking, so the failure below can only
  // come from the handler's name.
  std::vector<std::uint8_t> file = encrypted("'' o 128 --use-aes=y --");
  std::string text(file.begin(), file.end());
  const std::size_t at = text.find("/Filter /Standard");
  ASSERT_NE(at, std::string::npos);
  // Both texts are 17 characters long, so no offset in the file changes.
  text.replace(at, 17, "/Filter /Stenderd");
  const auto document = load_tolerant_document(bytes(text), with_password(std::nullopt));
  ASSERT_FALSE(document.has_value());
  // The error lists the name found in the file as byte values, from 83 for S to 100 for d.
  EXPECT_EQ(document.error().debug(), "UnsupportedSecurityHandler([83, 116, 101, 110, 100, 101, 114, 100])");
}

}  // namespace
}  // namespace quirelet::pdf_reader

namespace quirelet::pdf_reader {
namespace {

TEST(CollectRawObjects, CutsObjectsOutUnderTheirOwnHeaders) {
  const std::string file =
      "%PDF-1.7\n"
      "1 0 obj (one) endobj\n"
      "2 0 obj (two) endobj\n"
      "garbage\n"
      "3 1 obj (three) %%EOF";
  // Offsets are looked up in the text, so the file above can be edited without counting bytes
  // again.
  const auto at = [&](std::string_view text) { return static_cast<std::uint32_t>(file.find(text)); };
  TolerantReader reader(bytes(file), {});
  reader.document.xref.insert(1, TolerantXrefNormal{at("1 0 obj"), 0});
  reader.document.xref.insert(9, TolerantXrefNormal{at("2 0 obj"), 0});  // the header names object 2
  // Lies beyond the end of the file, so nothing may be cut out for object 5's neighbour, number 4.
  reader.document.xref.insert(4, TolerantXrefNormal{static_cast<std::uint32_t>(file.size() + 1), 0});
  // An offset inside the file but with no object header there must be passed over as well.
  reader.document.xref.insert(5, TolerantXrefNormal{at("garbage"), 0});
  reader.document.xref.insert(6, TolerantXrefCompressed{10, 2});
  // The table says 7 but the header says 3 1, so the object is expected under 3.1.
  reader.document.xref.insert(7, TolerantXrefNormal{at("3 1 obj"), 1});

  // Objects stored inside object streams have no bytes of their own to cut, so they come back as a
  // list, while the others are put into reader.raw_objects.
  const std::vector<CompressedMember> compressed = collect_raw_objects(reader);
  ASSERT_EQ(compressed.size(), 1u);
  EXPECT_EQ(compressed[0].number, 6u);
  EXPECT_EQ(compressed[0].container, 10u);
  EXPECT_EQ(compressed[0].index, 2u);

  std::string raw;
  // The expected text also fixes the order, by object number and not by the order of the inserts
  // above.
  for (const auto& [id, object] : reader.raw_objects) {
    raw += std::to_string(id.number) + "." + std::to_string(id.generation) + "=[" + text_of(object) + "] ";
  }
  // Without any endobj the object stops five bytes before the end, leaving "%%EOF" out.
  EXPECT_EQ(raw, "1.0=[1 0 obj (one) endobj] 2.0=[2 0 obj (two) endobj] 3.1=[3 1 obj (three) ] ");
}

}  // namespace
}  // namespace quirelet::pdf_reader
