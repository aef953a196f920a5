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

}  // namespace
}  // namespace quirelet::base
