/*
 * Runs one table of inputs through saslprep and compares either the prepared text or the kind of
 * error.
 */
#include "quirelet/crypt/saslprep.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace quirelet::crypt {
namespace {

TEST(Saslprep, PreparesOrRefuses) {
  struct Case {
    std::string_view name, input;
    std::expected<std::string_view, SaslprepError> want;
  };
  // The NUL case states its length of 3 because a view made from the bare literal would end at the
  // NUL and test a plain "a".
  const Case cases[] = {
      {"soft hyphen mapped to nothing", "I\u00ADX", "IX"},
      {"plain text unchanged", "user", "user"},
      {"case preserved", "USER", "USER"},
      {"ordinal indicator normalised", "\u00AA", "a"},
      {"roman numeral normalised", "\u2168", "IX"},
      {"no-break space mapped to space", "a\u00A0b", "a b"},
      {"empty stays empty", "", ""},
      {"control character prohibited", "\u0007", std::unexpected(SaslprepError::Rejected)},
      {"bidirectional rule", "\u0627\u0031", std::unexpected(SaslprepError::Rejected)},
      {"unassigned code point refused", "a\U000E0080", std::unexpected(SaslprepError::Rejected)},
      {"embedded NUL refused", std::string_view("a\0b", 3), std::unexpected(SaslprepError::Rejected)},
      {"invalid UTF-8", "\xff\xfe", std::unexpected(SaslprepError::NotUtf8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = saslprep(c.input);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    // The ASSERT above made both sides agree on success, so testing one is enough before reading
    // the value or error of both.
    if (c.want)
      EXPECT_EQ(*got, *c.want);
    else
      EXPECT_EQ(got.error(), c.want.error());
  }
}

}  // namespace
}  // namespace quirelet::crypt
