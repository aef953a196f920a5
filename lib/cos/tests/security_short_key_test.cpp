// A crypt-filter file whose 40-bit key encrypts its objects completed with zero bytes to 16, as
// Acrobat writes and reads it: the password checks out with the short key, and every string and
// stream, the page tree inside an object stream among them, decrypts only with the long one.
// Its owner key is made with the short passes of the file key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "document_fixtures.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/crypt/key_derivation.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/pdf_writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::bytes;
using testing::text_of;
using testing::to_hex;

constexpr std::string_view kContent = "BT /F1 12 Tf 10 10 Td (Hello padded key) Tj ET";
constexpr std::string_view kTitle = "Short key title";
constexpr std::string_view kFileId = "0123456789abcdef";
constexpr std::int32_t kPermissions = -3392;

// The dictionary entries of the file's encryption: /V 4 and /R 4 with a 5-byte key, the crypt
// filter's /Length counting bytes, and the empty user password.
struct ShortKey {
  Bytes o, u;
  Bytes object_key;  // the checked key completed with zeros
};

ShortKey short_key(std::string_view owner_password) {
  constexpr std::int64_t kRevision = 4;
  constexpr std::int64_t kBits = 40;
  ShortKey out;
  // The owner key as these writers make it: every extra pass hashes the key's 5 bytes only.
  auto digest = crypt::md5(crypt::padded_password(bytes(owner_password)));
  for (int i = 0; i < 50; ++i) digest = crypt::md5(crypt::ByteView(digest).first(5));
  const Bytes owner_key(digest.begin(), digest.begin() + 5);
  out.o = crypt::rc4(owner_key, crypt::padded_password({}));
  for (std::uint8_t i = 1; i <= 19; ++i) out.o = crypt::rc4_with_mask(owner_key, i, out.o);
  const Bytes checked = crypt::compute_file_key({kRevision, kBits, out.o, kPermissions, true, bytes(kFileId)}, {});
  EXPECT_EQ(checked.size(), 5u);
  const auto user_value = crypt::compute_user_value(kRevision, bytes(kFileId), checked);
  out.u.assign(user_value.begin(), user_value.end());
  out.object_key = checked;
  out.object_key.resize(16, 0);
  return out;
}

std::string encrypted(const ShortKey& key, std::uint32_t number, std::string_view plain) {
  return text_of(crypt_data(key.object_key, CryptMethod::Rc4, number, 0, bytes(plain), CryptDirection::Encrypt));
}

// Catalog 1, page tree 2 and page 3 in object stream 5, contents 4, information 6 with an
// encrypted title, encryption dictionary 7, all listed by cross-reference stream 8.
std::string short_key_file() {
  const ShortKey key = short_key("owner");
  testing::PdfWriter w(testing::PdfWriter::kBinaryHeader);
  w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.object(4, "<< /Length " + std::to_string(kContent.size()) + " >>\nstream\n" + encrypted(key, 4, kContent) +
                  "\nendstream");
  const std::string pages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n";
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> >>";
  const std::string members = "2 0 3 " + std::to_string(pages.size()) + " ";
  const std::string plain_stream = members + pages + page;
  const std::string stream_data = encrypted(key, 5, plain_stream);
  w.object(5, "<< /Type /ObjStm /N 2 /First " + std::to_string(members.size()) + " /Length " +
                  std::to_string(stream_data.size()) + " >>\nstream\n" + stream_data + "\nendstream");
  w.object(6, "<< /Title <" + to_hex(bytes(encrypted(key, 6, kTitle))) + "> >>");
  w.object(7, "<< /Filter /Standard /V 4 /R 4 /Length 40 /P " + std::to_string(kPermissions) +
                  " /CF << /StdCF << /AuthEvent /DocOpen /CFM /V2 /Length 5 >> >> /StmF /StdCF /StrF /StdCF"
                  " /O <" +
                  to_hex(key.o) + "> /U <" + to_hex(key.u) + "> >>");
  const std::string id = "<" + to_hex(bytes(kFileId)) + ">";
  w.xref_stream(8,
                {{1, 1, static_cast<std::uint32_t>(w.offsets.at(1)), 0},
                 {2, 2, 5, 0},
                 {3, 2, 5, 1},
                 {4, 1, static_cast<std::uint32_t>(w.offsets.at(4)), 0},
                 {5, 1, static_cast<std::uint32_t>(w.offsets.at(5)), 0},
                 {6, 1, static_cast<std::uint32_t>(w.offsets.at(6)), 0},
                 {7, 1, static_cast<std::uint32_t>(w.offsets.at(7)), 0},
                 {8, 1, static_cast<std::uint32_t>(w.text.size()), 0}},
                "/Size 9 /Root 1 0 R /Info 6 0 R /Encrypt 7 0 R /ID [" + id + id + "]");
  return w.text;
}

ObjectRef entry_of(const CosDocument& document, const ObjectRef& from, std::string_view key) {
  const CosDictionary* dict = from ? from->dictionary_of() : nullptr;
  const CosObject* value = dict != nullptr ? dict->get(key) : nullptr;
  return document.resolve(value != nullptr ? *value : CosObject());
}

// The title, and the contents of the first page the page tree lists.
struct View {
  std::string title, content;
  friend bool operator==(const View&, const View&) = default;
  friend void PrintTo(const View& view, std::ostream* out) {
    *out << "title \"" << view.title << "\", content \"" << view.content << "\"";
  }
};
View view_of(const CosDocument& document) {
  View view;
  const ObjectRef info = entry_of(document, document.resolve(*document.trailer().get("Info")), "Title");
  if (info && info->as_string()) view.title = text_of(info->as_string()->bytes);
  const ObjectRef pages = entry_of(document, document.resolve(*document.trailer().get("Root")), "Pages");
  const ObjectRef kids = entry_of(document, pages, "Kids");
  if (kids && kids->as_array() && !kids->as_array()->empty()) {
    const ObjectRef contents = entry_of(document, document.resolve(kids->as_array()->front()), "Contents");
    if (contents && contents->as_stream())
      view.content = text_of(contents->as_stream()->decode(kMaxDocumentDecodeLimit).value_or(Bytes()));
  }
  return view;
}

const View kPlain{std::string(kTitle), std::string(kContent)};

TEST(ShortCryptFilterKey, ObjectsDecryptWithTheCompletedKey) {
  const auto document = fixtures::load(short_key_file());
  ASSERT_TRUE(document.has_value()) << document.error().describe();
  ASSERT_NE(document->security(), nullptr);
  EXPECT_TRUE(document->security()->opened_as_user);
  EXPECT_EQ(view_of(*document), kPlain);
}

TEST(ShortCryptFilterKey, TheOwnerPasswordOpensItToo) {
  const auto document =
      load_document(SharedBytes(testing::byte_vector(short_key_file())), bytes("owner"), kMaxDocumentDecodeLimit);
  ASSERT_TRUE(document.has_value()) << document.error().describe();
  EXPECT_FALSE(document->security()->opened_as_user);
  EXPECT_EQ(view_of(*document), kPlain);
}

TEST(ShortCryptFilterKey, SavedCopiesReadTheSame) {
  const auto document = fixtures::load(short_key_file());
  ASSERT_TRUE(document.has_value()) << document.error().describe();
  for (const bool object_streams : {false, true}) {
    SCOPED_TRACE(object_streams ? "object streams" : "plain objects");
    SaveOptions options;
    options.object_streams = object_streams;
    const auto saved = save_document(*document, options);
    ASSERT_TRUE(saved.has_value()) << saved.error().describe();
    const auto again = load_document(SharedBytes(*saved), std::nullopt, kMaxDocumentDecodeLimit);
    ASSERT_TRUE(again.has_value()) << again.error().describe();
    ASSERT_NE(again->security(), nullptr);
    EXPECT_EQ(view_of(*again), kPlain);
  }
}

}  // namespace
}  // namespace quirelet::cos
