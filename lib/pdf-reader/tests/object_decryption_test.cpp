/*
 * Runs crypt filters and decrypt_object against data whose plain text is known. Small dictionary
 * texts are parsed into a document with an Encrypt object, from which a filter table and then a
 * TolerantCryptContext are built. Content is sealed with the same filter classes that later have
 * to open it, so a test succeeds only if filter choice, key derivation and cipher agree. Object
 * number and generation go into the RC4 and AES-128 keys, so they must be equal when sealing and
 * when decrypting.
 */
#include "quirelet/pdf-reader/object_decryption.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/pdf-reader/parser.hpp"
#include "quirelet/pdf-reader/security.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::byte_vector;
using quirelet::testing::bytes;
using quirelet::testing::text_of;
using Kind = TolerantDecryptionError::Kind;

// Sixteen bytes: enough for RC4 and AES-128 but too short for AES-256, which the tests use to
// provoke InvalidKeyLength.
const Bytes kFileKey = byte_vector("0123456789abcdef");

// A text that does not parse is reported with EXPECT rather than ASSERT, because the function
// returns a value; the caller then goes on with an empty dictionary.
TolerantDictionary dictionary_of(std::string_view text) {
  auto parsed = parse_dictionary(bytes(text), kObjectNestingBudget);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? std::move(parsed->value) : TolerantDictionary{};
}

// The trailer names Encrypt by reference, so the table builder has to look up object 1 0 before it
// can read CF.
TolerantDocument document_with(std::string_view encrypt) {
  TolerantDocument document;
  document.trailer.set("Encrypt", TolerantObject::reference({1, 0}));
  document.objects.emplace(ObjectId{1, 0}, TolerantObject::dictionary(dictionary_of(encrypt)));
  return document;
}

// The table's names and methods, e.g. "A=V2 B=Identity".
std::string describe(const CryptFilterTable& table) {
  std::string text;
  // The expected texts rely on the table being walked in name order: the first case writes B
  // before A and still wants A first.
  for (const auto& [name, filter] : table) {
    text += (text.empty() ? "" : " ") + text_of(name) + "=" + std::string(filter->method_name());
  }
  return text;
}

TEST(BuildCryptFilterTable, KeepsUsableEntries) {
  struct Case {
    std::string_view name, encrypt, want;
  };
  // An entry is dropped when its CFM is None, when its Type is something other than CryptFilter or
  // when its value is no dictionary. A missing CFM keeps the entry as Identity. The objects 5 0
  // and 3 0 that two cases refer to are never added to the document.
  const Case cases[] = {
      {"methods by CFM", "<< /CF << /B << /CFM /AESV2 >> /A << /CFM /V2 >> /C << /CFM /AESV3 >> >> >>",
       "A=V2 B=AESV2 C=AESV3"},
      {"CFM None is left out", "<< /CF << /N << /CFM /None >> /I << /CFM /Identity >> >> >>", "I=Identity"},
      {"no CFM means identity", "<< /CF << /Identity << /Length 16 >> >> >>", "Identity=Identity"},
      {"Type Filter is skipped, no Type accepted",
       "<< /CF << /T << /Type /Filter /CFM /V2 >> /U << /Type /CryptFilter /CFM /V2 >> >> >>", "U=V2"},
      {"values that are no dictionary", "<< /CF << /R 5 0 R /S [1] >> >>", ""},
      {"no CF", "<< /StmF /X >>", ""},
      {"CF by reference", "<< /CF 3 0 R >>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(build_crypt_filter_table(document_with(c.encrypt))), c.want);
  }
  // Without an Encrypt entry in the trailer the result is an empty table, not a failure.
  EXPECT_EQ(describe(build_crypt_filter_table(TolerantDocument{})), "");
}

// Sets the file key directly, so no password step is involved. An empty filter name stands for a
// name that was not given.
TolerantCryptContext context_for(std::string_view encrypt, std::string_view stream_filter,
                                 std::string_view string_filter, bool encrypt_metadata = true) {
  TolerantCryptContext context;
  context.file_key = kFileKey;
  context.crypt_filters = build_crypt_filter_table(document_with(encrypt));
  context.stream_filter_name = byte_vector(stream_filter);
  context.string_filter_name = byte_vector(string_filter);
  context.params.encrypt_metadata = encrypt_metadata;
  return context;
}

// Both choosers get the same name, so each case holds for streams and strings alike. A name with
// no table entry ends at RC4, except Identity, which is understood without one. CFM None removes
// the entry for X, so X is then an unknown name and gets RC4 too.
TEST(CryptFilterChoice, FallsBackToRc4) {
  struct Case {
    std::string_view name, encrypt, filter_name, want;
  };
  const Case cases[] = {
      {"no name at all", "<< >>", "", "Rc4CryptFilter"},
      {"Identity without a CF entry: the predefined name", "<< >>", "Identity", "IdentityCryptFilter"},
      {"Identity with a CF entry without CFM", "<< /CF << /Identity << >> >> >>", "Identity", "IdentityCryptFilter"},
      {"a name whose entry said None", "<< /CF << /X << /CFM /None >> >> >>", "X", "Rc4CryptFilter"},
      {"a named AES filter", "<< /CF << /StdCF << /CFM /AESV2 >> >> >>", "StdCF", "Aes128CryptFilter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TolerantCryptContext context = context_for(c.encrypt, c.filter_name, c.filter_name);
    EXPECT_EQ(stream_crypt_filter(context)->debug_name(), c.want);
    EXPECT_EQ(string_crypt_filter(context)->debug_name(), c.want);
  }
}

TEST(CryptFilters, DeriveObjectKeys) {
  const Rc4CryptFilter rc4_filter;
  const auto key = [&](std::uint32_t number, std::uint16_t generation) {
    return rc4_filter.compute_key(kFileKey, number, generation).value();
  };
  // The file key plus three bytes of number and two of generation would be 21 bytes, but the
  // object key is capped at 16.
  EXPECT_EQ(key(300, 0).size(), 16u);
  EXPECT_NE(key(300, 2), key(300, 0));
  // Only the low 24 bits of the object number enter the key, so adding 2^24 changes nothing.
  EXPECT_EQ(key(300 + (1u << 24), 2), key(300, 2));
  // Below the cap the key is five bytes longer than the file key: 5 + 5 = 10.
  EXPECT_EQ(rc4_filter.compute_key(bytes("12345"), 1, 0)->size(), 10u);
  // AES keys take the salt, so they differ from RC4's for the same object.
  EXPECT_NE(Aes128CryptFilter().compute_key(kFileKey, 300, 0).value(), key(300, 0));
  // AES-256 and Identity derive nothing per object and hand the file key back. The length is not
  // checked at this step; a 16-byte key is refused only when AES-256 encrypts or decrypts with it.
  EXPECT_EQ(Aes256CryptFilter().compute_key(kFileKey, 300, 0).value(), kFileKey);
  EXPECT_EQ(IdentityCryptFilter().compute_key(kFileKey, 300, 0).value(), kFileKey);
}

// An AES-128 ciphertext of one block whose plain text is `block` itself: the padding block
// that encryption adds is cut off, so `block` decides what the padding check sees.
Bytes one_block_cipher(std::string_view block) {
  // With a `block` of exactly 16 bytes the full output is 48: vector, block and padding block.
  // Keeping 32 drops the last of these. A shorter `block` would carry its real padding inside
  // those 32 bytes and the test would check nothing unusual.
  const Bytes full = Aes128CryptFilter().encrypt(kFileKey, bytes(block)).value();
  return Bytes(full.begin(), full.begin() + 32);
}

TEST(CryptFilters, AesDecryptionNamesTheFault) {
  const Aes128CryptFilter aes128;
  struct Case {
    std::string name;
    Bytes data;
    // Either the plain text or the kind of error that decrypt must give.
    std::expected<std::string, Kind> want;
  };
  // Empty data and a lone vector both decrypt to nothing. Twenty bytes are a vector and 4 bytes
  // over. The last plain byte gives the padding length, which must be 1 to 16, so 0 and 17 fail;
  // in the uneven case it says 2 while the byte before it is 1. The control characters are added
  // to a std::string as single characters, so that the zero byte is kept.
  const Case cases[] = {
      {"only an initialisation vector", Bytes(16, 7), ""},
      {"nothing at all", Bytes{}, ""},
      {"not whole blocks", Bytes(20, 7), std::unexpected(Kind::InvalidCipherTextLength)},
      {"last byte 0", one_block_cipher(std::string("fifteen bytes..") + '\0'), std::unexpected(Kind::Padding)},
      {"last byte 17", one_block_cipher(std::string("fifteen bytes..") + '\x11'), std::unexpected(Kind::Padding)},
      {"uneven padding bytes", one_block_cipher(std::string("fourteen bytes") + "\x01\x02"),
       std::unexpected(Kind::Padding)},
      {"padding of one", one_block_cipher(std::string("fifteen bytes..") + '\x01'), "fifteen bytes.."},
      {"round trip", aes128.encrypt(kFileKey, bytes("hello")).value(), "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = aes128.decrypt(kFileKey, c.data);
    // Must be an ASSERT: the lines below read either the value or the error of both sides, which
    // is valid only if they agree.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got)
      EXPECT_EQ(text_of(*got), *c.want);
    else
      EXPECT_EQ(got.error(), c.want.error());
  }
  // The data is two whole blocks, so the key length is the only thing left to object to.
  EXPECT_EQ(Aes256CryptFilter().decrypt(kFileKey, Bytes(32, 1)).error(), Kind::InvalidKeyLength);
  EXPECT_EQ(Aes256CryptFilter().encrypt(kFileKey, bytes("x")).error(), Kind::InvalidKeyLength);
  const Bytes key32(32, 9);
  const Bytes sealed = Aes256CryptFilter().encrypt(key32, bytes("0123456789abcdef")).value();
  EXPECT_EQ(sealed.size(), 48u);  // vector, the block, and a whole block of padding
  EXPECT_EQ(text_of(Aes256CryptFilter().decrypt(key32, sealed).value()), "0123456789abcdef");
}

// Encrypts `plain` the way a writer would for object (number, generation).
Bytes sealed_by(const CryptFilter& filter, std::string_view plain, std::uint32_t number = 7,
                std::uint16_t generation = 0) {
  // The defaults 7 and 0 are the id that most tests hand to decrypt_object. A test that uses
  // another number, such as 3, has to pass it here as well.
  const Bytes key = filter.compute_key(kFileKey, number, generation).value();
  return filter.encrypt(key, bytes(plain)).value();
}

// The text needs no Length, since TolerantStream::create enters the size of the content.
TolerantObject stream_object(std::string_view dictionary, Bytes content) {
  return TolerantObject::stream(TolerantStream::create(dictionary_of(dictionary), std::move(content)));
}

// The result points into `object`, which must outlive it. If the object is no stream, value()
// throws and the test fails.
const TolerantStream& stream_in(const TolerantObject& object) {
  return *object.as_stream().value();
}

TEST(DecryptObject, WalksStringsAndStreams) {
  const Rc4CryptFilter rc4_filter;
  // No table and no names, so strings and streams both fall back to RC4.
  const TolerantCryptContext context = context_for("<< >>", "", "");

  TolerantArray items;
  // The hexadecimal format is not the default, so the check below shows that decryption keeps it.
  // Nested strings have no id of their own and are sealed for the enclosing object 7 0.
  items.push_back(TolerantObject::string(sealed_by(rc4_filter, "first"), StringFormat::Hexadecimal));
  TolerantDictionary inner;
  inner.set("S", TolerantObject::string(sealed_by(rc4_filter, "second")));
  items.push_back(TolerantObject::dictionary(std::move(inner)));
  items.push_back(TolerantObject::name("KeepMe"));
  TolerantObject array = TolerantObject::array(std::move(items));
  ASSERT_TRUE(decrypt_object(context, 7, 0, array));
  const TolerantArray& done = *array.as_array().value();
  EXPECT_EQ(text_of(done[0].as_string_bytes().value()), "first");
  EXPECT_EQ(std::get<TolerantString>(done[0].value()).format, StringFormat::Hexadecimal);
  EXPECT_EQ(text_of((*done[1].as_dictionary().value()->get("S"))->as_string_bytes().value()), "second");

  // The stream's dictionary is not visited; Length follows the new content.
  TolerantObject stream = stream_object("<< /Title (kept) >>", sealed_by(rc4_filter, "stream body"));
  // RC4 keeps the size, so the Length entered by create would already be 11. The false 999 makes
  // sure that decryption really writes it anew.
  std::get<TolerantStream>(stream.value()).dictionary.set("Length", TolerantObject::integer(999));
  ASSERT_TRUE(decrypt_object(context, 7, 0, stream));
  EXPECT_EQ(text_of(stream_in(stream).content), "stream body");
  EXPECT_EQ((*stream_in(stream).dictionary.get("Length"))->as_integer().value(), 11);
  // Title was stored in clear, so running it through RC4 would have garbled it.
  EXPECT_EQ(text_of((*stream_in(stream).dictionary.get("Title"))->as_string_bytes().value()), "kept");
}

TEST(DecryptObject, LeavesAloneWhatIsStoredInClear) {
  const Rc4CryptFilter rc4_filter;
  const Bytes sealed = sealed_by(rc4_filter, "metadata");
  struct Case {
    std::string_view name, dictionary;
    bool encrypt_metadata;
    // If false, the content must still equal the sealed bytes.
    bool decrypted;
  };
  // Crypt parameters count here only when DecodeParms is a dictionary; given as an array they are
  // passed over and the stream filter, RC4 by fallback, applies. The name None in the last case is
  // not special: the table below defines an entry of that name with CFM Identity.
  const Case cases[] = {
      {"cross-reference stream", "<< /Type /XRef >>", true, false},
      {"metadata kept in clear", "<< /Type /Metadata >>", false, false},
      {"metadata encrypted", "<< /Type /Metadata >>", true, true},
      {"Crypt with parameters as an array uses the stream filter",
       "<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >>] >>", true, true},
      {"Crypt without a Name is the identity", "<< /Filter [/Crypt] /DecodeParms << >> >>", true, false},
      {"Crypt naming an identity entry", "<< /Filter /Crypt /DecodeParms << /Name /None >> >>", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TolerantCryptContext context =
        context_for("<< /CF << /None << /CFM /Identity >> >> >>", "", "", c.encrypt_metadata);
    TolerantObject stream = stream_object(c.dictionary, sealed);
    ASSERT_TRUE(decrypt_object(context, 7, 0, stream));
    EXPECT_EQ(text_of(stream_in(stream).content), c.decrypted ? "metadata" : text_of(sealed));
  }
  // The exception for clear metadata also covers a plain dictionary of that Type, whose strings
  // then stay as stored.
  const TolerantCryptContext clear_metadata = context_for("<< >>", "", "", false);
  TolerantDictionary metadata = dictionary_of("<< /Type /Metadata >>");
  metadata.set("S", TolerantObject::string(Bytes(sealed)));
  TolerantObject dictionary = TolerantObject::dictionary(std::move(metadata));
  ASSERT_TRUE(decrypt_object(clear_metadata, 7, 0, dictionary));
  EXPECT_EQ(text_of((*dictionary.as_dictionary().value()->get("S"))->as_string_bytes().value()), text_of(sealed));
}

// Embedded files follow /EFF when it names a filter; a document opened without the key of its
// embedded files keeps them as stored and reads its other data as it would with the key.
TEST(DecryptObject, EmbeddedFilesFollowTheirOwnFilter) {
  const Bytes sealed = sealed_by(Aes128CryptFilter(), "attached");
  // Streams and strings use Identity, so anything that changes can only have gone through the
  // embedded file filter.
  TolerantCryptContext context = context_for("<< /CF << /Att << /CFM /AESV2 >> >> >>", "Identity", "Identity");
  context.embedded_file_filter_name = byte_vector("Att");
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "with the key");
    context.embedded_files_locked = locked;
    TolerantObject attachment = stream_object("<< /Type /EmbeddedFile >>", sealed);
    ASSERT_TRUE(decrypt_object(context, 7, 0, attachment));
    EXPECT_EQ(text_of(stream_in(attachment).content), locked ? text_of(sealed) : "attached");
    // Content in clear must pass unchanged through Identity, whether or not the embedded files are
    // locked.
    TolerantObject page = stream_object("<< >>", byte_vector("BT ET"));
    ASSERT_TRUE(decrypt_object(context, 7, 0, page));
    EXPECT_EQ(text_of(stream_in(page).content), "BT ET");
    TolerantObject string = TolerantObject::string(byte_vector("clear"));
    ASSERT_TRUE(decrypt_object(context, 7, 0, string));
    EXPECT_EQ(text_of(string.as_string_bytes().value()), "clear");
  }
  // Without /EFF they are streams like any other.
  context.embedded_file_filter_name.clear();
  context.embedded_files_locked = false;
  TolerantObject attachment = stream_object("<< /Type /EmbeddedFile >>", sealed);
  ASSERT_TRUE(decrypt_object(context, 7, 0, attachment));
  // The stream filter now decides, and as it is Identity the AES data stays sealed.
  EXPECT_EQ(text_of(stream_in(attachment).content), text_of(sealed));
}

TEST(DecryptObject, StopsAtTheFirstFailureKeepingEarlierWork) {
  const TolerantCryptContext context = context_for("<< /CF << /StdCF << /CFM /AESV3 >> >> >>", "StdCF", "StdCF");
  // A 16-byte file key cannot serve AES-256.
  TolerantObject string = TolerantObject::string(Bytes(32, 1));
  EXPECT_EQ(decrypt_object(context, 1, 0, string).error(), Kind::InvalidKeyLength);
  TolerantObject stream = stream_object("<< >>", Bytes(32, 1));
  EXPECT_EQ(decrypt_object(context, 1, 0, stream).error(), Kind::InvalidKeyLength);

  const TolerantCryptContext aes = context_for("<< /CF << /StdCF << /CFM /AESV2 >> >> >>", "StdCF", "StdCF");
  TolerantArray items;
  // Sealed for object 3, the number given to decrypt_object below.
  items.push_back(TolerantObject::string(sealed_by(Aes128CryptFilter(), "ok", 3)));
  // After the 16-byte vector only 4 bytes remain, which is no whole block, so the walk fails here.
  items.push_back(TolerantObject::string(Bytes(20, 1)));
  items.push_back(TolerantObject::string(sealed_by(Aes128CryptFilter(), "never reached", 3)));
  TolerantObject array = TolerantObject::array(std::move(items));
  EXPECT_EQ(decrypt_object(aes, 3, 0, array).error(), Kind::InvalidCipherTextLength);
  const TolerantArray& after = *array.as_array().value();
  EXPECT_EQ(text_of(after[0].as_string_bytes().value()), "ok");
  // The walk works in place and does not undo anything: the first item is already plain, while the
  // third still holds its ciphertext.
  EXPECT_NE(text_of(after[2].as_string_bytes().value()), "never reached");
}

}  // namespace
}  // namespace quirelet::pdf_reader
