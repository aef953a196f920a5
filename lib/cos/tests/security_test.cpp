// Encrypted files made by qpdf open with the right passwords and read as the plain file did;
// files we protect open in qpdf again.
#include "quirelet/cos/security.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::bytes;
using testing::text_of;

// These three values are what a document must still show after decryption. The content and
// metadata are also searched for as plain text in written files.
constexpr std::string_view kContent = "BT /F1 12 Tf 10 10 Td (Hello secret world) Tj ET";
constexpr std::string_view kMetadata = "<x:xmpmeta>plain metadata</x:xmpmeta>";
constexpr std::string_view kTitle = "Plain title";

// References are written by hand and rely on the order of the calls: catalog 1, page tree 2, page
// 3, contents 4, information 5, metadata 6. Inserting an object in between means renumbering them.
// The /Title text must stay equal to kTitle. /Producer is there as a hexadecimal string, next to
// the literal one.
std::string plain_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> >>");
  pdf.add_stream("", kContent);
  pdf.add("<< /Title (Plain title) /Producer <48656c6c6f> >>");
  pdf.add_stream("/Type /Metadata /Subtype /XML", kMetadata);
  return pdf.build("/Root 1 0 R /Info 5 0 R");
}

// The options have to end with "--", which closes qpdf's encryption arguments; otherwise
// --object-streams would be taken as one of them. The quotes keep an empty password as an argument
// of its own.
std::vector<std::uint8_t> qpdf_encrypted(std::string_view user, std::string_view owner, std::string_view options) {
  // RC4 counts as weak crypto in qpdf; the option is harmless for AES.
  const std::string args = "--allow-weak-crypto --encrypt '" + std::string(user) + "' '" + std::string(owner) + "' " +
                           std::string(options) + " --object-streams=disable";
  // A failed run is recorded but does not stop the test, and whatever output there was is still
  // returned.
  const auto result = testing::run_qpdf(args, bytes(plain_pdf()));
  EXPECT_EQ(result.exit_code, 0) << result.messages;
  return result.output;
}

// Giving no password is kept apart from giving an empty or wrong one, because the loader reports
// the two failures with different messages.
std::expected<CosDocument, CosError> load(const std::vector<std::uint8_t>& file,
                                          std::optional<std::string_view> password) {
  std::optional<std::span<const std::uint8_t>> given;
  if (password) given = bytes(*password);
  return load_document(SharedBytes(file), given, kMaxDocumentDecodeLimit);
}

// The result may point into the object that keep holds, so the caller's ObjectRef has to live as
// long as the dictionary is used. A missing key or a value without a dictionary yields a shared
// empty one, so lookups can be chained without checks. It is static because a reference to it
// leaves the function.
const CosDictionary& dict_at(const CosDocument& document, const CosDictionary& from, std::string_view key,
                             ObjectRef& keep) {
  keep = document.resolve(from.get(key) ? *from.get(key) : CosObject());
  static const CosDictionary kEmpty;
  return keep->dictionary_of() ? *keep->dictionary_of() : kEmpty;
}

// The strings and streams that tell whether a document reads as the plain file did.
struct PlainView {
  std::string title, content, metadata;
};
// Follows /Info to the title, /Root through /Pages and the first of /Kids to the contents, and
// /Root to the metadata. Whatever is missing, has the wrong type or fails to decode leaves its
// field empty, so the damage shows up as a failed comparison in expect_plain.
PlainView read_plain(const CosDocument& document) {
  PlainView view;
  // Declared together at the top so that they outlive the dictionary references taken from them
  // below.
  ObjectRef info, catalog, pages, contents, metadata;
  const CosDictionary& info_dict = dict_at(document, document.trailer(), "Info", info);
  if (const CosObject* title = info_dict.get("Title"); title && title->as_string())
    view.title = decode_text_string(*title->as_string());
  const CosDictionary& root = dict_at(document, document.trailer(), "Root", catalog);
  const CosDictionary& page_tree = dict_at(document, root, "Pages", pages);
  const CosObject* kids = page_tree.get("Kids");
  if (kids && kids->as_array() && !kids->as_array()->empty()) {
    ObjectRef page = document.resolve(kids->as_array()->front());
    if (page->dictionary_of()) {
      contents = document.resolve(page->dictionary_of()->get("Contents") ? *page->dictionary_of()->get("Contents")
                                                                         : CosObject());
      if (contents->as_stream())
        view.content = text_of(contents->as_stream()->decode(kMaxDocumentDecodeLimit).value_or(Bytes()));
    }
  }
  metadata = document.resolve(root.get("Metadata") ? *root.get("Metadata") : CosObject());
  if (metadata->as_stream())
    view.metadata = text_of(metadata->as_stream()->decode(kMaxDocumentDecodeLimit).value_or(Bytes()));
  return view;
}

void expect_plain(const CosDocument& document) {
  const PlainView view = read_plain(document);
  EXPECT_EQ(view.title, kTitle);
  EXPECT_EQ(view.content, kContent);
  EXPECT_EQ(view.metadata, kMetadata);
}

struct QpdfCase {
  std::string_view name, options;
  // The /R value expected in the encryption dictionary once the file is loaded.
  std::int64_t revision;
  bool encrypt_metadata = true;
};
const QpdfCase kQpdfCases[] = {
    {"R2 RC4 40-bit", "40", 2},
    {"R3 RC4 128-bit", "128 --use-aes=n", 3},
    {"R4 AES-128", "128 --use-aes=y", 4},
    {"R4 AES-128 with clear metadata", "128 --use-aes=y --cleartext-metadata", 4, false},
    {"R6 AES-256", "256", 6},
};

// Runs one file per qpdf variant through four attempts: user password, owner password, none, and a
// wrong one.
TEST(EncryptedFiles, OpenWithUserOrOwnerPassword) {
  QUIRELET_REQUIRE_QPDF();
  for (const QpdfCase& c : kQpdfCases) {
    SCOPED_TRACE(c.name);
    const auto file = qpdf_encrypted("user", "owner", std::string(c.options) + " --");
    ASSERT_FALSE(file.empty());

    const auto as_user = load(file, "user");
    ASSERT_TRUE(as_user.has_value()) << as_user.error().describe();
    ASSERT_NE(as_user->security(), nullptr);
    EXPECT_EQ(as_user->security()->dict.r, c.revision);
    EXPECT_EQ(as_user->security()->dict.encrypt_metadata, c.encrypt_metadata);
    EXPECT_TRUE(as_user->security()->opened_as_user);
    EXPECT_TRUE(as_user->encrypt_number().has_value());
    // For the variant with clear metadata this also shows that the loader leaves that stream
    // alone: decrypting data that was never encrypted would garble it.
    expect_plain(*as_user);

    const auto as_owner = load(file, "owner");
    ASSERT_TRUE(as_owner.has_value()) << as_owner.error().describe();
    EXPECT_FALSE(as_owner->security()->opened_as_user);
    // Either password has to lead to the one key the objects are encrypted with.
    EXPECT_EQ(as_owner->security()->file_key, as_user->security()->file_key);
    // Up to revision 4 the /O entry is the padded user password encrypted under a key made from
    // the owner password, so opening as owner recovers it, here as the four bytes "user" with the
    // padding removed. Revision 6 stores hashes, from which no user password can be recovered.
    if (c.revision <= 4) {
      EXPECT_EQ(as_owner->security()->user_password, testing::byte_vector("user"));
    } else {
      EXPECT_FALSE(as_owner->security()->user_password.has_value());
    }
    expect_plain(*as_owner);

    const auto none = load(file, std::nullopt);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().describe(), "the document is protected by a password");
    const auto wrong = load(file, "guess");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().describe(), "the password is incorrect");
  }
}

// Although no password is given, the empty user password fits, and the document counts as opened
// by the user, not the owner.
TEST(EncryptedFiles, EmptyUserPasswordOpensWithoutAsking) {
  QUIRELET_REQUIRE_QPDF();
  for (const QpdfCase& c : kQpdfCases) {
    SCOPED_TRACE(c.name);
    const auto file = qpdf_encrypted("", "owner", std::string(c.options) + " --");
    const auto document = load(file, std::nullopt);
    ASSERT_TRUE(document.has_value()) << document.error().describe();
    EXPECT_TRUE(document->security()->opened_as_user);
    expect_plain(*document);
  }
}

// Protected by us, saved by the writer: qpdf opens it with either password and finds the plain
// content, and so do we.
TEST(EncryptedFiles, WhatWeProtectOpensInQpdf) {
  QUIRELET_REQUIRE_QPDF();
  const struct {
    std::string_view name;
    EncryptionAlgorithm algorithm;
    std::int64_t revision;
  } cases[] = {{"RC4 40", EncryptionAlgorithm::Rc4_40, 2},
               {"RC4 128", EncryptionAlgorithm::Rc4_128, 3},
               {"AES-128", EncryptionAlgorithm::Aes128, 4},
               {"AES-256", EncryptionAlgorithm::Aes256, 6}};
  const std::string plain = plain_pdf();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = load_document(SharedBytes(testing::byte_vector(plain)), std::nullopt, kMaxDocumentDecodeLimit);
    ASSERT_TRUE(document.has_value());
    EncryptionSettings settings;
    settings.seed.fill(0x5A);
    settings.user_password = "user";
    settings.owner_password = "owner";
    settings.algorithm = c.algorithm;
    // This only sets up the new protection on the loaded document; the encrypted bytes come from
    // the save that follows.
    ASSERT_TRUE(setup_encryption(*document, settings).has_value());
    const auto saved = save(*document, SaveOptions{});
    ASSERT_TRUE(saved.has_value()) << saved.error().describe();
    EXPECT_EQ(text_of(*saved).find(kContent), std::string::npos) << "content left in the clear";

    for (const std::string_view password : {"user", "owner"}) {
      SCOPED_TRACE(password);
      // The --qdf form writes streams uncompressed, and with object streams disabled the
      // information dictionary is plain text too. That is what lets the searches below find the
      // content, metadata and title.
      const auto decrypted = testing::run_qpdf(
          "--password=" + std::string(password) + " --decrypt --qdf --object-streams=disable", *saved);
      EXPECT_EQ(decrypted.exit_code, 0) << decrypted.messages;
      const std::string text = text_of(decrypted.output);
      EXPECT_NE(text.find(kContent), std::string::npos);
      EXPECT_NE(text.find(kMetadata), std::string::npos);
      EXPECT_NE(text.find("(Plain title)"), std::string::npos);
    }

    const auto reloaded = load(*saved, "user");
    ASSERT_TRUE(reloaded.has_value()) << reloaded.error().describe();
    EXPECT_EQ(reloaded->security()->dict.r, c.revision);
    // new_security() holds the handler for the coming save, while security() belongs to the file a
    // document was loaded from. The key read back from the saved file must be the one made at
    // setup.
    EXPECT_EQ(reloaded->security()->file_key, document->new_security()->file_key);
    EXPECT_TRUE(reloaded->security()->opened_as_user);
    expect_plain(*reloaded);
    const auto reloaded_owner = load(*saved, "owner");
    ASSERT_TRUE(reloaded_owner.has_value());
    EXPECT_FALSE(reloaded_owner->security()->opened_as_user);
  }
}

// After removal the next save is plain again, even though the source stays encrypted.
TEST(EncryptedFiles, RemovedEncryptionSavesPlain) {
  QUIRELET_REQUIRE_QPDF();
  const auto file = qpdf_encrypted("user", "owner", "256 --");
  auto document = load(file, "owner");
  ASSERT_TRUE(document.has_value());
  document->remove_encryption();
  EXPECT_EQ(document->trailer().get("Encrypt"), nullptr);
  // Removal takes /Encrypt out of the trailer but keeps the handler the source was opened with.
  EXPECT_NE(document->security(), nullptr);
  const auto saved = save(*document, SaveOptions{});
  ASSERT_TRUE(saved.has_value()) << saved.error().describe();
  const auto reloaded = load(*saved, std::nullopt);
  ASSERT_TRUE(reloaded.has_value()) << reloaded.error().describe();
  // Loading without a password does not prove the file is plain, since encryption with an empty
  // user password would open as well. The absent handler does.
  EXPECT_EQ(reloaded->security(), nullptr);
  expect_plain(*reloaded);
  // qpdf gets no password here and exits with 0 only when it has neither errors nor warnings.
  const auto checked = testing::run_qpdf("--decrypt", *saved);
  EXPECT_EQ(checked.exit_code, 0) << checked.messages;
}

}  // namespace
}  // namespace quirelet::cos
