/*
 * Fixes the number grammar and the conversions to each result type. read_number decides whether
 * the bytes form an integer or a real and how far the cursor moves; the typed readers cut, refuse
 * or clamp such values to fit their type. The cursor is part of the contract: it stays put when
 * there is no number, but moves past a number that does not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

struct NumberCase {
  std::string_view name;
  std::string_view input;
  std::optional<SyntaxNumber> want;
  std::size_t end;  // where the cursor stands afterwards
};

TEST(ReadNumber, FollowsTheOneGrammar) {
  constexpr double kMaxDouble = std::numeric_limits<double>::max();
  // A lone minus or dot counts as integer 0, while a lone plus is refused. In 12-34 the value
  // stops at 12, yet the cursor runs over the rest to 5. An integer that no longer fits 64 signed
  // bits becomes a real, so 9223372036854775807 is an integer and the next number is not. Surplus
  // fraction digits do not change the value but are still consumed, hence the end of 25.
  const NumberCase cases[] = {
      {"plain integer", "42 ", SyntaxNumber::integer(42), 2},
      {"signed integer", "-17]", SyntaxNumber::integer(-17), 3},
      {"plus sign", "+5", SyntaxNumber::integer(5), 2},
      {"real", "3.25/", SyntaxNumber::real(3.25), 4},
      {"leading dot", ".5", SyntaxNumber::real(0.5), 2},
      {"trailing dot is real", "4.", SyntaxNumber::real(4.0), 2},
      {"lone minus", "- ", SyntaxNumber::integer(0), 1},
      {"lone dot", ". ", SyntaxNumber::integer(0), 1},
      {"minus dot", "-.", SyntaxNumber::integer(0), 2},
      {"plus dot", "+.", SyntaxNumber::integer(0), 2},
      {"two minus signs stop after the first", "--5", SyntaxNumber::integer(0), 1},
      {"lone plus is no number", "+ ", std::nullopt, 0},
      {"minus after digits swallows the tail", "12-34 ", SyntaxNumber::integer(12), 5},
      {"second dot", "1.2.3", std::nullopt, 0},
      {"exponent is not a number", "1e5", std::nullopt, 0},
      {"letter is not a number", "abc", std::nullopt, 0},
      {"largest integer", "9223372036854775807", SyntaxNumber::integer(std::numeric_limits<std::int64_t>::max()), 19},
      {"one past is real", "9223372036854775808", SyntaxNumber::real(9223372036854775808.0), 19},
      {"smallest integer", "-9223372036854775808", SyntaxNumber::integer(std::numeric_limits<std::int64_t>::min()), 20},
      {"digits past 64 bits scale the value", "123456789012345678901", SyntaxNumber::real(1.2345678901234567e20), 21},
      {"fraction digits past 64 bits are ignored", "0.12345678901234567890123",
       SyntaxNumber::real(0.1234567890123456789), 25},
      {"negative real", "-0.75)", SyntaxNumber::real(-0.75), 5},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    const std::optional<SyntaxNumber> got = reader.read_number();
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      // Stops on a mismatch, because the lines below pick the accessor for both sides from got
      // alone.
      ASSERT_EQ(got->is_integer(), c.want->is_integer());
      if (got->is_integer()) {
        EXPECT_EQ(got->integer_value(), c.want->integer_value());
      } else {
        EXPECT_DOUBLE_EQ(got->real_value(), c.want->real_value());
      }
    }
    // Runs for refused input as well, where end is 0: a failed read_number must not move the
    // cursor.
    EXPECT_EQ(reader.position(), c.end);
  }
  // 400 nines are far beyond the largest double, about 1.8e308. The result is held at that maximum
  // and does not become infinity.
  const std::string nines(400, '9');
  SyntaxReader huge(bytes(nines));
  const std::optional<SyntaxNumber> got = huge.read_number();
  ASSERT_TRUE(got && got->is_real());
  EXPECT_EQ(got->real_value(), kMaxDouble);
}

TEST(ReadNumber, TwoMinusSignsLeaveTheSecondNumber) {
  SyntaxReader reader(bytes("--5"));
  // The first read takes a single minus as 0 and stops at position 1, so the remaining -5 is a
  // number of its own.
  EXPECT_EQ(reader.read_i64(), 0);
  EXPECT_EQ(reader.read_i64(), -5);
  EXPECT_TRUE(reader.at_end());
}

TEST(ReadNumber, ConvertsPerResultType) {
  // These helpers return plain numbers that do not refer to the text, so a temporary string passed
  // to them has to live just until the call returns.
  const auto i32 = [](std::string_view text) { return SyntaxReader(bytes(text)).read_i32(); };
  const auto u8 = [](std::string_view text) { return SyntaxReader(bytes(text)).read_u8(); };
  const auto u16 = [](std::string_view text) { return SyntaxReader(bytes(text)).read_u16(); };
  const auto u32 = [](std::string_view text) { return SyntaxReader(bytes(text)).read_u32(); };
  const auto usize = [](std::string_view text) { return SyntaxReader(bytes(text)).read_usize(); };
  const auto i64 = [](std::string_view text) { return SyntaxReader(bytes(text)).read_i64(); };
  const auto f32 = [](std::string_view text) { return SyntaxReader(bytes(text)).read_f32(); };

  EXPECT_EQ(i32("3.7"), 3);
  EXPECT_EQ(i32("-3.7"), -3);
  EXPECT_EQ(i32("2147483647"), 2147483647);
  EXPECT_EQ(i32("2147483648"), std::nullopt);
  EXPECT_EQ(i32("-2147483648"), std::numeric_limits<std::int32_t>::min());
  // The fraction is cut off before the range check: -0.5 becomes 0 and fits, whereas -1 is
  // refused.
  EXPECT_EQ(u8("-0.5"), 0);
  EXPECT_EQ(u8("255"), 255);
  EXPECT_EQ(u8("256"), std::nullopt);
  EXPECT_EQ(u8("-1"), std::nullopt);
  EXPECT_EQ(u16("65535"), 65535);
  EXPECT_EQ(u16("65536"), std::nullopt);
  EXPECT_EQ(u32("4294967295"), 4294967295u);
  EXPECT_EQ(u32("4294967296"), std::nullopt);
  // The braces forbid narrowing, so this compiles only where size_t is wide enough for the value.
  EXPECT_EQ(usize("9223372036854775807"), std::size_t{9223372036854775807u});
  EXPECT_EQ(usize("-1"), std::nullopt);
  // Refused because exponents are not in the grammar, not because of the size.
  EXPECT_EQ(i64("1e400"), std::nullopt);
  // Overflow clamps here: the nines are read as a huge real and then held at the nearest int64_t
  // limit, unlike the narrower integer types above, which refuse.
  EXPECT_EQ(i64(std::string(400, '9')), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(i64("-" + std::string(400, '9')), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(f32("0.5"), 0.5f);
  // A 1 with 50 zeros is 1e50, which a double can hold but a float, ending near 3.4e38, cannot. It
  // becomes infinity and keeps its sign.
  EXPECT_EQ(f32("1" + std::string(50, '0')), std::numeric_limits<float>::infinity());
  EXPECT_EQ(f32("-1" + std::string(50, '0')), -std::numeric_limits<float>::infinity());
}

TEST(ReadNumber, OutOfRangeLeavesTheCursorAfterTheNumber) {
  SyntaxReader reader(bytes("256 7"));
  EXPECT_EQ(reader.read_u8(), std::nullopt);
  // The 256 is consumed although it was refused, so a caller that wants to retry it as a wider
  // type must save the position first. With x1 below there was no number, and the cursor stays at
  // 0.
  EXPECT_EQ(reader.position(), 3u);
  SyntaxReader not_a_number(bytes("x1"));
  EXPECT_EQ(not_a_number.read_u8(), std::nullopt);
  EXPECT_EQ(not_a_number.position(), 0u);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
