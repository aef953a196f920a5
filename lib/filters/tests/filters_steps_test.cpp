// The private step functions: how each step ends (finished, stopped on bad data, limit) and
// the output sizing rules that the chain cannot show.
#include <gtest/gtest.h>

#include <algorithm>

#include "../src/steps.hpp"
#include "fixtures.hpp"
#include "quirelet/filters/lzw.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::filters {
namespace {

using fixtures::Bytes;
using testing::bytes;

// A limit of 1 GiB, far above what the cases here produce, so a step run with it ends because of
// its data and not its limit.
constexpr std::uint64_t kBig = 1ull << 30;

// Turns the enum into text so that a failed comparison in check_steps prints a readable word
// instead of a raw value.
const char* end_name(StepEnd end) {
  switch (end) {
    case StepEnd::Finished: return "finished";
    case StepEnd::Stopped: return "stopped";
    case StepEnd::LimitExceeded: return "limit";
  }
  return "?";
}

// The limit counts output bytes. For a Stopped case the output lists what was decoded before the
// fault; for LimitExceeded it is empty, because the steps hand back nothing once the limit is
// passed.
struct StepCase {
  std::string_view label;
  Bytes input;
  std::uint64_t limit;
  StepEnd end;
  Bytes output;
};

// The step is a template parameter so that plain functions and the lambda of the Lzw test both
// fit; it only has to accept input and limit. The EXPECT checks let the remaining cases run after
// a failure, and the trace names the case.
template <typename Step>
void check_steps(Step step, std::span<const StepCase> cases) {
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.label);
    const StepResult result = step(c.input, c.limit);
    EXPECT_STREQ(end_name(result.end), end_name(c.end));
    EXPECT_EQ(result.output, c.output);
  }
}

Bytes b(std::string_view text) {
  return testing::byte_vector(text);
}

TEST(FiltersSteps, Flate) {
  const Bytes good = fixtures::zlib_compress("hello hello hello");
  const Bytes raw = fixtures::raw_deflate("hello hello hello");
  // The text has 17 bytes, so limit 17 finishes and 16 does not. 0x78 0xBB passes the zlib header
  // check (0x78BB is 31 * 997) but has the dictionary bit set. 0xFF opens a block of the reserved
  // type 3, while 01 00 00 FF FF is a valid final stored block of length 0.
  const StepCase cases[] = {
      {"zlib stream", good, kBig, StepEnd::Finished, b("hello hello hello")},
      {"raw deflate", raw, kBig, StepEnd::Finished, b("hello hello hello")},
      {"exactly the limit", good, 17, StepEnd::Finished, b("hello hello hello")},
      {"one past the limit", good, 16, StepEnd::LimitExceeded, {}},
      {"limit zero", good, 0, StepEnd::LimitExceeded, {}},
      {"preset dictionary", {0x78, 0xBB, 0x01, 0x02}, kBig, StepEnd::Stopped, {}},
      {"empty", {}, kBig, StepEnd::Stopped, {}},
      {"one byte", {0x78}, kBig, StepEnd::Stopped, {}},
      {"invalid block type", {0xFF, 0xFF, 0xFF}, kBig, StepEnd::Stopped, {}},
      {"empty stored final block", {0x01, 0x00, 0x00, 0xFF, 0xFF}, kBig, StepEnd::Finished, {}},
  };
  check_steps(decode_flate, cases);
  // Whatever the cut, the output is a prefix of the text (cut inside the stream).
  const std::string text = fixtures::content_stream_text(50000);
  const Bytes full = fixtures::zlib_compress(text);
  for (std::size_t n = 0; n < full.size(); n += 97) {
    const StepResult r = decode_flate(std::span(full).first(n), kBig);
    // The last four bytes of a zlib stream are its Adler-32 checksum, so a cut among them loses no
    // deflate data and still counts as finished. With 1000 bytes, n = 996 finishes and n = 995
    // stops.
    ASSERT_EQ(r.end, n + 4 >= full.size() ? StepEnd::Finished : StepEnd::Stopped) << n;
    ASSERT_EQ(testing::text_of(r.output), text.substr(0, r.output.size())) << n;
  }
}

TEST(FiltersSteps, RawInflateNeverHoldsMoreThanLimitPlusOne) {
  const Bytes zeros(1 << 20, 0);
  const Bytes raw = fixtures::raw_deflate(zeros);
  // The limits lie on both sides of 4096 and of the full size, where an off-by-one would show; the
  // last is far larger than the data and must not disturb the result.
  for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{4095}, std::uint64_t{4096}, std::uint64_t{10000},
                                    std::uint64_t{(1 << 20) - 1}, std::uint64_t{1 << 20}, std::uint64_t{1} << 40}) {
    SCOPED_TRACE(limit);
    const StepResult r = filters_flate_decode(raw, limit);
    // A limit equal to the size is enough; only a byte beyond it makes the step fail, and then the
    // partial output is dropped.
    if (limit >= zeros.size()) {
      EXPECT_EQ(r.end, StepEnd::Finished);
      EXPECT_EQ(r.output, zeros);
    } else {
      EXPECT_EQ(r.end, StepEnd::LimitExceeded);
      EXPECT_TRUE(r.output.empty());
    }
  }
}

TEST(FiltersSteps, Lzw) {
  using fixtures::pack_codes;
  // Fixes the third argument so that decode_lzw can be called with input and limit alone, as
  // check_steps does.
  auto lzw = [](std::span<const std::uint8_t> data, std::uint64_t limit) { return decode_lzw(data, limit, 1); };
  // In the example, 45 gives "-", then 258 is the entry just being formed, "--". The second 258
  // gives "--" again and adds 259 as "---", so the lengths 1+2+2+1+3+1 make 10 bytes. After a
  // single code the next free entry is 258, which is why 259 is refused there. Unlike flate, empty
  // input finishes.
  const StepCase cases[] = {
      {"example", pack_codes({{256, 9}, {45, 9}, {258, 9}, {258, 9}, {65, 9}, {259, 9}, {66, 9}, {257, 9}}), kBig,
       StepEnd::Finished, b("-----A---B")},
      {"example at its limit", pack_codes({{45, 9}, {258, 9}, {258, 9}, {65, 9}, {259, 9}, {66, 9}, {257, 9}}), 10,
       StepEnd::Finished, b("-----A---B")},
      {"string passing the limit",
       pack_codes({{45, 9}, {258, 9}, {258, 9}, {65, 9}, {259, 9}, {66, 9}, {257, 9}}),
       9,
       StepEnd::LimitExceeded,
       {}},
      {"no end code", pack_codes({{65, 9}}), kBig, StepEnd::Finished, b("A")},
      {"bad first code", pack_codes({{300, 9}}), kBig, StepEnd::Stopped, {}},
      {"code past next", pack_codes({{65, 9}, {259, 9}}), kBig, StepEnd::Stopped, b("A")},
      {"empty", {}, kBig, StepEnd::Finished, {}},
  };
  check_steps(lzw, cases);
}

// The readers tell the four ends apart (a warning, a stopped step, a refused stream), so the
// expansion must report which one it met and keep the bytes up to it.
TEST(ExpandLzw, TellsHowTheDataEnded) {
  using fixtures::pack_codes;
  struct Case {
    const char* name;
    Bytes data;
    std::uint64_t limit;
    LzwEnd end;
    Bytes bytes;
    std::uint32_t bad_code = 0;
  };
  const Bytes example = pack_codes({{45, 9}, {258, 9}, {258, 9}, {65, 9}, {259, 9}, {66, 9}, {257, 9}});
  // With limit 4 the example yields "-", "--" and one byte of the next "--". expand_lzw keeps
  // these four bytes, whereas decode_lzw returns nothing when the limit is passed.
  const Case cases[] = {
      {"end code", example, kBig, LzwEnd::EndCode, b("-----A---B")},
      {"data ends without the end code", pack_codes({{65, 9}, {66, 9}}), kBig, LzwEnd::DataEnded, b("AB")},
      {"a table code first", pack_codes({{300, 9}}), kBig, LzwEnd::BadCode, {}, 300},
      {"a code past the next entry", pack_codes({{65, 9}, {259, 9}}), kBig, LzwEnd::BadCode, b("A"), 259},
      {"the limit cuts a string", example, 4, LzwEnd::LimitReached, b("----")},
      {"the limit exactly", example, 10, LzwEnd::EndCode, b("-----A---B")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LzwExpansion got = expand_lzw(c.data, true, c.limit);
    EXPECT_EQ(got.end, c.end);
    EXPECT_EQ(got.bytes, c.bytes);
    // The code is compared only for BadCode, the one end for which the table above gives a value.
    if (c.end == LzwEnd::BadCode) {
      EXPECT_EQ(got.bad_code, c.bad_code);
    }
  }
}

TEST(FiltersSteps, LzwTableFullWithoutClear) {
  // 'a' then codes 258, 259, ... each equal to the next free entry: entry k holds k - 256
  // copies of 'a'. The table fills at 4095; from then on codes keep their width (12 bits) and
  // add nothing, and a code of 4095 still decodes.
  testing::BitWriter writer;
  writer.put(97, 9);
  std::uint64_t expected = 1;
  std::uint32_t next = 258;
  // The width depends on the next free entry plus one, so it grows one code early: 510 is still
  // written with 9 bits and 511 already with 10.
  auto width_for = [](std::uint32_t n) { return n < 512 ? 9u : n < 1024 ? 10u : n < 2048 ? 11u : 12u; };
  unsigned width = width_for(next + 1);
  while (next < 4096) {
    writer.put(next, width);
    // Code 258 stands for two bytes, 259 for three, and so on up to 3839 for code 4095. With the
    // codes after the loop the total is 7,374,720 bytes.
    expected += next - 256;
    ++next;
    width = width_for(next + 1);
  }
  writer.put(4095, 12);
  expected += 4095 - 256;
  writer.put(97, 12);
  expected += 1;
  writer.put(257, 12);
  const Bytes data = writer.bytes();
  const StepResult r = decode_lzw(data, kBig, 1);
  EXPECT_EQ(r.end, StepEnd::Finished);
  EXPECT_EQ(r.output.size(), expected);
  EXPECT_TRUE(std::ranges::all_of(r.output, [](std::uint8_t c) { return c == 'a'; }));
}

TEST(FiltersSteps, AsciiHex) {
  // A lone last digit is the high half of its byte, so "6" becomes 0x60 and counts against the
  // limit like a full pair. In "6162x" the output already fills the limit, but no further byte is
  // due, so the bad character decides the end.
  const StepCase cases[] = {
      {"pairs", b("616263>"), kBig, StepEnd::Finished, b("abc")},
      {"unpaired at end", b("61 62 6>"), kBig, StepEnd::Finished, {0x61, 0x62, 0x60}},
      {"bad byte", b("6162xyz"), kBig, StepEnd::Stopped, b("ab")},
      {"limit exact with unpaired", b("61 62 6>"), 3, StepEnd::Finished, {0x61, 0x62, 0x60}},
      {"limit hit by unpaired digit", b("61 62 6>"), 2, StepEnd::LimitExceeded, {}},
      {"limit hit by pair", b("616263"), 2, StepEnd::LimitExceeded, {}},
      {"bad byte after limit-sized output", b("6162x"), 2, StepEnd::Stopped, b("ab")},
  };
  check_steps(decode_ascii_hex, cases);
}

TEST(FiltersSteps, Ascii85) {
  // A final group of n digits gives n - 1 bytes: "Bla" gives the two of "is", and a single digit
  // gives none and is an error. "s8W-!" is the largest 32-bit value, so the same group ending in a
  // quote mark overflows.
  const StepCase cases[] = {
      {"z", b("z~>"), kBig, StepEnd::Finished, {0, 0, 0, 0}},
      {"two digits", b("!!~>"), kBig, StepEnd::Finished, {0}},
      {"one digit", b("!~>"), kBig, StepEnd::Stopped, {}},
      {"overflow", b("s8W-\""), kBig, StepEnd::Stopped, {}},
      {"z in a group", b("!!z"), kBig, StepEnd::Stopped, {}},
      {"bad byte", b("z{"), kBig, StepEnd::Stopped, {0, 0, 0, 0}},
      {"z at the limit", b("zz"), 8, StepEnd::Finished, Bytes(8, 0)},
      {"z past the limit", b("zz"), 7, StepEnd::LimitExceeded, {}},
      {"group past the limit", b("9jqo^"), 3, StepEnd::LimitExceeded, {}},
      {"partial group at the limit", b("9jqo^Bla"), 6, StepEnd::Finished, b("Man is")},
      {"partial group past the limit", b("9jqo^Bla"), 5, StepEnd::LimitExceeded, {}},
  };
  check_steps(decode_ascii85, cases);
}

TEST(FiltersSteps, RunLength) {
  // A length byte below 128 copies that many bytes plus one, 128 ends the data, and a larger one
  // repeats the next byte 257 - length times: 0xFE gives 3. The limit is compared with the bytes
  // really present, so a literal announcing 6 but holding 2 stops on bad data at limit 2. The
  // literals are split because a hex escape would swallow a following "a", "b" or "c".
  const StepCase cases[] = {
      {"literal and end",
       b("\x02"
         "abc\x80"),
       kBig, StepEnd::Finished, b("abc")},
      {"repeat", b("\xFEx"), kBig, StepEnd::Finished, b("xxx")},
      {"cut literal",
       b("\x05"
         "a"),
       kBig, StepEnd::Stopped, b("a")},
      {"repeat without byte", b("\xFE"), kBig, StepEnd::Stopped, {}},
      {"cut literal measured by bytes copied",
       b("\x05"
         "ab"),
       2, StepEnd::Stopped, b("ab")},
      {"cut literal past the limit",
       b("\x05"
         "abc"),
       2,
       StepEnd::LimitExceeded,
       {}},
      {"repeat past the limit", b("\xFEx"), 2, StepEnd::LimitExceeded, {}},
      {"repeat at the limit", b("\xFEx"), 3, StepEnd::Finished, b("xxx")},
  };
  check_steps(decode_run_length, cases);
}

TEST(FiltersSteps, PredictorPassThroughKeepsTheBuffer) {
  Bytes data = {1, 2, 3};
  // Moving a vector keeps its allocation, so an equal address afterwards proves that no second
  // buffer was made.
  const std::uint8_t* before = data.data();
  DecodeParams p;  // predictor 1
  // Zero colors would make no sensible row, but without a predictor the value must not matter.
  p.colors = 0;
  const Bytes out = filters_predictor(p, std::move(data));
  EXPECT_EQ(out, (Bytes{1, 2, 3}));
  EXPECT_EQ(out.data(), before);  // moved, not copied
  Bytes tiff_data = {1, 1, 1};
  const std::uint8_t* tiff_before = tiff_data.data();
  p.predictor = 2;
  p.colors = 1;
  // One row of three samples: each adds its left neighbour's decoded value, so 1, 1, 1 becomes 1,
  // 2, 3.
  p.columns = 3;
  const Bytes tiff = filters_predictor(p, std::move(tiff_data));
  EXPECT_EQ(tiff, (Bytes{1, 2, 3}));
  EXPECT_EQ(tiff.data(), tiff_before);  // worked in place
}

TEST(FiltersSteps, OutputBufferTestsBeforeWriting) {
  // The first argument is the limit. One push and a fill of three leave room for one byte, so the
  // requests for two are refused whole, without writing a part, and the last place can still be
  // taken by extend(1).
  StepOutput out(5, 100);
  EXPECT_TRUE(out.push(1));
  EXPECT_TRUE(out.fill(3, 2));
  EXPECT_FALSE(out.fill(2, 3));
  EXPECT_EQ(out.extend(2), nullptr);
  std::uint8_t* last = out.extend(1);
  ASSERT_NE(last, nullptr);
  *last = 9;
  EXPECT_FALSE(out.push(4));
  // The refused calls left no trace: neither the 3 nor the 4 appears.
  EXPECT_EQ(std::move(out).take(), (Bytes{1, 2, 2, 2, 9}));
}

}  // namespace
}  // namespace quirelet::filters
