/*
 * Checks writing hex digits and bytes in both cases, and reading single digits back to their
 * values.
 */
#include "quirelet/base/chars.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace quirelet::base {
namespace {

TEST(HexDigits, WrittenInEitherCaseAndReadBack) {
  for (unsigned v = 0; v < 16; ++v) {
    SCOPED_TRACE(v);
    const char lower = hex_digit(v, HexCase::Lower);
    const char upper = hex_digit(v, HexCase::Upper);
    EXPECT_EQ(hex_digit_value(lower), static_cast<int>(v));
    EXPECT_EQ(hex_digit_value(upper), static_cast<int>(v));
    // The digits 0 to 9 have no case, so the two spellings agree for them and differ from 10 up.
    EXPECT_EQ(lower == upper, v < 10);
  }
  // Only the low four bits count.
  EXPECT_EQ(hex_digit(0x3A, HexCase::Upper), 'A');
}

TEST(HexDigits, BytesBecomeTwoDigitsEachHighHalfFirst) {
  const std::array<std::uint8_t, 4> bytes{0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(hex_text(bytes, HexCase::Lower), "000fa5ff");
  EXPECT_EQ(hex_text(bytes, HexCase::Upper), "000FA5FF");
  EXPECT_EQ(hex_text({}, HexCase::Upper), "");
  // Starting from a non-empty string shows that the byte is appended and the earlier text kept.
  std::string out = "#";
  append_hex_byte(out, 0x7E, HexCase::Upper);
  EXPECT_EQ(out, "#7E");
}

}  // namespace
}  // namespace quirelet::base
