/*
 * Checks how an encryption dictionary is read, how loading a protected document succeeds or is
 * refused, and how encryption is set up on or removed from an open document. Nearly every test
 * builds a tiny PDF in memory, loads it, and looks at the resulting handler, trailer or change
 * map. Objects are numbered from 1 in the order they are added to the builder, so literal
 * references such as 3 0 R depend on that order. The handler a file was opened with is read
 * through security(), and the one made by setup through new_security(). Tests share no state,
 * since each builds its own documents.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/cos/serialize.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::byte_vector;
using testing::bytes;

// Text that is no dictionary records a failure but does not stop the test: the caller gets an
// empty dictionary and carries on with its own checks.
CosDictionary parsed_dict(std::string_view text) {
  CosCursor cursor(bytes(text));
  auto object = parse_object(cursor);
  EXPECT_TRUE(object.has_value() && object->as_dictionary()) << text;
  return object && object->as_dictionary() ? std::move(*object->as_dictionary()) : CosDictionary();
}

// No password and an empty password are different inputs: only a password that was passed, even
// "", fills the optional given to the loader. A failed load is recorded and yields a default
// document, so later checks in the caller may fail as well.
CosDocument loaded(const std::string& file, std::optional<std::string_view> password = std::nullopt) {
  std::optional<std::span<const std::uint8_t>> given;
  if (password) given = bytes(*password);
  auto document = load_document(SharedBytes(byte_vector(file)), given, kMaxDocumentDecodeLimit);
  EXPECT_TRUE(document.has_value()) << document.error().describe();
  return document ? std::move(*document) : CosDocument();
}

// Objects 3 onwards give the references of the table below something to point at.
CosDocument document_with_values() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.add("4");                                                 // 3
  pdf.add("(owner string)");                                    // 4
  // /StdCF sits behind a reference and /Other is direct, so both ways of storing a filter are
  // covered. /Skip is an integer, which must not turn into a crypt filter.
  pdf.add("<< /StdCF 6 0 R /Other << /CFM /V2 >> /Skip 5 >>");  // 5
  pdf.add("<< /CFM /AESV3 /Length 32 >>");                      // 6
  pdf.add("/StdCF");                                            // 7
  return loaded(pdf.build("/Root 1 0 R"));
}

TEST(ReadEncryptionDict, ValuesAndDefaults) {
  const CosDocument document = document_with_values();
  // Each row lists the expected values in full, so an entry its dictionary leaves out is checked
  // against the default: /V 0, length 40, /P -1 and /StmF Identity.
  struct Case {
    std::string_view name, dict;
    std::int64_t v, length;
    std::int32_t p;
    std::string_view stm_f;
  };
  // Lengths come out in bits. Under /V 4 a StdCF /Length of 16 counts as bytes and gives 16 * 8 =
  // 128, while 128 is already bits and stays. In the reference row /V leads to object 3, which is
  // 4, and /CF goes through object 5 to object 6, whose 32 bytes give 256. /P 4294967292 is 2^32 -
  // 4, so its low 32 bits read as a signed number are -4. Object 7 does hold /StdCF, yet a
  // referenced /StmF still reads as Identity.
  const Case cases[] = {
      {"absent entries", "<< >>", 0, 40, -1, "Identity"},
      {"/V 4 StdCF length in bytes", "<< /V 4 /CF << /StdCF << /Length 16 >> >> >>", 4, 128, -1, "Identity"},
      {"/V 4 StdCF length in bits", "<< /V 4 /CF << /StdCF << /Length 128 >> >> >>", 4, 128, -1, "Identity"},
      {"/V 4 without StdCF", "<< /V 4 /CF << /X << /Length 5 >> >> >>", 4, 128, -1, "Identity"},
      {"/V 4 followed through references", "<< /V 3 0 R /CF 5 0 R >>", 4, 256, -1, "Identity"},
      {"/V 5 ignores /Length", "<< /V 5 /Length 40 >>", 5, 256, -1, "Identity"},
      {"fractional /Length", "<< /V 2 /Length 40.5 >>", 2, 40, -1, "Identity"},
      {"odd /Length kept", "<< /V 2 /Length 41 >>", 2, 41, -1, "Identity"},
      {"integral real /Length", "<< /V 2 /Length 200.0 >>", 2, 200, -1, "Identity"},
      {"/P low 32 bits", "<< /P 4294967292 >>", 0, 40, -4, "Identity"},
      {"/StmF direct", "<< /StmF /StdCF >>", 0, 40, -1, "StdCF"},
      {"/StmF by reference not followed", "<< /StmF 7 0 R >>", 0, 40, -1, "Identity"},
      {"empty /StmF stays empty", "<< /StmF / >>", 0, 40, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncryptionDict got = read_encryption_dict(document, parsed_dict(c.dict));
    EXPECT_EQ(got.v, c.v);
    EXPECT_EQ(got.length, c.length);
    EXPECT_EQ(got.p, c.p);
    EXPECT_EQ(got.stm_f, c.stm_f);
  }
}

TEST(ReadEncryptionDict, StringsNamesAndCryptFilters) {
  const CosDocument document = document_with_values();
  // /O, /OE and /CF are given by reference here, unlike /StmF in the table above these are
  // followed: /O reaches the string in object 4, and /OE reaches the integer in object 3.
  const EncryptionDict got = read_encryption_dict(
      document, parsed_dict("<< /Filter /Standard /R 6 /O 4 0 R /U (user) /OE 3 0 R /CF 5 0 R /StrF /StdCF "
                            "/EFF /Emb /EncryptMetadata false >>"));
  EXPECT_EQ(got.filter, "Standard");
  EXPECT_EQ(got.r, 6);
  EXPECT_EQ(got.o, byte_vector("owner string"));
  EXPECT_EQ(got.u, byte_vector("user"));
  EXPECT_TRUE(got.oe.empty());  // an integer is no string
  EXPECT_TRUE(got.perms.empty());
  // Filters keep the order of the dictionary, and /Skip is gone because its value is no
  // dictionary.
  const std::vector<CryptFilterEntry> want = {{"StdCF", CryptMethod::AesV3}, {"Other", CryptMethod::Rc4}};
  EXPECT_EQ(got.crypt_filters, want);
  EXPECT_EQ(got.str_f, "StdCF");
  EXPECT_EQ(got.eff, "Emb");
  EXPECT_FALSE(got.encrypt_metadata);

  const auto methods = read_encryption_dict(
      document, parsed_dict("<< /CF << /A << /CFM /AESV2 >> /B << /CFM /None >> /C << /CFM (V2) >> /D << >> >> >>"));
  // A filter without a usable method still gets an entry. /C gives its method as a string instead
  // of a name and /D gives none, so both read as None, the same as the explicit /None of /B.
  const std::vector<CryptFilterEntry> want_methods = {
      {"A", CryptMethod::AesV2}, {"B", CryptMethod::None}, {"C", CryptMethod::None}, {"D", CryptMethod::None}};
  EXPECT_EQ(methods.crypt_filters, want_methods);
}

TEST(LoadSecurityHandler, EncryptThatLeadsNowhereIsDropped) {
  // The file below has objects 1 to 3 only, so 9 0 R finds nothing, and 3 0 R finds the integer
  // 42.
  const struct {
    std::string_view name, encrypt;
  } cases[] = {
      {"missing object", "/Encrypt 9 0 R"}, {"integer object", "/Encrypt 3 0 R"}, {"direct integer", "/Encrypt 5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.add("42");
    // /Info is there as a control: it must survive, which shows that only the /Encrypt entry is
    // taken out of the trailer.
    const CosDocument document = loaded(pdf.build("/Root 1 0 R /Info 2 0 R " + std::string(c.encrypt)));
    EXPECT_EQ(document.security(), nullptr);
    EXPECT_EQ(document.trailer().get("Encrypt"), nullptr);
    EXPECT_NE(document.trailer().get("Info"), nullptr);
    // Has to be fatal, because front() on an empty list of notes would be undefined.
    ASSERT_EQ(document.repair_notes().size(), 1u);
    EXPECT_EQ(document.repair_notes().front(),
              "the trailer names an /Encrypt dictionary that does not exist; reading the file as unencrypted");
  }
}

TEST(LoadSecurityHandler, RefusalsBecomeCosErrors) {
  EncryptionSettings settings;
  settings.user_password = "user";
  settings.owner_password = "owner";
  settings.algorithm = EncryptionAlgorithm::Aes256;
  const auto made = new_encryption(settings, {});
  std::vector<std::uint8_t> written;
  // The dictionary is turned into file text so that it can be added as an object to the PDFs built
  // below.
  write_object(CosObject(encryption_dictionary_object(made.dict)), written);
  const std::string r6 = testing::text_of(written);
  struct Case {
    std::string_view name;
    std::string encrypt;
    std::optional<std::string_view> password;
    std::string want;
  };
  // The rows also pin down the order of the checks. A missing /R reads as revision 0 and is
  // refused although a password is given. The one-byte /O and /U are reported as malformed
  // although no password is given, so their size is checked before a password is asked for. With a
  // sound dictionary, no password asks for one, while "" counts as a wrong guess.
  const Case cases[] = {
      {"another handler", "<< /Filter /Adobe.PubSec /R 4 >>", std::nullopt,
       "unsupported security: unsupported security handler: /Filter /Adobe.PubSec"},
      {"no revision", "<< /Filter /Standard >>", "x", "unsupported security: unsupported security handler: revision 0"},
      {"short /U at revision 6", "<< /R 6 /O <00> /U <00> >>", std::nullopt,
       "unsupported security: malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"no password given", r6, std::nullopt, "the document is protected by a password"},
      {"wrong password", r6, "guess", "the password is incorrect"},
      {"empty password is a password", r6, "", "the password is incorrect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.add(c.encrypt);
    const std::string file = pdf.build("/Root 1 0 R /Encrypt 3 0 R");
    // The loader is called directly because loaded() would record each expected refusal as a
    // failure.
    std::optional<std::span<const std::uint8_t>> given;
    if (c.password) given = bytes(*c.password);
    const auto document = load_document(SharedBytes(byte_vector(file)), given, kMaxDocumentDecodeLimit);
    // Fatal because error() may only be read when there is no document.
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error().describe(), c.want);
  }
  // The same dictionary opens with its password, and its own object is never decrypted.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.add(r6);
  const CosDocument document = loaded(pdf.build("/Root 1 0 R /Encrypt 3 0 R"), "user");
  ASSERT_NE(document.security(), nullptr);
  EXPECT_EQ(document.encrypt_number(), 3u);
  EXPECT_EQ(document.security()->file_key, made.file_key);
  EXPECT_EQ(document.get_object(3)->dictionary_of()->get("O")->as_string()->bytes, made.dict.o);
}

// The seed is a constant, so these settings are the same on every run, and the two passwords
// differ, so opening with "u" can only match the user password.
EncryptionSettings settings_with(EncryptionAlgorithm algorithm) {
  EncryptionSettings settings;
  settings.seed.fill(9);
  settings.user_password = "u";
  settings.owner_password = "o";
  settings.algorithm = algorithm;
  return settings;
}

TEST(SetupEncryption, FileIdentifier) {
  struct Case {
    std::string_view name, trailer;
    bool kept;
  };
  const Case cases[] = {
      {"no /ID gets a new one", "/Root 1 0 R", false},
      {"a pair is kept", "/Root 1 0 R /ID [<00112233> <44556677>]", true},
      {"three elements replaced", "/Root 1 0 R /ID [<00> <01> <02>]", false},
      {"not an array replaced", "/Root 1 0 R /ID (x)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    CosDocument document = loaded(pdf.build(c.trailer));
    // A copy, not a pointer, because the setup below may replace the trailer's /ID.
    const CosObject before = document.trailer().get("ID") ? *document.trailer().get("ID") : CosObject();
    // This algorithm mixes the first /ID element into the key, so the authentication at the end of
    // the loop fails if the keys were made from another identifier than the one left in the
    // trailer.
    ASSERT_TRUE(setup_encryption(document, settings_with(EncryptionAlgorithm::Rc4_128)).has_value());
    const CosArray* id = document.trailer().get("ID")->as_array();
    ASSERT_NE(id, nullptr);
    // Only an array of exactly two elements is kept. Otherwise a new 16-byte identifier fills both
    // places, written as hex.
    if (c.kept) {
      EXPECT_EQ(*document.trailer().get("ID"), before);
    } else {
      ASSERT_EQ(id->size(), 2u);
      EXPECT_EQ(id->at(0), id->at(1));
      EXPECT_TRUE(id->at(0).as_string()->hex);
      EXPECT_EQ(id->at(0).as_string()->bytes.size(), 16u);
    }
    // The keys are bound to the identifier now in the trailer.
    const auto reopened =
        authenticate_password(document.new_security()->dict, id->at(0).as_string()->bytes, bytes("u"));
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(reopened->file_key, document.new_security()->file_key);
  }
}

TEST(SetupEncryption, DictionaryObjectAndChangeMap) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  CosDocument document = loaded(pdf.build("/Root 1 0 R"));
  // Taken before the setup, which is expected to use this number for the new dictionary object.
  const std::uint32_t first_new = document.next_number();

  EncryptionSettings settings = settings_with(EncryptionAlgorithm::Aes128);
  settings.encrypt_metadata = false;
  ASSERT_TRUE(setup_encryption(document, settings).has_value());
  EXPECT_TRUE(document.encryption_changed());
  EXPECT_EQ(document.new_encrypt_number(), first_new);
  // Still null after setup: the file was loaded unencrypted, and the new handler does not change
  // how it was read.
  EXPECT_EQ(document.security(), nullptr);
  EXPECT_EQ(document.trailer().get_reference("Encrypt"), (ObjectId{first_new, 0}));
  const ObjectRef written = document.get_object(first_new);
  // The empty /O and /U only hold a place until the handler's real values are set below. The outer
  // /Length is in bits and the one inside StdCF in bytes, so 128 and 16 state the same key size.
  CosCursor cursor(
      bytes("<< /Filter /Standard /V 4 /R 4 /Length 128 /O <> /U <> /P -4 /CF << /StdCF << /Type "
            "/CryptFilter /CFM /AESV2 /Length 16 /AuthEvent /DocOpen >> >> /StmF /StdCF /StrF /StdCF "
            "/EncryptMetadata false >>"));
  CosObject want = *parse_object(cursor);
  want.as_dictionary()->set("O", CosString{document.new_security()->dict.o, true});
  want.as_dictionary()->set("U", CosString{document.new_security()->dict.u, true});
  EXPECT_EQ(*written, want);
  // Reading it back gives the handler's values.
  EXPECT_EQ(read_encryption_dict(document, *written->as_dictionary()), document.new_security()->dict);

  // A second setup deletes the first dictionary object; removal deletes the second.
  ASSERT_TRUE(setup_encryption(document, settings_with(EncryptionAlgorithm::Aes256)).has_value());
  EXPECT_EQ(document.changes().at(first_new).kind, ObjectChangeKind::Deleted);
  // Deleting raises the generation by one, here from 0 to 1.
  EXPECT_EQ(document.changes().at(first_new).generation, 1);
  // Must be read before remove_encryption(), which clears it.
  const std::uint32_t second = *document.new_encrypt_number();
  const auto aes256 = read_encryption_dict(document, *document.get_object(second)->as_dictionary());
  EXPECT_EQ(aes256, document.new_security()->dict);
  document.remove_encryption();
  EXPECT_EQ(document.changes().at(second).kind, ObjectChangeKind::Deleted);
  EXPECT_EQ(document.trailer().get("Encrypt"), nullptr);
  EXPECT_EQ(document.new_security(), nullptr);
  EXPECT_FALSE(document.new_encrypt_number().has_value());
  EXPECT_TRUE(document.encryption_changed());
}

TEST(RemoveEncryption, Edges) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  CosDocument plain = loaded(pdf.build("/Root 1 0 R"));
  plain.remove_encryption();
  // The flag is set even though there was nothing to remove, so it does not prove that an object
  // changed: the change map stays empty.
  EXPECT_TRUE(plain.encryption_changed());
  EXPECT_TRUE(plain.changes().empty());

  // An /Encrypt object at generation 65535 stays at 65535 when deleted.
  CosDocument document = CosDocument::create();
  CosDictionary encrypt;
  encrypt.set("Filter", CosObject::new_name("Standard"));
  const std::uint32_t number = document.add_object(std::move(encrypt));
  // Replaces the object's change entry with the same value at generation 65535. The trailer
  // reference set next has to carry that generation too.
  document.insert_object_change(number, ObjectChange::replaced(65535, document.get_object(number)));
  document.set_trailer_entry("Encrypt", ObjectId{number, 65535});
  document.remove_encryption();
  EXPECT_EQ(document.changes().at(number).kind, ObjectChangeKind::Deleted);
  // 65535 is the highest generation PDF allows, so the usual step up by one on deletion must not
  // happen here.
  EXPECT_EQ(document.changes().at(number).generation, 65535);
}

}  // namespace
}  // namespace quirelet::cos
