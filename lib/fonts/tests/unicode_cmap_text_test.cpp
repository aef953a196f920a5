// Text in the predefined Unicode CMaps: the form a CMap's name gives, the codes a text becomes,
// and the East Asian widths that field text in such a font is measured and broken with.
#include "quirelet/fonts/unicode_cmap_text.hpp"

#include <gtest/gtest.h>

namespace quirelet::fonts {
namespace {

TEST(UnicodeCmapText, FormsFollowTheNameParts) {
  const std::pair<std::string_view, std::optional<UnicodeCmapForm>> cases[] = {
      {"UniJIS-UCS2-H", UnicodeCmapForm::Ucs2},
      {"UniGB-UTF16-H", UnicodeCmapForm::Utf16},
      {"UniKS-UTF8-H", UnicodeCmapForm::Utf8},
      {"UniCNS-UTF32-H", UnicodeCmapForm::Utf32},
      {"UniJIS-UCS2-HW-H", UnicodeCmapForm::Ucs2},
      {"UniJIS-UCS2-V", std::nullopt},
      {"Identity-H", std::nullopt},
      {"UniJIS-H", std::nullopt},
      {"Uni\xFF-UCS2-H", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, form] : cases) EXPECT_EQ(unicode_cmap_form(name), form) << name;
}

TEST(UnicodeCmapText, CodesInEachForm) {
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_EQ(encode_unicode_cmap_text("A\tB", UnicodeCmapForm::Ucs2), (Bytes{0x00, 0x41, 0x00, 0x20, 0x00, 0x42}));
  const std::string_view grin = "\xF0\x9F\x98\x80";  // U+1F600
  EXPECT_EQ(encode_unicode_cmap_text(grin, UnicodeCmapForm::Ucs2), (Bytes{0x00, 0x3F}));
  EXPECT_EQ(encode_unicode_cmap_text(grin, UnicodeCmapForm::Utf16), (Bytes{0xD8, 0x3D, 0xDE, 0x00}));
  EXPECT_EQ(encode_unicode_cmap_text(grin, UnicodeCmapForm::Utf8), (Bytes{0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(encode_unicode_cmap_text(grin, UnicodeCmapForm::Utf32), (Bytes{0x00, 0x01, 0xF6, 0x00}));
  EXPECT_EQ(encode_unicode_cmap_text("\xE6\x97\xA5", UnicodeCmapForm::Ucs2), (Bytes{0x65, 0xE5}));  // 日
}

TEST(UnicodeCmapText, WidthsAndLinesOfEastAsianText) {
  EXPECT_DOUBLE_EQ(cjk_text_width("\xE6\x97\xA5\xE6\x9C\xAC", 10), 20);  // 日本
  EXPECT_DOUBLE_EQ(cjk_text_width("\xEF\xBD\xB1", 10), 5);               // U+FF71
  EXPECT_DOUBLE_EQ(cjk_text_width("a", 10), 5.56);
  const std::string four = "\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC";  // 日本日本
  EXPECT_EQ(wrap_text_lines_cjk(four, 10, 25, UnicodeCmapForm::Utf16),
            (std::vector<std::string>{"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"}));
  EXPECT_EQ(wrap_text_lines_cjk(four, 10, 25, std::nullopt), (std::vector<std::string>{four}));
}

}  // namespace
}  // namespace quirelet::fonts
