/*
 * Checks UTF-8 validation, lossy decoding and encoding with hand-written byte strings, expecting
 * U+FFFD, bytes EF BF BD, wherever input cannot be decoded or encoded.
 */
#include "quirelet/base/utf.hpp"

#include <gtest/gtest.h>

#include "quirelet/testing/testing.hpp"

namespace quirelet::base {
namespace {
using testing::bytes;

TEST(Utf8, ValidityAndLossyDecoding) {
  struct Case {
    std::string_view name, input;
    bool valid;
    std::string_view lossy;
  };
  // The number of replacements matters. ED A0 80 gives three, because A0 may not follow ED and
  // each byte then fails by itself, while E2 82 gives one, being the valid start of a cut-off
  // character.
  const Case cases[] = {
      {"ascii", "abc", true, "abc"},
      {"two-byte", "\xC3\xA9", true, "\xC3\xA9"},
      {"four-byte", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
      {"genuine replacement character", "\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},
      {"lone continuation", "a\x80z", false, "a\xEF\xBF\xBDz"},
      {"overlong slash", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"truncated at end", "\xE2\x82", false, "\xEF\xBF\xBD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_utf8(bytes(c.input)), c.valid);
    EXPECT_EQ(utf8_lossy(bytes(c.input)), c.lossy);
  }
}

TEST(Utf8, AppendReplacesUnencodableValues) {
  std::string out;
  append_utf8(out, U'\U0001F600');
  // A surrogate, then the first value past U+10FFFF.
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quirelet::base
