/*
 * Checks how a PDF font dictionary and its optional descriptor lead to a standard font. Matching
 * turns name words, weight and italic angle into a font with an exactness flag, while FontRequest
 * collects names and style flags from which the default resolver picks a fallback program. The two
 * paths read style by different rules, so a change to one does not carry over to the other.
 */
#include "quirelet/pdf-interpret/standard_fonts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "font_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::dict_of;

TEST(StandardFonts, NamesRoundTripInTheirNumbering) {
  EXPECT_EQ(standard_font_name(StandardFont::Helvetica), "Helvetica");
  EXPECT_EQ(standard_font_name(StandardFont::TimesBoldItalic), "Times-BoldItalic");
  EXPECT_EQ(standard_font_name(StandardFont::Symbol), "Symbol");
  // The cast relies on the enumerators running from 0 to kStandardFontCount - 1 without gaps. A
  // name that is not found yields an empty optional, which compares unequal to the font and fails
  // the check.
  for (std::size_t i = 0; i < kStandardFontCount; ++i) {
    const auto font = static_cast<StandardFont>(i);
    EXPECT_EQ(standard_font_from_name(standard_font_name(font)), font);
  }
  EXPECT_FALSE(standard_font_from_name("helvetica").has_value()) << "exact and case-sensitive";
  // The flags are bold, then italic: (false, true) for Times gives TimesItalic.
  EXPECT_EQ(standard_family_member(StandardFamily::Courier, true, true), StandardFont::CourierBoldOblique);
  EXPECT_EQ(standard_family_member(StandardFamily::Times, false, true), StandardFont::TimesItalic);
}

TEST(MatchStandardFont, NamesAndWordsPickAFontAndSayWhetherItIsExact) {
  struct Case {
    // An empty descriptor text means no descriptor at all, not an empty dictionary.
    std::string_view name, font_dict, descriptor;
    std::optional<StandardMatch> want;
  };
  using enum StandardFont;
  // For Helvetica, Times and Courier the flag tells whether the family itself was named, not
  // whether the whole name matched: TimesSample-BoldMT gives TimesBold with true, Arial gives
  // Helvetica with false. Order matters where words compete, as SampleSansMono holds both sans and
  // mono and yields Helvetica.
  const Case cases[] = {
      {"exact name", "<< /BaseFont /Helvetica >>", "", StandardMatch{Helvetica, true}},
      {"subset prefix dropped", "<< /BaseFont /ABCDEF+Times-Bold >>", "", StandardMatch{TimesBold, true}},
      {"lower-case family word", "<< /BaseFont /helvetica >>", "", StandardMatch{Helvetica, true}},
      {"arial bold italic", "<< /BaseFont /Arial,BoldItalic >>", "", StandardMatch{HelveticaBoldOblique, false}},
      {"arial narrow", "<< /BaseFont /ArialNarrow >>", "", StandardMatch{Helvetica, false}},
      {"times word", "<< /BaseFont /TimesSample-BoldMT >>", "", StandardMatch{TimesBold, true}},
      {"italic angle", "<< /BaseFont /CourierSample >>", "<< /ItalicAngle -12 >>", StandardMatch{CourierOblique, true}},
      {"sans before mono", "<< /BaseFont /SampleSansMono >>", "", StandardMatch{Helvetica, false}},
      {"serif word", "<< /BaseFont /SampleSerif >>", "", StandardMatch{TimesRoman, false}},
      {"symbol only by exact name", "<< /BaseFont /SymbolSample >>", "", std::nullopt},
      {"symbols word", "<< /BaseFont /SampleSymbols >>", "", std::nullopt},
      {"exact symbol", "<< /BaseFont /Symbol >>", "", StandardMatch{Symbol, true}},
      {"dingbats word", "<< /BaseFont /ITC-ZapfDingbats >>", "", StandardMatch{ZapfDingbats, false}},
      {"dingbats ignore style", "<< /BaseFont /BoldDingbats-Italic >>", "", StandardMatch{ZapfDingbats, false}},
      {"weight 700 is bold", "<< /BaseFont /Arial >>", "<< /FontWeight 700 >>", StandardMatch{HelveticaBold, false}},
      {"weight 600 is not", "<< /BaseFont /Arial >>", "<< /FontWeight 600 >>", StandardMatch{Helvetica, false}},
      {"semibold holds bold", "<< /BaseFont /Arial-SemiBold >>", "", StandardMatch{HelveticaBold, false}},
      {"demi word", "<< /BaseFont /Arial-Demi >>", "", StandardMatch{HelveticaBold, false}},
      {"oblique word with angle 0", "<< /BaseFont /Foo-Oblique-Sans >>", "<< /ItalicAngle 0 >>",
       StandardMatch{HelveticaOblique, false}},
      {"no family word", "<< /BaseFont /Garamond >>", "", std::nullopt},
      {"no BaseFont", "<< /Subtype /Type1 >>", "", std::nullopt},
      {"BaseFont not a name", "<< /BaseFont (Helvetica) >>", "", std::nullopt},
      {"prefix not at six", "<< /BaseFont /AB+Helvetica >>", "", StandardMatch{Helvetica, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dict = dict_of(c.font_dict);
    const std::optional<SyntaxDict> descriptor =
        c.descriptor.empty() ? std::nullopt : std::optional<SyntaxDict>(dict_of(c.descriptor));
    EXPECT_EQ(match_standard_font(dict, descriptor), c.want);
  }
}

TEST(MatchStandardFont, ReadsAnItalicAngleGivenByReference) {
  testing::FontDocument doc;
  const int angle = doc.add("-10");
  // The angle is an indirect object, so matching has to resolve it through the document. TimesFoo
  // holds no style word, which leaves the -10 as the sole source of the italic.
  const int descriptor = doc.add("<< /ItalicAngle " + std::to_string(angle) + " 0 R >>");
  const int font = doc.add("<< /BaseFont /TimesFoo >>");
  EXPECT_EQ(match_standard_font(doc.dict(font), doc.dict(descriptor)),
            (StandardMatch{StandardFont::TimesItalic, true}));
}

TEST(FontRequest, ReadsNamesFlagsWeightAndStretch) {
  const auto dict = dict_of("<< /BaseFont /ABCDEF+Foo-BoldItalic >>");
  // The flags are 131072 + 64 + 2 + 1 = 131139. The #20 is the PDF name escape for a space, and
  // the six-letter prefix is dropped from FontName as it is from BaseFont.
  const auto descriptor = dict_of(
      "<< /FontName /XYZABC+FooMT /FontFamily /Foo#20Sans /FontStretch /Condensed /FontWeight 300 "
      "/Flags 131139 >>");
  const FontRequest request = FontRequest::read(dict, descriptor);
  EXPECT_EQ(request.base_font, "Foo-BoldItalic");
  EXPECT_EQ(request.font_name, "FooMT");
  EXPECT_EQ(request.font_family, "Foo Sans");
  EXPECT_EQ(request.stretch, FontStretch::Condensed);
  EXPECT_EQ(request.weight, 300U);
  EXPECT_TRUE(request.fixed_pitch);  // 1
  EXPECT_TRUE(request.serif);        // 2
  EXPECT_TRUE(request.italic);       // 64
  EXPECT_TRUE(request.small_cap);    // 131072
  // Neither the weight of 300 nor the flags ask for bold, so it comes from BoldItalic in BaseFont.
  // Italic is given twice, by that name and by flag 64, so its check does not tell the two sources
  // apart.
  EXPECT_TRUE(request.bold) << "from the name";
  EXPECT_FALSE(request.collection.has_value());
}

TEST(FontRequest, DefaultsWithoutDescriptorAndCaseSensitiveStyleWords) {
  // Style words need their capitals here, although match_standard_font accepts a lower-case
  // helvetica as a family word.
  const FontRequest lower = FontRequest::read(dict_of("<< /BaseFont /foo-bolditalic >>"), std::nullopt);
  EXPECT_EQ(lower.base_font, "foo-bolditalic");
  EXPECT_FALSE(lower.bold);
  EXPECT_FALSE(lower.italic);
  EXPECT_EQ(lower.weight, 400U);
  EXPECT_EQ(lower.stretch, FontStretch::Normal);
  EXPECT_FALSE(lower.fixed_pitch || lower.serif || lower.small_cap);

  // Unlike here, match_standard_font takes a FontWeight of 700 as bold.
  const FontRequest heavy = FontRequest::read(dict_of("<< /BaseFont /Foo >>"), dict_of("<< /FontWeight 900 >>"));
  EXPECT_FALSE(heavy.bold) << "FontWeight does not set bold";
  const FontRequest odd = FontRequest::read(dict_of("<< >>"), dict_of("<< /FontStretch /Wide /FontWeight -5 >>"));
  EXPECT_EQ(odd.stretch, FontStretch::Normal);
  EXPECT_EQ(odd.weight, 400U) << "an unreadable weight keeps the default";
  EXPECT_FALSE(odd.base_font.has_value());
}

TEST(DefaultFontResolver, AnswersStandardQueriesAndFallbacksByFlags) {
  const auto standard = default_font_resolver(FontQuery{FontQuery::Standard{StandardFont::Symbol}});
  ASSERT_TRUE(standard.has_value());
  EXPECT_TRUE(standard->bytes.same_block(standard_font_program(StandardFont::Symbol)));
  EXPECT_EQ(standard->face_index, 0U);

  struct Case {
    std::string_view name;
    bool fixed_pitch, serif, bold, italic;
    StandardFont want;
  };
  // With neither fixed pitch nor serif set the family is Helvetica; bold and italic then pick the
  // member.
  const Case cases[] = {
      {"fixed pitch before serif", true, true, false, false, StandardFont::Courier},
      {"serif", false, true, true, false, StandardFont::TimesBold},
      {"plain italic", false, false, false, true, StandardFont::HelveticaOblique},
      {"bold italic mono", true, false, true, true, StandardFont::CourierBoldOblique},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRequest request;
    request.fixed_pitch = c.fixed_pitch;
    request.serif = c.serif;
    request.bold = c.bold;
    request.italic = c.italic;
    // The resolver is default-constructed, so this also pins that an unset FontResolver gives the
    // built-in programs.
    const auto program = FontResolver()(FontQuery{FontQuery::Fallback{request}});
    ASSERT_TRUE(program.has_value());
    EXPECT_TRUE(program->bytes.same_block(standard_font_program(c.want)));
  }
}

TEST(DefaultFontResolver, EveryBuiltInProgramIsABareCffProgram) {
  for (std::size_t i = 0; i < kStandardFontCount; ++i) {
    const auto& program = standard_font_program(static_cast<StandardFont>(i));
    SCOPED_TRACE(i);
    // Asserted, not just expected, because the next check reads the first byte and must not run on
    // an empty program.
    ASSERT_GT(program.size(), 10000U);
    EXPECT_EQ(program.span()[0], 1) << "CFF major version";
  }
}

TEST(CharacterCollection, AdobeOrderingsByNameOthersByBytes) {
  const auto japan =
      CharacterCollection::from_parts(quirelet::testing::bytes("Adobe"), quirelet::testing::bytes("Japan1"), 6);
  EXPECT_EQ(japan.kind, CharacterCollection::Kind::Japan1);
  EXPECT_EQ(japan.supplement, 6);
  // Case counts in the registry: with adobe even a known ordering such as Japan1 falls to Other,
  // which keeps the registry bytes as given.
  const auto other =
      CharacterCollection::from_parts(quirelet::testing::bytes("adobe"), quirelet::testing::bytes("Japan1"), 0);
  EXPECT_EQ(other.kind, CharacterCollection::Kind::Other);
  EXPECT_EQ(other.registry, quirelet::testing::byte_vector("adobe"));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
