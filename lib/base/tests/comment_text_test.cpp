// A comment's contents: only the end is trimmed, of every Unicode white space, and what is left
// empty (or missing) is no contents at all.
#include "quirelet/base/comment_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quirelet::base {
namespace {

TEST(CommentContentsText, TrimsTheEndOnlyAndEmptyMeansNone) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {" \t\r\n", std::nullopt},
      {"\u00A0\u3000", std::nullopt},
      {"Check this", "Check this"},
      {"  indented\n  second line \n\n", "  indented\n  second line"},
      {"ends in a no-break space\u00A0\u2029", "ends in a no-break space"},
      {"trailing \xFF", "trailing \xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)"));
    EXPECT_EQ(comment_contents_text(c.text), c.expected);
  }
}

}  // namespace
}  // namespace quirelet::base
