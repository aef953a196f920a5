#include "quirelet/fonts/type3_fallback.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::fonts {
namespace {

std::size_t occurrences(const std::string& text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

// The map is read back by the same CMap reader text extraction uses: every code must give its
// text, codes without text nothing, and no bfchar block may hold more than the 100 entries
// readers are required to take.
TEST(OneByteToUnicodeCMap, ReadsBackThroughTheCMapReader) {
  std::vector<ByteCodeText> entries;
  for (unsigned code = 1; code <= 240; ++code) entries.push_back({static_cast<std::uint8_t>(code), "x"});
  entries[0].text = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair
  entries[1].text = "\xD9\x84\xD8\xA7";  // lam alef: a cluster of two characters
  entries[2].text.clear();               // a glyph with no text
  entries[239].text = "\xC3\xA9";        // the last code
  const std::string cmap = one_byte_to_unicode_cmap(entries);

  EXPECT_EQ(occurrences(cmap, "beginbfchar"), 3u);
  EXPECT_EQ(cmap.find("240 beginbfchar"), std::string::npos);

  const auto parsed = pdf_interpret::parse_cmap(
      std::span(reinterpret_cast<const std::uint8_t*>(cmap.data()), cmap.size()), pdf_interpret::CMapResolver{});
  ASSERT_TRUE(parsed.has_value());
  const auto text_of = [&](std::uint32_t code) -> std::string {
    const auto text = parsed->lookup_unicode(code, 1);
    return text ? text->to_utf8() : std::string("<none>");
  };
  EXPECT_EQ(text_of(1), "\xF0\x9F\x98\x80");
  EXPECT_EQ(text_of(2), "\xD9\x84\xD8\xA7");
  EXPECT_EQ(text_of(3), "<none>");
  EXPECT_EQ(text_of(150), "x");
  EXPECT_EQ(text_of(240), "\xC3\xA9");
}

}  // namespace
}  // namespace quirelet::fonts
