/*
 * Checks how a loaded PDF font turns a character code into a glyph number and into Unicode text,
 * for Type0, Type3, Type1 and TrueType fonts. A test builds a small document in memory, with
 * streams for font programs and CMaps, then adds a font dictionary that refers to them by object
 * number. The dictionary goes through the real loader, and the resulting font is asked for glyphs
 * or text code by code. Expected glyph numbers mostly come from looking up a name in the font
 * program itself, so the tables don't depend on its glyph order. Glyph 0 stands for "no glyph"
 * throughout.
 */
#include "quirelet/pdf-interpret/glyph_lookup.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cff_fixture.hpp"
#include "cmap_fixture.hpp"
#include "font_fixture.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::dict_of;
using testing::FontDocument;

// Writes an object number as an indirect reference with generation 0, so 7 becomes "7 0 R". The
// numbers passed in are those the document returned when the objects were added.
std::string ref(int number) {
  return std::to_string(number) + " 0 R";
}

// Copies the built-in Helvetica program into a string, the form in which the document fixtures
// take a stream's body. Embedding these bytes makes a font whose glyph numbers agree with
// helvetica_glyph.
std::string helvetica_text() {
  const auto bytes = standard_font_program(StandardFont::Helvetica).span();
  return {bytes.begin(), bytes.end()};
}

// Reads a TrueType program from an absolute path, so the tests that call this need that font file
// installed on the machine that runs them.
std::string liberation_text() {
  const auto data =
      quirelet::testing::read_file("/usr/share/javascript/pdf/web/standard_fonts/LiberationSans-Regular.ttf");
  return {data.begin(), data.end()};
}

// Gives 0 both when the program can't be parsed and when it has no glyph of that name. Tests that
// need a real glyph therefore check the result against 0 before relying on it.
std::uint32_t helvetica_glyph(std::string_view name) {
  const auto blob = CffFontBlob::create(standard_font_program(StandardFont::Helvetica));
  return blob ? blob->glyph_for_name(name).value_or(0) : 0;
}

// Loads through a cache made for this call, so two calls share nothing through it. A failed load,
// or one that ended in a fallback font, is recorded as a test failure, but the caller still gets a
// default font and runs on.
RenderFont render_font_of(const SyntaxDict& dict) {
  FontCache cache;
  const auto font = RenderFont::load(cache, FontResolver(), CMapResolver(), dict);
  EXPECT_TRUE(font.has_value());
  EXPECT_FALSE(font && font->fallback);
  return font.value_or(RenderFont{});
}

TEST(GlyphNames, ParsesGlyphIdNames) {
  // An empty pair of braces expects no value, which differs from 0: "g0" is glyph 0, while "g"
  // alone is not a glyph id name. One plus sign may precede the digits, a minus or a second plus
  // may not. 4294967295 is the largest 32-bit value, and one more is refused instead of wrapping
  // to 0.
  const std::pair<std::string_view, std::optional<std::uint32_t>> cases[] = {
      {"g37", 37},         {"g+5", 5},   {"g0", 0},   {"g4294967295", 4294967295u},
      {"g4294967296", {}}, {"g", {}},    {"g+", {}},  {"g-1", {}},
      {"gx", {}},          {"g12a", {}}, {"G12", {}}, {"g++1", {}},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(parse_g_glyph_name(name), want) << name;
}

// Two-byte codes over Identity-H: 1 stands for "z", 2 for "AB", 3 for the number 66 ("B"),
// 5 for a character Helvetica lacks; 4 has no entry.
constexpr std::string_view kToUnicode =
    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "3 beginbfchar <0001> <007A> <0002> <00410042> <0005> <4E00> endbfchar\n"
    "1 begincidchar <0003> 66 endcidchar";

// Checks which source decides the glyph of a composite font: the ToUnicode map with a substitute
// program, the CID with an embedded one, or a CIDToGIDMap.
TEST(Type0GlyphLookup, MapsCodesToGlyphs) {
  const std::uint32_t a = helvetica_glyph("z");
  const std::uint32_t b = helvetica_glyph("B");
  ASSERT_NE(a, 0u);
  // Under Identity-H a code that Unicode can't resolve keeps its own number as glyph. If "z" were
  // glyph 1 or "B" glyph 3, the table could not tell a Unicode match from that fallback.
  ASSERT_NE(a, 1u);
  ASSERT_NE(b, 3u);
  struct Case {
    std::string_view name;
    std::string_view encoding;    // "E": a one-byte CMap giving code 0 the CID 70000
    std::string_view descendant;  // "F": embedded Helvetica; "M": CIDToGIDMap of 5 bytes; "Z": empty map
    bool to_unicode;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> glyphs;
  };
  // In the substitute case, code 1 finds "z" and code 3 finds "B" through Unicode. Code 2 stands
  // for two characters, 4 has no entry and 5 has no glyph, so these keep their CIDs. The embedded
  // case has the same ToUnicode map, yet code 1 stays glyph 1. In the CMap case code 0 has CID
  // 70000, whose low 16 bits are 70000 - 65536 = 4464, and code 0x20 lies outside the codespace
  // and gives 0.
  const Case cases[] = {
      {"substitute: Unicode first", "/Identity-H", "", true, {{1, a}, {2, 2}, {3, b}, {4, 4}, {5, 5}}},
      {"embedded: CIDs only", "/Identity-H", "F", true, {{1, 1}, {2, 2}, {3, 3}}},
      {"CIDToGIDMap", "/Identity-H", "M", false, {{0, 5}, {1, 7}, {2, 0}}},
      {"empty CIDToGIDMap", "/Identity-H", "Z", false, {{0, 0}, {1, 0}}},
      {"low 16 bits of a large CID", "E", "", false, {{0, 4464}, {0x20, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    // All streams are added for each case, but the font dictionary below refers just to those the
    // case asks for. The others stay in the document unused.
    const int to_unicode = doc.add_stream("", cmap_testing::program(kToUnicode));
    const int encoding = doc.add_stream("", cmap_testing::program("1 begincodespacerange <00> <1F> endcodespacerange\n"
                                                                  "1 begincidrange <00> <1F> 70000 endcidrange"));
    const int program = doc.add_stream("", helvetica_text());
    // The hex decodes to the five bytes 00 05 00 07 01. Read as two-byte entries, CID 0 gives
    // glyph 5 and CID 1 gives glyph 7. CID 2 has a single byte left, which is no full entry, so it
    // gives 0.
    const int map = doc.add_stream("/Filter /ASCIIHexDecode", "0005000701>");
    // An empty map is still a map: it sends the CIDs to glyph 0 and does not act like a missing
    // entry, which would leave them unchanged.
    const int empty = doc.add_stream("", "");
    std::string descendant;
    if (c.descendant == "F") descendant = "/FontDescriptor << /FontFile3 " + ref(program) + " >>";
    if (c.descendant == "M") descendant = "/CIDToGIDMap " + ref(map);
    if (c.descendant == "Z") descendant = "/CIDToGIDMap " + ref(empty);
    const int number = doc.add("<< /Subtype /Type0 /BaseFont /Sample /Encoding " +
                               (c.encoding == "E" ? ref(encoding) : std::string(c.encoding)) +
                               (c.to_unicode ? " /ToUnicode " + ref(to_unicode) : std::string()) +
                               " /DescendantFonts [<< " + descendant + " >>] >>");
    const RenderFont font = render_font_of(doc.dict(number));
    ASSERT_EQ(font.font_kind(), FontKind::Type0);
    for (const auto& [code, glyph] : c.glyphs) EXPECT_EQ(font.glyph_for_code(code), glyph) << "code " << code;
  }
}

// Checks the order in which text is sought: the font's own ToUnicode map, then the map of the
// character collection by CID, then the glyph names of the embedded program.
TEST(Type0GlyphLookup, GivesUnicodeFromTheMapOrTheCollection) {
  struct Case {
    std::string_view name;
    std::string extra;
    std::uint32_t code;
    std::optional<std::u32string> text;
  };
  // Code 4 is not in the font's map, and CID 4 of Japan1 is "#". With UniJIS-UCS2-H the code is a
  // UCS-2 value that first becomes a CID: 0x0041 leads to CID 34, and the collection turns 34 back
  // into "A". Looking up 0x0041 itself as a CID would give another character. In the last case
  // Identity-H makes the code, the CID and the glyph number equal.
  const Case cases[] = {
      {"own map, one character", "/Encoding /Identity-H /ToUnicode T", 1, U"z"},
      {"own map, two characters", "/Encoding /Identity-H /ToUnicode T", 2, U"AB"},
      {"own map, no entry: the collection by CID", "/Encoding /Identity-H /ToUnicode T", 4, U"#"},
      {"collection map keyed by CID", "/Encoding /UniJIS-UCS2-H", 0x0041, U"A"},
      {"collection map keyed by CID", "/Encoding /UniJIS-UCS2-H", 0x3042, U"\u3042"},
      {"no map: the program's glyph name",
       "/Encoding /Identity-H /DescendantFonts [<< /FontDescriptor << /FontFile3 P "
       ">> >>]",
       helvetica_glyph("zcaron"), U"\u017E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    const int to_unicode = doc.add_stream("", cmap_testing::program(kToUnicode));
    const int program = doc.add_stream("", helvetica_text());
    std::string extra = c.extra;
    // The letters T and P in the case texts are placeholders, since object numbers are known only
    // once the streams exist. Both "/ToUnicode " and "/FontFile3 " are 11 characters long, so the
    // letter to replace is at offset 11 in either.
    if (const auto at = extra.find("/ToUnicode T"); at != std::string::npos) extra.replace(at + 11, 1, ref(to_unicode));
    if (const auto at = extra.find("/FontFile3 P"); at != std::string::npos) extra.replace(at + 11, 1, ref(program));
    // The case with its own descendant font must not get the Japan1 one as well: it has to run
    // without a known collection, or the glyph names would not be reached.
    const bool own_descendant = extra.find("DescendantFonts") != std::string::npos;
    const std::string japan1 = "/DescendantFonts [<< /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) >> >>]";
    const int number =
        doc.add("<< /Subtype /Type0 /BaseFont /Sample " + extra + (own_descendant ? "" : " " + japan1) + " >>");
    const RenderFont font = render_font_of(doc.dict(number));
    ASSERT_EQ(font.font_kind(), FontKind::Type0);
    EXPECT_EQ(glyph_unicode(font, c.code), c.text);
  }
}

// Embedded programs without a ToUnicode entry: the collection's map by CID where the ordering is
// an Adobe one, else the program's own Unicode map or glyph names by glyph; a ToUnicode entry,
// where it has the code, still comes first, and the same order reads the codes it lacks.
TEST(Type0GlyphLookup, GivesUnicodeOfEmbeddedProgramsWithoutToUnicode) {
  const std::string cid_keyed = testing::cid_keyed_cff({{34}, {843}, {9000}});
  const std::string liberation = liberation_text();
  // The glyphs of "A" and of the fi ligature, found the way a simple TrueType font finds them.
  FontDocument simple;
  const int simple_program = simple.add_stream("", liberation);
  const int simple_font = simple.add("<< /Subtype /TrueType /FontDescriptor << /FontFile2 " + ref(simple_program) +
                                     " /Flags 32 >> /Encoding << /Differences [1 /fi] >> >>");
  const RenderFont by_name = render_font_of(simple.dict(simple_font));
  // These glyph numbers later serve as character codes. Under Identity-H, with no CIDToGIDMap,
  // code, CID and glyph number coincide, so asking for the text of code glyph_a asks for the text
  // of that glyph.
  const std::uint32_t glyph_a = by_name.glyph_for_code('A');
  const std::uint32_t glyph_fi = by_name.glyph_for_code(1);
  // Glyph 0 would turn the two TrueType cases below into further .notdef cases, which expect no
  // text.
  ASSERT_NE(glyph_a, 0U);
  ASSERT_NE(glyph_fi, 0U);
  struct Case {
    std::string_view name;
    // A pointer saves copying a whole font program into each case. The strings pointed to are
    // locals of the test and outlive the table.
    const std::string* program;
    std::string_view subtype, ordering, to_unicode;
    std::uint32_t code;
    std::optional<std::u32string> text;
  };
  const std::string helvetica = helvetica_text();
  // Codes 1 and 34 separate the sources. The ToUnicode map has code 1, so "z" wins even over
  // Japan1. It lacks 34, so the answer is "A" with Japan1 and nothing with Identity when the CFF
  // is CID-keyed and carries no glyph names. The ligature glyph reads as the single character
  // U+FB01, not as two letters.
  const Case cases[] = {
      {"CID-keyed CFF, Japan1: the collection by CID", &cid_keyed, "CIDFontType0", "Japan1", "", 34, U"A"},
      {"CID-keyed CFF, Japan1, kana", &cid_keyed, "CIDFontType0", "Japan1", "", 843, U"\u3042"},
      {"CID-keyed CFF, Identity: nothing tells", &cid_keyed, "CIDFontType0", "Identity", "", 34, std::nullopt},
      {"TrueType, Identity: its cmap backwards", &liberation, "CIDFontType2", "Identity", "", glyph_a, U"A"},
      {"TrueType, ligature glyph", &liberation, "CIDFontType2", "Identity", "", glyph_fi, U"\uFB01"},
      {"TrueType, .notdef", &liberation, "CIDFontType2", "Identity", "", 0, std::nullopt},
      {"TrueType, no such glyph", &liberation, "CIDFontType2", "Identity", "", 0xFFFF, std::nullopt},
      {"TrueType, Japan1: the collection first", &liberation, "CIDFontType2", "Japan1", "", 34, U"A"},
      {"name-keyed CFF, Identity: glyph names", &helvetica, "CIDFontType0", "Identity", "", helvetica_glyph("zcaron"),
       U"\u017E"},
      {"own ToUnicode first", &liberation, "CIDFontType2", "Identity", "/ToUnicode T", 1, U"z"},
      {"own ToUnicode without the code: the program's map", &liberation, "CIDFontType2", "Identity", "/ToUnicode T",
       glyph_a, U"A"},
      {"own ToUnicode over the collection", &cid_keyed, "CIDFontType0", "Japan1", "/ToUnicode T", 1, U"z"},
      {"own ToUnicode without the code: the collection", &cid_keyed, "CIDFontType0", "Japan1", "/ToUnicode T", 843,
       U"\u3042"},
      {"own ToUnicode without the code, nothing else tells", &cid_keyed, "CIDFontType0", "Identity", "/ToUnicode T", 34,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    const int to_unicode = doc.add_stream("", cmap_testing::program(kToUnicode));
    const int program = doc.add_stream("", *c.program);
    // The case's text works as a flag: when it isn't empty it is replaced whole by an entry with
    // the real object number.
    std::string own = std::string(c.to_unicode);
    if (!own.empty()) own = "/ToUnicode " + ref(to_unicode);
    // TrueType programs go under /FontFile3 here just as the CFF ones do, so these cases also
    // expect a TrueType program to be read from that key.
    const int number = doc.add("<< /Subtype /Type0 /BaseFont /Sample /Encoding /Identity-H " + own +
                               " /DescendantFonts [<< /Subtype /" + std::string(c.subtype) +
                               " /CIDSystemInfo << /Registry (Adobe) /Ordering (" + std::string(c.ordering) +
                               ") >> /FontDescriptor << /FontFile3 " + ref(program) + " >> >>] >>");
    const RenderFont font = render_font_of(doc.dict(number));
    ASSERT_EQ(font.font_kind(), FontKind::Type0);
    EXPECT_EQ(glyph_unicode(font, c.code), c.text);
  }
}

// Glyph ids of a Type3 font belong to names, not to codes. Codes 65 and 70 both name A and share
// id 1, uni20AC gets id 2, and code 67 has no name and gives 0. Asking for 65 again must not use
// up another id, so the next free one is 3.
TEST(Type3GlyphLookup, HandsOutIdsByNameAndGivesText) {
  const auto dict = dict_of("<< /Subtype /Type3 /Encoding << /Differences [65 /A /uni20AC 70 /A] >> >>");
  const Type3Font font = load_type3_font(dict, CMapResolver());
  const std::pair<std::uint32_t, std::uint32_t> glyphs[] = {{65, 1}, {66, 2}, {65, 1}, {70, 1}, {67, 0}};
  for (const auto& [code, glyph] : glyphs) EXPECT_EQ(type3_glyph_for_code(font, code), glyph) << "code " << code;
  EXPECT_EQ(font.next_glyph_id, 3u);
  EXPECT_EQ(font.glyph_name_for_id(2), std::optional<std::string>("uni20AC"));

  // Code 66 gets its text from the name uni20AC. Codes 67 and 126 have no name in /Differences and
  // are read as ASCII characters. Control codes 20 and 127 give nothing, and neither does 0x141,
  // which must not be cut to its low byte 0x41 and read as "A".
  const std::pair<std::uint32_t, std::optional<std::u32string>> texts[] = {
      {65, U"A"},         {66, U"\u20AC"},       {67, U"C"}, {126, U"~"}, {127, std::nullopt},
      {20, std::nullopt}, {0x141, std::nullopt},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(type3_glyph_unicode(font, code), text) << "code " << code;
}

TEST(SimpleGlyphLookup, StandardAndCffFonts) {
  FontDocument doc;
  const int program = doc.add_stream("", helvetica_text());
  const int descriptor = doc.add("<< /FontFile3 " + ref(program) + " >>");
  const int embedded =
      doc.add("<< /Subtype /Type1 /BaseFont /Sample /FontDescriptor " + ref(descriptor) +
              " /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [200 /nbspace /nosuch] >> >>");
  const int standard = doc.add("<< /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // The cases for codes 160, 173 and 200 expect the glyphs of space and hyphen in place of the
  // missing names. If the program had glyphs of its own for those names, that replacement would
  // not be tested.
  ASSERT_EQ(helvetica_glyph("nbspace"), 0u) << "the fixture program must lack nbspace";
  ASSERT_EQ(helvetica_glyph("sfthyphen"), 0u);
  struct Case {
    int number;
    std::uint32_t code;
    std::string_view glyph_name;  // empty: glyph 0
  };
  // WinAnsiEncoding names code 160 nbspace and 173 sfthyphen, which this program lacks, and the
  // undefined code 129 counts as a bullet. /Differences gives 200 the name nbspace, which ends at
  // space, and 201 the name nosuch, which has no replacement and gives 0.
  const Case cases[] = {
      {embedded, 65, "A"},       {embedded, 160, "space"}, {embedded, 173, "hyphen"}, {embedded, 129, "bullet"},
      {embedded, 200, "space"},  {embedded, 201, ""},      {embedded, 20, ""},        {standard, 65, "A"},
      {standard, 129, "bullet"}, {standard, 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " code " + std::to_string(c.code));
    const RenderFont font = render_font_of(doc.dict(c.number));
    const std::uint32_t want = c.glyph_name.empty() ? 0 : helvetica_glyph(c.glyph_name);
    // Guards the table itself: a name the program doesn't have would give 0 and could match a
    // failed lookup by accident.
    EXPECT_TRUE(c.glyph_name.empty() || want != 0);
    EXPECT_EQ(font.glyph_for_code(c.code), want);
  }
  const RenderFont font = render_font_of(doc.dict(standard));
  const std::uint32_t a = font.glyph_for_code(65);
  // The record of a standard font also keeps the way back from glyph to code. Here the glyph found
  // for 65 must lead to 65 again.
  const auto& record = *std::get<std::shared_ptr<StandardFontRecord>>(std::get<0>(font.kind)->program);
  EXPECT_EQ(record.glyph_codes.at(a), 65);
}

// Loads one program twice with the same encoding, differing only in the descriptor's flags: 32
// marks the font nonsymbolic and 4 symbolic. The first is looked up by glyph name, the second by
// the code itself.
TEST(SimpleGlyphLookup, TrueTypeCharacterMaps) {
  FontDocument doc;
  const int program = doc.add_stream("", liberation_text());
  const int nonsymbolic = doc.add("<< /FontFile2 " + ref(program) + " /Flags 32 >>");
  const int symbolic = doc.add("<< /FontFile2 " + ref(program) + " /Flags 4 >>");
  // The names take codes 20 to 23 in turn. uni20AC and Euro must reach the same glyph, g37 means
  // glyph number 37 directly, and zzz is unknown and gives 0.
  const std::string encoding =
      " /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [20 /uni20AC /Euro /g37 /zzz] >>";
  const int plain = doc.add("<< /Subtype /TrueType /FontDescriptor " + ref(nonsymbolic) + encoding + " >>");
  const int symbol = doc.add("<< /Subtype /TrueType /FontDescriptor " + ref(symbolic) + encoding + " >>");
  const RenderFont by_name = render_font_of(doc.dict(plain));
  const RenderFont by_code = render_font_of(doc.dict(symbol));
  const std::uint32_t euro = by_name.glyph_for_code(21);
  EXPECT_NE(euro, 0u);
  EXPECT_EQ(by_name.glyph_for_code(20), euro);
  EXPECT_EQ(by_name.glyph_for_code(22), 37u);
  EXPECT_EQ(by_name.glyph_for_code(23), 0u);
  const std::uint32_t a = by_name.glyph_for_code(65);
  EXPECT_NE(a, 0u);
  EXPECT_EQ(by_code.glyph_for_code(65), a);
  EXPECT_EQ(by_code.glyph_for_code(21), 0u) << "symbolic lookup goes by the code, not the name";
  // The embedded form keeps its answers by code, so the glyph found for code 21 must be there
  // under 21.
  const auto& form = std::get<TrueTypeFont::Embedded>(std::get<1>(by_name.kind)->form);
  EXPECT_EQ(form.code_glyphs.at(21), euro);
}

// A ToUnicode entry that gives U+0000 is passed over for a Type1 font, which then reads code 0x41
// as "A", but is returned as it stands for a TrueType font.
TEST(SimpleGlyphUnicode, NulFromToUnicodeDependsOnTheKind) {
  FontDocument doc;
  const int map = doc.add_stream("", cmap_testing::program("1 begincodespacerange <00> <FF> endcodespacerange\n"
                                                           "2 beginbfchar <41> <0000> <42> <00660069> endbfchar"));
  const int program = doc.add_stream("", liberation_text());
  const int type1 = doc.add("<< /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " + ref(map) + " >>");
  const int truetype = doc.add("<< /Subtype /TrueType /ToUnicode " + ref(map) + " /FontDescriptor << /FontFile2 " +
                               ref(program) + " /Flags 32 >> /Encoding << /Differences [67 /f_i] >> >>");
  struct Case {
    int number;
    std::uint32_t code;
    std::optional<std::u32string> text;
  };
  // The NUL string is built by count because a string made from the literal would end at the NUL
  // and be empty. Code 0x42 gives the letters f and i from the map. Code 0x43 gives them for the
  // TrueType font from the name f_i, whose parts are joined, while the Type1 font has no such name
  // there and gives "C".
  const Case cases[] = {
      {type1, 0x41, U"A"},
      {type1, 0x42, U"fi"},
      {type1, 0x43, U"C"},
      {type1, 20, std::nullopt},
      {truetype, 0x41, std::u32string(1, U'\0')},
      {truetype, 0x42, U"fi"},
      {truetype, 0x43, U"fi"},
      {truetype, 0x44, U"D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " code " + std::to_string(c.code));
    EXPECT_EQ(glyph_unicode(render_font_of(doc.dict(c.number)), c.code), c.text);
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
