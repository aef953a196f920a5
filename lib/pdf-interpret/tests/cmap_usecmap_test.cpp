// CMaps that use other CMaps, and the bounds on what one CMap may hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "cmap_fixture.hpp"
#include "quirelet/pdf-interpret/cmap_predefined.hpp"

namespace quirelet::pdf_interpret {
namespace {

using namespace cmap_testing;

const std::string kBase = program(
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> def\n"
    "1 begincodespacerange\n<0000> <ffff>\nendcodespacerange\n"
    "1 begincidrange\n<0000> <00ff> 100\nendcidrange\n1 beginbfchar\n<0001> <0041>\nendbfchar");

TEST(CMapUsecmap, TakesTheUsedMappingsAndOverridesThem) {
  const auto cmap = parse(program("/WMode 1 def\n/Base usecmap\n1 begincidchar\n<0010> 7\nendcidchar"),
                          table_resolver({{"Base", kBase}}));
  ASSERT_TRUE(cmap.has_value());
  EXPECT_EQ(cmap->lookup_cid(0x0011, 2), 117U);  // from the used CMap
  EXPECT_EQ(cmap->lookup_cid(0x0010, 2), 7U);    // its own mapping wins
  ASSERT_TRUE(cmap->lookup_unicode(0x0001, 2).has_value());
  EXPECT_EQ(cmap->lookup_unicode(0x0001, 2)->to_u32string(), U"A");
  EXPECT_EQ(cmap->codespace_ranges().size(), 1U);
  // Writing mode and system info are the using CMap's own.
  EXPECT_EQ(cmap->writing_mode(), WritingMode::Vertical);
  EXPECT_FALSE(cmap->collection().has_value());
}

TEST(CMapUsecmap, UnknownOrUnreadableCMapIsSkipped) {
  const auto resolver = table_resolver({{"Broken", "not a cmap at all"}});
  for (const std::string_view used : {"/Missing usecmap", "/Broken usecmap", "(NotAName) usecmap", "usecmap"}) {
    SCOPED_TRACE(used);
    const auto cmap = parse(program(std::string(used) + "\n1 begincidchar\n<41> 3\nendcidchar"), resolver);
    ASSERT_TRUE(cmap.has_value());
    EXPECT_EQ(cmap->lookup_cid(0x41, 1), 3U);
  }
  // A program that is only a usecmap of nothing is still a CMap, an empty one.
  const auto alone = parse("/Missing usecmap", resolver);
  ASSERT_TRUE(alone.has_value());
  EXPECT_TRUE(alone->empty());
}

TEST(CMapUsecmap, CyclesEndAtTheSecondVisit) {
  const auto resolver = table_resolver({
      {"A", program("/B usecmap\n1 begincidchar\n<01> 1\nendcidchar")},
      {"B", program("/A usecmap\n1 begincidchar\n<02> 2\nendcidchar")},
      {"Self", program("/Self usecmap\n1 begincidchar\n<03> 3\nendcidchar")},
  });
  const auto cmap = parse(program("/A usecmap /Self usecmap"), resolver);
  ASSERT_TRUE(cmap.has_value());
  EXPECT_EQ(cmap->lookup_cid(0x01, 1), 1U);
  EXPECT_EQ(cmap->lookup_cid(0x02, 1), 2U);
  EXPECT_EQ(cmap->lookup_cid(0x03, 1), 3U);
}

TEST(CMapUsecmap, ChainsStopAtEightLevels) {
  // L0 uses L1 uses L2 ...; each maps the code of its own number.
  std::map<std::string, std::string> programs;
  for (int level = 0; level < 20; ++level) {
    programs["L" + std::to_string(level)] =
        program("/L" + std::to_string(level + 1) + " usecmap\n1 begincidchar\n<" + std::string(level < 16 ? "0" : "1") +
                "0123456789abcdef"[level % 16] + "> " + std::to_string(level) + "\nendcidchar");
  }
  const auto cmap = parse(program("/L0 usecmap"), table_resolver(programs));
  ASSERT_TRUE(cmap.has_value());
  for (std::uint32_t level = 0; level < 8; ++level) EXPECT_EQ(cmap->lookup_cid(level, 1), level);
  EXPECT_FALSE(cmap->lookup_cid(8, 1).has_value());
}

TEST(CMapUsecmap, ReadsAtMost64DifferentCMaps) {
  std::map<std::string, std::string> programs;
  std::string uses;
  for (int i = 0; i < 70; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "<%02x>", i);
    programs["N" + std::to_string(i)] = program(std::string("1 begincidchar ") + code + " 1 endcidchar");
    uses += "/N" + std::to_string(i) + " usecmap\n";
  }
  const auto cmap = parse(program(uses + uses), table_resolver(programs));
  ASSERT_TRUE(cmap.has_value());
  for (std::uint32_t i = 0; i < 64; ++i) EXPECT_EQ(cmap->lookup_cid(i, 1), 1U);
  for (std::uint32_t i = 64; i < 70; ++i) EXPECT_FALSE(cmap->lookup_cid(i, 1).has_value());
}

TEST(CMapLimits, StopsAtTheRangeBudgetKeepingWhatWasRead) {
  // A large predefined CMap used again and again until more than 2^20 ranges have been read,
  // then a small CMap of our own: reading stops inside the repetitions, so the small one adds
  // nothing, and what was read before the stop stays.
  const CMapName big{{'U', 'n', 'i', 'C', 'N', 'S', '-', 'U', 'T', 'F', '1', '6', '-', 'H'}};
  const auto big_data = predefined_cmap_data(big);
  ASSERT_TRUE(big_data.has_value());
  const auto big_cmap = parse_cmap(big_data->span(), no_resolver());
  ASSERT_TRUE(big_cmap.has_value());
  std::size_t ranges = big_cmap->codespace_ranges().size();
  for (std::size_t i = 0; i < CMap::kMaxCodeLength; ++i) ranges += big_cmap->cid_ranges()[i].size();
  const std::size_t repeats = (std::size_t{1} << 20) / ranges + 2;

  const CMapResolver resolver([&](const CMapName& name) -> std::optional<base::SharedBytes> {
    if (name.bytes == big.bytes) return big_data;
    if (name.bytes == std::vector<std::uint8_t>{'S'}) {
      return base::SharedBytes(quirelet::testing::byte_vector(program("1 begincidchar <4e00> 1 endcidchar")));
    }
    return std::nullopt;
  });
  std::string uses;
  for (std::size_t i = 0; i < repeats; ++i) uses += "/UniCNS-UTF16-H usecmap\n";
  const auto cmap = parse(program(uses + "/S usecmap\n1 begincidchar <ffff> 7 endcidchar"), resolver);
  ASSERT_TRUE(cmap.has_value());
  EXPECT_EQ(cmap->lookup_cid(0x4E00, 2), big_cmap->lookup_cid(0x4E00, 2));
  EXPECT_NE(cmap->lookup_cid(0x4E00, 2), 1U);
  EXPECT_FALSE(cmap->lookup_cid(0xFFFF, 2).has_value());
}

TEST(CMapLimits, DeepNestingIsSkippedWithoutRecursion) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const auto cmap =
      parse(program(deep + "\n1 begincidchar\n<41> 3\nendcidchar\n1 beginbfrange\n<01> <02> " + deep + "\nendbfrange"));
  ASSERT_TRUE(cmap.has_value());
  EXPECT_EQ(cmap->lookup_cid(0x41, 1), 3U);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
