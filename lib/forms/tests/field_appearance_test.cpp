// The look of a field's first widget as an appearance change starts from it.
#include <gtest/gtest.h>

#include "form_fixture.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_properties.hpp"

namespace quirelet::forms {
namespace {

// The extra objects are numbered from 5, so the three dictionaries are objects 5, 6 and 7. Object
// 7 is listed in /Fields but has no /Subtype or /Rect and is missing from the page's annotations,
// which makes it the field without a widget.
TEST(FieldAppearanceReader, ReadsColoursBorderAndFontOfTheFirstWidget) {
  const cos::CosDocument doc =
      test::form_document("/Fields [5 0 R 6 0 R 7 0 R]", "[5 0 R 6 0 R]",
                          {"<< /FT /Tx /T (styled) /Type /Annot /Subtype /Widget /Rect [0 0 100 20] /P 3 0 R "
                           "/DA (/TiRo 12 Tf 0 0 1 rg) /MK << /BC [1 0 0] /BG [0.5] >> /BS << /W 40 /S /U >> >>",
                           "<< /FT /Tx /T (plain) /Type /Annot /Subtype /Widget /Rect [0 30 100 50] /P 3 0 R "
                           "/DA (/Cour 9 Tf 0 0 0 1 k) /MK << /BC [] /BG [1 2] >> >>",
                           "<< /FT /Tx /T (bare) /DA (/Cour 10 Tf 0.25 g) >>"});
  const std::vector<FormField> fields = collect_fields(doc);
  // Stops here on a wrong count, since the indexing below relies on three fields in /Fields order.
  ASSERT_EQ(fields.size(), 3u);

  const FieldAppearance styled = read_field_appearance(doc, fields[0]);
  EXPECT_EQ(styled.border_color, (RgbColour{1, 0, 0}));
  // One number is a grey level and goes to all three channels: [0.5] becomes 0.5, 0.5, 0.5.
  EXPECT_EQ(styled.fill_color, (RgbColour{0.5, 0.5, 0.5}));
  EXPECT_EQ(styled.border_width, 40) << "a width is read as the file gives it";
  EXPECT_EQ(styled.border_style, BorderStyle::Underline);
  EXPECT_EQ(styled.font, FieldFont::Times);
  EXPECT_EQ(styled.text_color, (RgbColour{0, 0, 1}));

  // Empty or malformed colour arrays are no colour; CMYK black text is black.
  const FieldAppearance plain = read_field_appearance(doc, fields[1]);
  EXPECT_EQ(plain.border_color, std::nullopt);
  // [1 2] holds two numbers, which fits neither grey (1), RGB (3) nor CMYK (4).
  EXPECT_EQ(plain.fill_color, std::nullopt);
  // This widget has no /BS, so width 1 and a solid line are the defaults.
  EXPECT_EQ(plain.border_width, 1);
  EXPECT_EQ(plain.border_style, BorderStyle::Solid);
  EXPECT_EQ(plain.font, FieldFont::Courier);
  EXPECT_EQ(plain.text_color, (RgbColour{0, 0, 0}));

  // Without a widget: the defaults, with the font and colour of the field's own text.
  const FieldAppearance bare = read_field_appearance(doc, fields[2]);
  EXPECT_EQ(bare.border_color, std::nullopt);
  EXPECT_EQ(bare.fill_color, std::nullopt);
  EXPECT_EQ(bare.border_width, 1);
  EXPECT_EQ(bare.border_style, BorderStyle::Solid);
  EXPECT_EQ(bare.font, FieldFont::Courier);
  EXPECT_EQ(bare.text_color, (RgbColour{0.25, 0.25, 0.25}));
}

// The count of numbers picks the colour space, and other elements are dropped before counting: [1
// (x) 0 0] has four elements but three numbers, so it reads as RGB red. A string in place of an
// array gives no colour, and 2 stays 2.
TEST(FieldAppearanceReader, ColourArraysSkipOtherElementsAndAreNotClamped) {
  const cos::CosDocument doc = cos::CosDocument::create();
  struct Case {
    std::string_view array;
    std::optional<RgbColour> colour;
  };
  for (const Case& c :
       {Case{"[]", std::nullopt}, Case{"[0.5]", RgbColour{0.5, 0.5, 0.5}}, Case{"[1 0 0 0]", RgbColour{0, 1, 1}},
        Case{"[0 0 0 1]", RgbColour{0, 0, 0}}, Case{"[1 0]", std::nullopt}, Case{"[1 (x) 0 0]", RgbColour{1, 0, 0}},
        Case{"[2 0 0]", RgbColour{2, 0, 0}}, Case{"(1 0 0)", std::nullopt}}) {
    const std::span<const std::uint8_t> text = testing::bytes(c.array);
    cos::CosCursor cursor(text);
    const auto value = cos::parse_object(cursor);
    ASSERT_TRUE(value.has_value()) << c.array;
    EXPECT_EQ(colour_from_mk_array(doc, &*value), c.colour) << c.array;
  }
  // A null pointer is accepted and reads as no colour.
  EXPECT_EQ(colour_from_mk_array(doc, nullptr), std::nullopt);
}

// A name that only starts like a known one, such as Times-Bold or Cour-Oblique, or differs in
// case, such as TIMES, falls back to Helvetica. A /DA without a colour operator gives black text.
TEST(FieldAppearanceReader, FontNamesAreComparedExactly) {
  struct Case {
    std::string_view da;
    FieldFont font;
    RgbColour text;
  };
  for (const Case& c : {Case{"/F1 9 Tf 0 g", FieldFont::Helvetica, {0, 0, 0}},
                        Case{"/Times-Roman 9 Tf 1 0 0 rg", FieldFont::Times, {1, 0, 0}},
                        Case{"/Times-Bold 9 Tf +0.5 g", FieldFont::Helvetica, {0.5, 0.5, 0.5}},
                        Case{"/TIMES 9 Tf", FieldFont::Helvetica, {0, 0, 0}},
                        Case{"/Courier 9 Tf 0 0 1 rg", FieldFont::Courier, {0, 0, 1}},
                        Case{"/Cour-Oblique 9 Tf", FieldFont::Helvetica, {0, 0, 0}}}) {
    // Joining with + below needs a std::string, as a string_view does not add to a literal.
    const std::string da(c.da);
    const cos::CosDocument doc = test::form_document(
        "/Fields [5 0 R]", "[5 0 R]",
        {"<< /FT /Tx /T (f) /Type /Annot /Subtype /Widget /Rect [0 0 100 20] /P 3 0 R /DA (" + da + ") >>"});
    const std::vector<FormField> fields = collect_fields(doc);
    ASSERT_EQ(fields.size(), 1u);
    const FieldAppearance look = read_field_appearance(doc, fields[0]);
    EXPECT_EQ(look.font, c.font) << c.da;
    EXPECT_EQ(look.text_color, c.text) << c.da;
  }
}

}  // namespace
}  // namespace quirelet::forms
