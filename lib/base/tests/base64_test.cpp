/*
 * Checks base64 encoding against known pairs, and decoding of both good and bad text. Each
 * decoding case goes through base64_decode_text, which explains a failure, and base64_decode,
 * which must agree with it on success or failure.
 */
#include "quirelet/base/base64.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace quirelet::base {
namespace {

TEST(Base64, EncodesTheStandardVectors) {
  // RFC 4648, section 10.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size())), encoded);
  }
}

// Only the canonical text decodes; any other names its first fault in the decoder's words.
TEST(Base64, DecodesCanonicalTextAndNamesTheFirstFault) {
  const std::pair<std::string_view, std::string_view> good[] = {
      {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9vYmFy", "foobar"}, {"//4=", "\xff\xfe"}};
  for (const auto& [text, plain] : good) {
    const auto decoded = base64_decode_text(text);
    // ASSERT stops the test here, because reading the value of a failed result below would be
    // invalid.
    ASSERT_TRUE(decoded) << text << ": " << decoded.error();
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain) << text;
    EXPECT_EQ(base64_decode(text), decoded.value()) << text;
  }
  // The "Invalid last symbol" cases fail on unused bits: 'h' is 33, binary 100001, and with two
  // symbols its low four bits must be zero, as in 'g', 32. A stray '=' is not always the symbol
  // named: "Zm=v" reports the 'v' after it.
  const std::pair<std::string_view, std::string_view> bad[] = {
      {"Zm9*", "Invalid symbol 42, offset 3."},
      {"Zm=v", "Invalid symbol 118, offset 3."},
      {"Z===", "Invalid symbol 61, offset 1."},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm9", "Invalid padding"},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zg== ", "Invalid symbol 61, offset 2."},
  };
  for (const auto& [text, message] : bad) {
    const auto decoded = base64_decode_text(text);
    ASSERT_FALSE(decoded) << text;
    EXPECT_EQ(decoded.error(), message) << text;
    EXPECT_FALSE(base64_decode(text)) << text;
  }
}

}  // namespace
}  // namespace quirelet::base
