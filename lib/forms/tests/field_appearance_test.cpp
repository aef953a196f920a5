// The look of a field's first widget as an appearance change starts from it.
#include <gtest/gtest.h>

#include "form_fixture.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_properties.hpp"

namespace quirelet::forms {
namespace {

TEST(FieldAppearanceReader, ReadsColoursBorderAndFontOfTheFirstWidget) {
  const cos::CosDocument doc =
      test::form_document("/Fields [5 0 R 6 0 R 7 0 R]", "[5 0 R 6 0 R]",
                          {"<< /FT /Tx /T (styled) /Type /Annot /Subtype /Widget /Rect [0 0 100 20] /P 3 0 R "
                           "/DA (/TiRo 12 Tf 0 0 1 rg) /MK << /BC [1 0 0] /BG [0.5] >> /BS << /W 40 /S /U >> >>",
                           "<< /FT /Tx /T (plain) /Type /Annot /Subtype /Widget /Rect [0 30 100 50] /P 3 0 R "
                           "/DA (/Cour 9 Tf 0 0 0 1 k) /MK << /BC [] /BG [1 2] >> >>",
                           "<< /FT /Tx /T (bare) >>"});
  const std::vector<FormField> fields = collect_fields(doc);
  ASSERT_EQ(fields.size(), 3u);

  const auto styled = read_field_appearance(doc, fields[0]);
  ASSERT_TRUE(styled);
  EXPECT_EQ(styled->border_color, (RgbColour{1, 0, 0}));
  EXPECT_EQ(styled->fill_color, (RgbColour{0.5, 0.5, 0.5}));
  EXPECT_EQ(styled->border_width, 12);
  EXPECT_EQ(styled->border_style, BorderStyle::Underline);
  EXPECT_EQ(styled->font, FieldFont::Times);
  EXPECT_EQ(styled->text_color, (RgbColour{0, 0, 1}));

  // Empty or malformed colour arrays are no colour; CMYK black text is black.
  const auto plain = read_field_appearance(doc, fields[1]);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->border_color, std::nullopt);
  EXPECT_EQ(plain->fill_color, std::nullopt);
  EXPECT_EQ(plain->border_width, 1);
  EXPECT_EQ(plain->border_style, BorderStyle::Solid);
  EXPECT_EQ(plain->font, FieldFont::Courier);
  EXPECT_EQ(plain->text_color, (RgbColour{0, 0, 0}));

  EXPECT_EQ(read_field_appearance(doc, fields[2]), std::nullopt);
}

}  // namespace
}  // namespace quirelet::forms
