/*
 * Checks how the encryption entries of a PDF are read and how a password check fails, using
 * dictionaries written as text. The helpers build an encryption dictionary, parse it and place it
 * in a document as object 1, with the trailer pointing at it. The reading tests then reduce a
 * result to one line of text, so that a success and an error compare in the same way. No real key
 * material is needed, because the hash and key strings are zeros and the password tests end in an
 * error. RC4 is tested apart from the documents, on plain byte strings.
 */
#include "quirelet/pdf-reader/security.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/pdf-reader/parser.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::bytes;
using quirelet::testing::text_of;

// The count is in bytes, and a byte takes two hex digits, so 32 gives 64 zeros between the angle
// brackets.
std::string hex_zeros(std::size_t n) {
  return "<" + std::string(2 * n, '0') + ">";
}

// A parse failure is recorded with the offending text, and the empty dictionary returned then lets
// the caller run on without touching a missing value.
TolerantDictionary dictionary_of(std::string_view text) {
  auto parsed = parse_dictionary(bytes(text), kObjectNestingBudget);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(parsed->value) : TolerantDictionary{};
}

// A document whose trailer's Encrypt names object 1, which holds `encrypt`.
TolerantDocument document_with(std::string_view encrypt,
                               std::string_view trailer = "<< /ID [<0123456789ABCDEF> <00>] >>") {
  TolerantDocument document;
  document.trailer = dictionary_of(trailer);
  // Set after the trailer text is parsed, so a caller's trailer needs no Encrypt entry. The id has
  // to match the key of the object stored next, or the reference would lead nowhere.
  document.trailer.set("Encrypt", TolerantObject::reference({1, 0}));
  document.objects.emplace(ObjectId{1, 0}, TolerantObject::dictionary(dictionary_of(encrypt)));
  return document;
}

// The caller supplies V, R and Length through `entries`, so that a case can leave one out or give
// it a wrong type. Only the size of O varies; U stays at 32 bytes.
std::string legacy(std::string_view entries, std::size_t o_size = 32) {
  return "<< /Filter /Standard /O " + hex_zeros(o_size) + " /U " + hex_zeros(32) + " /P -4 " + std::string(entries) +
         " >>";
}

// The revision is spliced in as text while V stays 5. With `perms` false the Perms key is left out
// altogether, not written as an empty string.
std::string modern(std::string_view revision, std::size_t o_size = 48, bool perms = true) {
  return "<< /Filter /Standard /V 5 /R " + std::string(revision) + " /O " + hex_zeros(o_size) + " /U " + hex_zeros(48) +
         " /OE " + hex_zeros(32) + " /UE " + hex_zeros(32) + " /P -4 " +
         (perms ? "/Perms " + hex_zeros(16) : std::string()) + " >>";
}

// The parts come in a fixed order that the expected strings repeat, as in "ok key=128 O=32
// metadata", so a change here means changing the table too.
std::string outcome(const std::expected<TolerantEncryptParams, TolerantError>& got) {
  if (!got) return got.error().debug();
  std::string text = "ok";
  // The key length is optional: "open" marks a result without one, as for V 1 with no Length
  // entry.
  text += " key=" + (got->key_length ? std::to_string(*got->key_length) : std::string("open"));
  // This is the size kept after reading, not the size written: a 60-byte O under revision 6 shows
  // as 48.
  text += " O=" + std::to_string(got->o.size());
  text += got->encrypt_metadata ? " metadata" : " clear-metadata";
  return text;
}

TEST(TolerantEncryptParams, ReadsOrNamesTheFault) {
  struct Case {
    std::string name, encrypt, want;
  };
  // Neighbouring rows mostly differ in one entry, which isolates the rule. Under V 2 a Length of
  // 48 passes and 44 fails, since 44 is not a multiple of 8. Under V 4 a missing Length gives 128,
  // yet an explicit 40 is refused.
  const Case cases[] = {
      {"revision 3 with a 128-bit key", legacy("/V 2 /R 3 /Length 128"), "ok key=128 O=32 metadata"},
      {"EncryptMetadata false", legacy("/V 4 /R 4 /EncryptMetadata false"), "ok key=128 O=32 clear-metadata"},
      {"EncryptMetadata not a boolean", legacy("/V 2 /R 3 /EncryptMetadata (no)"), "Decryption(InvalidType)"},
      {"V 4 without Length", legacy("/V 4 /R 4"), "ok key=128 O=32 metadata"},
      {"V 4 with Length 40", legacy("/V 4 /R 4 /Length 40"), "Decryption(InvalidKeyLength)"},
      {"V 2 with Length 44", legacy("/V 2 /R 3 /Length 44"), "Decryption(InvalidKeyLength)"},
      {"V 2 with Length 48", legacy("/V 2 /R 3 /Length 48"), "ok key=48 O=32 metadata"},
      {"V 1 with Length 128", legacy("/V 1 /R 2 /Length 128"), "Decryption(InvalidKeyLength)"},
      {"V 1 without Length", legacy("/V 1 /R 2"), "ok key=open O=32 metadata"},
      {"V 0", legacy("/V 0 /R 2"), "Decryption(InvalidVersion)"},
      {"V 3", legacy("/V 3 /R 3"), "Decryption(InvalidVersion)"},
      {"V 6", legacy("/V 6 /R 6"), "Decryption(UnsupportedVersion)"},
      {"V -1", legacy("/V -1 /R 2"), "Decryption(UnsupportedVersion)"},
      {"V missing", legacy("/R 2"), "Decryption(MissingVersion)"},
      {"V as a reference", legacy("/V 9 0 R /R 2"), "Decryption(InvalidType)"},
      {"R missing", legacy("/V 2"), "Decryption(MissingRevision)"},
      {"R 7 is read", modern("7"), "ok key=256 O=48 metadata"},
      {"Length as a string", legacy("/V 2 /R 3 /Length (40)"),
       "ObjectType { expected: \"Integer\", found: \"String\" }"},
      {"Length negative", legacy("/V 2 /R 3 /Length -8"), "TryFromInt(TryFromIntError(()))"},
      {"revision 3 with a 33-byte O", legacy("/V 2 /R 3", 33), "Decryption(InvalidHashLength)"},
      {"P missing", "<< /V 2 /R 3 /O " + hex_zeros(32) + " /U " + hex_zeros(32) + " >>",
       "Decryption(MissingPermissions)"},
      {"O missing", "<< /V 2 /R 3 /U " + hex_zeros(32) + " /P 0 >>", "Decryption(MissingOwnerPassword)"},
      {"U missing", "<< /V 2 /R 3 /O " + hex_zeros(32) + " /P 0 >>", "Decryption(MissingUserPassword)"},
      {"revision 6 keeps 48 bytes of a 60-byte O", modern("6", 60), "ok key=256 O=48 metadata"},
      {"revision 6 with a 47-byte O", modern("6", 47), "Decryption(InvalidHashLength)"},
      {"revision 6 without Perms", modern("6", 48, false), "Decryption(InvalidCipherTextLength)"},
      {"revision 4 without OE, UE and Perms", legacy("/V 4 /R 4 /Length 128"), "ok key=128 O=32 metadata"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A non-fatal check, so one wrong row does not hide the results of the rows after it.
    EXPECT_EQ(outcome(TolerantEncryptParams::read(document_with(c.encrypt))), c.want);
  }
}

// The dictionary itself is one that reads well through a reference; placed directly in the trailer
// it counts as missing. The two entry points name this differently, so both texts are pinned.
TEST(TolerantEncryptParams, NeedsTheEncryptReference) {
  TolerantDocument document;
  document.trailer.set("Encrypt", TolerantObject::dictionary(dictionary_of(legacy("/V 2 /R 3"))));
  EXPECT_EQ(outcome(TolerantEncryptParams::read(document)), "Decryption(MissingEncryptDictionary)");
  const auto checked = check_password(document, {});
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().debug(), "NotEncrypted");
}

TEST(CheckPassword, RefusesRevisionsItDoesNotKnow) {
  // One revision above the known range and one below it. Reading alone accepts revision 7, as the
  // table above shows, so the refusal belongs to the password check.
  for (const std::string& encrypt : {modern("7"), legacy("/V 2 /R 1")}) {
    SCOPED_TRACE(encrypt);
    const auto checked = check_password(document_with(encrypt), {});
    // Has to be fatal, because calling error() on a result that holds a value is undefined
    // behaviour.
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().debug(), "Decryption(UnsupportedRevision)");
  }
  // The explicit trailer replaces the default one and so removes the ID.
  const auto no_id = check_password(document_with(legacy("/V 2 /R 3"), "<< >>"), {});
  ASSERT_FALSE(no_id);
  EXPECT_EQ(no_id.error().debug(), "Decryption(MissingFileID)");
  // Here an ID array exists but holds integers, which is reported as a wrong type and not as a
  // missing ID.
  const auto bad_id = check_password(document_with(legacy("/V 2 /R 3"), "<< /ID [1 2] >>"), {});
  ASSERT_FALSE(bad_id);
  EXPECT_EQ(bad_id.error().debug(), "Decryption(InvalidType)");
  // With the default trailer's string ID the check gets as far as the password, which does not fit
  // the zeroed U.
  const auto wrong = check_password(document_with(legacy("/V 2 /R 3")), bytes("x"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().debug(), "Decryption(IncorrectPassword)");
}

TEST(Rc4, PublishedVectorAndItsOwnInverse) {
  // The published RC4 test vector for the key "Key" and the text "Plaintext".
  EXPECT_EQ(text_of(rc4(bytes("Key"), bytes("Plaintext"))), "\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3");
  const std::string block = "sixteen bytes!!!";
  // RC4 XORs the data with a keystream that depends only on the key, so a second pass restores the
  // input, provided that each call starts the keystream afresh.
  EXPECT_EQ(text_of(rc4(bytes("Secret"), rc4(bytes("Secret"), bytes(block)))), block);
}

}  // namespace
}  // namespace quirelet::pdf_reader
