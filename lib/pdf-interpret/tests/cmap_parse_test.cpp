// CMap programs: sections, ranges, names and damage, read through parse_cmap.
#include <gtest/gtest.h>

#include <string>

#include "cmap_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using namespace cmap_testing;

// The length, counted in bytes, is part of the key: 0x41 as a one-byte code and 0x41 as a two-byte
// code are different codes. An empty want means that the lookup must find nothing.
struct CidCase {
  std::string_view name;
  std::string_view body;
  std::uint32_t code;
  std::size_t length;
  std::optional<std::uint32_t> want;
};

// Damage costs only the group it sits in: each body here must still parse, and the cases with bad
// groups check that the lookup finds nothing or that a neighbouring group survived.
TEST(CMapParse, MapsCodesToCids) {
  // A CID range adds the distance from its low code: in <20> <7e> 1, code 0x41 gives 1 + 33 = 34.
  // A notdef range does not count, so code 0x05 in <00> <1f> gives 231 itself. A later range
  // splits an earlier one without shifting the rest: 0x4F gives 1000 + 15, while 0x50 still gives
  // 0x50 from the first range. Where counting would pass 2^32 - 1 there is no CID: 4294967290 + 5
  // is the last one, and the next code finds nothing.
  const CidCase cases[] = {
      {"cidchar", "1 begincidchar\n<8140> 633\nendcidchar", 0x8140, 2, 633},
      {"cidrange counts up", "1 begincidrange\n<20> <7e> 1\nendcidrange", 0x41, 1, 34},
      {"a code of another length is not the same code", "1 begincidrange\n<20> <7e> 1\nendcidrange", 0x41, 2,
       std::nullopt},
      {"past the range", "1 begincidrange\n<20> <7e> 1\nendcidrange", 0x7F, 1, std::nullopt},
      {"three-byte code", "1 begincidchar\n<8ea1a1> 5\nendcidchar", 0x8EA1A1, 3, 5},
      {"four-byte code", "1 begincidrange\n<d840dc00> <d840dcff> 100\nendcidrange", 0xD840DC0B, 4, 111},
      {"range across a byte boundary counts on", "1 begincidrange\n<00fe> <0102> 10\nendcidrange", 0x0100, 2, 12},
      {"notdef range answers codes without a CID",
       "1 beginnotdefrange\n<00> <1f> 231\nendnotdefrange\n1 begincidrange\n<20> <7e> 1\nendcidrange", 0x05, 1, 231},
      {"CID mapping wins over notdef",
       "1 beginnotdefrange\n<00> <ff> 231\nendnotdefrange\n1 begincidchar\n<41> 7\nendcidchar", 0x41, 1, 7},
      {"notdefchar", "1 beginnotdefchar\n<0000> 1\nendnotdefchar", 0x0000, 2, 1},
      {"later mapping of a code wins",
       "2 begincidrange\n<00> <ff> 0\n<40> <4f> 1000\nendcidrange\n1 begincidchar\n<45> 7\nendcidchar", 0x45, 1, 7},
      {"later range cuts the earlier one", "2 begincidrange\n<00> <ff> 0\n<40> <4f> 1000\nendcidrange", 0x4F, 1, 1015},
      {"earlier range keeps what the later leaves", "2 begincidrange\n<00> <ff> 0\n<40> <4f> 1000\nendcidrange", 0x50,
       1, 0x50},
      {"CIDs stop at 2^32 - 1", "1 begincidrange\n<fffffff0> <ffffffff> 4294967290\nendcidrange", 0xFFFFFFF5, 4,
       0xFFFFFFFF},
      {"no CID past 2^32 - 1", "1 begincidrange\n<fffffff0> <ffffffff> 4294967290\nendcidrange", 0xFFFFFFF6, 4,
       std::nullopt},
      {"whole four-byte space", "1 begincidrange\n<00000000> <ffffffff> 0\nendcidrange", 0x12345678, 4, 0x12345678},
      {"literal string codes", "1 begincidchar\n(A) 9\nendcidchar", 0x41, 1, 9},
      {"low above high dropped", "1 begincidrange\n<30> <20> 1\nendcidrange", 0x25, 1, std::nullopt},
      {"codes of different lengths dropped", "1 begincidrange\n<20> <007e> 1\nendcidrange", 0x41, 1, std::nullopt},
      {"five-byte code dropped", "1 begincidchar\n<0000000041> 1\nendcidchar", 0x41, 4, std::nullopt},
      {"negative CID dropped", "1 begincidchar\n<41> -1\nendcidchar", 0x41, 1, std::nullopt},
      {"real CID dropped", "1 begincidchar\n<41> 1.5\nendcidchar", 0x41, 1, std::nullopt},
      {"stray token skipped, next group read", "2 begincidchar\n/oops <41> 3\n<42> 4\nendcidchar", 0x42, 1, 4},
      {"group with a bad hex string dropped", "2 begincidchar\n<0G41> 3 <42> 4\nendcidchar", 0x42, 1, 4},
      {"section without end keyword ends at the next section",
       "1 begincidchar\n<41> 3\n1 begincidrange\n<50> <5f> 10\nendcidrange", 0x51, 1, 11},
      {"section without end keyword keeps its groups", "1 begincidchar\n<41> 3\n1 begincidrange\n<50> <5f> 10\n", 0x41,
       1, 3},
      {"data cut inside a group keeps the earlier groups", "2 begincidchar\n<41> 3\n<42>", 0x41, 1, 3},
  };
  for (const CidCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame that program() adds puts endcmap after the body, so in the cases with no end
    // keyword or half a group, the reader meets that keyword and not the end of the data.
    const auto cmap = parse(program(c.body));
    // ASSERT leaves the whole test, which keeps the next line from dereferencing a failed parse;
    // the cases after it do not run then.
    ASSERT_TRUE(cmap.has_value());
    // Both sides are optional, so one comparison covers the wrong CID, the missing CID and the CID
    // that should not be there.
    EXPECT_EQ(cmap->lookup_cid(c.code, c.length), c.want);
  }
}

// The wanted text is UTF-32, so a character written as a surrogate pair is one element: <D83DDE00>
// is the single U+1F600.
struct UnicodeCase {
  std::string_view name;
  std::string_view body;
  std::uint32_t code;
  std::size_t length;
  std::optional<std::u32string> want;
};

// A range counts its last character up as a code point, not as bytes or UTF-16 units. <D83DDFFF>
// is U+1F7FF, so the next code gives U+1F800, and 0xFFFF in the range from <0020> gives 0x20 +
// 0xFFFF = U+1001F. Counting from U+D7FF lands on a surrogate, which is no character, hence
// U+FFFD.
TEST(CMapParse, MapsCodesToUnicode) {
  // Array elements belong to codes by position. In the array cases /x uses up the place of 0x21,
  // so 0x22 gets the third element, C, and the fourth has no code left. The width limit is tested
  // on both sides: <0000> to <ffff> is 65536 codes and kept, <000000> to <010000> is one more and
  // dropped.
  const UnicodeCase cases[] = {
      {"bfchar", "1 beginbfchar\n<01> <0041>\nendbfchar", 0x01, 1, U"A"},
      {"surrogate pair", "1 beginbfchar\n<01> <D83DDE00>\nendbfchar", 0x01, 1, U"\U0001F600"},
      {"unpaired surrogate", "1 beginbfchar\n<01> <D83D>\nendbfchar", 0x01, 1, U"\uFFFD"},
      {"several characters", "1 beginbfchar\n<0003> <006600660069>\nendbfchar", 0x0003, 2, U"ffi"},
      {"single byte stands for itself", "1 beginbfchar\n<01> <41>\nendbfchar", 0x01, 1, U"A"},
      {"literal string destination", "1 beginbfchar\n<01> (\\000B)\nendbfchar", 0x01, 1, U"B"},
      {"range counts the character up", "1 beginbfrange\n<41> <43> <0061>\nendbfrange", 0x43, 1, U"c"},
      {"range carries into the higher byte", "1 beginbfrange\n<00fe> <0101> <00fe>\nendbfrange", 0x0101, 2, U"\u0101"},
      {"range counts the last of several characters", "1 beginbfrange\n<10> <11> <00660066>\nendbfrange", 0x11, 1,
       U"fg"},
      {"range counts a surrogate pair as one character", "1 beginbfrange\n<01> <02> <D83DDFFF>\nendbfrange", 0x02, 1,
       U"\U0001F800"},
      {"array of texts", "1 beginbfrange\n<20> <22> [<0041> /x <0043> <0044>]\nendbfrange", 0x20, 1, U"A"},
      {"array element that is not a string maps nothing",
       "1 beginbfrange\n<20> <22> [<0041> /x <0043> <0044>]\nendbfrange", 0x21, 1, std::nullopt},
      {"array goes on after it", "1 beginbfrange\n<20> <22> [<0041> /x <0043> <0044>]\nendbfrange", 0x22, 1, U"C"},
      {"array texts past the range ignored", "1 beginbfrange\n<20> <22> [<0041> /x <0043> <0044>]\nendbfrange", 0x23, 1,
       std::nullopt},
      {"largest text range", "1 beginbfrange\n<0000> <ffff> <0020>\nendbfrange", 0xFFFF, 2, U"\U0001001F"},
      {"text range wider than 65536 codes dropped", "1 beginbfrange\n<000000> <010000> <0020>\nendbfrange", 0x10, 3,
       std::nullopt},
      {"counting into the surrogates gives U+FFFD", "1 beginbfrange\n<01> <02> <D7FF>\nendbfrange", 0x02, 1, U"\uFFFD"},
      {"name destination dropped", "1 beginbfchar\n<01> /space\nendbfchar", 0x01, 1, std::nullopt},
      {"later bfchar replaces a range's code",
       "1 beginbfrange\n<41> <43> <0061>\nendbfrange\n1 beginbfchar\n<42> <0058>\nendbfchar", 0x42, 1, U"X"},
      {"range part after the replaced code keeps counting",
       "1 beginbfrange\n<41> <43> <0061>\nendbfrange\n1 beginbfchar\n<42> <0058>\nendbfchar", 0x43, 1, U"c"},
  };
  for (const UnicodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cmap = parse(program(c.body));
    ASSERT_TRUE(cmap.has_value());
    // unicode_of turns a missing text into an empty optional, which differs from an empty string,
    // so a dropped mapping cannot pass as an empty text.
    EXPECT_EQ(unicode_of(*cmap, c.code, c.length), c.want);
  }
}

// A lookup without a length has to choose when codes of several lengths share a value; the
// shortest length that maps the value wins, whatever the order in the program.
TEST(CMapParse, UnicodeByValueAloneTriesShortestLengthFirst) {
  const auto cmap =
      parse(program("1 beginbfchar\n<0041> <0042>\nendbfchar\n1 beginbfchar\n<00000041> <0043>\nendbfchar"));
  ASSERT_TRUE(cmap.has_value());
  ASSERT_TRUE(cmap->lookup_unicode(0x41).has_value());
  EXPECT_EQ(cmap->lookup_unicode(0x41)->to_u32string(), U"B");
  // 0x42 occurs only as a destination, so it must not be found as a code.
  EXPECT_FALSE(cmap->lookup_unicode(0x42).has_value());
  // The two-byte range also maps 0x41, to CID 0x41, but the one-byte mapping to 9 is tried first.
  // 0x141 has no one-byte mapping and falls through to the two-byte range.
  const auto cids = parse(program("1 begincidrange\n<0000> <ffff> 0\nendcidrange\n1 begincidchar\n<41> 9\nendcidchar"));
  ASSERT_TRUE(cids.has_value());
  EXPECT_EQ(cids->lookup_cid(0x41), 9U);
  EXPECT_EQ(cids->lookup_cid(0x141), 0x141U);
}

TEST(CMapParse, ReadsCodespaceWritingModeAndSystemInfo) {
  // Written out in full because program() would supply its own header and frame. Definitions that
  // no check looks at, such as the real CMapVersion and the XUID array, stand between the ones
  // that are checked and must not disturb them.
  const auto cmap = parse(
      "%!PS-Adobe-3.0 Resource-CMap\n%%BeginResource: CMap (Test-V)\n/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\nbegincmap\n/CIDSystemInfo 3 dict dup begin\n  /Registry (Adobe) def\n"
      "  /Ordering (Japan1) def\n  /Supplement 6 def\nend def\n/CMapName /Test-V def\n/CMapVersion 10.001 def\n"
      "/CMapType 1 def\n/XUID [1 10 25343] def\n/WMode 1 def\n"
      "2 begincodespacerange\n  <00> <80>\n  <8140> <9FFC>\nendcodespacerange\n"
      "1 begincidchar\n<41> 34\nendcidchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"
      "%%EndResource\n%%EOF\n");
  ASSERT_TRUE(cmap.has_value());
  EXPECT_EQ(cmap->writing_mode(), WritingMode::Vertical);
  // Low, high and length in bytes; the length comes from the digits written, so <00> <80> is a
  // one-byte range. The comparison below also fails on a range too many or too few.
  const CMapCodespaceRange want[] = {{0x00, 0x80, 1}, {0x8140, 0x9FFC, 2}};
  EXPECT_TRUE(std::ranges::equal(cmap->codespace_ranges(), want));
  ASSERT_TRUE(cmap->collection().has_value());
  EXPECT_EQ(cmap->collection()->kind, CharacterCollection::Kind::Japan1);
  EXPECT_EQ(cmap->collection()->supplement, 6);
  EXPECT_EQ(cmap->lookup_cid(0x41, 1), 34U);
}

// The same facts can come as a dictionary or as an array holding one, besides the def sequence of
// the test above.
TEST(CMapParse, ReadsSystemInfoWrittenAsDictionary) {
  struct Case {
    std::string_view name, body;
    std::optional<CharacterCollection::Kind> want;
  };
  // The registry decides before the ordering: Japan1 under a registry other than Adobe is kind
  // Other. Without an ordering there is no collection at all, which is a different result from
  // Other.
  const Case cases[] = {
      {"dictionary", "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> def",
       CharacterCollection::Kind::GB1},
      {"array of dictionaries", "/CIDSystemInfo [<< /Registry (Adobe) /Ordering (Korea1) /Supplement 1 >>] def",
       CharacterCollection::Kind::Korea1},
      {"identity", "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def",
       CharacterCollection::Kind::Identity},
      {"other registry", "/CIDSystemInfo << /Registry (Foundry) /Ordering (Japan1) >> def",
       CharacterCollection::Kind::Other},
      {"no ordering", "/CIDSystemInfo << /Registry (Adobe) >> def", std::nullopt},
      {"none", "/CMapType 2 def", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cmap = parse(program(std::string(c.body) + "\n1 begincodespacerange <00> <ff> endcodespacerange"));
    ASSERT_TRUE(cmap.has_value());
    const auto collection = cmap->collection();
    // Once both are known to be present or both absent, a wanted kind implies a collection, so the
    // dereference below is valid.
    ASSERT_EQ(collection.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(collection->kind, *c.want);
    }
    // None of the bodies sets WMode, so this checks the default.
    EXPECT_EQ(cmap->writing_mode(), WritingMode::Horizontal);
  }
}

// Kind Other covers any unknown collection, so the registry and ordering bytes are what tells two
// of them apart.
TEST(CMapParse, OtherRegistryKeepsItsBytes) {
  const auto cmap = parse(program("/CIDSystemInfo << /Registry (Foundry) /Ordering (Sample) /Supplement 3 >> def"));
  ASSERT_TRUE(cmap.has_value());
  const auto collection = cmap->collection();
  ASSERT_TRUE(collection.has_value());
  EXPECT_EQ(quirelet::testing::text_of(collection->registry), "Foundry");
  EXPECT_EQ(quirelet::testing::text_of(collection->ordering), "Sample");
  EXPECT_EQ(collection->supplement, 3);
}

// The identity map is built without a parse and holds two-byte codes only: the value 0x41 is found
// with length 2 but not with length 1.
TEST(CMapParse, IdentityMaps) {
  for (const WritingMode mode : {WritingMode::Horizontal, WritingMode::Vertical}) {
    const CMap cmap = CMap::identity(mode);
    EXPECT_EQ(cmap.writing_mode(), mode);
    const CMapCodespaceRange want[] = {{0x0000, 0xFFFF, 2}};
    EXPECT_TRUE(std::ranges::equal(cmap.codespace_ranges(), want));
    for (const std::uint32_t code : {0x0000u, 0x0041u, 0x1234u, 0xFFFFu}) EXPECT_EQ(cmap.lookup_cid(code, 2), code);
    EXPECT_FALSE(cmap.lookup_cid(0x41, 1).has_value());
    EXPECT_FALSE(cmap.lookup_cid(0x10000, 3).has_value());
    ASSERT_TRUE(cmap.collection().has_value());
    EXPECT_EQ(cmap.collection()->kind, CharacterCollection::Kind::Identity);
  }
}

TEST(CMapParse, RefusesDataThatIsNoCMap) {
  // The last case has definitions that CMaps use, but definitions alone do not make the data a
  // CMap.
  const std::string_view cases[] = {
      "",
      "%!PS-Adobe-3.0\n% only a comment\n",
      "BT /F1 12 Tf (Hello) Tj ET",
      "\x89PNG\r\n\x1a\n garbage",
      "/CMapName /X def /WMode 1 def",
  };
  for (const std::string_view data : cases) {
    SCOPED_TRACE(data);
    const auto cmap = parse(data);
    ASSERT_FALSE(cmap.has_value());
    EXPECT_EQ(cmap.error(), CMapError::NotACMap);
    EXPECT_EQ(describe(cmap.error()), "the data is not a CMap");
  }
}

// The begincmap frame is enough for success, so a caller has to ask empty() to learn that there
// are no mappings.
TEST(CMapParse, EmptyCMapProgramIsACMap) {
  const auto cmap = parse(program(""));
  ASSERT_TRUE(cmap.has_value());
  EXPECT_TRUE(cmap->empty());
  EXPECT_FALSE(cmap->lookup_cid(0, 1).has_value());
}

TEST(CMapParse, ToleratesPostScriptNoise) {
  // The keyword inside the comment must not open a section, and comments between a code and its
  // CID must not split the group. The closing brackets at the end match nothing and must not undo
  // the mapping read before them.
  const auto cmap = parse(
      program("/Procs { dup begin (x) pop end } bind def\n[ [ << /A [1 2 <<>> ] >> ] ] pop\n"
              "% a comment with begincidchar in it\n1 begincidchar\n<41> % code\n 7 % cid\nendcidchar\n) } ] >> junk"));
  ASSERT_TRUE(cmap.has_value());
  EXPECT_EQ(cmap->lookup_cid(0x41, 1), 7U);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
