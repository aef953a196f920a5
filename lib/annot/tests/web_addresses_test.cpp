// The web-address finder on a table of page-text runs.
#include <gtest/gtest.h>

#include "quirelet/annot/web_links.hpp"

namespace quirelet::annot {
namespace {

std::vector<WebAddressMatch> find(std::u32string_view text) {
  return find_web_addresses(std::span(text.data(), text.size()));
}

// A match holds the start, the end (exclusive) and the address. Positions count UTF-32 code
// points, so ü or ä counts as one.
struct Case {
  std::u32string_view text;
  std::vector<WebAddressMatch> matches;
};

TEST(WebAddressFinderTest, Table) {
  const Case cases[] = {
      {U"visit www.ab.cd.", {{6, 15, "http://www.ab.cd"}}},
      {U"(HTTPS://ab.cd/x)", {{1, 16, "HTTPS://ab.cd/x"}}},
      {U"xhttp://ab.cd", {}},
      {U"7http://ab.cd", {}},
      {U" http://ab.cd", {{1, 13, "http://ab.cd"}}},
      {U"(http://ab.cd", {{1, 13, "http://ab.cd"}}},
      {U"http://abcd", {}},
      {U"www.ab", {}},
      {U"www.a.b", {{0, 7, "http://www.a.b"}}},
      {U"http://ab.cd/x?y=1, and", {{0, 18, "http://ab.cd/x?y=1"}}},
      {U"WWW.AB.CD", {{0, 9, "http://WWW.AB.CD"}}},
      {U"http://ab.cd https://ef.gh", {{0, 12, "http://ab.cd"}, {13, 26, "https://ef.gh"}}},
      {U"http://ab.cdhttp://ef.gh", {{0, 24, "http://ab.cdhttp://ef.gh"}}},
      {U"see <https://ab.cd>!", {{5, 18, "https://ab.cd"}}},
      {U"über\u00a0https://ab.cd/ä\u3000x", {{5, 20, "https://ab.cd/ä"}}},
      {U"éwww.ab.cd", {}},
      {U"http://...", {}},
      {U"", {}},
      {U"www.", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.text), c.matches) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace quirelet::annot
