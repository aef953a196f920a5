// From a cross-reference map and a trailer to an opened document's shared state.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

// Takes the file text all the way through cross-reference data, trailer and decryption setup.
// Callers that give no password pass an empty one.
std::expected<std::shared_ptr<SyntaxXref>, SyntaxOpenError> open_text(const std::string& text,
                                                                      std::string_view password = {}) {
  return find_startxref(base::SharedBytes(testing::byte_vector(text)), bytes(password));
}

// The marker keeps an absent value apart from a present but empty string, in comparisons and in
// failure messages.
std::string text_of(const std::optional<std::vector<std::uint8_t>>& value) {
  return value ? std::string(value->begin(), value->end()) : std::string("<absent>");
}

// An encryption dictionary complete enough to reach the check each case is about.
std::string encrypt_dict(std::string_view entries) {
  // The caller supplies /Filter, /V and whatever else its case varies. The 64 hex digits make /O
  // and /U 32 bytes long, so these entries do not stop the check before the one under test.
  return "<< " + std::string(entries) + " /R 3 /O <" + std::string(64, '0') + "> /U <" + std::string(64, '0') +
         "> /P -4 >>";
}

TEST(OpenPdfTrailer, ReadsTheTrailerOrRefusesIt) {
  struct Case {
    std::string_view name;
    std::string catalog;
    std::string trailer;  // entries besides /Size
    // An empty initializer means the file must open; otherwise the exact error code is compared,
    // not just the failure.
    std::expected<void, SyntaxOpenError> want;
  };
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  // The trailers reach different checks. /Length counts bits, so 7 comes to 0 whole bytes and is
  // refused as invalid before any password is tried, while the last case passes the dictionary
  // checks and fails only on the password.
  const Case cases[] = {
      {"plain file", catalog, "/Root 1 0 R", {}},
      {"Encrypt naming a missing object", catalog, "/Root 1 0 R /Encrypt 40 0 R", {}},
      {"no Root", catalog, "", std::unexpected(SyntaxOpenError::Invalid)},
      {"Root given directly", catalog, "/Root " + catalog, std::unexpected(SyntaxOpenError::Invalid)},
      {"Root that is no dictionary", "5", "/Root 1 0 R", std::unexpected(SyntaxOpenError::Invalid)},
      {"catalog without Pages", "<< /Type /Catalog >>", "/Root 1 0 R", std::unexpected(SyntaxOpenError::Invalid)},
      {"Pages given directly", "<< /Type /Catalog /Pages << /Type /Pages /Kids [] /Count 0 >> >>", "/Root 1 0 R",
       std::unexpected(SyntaxOpenError::Invalid)},
      {"Filter missing", catalog, "/Root 1 0 R /Encrypt " + encrypt_dict("/V 2 /Length 128"),
       std::unexpected(SyntaxOpenError::InvalidEncryption)},
      {"Filter other than Standard", catalog, "/Root 1 0 R /Encrypt " + encrypt_dict("/Filter /Adobe.PubSec /V 2"),
       std::unexpected(SyntaxOpenError::UnsupportedEncryption)},
      {"V 3", catalog, "/Root 1 0 R /Encrypt " + encrypt_dict("/Filter /Standard /V 3"),
       std::unexpected(SyntaxOpenError::UnsupportedEncryption)},
      {"V 2 with a key length of 0 bytes", catalog,
       "/Root 1 0 R /Encrypt " + encrypt_dict("/Filter /Standard /V 2 /Length 7"),
       std::unexpected(SyntaxOpenError::InvalidEncryption)},
      {"V 4 without StmF", catalog,
       "/Root 1 0 R /Encrypt " + encrypt_dict("/Filter /Standard /V 4 /StrF /StdCF /CF << /StdCF << /CFM /AESV2 >> >>"),
       std::unexpected(SyntaxOpenError::InvalidEncryption)},
      {"wrong password for RC4 128", catalog,
       "/Root 1 0 R /Encrypt " + encrypt_dict("/Filter /Standard /V 2 /Length 128"),
       std::unexpected(SyntaxOpenError::WrongPassword)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfBuilder pdf;
    // The order of the add calls sets the object numbers: the catalog is 1 and the page tree 2, as
    // the references in the table and the ids checked below expect.
    pdf.add(c.catalog);
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    const auto opened = open_text(pdf.build(c.trailer));
    // Has to stop the test on a mismatch, since the branches below read either the value or the
    // error.
    ASSERT_EQ(opened.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ((*opened)->root_id, (SyntaxObjectId{1, 0}));
      EXPECT_EQ((*opened)->pages_id, (SyntaxObjectId{2, 0}));
      // This also holds for the case whose /Encrypt names a missing object: the file opens as if
      // it were not encrypted.
      EXPECT_FALSE((*opened)->decryptor);
    } else {
      EXPECT_EQ(opened.error(), c.want.error());
    }
  }
}

TEST(OpenPdfTrailer, KeepsCatalogAndInformation) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Version /1.6 /OCProperties << /OCGs [] >> >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  // The entries differ in how they are read: the author is reached through a reference to object
  // 4, the subject is a name instead of a string and so counts as absent, and the second date
  // lacks its D: prefix.
  pdf.add(
      "<< /Title (A title) /Author 4 0 R /Subject /NotAString /CreationDate (D:19991231235900-08'30) "
      "/ModDate (2023) >>");
  pdf.add("(An author)");
  const auto opened = open_text(pdf.build("/Root 1 0 R /Info 3 0 R"));
  ASSERT_TRUE(opened);
  const SyntaxXref& xref = **opened;
  EXPECT_EQ(xref.catalog_version, SyntaxPdfVersion::V1_6);
  // The /OCProperties entry alone sets this, even though its list of groups is empty.
  EXPECT_TRUE(xref.has_optional_content);
  EXPECT_FALSE(xref.map->repaired());
  EXPECT_EQ(text_of(xref.info->title), "A title");
  EXPECT_EQ(text_of(xref.info->author), "An author");
  EXPECT_FALSE(xref.info->subject);
  // Hours and minutes of the offset are separate fields and the sign stays with the hours: -08'30
  // becomes -8 and 30.
  EXPECT_EQ(xref.info->creation_date, (SyntaxDate{1999, 12, 31, 23, 59, 0, -8, 30}));
  EXPECT_FALSE(xref.info->modification_date);
}

TEST(ParsePdfDate, ReadsFieldsAndTheirDefaults) {
  struct Case {
    std::string_view name, text;
    std::optional<SyntaxDate> want;
  };
  // Month and day default to 1, the time and offset fields to 0. A bad month does not void the
  // date, since 13 falls back to January, but a missing prefix or a year of fewer than four digits
  // does. An offset may follow any field, so +05 right after the year sets 5 hours.
  const Case cases[] = {
      {"year only", "D:2023", SyntaxDate{2023, 1, 1, 0, 0, 0, 0, 0}},
      {"month 13 is consumed and rejected", "D:20231301", SyntaxDate{2023, 1, 1, 0, 0, 0, 0, 0}},
      {"offset right after the year", "D:2023+05", SyntaxDate{2023, 1, 1, 0, 0, 0, 5, 0}},
      {"full date with a negative offset", "D:19991231235900-08'30", SyntaxDate{1999, 12, 31, 23, 59, 0, -8, 30}},
      {"no prefix", "2023", std::nullopt},
      {"short year", "D:20", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_pdf_date(bytes(c.text)), c.want);
  }
}

// qpdf encrypts a small file with a Title in its information dictionary, optionally putting
// the dictionary into an object stream.
std::string qpdf_encrypted(std::string_view options) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  pdf.add("<< /Title (Hidden title) >>");
  const std::string plain = pdf.build("/Root 1 0 R /Info 4 0 R");
  // qpdf wants this flag before it writes RC4, which the 40-bit case uses.
  const auto run = testing::run_qpdf("--allow-weak-crypto " + std::string(options), bytes(plain));
  // Any exit code but 0 gives an empty string, even qpdf's 3 for warnings, and the caller asserts
  // that the file is not empty.
  return run.exit_code == 0 ? std::string(run.output.begin(), run.output.end()) : std::string();
}

TEST(OpenPdfTrailer, OpensQpdfEncryptionWithItsPasswords) {
  QUIRELET_REQUIRE_QPDF();
  struct Case {
    std::string_view name, options, password;
    std::expected<void, SyntaxOpenError> want;
  };
  // The words after --encrypt are the user password, the owner password and the key length. The
  // bare -- closes that group, so --object-streams has to come after it.
  const Case cases[] = {
      {"AES-128, user password", "--encrypt u o 128 --use-aes=y --", "u", {}},
      {"AES-128 in object streams", "--encrypt u o 128 --use-aes=y -- --object-streams=generate", "u", {}},
      {"AES-128, owner password", "--encrypt u o 128 --use-aes=y --", "o", {}},
      {"AES-128, no password", "--encrypt u o 128 --use-aes=y --", "", std::unexpected(SyntaxOpenError::WrongPassword)},
      {"RC4 40, user password", "--encrypt u o 40 --", "u", {}},
      {"AES-256, owner password", "--encrypt u o 256 -- --object-streams=generate", "o", {}},
      {"AES-256, wrong password", "--encrypt u o 256 --", "x", std::unexpected(SyntaxOpenError::WrongPassword)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = qpdf_encrypted(c.options);
    ASSERT_FALSE(file.empty());
    const auto opened = open_text(file, c.password);
    ASSERT_EQ(opened.has_value(), c.want.has_value());
    if (!c.want) {
      EXPECT_EQ(opened.error(), c.want.error());
      continue;
    }
    // A decryptor must exist, or a file that qpdf had left unencrypted would pass the title check
    // too.
    ASSERT_TRUE((*opened)->decryptor);
    // Strings inside an object stream are encrypted only with the stream as a whole, those outside
    // it one by one. The title must read the same in both layouts, so it may be decrypted just
    // once.
    EXPECT_EQ(text_of((*opened)->info->title), "Hidden title");
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
