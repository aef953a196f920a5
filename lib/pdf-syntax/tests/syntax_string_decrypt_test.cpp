#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/security.hpp"
#include "quirelet/pdf-syntax/xref.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::text_of;

std::string hex_string(std::span<const std::uint8_t> data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "<";
  for (const std::uint8_t byte : data) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text + ">";
}

class StringDecryptTest : public ::testing::Test {
 protected:
  StringDecryptTest() {
    auto handler = std::make_shared<SyntaxSecurityHandler>();
    handler->kind = HandlerKind::Rc4;
    handler->file_key = {1, 2, 3, 4, 5};
    handler_ = handler;
    xref_.decryptor = handler;
    // RC4 is its own inverse, so "decrypting" the plain text gives what the file would hold.
    cipher_ = *handler->decrypt(7, 0, bytes("secret"), CryptTarget::String);
  }

  [[nodiscard]] SyntaxContext reading_object_7() const {
    SyntaxContext context = SyntaxContext::bound(xref_);
    context.make_mut().current_id = SyntaxObjectId{7, 0};
    return context;
  }

  [[nodiscard]] std::string read(const std::string& text, const SyntaxContext& context) const {
    SyntaxReader reader(bytes(text));
    const std::optional<SyntaxString> got = reader.read_string(context);
    return got ? text_of(got->bytes()) : "<unreadable>";
  }

  std::shared_ptr<const SyntaxSecurityHandler> handler_;
  SyntaxXref xref_;
  std::vector<std::uint8_t> cipher_;
};

TEST_F(StringDecryptTest, DecryptsOnlyStringsOfAnObjectReadAtAFileOffset) {
  const std::string stored = hex_string(cipher_);
  const std::string cipher_text = text_of(cipher_);

  SyntaxContext no_current_id = SyntaxContext::bound(xref_);
  SyntaxContext in_object_stream = reading_object_7();
  in_object_stream.make_mut().in_object_stream = true;
  SyntaxContext in_content = reading_object_7();
  in_content.set_in_content_stream(true);

  struct Case {
    const char* name;
    SyntaxContext context;
    std::string want;
  };
  const Case cases[] = {
      {"object read at an offset", reading_object_7(), "secret"},
      {"detached context", SyntaxContext(), cipher_text},
      {"no current object", no_current_id, cipher_text},
      {"member of an object stream", in_object_stream, cipher_text},
      {"content stream", in_content, cipher_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(stored, c.context), c.want);
  }
}

TEST_F(StringDecryptTest, KeepsTheStoredBytesWhenDecryptionFails) {
  auto aes = std::make_shared<SyntaxSecurityHandler>();
  aes->kind = HandlerKind::CryptFilters;
  aes->string_method = CryptMethod::AESV2;
  aes->file_key.assign(16, 7);
  xref_.decryptor = aes;
  // AES data shorter than one block cannot be decrypted.
  EXPECT_EQ(read("(short)", reading_object_7()), "short");
}

TEST_F(StringDecryptTest, CopiesOfAContextDoNotSeeLaterChanges) {
  const SyntaxContext original = reading_object_7();
  SyntaxContext copy = original;
  copy.make_mut().current_id = SyntaxObjectId{8, 0};
  EXPECT_EQ(original.current_id(), (SyntaxObjectId{7, 0}));
  EXPECT_EQ(copy.current_id(), (SyntaxObjectId{8, 0}));
  EXPECT_NE(original.record(), copy.record());
  SyntaxContext sole = reading_object_7();
  const SyntaxContextRecord* before = sole.record();
  sole.make_mut().in_object_stream = true;
  EXPECT_EQ(sole.record(), before) << "a sole holder changes its record in place";
}

}  // namespace
}  // namespace quirelet::pdf_syntax
