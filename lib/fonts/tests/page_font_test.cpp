// Page fonts read from font dictionaries as text editing sees them: code structure, widths,
// Unicode text, style and metrics, and which texts each font can write again.
#include "quirelet/fonts/page_font.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/cos/parser.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::fonts {
namespace {

// Parses one object and returns a copy of its dictionary, since the parsed object dies with this
// call. A parse failure or a value that is no dictionary is recorded with the source text, and the
// test goes on with an empty dictionary: a fatal ASSERT cannot be used in a function that returns
// a value.
cos::CosDictionary dict(std::string_view source) {
  cos::CosCursor cursor(testing::bytes(source));
  auto parsed = cos::parse_object(cursor);
  EXPECT_TRUE(parsed && parsed->as_dictionary() != nullptr) << source;
  return parsed && parsed->as_dictionary() ? parsed->as_dictionary()->clone() : cos::CosDictionary{};
}

// The document is new and no objects are added to it, so the source has to hold its descriptor,
// widths and descendants inline. Fonts that refer to streams need a document of their own, as in
// the ToUnicode test below.
PdfFont load(std::string_view source) {
  const cos::CosDocument document = cos::CosDocument::create();
  return load_pdf_font(document, dict(source));
}

// Turns the encoded bytes into text that compares with a literal, and keeps a refusal (nullopt)
// distinct from an empty result.
std::optional<std::string> encoded(const PdfFont& font, std::string_view text) {
  const auto bytes = font.encode_text(text);
  if (!bytes) return std::nullopt;
  return testing::text_of(*bytes);
}

TEST(PageFontTest, StandardFontWithoutWidthsReadsStandardEncodingAndMetrics) {
  const PdfFont font = load("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  EXPECT_EQ(font.standard_kind, StandardFontKind::Helvetica);
  // StandardEncoding has curly quotes at 39 and 96, where ASCII has the straight apostrophe and
  // the grave accent.
  EXPECT_EQ(font.to_unicode.at(39), "\u2019");
  EXPECT_EQ(font.to_unicode.at(96), "\u2018");
  // Glyph widths are fractions of the font size, so they compare with a text width measured at
  // size 1.
  EXPECT_DOUBLE_EQ(font.glyph_width(65), standard_font_text_width("A", 1.0));
  EXPECT_EQ(encoded(font, "Hi there"), "Hi there");
  // Bold and italic faces measure by their own metrics, not the regular face's.
  struct Case {
    std::string_view base;
    double a_width;
  };
  for (const Case& c : {Case{"Helvetica-Bold", 0.722}, Case{"Times-Bold", 0.722}, Case{"Times-Italic", 0.611},
                        Case{"Times-BoldItalic", 0.667}}) {
    const PdfFont face = load("<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(c.base) + " >>");
    EXPECT_NEAR(face.glyph_width(65), c.a_width, 1e-6) << c.base;
  }
}

TEST(PageFontTest, NamesGiveSubsetAndStyle) {
  struct Case {
    std::string_view base;
    bool subset, bold, italic;
  };
  // A subset prefix is six capitals, a plus sign and a name after it: five letters, or nothing
  // after the plus, do not count. The prefix stays in the font's name, and style is also found in
  // words such as Semibold and Slanted.
  for (const Case& c : {Case{"ABCDEF+Arial-BoldItalicMT", true, true, true}, Case{"ABCDE+Xy", false, false, false},
                        Case{"ABCDEF+", false, false, false}, Case{"Plain-SemiboldSlanted", false, true, true}}) {
    const PdfFont font = load("<< /Subtype /Type1 /BaseFont /" + std::string(c.base) + " >>");
    EXPECT_EQ(font.name, c.base);
    EXPECT_EQ(font.subset, c.subset) << c.base;
    EXPECT_EQ(font.bold, c.bold) << c.base;
    EXPECT_EQ(font.italic, c.italic) << c.base;
  }
}

TEST(PageFontTest, StandardKindsMeasureByTheirOwnRules) {
  // Times has the shared width table scaled down: "A" is 680 units there, so 0.68 × 0.92 = 0.6256.
  EXPECT_DOUBLE_EQ(load("<< /BaseFont /Times-Roman >>").glyph_width(65), standard_font_text_width("A", 1) * 0.92);
  EXPECT_DOUBLE_EQ(load("<< /BaseFont /ZapfDingbats >>").glyph_width(65), 0.75);
  EXPECT_DOUBLE_EQ(load("<< /BaseFont /Symbol >>").glyph_width(1), 0.75);
  EXPECT_DOUBLE_EQ(load("<< /BaseFont /Courier-Bold >>").glyph_width(200), 0.6);
  // Codes that are control characters are measured as "n".
  EXPECT_DOUBLE_EQ(load("<< /BaseFont /Helvetica >>").glyph_width(130), standard_font_text_width("n", 1));
  // An empty Widths array counts as having none, so even an unknown name falls back to a standard
  // face.
  EXPECT_EQ(load("<< /BaseFont /X /Widths [] >>").standard_kind, StandardFontKind::Helvetica);
}

TEST(PageFontTest, WidthsDecideWhichCodesCanBeWritten) {
  // FirstChar gives the code of the first width, so the three entries belong to 32, 33 and 34.
  // Code 35 lies past the table and takes MissingWidth, 300 / 1000 = 0.3.
  const PdfFont font = load(
      "<< /Subtype /TrueType /BaseFont /Body /FirstChar 32 /Widths [250 0 500] "
      "/FontDescriptor << /MissingWidth 300 >> >>");
  EXPECT_DOUBLE_EQ(font.glyph_width(32), 0.25);
  EXPECT_DOUBLE_EQ(font.glyph_width(33), 0.0);
  EXPECT_DOUBLE_EQ(font.glyph_width(34), 0.5);
  EXPECT_DOUBLE_EQ(font.glyph_width(35), 0.3);
  EXPECT_EQ(encoded(font, " \""), " \"");
  // A zero width marks a code as not writable, although the code has text and can be measured.
  EXPECT_EQ(encoded(font, "!"), std::nullopt);
  // MissingWidth is enough to measure "#" but not to write it.
  EXPECT_EQ(encoded(font, "#"), std::nullopt) << "outside a non-empty width table";
  const PdfFont no_space = load("<< /Subtype /Type1 /BaseFont /CMR10 /FirstChar 32 /Widths [0 500] >>");
  EXPECT_EQ(encoded(no_space, "!"), "!");
  EXPECT_EQ(encoded(no_space, "! !"), std::nullopt) << "a space of no width would run words together";
}

TEST(PageFontTest, Type3MatrixAndBoxSetScaleAndMetrics) {
  // Type 3 widths and box go through the font's own matrix: 60 × 0.01 = 0.6, box top 80 × 0.01 =
  // 0.8 and bottom -20 × 0.01 = -0.2. Without FirstChar the widths start at code 0.
  const PdfFont font =
      load("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 -20 100 80] /Widths [60] >>");
  EXPECT_DOUBLE_EQ(font.glyph_width(0), 0.6);
  EXPECT_DOUBLE_EQ(font.ascent, 0.8);
  EXPECT_DOUBLE_EQ(font.descent, -0.2);
  // A matrix of five numbers is not used, and the scale is 0.001. The box top would then be 0.08,
  // and the ascent is the fallback 0.9 instead.
  const PdfFont odd = load("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0] /FontBBox [0 -20 100 80] /Widths [60] >>");
  EXPECT_DOUBLE_EQ(odd.scale, 0.001);
  EXPECT_DOUBLE_EQ(odd.ascent, 0.9);
}

TEST(PageFontTest, DescriptorMetricsAndStyleFlags) {
  struct Case {
    std::string_view descriptor;
    double ascent, descent;
    bool bold, italic;
  };
  // Metrics that are too large are clamped (2.0 to 1.5, -0.8 to -0.6), while ones too small to be
  // believable give the defaults 0.9 and -0.25. Flag 262144 makes a face bold even at weight 400,
  // and weight 600 does so without a flag. An angle of -0.1 is still upright; -0.11 is italic.
  for (const Case& c : {Case{"/Ascent 2000 /Descent -800", 1.5, -0.6, false, false},
                        Case{"/Ascent 200 /Descent -30", 0.9, -0.25, false, false},
                        Case{"/Flags 262144 /FontWeight 400", 0.9, -0.25, true, false},
                        Case{"/ItalicAngle -0.1", 0.9, -0.25, false, false},
                        Case{"/ItalicAngle -0.11 /FontWeight 600", 0.9, -0.25, true, true},
                        Case{"/Flags 64", 0.9, -0.25, false, true}}) {
    const PdfFont font = load("<< /Subtype /TrueType /BaseFont /Body /Widths [500] /FontDescriptor << " +
                              std::string(c.descriptor) + " >> >>");
    EXPECT_DOUBLE_EQ(font.ascent, c.ascent) << c.descriptor;
    EXPECT_DOUBLE_EQ(font.descent, c.descent) << c.descriptor;
    EXPECT_EQ(font.bold, c.bold) << c.descriptor;
    EXPECT_EQ(font.italic, c.italic) << c.descriptor;
  }
}

TEST(PageFontTest, CompositeFontsReadTwoByteCodesAndCidWidths) {
  // W mixes two forms: "1 [500 600]" lists widths for CIDs 1 and 2, and "5 7 300" gives one width
  // to CIDs 5 through 7. CID 3 is in neither and gets the default of a full em.
  const PdfFont font = load(
      "<< /Subtype /Type0 /BaseFont /ABCDEF+Gothic /Encoding /Identity-H "
      "/DescendantFonts [<< /W [1 [500 600] 5 7 300] >>] >>");
  EXPECT_TRUE(font.composite);
  EXPECT_TRUE(font.to_unicode.empty());
  EXPECT_DOUBLE_EQ(font.glyph_width(1), 0.5);
  EXPECT_DOUBLE_EQ(font.glyph_width(2), 0.6);
  EXPECT_DOUBLE_EQ(font.glyph_width(6), 0.3);
  EXPECT_DOUBLE_EQ(font.glyph_width(3), 1.0);
  // With no ToUnicode map there is no text to look codes up by, so nothing can be written.
  EXPECT_EQ(encoded(font, "A"), std::nullopt);
  // An odd byte at the end becomes a code of length 1 rather than being dropped, so the lengths
  // still add up to the input.
  const auto codes = font.split_char_codes(testing::bytes("\x01\x02\x03"));
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], (std::pair<std::uint32_t, std::size_t>{0x0102, 2}));
  EXPECT_EQ(codes[1], (std::pair<std::uint32_t, std::size_t>{0x03, 1}));
  // A W array that starts with a name yields no ranges instead of failing the load.
  EXPECT_TRUE(load("<< /Subtype /Type0 /DescendantFonts [<< /W [/x 500] >>] >>").width_ranges.empty());
}

TEST(PageFontTest, ToUnicodeMapsAndEncodingCMapsComeFromTheirStreams) {
  cos::CosDocument document = cos::CosDocument::create();
  const std::string to_unicode =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange <0000> <FFFF> "
      "endcodespacerange\n2 beginbfchar <0003> <0041> <0004> <00660069> endbfchar\n"
      "1 beginbfrange <0010> <0012> <3042> endbfrange\nendcmap end end\n";
  // Adds the data as a stream object and returns its number. The font must be loaded with this
  // same document, or the references set below would not resolve.
  const auto stream = [&](const std::string& data) {
    return document.add_object(cos::CosObject(cos::CosStream::make({}, cos::Bytes(data.begin(), data.end()))));
  };
  const std::uint32_t map = stream(to_unicode);
  // Codes of mixed length: one byte up to 7F, two bytes from 8000. Code 8000 maps to CID 100, the
  // one CID with a width in W.
  const std::string encoding =
      "begincmap\n2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
      "1 begincidrange <8000> <80FF> 100 endcidrange\nendcmap\n";
  const std::uint32_t cmap = stream(encoding);
  cos::CosDictionary font = dict("<< /Subtype /Type0 /BaseFont /Gothic /DescendantFonts [<< /W [100 [700]] >>] >>");
  font.set("ToUnicode", cos::CosObject(cos::ObjectId{map, 0}));
  font.set("Encoding", cos::CosObject(cos::ObjectId{cmap, 0}));
  const PdfFont read = load_pdf_font(document, font);
  EXPECT_EQ(read.to_unicode.at(3), "A");
  EXPECT_EQ(read.to_unicode.at(4), "fi");
  // The range starts at 0x10 with U+3042, so 0x11 is one further, U+3043.
  EXPECT_EQ(read.to_unicode.at(0x11), "\u3043");
  EXPECT_EQ(read.codespace, CodespaceKind::Ranges);
  EXPECT_EQ(read.max_code_len, 2u);
  // The length is given because the last byte is zero, where a plain literal would end early.
  const auto codes = read.split_char_codes(testing::bytes(std::string_view("\x41\x80\x00", 3)));
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].second, 1u);
  EXPECT_EQ(codes[1], (std::pair<std::uint32_t, std::size_t>{0x8000, 2}));
  EXPECT_DOUBLE_EQ(read.glyph_width(0x8000), 0.7) << "CID 100 through the encoding CMap";
  // Ligature texts never match a single character.
  EXPECT_EQ(encoded(read, "f"), std::nullopt);
}

TEST(PageFontTest, DifferencesOverrideTheBaseEncoding) {
  // The number 65 sets the code and the names after it take 65, 66, 67 and 68. The unknown name
  // still uses up 67, otherwise uni3042 would land one code too low.
  const PdfFont font = load(
      "<< /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
      "/Differences [65 /Euro /B /nosuchglyph /uni3042] >> >>");
  EXPECT_EQ(font.to_unicode.at(65), "\u20AC");
  EXPECT_EQ(font.to_unicode.at(66), "B");
  EXPECT_EQ(font.to_unicode.at(67), "C") << "an unknown name leaves the base entry";
  EXPECT_EQ(font.to_unicode.at(68), "\u3042");
  EXPECT_EQ(font.to_unicode.at(0x80), "\u20AC");
  // The euro is now at both 65 and 0x80, and 65 is the byte "A".
  EXPECT_EQ(encoded(font, "\u20AC"), "A") << "the smaller code wins";
}

TEST(PageFontTest, DefaultFontMapsAsciiOnly) {
  const PdfFont font = default_pdf_font();
  EXPECT_EQ(font.name, "Helvetica");
  // The printable ASCII characters 0x20 to 0x7E: 126 - 32 + 1 = 95.
  EXPECT_EQ(font.to_unicode.size(), 95u);
  // A flat half em, not the 0.68 that the Helvetica table gives "A".
  EXPECT_DOUBLE_EQ(font.glyph_width(65), 0.5);
}

}  // namespace
}  // namespace quirelet::fonts
