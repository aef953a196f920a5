// The public contract of lib/filters: names, error texts, the chain, and every
// step observed through `filters_decode`.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "quirelet/filters/filters.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::filters {
namespace {

using fixtures::Bytes;
using fixtures::spec;
using fixtures::to_bytes;
using Id = FilterKind::Id;

// 1073741824 bytes, far above what the tests that rely on this default decode to, so LimitExceeded
// shows up only where a test passes a limit of its own.
constexpr std::uint64_t kBig = 1ull << 30;

// The initializer list lets a test write its chain in place; the named vector holds the copies
// until filters_decode has returned.
std::expected<Bytes, FilterError> decode(std::initializer_list<FilterSpec> chain, std::span<const std::uint8_t> input,
                                         std::uint64_t limit = kBig) {
  const std::vector<FilterSpec> steps(chain);
  return filters_decode(steps, input, limit);
}
// Strings and literals come here, while Bytes pick the overload above, because a vector of
// std::uint8_t does not convert to a string_view.
std::expected<Bytes, FilterError> decode(std::initializer_list<FilterSpec> chain, std::string_view input,
                                         std::uint64_t limit = kBig) {
  return decode(chain, testing::bytes(input), limit);
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(FiltersKind, FromNameFollowsTheTable) {
  struct Case {
    std::string_view input;
    Id id;
    std::string_view other;  // for Other
  };
  // In the last row 0xFF is not valid UTF-8 and must come back as EF BF BD, the encoding of
  // U+FFFD, so a name that is stored can be printed as text.
  const Case cases[] = {
      {"FlateDecode", Id::FlateDecode, ""},
      {"Fl", Id::FlateDecode, ""},
      {"/Fl", Id::FlateDecode, ""},
      {"/FlateDecode", Id::FlateDecode, ""},
      {"LZWDecode", Id::LZWDecode, ""},
      {"LZW", Id::LZWDecode, ""},
      {"ASCIIHexDecode", Id::ASCIIHexDecode, ""},
      {"AHx", Id::ASCIIHexDecode, ""},
      {"ASCII85Decode", Id::ASCII85Decode, ""},
      {"A85", Id::ASCII85Decode, ""},
      {"RunLengthDecode", Id::RunLengthDecode, ""},
      {"RL", Id::RunLengthDecode, ""},
      {"DCTDecode", Id::DCTDecode, ""},
      {"DCT", Id::DCTDecode, ""},
      {"JPXDecode", Id::JPXDecode, ""},
      {"JBIG2Decode", Id::JBIG2Decode, ""},
      {"CCITTFaxDecode", Id::CCITTFaxDecode, ""},
      {"CCF", Id::CCITTFaxDecode, ""},
      {"Crypt", Id::Crypt, ""},
      {"/Crypt", Id::Crypt, ""},
      // Exact and case-sensitive; only one slash is removed; no abbreviation for JPX etc.
      {"flatedecode", Id::Other, "flatedecode"},
      {"FL", Id::Other, "FL"},
      {"Fl ", Id::Other, "Fl "},
      {"//Fl", Id::Other, "/Fl"},
      {"JPX", Id::Other, "JPX"},
      {"JBIG2", Id::Other, "JBIG2"},
      {"Foo", Id::Other, "Foo"},
      {"/Foo", Id::Other, "Foo"},
      {"", Id::Other, ""},
      {"/", Id::Other, ""},
      {"Bad\xFFName", Id::Other, "Bad\xEF\xBF\xBDName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const FilterKind from_text = FilterKind::from_name(c.input);
    const FilterKind from_bytes = FilterKind::from_name(testing::bytes(c.input));
    // The text and byte overloads must agree on every name, including the one with the invalid
    // byte.
    EXPECT_EQ(from_text, from_bytes);
    EXPECT_EQ(from_text.id, c.id);
    // Known names have "" in the table, so this also checks that they leave other_name empty.
    EXPECT_EQ(from_text.other_name, c.other);
  }
}

// An abbreviation reports its full name, and an unknown name comes back without its slash. A
// filter can be known and still not decodable: DCT, JPX, JBIG2, CCITTFax and Crypt have their own
// ids, but filters_decode refuses them.
TEST(FiltersKind, NameIsCanonicalOrAsRead) {
  struct Case {
    std::string_view input, name;
    bool decodable;
  };
  const Case cases[] = {
      {"Fl", "FlateDecode", true},
      {"LZW", "LZWDecode", true},
      {"AHx", "ASCIIHexDecode", true},
      {"A85", "ASCII85Decode", true},
      {"RL", "RunLengthDecode", true},
      {"DCT", "DCTDecode", false},
      {"JPXDecode", "JPXDecode", false},
      {"JBIG2Decode", "JBIG2Decode", false},
      {"CCF", "CCITTFaxDecode", false},
      {"Crypt", "Crypt", false},
      {"/Foo", "Foo", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const FilterKind kind = FilterKind::from_name(c.input);
    EXPECT_EQ(kind.name(), c.name);
    EXPECT_EQ(kind.decodable(), c.decodable);
  }
}

TEST(FiltersError, Texts) {
  EXPECT_EQ(FilterError::limit_exceeded(100).describe(), "decoded output exceeds the limit of 100 bytes");
  EXPECT_EQ(FilterError::limit_exceeded(0).describe(), "decoded output exceeds the limit of 0 bytes");
  EXPECT_EQ(FilterError::limit_exceeded(1073741824).describe(), "decoded output exceeds the limit of 1073741824 bytes");
  // The largest 64-bit value must print in full as an unsigned number; a signed conversion would
  // show -1.
  EXPECT_EQ(FilterError::limit_exceeded(UINT64_MAX).describe(),
            "decoded output exceeds the limit of 18446744073709551615 bytes");
  EXPECT_EQ(FilterError::unsupported("DCTDecode").describe(), "unsupported filter: DCTDecode");
  // An empty name leaves the prefix with its trailing space, which the chain test below expects as
  // well.
  EXPECT_EQ(FilterError::unsupported("").describe(), "unsupported filter: ");
}

// ---------------------------------------------------------------------------------------------
// The chain

TEST(FiltersDecode, UnsupportedFiltersFailBeforeAnythingRuns) {
  // Data that would pass the limit if the Flate step ran: the Unsupported error must win.
  const Bytes zeros(5000, 0);
  const Bytes compressed = fixtures::zlib_compress(zeros);
  struct Case {
    std::string_view label;
    std::vector<FilterSpec> chain;
    std::string text;
  };
  // The unsupported step stands alone, first, last or between others, since the whole chain has to
  // be checked before its first step runs. The text carries the full name even when the chain used
  // an abbreviation such as CCF.
  const Case cases[] = {
      {"flate then DCT", {spec("FlateDecode"), spec("DCTDecode")}, "unsupported filter: DCTDecode"},
      {"lone DCT abbreviation", {spec("DCT")}, "unsupported filter: DCTDecode"},
      {"JPX", {spec("JPXDecode")}, "unsupported filter: JPXDecode"},
      {"JBIG2", {spec("JBIG2Decode")}, "unsupported filter: JBIG2Decode"},
      {"CCF abbreviation", {spec("Fl"), spec("CCF")}, "unsupported filter: CCITTFaxDecode"},
      {"Crypt", {spec("Crypt"), spec("Fl")}, "unsupported filter: Crypt"},
      {"unknown name", {spec("Foo")}, "unsupported filter: Foo"},
      {"unknown name with slash", {spec("/Foo")}, "unsupported filter: Foo"},
      {"empty name", {spec("")}, "unsupported filter: "},
      {"first unsupported wins", {spec("Fl"), spec("Foo"), spec("DCT")}, "unsupported filter: Foo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = filters_decode(c.chain, compressed, 100);
    ASSERT_FALSE(result.has_value());
    // With a limit of 100 and 5000 zeros in the data, a Flate step that ran too soon would give
    // LimitExceeded here instead.
    EXPECT_EQ(result.error().kind, FilterError::Kind::Unsupported);
    EXPECT_EQ(result.error().describe(), c.text);
  }
}

TEST(FiltersDecode, SlashNameIsAccepted) {
  const auto result = decode({spec("/Fl")}, fixtures::zlib_compress("hello"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::text_of(*result), "hello");
}

TEST(FiltersDecode, EmptyInputGivesEmptyResultThroughEverySupportedStep) {
  DecodeParams png;
  png.predictor = 12;
  png.columns = 4;
  DecodeParams tiff;
  tiff.predictor = 2;
  for (std::string_view name : {"FlateDecode", "LZWDecode", "ASCIIHexDecode", "ASCII85Decode", "RunLengthDecode"}) {
    // Five filters with three parameter sets make 15 combinations. The predictor sets matter for
    // Flate and LZW only, and with no bytes a predictor has no row to work on.
    for (const DecodeParams& params : {DecodeParams{}, png, tiff}) {
      SCOPED_TRACE(std::string(name) + " predictor " + std::to_string(params.predictor));
      const auto result = decode({spec(name, params)}, std::string_view());
      ASSERT_TRUE(result.has_value());
      EXPECT_TRUE(result->empty());
      // The limit is inclusive, so zero bytes of output fit a limit of 0.
      const auto zero_limit = decode({spec(name, params)}, std::string_view(), 0);
      ASSERT_TRUE(zero_limit.has_value());
      EXPECT_TRUE(zero_limit->empty());
    }
  }
}

// Input for each decodable filter that decodes to exactly `n` bytes.
Bytes encode_for(std::string_view filter, const Bytes& plain) {
  if (filter == "FlateDecode") return fixtures::zlib_compress(plain);
  if (filter == "LZWDecode") return fixtures::lzw_encode(plain, true);
  if (filter == "ASCIIHexDecode") {
    std::string hex;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // High digit first, so 0x4B becomes "4B".
    for (const std::uint8_t b : plain) {
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    return to_bytes(hex + ">");
  }
  if (filter == "ASCII85Decode") {
    // Only 'z' groups and "!!!!!" groups of zero bytes: enough for the limit test.
    std::string text = "<~";
    // Only the size of `plain` counts here, not its bytes. Four zero bytes become one "z", so 5001
    // bytes give 1250 of them and leave a remainder of 1.
    for (std::size_t i = 0; i + 4 <= plain.size(); i += 4) text += "z";
    for (std::size_t i = 0; i < plain.size() % 4; ++i) text += "!";
    // A partial group of r bytes takes r + 1 digits, so a remainder of 1 becomes "!!". Without the
    // extra digit the last byte would be lost. With no remainder nothing is added.
    if (plain.size() % 4 != 0) text += "!";
    return to_bytes(text + "~>");
  }
  // RunLengthDecode: literal runs of up to 128 bytes.
  Bytes out;
  for (std::size_t i = 0; i < plain.size(); i += 128) {
    const std::size_t n = std::min<std::size_t>(128, plain.size() - i);
    // The length byte is one less than the run: 5000 bytes give 39 runs of 128, each with length
    // byte 127, then a run of 8 with length byte 7.
    out.push_back(static_cast<std::uint8_t>(n - 1));
    out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(i),
               plain.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  // The end marker is written for empty input too, which then encodes to this single byte.
  out.push_back(128);
  return out;
}

// For each step and limit n, output of exactly n bytes must pass and n + 1 bytes must fail. Limit
// 0 makes the first case empty and the second a single byte, which catches a step that tests the
// limit after writing or not at all.
TEST(FiltersDecode, LimitIsInclusiveForEveryStep) {
  for (std::string_view name : {"FlateDecode", "LZWDecode", "ASCIIHexDecode", "ASCII85Decode", "RunLengthDecode"}) {
    for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{100}, std::uint64_t{5000}}) {
      SCOPED_TRACE(std::string(name) + " limit " + std::to_string(limit));
      // Round brackets make this `limit` zero bytes; braces would build a list of two bytes.
      const Bytes exact(limit, 0);
      const auto ok = decode({spec(name)}, encode_for(name, exact), limit);
      ASSERT_TRUE(ok.has_value());
      EXPECT_EQ(*ok, exact);

      const Bytes over(limit + 1, 0);
      const auto failed = decode({spec(name)}, encode_for(name, over), limit);
      ASSERT_FALSE(failed.has_value());
      EXPECT_EQ(failed.error().kind, FilterError::Kind::LimitExceeded);
      // The error has to carry the limit the caller passed, not the size reached or a capacity.
      EXPECT_EQ(failed.error().limit, limit);
      EXPECT_EQ(failed.error().describe(), "decoded output exceeds the limit of " + std::to_string(limit) + " bytes");
    }
  }
}

TEST(FiltersDecode, LimitOfHundredBytes) {
  const std::string hundred = fixtures::content_stream_text(100);
  const auto ok = decode({spec("FlateDecode")}, fixtures::zlib_compress(hundred), 100);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(testing::text_of(*ok), hundred);

  // One byte more of text under the same limit turns success into an error; no shortened output
  // comes back.
  const auto failed = decode({spec("FlateDecode")}, fixtures::zlib_compress(fixtures::content_stream_text(101)), 100);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().describe(), "decoded output exceeds the limit of 100 bytes");
}

TEST(FiltersDecode, LargeFlateOutputAroundTheLimit) {
  // Growth from 4096 bytes in several rounds up to exactly the limit, and one byte past it.
  const std::string text = fixtures::content_stream_text(3'000'000);
  const Bytes compressed = fixtures::zlib_compress(text);
  const auto exact = decode({spec("Fl")}, compressed, text.size());
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(testing::text_of(*exact), text);
  // The last byte alone crosses the limit here, after the buffer has already grown several times.
  const auto failed = decode({spec("Fl")}, compressed, text.size() - 1);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().limit, text.size() - 1);
  // The largest limit a caller can pass must neither overflow the size arithmetic nor be reserved
  // up front.
  const auto unlimited = decode({spec("Fl")}, compressed, UINT64_MAX);
  ASSERT_TRUE(unlimited.has_value());
  EXPECT_EQ(unlimited->size(), text.size());
}

TEST(FiltersDecode, LimitAppliesToEveryStepSeparately) {
  // RunLength expands to 200 hex digits, which ASCIIHex turns into 100 bytes: the first step
  // passes a limit of 150 although the final result would fit.
  const Bytes rl = {static_cast<std::uint8_t>(257 - 100), '4', static_cast<std::uint8_t>(257 - 100), '1', 0x80};
  // A length byte of 157 repeats its byte 257 - 157 = 100 times, so RunLength yields 100 times '4'
  // and 100 times '1', exactly the limit of 200.
  const auto ok = decode({spec("RL"), spec("AHx")}, rl, 200);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->size(), 100u);
  EXPECT_EQ((*ok)[0], 0x44);
  // Digits 0 to 99 are all '4' and pair up into bytes 0 to 49, so the change to 0x11 falls between
  // bytes 49 and 50.
  EXPECT_EQ((*ok)[49], 0x44);
  EXPECT_EQ((*ok)[50], 0x11);
  const auto failed = decode({spec("RL"), spec("AHx")}, rl, 150);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().describe(), "decoded output exceeds the limit of 150 bytes");
}

TEST(FiltersDecode, StoppedStepPassesItsBytesOn) {
  // ASCIIHex stops at 'x' and hands "AB" hex digits... to RunLength: 0x01 'A' 'B'.
  const auto result = decode({spec("AHx"), spec("RL")}, "014142xyz");
  ASSERT_TRUE(result.has_value());
  // RunLength gets no 128 marker here: its data ends after the run, which counts as a normal end.
  EXPECT_EQ(testing::text_of(*result), "AB");
}

TEST(FiltersDecode, CommonChains) {
  const std::string text = fixtures::content_stream_text(20000);
  const Bytes compressed = fixtures::zlib_compress(text);
  // ASCIIHex around Flate.
  std::string hex;
  for (const std::uint8_t b : compressed) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
    if (hex.size() % 64 == 0) hex += "\n";
  }
  hex += ">";
  // The chain is listed in decoding order, outermost coding first: the hex digits are undone
  // before the Flate data inside them can be read.
  const auto from_hex = decode({spec("AHx"), spec("Fl")}, hex);
  ASSERT_TRUE(from_hex.has_value());
  EXPECT_EQ(testing::text_of(*from_hex), text);
  // LZW with the predictor, after RunLength.
  const Bytes lzw = fixtures::lzw_encode(testing::bytes(text), true);
  // The data was coded with early change and spec("LZW") sets no parameters, so the default
  // early_change has to mean early for the text to come back.
  const auto from_lzw = decode({spec("RL"), spec("LZW")}, encode_for("RunLengthDecode", lzw));
  ASSERT_TRUE(from_lzw.has_value());
  EXPECT_EQ(testing::text_of(*from_lzw), text);
}

// No step runs for an empty chain, so no step can test the limit; filters_decode itself must do
// it, again inclusively: 3 bytes pass and 4 fail.
TEST(FiltersDecode, EmptyChainCopiesUnderTheLimit) {
  const auto ok = filters_decode({}, testing::bytes("abc"), 3);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(testing::text_of(*ok), "abc");
  const auto failed = filters_decode({}, testing::bytes("abcd"), 3);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().describe(), "decoded output exceeds the limit of 3 bytes");
}

// ---------------------------------------------------------------------------------------------
// FlateDecode

TEST(FiltersFlateDecode, TolerantCases) {
  const std::string text = fixtures::content_stream_text(10000);
  const Bytes good = fixtures::zlib_compress(text);

  Bytes bad_adler = good;
  bad_adler.back() ^= 0xFF;
  // The Adler-32 is the last four bytes. Two of them are changed here, the last and the second,
  // while the deflate data before them stays whole.
  bad_adler[bad_adler.size() - 3] ^= 0x55;

  // Drops exactly the four checksum bytes, so the deflate data still ends with its final block.
  Bytes no_trailer(good.begin(), good.end() - 4);
  Bytes trailing_garbage = good;
  for (char c : std::string_view("garbage after the stream")) trailing_garbage.push_back(static_cast<std::uint8_t>(c));

  const Bytes raw = fixtures::raw_deflate(text);
  Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));

  Bytes preset_dictionary = good;
  // CMF 0x78, FLG with FDICT: 0x78 0xBB satisfies the check (0x78BB % 31 == 0).
  preset_dictionary[0] = 0x78;
  // 0xBB has the FDICT bit 0x20 set, and 0x78BB is 30907 = 31 * 997, so the header is valid and
  // asks for a dictionary that the decoder has not been given.
  preset_dictionary[1] = 0xBB;
  // Guards the test data: with a failing header check this case would no longer be about the
  // dictionary.
  ASSERT_EQ((0x78 * 256 + 0xBB) % 31, 0);

  // A first byte that breaks the header check: the data is tried as raw deflate and fails.
  Bytes corrupt_body = good;
  // The two header bytes stay as they are. The body then opens with 0xFF, whose block type bits
  // are 11, a type deflate reserves, so inflating fails before it has any output.
  for (std::size_t i = 2; i < 12 && i < corrupt_body.size(); ++i) corrupt_body[i] = 0xFF;

  struct Case {
    std::string_view label;
    // Points at the buffers above, which live longer than this table.
    const Bytes* input;
    bool whole;  // decodes to the whole text; otherwise to a proper prefix
    // Read only when `whole` is false.
    bool empty;
  };
  const Case cases[] = {
      {"wrong Adler-32", &bad_adler, true, false},
      {"no Adler-32 at all", &no_trailer, true, false},
      {"bytes after the stream", &trailing_garbage, true, false},
      {"raw deflate without header", &raw, true, false},
      {"cut in the middle", &truncated, false, false},
      {"preset dictionary", &preset_dictionary, false, true},
      {"invalid deflate data", &corrupt_body, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = decode({spec("FlateDecode")}, *c.input);
    // Damaged input is not an error for the caller: each case returns a value, and only the amount
    // of output differs.
    ASSERT_TRUE(result.has_value());
    if (c.whole) {
      EXPECT_EQ(testing::text_of(*result), text);
    } else if (c.empty) {
      EXPECT_TRUE(result->empty());
    } else {
      EXPECT_FALSE(result->empty());
      EXPECT_LT(result->size(), text.size());
      // The bytes decoded before the cut must be right, not merely fewer; the two checks above
      // rule out an empty and a complete result, either of which would make this comparison say
      // little.
      EXPECT_EQ(testing::text_of(*result), text.substr(0, result->size()));
    }
  }
}

TEST(FiltersFlateDecode, RawDeflateThatLooksLikeAZlibHeader) {
  // 78 01 is a valid zlib header, but the data is raw deflate: a stored block "A" (the
  // 78 is BFINAL 0, BTYPE 00; 01 00 FE FF is LEN 1 / NLEN), then a final stored block "B".
  // After the header, 00 FE FF 41 01 ... is a bad stored block with no output: so the whole
  // data is inflated again, and that attempt finishes.
  const Bytes looks_like_zlib = {0x78, 0x01, 0x00, 0xFE, 0xFF, 'A', 0x01, 0x01, 0x00, 0xFE, 0xFF, 'B'};
  const auto result = decode({spec("Fl")}, looks_like_zlib);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::text_of(*result), "AB");

  // The second attempt does not finish (the data is cut): the empty first outcome stands.
  const Bytes cut(looks_like_zlib.begin(), looks_like_zlib.begin() + 6);
  // Six bytes hold the whole stored block "A" but not the final block after it.
  const auto cut_result = decode({spec("Fl")}, cut);
  ASSERT_TRUE(cut_result.has_value());
  // The second attempt had already produced "A" by then; it is dropped, because only an attempt
  // that finishes may replace the first outcome.
  EXPECT_TRUE(cut_result->empty());

  // The second attempt would pass the limit: also ignored, the first outcome stands.
  const auto limited = decode({spec("Fl")}, looks_like_zlib, 1);
  // Unlike a limit passed in the first attempt, which the next test covers, this one does not turn
  // into an error.
  ASSERT_TRUE(limited.has_value());
  EXPECT_TRUE(limited->empty());
  // "AB" is two bytes, so a limit of 2 is the smallest that lets the second attempt win.
  const auto roomy = decode({spec("Fl")}, looks_like_zlib, 2);
  ASSERT_TRUE(roomy.has_value());
  EXPECT_EQ(testing::text_of(*roomy), "AB");
}

// The zlib header is valid and the output crosses the limit by one byte, so the step must fail at
// once and not go on to try the data as raw deflate.
TEST(FiltersFlateDecode, LimitInFirstAttemptEndsTheStep) {
  const Bytes compressed = fixtures::zlib_compress(Bytes(1000, 'x'));
  const auto result = decode({spec("Fl")}, compressed, 999);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().limit, 999u);
}

TEST(FiltersFlateEncode, ProducesAZlibStreamAtLevelSix) {
  const std::string text = fixtures::content_stream_text(100000);
  std::vector<std::string> inputs = {"", "a", text};
  // Incompressible data: the first buffer (half the input plus 64 bytes) must grow.
  std::string noise;
  std::uint32_t state = 7;
  for (int i = 0; i < 300000; ++i) {
    // A linear congruential generator modulo 2^32 with a fixed seed, so each run sees the same
    // bytes. The top byte is used because the low bits of such a generator repeat after short
    // periods.
    state = state * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(state >> 24));
  }
  inputs.push_back(noise);
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.size());
    const Bytes encoded = filters_flate_encode(testing::bytes(input));
    // Two header bytes and four of Adler-32 are the least a zlib stream can have. The assertion
    // also has to come before the indexing below.
    ASSERT_GE(encoded.size(), 6u);
    EXPECT_EQ(encoded[0], 0x78);
    EXPECT_EQ(encoded[1], 0x9C);  // FLEVEL 2: the default level 6
    // Compares the complete stream with the fixture's level 6 output, so a change of level or
    // strategy shows even where the data would still decode.
    EXPECT_EQ(encoded, fixtures::zlib_compress(input, 6));
    // zlib itself accepts it, Adler-32 included.
    Bytes plain(input.size() + 1);
    // uncompress reads the buffer size from this variable and writes the real length back. The
    // buffer is one byte larger than the input, so output that is too long by a byte shows as a
    // wrong size, and the empty input still has a buffer to point at.
    uLongf plain_size = static_cast<uLongf>(plain.size());
    ASSERT_EQ(uncompress(plain.data(), &plain_size, encoded.data(), static_cast<uLong>(encoded.size())), Z_OK);
    EXPECT_EQ(plain_size, input.size());
    const auto decoded = decode({spec("FlateDecode")}, encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(testing::text_of(*decoded), input);
  }
}

// ---------------------------------------------------------------------------------------------
// ASCIIHexDecode, ASCII85Decode, RunLengthDecode

struct TextCase {
  std::string_view label;
  std::string_view input;
  std::string_view output;
};

// Expects success for malformed input too: a bad byte ends the step but keeps the output so far,
// so only the output tells the cases apart.
void check_text_cases(std::string_view filter, std::span<const TextCase> cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(filter) + ": " + std::string(c.label));
    const auto result = decode({spec(filter)}, c.input);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(testing::text_of(*result), c.output);
  }
}

// An unpaired digit is completed with 0 at the end marker or the end of the data, so "414" gives
// 0x41 0x40, or "A@". When a bad byte stops the step the digit is dropped: "61627x" gives "ab"
// without 0x70.
TEST(FiltersASCIIHexDecode, Cases) {
  using namespace std::string_view_literals;
  // Some literals are split on purpose. "\0" followed directly by "43" would be read as the octal
  // escape \043, and "\x0b" would take the digits 42 into its hex escape. The sv suffix keeps the
  // NUL and what follows it, which a plain C string would cut off.
  const TextCase cases[] = {
      {"unpaired last digit", "61 62 6>", "ab\x60"},
      {"bad byte stops, keeps output", "6162xyz", "ab"},
      {"bad byte drops unpaired digit", "61627xyz", "ab"},
      {"both cases", "4a4B", "JK"},
      {"white space everywhere",
       "\t4\n1\r\f4 2\0"sv
       "43",
       "ABC"},
      {"vertical tab is not white space",
       "41\x0b"
       "42",
       "A"},
      {"end marker", "41>42", "A"},
      {"end of data without marker", "414", "A@"},
      {"only end marker", ">", ""},
      {"no digits", "   ", ""},
  };
  check_text_cases("ASCIIHexDecode", cases);
}

// Five digits give four bytes, and a final group of n digits gives n - 1: "Bla" becomes "is", "!!"
// a single zero byte, and one digit alone nothing. That is why "<~" and "<" come out empty: '<' is
// then a lone digit.
TEST(FiltersASCII85Decode, Cases) {
  using namespace std::string_view_literals;
  // Digits are worth their character code minus 33, from '!' = 0 to 'u' = 84, so 'v' is the first
  // character past the range. "s8W-!" adds up to 4294967295, the largest 32-bit value; its last
  // digit raised by one gives 2^32 and stops the step.
  const TextCase cases[] = {
      {"z", "z~>", "\0\0\0\0"sv},
      {"two digits", "!!~>", "\0"sv},
      {"one digit is dropped", "!~>", ""},
      {"with prefix", "<~87cURD_*#4DfTZ)+T~>", "Hello, World!"},
      {"without prefix", "87cURD_*#4DfTZ)+T~>", "Hello, World!"},
      {"leading white space before prefix", " \r\n<~87cURD_*#4DfTZ)+T~>", "Hello, World!"},
      {"white space inside groups", "87c UR\nD_*#4 DfT\tZ)+T", "Hello, World!"},
      {"no end marker", "9jqo^Bla", "Man is"},
      {"tilde without >", "9jqo^Bla~", "Man is"},
      {"after ~ nothing is read", "9jqo^~Bla", "Man "},
      {"largest group", "s8W-!", "\xFF\xFF\xFF\xFF"},
      {"group value 2^32 stops", "9jqo^s8W-\"", "Man "},
      {"z then text", "s8W-!z@:E^~>", "\xFF\xFF\xFF\xFF\0\0\0\0abc"sv},
      {"z inside a group stops", "9jqo^Bz", "Man "},
      {"bad byte stops", "9jqo^{Bla", "Man "},
      {"v stops", "9jqo^v", "Man "},
      {"final partial group too large", "9jqo^uu~>", "Man "},
      {"half prefix is data", "<~", ""},
      {"a lone < is a digit", "<", ""},
      {"empty", "", ""},
  };
  check_text_cases("ASCII85Decode", cases);
}

TEST(FiltersRunLengthDecode, Cases) {
  using namespace std::string_literals;
  struct Case {
    std::string_view label;
    // Inputs hold NUL bytes, and some are put together at run time, so they are owned strings with
    // the s suffix rather than views or plain C strings.
    std::string input;
    std::string output;
  };
  // Repeat counts are 257 minus the length byte: 0xFE gives 3, 0x81 gives 128 and 0xFF gives 2.
  // Literal runs copy one byte more than their length byte, so 0x7F copies 128. "\x02" stands
  // apart from "abc" because those letters are hex digits and would join the escape.
  const Case cases[] = {
      {"literal then end",
       "\x02"
       "abc\x80",
       "abc"},
      {"repeat", "\xFEx", "xxx"},
      {"literal cut off",
       "\x05"
       "a",
       "a"},
      {"repeat without its byte", "\xFE", ""},
      {"repeat 128 times", "\x81z", std::string(128, 'z')},
      {"literal of 128", "\x7F" + std::string(128, 'k').append("\x80"), std::string(128, 'k')},
      {"end marker stops reading",
       "\x00"
       "a\x80\x00"
       "b"s,
       "a"},
      {"end of data without marker",
       "\x00"
       "a\xFF"
       "b"s,
       "abb"},
      {"zero-length literal cut", "\x00"s, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = decode({spec("RunLengthDecode")}, c.input);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(testing::text_of(*result), c.output);
  }
}

// ---------------------------------------------------------------------------------------------
// LZWDecode

TEST(FiltersLZWDecode, SpecificationExample) {
  // Code 258 follows 45 while 258 is still the next free entry, so it spells "--" and is added in
  // the same step. The second 258 adds 259 as "---", which the later 259 writes. The pieces are
  // "-", "--", "--", "A", "---" and "B". Eight codes of 9 bits fill exactly 9 bytes.
  const Bytes codes =
      fixtures::pack_codes({{256, 9}, {45, 9}, {258, 9}, {258, 9}, {65, 9}, {259, 9}, {66, 9}, {257, 9}});
  const auto result = decode({spec("LZWDecode")}, codes);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::text_of(*result), "-----A---B");
  // The same bytes with the example's usual encoding.
  EXPECT_EQ(codes, (Bytes{0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01}));
}

// Codes that cannot be right end the step with the output so far and no error. The table is ready
// before any code is read, so a missing clear code does no harm.
TEST(FiltersLZWDecode, DamagedCodes) {
  struct Case {
    std::string_view label;
    Bytes input;
    std::string_view output;
  };
  // After 65 and 66 the next free entry is 259, so 261 is out of reach. After 65 alone it is 258,
  // and that code spells "AA", the previous string plus its own first byte. After a clear, 258 is
  // free again: following 67 it gives "CC", where a table that was not reset would give "AB". Two
  // codes use 18 of the 24 bits in three bytes, and the 6 left are too few for a code.
  const Case cases[] = {
      {"no clear code first", fixtures::pack_codes({{65, 9}, {66, 9}, {257, 9}}), "AB"},
      {"first code above 255 stops", fixtures::pack_codes({{258, 9}, {65, 9}}), ""},
      {"code after clear above 255 stops", fixtures::pack_codes({{65, 9}, {256, 9}, {300, 9}}), "A"},
      {"code above next free entry stops", fixtures::pack_codes({{65, 9}, {66, 9}, {261, 9}, {67, 9}}), "AB"},
      {"code equal to next free entry", fixtures::pack_codes({{65, 9}, {258, 9}, {257, 9}}), "AAA"},
      {"end code mid-way", fixtures::pack_codes({{65, 9}, {257, 9}, {66, 9}}), "A"},
      {"too few bits left", fixtures::pack_codes({{65, 9}, {66, 9}}), "AB"},
      {"end code right after clear", fixtures::pack_codes({{256, 9}, {257, 9}}), ""},
      {"clear resets the table", fixtures::pack_codes({{65, 9}, {66, 9}, {256, 9}, {67, 9}, {258, 9}}), "ABCCC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = decode({spec("LZW")}, c.input);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(testing::text_of(*result), c.output);
  }
}

TEST(FiltersLZWDecode, CodeWidthGrowsEarlyOrLate) {
  // Distinct pairs fill the table quickly: data long enough to reach 12-bit codes and
  // several table resets.
  std::string text;
  std::uint32_t state = 99;
  for (int i = 0; i < 200000; ++i) {
    // A fixed seed keeps the text the same in each run. The value is taken from bit 16 up, as the
    // low bits of this generator repeat quickly.
    state = state * 1103515245u + 12345u;
    text.push_back(static_cast<char>('a' + (state >> 16) % 23));
  }
  text += std::string(5000, 'q');  // long runs: the code == next case, many times
  text += fixtures::content_stream_text(50000);
  for (const bool early : {true, false}) {
    SCOPED_TRACE(early ? "early change 1" : "early change 0");
    DecodeParams params;
    // The decoder picks the width from table size plus early change, so 10-bit codes start once
    // the table holds 511 entries with early change and 512 without.
    params.early_change = early ? 1 : 0;
    const Bytes encoded = fixtures::lzw_encode(testing::bytes(text), early);
    const auto same = decode({spec("LZW", params)}, encoded);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(testing::text_of(*same), text);
    // Decoded with the other setting, the code widths disagree at the first change.
    DecodeParams other;
    other.early_change = early ? 0 : 1;
    const auto mismatched = decode({spec("LZW", other)}, encoded);
    // Reading with the wrong widths gives wrong codes but still a value: a bad code only stops the
    // step, and the default limit is far away.
    ASSERT_TRUE(mismatched.has_value());
    EXPECT_NE(testing::text_of(*mismatched), text);
  }
  // Any non-zero early_change means early.
  DecodeParams odd;
  odd.early_change = -7;
  const Bytes encoded = fixtures::lzw_encode(testing::bytes(text), true);
  const auto result = decode({spec("LZW", odd)}, encoded);
  // decode_lzw compares the parameter with 0, so a negative value must decode like 1.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(testing::text_of(*result), text);
}

// ---------------------------------------------------------------------------------------------
// Predictors

DecodeParams predictor_params(std::int64_t predictor, std::int64_t colors, std::int64_t bpc, std::int64_t columns) {
  // All four arguments have the same type, so the compiler does not notice a swapped pair: the
  // order is predictor, colors, bits per component, columns. Fields not set here, early_change
  // among them, keep their defaults.
  DecodeParams p;
  p.predictor = predictor;
  p.colors = colors;
  p.bits_per_component = bpc;
  p.columns = columns;
  return p;
}

TEST(FiltersPredictor, PngUpRowsAndTypeFiveEnds) {
  const Bytes rows = {2, 1,  2,  3,  4,    //
                      2, 10, 20, 30, 250,  //
                      2, 1,  1,  1,  10,   //
                      5, 9,  9,  9,  9,    //
                      2, 1,  1,  1,  1};
  // The first row has zeros above it and stays 1 2 3 4. The second adds to it, and in the third
  // 254 + 10 = 264 wraps to 8. The type byte 5 ends the decoding, so the valid row after it is not
  // read either.
  const auto result = decode({spec("FlateDecode", predictor_params(12, 1, 8, 4))}, fixtures::zlib_compress(rows));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, (Bytes{1, 2, 3, 4, 11, 22, 33, 254, 12, 23, 34, 8}));
}

TEST(FiltersPredictor, PngRoundTripEveryType) {
  // Every value 10-15 means the same: each row carries its own type.
  std::string raw = fixtures::content_stream_text(3000);
  struct Case {
    std::int64_t predictor, colors, bpc, columns;
  };
  // The cases cover pixels narrower than a byte, 16-bit samples, and rows of a single pixel: 255
  // colors of 16 bits make both the pixel and the row 510 bytes, so no byte there has a left
  // neighbour.
  const Case cases[] = {{10, 1, 8, 7},  {11, 3, 8, 10}, {12, 4, 8, 33},   {13, 2, 16, 9},
                        {14, 1, 1, 50}, {15, 3, 4, 5},  {12, 255, 16, 1}, {15, 1, 8, 1}};
  const std::uint8_t types[] = {0, 1, 2, 3, 4, 4, 3, 2, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.predictor * 1000 + c.colors);
    // Rounded up to whole bytes, and so at least 1: 3 colors of 4 bits give 12 bits, or 2 bytes,
    // and 1 color of 1 bit gives 1 byte.
    const std::size_t bpp = static_cast<std::size_t>((c.colors * c.bpc + 7) / 8);
    // The rounding is done once for the whole row, as pixels are packed without gaps: 5 columns of
    // 12 bits take 60 bits, or 8 bytes, not 5 * 2 = 10.
    const std::size_t row_length = static_cast<std::size_t>((c.colors * c.bpc * c.columns + 7) / 8);
    // The last row is shorter when raw.size() is not a multiple of the row length.
    const Bytes encoded = fixtures::png_encode(testing::bytes(raw), row_length, bpp, types);
    const auto flate = decode({spec("Fl", predictor_params(c.predictor, c.colors, c.bpc, c.columns))},
                              fixtures::zlib_compress(encoded));
    ASSERT_TRUE(flate.has_value());
    EXPECT_EQ(testing::text_of(*flate), raw);
    // The same rows through LZW, since both filters hand their output to the predictor.
    const auto lzw = decode({spec("LZW", predictor_params(c.predictor, c.colors, c.bpc, c.columns))},
                            fixtures::lzw_encode(encoded, true));
    ASSERT_TRUE(lzw.has_value());
    EXPECT_EQ(testing::text_of(*lzw), raw);
  }
}

TEST(FiltersPredictor, PngPaethTieOrderAndShortRows) {
  // One byte per pixel, two columns; the second byte of each Paeth row sees a tie.
  // Row 1 None: 2 3. Row 2 Paeth: i=0: a=0 b=2 c=0 -> b, 254 + 2 = 0; i=1: a=0 b=3 c=2:
  // p=1, pa=1 pb=2 pc=1: left wins over upper left -> 0 + 10 = 10 (upper left would give 12).
  // Row 3 None: 2 0. Row 4 Paeth: i=0: b=2, 1 + 2 = 3; i=1: a=3 b=0 c=2: p=1, pa=2 pb=1 pc=1:
  // above wins over upper left -> 0 + 10 = 10 (upper left would give 12).
  // Row 5 Average, cut after one byte: (0 + 3) / 2 = 1, + 2 = 3.
  const Bytes rows = {0, 2, 3, 4, 254, 10, 0, 2, 0, 4, 1, 10, 3, 2};
  const auto result = decode({spec("Fl", predictor_params(10, 1, 8, 2))}, fixtures::zlib_compress(rows));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, (Bytes{2, 3, 0, 10, 2, 0, 3, 10, 3}));
  // A last row of only its type byte adds nothing.
  const auto type_only =
      decode({spec("Fl", predictor_params(10, 1, 8, 3))}, fixtures::zlib_compress(Bytes{0, 1, 2, 3, 1}));
  // The type byte is read, and the row after it then has length 0, so the output does not grow.
  ASSERT_TRUE(type_only.has_value());
  EXPECT_EQ(*type_only, (Bytes{1, 2, 3}));
}

// In the 4-bit case 0x11 0x15 holds samples 1, 1, 1 and padding 5; the sums 1, 2, 3 give 0x12 0x35
// with the 5 unchanged. The next row starts again with its own first sample: 15, then 1 + 15 wraps
// to 0, then 1. With two colors a sample adds to the one two places back, not to its direct
// neighbour.
TEST(FiltersPredictor, Tiff) {
  struct Case {
    std::string_view label;
    std::int64_t colors, bpc, columns;
    Bytes input, output;
  };
  // In the 8-bit gray rows 10 + 255 = 265 wraps to 9. With 16 bits, 0x00FF + 0x0002 = 0x0101 needs
  // the carry between the two bytes, and 0xFFFF + 0x0002 = 0x0001 drops the one at the top. In the
  // row of 10 one-bit samples the last six bits of the second byte are padding and stay 1.
  const Case cases[] = {
      {"8 bit gray", 1, 8, 4, {1, 1, 1, 1, 5, 250, 10, 0}, {1, 2, 3, 4, 5, 255, 9, 9}},
      {"8 bit RGB", 3, 8, 2, {10, 20, 30, 1, 2, 3}, {10, 20, 30, 11, 22, 33}},
      {"short last row", 1, 8, 3, {1, 1, 1, 7, 1}, {1, 2, 3, 7, 8}},
      {"16 bit with carry and wrap",
       1,
       16,
       2,
       {0x00, 0xFF, 0x00, 0x02, 0xFF, 0xFF, 0x00, 0x02},
       {0x00, 0xFF, 0x01, 0x01, 0xFF, 0xFF, 0x00, 0x01}},
      {"16 bit odd last byte", 1, 16, 2, {0x00, 0x01, 0x00, 0x01, 0x00}, {0x00, 0x01, 0x00, 0x02, 0x00}},
      {"4 bit, padding kept", 1, 4, 3, {0x11, 0x15, 0xF1, 0x1A}, {0x12, 0x35, 0xF0, 0x1A}},
      {"2 bit two colors", 2, 2, 2, {0b01'10'01'01}, {0b01'10'10'11}},
      {"1 bit wraps", 1, 1, 8, {0b1000'0000, 0b1100'0000}, {0b1111'1111, 0b1000'0000}},
      {"1 bit, row of 10 samples", 1, 1, 10, {0b1000'0000, 0b0111'1111}, {0b1111'1111, 0b1011'1111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result =
        decode({spec("Fl", predictor_params(2, c.colors, c.bpc, c.columns))}, fixtures::zlib_compress(c.input));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.output);
  }
}

TEST(FiltersPredictor, UnusableParametersGiveAnEmptyResult) {
  const Bytes data = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes compressed = fixtures::zlib_compress(data);
  struct Case {
    std::string_view label;
    DecodeParams params;
    // True only for predictor 1, which returns the data before the other parameters are looked at.
    bool unchanged;
  };
  // The two overflow cases reach different checks: 255 * INT64_MAX does not fit 64 bits by itself,
  // while 3 * (INT64_MAX / 2) does fit and overflows only when multiplied by 16 bits.
  const Case cases[] = {
      {"predictor 1 with colors 0", predictor_params(1, 0, 3, 0), true},
      {"predictor 3", predictor_params(3, 1, 8, 1), false},
      {"predictor 0", predictor_params(0, 1, 8, 1), false},
      {"predictor 16", predictor_params(16, 1, 8, 1), false},
      {"predictor -1", predictor_params(-1, 1, 8, 1), false},
      {"colors 0", predictor_params(12, 0, 8, 4), false},
      {"colors 256", predictor_params(2, 256, 8, 4), false},
      {"columns 0", predictor_params(12, 1, 8, 0), false},
      {"columns negative", predictor_params(2, 1, 8, -4), false},
      {"bits 3", predictor_params(12, 1, 3, 4), false},
      {"bits 32", predictor_params(2, 1, 32, 4), false},
      {"colors x columns overflows", predictor_params(12, 255, 8, INT64_MAX), false},
      {"times bits overflows", predictor_params(2, 3, 16, INT64_MAX / 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = decode({spec("FlateDecode", c.params)}, compressed);
    ASSERT_TRUE(result.has_value());
    // Unusable parameters are not reported as an error; the caller sees a value without bytes.
    EXPECT_EQ(*result, c.unchanged ? data : Bytes{});
  }
  // Huge but representable rows: the single row is as long as the data.
  const auto huge = decode({spec("Fl", predictor_params(2, 1, 8, INT64_MAX / 8))}, compressed);
  // The row length is far larger than the data and is cut to the 9 bytes there are, so nothing of
  // that size is allocated. The output is the running sum 0, 0+1, 1+2, 3+3 and so on.
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(*huge, (Bytes{0, 1, 3, 6, 10, 15, 21, 28, 36}));
  const auto huge_png = decode({spec("Fl", predictor_params(12, 1, 1, INT64_MAX))}, compressed);
  ASSERT_TRUE(huge_png.has_value());
  // The leading 0 is the type byte None, so the other eight bytes come through unchanged as one
  // short row.
  EXPECT_EQ(*huge_png, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(FiltersPredictor, FollowsOnlyFlateAndLzwAndAppliesToStoppedOutput) {
  const DecodeParams tiff = predictor_params(2, 1, 8, 100);
  // ASCIIHex ignores its parameters.
  const auto hex = decode({spec("AHx", tiff)}, "01010101");
  ASSERT_TRUE(hex.has_value());
  // Had the TIFF predictor run, four ones would have come out as 1, 2, 3, 4.
  EXPECT_EQ(*hex, (Bytes{1, 1, 1, 1}));
  const auto rl = decode({spec("RL", tiff)}, Bytes{0xFD, 1});
  ASSERT_TRUE(rl.has_value());
  EXPECT_EQ(*rl, (Bytes{1, 1, 1, 1}));
  // Predictor 3 with zero colors is unusable and would give no bytes at all, so the four bytes
  // prove that the parameters were not looked at.
  const auto a85 = decode({spec("A85", predictor_params(3, 0, 0, 0))}, "z");
  ASSERT_TRUE(a85.has_value());
  EXPECT_EQ(a85->size(), 4u);
  // A truncated Flate stream still goes through the predictor.
  const Bytes ones(50000, 1);
  Bytes compressed = fixtures::zlib_compress(ones, 0);  // stored blocks: cut gives a prefix
  compressed.resize(compressed.size() / 2);
  const auto cut = decode({spec("Fl", predictor_params(2, 1, 8, 100000))}, compressed);
  ASSERT_TRUE(cut.has_value());
  // Makes sure that enough survived the cut for the index below to be valid.
  ASSERT_GT(cut->size(), 1000u);
  // The row of 100000 columns is longer than the data, so the sum never starts again: byte 999 is
  // the sum of 1000 ones, 1000 mod 256 = 232.
  EXPECT_EQ((*cut)[999], 1000 % 256);
  // LZW stopped on a bad code still goes through the predictor.
  const auto lzw = decode({spec("LZW", tiff)}, fixtures::pack_codes({{1, 9}, {1, 9}, {1, 9}, {400, 9}}));
  ASSERT_TRUE(lzw.has_value());
  // After three codes the next free entry is 260, so 400 stops the step with 1, 1, 1, and the
  // predictor turns these into running sums.
  EXPECT_EQ(*lzw, (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace quirelet::filters
