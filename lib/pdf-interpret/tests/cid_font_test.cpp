/*
 * Writes Type 0 font dictionaries as PDF text, loads them and checks the fields that come back:
 * widths, vertical metrics, the CID to glyph map, the encoding CMap, the font program and the
 * Unicode map. Most tests walk a table of cases, each pairing a fragment of PDF with the expected
 * result, and SCOPED_TRACE names the case in a failure. Fragments that refer to other objects go
 * through a FontDocument, whose objects are added first so that their numbers can be written into
 * the text that uses them. Malformed input matters as much here as good input, since the tables
 * fix how much of a damaged entry is still used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cmap_fixture.hpp"
#include "font_fixture.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"
#include "quirelet/pdf-interpret/font.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::dict_of;
using testing::FontDocument;

std::string ref(int number) {
  return std::to_string(number) + " 0 R";
}

std::string program_text(StandardFont font) {
  // The program is copied into a string because the tests pass it on as stream data, which they
  // hold as text.
  const auto bytes = standard_font_program(font).span();
  return {bytes.begin(), bytes.end()};
}

// A Type 0 dictionary over Identity-H whose descendant has `entries`; its program comes from
// the resolver.
std::string type0_with(std::string_view entries) {
  // `entries` is pasted into the descendant, not the outer dictionary, which is where /W, /DW, /W2
  // and /CIDToGIDMap are expected. There is no font descriptor, so nothing is embedded.
  return "<< /Subtype /Type0 /BaseFont /Sample /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType0 " +
         std::string(entries) + " >>] >>";
}

TEST(CidFontLoad, ReadsWidths) {
  // `size` is the number of CIDs in the whole map, while `widths` lists just the ones worth
  // checking by value.
  struct Case {
    std::string_view w;
    std::size_t size;
    std::vector<std::pair<std::uint32_t, float>> widths;
  };
  // A list gives widths to consecutive CIDs and a triple gives one width to a range, so the first
  // case has 2 + 11 = 13 entries. CIDs stop at 65535: a list starting there keeps one width, and a
  // range to 70000 is cut to 65536 entries. Where entries overlap, the later one wins, whichever
  // form it has.
  const Case cases[] = {
      {"[1 [500 600] 10 20 700]", 13, {{1, 500}, {2, 600}, {10, 700}, {20, 700}}},
      {"[65535 [1 2 3]]", 1, {{65535, 1}}},
      {"[0 70000 250]", 65536, {{0, 250}, {65535, 250}}},
      {"[1 [500 /x 600] 5 [7]]", 2, {{1, 500}, {5, 7}}},
      {"[5 3 100 8 [9]]", 1, {{8, 9}}},
      {"[1 [100] 1 [200]]", 1, {{1, 200}}},
      {"[0 10 100 5 [300]]", 11, {{5, 300}, {4, 100}}},
      {"[5 [300] 0 10 100]", 11, {{5, 100}}},
      {"[1 [2] 3 /x 4 [5]]", 1, {{1, 2}}},
      {"[1.5 [2]]", 0, {}},
      {"[-1 [2]]", 0, {}},
  };
  // Bad items do different amounts of damage. Inside a list, /x ends that list but the next entry
  // is still read; a backward range such as 5 to 3 adds nothing and reading goes on; /x in place
  // of a list or range end stops the rest of the array. A first CID of 1.5 or -1 yields no widths.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const std::string text = type0_with("/W " + std::string(c.w));
    const auto font = load_cid_font(dict_of(text), FontResolver(), CMapResolver());
    ASSERT_TRUE(font.has_value());
    // The exact count catches CIDs that should not be there, which the lookups below would miss.
    EXPECT_EQ(font->widths.size(), c.size);
    for (const auto& [cid, width] : c.widths) {
      const auto found = font->widths.find(cid);
      // A missing CID is reported without dereferencing end(), and the remaining CIDs are still
      // checked.
      if (found == font->widths.end()) {
        ADD_FAILURE() << "no width for CID " << cid;
      } else {
        EXPECT_EQ(found->second, width) << "CID " << cid;
      }
    }
  }
}

TEST(CidFontLoad, ResolvesReferencedMetrics) {
  FontDocument doc;
  const int width = doc.add("640");
  const int widths = doc.add("[3 [" + ref(width) + " 200]]");
  const int vertical = doc.add("[1 [-900 " + ref(width) + " 800]]");
  // References appear at two levels: the entries themselves are indirect, and so is a number
  // inside each array. The one object holding 640 serves as the default width, the width of CID 3
  // and the second number of CID 1's vertical metrics.
  const int number = doc.add(type0_with("/DW " + ref(width) + " /W " + ref(widths) + " /W2 " + ref(vertical)));
  const auto font = load_cid_font(doc.dict(number), FontResolver(), CMapResolver());
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->default_width, 640);
  EXPECT_EQ(font->widths, (std::unordered_map<std::uint32_t, float>{{3, 640}, {4, 200}}));
  ASSERT_EQ(font->vertical_metrics.size(), 1u);
  EXPECT_EQ(font->vertical_metrics.at(1), (std::array<float, 3>{-900, 640, 800}));
}

TEST(CidFontLoad, ReadsVerticalMetricsAndDefaults) {
  using Triple = std::array<float, 3>;
  // `size` again counts the whole map. The two defaults are checked in every case, so a row about
  // /W2 also shows that it leaves them alone.
  struct Case {
    std::string_view entries;
    std::size_t size;
    std::vector<std::pair<std::uint32_t, Triple>> metrics;
    float default_width;
    std::array<float, 2> default_vertical;
  };
  // Without usable entries the defaults are 1000 and {880, -1000}; a /DW2 with one number is
  // ignored as a whole. Vertical metrics come in threes: six numbers from CID 1 give CIDs 1 and 2,
  // but four numbers give none, not even the complete first triple.
  const Case cases[] = {
      {"", 0, {}, 1000, {880, -1000}},
      {"/DW 500 /DW2 [900 -1100]", 0, {}, 500, {900, -1100}},
      {"/DW /x /DW2 [900]", 0, {}, 1000, {880, -1000}},
      {"/W2 [1 [-1000 500 880 -900]]", 0, {}, 1000, {880, -1000}},
      {"/W2 [1 [-1000 500 880 -900 250 870]]", 2, {{2, {-900, 250, 870}}}, 1000, {880, -1000}},
      {"/W2 [1 3 -900 250 800 7 [-1 2 3] /x 9 [1 1 1]]",
       4,
       {{3, {-900, 250, 800}}, {7, {-1, 2, 3}}},
       1000,
       {880, -1000}},
      {"/W2 [4294967295 [-1 2 3]]", 0, {}, 1000, {880, -1000}},
      {"/W2 [70000 [-1 2 3]]", 1, {{70000, {-1, 2, 3}}}, 1000, {880, -1000}},
  };
  // In the mixed case, the range 1 to 3 and the list at 7 make four entries, and /x then stops
  // reading before 9. Unlike widths, metrics for CID 70000 are kept, while a list starting at
  // 4294967295 adds nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    const std::string text = type0_with(c.entries);
    const auto font = load_cid_font(dict_of(text), FontResolver(), CMapResolver());
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->vertical_metrics.size(), c.size);
    for (const auto& [cid, triple] : c.metrics) {
      const auto found = font->vertical_metrics.find(cid);
      if (found == font->vertical_metrics.end()) {
        ADD_FAILURE() << "no metrics for CID " << cid;
      } else {
        EXPECT_EQ(found->second, triple) << "CID " << cid;
      }
    }
    EXPECT_EQ(font->default_width, c.default_width);
    EXPECT_EQ(font->default_vertical, c.default_vertical);
  }
}

TEST(CidFontLoad, ReadsCidToGidMaps) {
  // `present` tells a map that exists but is empty from no map at all. Both directions are listed
  // because they can differ in size when CIDs share a glyph.
  struct Case {
    std::string_view name;
    std::string_view entry;  // "S" stands for the stream object
    std::string_view stream_entries, stream_data;
    bool present;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> cid_to_gid;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> gid_to_cid;
  };
  // Each pair of bytes is a big-endian glyph number, and its position is the CID. The hex
  // 0005000701 gives CID 0 glyph 5 and CID 1 glyph 7, and the odd fifth byte is dropped. With
  // 00090009 both CIDs map to glyph 9, but the way back can hold just one of them, CID 1.
  // /Identity gives no map, the same as a missing entry.
  const Case cases[] = {
      {"five bytes: two entries",
       "S",
       "/Filter /ASCIIHexDecode",
       "0005000701>",
       true,
       {{0, 5}, {1, 7}},
       {{5, 0}, {7, 1}}},
      {"shared glyph: the later CID wins",
       "S",
       "/Filter /ASCIIHexDecode",
       "00090009>",
       true,
       {{0, 9}, {1, 9}},
       {{9, 1}}},
      {"empty stream", "S", "", "", true, {}, {}},
      {"a dictionary", "<< /A 1 >>", "", "", false, {}, {}},
      {"Identity", "/Identity", "", "", false, {}, {}},
      {"missing", "", "", "", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    // The stream object is added in every case, but the font refers to it only when the entry is
    // "S".
    const int stream = doc.add_stream(c.stream_entries, c.stream_data);
    const std::string entry = c.entry == "S" ? ref(stream) : std::string(c.entry);
    const int font_number = doc.add(type0_with(entry.empty() ? "" : "/CIDToGIDMap " + entry));
    const auto font = load_cid_font(doc.dict(font_number), FontResolver(), CMapResolver());
    ASSERT_TRUE(font.has_value());
    ASSERT_EQ(font->cid_to_gid.has_value(), c.present);
    // An absent map has nothing further to compare, and reading through the empty optional would
    // be undefined.
    if (!c.present) continue;
    EXPECT_EQ(font->cid_to_gid->cid_to_gid.size(), c.cid_to_gid.size());
    EXPECT_EQ(font->cid_to_gid->gid_to_cid.size(), c.gid_to_cid.size());
    for (const auto& [cid, glyph] : c.cid_to_gid) EXPECT_EQ(font->cid_to_gid->cid_to_gid.at(cid), glyph);
    for (const auto& [glyph, cid] : c.gid_to_cid) EXPECT_EQ(font->cid_to_gid->gid_to_cid.at(glyph), cid);
  }
}

TEST(CidFontLoad, ReadsTheEncodingCMap) {
  // The range starts at code 0x20 with CID 100, so code 0x21 must give 101. /WMode 1 is what makes
  // the loaded font vertical.
  const std::string vertical = cmap_testing::program(
      "/WMode 1 def\n1 begincodespacerange <00> <FF> endcodespacerange\n1 begincidrange <20> <7E> 100 endcidrange");
  // `cid` is left empty where the case does not load, and also for the predefined CMap, where the
  // test asks for some CID without fixing which one.
  struct Case {
    std::string_view name;
    std::string encoding;  // "S": the vertical CMap stream
    bool loads;
    bool horizontal;
    std::uint32_t code;
    std::size_t length;
    std::optional<std::uint32_t> cid;
  };
  // The Identity CMaps read two-byte codes and return the code itself as the CID; they differ in
  // writing direction. A string with the right text, (Identity-H), is still refused because it is
  // not a name.
  const Case cases[] = {
      {"Identity-H", "/Identity-H", true, true, 0x1234, 2, 0x1234},
      {"Identity-V", "/Identity-V", true, false, 0xABCD, 2, 0xABCD},
      {"predefined name from the resolver", "/UniJIS-UCS2-H", true, true, 0x0041, 2, std::nullopt},
      {"embedded CMap program", "S", true, false, 0x21, 1, 101},
      {"unknown name", "/Foo", false, false, 0, 0, std::nullopt},
      {"missing", "", false, false, 0, 0, std::nullopt},
      {"not a name or stream", "(Identity-H)", false, false, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    const int stream = doc.add_stream("", vertical);
    const std::string encoding = c.encoding == "S" ? ref(stream) : c.encoding;
    const int number = doc.add("<< /Subtype /Type0 " + (encoding.empty() ? "" : "/Encoding " + encoding) +
                               " /DescendantFonts [<< /Subtype /CIDFontType2 >>] >>");
    const auto font = load_cid_font(doc.dict(number), FontResolver(), CMapResolver());
    ASSERT_EQ(font.has_value(), c.loads);
    if (!c.loads) continue;
    EXPECT_EQ(font->horizontal, c.horizontal);
    if (c.cid) {
      EXPECT_EQ(font->encoding->lookup_cid(c.code, c.length), c.cid);
    } else {
      EXPECT_TRUE(font->encoding->lookup_cid(c.code, c.length).has_value());
    }
  }
}

TEST(CidFontLoad, FailsWithoutUsableDescendantOrCMapData) {
  // In order: no descendants, an empty array, an array whose item is not a dictionary, and a
  // dictionary where the array should be. The encoding is usable in all four, so the descendant
  // alone causes the failure.
  const std::string_view failing[] = {
      "<< /Subtype /Type0 /Encoding /Identity-H >>",
      "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [] >>",
      "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [/Foo] >>",
      "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts << >> >>",
  };
  for (const std::string_view text : failing) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(load_cid_font(dict_of(text), FontResolver(), CMapResolver()).has_value());
  }
  // A resolver without the predefined data makes a named CMap unusable, and the whole font
  // falls back to the default one.
  const auto dict = dict_of("<< /Subtype /Type0 /Encoding /UniJIS-UCS2-H /DescendantFonts [<< >>] >>");
  EXPECT_FALSE(load_cid_font(dict, FontResolver(), cmap_testing::no_resolver()).has_value());
  FontCache cache;
  // RenderFont::load still returns a font where load_cid_font gave none, and `fallback` is how a
  // caller tells the two outcomes apart.
  const auto font = RenderFont::load(cache, FontResolver(), cmap_testing::no_resolver(), dict);
  ASSERT_TRUE(font.has_value());
  EXPECT_TRUE(font->fallback);
  // An empty descendant dictionary is enough to load when the CMap is usable. Sharing the cache
  // with the failed load also shows that the earlier fallback is not handed out for a different
  // dictionary.
  const auto loaded = RenderFont::load(cache, FontResolver(), CMapResolver(),
                                       dict_of("<< /Subtype /Type0 /Encoding "
                                               "/Identity-H /DescendantFonts [<< "
                                               ">>] >>"));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_FALSE(loaded->fallback);
  EXPECT_EQ(loaded->font_kind(), FontKind::Type0);
}

TEST(CidFontLoad, ChoosesTheProgramAndUnicodeMap) {
  const std::string cff = program_text(StandardFont::TimesRoman);
  // This program is read from the machine's own files, so the test depends on that font being
  // installed.
  const auto ttf =
      quirelet::testing::read_file("/usr/share/javascript/pdf/web/standard_fonts/LiberationSans-Regular.ttf");
  const std::string ttf_text(ttf.begin(), ttf.end());
  // `kind` is the index of the alternative held in the font's program variant: the TrueType data
  // is expected at 0, and CFF data and the resolver's substitutes at 1.
  struct Case {
    std::string_view name;
    std::string_view font_file;  // key of the embedded program, empty for none
    std::string_view program;    // "cff", "ttf" or "junk"
    std::size_t kind;
    bool substituted;
    std::string_view to_unicode;  // extra entry of the Type 0 dictionary
    bool has_unicode, from_collection;
  };
  // The kind follows the data and not the key: TrueType data under FontFile3 gives 0, and bare CFF
  // under FontFile2 gives 1. Unreadable data counts as not embedded, so `substituted` is set. A
  // /ToUnicode of the font's own takes precedence over the map derived from the Japan1 collection,
  // which shows as `from_collection` being false.
  const Case cases[] = {
      {"not embedded, Japan1: the collection's UCS2 map", "", "", 1, true, "", true, true},
      {"not embedded, own ToUnicode by name", "", "", 1, true, "/ToUnicode /Adobe-Japan1-UCS2", true, false},
      {"embedded CFF: the collection's map too", "FontFile3", "cff", 1, false, "", true, true},
      {"OpenType in FontFile3", "FontFile3", "ttf", 0, false, "", true, true},
      {"bare CFF in FontFile2", "FontFile2", "cff", 1, false, "", true, true},
      {"embedded, own ToUnicode by name", "FontFile3", "cff", 1, false, "/ToUnicode /Adobe-Japan1-UCS2", true, false},
      {"unreadable program: the resolver's", "FontFile2", "junk", 1, true, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    // Mixing the named strings with a temporary makes the whole expression a temporary; binding it
    // to a const reference keeps it alive for the rest of the iteration.
    const std::string& data = c.program == "cff" ? cff : c.program == "ttf" ? ttf_text : std::string("junk");
    const int file = doc.add_stream("", data);
    const std::string embedded = c.font_file.empty() ? "" : "/" + std::string(c.font_file) + " " + ref(file);
    const int descriptor = doc.add("<< /Type /FontDescriptor /FontName /MingLiU /Flags 33 " + embedded + " >>");
    const int number =
        doc.add("<< /Subtype /Type0 /BaseFont /ABCDEF+MingLiU /Encoding /Identity-H " + std::string(c.to_unicode) +
                " /DescendantFonts [<< /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> "
                "/FontDescriptor " +
                ref(descriptor) + " >>] >>");
    const auto font = load_cid_font(doc.dict(number), FontResolver(), CMapResolver());
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->program.index(), c.kind);
    EXPECT_EQ(font->substituted, c.substituted);
    EXPECT_EQ(font->to_unicode != nullptr, c.has_unicode);
    EXPECT_EQ(font->unicode_from_collection, c.from_collection);
    // The six-letter subset prefix ABCDEF+ is removed from the name.
    EXPECT_EQ(font->base_font, std::optional<std::string>("MingLiU"));
    EXPECT_EQ(font->flags, std::optional<std::uint32_t>(33));
    // The identity is the key of the outer Type 0 dictionary, not of its descendant.
    EXPECT_TRUE(font->identity == font_dict_key(doc.dict(number)));
  }
}

TEST(CidFontLoad, AsksTheResolverWithTheCollection) {
  // When `standard` is true the query is expected to hold something other than a Fallback, and
  // `kind` and `supplement` are then not looked at.
  struct Case {
    std::string_view name, base_font, system_info, descriptor;
    bool standard;
    CharacterCollection::Kind kind;
    std::int32_t supplement;
    std::optional<std::string> base_font_field;
    std::optional<std::uint32_t> flags;
  };
  using enum CharacterCollection::Kind;
  // ABCDEF+ is stripped as a subset prefix, but AB+ is too short to be one and stays in the name.
  // A missing /Supplement reads as 0. /Flags 16, which sets neither the symbolic bit (4) nor the
  // nonsymbolic bit (32), is expected to come out as no flags, while /Flags 4 is kept.
  const Case cases[] = {
      {"Korea1 fallback", "/ABCDEF+Batang", "<< /Registry (Adobe) /Ordering (Korea1) /Supplement 2 >>", "/Flags 16",
       false, Korea1, 2, "Batang", std::nullopt},
      {"supplement missing", "/AB+Batang", "<< /Registry (Adobe) /Ordering (GB1) >>", "/Flags 4", false, GB1, 0,
       "AB+Batang", 4},
      {"a standard name", "/Courier", "<< /Registry (Adobe) /Ordering (GB1) >>", "", true, GB1, 0, "Courier",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda holds its own copy of this pointer, so the queries it records land in the vector
    // the test reads afterwards.
    auto queries = std::make_shared<std::vector<FontQuery>>();
    const FontResolver resolver([queries](const FontQuery& query) {
      queries->push_back(query);
      return default_font_resolver(query);
    });
    const std::string text = "<< /Subtype /Type0 /BaseFont " + std::string(c.base_font) +
                             " /Encoding /Identity-H /DescendantFonts [<< /CIDSystemInfo " +
                             std::string(c.system_info) + " /FontDescriptor << " + std::string(c.descriptor) +
                             " >> >>] >>";
    const auto font = load_cid_font(dict_of(text), resolver, CMapResolver());
    ASSERT_TRUE(font.has_value());
    // Nothing is embedded, so the resolver must be asked exactly once; front() below relies on
    // this check.
    ASSERT_EQ(queries->size(), 1u);
    EXPECT_EQ(font->base_font, c.base_font_field);
    EXPECT_EQ(font->flags, c.flags);
    const auto* fallback = std::get_if<FontQuery::Fallback>(&queries->front().value);
    ASSERT_EQ(fallback == nullptr, c.standard);
    if (fallback) {
      ASSERT_TRUE(fallback->request.collection.has_value());
      EXPECT_EQ(fallback->request.collection->kind, c.kind);
      EXPECT_EQ(fallback->request.collection->supplement, c.supplement);
    }
  }
  // A resolver with nothing to give ends the load.
  const FontResolver empty([](const FontQuery&) { return std::optional<FontProgram>(); });
  EXPECT_FALSE(load_cid_font(dict_of(type0_with("")), empty, CMapResolver()).has_value());
}

TEST(ToUnicodeLoad, ReadsStreamsAndNames) {
  // Code 0x41 maps to U+0061, a lowercase a. An answer that just repeated the code would give a
  // capital A and fail.
  const std::string map =
      cmap_testing::program("1 begincodespacerange <00> <FF> endcodespacerange\n1 beginbfchar <41> <0061> endbfchar");
  struct Case {
    std::string_view name;
    std::string entry;  // "S": the map stream, "B": an undecodable stream
    bool loads;
  };
  // A stream that cannot be decoded, an unknown name and a value of the wrong type all give a null
  // map, just as a missing entry does.
  const Case cases[] = {
      {"stream", "S", true},
      {"stream of no CMap", "B", false},
      {"predefined name", "/Adobe-GB1-UCS2", true},
      {"unknown name", "/NoSuchMap", false},
      {"missing", "", false},
      {"a number", "7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDocument doc;
    const int good = doc.add_stream("", map);
    const int bad = doc.add_stream("/Filter /FlateDecode", "not deflated");
    const std::string entry = c.entry == "S" ? ref(good) : c.entry == "B" ? ref(bad) : c.entry;
    // The dictionary is a Type 3 font, which shows that load_to_unicode does not depend on the
    // font being Type 0.
    const int number = doc.add("<< /Subtype /Type3 " + (entry.empty() ? "" : "/ToUnicode " + entry) + " >>");
    const auto cmap = load_to_unicode(doc.dict(number), CMapResolver());
    ASSERT_EQ(cmap != nullptr, c.loads);
    // Only the test's own map has known contents; for the predefined name, loading is all that is
    // checked.
    if (c.entry == "S") {
      const auto text = cmap->lookup_unicode(0x41);
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(text->to_u32string(), U"a");
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
