/*
 * Pins the bytes that password preparation and key derivation give, against literal hex or digests
 * rebuilt by hand. The two prepared forms come first, one cut to 32 bytes and one to 127, then the
 * 32-byte padding, and last the keys hashed from them. Tables of cases run in a loop where
 * SCOPED_TRACE names the failing row, and no state passes from one test to the next.
 */
#include "quirelet/crypt/key_derivation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::crypt {
namespace {

using testing::bytes;
using testing::from_hex;
using testing::text_of;
using testing::to_hex;

TEST(PasswordPreparation, PdfDocPassword) {
  struct Case {
    std::string_view name, password, want_hex;
  };
  // Characters with no byte in the encoding are dropped, not replaced, so passwords that differ
  // only in those give the same bytes. The non-UTF-8 literal is split before b because a hex
  // escape takes in each hex digit that follows it.
  const Case cases[] = {
      {"ASCII unchanged", "user", "75736572"},
      {"Latin-1 characters become one byte", "caf\u00e9", "636166e9"},
      {"characters without a byte left out", "a\u0100b\U0001F600c\u4e2d", "616263"},
      {"controls, delete and soft hyphen left out", "a\tb\nc\r\u007f\u00ad\u0017d", "61626364"},
      {"specials take their own bytes", "\u20ac\u2013\u201c\ufb01\u02d8\u02dc\u2022\u017e", "a0858d93181f809e"},
      {"the characters of 0x80-0x9E keep no Latin-1 byte", "\u0080\u0095", ""},
      {"text that is not UTF-8 is used as its bytes",
       "a\xff"
       "b",
       "61ff62"},
      {"cut to 32 bytes", "0123456789abcdefghijklmnopqrstuvwxyz",
       "303132333435363738396162636465666768696a6b6c6d6e6f70717273747576"},
      {"only dropped characters give nothing", "\t\u0100", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_hex(pdf_doc_password(bytes(c.password))), c.want_hex);
  }
}

TEST(PasswordPreparation, SaslprepPassword) {
  const std::string long_password(200, 'x');
  struct Case {
    std::string_view name, password, want;
    bool refused;
  };
  // Each row checks the bytes to use and, separately, whether a refusal is reported. Bytes that
  // are not UTF-8 are used raw without a refusal; a tab is used raw with one. The cut goes through
  // string_view because std::string::substr would return a temporary that the row's view outlives.
  const Case cases[] = {
      {"prepared", "I\u00ADX", "IX", false},
      {"bytes that are not UTF-8 kept", "a\xff", "a\xff", false},
      {"cut to 127 bytes", long_password, std::string_view(long_password).substr(0, 127), false},
      {"refused text kept as its bytes", "a\tb", "a\tb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(saslprep_password(bytes(c.password))), c.want);
    EXPECT_EQ(saslprep_refusal(bytes(c.password)).has_value(), c.refused);
  }
}

TEST(PasswordPreparation, SaslprepRefusalNamesTheReason) {
  struct Case {
    std::string_view name, password;
    char32_t prohibited;
    std::string_view message;
  };
  // U+3000 is mapped to a space, so the refusal names U+0007 instead. In the last row a
  // right-to-left letter is followed by a final digit, which breaks the direction rule with no
  // single character to name, hence 0.
  const Case cases[] = {
      {"tab", "a\tb", U'\t', "the password can't be used: it contains the character U+0009, which is not allowed"},
      {"first prohibited character named", "ok\u3000\u0007", U'\u0007',
       "the password can't be used: it contains the character U+0007, which is not allowed"},
      {"mixed directions", "\u0627\u0031", 0,
       "the password can't be used: it mixes right-to-left and left-to-right text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal = saslprep_refusal(bytes(c.password));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, CryptErrorKind::StringPrep);
    EXPECT_EQ(refusal->prohibited, c.prohibited);
    EXPECT_EQ(refusal->describe(), c.message);
  }
}

TEST(PasswordPreparation, PaddingAddedAndStripped) {
  EXPECT_EQ(to_hex(padded_password(bytes("ab"))), "616dab0db99858d3a90388f07b4d3b8b9371433a37daa26447db485e9a18871b");
  EXPECT_EQ(to_hex(padded_password({})), to_hex(kPasswordPad));

  const std::string pad(kPasswordPad.begin(), kPasswordPad.end());
  struct Case {
    std::string_view name;
    std::string candidate;
    std::string want;
  };
  // A candidate shorter than 32 bytes is left alone even if it ends in part of the pad. At 32
  // bytes one matching byte is enough: 31 letters plus 0x28, the pad's first byte, lose that last
  // byte.
  const Case cases[] = {
      {"shorter than 32 kept whole", "ab" + pad.substr(0, 5), "ab" + pad.substr(0, 5)},
      {"padded password stripped", "ab" + pad.substr(0, 30), "ab"},
      {"32nd byte 0x28 taken as padding", std::string(31, 'q') + "\x28", std::string(31, 'q')},
      {"nothing to strip", std::string(32, 'q'), std::string(32, 'q')},
      {"empty password", pad, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(strip_password_padding(bytes(c.candidate))), c.want);
  }
}

TEST(KeyDerivation, Md5KeyLength) {
  struct Case {
    std::string_view name;
    std::int64_t revision, bits;
    std::size_t want;
  };
  // 41 bits gives 41 / 8 = 5 bytes, 200 is limited to 128 and gives 16, and 8 is raised to 40 and
  // gives 5. The owner key must have the same size.
  const Case cases[] = {
      {"revision 2 is always 5 bytes", 2, 128, 5}, {"40 bits", 3, 40, 5},
      {"41 bits rounds down", 3, 41, 5},           {"128 bits", 4, 128, 16},
      {"above 128 clamped", 3, 200, 16},           {"below 40 clamped", 3, 8, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(md5_key_length(c.revision, c.bits), c.want);
    EXPECT_EQ(compute_owner_key(c.revision, c.bits, bytes("owner")).size(), c.want);
  }
}

TEST(KeyDerivation, MetadataMarkerOnlyFromRevision4) {
  const auto o = from_hex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
  const auto id = from_hex("0123456789abcdef");
  const FileKeyInput plain{4, 128, o, -4, true, id};
  FileKeyInput unmarked = plain;
  unmarked.encrypt_metadata = false;
  EXPECT_NE(compute_file_key(plain, bytes("pw")), compute_file_key(unmarked, bytes("pw")));
  // At revision 3 the flag must leave the hash untouched, so both keys agree.
  FileKeyInput r3 = plain;
  r3.revision = 3;
  FileKeyInput r3_unmarked = r3;
  r3_unmarked.encrypt_metadata = false;
  EXPECT_EQ(compute_file_key(r3, bytes("pw")), compute_file_key(r3_unmarked, bytes("pw")));
}

TEST(KeyDerivation, Revision5IsOneSha256) {
  const auto salt = from_hex("0102030405060708");
  const auto udata = bytes("udata");
  std::string material = "secret";
  material += text_of(salt);
  material += "udata";
  const auto want = sha256(bytes(material));
  const auto got = revision6_hash(5, bytes("secret"), salt, udata);
  EXPECT_EQ(to_hex(got), to_hex(want));
  // Revision 6 iterates on top of that digest.
  EXPECT_NE(to_hex(revision6_hash(6, bytes("secret"), salt, udata)), to_hex(want));
}

TEST(KeyDerivation, DeriveBytes) {
  const std::array<std::uint8_t, 32> seed{1, 2, 3};
  // The expected digest covers the 32-byte seed, the label and four zero bytes. A 4-byte request
  // gives the first 4 bytes of that digest, so a shorter request is a prefix, not a different key.
  std::string material(seed.begin(), seed.end());
  material += "label";
  material.append(4, '\0');
  const auto digest = sha256(bytes(material));
  EXPECT_EQ(to_hex(derive_bytes(seed, "label", 32)), to_hex(digest));
  EXPECT_EQ(to_hex(derive_bytes(seed, "label", 4)), to_hex(std::span(digest).first(4)));
  EXPECT_NE(derive_bytes(seed, "other", 32), derive_bytes(seed, "label", 32));
}

}  // namespace
}  // namespace quirelet::crypt
