// Every reader of encrypted files accepts exactly the same passwords: the object layer, the
// renderer's syntax layer (which the render service opens through), the tolerant reader,
// inspection, and `Vellumor-cli info` run as a real program with the password on its command
// line. Files are encrypted by qpdf at test time for every revision, with a non-ASCII owner
// password, for revisions 5 and 6 with a user password that only opens after SASLprep, and for
// revisions 3 and 4 with a user password holding a character outside Latin-1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/crypt/saslprep.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/testing/attachment_locked.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet {
namespace {

using testing::attachment_locked_file;
using testing::bytes;
using testing::kAttachmentPassword;
using testing::kLockedAttachment;

constexpr std::string_view kUser = "userpw";
constexpr std::string_view kOwner = "\xC3\x96wn\xC3\xA9r";  // "Öwnér": one byte each before revision 5
// U+2F874, a compatibility ideograph that SASLprep turns into U+5F53, followed by "x".
constexpr std::string_view kCompatibility = "\xF0\xAF\xA1\xB4x";
// "€x": the euro sign has a byte of its own in PDFDocEncoding (0xA0) and none in Latin-1.
constexpr std::string_view kEuro = "\xE2\x82\xACx";

std::vector<std::uint8_t> plain_file() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 20 100 Td (secret) Tj ET");
  pdf.add("<< /Title (plain title) >>");
  return testing::byte_vector(
      pdf.build("/Root 1 0 R /Info 5 0 R /ID [<00112233445566778899aabbccddeeff> "
                "<00112233445566778899aabbccddeeff>]"));
}

std::string shell_quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The command-line program reads a file by name, so the bytes go to a file of this process's own.
bool command_line_opens(const base::SharedBytes& file, std::string_view password) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("password-layers-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.span().data()), static_cast<std::streamsize>(file.span().size()));
  const auto run =
      testing::run_program_streams({QUIRELET_CLI_PATH, "info", path.string(), "--password", std::string(password)});
  std::filesystem::remove(path);
  return run.exit_code == 0 && run.err.empty();
}

struct Layer {
  const char* name;
  std::function<bool(const base::SharedBytes&, std::string_view)> opens;
};

const std::vector<Layer>& layers() {
  static const std::vector<Layer> all = {
      {"object layer",
       [](const base::SharedBytes& file, std::string_view password) {
         return cos::load_document(file, bytes(password), cos::kMaxDocumentDecodeLimit).has_value();
       }},
      {"renderer syntax layer",
       [](const base::SharedBytes& file, std::string_view password) {
         return pdf_syntax::SyntaxDocument::open(file, bytes(password)).has_value();
       }},
      {"tolerant reader",
       [](const base::SharedBytes& file, std::string_view password) {
         pdf_reader::TolerantLoadOptions options;
         options.password = std::string(password);
         const auto document = pdf_reader::load_tolerant_document(file.span(), std::move(options));
         return document.has_value() && document->encryption_state.has_value();
       }},
      {"inspection",
       [](const base::SharedBytes& file, std::string_view password) {
         return render::inspect_document(file, bytes(password)).has_value();
       }},
      {"Vellumor-cli info", command_line_opens},
  };
  return all;
}

struct Fixture {
  std::string_view name;
  std::string qpdf_options;  // what follows the user and owner passwords
  std::string user_for_qpdf;
  std::vector<std::string_view> accepted;
  std::vector<std::string_view> refused;
};

std::vector<Fixture> fixtures() {
  const auto prepared = crypt::saslprep(kCompatibility);
  const std::string compatibility_prepared = prepared ? *prepared : std::string();
  std::vector<Fixture> all;
  for (const auto& [name, options] : std::vector<std::pair<std::string_view, std::string>>{{"R2", "40"},
                                                                                           {"R3", "128 --use-aes=n"},
                                                                                           {"R4", "128 --use-aes=y"},
                                                                                           {"R5", "256 --force-R5"},
                                                                                           {"R6", "256"}}) {
    all.push_back({name, options, std::string(kUser), {kUser, kOwner}, {"", "userpW", "\xC3\x96wner"}});
  }
  // qpdf hashes the password as given, so it is handed the prepared form; every layer is handed
  // the unprepared one and must prepare it itself.
  for (const auto& [name, options] : std::vector<std::pair<std::string_view, std::string>>{
           {"R5 SASLprep", "256 --force-R5"}, {"R6 SASLprep", "256"}}) {
    all.push_back({name, options, compatibility_prepared, {kCompatibility, kOwner}, {"", kUser}});
  }
  // Before revision 5 the euro sign is hashed as its PDFDocEncoding byte, as qpdf hashes it; left
  // out, the password would be taken for "x".
  for (const auto& [name, options] : std::vector<std::pair<std::string_view, std::string>>{
           {"R3 euro", "128 --use-aes=n"}, {"R4 euro", "128 --use-aes=y"}}) {
    all.push_back({name, options, std::string(kEuro), {kEuro, kOwner}, {"", "x"}});
  }
  return all;
}

TEST(PasswordsAcrossLayers, EveryLayerAcceptsTheSamePasswords) {
  QUIRELET_REQUIRE_QPDF();
  ASSERT_TRUE(crypt::saslprep(kCompatibility).has_value());
  ASSERT_NE(*crypt::saslprep(kCompatibility), std::string(kCompatibility));
  const std::vector<std::uint8_t> plain = plain_file();
  for (const Fixture& fixture : fixtures()) {
    SCOPED_TRACE(fixture.name);
    const auto encrypted = testing::run_qpdf("--allow-weak-crypto --encrypt " + shell_quoted(fixture.user_for_qpdf) +
                                                 " " + shell_quoted(kOwner) + " " + fixture.qpdf_options + " --",
                                             plain);
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.messages;
    const base::SharedBytes file(std::vector<std::uint8_t>(encrypted.output));
    for (const Layer& layer : layers()) {
      for (const std::string_view password : fixture.accepted) {
        EXPECT_TRUE(layer.opens(file, password)) << layer.name << " refuses \"" << password << "\"";
      }
      for (const std::string_view password : fixture.refused) {
        EXPECT_FALSE(layer.opens(file, password)) << layer.name << " accepts \"" << password << "\"";
      }
    }
  }
}

// The plain file protected by this program's own writer, as the next save writes it.
std::vector<std::uint8_t> encrypted_by_us(const crypt::EncryptionSettings& settings) {
  auto document = cos::load_document(base::SharedBytes(plain_file()), std::nullopt, cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(document.has_value());
  if (!document || !cos::setup_encryption(*document, settings)) return {};
  auto saved = cos::save(*document, cos::SaveOptions{});
  EXPECT_TRUE(saved.has_value());
  return saved ? std::move(*saved) : std::vector<std::uint8_t>();
}

// `from` replaced by `to` (of the same size, so every offset stays right) inside the object
// whose text holds `marker`.
void replace_in_object(std::vector<std::uint8_t>& file, std::string_view marker, std::string_view from,
                       std::string_view to) {
  ASSERT_EQ(from.size(), to.size());
  const std::string text = testing::text_of(file);
  const std::size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos) << marker;
  const std::size_t begin = text.rfind(" obj", at);
  const std::size_t found = text.find(from, begin);
  ASSERT_LT(found, text.find("endobj", at)) << from;
  std::copy(to.begin(), to.end(), file.begin() + static_cast<std::ptrdiff_t>(found));
}

// A key length the dictionary does not give (its /Length misspelt) does not turn a file that
// opens without a password into one that asks for one, in any layer.
TEST(PasswordsAcrossLayers, UnstatedKeyLengthOpensWithTheEmptyPassword) {
  crypt::EncryptionSettings settings;
  settings.seed.fill(0x33);
  settings.owner_password = std::string(kOwner);
  settings.algorithm = crypt::EncryptionAlgorithm::Rc4_128;
  std::vector<std::uint8_t> encrypted = encrypted_by_us(settings);
  ASSERT_FALSE(encrypted.empty());
  replace_in_object(encrypted, "/Filter /Standard", "/Length 128", "/Wength 128");
  const base::SharedBytes file(std::move(encrypted));
  for (const Layer& layer : layers()) {
    EXPECT_TRUE(layer.opens(file, "")) << layer.name << " refuses the empty password";
    EXPECT_TRUE(layer.opens(file, kOwner)) << layer.name << " refuses the owner password";
  }
  const auto document = cos::load_document(file, std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(document->security()->dict.length, 128);
  bool content_read = false;
  for (std::uint32_t number = 1; number < document->next_number(); ++number) {
    const cos::ObjectRef object = document->get_object(number);
    if (object->as_stream() == nullptr) continue;
    const auto decoded = object->as_stream()->decode(cos::kMaxDocumentDecodeLimit);
    content_read = content_read || (decoded && testing::text_of(*decoded).find("(secret)") != std::string::npos);
  }
  EXPECT_TRUE(content_read) << "the page content does not decrypt";
}

std::expected<std::vector<std::uint8_t>, std::string> attachment_of(const base::SharedBytes& file,
                                                                    std::optional<std::string_view> password) {
  const auto given = password ? std::optional(bytes(*password)) : std::nullopt;
  const auto inspection = render::inspect_document(file, given);
  if (!inspection) return std::unexpected(inspection.error().describe());
  if (inspection->attachments.size() != 1)
    return std::unexpected("attachments listed: " + std::to_string(inspection->attachments.size()));
  return render::extract_attachment(file.span(), given, inspection->attachments.front());
}

// A file that encrypts only its attachments shows its pages without a password in every layer;
// the attachment asks for it.
TEST(PasswordsAcrossLayers, OnlyTheAttachmentsOfAnAttachmentLockedFileNeedThePassword) {
  const base::SharedBytes file(attachment_locked_file());
  for (const Layer& layer : layers()) {
    for (const std::string_view password : {std::string_view(), kAttachmentPassword, testing::kAttachmentOwnerPassword})
      EXPECT_TRUE(layer.opens(file, password)) << layer.name << " refuses \"" << password << "\"";
    EXPECT_FALSE(layer.opens(file, kUser)) << layer.name << " accepts a wrong password";
  }
  // A crypt filter that asks when the document opens keeps the whole file behind the password.
  const base::SharedBytes asks_at_open(attachment_locked_file(true));
  for (const Layer& layer : layers()) {
    EXPECT_FALSE(layer.opens(asks_at_open, "")) << layer.name;
    EXPECT_TRUE(layer.opens(asks_at_open, kAttachmentPassword)) << layer.name;
  }

  const auto locked = attachment_of(file, std::nullopt);
  ASSERT_FALSE(locked.has_value());
  EXPECT_EQ(locked.error(), render::kAttachmentLocked);
  const auto unlocked = attachment_of(file, kAttachmentPassword);
  ASSERT_TRUE(unlocked.has_value()) << unlocked.error();
  EXPECT_EQ(testing::text_of(*unlocked), kLockedAttachment);
  EXPECT_FALSE(attachment_of(file, kUser).has_value());

  // The object layer reads the page without the password and writes the attachment back as it
  // is stored, so that the password still opens it; it cannot take the encryption away.
  auto document = cos::load_document(file, std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(document.has_value()) << document.error().describe();
  ASSERT_TRUE(document->security()->embedded_files_locked);
  const auto content = document->get_object(4)->as_stream()->decode(cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(content.has_value());
  EXPECT_NE(testing::text_of(*content).find("(secret)"), std::string::npos);
  const auto rewritten = cos::save_document(*document, cos::SaveOptions{});
  ASSERT_TRUE(rewritten.has_value()) << rewritten.error().describe();
  const auto reopened = attachment_of(base::SharedBytes(std::vector<std::uint8_t>(*rewritten)), kAttachmentPassword);
  ASSERT_TRUE(reopened.has_value()) << reopened.error();
  EXPECT_EQ(testing::text_of(*reopened), kLockedAttachment);
  document->remove_encryption();
  const auto unprotected = cos::save(*document, cos::SaveOptions{});
  ASSERT_FALSE(unprotected.has_value());
  EXPECT_EQ(unprotected.error().kind, cos::CosErrorKind::PasswordRequired);

  // A cipher keyed by object number cannot follow the renumbering of a full rewrite; an update
  // leaves the attachment where it is.
  const auto keyed = cos::load_document(base::SharedBytes(attachment_locked_file(false, "AESV2")), std::nullopt,
                                        cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(keyed.has_value()) << keyed.error().describe();
  const auto renumbered = cos::save_document(*keyed, cos::SaveOptions{});
  ASSERT_FALSE(renumbered.has_value());
  EXPECT_EQ(renumbered.error().kind, cos::CosErrorKind::PasswordRequired);
  EXPECT_TRUE(cos::save(*keyed, cos::SaveOptions{}).has_value());
}

}  // namespace
}  // namespace quirelet
