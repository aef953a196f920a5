/*
 * Pins down the fingerprints used as cache keys. The hash itself is compared with fixed reference
 * outputs; the keys built on it are then compared with each other or with a Fingerprinter fed by
 * hand, which fixes what goes into a key and in which form.
 */
#include "quirelet/pdf-interpret/cache_fingerprint.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using quirelet::testing::bytes;

// The 16 output bytes as OpenSSL's SipHash (c-rounds 1, d-rounds 3, size 16, zero key) prints
// them: both words little-endian, the first word first.
Fingerprint from_openssl(std::string_view hex) {
  const std::vector<std::uint8_t> raw = testing::from_hex(hex);
  Fingerprint f;
  // Walking from the last byte down leaves byte 0 lowest: 01 followed by seven 00 gives 1.
  for (int i = 7; i >= 0; --i) f.first = (f.first << 8) | raw[static_cast<std::size_t>(i)];
  for (int i = 15; i >= 8; --i) f.second = (f.second << 8) | raw[static_cast<std::size_t>(i)];
  return f;
}

pdf_syntax::SyntaxStream stream_of(std::string_view text) {
  pdf_syntax::SyntaxReader reader(bytes(text));
  // A text that does not parse is recorded as a failure, and an empty stream lets the test go on
  // without reading an empty optional.
  std::optional<pdf_syntax::SyntaxStream> stream = reader.read_stream(pdf_syntax::SyntaxContext::detached(false));
  EXPECT_TRUE(stream.has_value()) << text;
  return stream.value_or(pdf_syntax::SyntaxStream{});
}

TEST(CacheFingerprint, MatchesTheReferenceSipHash) {
  EXPECT_EQ(fingerprint_of({}), from_openssl("0DB4D9615D9334210333FB31D05E1CB9"));
  EXPECT_EQ(fingerprint_of(bytes("abc")), from_openssl("18BAB55BB4EEB464CDD2201C436F2FF6"));
  EXPECT_EQ(byte_fingerprint(0), from_openssl("21CF0C0A17387913FEA6D89D01420938"));
  EXPECT_EQ(byte_fingerprint(1), from_openssl("E03CD33B8F935E8DF78FDB3719B766E8"));
  // 45 bytes, 0 to 14 three times over, so the input does not end on one of SipHash's 8-byte
  // blocks.
  std::vector<std::uint8_t> long_input;
  for (int r = 0; r < 3; ++r) {
    for (std::uint8_t b = 0; b < 15; ++b) long_input.push_back(b);
  }
  EXPECT_EQ(fingerprint_of(long_input), from_openssl("825165D008EF8ED0925FA187662328B0"));
  // Pieces of any size give the same result.
  Fingerprinter pieces;
  // Pieces of 3, 11 and 31 bytes: the first two cuts, at 3 and 14, fall inside a block, so update
  // has to carry the unfinished bytes over.
  pieces.update(std::span(long_input).first(3));
  pieces.update(std::span(long_input).subspan(3, 11));
  pieces.update(std::span(long_input).subspan(14));
  EXPECT_EQ(pieces.finish(), fingerprint_of(long_input));
}

TEST(CacheFingerprint, StreamDictionariesAreKeyedByTheirSourceText) {
  const std::string a = "<< /N 3 /Length 3 >>\nstream\nabc\nendstream";
  const std::string b = "<< /N 3 /Length 3 >>\nstream\nxyz\nendstream";
  const std::string spaced = "<< /N 3  /Length 3 >>\nstream\nabc\nendstream";
  EXPECT_EQ(stream_dict_fingerprint(stream_of(a)), stream_dict_fingerprint(stream_of(b))) << "data take no part";
  // One more space between the entries is enough for another key, though the parsed values are
  // equal.
  EXPECT_NE(stream_dict_fingerprint(stream_of(a)), stream_dict_fingerprint(stream_of(spaced)));
  // The key is the length of the dictionary text, 20 here, as a 64-bit number and then the text.
  // Without a dictionary that leaves a length of 0, which is the eight zero bytes expected below.
  Fingerprinter manual;
  const std::string_view dict_text = "<< /N 3 /Length 3 >>";
  manual.update_u64(dict_text.size());
  manual.update(bytes(dict_text));
  EXPECT_EQ(stream_dict_fingerprint(stream_of(a)), manual.finish());
  EXPECT_EQ(font_cache_key(nullptr), fingerprint_of(std::vector<std::uint8_t>(8, 0))) << "no dictionary: empty text";
}

TEST(CacheFingerprint, SoftMaskKeysUseGroupAndMatrixOnly) {
  SoftMask a;
  a.group_id = {12, 0};
  a.ctm = {2, 0, 0, 2, 10, 20};
  SoftMask b;
  b.group_id = {12, 0};
  b.ctm = a.ctm;
  // Kind and backdrop now differ from those of a, yet the keys must stay equal.
  b.kind = SoftMaskKind::Alpha;
  b.backdrop.alpha = 0.5F;
  EXPECT_EQ(render_cache_key(a), render_cache_key(b));
  b.ctm[1] = -0.0;
  EXPECT_NE(render_cache_key(a), render_cache_key(b)) << "0 and -0 differ in their bits";
  // The matrix is put back first, so that the second number of group_id is the only difference
  // that can change the key.
  b.ctm = a.ctm;
  b.group_id = {12, 1};
  EXPECT_NE(render_cache_key(a), render_cache_key(b));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
