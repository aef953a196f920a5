// The predefined CMaps compiled into the program, served by the default CMap resolver.
#include "quirelet/pdf-interpret/cmap_predefined.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cmap_fixture.hpp"
#include "quirelet/base/byte_views.hpp"

namespace quirelet::pdf_interpret {
namespace {

using namespace cmap_testing;

// The outer braces fill the CMapName, the inner ones build its bytes from the iterator pair; the
// name is taken byte for byte.
CMapName name_of(std::string_view name) {
  return CMapName{{name.begin(), name.end()}};
}

// Gives nothing both for an unknown name and for data that does not parse, so a failed check on
// the result does not tell which it was. The resolver passed on answers no name, so mappings
// inherited from another CMap have to be there without its help.
std::optional<CMap> predefined(std::string_view name) {
  const auto data = predefined_cmap_data(name_of(name));
  if (!data) return std::nullopt;
  // Not const, because the CMap is moved out of the result at the end.
  auto cmap = parse_cmap(data->span(), no_resolver());
  if (!cmap) return std::nullopt;
  return std::move(*cmap);
}

TEST(CMapPredefined, EveryNameLoads) {
  const auto names = predefined_cmap_names();
  // The exact count guards against a CMap dropped from the list by accident; a change to the list
  // on purpose has to change this number too.
  EXPECT_EQ(names.size(), 65U);
  EXPECT_TRUE(std::ranges::is_sorted(names));
  for (const std::string_view name : names) {
    SCOPED_TRACE(name);
    const auto cmap = predefined(name);
    ASSERT_TRUE(cmap.has_value());
    EXPECT_FALSE(cmap->empty());
    EXPECT_FALSE(cmap->codespace_ranges().empty());
    ASSERT_TRUE(cmap->collection().has_value());
    // The writing mode follows the name: -V maps are vertical, all others horizontal.
    EXPECT_EQ(cmap->writing_mode(),
              name == "V" || name.ends_with("-V") ? WritingMode::Vertical : WritingMode::Horizontal);
  }
}

// Names match exactly: another case, a trailing space or a path in front makes a different name,
// and a plausible name that is not in the list gives nothing.
TEST(CMapPredefined, NamesOutsideTheListGiveNothing) {
  for (const std::string_view name :
       {"Foo", "", "identity-h", "Identity-H ", "UniJIS-UTF8-H", "Adobe-Japan1-6", "90pv-RKSJ-V", "../Identity-H"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(predefined_cmap_data(name_of(name)).has_value());
  }
  // Shows that the name is what failed above, since the same call with the exact spelling
  // succeeds.
  EXPECT_TRUE(predefined_cmap_data(name_of("Identity-H")).has_value());
}

TEST(CMapPredefined, DataIsMadeOnceAndShared) {
  const auto first = predefined_cmap_data(name_of("UniJIS-UCS2-H"));
  const auto second = predefined_cmap_data(name_of("UniJIS-UCS2-H"));
  ASSERT_TRUE(first && second);
  // Equal bytes would not be enough here: both results must refer to the same block, so a second
  // request makes no copy.
  EXPECT_TRUE(first->same_block(*second));
}

// The CID is not optional as every case must be found; comparing it with an empty lookup result
// fails.
struct KnownMapping {
  std::string_view cmap;
  std::uint32_t code;
  std::size_t length;
  std::uint32_t cid;
};

TEST(CMapPredefined, KnownCodesGiveTheirCids) {
  // In the first case 0x41 is 33 past 0x20, so the CID is 231 + 33 = 264. The notdef case gives
  // 231 for 0x05 without counting. The UTF-16 code is the surrogate pair D840 DC0B, U+2000B,
  // looked up as one four-byte code.
  const KnownMapping cases[] = {
      {"90ms-RKSJ-H", 0x41, 1, 264},      // <20> <7d> 231
      {"90ms-RKSJ-H", 0x05, 1, 231},      // notdef range <00> <1f>
      {"90ms-RKSJ-H", 0x8140, 2, 633},    // ideographic space
      {"90ms-RKSJ-V", 0x8141, 2, 7887},   // its own vertical form
      {"90ms-RKSJ-V", 0x8140, 2, 633},    // through usecmap 90ms-RKSJ-H
      {"UniJIS-UCS2-H", 0x3042, 2, 843},  // HIRAGANA LETTER A
      {"UniJIS-UTF16-H", 0xD840DC0B, 4, 13839},
      {"GBK-EUC-H", 0xB0A1, 2, 940},
      {"GBK-EUC-H", 0xB0A2, 2, 941},
      {"Identity-V", 0x1234, 2, 0x1234},
  };
  for (const KnownMapping& c : cases) {
    SCOPED_TRACE(std::string(c.cmap) + " " + std::to_string(c.code));
    const auto cmap = predefined(c.cmap);
    ASSERT_TRUE(cmap.has_value());
    EXPECT_EQ(cmap->lookup_cid(c.code, c.length), c.cid);
  }
}

// These maps run the other way: the code looked up is a CID and the result is its text. One CID
// can stand for several characters, as 0x2E99 does, so the wanted value is a string.
TEST(CMapPredefined, CollectionUcs2MapsGiveUnicode) {
  struct Case {
    std::string_view cmap;
    std::uint32_t cid;
    std::u32string want;
  };
  const Case cases[] = {
      {"Adobe-Japan1-UCS2", 34, U"A"},       {"Adobe-Japan1-UCS2", 842, U"\u3041"},
      {"Adobe-Japan1-UCS2", 843, U"\u3042"}, {"Adobe-Japan1-UCS2", 0x2E99, U"\u30DA\u30BB\u30BF"},
      {"Adobe-GB1-UCS2", 34, U"A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cmap) + " " + std::to_string(c.cid));
    const auto cmap = predefined(c.cmap);
    ASSERT_TRUE(cmap.has_value());
    ASSERT_TRUE(cmap->lookup_unicode(c.cid).has_value());
    EXPECT_EQ(cmap->lookup_unicode(c.cid)->to_u32string(), c.want);
  }
  const auto korea = predefined("Adobe-Korea1-UCS2");
  ASSERT_TRUE(korea.has_value());
  EXPECT_EQ(korea->collection()->kind, CharacterCollection::Kind::Other);  // its ordering is Adobe_Korea1_UCS2
}

// The compiled-in form must say exactly what the CMap file says: read the file of poppler-data
// (with its usecmap chain) as a program and compare every table.
TEST(CMapPredefined, CompiledFormMatchesTheCMapFile) {
  const std::filesystem::path root = "/usr/share/poppler/cMap";
  // One file stands for the whole package: without it the test is skipped, but once it is there, a
  // missing file among those compared is a failure.
  if (!std::filesystem::exists(root / "Identity-H")) GTEST_SKIP() << "poppler-data is not installed";
  // The first directory that has the name wins, and a name found in none gives nothing, as a
  // resolver should answer.
  const auto file_of = [&root](std::string_view name) -> std::optional<base::SharedBytes> {
    for (const auto& dir :
         {root, root / "Adobe-Japan1", root / "Adobe-GB1", root / "Adobe-CNS1", root / "Adobe-Korea1"}) {
      if (std::filesystem::is_regular_file(dir / name)) {
        return base::SharedBytes(quirelet::testing::read_file(dir / name));
      }
    }
    return std::nullopt;
  };
  // Holds references to the local lambda and through it to the root path, so it must not be used
  // after this test ends.
  const CMapResolver from_files([&file_of](const CMapName& name) { return file_of(base::text_view(name.bytes)); });
  for (const std::string_view name : {"90ms-RKSJ-V", "UniJIS-UCS2-HW-V", "Adobe-CNS1-UCS2", "KSCms-UHC-HW-V"}) {
    SCOPED_TRACE(name);
    const auto text = file_of(name);
    ASSERT_TRUE(text.has_value());
    const auto from_file = parse_cmap(text->span(), from_files);
    const auto compiled = predefined(name);
    ASSERT_TRUE(from_file.has_value() && compiled.has_value());
    EXPECT_EQ(from_file->writing_mode(), compiled->writing_mode());
    EXPECT_EQ(from_file->system_info(), compiled->system_info());
    EXPECT_TRUE(std::ranges::equal(from_file->codespace_ranges(), compiled->codespace_ranges()));
    // Index i holds the ranges of codes of i + 1 bytes. For three and four bytes these sizes are
    // the only comparison, as the lookups below stop at 0xFFFF.
    for (std::size_t i = 0; i < CMap::kMaxCodeLength; ++i) {
      EXPECT_EQ(from_file->cid_ranges()[i].size(), compiled->cid_ranges()[i].size());
      EXPECT_EQ(from_file->notdef_ranges()[i].size(), compiled->notdef_ranges()[i].size());
      EXPECT_EQ(from_file->unicode_ranges()[i].size(), compiled->unicode_ranges()[i].size());
    }
    // Every code of one and two bytes looks up the same.
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
      const std::size_t length = code <= 0xFF ? 1 : 2;
      // ASSERT stops at the first code that differs; one wrong table could otherwise report
      // thousands of failures.
      ASSERT_EQ(from_file->lookup_cid(code, length), compiled->lookup_cid(code, length)) << code;
      const auto a = from_file->lookup_unicode(code, 2);
      const auto b = compiled->lookup_unicode(code, 2);
      ASSERT_EQ(a.has_value(), b.has_value()) << code;
      if (a) {
        ASSERT_EQ(a->to_u32string(), b->to_u32string()) << code;
      }
    }
  }
}

// Lookups in a long table search only the part of it that the code's first byte selects; a
// walk through the tables in code order must find the same answers.
TEST(CMapPredefined, LookupsAgreeWithAWalkOfTheTables) {
  for (const std::string_view name : {"UniJIS-UCS2-H", "Adobe-Japan1-UCS2", "UniCNS-UTF16-H", "GBK-EUC-H"}) {
    SCOPED_TRACE(name);
    const auto cmap = predefined(name);
    ASSERT_TRUE(cmap.has_value());
    std::size_t checked = 0;
    for (std::size_t length = 1; length <= CMap::kMaxCodeLength; ++length) {
      const auto& cids = cmap->cid_ranges()[length - 1];
      const auto& notdefs = cmap->notdef_ranges()[length - 1];
      const auto& texts = cmap->unicode_ranges()[length - 1];
      // Every code of one and two bytes; for longer codes the ends of every range.
      std::vector<std::uint32_t> codes;
      if (length <= 2) {
        // The length is 1 or 2 here, so this gives 256 or 65536 codes, already in ascending order.
        for (std::uint32_t code = 0; code < (1u << (8 * length)); ++code) codes.push_back(code);
      } else {
        // The neighbours just outside each range catch bounds that are off by one. With low 0 or
        // high 0xFFFFFFFF they wrap round, which still gives a valid code to try at length 4, and
        // the check in the loop drops what does not fit a shorter length.
        for (const auto& r : cids) codes.insert(codes.end(), {r.low - 1, r.low, r.high, r.high + 1});
        for (const auto& r : texts) codes.insert(codes.end(), {r.low - 1, r.low, r.high, r.high + 1});
        // The walk below only moves forward, so the codes must ascend; duplicates do no harm.
        std::ranges::sort(codes);
      }
      // One position in each table. After the skipping loops each stands at the first range that
      // does not end before the code, so the code is in that range or in none; this relies on the
      // tables being sorted without overlaps.
      std::size_t c = 0, n = 0, t = 0;
      for (const std::uint32_t code : codes) {
        // The length is tested first because shifting a 32-bit 1 by 32 is undefined; at four bytes
        // all values fit anyway.
        if (length < 4 && code >= (1u << (8 * length))) continue;
        while (c < cids.size() && cids[c].high < code) ++c;
        while (n < notdefs.size() && notdefs[n].high < code) ++n;
        while (t < texts.size() && texts[t].high < code) ++t;
        // A CID range comes before a notdef range, and only the CID range adds the distance from
        // its low code.
        std::optional<std::uint32_t> cid;
        if (c < cids.size() && cids[c].low <= code) {
          cid = cids[c].value + (code - cids[c].low);
        } else if (n < notdefs.size() && notdefs[n].low <= code) {
          cid = notdefs[n].value;
        }
        ASSERT_EQ(cmap->lookup_cid(code, length), cid) << code;
        const bool has_text = t < texts.size() && texts[t].low <= code;
        const auto text = cmap->lookup_unicode(code, length);
        ASSERT_EQ(text.has_value(), has_text) << code;
        if (has_text) {
          // A text is head_length fixed characters followed by one that counts up with the code,
          // so a range with head_length 1 gives two characters, and only the second changes.
          ASSERT_EQ(text->size(), texts[t].head_length + 1);
          ASSERT_EQ((*text)[text->size() - 1], texts[t].last + (code - texts[t].low));
        }
        ++checked;
      }
    }
    // One- and two-byte codes alone make 256 + 65536 checks, so a lower count means that a length
    // was left out.
    EXPECT_GT(checked, 65536U);
  }
}

TEST(CMapPredefined, DamagedCompactDataIsRefused) {
  const auto data = predefined_cmap_data(name_of("90ms-RKSJ-V"));
  ASSERT_TRUE(data.has_value());
  const auto whole = data->span();
  // Every shorter prefix that still has the signature is damaged, never a partial CMap.
  for (std::size_t size = 8; size < whole.size(); size += 1 + size / 16) {
    // The step grows with the size, from 1 byte at size 8 to 11 at size 160, so short prefixes are
    // tried densely and long data stays quick. The error must be the one for damaged data, not
    // NotACMap.
    const auto cmap = parse_cmap(whole.first(size), no_resolver());
    ASSERT_FALSE(cmap.has_value()) << size;
    EXPECT_EQ(cmap.error(), CMapError::DamagedCompactForm);
  }
  // A byte more at the end is damage too.
  std::vector<std::uint8_t> longer(whole.begin(), whole.end());
  // The span only views the shared block, so the extra byte goes on a copy.
  longer.push_back(0);
  const auto cmap = parse_cmap(longer, no_resolver());
  ASSERT_FALSE(cmap.has_value());
  EXPECT_EQ(describe(cmap.error()), "the compact CMap data is damaged");
}

}  // namespace
}  // namespace quirelet::pdf_interpret
