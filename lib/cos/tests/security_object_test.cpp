/*
 * Runs crypt_object on objects built in memory, without loading a file or checking a password.
 * Small helpers parse PDF text into an object, attach stream data to a parsed dictionary, and make
 * a security handler from fixed settings. The tests then encrypt under a chosen object and
 * generation number and look at string forms, stream bytes and buffer sharing. A decryption has to
 * repeat the handler, numbers and object shape of the encryption, as the round trips do.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/cos/parser.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::bytes;
using testing::text_of;

// A parse failure is recorded without ending the test, with the text as its message, and a null
// object is handed back in place of the result.
CosObject parsed(std::string_view text) {
  CosCursor cursor(bytes(text));
  auto object = parse_object(cursor);
  EXPECT_TRUE(object.has_value()) << text;
  return object ? std::move(*object) : CosObject();
}

// The data is stored as given, whatever /Filter claims: "stream body" under /FlateDecode is not
// deflated. That is why the tests compare raw bytes and do not decode them. The dictionary text
// needs no /Length, since the data comes in separately.
CosObject stream_of(std::string_view dict, std::string_view data) {
  CosObject parsed_dict = parsed(dict);
  return CosStream::make(std::move(*parsed_dict.as_dictionary()), testing::byte_vector(data));
}

// Seed and file identifier are constants, so no input to the handler varies between runs. No owner
// password is set.
StandardSecurityHandler handler_for(EncryptionAlgorithm algorithm, bool encrypt_metadata = true) {
  EncryptionSettings settings;
  settings.seed.fill(1);
  settings.user_password = "u";
  settings.algorithm = algorithm;
  settings.encrypt_metadata = encrypt_metadata;
  return new_encryption(settings, bytes("0123456789abcdef"));
}

std::string stream_text(const CosObject& object) {
  return text_of(object.as_stream()->raw());
}

TEST(CryptObject, StringsAndTheirForm) {
  const auto rc4 = handler_for(EncryptionAlgorithm::Rc4_128);
  // The hex digits 73 65 63 72 65 74 spell "secret", so the first two elements hold the same bytes
  // and differ only in form. The other four are kinds that hold no string data and must come
  // through unchanged.
  const CosObject literal = parsed("[(secret) <736563726574> 12 /Name 3 0 R null]");
  const CosObject encrypted = crypt_object(literal, rc4, 7, 0, CryptDirection::Encrypt);
  const CosArray& out = *encrypted.as_array();
  EXPECT_TRUE(out[0].as_string()->hex);  // encrypted strings are always written hexadecimal
  EXPECT_TRUE(out[1].as_string()->hex);
  EXPECT_NE(out[0].as_string()->view(), "secret");
  EXPECT_EQ(out[2], literal.as_array()->at(2));
  EXPECT_EQ(out[3], literal.as_array()->at(3));
  EXPECT_EQ(out[4], literal.as_array()->at(4));
  EXPECT_TRUE(out[5].is_null());

  // A literal string read from a file keeps its form when decrypted.
  CosArray as_read = *encrypted.as_array();
  // Only element 0 is switched to literal form; element 1 stays hexadecimal. The two expectations
  // below therefore show that decryption carries over each string's own flag instead of forcing
  // one form on both.
  as_read[0].as_string()->hex = false;
  const CosObject decrypted = crypt_object(CosObject(as_read), rc4, 7, 0, CryptDirection::Decrypt);
  EXPECT_EQ(decrypted.as_array()->at(0), CosObject::new_string("secret", false));
  EXPECT_EQ(decrypted.as_array()->at(1), CosObject::new_string("secret", true));
}

TEST(CryptObject, ShortAesStringsDecryptToNothing) {
  const auto aes = handler_for(EncryptionAlgorithm::Aes128);
  // AES data starts with a 16-byte initialization vector. Fifteen bytes cannot even hold the
  // vector, and sixteen hold it with no block after it, so both give an empty string.
  for (const std::size_t size : {std::size_t{15}, std::size_t{16}}) {
    SCOPED_TRACE(size);
    const CosObject string = CosObject::new_string(std::string(size, 'x'));
    EXPECT_EQ(crypt_object(string, aes, 1, 0, CryptDirection::Decrypt), CosObject::new_string(""));
  }
}

TEST(CryptObject, StreamsEncryptDeterministically) {
  const auto aes = handler_for(EncryptionAlgorithm::Aes256);
  const CosObject stream = stream_of("<< /Filter /FlateDecode /Note (dict string) >>", "stream body");
  const CosObject once = crypt_object(stream, aes, 4, 0, CryptDirection::Encrypt);
  const CosObject twice = crypt_object(stream, aes, 4, 0, CryptDirection::Encrypt);
  // An AES-256 file key is used for objects without mixing in their numbers, so a differing result
  // for generation 1 has to come from the initialization vector. The vector must thus depend on
  // the object's identity and still repeat for the same one.
  const CosObject other_generation = crypt_object(stream, aes, 4, 1, CryptDirection::Encrypt);
  EXPECT_EQ(stream_text(once), stream_text(twice));
  EXPECT_NE(stream_text(once), stream_text(other_generation));
  EXPECT_NE(once.as_stream()->dict.get("Note")->as_string()->view(), "dict string");
  EXPECT_EQ(once.as_stream()->dict.get("Filter")->name(), "FlateDecode");
  const CosObject back = crypt_object(once, aes, 4, 0, CryptDirection::Decrypt);
  EXPECT_EQ(stream_text(back), "stream body");
  EXPECT_EQ(back.as_stream()->dict.get("Note")->as_string()->view(), "dict string");
  EXPECT_EQ(stream_text(stream), "stream body");  // the input is not changed
}

TEST(CryptObject, WhichStreamDataIsTransformed) {
  const auto aes = handler_for(EncryptionAlgorithm::Aes128);
  const auto aes_clear_metadata = handler_for(EncryptionAlgorithm::Aes128, false);
  // Copies the AES handler and edits its encryption dictionary alone. The keys stay those of the
  // original, so a differing outcome comes from the dictionary entry that was changed.
  auto with = [&](auto change) {
    StandardSecurityHandler h = aes;
    change(h.dict);
    return h;
  };
  const auto missing_stm_f = with([](EncryptionDict& d) { d.stm_f = "Missing"; });
  // Below /V 4 crypt filters do not apply, so the two Identity names must have no effect and the
  // data must still be encrypted.
  const auto rc4_everywhere = with([](EncryptionDict& d) {
    d.v = 2;
    d.stm_f = "Identity";
    d.str_f = "Identity";
  });
  const auto with_eff = with([](EncryptionDict& d) {
    d.eff = "EmbCF";
    d.crypt_filters.push_back({"EmbCF", CryptMethod::Rc4});
  });

  // Exempt streams share the input's buffer; data under no cipher are copied unchanged.
  enum class Want { Shared, Kept, Aes, Rc4 };
  struct Case {
    std::string_view name;
    // Held by reference, so each handler needs to be a named local that outlives the table.
    const StandardSecurityHandler& handler;
    std::string_view dict;
    Want want;
  };
  const Case cases[] = {
      {"plain stream", aes, "<< >>", Want::Aes},
      {"XRef stream kept", aes, "<< /Type /XRef >>", Want::Shared},
      {"metadata encrypted by default", aes, "<< /Type /Metadata >>", Want::Aes},
      {"metadata kept when clear", aes_clear_metadata, "<< /Type /Metadata >>", Want::Shared},
      {"Crypt with Identity", aes, "<< /Filter [/FlateDecode /Crypt] /DecodeParms [null << /Name /Identity >>] >>",
       Want::Kept},
      {"Crypt naming StdCF", aes, "<< /Filter [/FlateDecode /Crypt] /DecodeParms [null << /Name /StdCF >>] >>",
       Want::Aes},
      {"Crypt without parameters", aes, "<< /Filter /Crypt >>", Want::Kept},
      {"Crypt with a direct dictionary", aes, "<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", Want::Aes},
      {"/StmF missing from /CF", missing_stm_f, "<< >>", Want::Kept},
      {"/V 2 is RC4 whatever /StmF says", rc4_everywhere, "<< >>", Want::Rc4},
      {"embedded file uses /EFF", with_eff, "<< /Type /EmbeddedFile >>", Want::Rc4},
      {"embedded file without /EFF uses /StmF", aes, "<< /Type /EmbeddedFile >>", Want::Aes},
  };
  // Exactly 16 bytes, one full AES block. Padding then adds a whole second block, giving 16 for
  // the vector plus 32, or 48 bytes, while RC4 keeps the length at 16.
  const std::string body = "some stream data";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CosObject stream = stream_of(c.dict, body);
    const CosObject out = crypt_object(stream, c.handler, 9, 0, CryptDirection::Encrypt);
    const std::string data = stream_text(out);
    switch (c.want) {
      case Want::Shared:
        // Equal bytes alone could not tell a shared buffer from a copy, so the block's identity is
        // compared as well.
        EXPECT_TRUE(out.as_stream()->data.same_block(stream.as_stream()->data));
        EXPECT_EQ(data, body);
        break;
      case Want::Kept: EXPECT_EQ(data, body); break;
      case Want::Aes: EXPECT_EQ(data.size(), 32u + 16u); break;  // vector plus two padded blocks
      case Want::Rc4:
        EXPECT_EQ(data.size(), body.size());
        EXPECT_NE(data, body);
        break;
    }
  }
}

// The exemption covers the stream's data only. With clear metadata the body stays readable, but
// the /Title string in the same dictionary is encrypted like any other string.
TEST(CryptObject, ExemptStreamsStillTransformTheirDictionary) {
  const auto handler = handler_for(EncryptionAlgorithm::Aes128, false);
  const CosObject stream = stream_of("<< /Type /Metadata /Title (t) >>", "<xmp/>");
  const CosObject out = crypt_object(stream, handler, 3, 0, CryptDirection::Encrypt);
  EXPECT_EQ(stream_text(out), "<xmp/>");
  EXPECT_NE(out.as_stream()->dict.get("Title")->as_string()->view(), "t");
}

}  // namespace
}  // namespace quirelet::cos
