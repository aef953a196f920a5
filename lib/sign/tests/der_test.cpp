/*
 * Pins the exact bytes, values and message texts of DER reading and writing, digests, time
 * conversion and error display. Inputs are mostly written as hex, read into an element, and then
 * asked for a typed value such as an OID or a time. A refusal comes back as an error value whose
 * text is compared literally, so rewording a message breaks a test here. Several tests use the
 * writer to build the reader's input, which means a writer defect can also show up as a reader
 * failure.
 */
#include "quirelet/sign/der.hpp"

#include <gtest/gtest.h>

#include "oracle.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/time.hpp"

namespace quirelet::sign {
namespace {

using test::hex;

// Folds success and failure into one string, so a table can list accepted inputs beside refused
// ones. The error text is copied before the result that holds it goes out of scope.
std::string read_error(std::string_view hex_text, bool ber) {
  const Bytes input = hex(hex_text);
  auto result = read_single_element(input, ber);
  return result ? std::string("ok") : std::string(result.error().text());
}

TEST(DerReader, ReadsAnElementAndItsRest) {
  const Bytes input = hex("30 03 02 01 05");
  // The result is a pair: the element, then the bytes after it. Here the five input bytes are used
  // up, so the rest is empty.
  auto step = read_element(input, false);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->first.tag, 0x30);
  EXPECT_EQ(Bytes(step->first.content.begin(), step->first.content.end()), hex("02 01 05"));
  EXPECT_TRUE(step->second.empty());
}

TEST(DerReader, RefusesBrokenEncodingsWithTheirMessages) {
  struct Case {
    const char* hex;
    bool ber;
    const char* message;
  };
  // Some rows look alike but stop at different checks. Five length bytes are refused although they
  // encode just 1, while 04 84 FF FF FF FF decodes to 4294967295 and fails against the input size.
  // In 30 80 02 01 05 00 the lone 00 is taken as a tag whose length is missing. 04 81 01 41 shows
  // that a longer length form than necessary is accepted even without BER.
  const Case cases[] = {
      {"30 03 02 01 05 00", false, "trailing bytes after DER element"},
      {"1F 01 00", false, "multi-byte DER tags are not supported"},
      {"30", false, "truncated DER length"},
      {"", false, "truncated DER"},
      {"04 85 00 00 00 00 01", false, "unsupported DER length"},
      {"04 82 01", false, "unsupported DER length"},
      {"04 05 01", false, "DER element runs past the end"},
      {"04 84 FF FF FF FF", false, "DER element runs past the end"},
      {"30 80 02 01 05 00 00", false, "indefinite lengths are not allowed in DER"},
      {"04 80 00 00", true, "an indefinite length needs a constructed element"},
      {"30 80 02 01 05", true, "an indefinite length with no end-of-contents"},
      {"30 80 02 01 05 00", true, "truncated DER length"},
      {"04 81 01 41", false, "ok"},
      {"30 80 02 01 05 00 00", true, "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.hex, c.ber), c.message) << c.hex;
}

TEST(DerReader, IndefiniteLengthSpansTheEndOfContents) {
  const Bytes input = hex("30 80 02 01 05 00 00");
  auto element = read_single_element(input, true);
  ASSERT_TRUE(element);
  EXPECT_EQ(Bytes(element->content.begin(), element->content.end()), hex("02 01 05"));
  // The content leaves out the header and the closing 00 00, but the encoding keeps both: 2 + 3 +
  // 2 = 7 bytes.
  EXPECT_EQ(element->encoding.size(), 7u);
  EXPECT_TRUE(element->ber);
}

TEST(DerReader, LimitsNestingOfIndefiniteLengths) {
  // Writes the openings first and then as many end markers, so the input is well formed at any
  // depth and depth alone can make it fail. 48 and 49 sit on either side of the limit.
  auto nested = [](int levels) {
    Bytes out;
    for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x30, 0x80});
    for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x00, 0x00});
    return out;
  };
  EXPECT_TRUE(read_single_element(nested(48), true));
  auto deep = read_single_element(nested(49), true);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().text(), "BER elements nested too deeply");
}

TEST(DerReader, JoinsSegmentedOctetStringsOnlyInBer) {
  // A constructed OCTET STRING with two segments, 41 42 and 43, which must come out joined without
  // their own headers.
  const Bytes input = hex("24 80 04 02 41 42 04 01 43 00 00");
  auto element = read_single_element(input, true);
  ASSERT_TRUE(element);
  auto bytes = element->octet_string_bytes("eContent");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->to_vector(), hex("41 42 43"));
  EXPECT_EQ(read_error("24 80 04 02 41 42 04 01 43 00 00", false), "indefinite lengths are not allowed in DER");
  // The indefinite form above already fails at its length in strict mode. A definite length gets
  // past the reader, which shows that octet_string_bytes itself also refuses tag 0x24 for an
  // element read as DER.
  const Bytes definite = hex("24 03 04 01 41");
  auto strict = read_single_element(definite, false);
  ASSERT_TRUE(strict);
  EXPECT_EQ(strict->octet_string_bytes("eContent").error().text(),
            "eContent: expected an OCTET STRING, found tag 0x24");
}

TEST(DerReader, LimitsNestingOfOctetStringSegments) {
  Bytes inner = hex("04 01 41");
  // der_element writes definite lengths, so reading succeeds and the depth error has to come from
  // joining the segments. Each pass wraps the previous result once more, giving 17 constructed
  // layers around one primitive segment.
  for (int i = 0; i < 17; ++i) inner = der_element(0x24, inner);
  auto element = read_single_element(inner, true);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->octet_string_bytes("x").error().text(), "x: OCTET STRING segments nested too deeply");
}

TEST(DerReader, ExpectTagNamesBothTags) {
  const Bytes input = hex("31 00");
  auto element = read_single_element(input, false);
  EXPECT_EQ(element->expect_tag(0x30, "Certificate").error().text(), "Certificate: expected tag 0x30, found 0x31");
}

TEST(DerReader, ObjectIdentifiers) {
  struct Case {
    const char* content;
    const char* text;
  };
  // The first encoded number carries two arcs: 0x2A is 42 = 40 * 1 + 2, giving 1.2, while 88 37 is
  // 8 * 128 + 55 = 1079, and 1079 - 80 gives 2.999. A final byte with its high bit set promises
  // another byte, hence the truncated case. Nine FF bytes and 7F carry 70 bits, too many for a
  // 64-bit arc.
  const Case cases[] = {
      {"2A 86 48 86 F7 0D 01 07 02", "1.2.840.113549.1.7.2"},
      {"88 37", "2.999"},
      {"2A 86", "truncated OID"},
      {"", ""},
      {"2A FF FF FF FF FF FF FF FF FF 7F", "OID arc too large"},
  };
  for (const Case& c : cases) {
    const Bytes encoded = der_element(0x06, hex(c.content));
    auto element = read_single_element(encoded, false);
    ASSERT_TRUE(element);
    auto text = element->oid_text();
    EXPECT_EQ(text ? *text : std::string(text.error().text()), c.text) << c.content;
  }
  const Bytes not_oid = hex("02 01 00");
  EXPECT_EQ(read_single_element(not_oid, false)->oid_text().error().text(), "expected an OID");
}

TEST(DerReader, SmallIntegersAndBitStrings) {
  const Bytes negative = hex("02 01 FF");
  EXPECT_EQ(read_single_element(negative, false)->small_uint().error().text(), "expected a small non-negative INTEGER");
  // The leading 00 keeps the number positive, so nine content bytes still fit: the other eight
  // hold 2^64 - 1.
  const Bytes largest = hex("02 09 00 FF FF FF FF FF FF FF FF");
  EXPECT_EQ(*read_single_element(largest, false)->small_uint(), 18446744073709551615ull);
  const Bytes empty_bits = hex("03 01 00");
  EXPECT_TRUE(read_single_element(empty_bits, false)->bit_string_bytes()->empty());
  // The first content byte counts the unused bits at the end. Here it is 7, so the value is not
  // whole bytes and is refused, whereas a count of 0 with nothing after it is an empty value.
  const Bytes partial = hex("03 02 07 80");
  EXPECT_EQ(read_single_element(partial, false)->bit_string_bytes().error().text(), "expected a whole-byte BIT STRING");
}

TEST(DerReader, Times) {
  struct Case {
    std::uint8_t tag;
    const char* text;
    UtcDateTime expected;
    // Null marks a row that must succeed; otherwise the expected value is ignored.
    const char* error;
  };
  // Two-digit years turn at 50: 49 means 2049 and 50 means 1950. Missing seconds become 0 and a
  // fraction is dropped. Month 13 passes through unchanged, so a caller cannot take a successful
  // read as proof of a real calendar date.
  const Case cases[] = {
      {0x17, "491231235959Z", {2049, 12, 31, 23, 59, 59}, nullptr},
      {0x17, "500101000000Z", {1950, 1, 1, 0, 0, 0}, nullptr},
      {0x17, "2401011200Z", {2024, 1, 1, 12, 0, 0}, nullptr},
      {0x17, "240101120000+0100", {}, "times must be in UTC (Z)"},
      {0x18, "20240229120000.5Z", {2024, 2, 29, 12, 0, 0}, nullptr},
      {0x18, "20241301000000Z", {2024, 13, 1, 0, 0, 0}, nullptr},
      {0x18, "2024Z", {}, "time"},
      {0x18, "2024010a000000Z", {}, "time"},
      {0x04, "240101120000Z", {}, "expected a time"},
  };
  for (const Case& c : cases) {
    const Bytes encoded = der_element(c.tag, test::view(c.text));
    auto time = read_single_element(encoded, false)->time();
    if (c.error) {
      ASSERT_FALSE(time) << c.text;
      EXPECT_EQ(time.error().text(), c.error) << c.text;
    } else {
      ASSERT_TRUE(time) << c.text;
      EXPECT_EQ(*time, c.expected) << c.text;
    }
  }
}

TEST(DerReader, CharacterStrings) {
  const Bytes bmp = hex("1E 05 00 41 00 42 00");
  EXPECT_EQ(*read_single_element(bmp, false)->text_value(), "AB");
  const Bytes teletex = hex("14 01 E9");
  EXPECT_EQ(*read_single_element(teletex, false)->text_value(), "\u00e9");
  // D83D DE00 is a UTF-16 surrogate pair and must become one character, U+1F600. Half a pair, like
  // a bad UTF-8 byte further down, turns into U+FFFD instead of failing the whole string.
  const Bytes pair = hex("1E 04 D8 3D DE 00");
  EXPECT_EQ(*read_single_element(pair, false)->text_value(), "\U0001F600");
  const Bytes lone = hex("1E 02 D8 3D");
  EXPECT_EQ(*read_single_element(lone, false)->text_value(), "\uFFFD");
  const Bytes bad_utf8 = hex("0C 02 41 FF");
  EXPECT_EQ(*read_single_element(bad_utf8, false)->text_value(), "A\uFFFD");
  // Unlike damaged text, a string type the reader does not convert is an error.
  const Bytes universal = hex("1C 04 00 00 00 41");
  EXPECT_FALSE(read_single_element(universal, false)->text_value());
}

TEST(DerWriter, Lengths) {
  // Returns just the first n bytes, the tag and length, so the content need not be spelled out.
  // The sizes below sit on both sides of each step: 127 is the last one-byte length, and 128, 256
  // and 65536 each need one byte more.
  const auto head = [](std::size_t content, std::size_t n) {
    const Bytes out = der_element(0x04, Bytes(content));
    return Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  };
  EXPECT_EQ(head(127, 2), hex("04 7F"));
  EXPECT_EQ(head(128, 3), hex("04 81 80"));
  EXPECT_EQ(head(255, 3), hex("04 81 FF"));
  EXPECT_EQ(head(256, 4), hex("04 82 01 00"));
  EXPECT_EQ(head(65535, 4), hex("04 82 FF FF"));
  EXPECT_EQ(head(65536, 5), hex("04 83 01 00 00"));
}

TEST(DerWriter, Integers) {
  EXPECT_EQ(der_unsigned_integer({}), hex("02 01 00"));
  EXPECT_EQ(der_unsigned_integer(hex("00 00")), hex("02 01 00"));
  // Leading zeros are stripped, but one stays when the next byte has its top bit set: 80 alone
  // would read as -128.
  EXPECT_EQ(der_unsigned_integer(hex("00 80")), hex("02 02 00 80"));
  EXPECT_EQ(der_unsigned_integer(hex("7F")), hex("02 01 7F"));
  EXPECT_EQ(der_unsigned_integer(hex("01 00")), hex("02 02 01 00"));
}

TEST(DerWriter, SetOfSortsAndPieces) {
  // Given in reverse order on purpose: the set must come out sorted by encoded bytes, 30 00 before
  // 30 01 00 before 31 01 05.
  const Bytes items[] = {hex("31 01 05"), hex("30 01 00"), hex("30 00")};
  EXPECT_EQ(der_set_of(items), hex("31 08 30 00 30 01 00 31 01 05"));
  EXPECT_EQ(encode_bit_string({}), hex("03 01 00"));
  EXPECT_EQ(encode_bit_string(hex("FF")), hex("03 02 00 FF"));
  EXPECT_EQ(der_null(), hex("05 00"));
  // Absent parameters and an explicit NULL are different encodings: the sequence length is 11 for
  // the OID alone and 13 with 05 00 added.
  EXPECT_EQ(der_algorithm_identifier("2.16.840.1.101.3.4.2.1", std::nullopt),
            hex("30 0B 06 09 60 86 48 01 65 03 04 02 01"));
  EXPECT_EQ(der_algorithm_identifier("2.16.840.1.101.3.4.2.1", ByteView(der_null())),
            hex("30 0D 06 09 60 86 48 01 65 03 04 02 01 05 00"));
  // push_base128 appends, so the three results run together. Zero still takes one byte, and 840 =
  // 6 * 128 + 72 becomes 86 48.
  Bytes arcs;
  push_base128(arcs, 0);
  push_base128(arcs, 840);
  push_base128(arcs, 113549);
  EXPECT_EQ(arcs, hex("00 86 48 86 F7 0D"));
}

TEST(DerWriter, OidsReadBack) {
  // 2.999.1 covers a second arc above 39, where the first encoded number needs two bytes.
  for (const char* text : {"1.2.840.113549.1.7.2", "2.999.1", "0.4.0.127.0.7.1.1.4.1.1", "1.3.36.3.3.2.8.1.1.13"}) {
    const Bytes encoded = der_oid(text);
    EXPECT_EQ(*read_single_element(encoded, false)->oid_text(), text);
  }
}

// A bad OID ends the process instead of returning an error, so der_oid is for constants in the
// code, not for text from a document. One case has a non-numeric arc, the other a single arc.
TEST(DerWriterDeathTest, BadOidConstantIsADefect) {
  EXPECT_DEATH((void)der_oid("1.2.x"), "valid OID constant");
  EXPECT_DEATH((void)der_oid("1"), "valid OID constant");
}

TEST(Digest, TableAndPieces) {
  // Indexed by the numeric value of DigestAlgorithm::Member, so the order must follow that enum.
  // Reordering or adding members means changing this table and the loop bound of 12.
  const std::size_t lengths[] = {20, 28, 32, 48, 64, 28, 32, 28, 32, 48, 64, 20};
  for (std::size_t i = 0; i < 12; ++i) {
    const auto algorithm = DigestAlgorithm(static_cast<DigestAlgorithm::Member>(i));
    const Bytes whole = compute_digest(algorithm, test::view("abc"));
    // Hashing "a" and then "bc" must equal hashing "abc": piece boundaries leave no trace in the
    // digest.
    const std::span<const std::uint8_t> split[] = {test::view("a"), test::view("bc")};
    EXPECT_EQ(whole.size(), lengths[i]);
    EXPECT_EQ(compute_digest(algorithm, split), whole);
    EXPECT_EQ(DigestAlgorithm::from_oid(algorithm.oid()), algorithm);
  }
  EXPECT_EQ(test::to_hex(compute_digest(DigestAlgorithm::Sha256, std::span<const std::span<const std::uint8_t>>{})),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(test::to_hex(compute_digest(DigestAlgorithm::Ripemd160, test::view("abc"))),
            "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc");
  EXPECT_EQ(test::to_hex(compute_digest(DigestAlgorithm::Sha512_224, test::view("abc"))),
            "4634270f707b6a54daae7530460842e20e37ed265ceee9a43e8924aa");
  EXPECT_EQ(DigestAlgorithm::from_oid("2.16.840.1.101.3.4.2.10"), DigestAlgorithm::Sha3_512);
  // An OID that is not in the table gives nullopt rather than a nearest match.
  EXPECT_EQ(DigestAlgorithm::from_oid("2.16.840.1.101.3.4.2.11"), std::nullopt);
  EXPECT_EQ(DigestAlgorithm::from_oid("1.2.840.113549.2.5"), std::nullopt);
  EXPECT_EQ(DigestAlgorithm(DigestAlgorithm::Sha512_224).name(), "SHA-512/224");
}

TEST(TimeValues, PdfDates) {
  struct Case {
    const char* text;
    std::optional<UtcDateTime> expected;
  };
  // The offset is subtracted to reach UTC: 00:30 at +01'00' on 1 March 2024 becomes 23:30 on 29
  // February, and 00:30 at -02'30' becomes 03:00. Missing parts default to the first month, first
  // day and midnight, and the D: prefix is optional. Month 13 is kept as written, but year 0 is
  // refused.
  const Case cases[] = {
      {"D:20240131235959+01'00'", UtcDateTime{2024, 1, 31, 22, 59, 59}},
      {"D:20240101003000-02'30'", UtcDateTime{2024, 1, 1, 3, 0, 0}},
      {"D:20240301003000+01'00'", UtcDateTime{2024, 2, 29, 23, 30, 0}},
      {"D:2024", UtcDateTime{2024, 1, 1, 0, 0, 0}},
      {"D:20240615", UtcDateTime{2024, 6, 15, 0, 0, 0}},
      {"20240615120000Z", UtcDateTime{2024, 6, 15, 12, 0, 0}},
      {"D:20241301", UtcDateTime{2024, 13, 1, 0, 0, 0}},
      {"2024-06-15", std::nullopt},
      {"D:0000", std::nullopt},
      {"D:20", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf_date_to_utc(c.text), c.expected) << c.text;
}

TEST(TimeValues, DerTimesAndUnixSeconds) {
  // The tag depends on the year: 1950 to 2049 take 0x17 with two digits, and the years just
  // outside take 0x18 with four.
  EXPECT_EQ(encode_der_time({2049, 12, 31, 23, 59, 59}), der_element(0x17, test::view("491231235959Z")));
  EXPECT_EQ(encode_der_time({2050, 1, 1, 0, 0, 0}), der_element(0x18, test::view("20500101000000Z")));
  EXPECT_EQ(encode_der_time({1950, 1, 1, 0, 0, 0}), der_element(0x17, test::view("500101000000Z")));
  EXPECT_EQ(encode_der_time({1949, 1, 1, 0, 0, 0})[0], 0x18);
  struct Case {
    std::int64_t seconds;
    UtcDateTime expected;
  };
  // The row for -1 needs division that rounds down; rounding toward zero would leave it on 1
  // January 1970.
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},           {951782400, {2000, 2, 29, 0, 0, 0}},
      {1709164800, {2024, 2, 29, 0, 0, 0}}, {4102444799, {2099, 12, 31, 23, 59, 59}},
      {-1, {1969, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) EXPECT_EQ(UtcDateTime::from_unix_seconds(c.seconds), c.expected) << c.seconds;
  EXPECT_EQ((UtcDateTime{999, 1, 2, 3, 4, 5}).to_text(), "0999.01.02 03:04:05 UTC");
  EXPECT_EQ((UtcDateTime{2024, 13, 2, 3, 4, 5}).to_text(), "2024.13.02 03:04:05 UTC");
}

TEST(SignErrorText, DisplayForms) {
  EXPECT_EQ(SignError::wrong_password().fmt(), "the password is incorrect");
  EXPECT_EQ(SignError::malformed("").fmt(), "malformed data: ");
  EXPECT_EQ(SignError::crypto("RSA signing failed").fmt(), "RSA signing failed");
  EXPECT_EQ(SignError::pdf("Contents placeholder not found").fmt(), "Contents placeholder not found");
  EXPECT_EQ(SignError::unsupported("digest 1.2.3").fmt(), "not supported: digest 1.2.3");
  EXPECT_EQ(cms_error("no signer").fmt(), "malformed data: CMS: no signer");
  // An error wrapped from the object layer keeps its own wording, without the prefix that
  // malformed adds.
  const SignError document(cos::CosError::wrong_password());
  EXPECT_EQ(document.fmt(), cos::CosError::wrong_password().describe());
  EXPECT_FALSE(document.fmt().starts_with("malformed data: "));
}

TEST(SignErrorText, AreaConstructorsGiveTheSameErrorInBothForms) {
  struct Case {
    // The two pointer types select the overload, which is why each table row can name the same
    // function twice.
    SignError (*fixed)(const char*);
    SignError (*owned)(std::string);
    std::string_view shown;
  };
  const Case cases[] = {
      {cms_error, cms_error, "malformed data: CMS: encapContentInfo"},
      {pkcs12_error, pkcs12_error, "malformed data: PKCS #12: encapContentInfo"},
      {rfc3161_error, rfc3161_error, "malformed data: RFC 3161: encapContentInfo"},
      {revocation_error, revocation_error, "malformed data: revocation: encapContentInfo"},
  };
  for (const Case& c : cases) {
    const SignError fixed = c.fixed("encapContentInfo");
    // Built at run time so that its characters lie elsewhere than the literal's. The equality
    // below then holds only if errors compare by text, not by address or by how the text is
    // stored.
    std::string word = "encap";
    word += "ContentInfo";
    const SignError owned = c.owned(std::move(word));
    EXPECT_TRUE(fixed.is<SignError::Malformed>()) << c.shown;
    EXPECT_EQ(fixed.fmt(), c.shown);
    EXPECT_EQ(owned, fixed) << c.shown;
    EXPECT_EQ(owned.fmt(), c.shown);
  }
}

}  // namespace
}  // namespace quirelet::sign
