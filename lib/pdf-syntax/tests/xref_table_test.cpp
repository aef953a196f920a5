// The table of object ids to cross-reference entries: indexed by object number where the
// numbers are dense, by id elsewhere, with one behaviour either way.
#include "quirelet/pdf-syntax/xref_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace quirelet::pdf_syntax {
namespace {

std::optional<SyntaxXrefEntry> entry(const SyntaxXrefTable& table, std::uint32_t num, std::uint32_t gen = 0) {
  const auto found = table.find(SyntaxObjectId::from_unsigned(num, gen));
  if (found == table.end()) return std::nullopt;
  EXPECT_EQ(found->first, SyntaxObjectId::from_unsigned(num, gen));
  return found->second;
}

TEST(SyntaxXrefTable, LooksUpByNumberAndGenerationWhateverTheNumbers) {
  struct Insert {
    std::uint32_t num, gen;
    std::uint64_t offset;
  };
  struct Case {
    const char* name;
    std::vector<Insert> inserts;  // in order; a repeated id replaces the entry
    std::vector<Insert> want;     // every entry the table must then hold
    std::vector<Insert> absent;   // ids it must not hold (offset unused)
  };
  const Case cases[] = {
      {"dense numbers",
       {{1, 0, 10}, {2, 0, 20}, {3, 0, 30}},
       {{1, 0, 10}, {2, 0, 20}, {3, 0, 30}},
       {{0, 0, 0}, {4, 0, 0}}},
      {"a later entry replaces an earlier one", {{5, 0, 10}, {5, 0, 50}}, {{5, 0, 50}}, {}},
      {"two generations of one number", {{7, 0, 70}, {7, 1, 71}, {7, 0, 72}}, {{7, 0, 72}, {7, 1, 71}}, {{7, 2, 0}}},
      {"the largest numbers",
       {{4294967295u, 0, 1}, {4294967294u, 65535, 2}},
       {{4294967295u, 0, 1}, {4294967294u, 65535, 2}},
       {{4294967295u, 1, 0}, {0, 0, 0}}},
      // 100000 is beyond the by-number index of a table this small; after it come enough
      // entries to bring it into range, and both ways of holding it stay consistent.
      {"a far number that later comes within range",
       [] {
         std::vector<Insert> inserts{{100000, 0, 1}, {100000, 3, 2}};
         for (std::uint32_t n = 1; n <= 60000; ++n) inserts.push_back({n, 0, n});
         inserts.push_back({100000, 0, 9});
         inserts.push_back({100000, 4, 10});
         return inserts;
       }(),
       {{100000, 0, 9}, {100000, 3, 2}, {100000, 4, 10}, {1, 0, 1}, {60000, 0, 60000}},
       {{100001, 0, 0}, {60001, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxXrefTable table;
    std::vector<SyntaxObjectId> distinct;
    for (const Insert& i : c.inserts) {
      const auto id = SyntaxObjectId::from_unsigned(i.num, i.gen);
      if (!table.contains(id)) distinct.push_back(id);
      table.insert_or_assign(id, SyntaxXrefEntry::in_file(i.offset));
    }
    EXPECT_EQ(table.size(), distinct.size());
    for (const Insert& w : c.want) EXPECT_EQ(entry(table, w.num, w.gen), SyntaxXrefEntry::in_file(w.offset));
    for (const Insert& a : c.absent) EXPECT_FALSE(entry(table, a.num, a.gen));
    // Iteration gives each id once, in the order of first insertion, and a copy built from it
    // answers the same.
    std::size_t i = 0;
    for (const auto& [id, value] : table) EXPECT_EQ(id, distinct[i++]);
    const SyntaxXrefTable copy(table.begin(), table.end());
    for (const Insert& w : c.want) EXPECT_EQ(entry(copy, w.num, w.gen), SyntaxXrefEntry::in_file(w.offset));
  }
}

TEST(SyntaxXrefTable, EmplaceKeepsAnExistingEntry) {
  SyntaxXrefTable table;
  EXPECT_TRUE(table.emplace({3, 0}, SyntaxXrefEntry::in_file(1)).second);
  const auto [at, inserted] = table.emplace({3, 0}, SyntaxXrefEntry::in_object_stream(9, 2));
  EXPECT_FALSE(inserted);
  EXPECT_EQ(at->second, SyntaxXrefEntry::in_file(1));
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
