// WOFF files made in the test from a small font program of known tables: the decoder must
// give the program back, and refuse every damaged file with the right error.
#include "quirelet/fonts/woff.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

namespace quirelet::fonts {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes big-endian, as font files store numbers, over four bytes that must already exist: the
// vector is not grown.
void put32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
// The widening before the shift matters: a byte of 0x80 or more, promoted to int, would be shifted
// into the sign bit.
std::uint32_t get32(const Bytes& in, std::size_t at) {
  return std::uint32_t{in[at]} << 24 | std::uint32_t{in[at + 1]} << 16 | std::uint32_t{in[at + 2]} << 8 | in[at + 3];
}
// Needs at least four characters. Going through uint8_t first keeps a negative char from spreading
// ones over the higher bytes.
std::uint32_t tag_of(std::string_view tag) {
  return std::uint32_t(std::uint8_t(tag[0])) << 24 | std::uint32_t(std::uint8_t(tag[1])) << 16 |
         std::uint32_t(std::uint8_t(tag[2])) << 8 | std::uint8_t(tag[3]);
}

struct Table {
  std::string tag;
  Bytes data;
  // Obeyed even if zlib makes the data larger, so set it on data that shrinks.
  bool compress;
};

// A head table (54 bytes, checkSumAdjustment zero) and two others, one of odd length.
std::vector<Table> sample_tables() {
  Bytes head(54, 0);
  put32(head, 0, 0x00010000);
  put32(head, 12, 0x5F0F3CF5);  // magic number
  Bytes glyf(1000);
  // The repeating pattern ensures that zlib makes this table much shorter than its 1000 bytes.
  for (std::size_t i = 0; i < glyf.size(); ++i) glyf[i] = static_cast<std::uint8_t>(i % 7);
  // Deliberately not in tag order, so the decoder has to sort. The five-byte table needs padding.
  return {{"head", head, false}, {"glyf", glyf, true}, {"name", {1, 2, 3, 4, 5}, false}};
}

// The WOFF wrapping of `tables`: entries and data in the given order, compressed where asked.
Bytes encode_woff(const std::vector<Table>& tables) {
  const std::size_t count = tables.size();
  Bytes out(44 + 20 * count, 0);
  // Size of the decoded font: a 12-byte header, 16 bytes per table record, then the padded tables.
  // For the sample tables that is 12 + 48 + 56 + 1000 + 8 = 1124.
  std::uint32_t sfnt_size = 12 + 16 * static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& table = tables[i];
    Bytes stored = table.data;
    if (table.compress) {
      // compressBound gives room for the worst case. compress2 then sets length to the size really
      // used, and the second resize cuts off the unused tail.
      uLongf length = compressBound(table.data.size());
      stored.resize(length);
      compress2(stored.data(), &length, table.data.data(), table.data.size(), 9);
      stored.resize(length);
    }
    const std::size_t entry = 44 + 20 * i;
    put32(out, entry, tag_of(table.tag));
    // The current end of the file is where this table's data will start, so the offset must be
    // taken before the insert.
    put32(out, entry + 4, static_cast<std::uint32_t>(out.size()));
    put32(out, entry + 8, static_cast<std::uint32_t>(stored.size()));
    put32(out, entry + 12, static_cast<std::uint32_t>(table.data.size()));
    // The checksum covers the original data, not the compressed bytes.
    put32(out, entry + 16, sfnt_checksum(table.data));
    out.insert(out.end(), stored.begin(), stored.end());
    // Pads to a multiple of four, so the next table starts aligned: (5 + 3) & ~3 = 8.
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    sfnt_size += static_cast<std::uint32_t>((table.data.size() + 3) & ~std::size_t{3});
  }
  put32(out, 0, 0x774F4646);
  put32(out, 4, 0x00010000);
  // The total length is known only now that all tables are appended.
  put32(out, 8, static_cast<std::uint32_t>(out.size()));
  out[12] = 0;
  // Low byte of a two-byte count, so this helper can describe at most 255 tables.
  out[13] = static_cast<std::uint8_t>(count);
  put32(out, 16, sfnt_size);
  return out;
}

TEST(Woff, DecodesToTablesInTagOrderWithAWholeFileChecksum) {
  const auto tables = sample_tables();
  const auto sfnt = decode_woff(encode_woff(tables));
  ASSERT_TRUE(sfnt) << message(sfnt.error());
  EXPECT_EQ(get32(*sfnt, 0), 0x00010000u);
  EXPECT_EQ((*sfnt)[5], 3);
  EXPECT_EQ(get32(*sfnt, 4) & 0xFFFF, 32u);  // searchRange: 2 tables fit the power of two
  // Directory: glyf, head, name.
  const std::vector<std::pair<std::string, std::size_t>> order{{"glyf", 1}, {"head", 0}, {"name", 2}};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t record = 12 + 16 * i;
    const auto& table = tables[order[i].second];
    EXPECT_EQ(get32(*sfnt, record), tag_of(order[i].first));
    const std::size_t offset = get32(*sfnt, record + 8);
    EXPECT_EQ(offset % 4, 0u);
    // Fatal on a mismatch, because the copy below relies on this length.
    ASSERT_EQ(get32(*sfnt, record + 12), table.data.size());
    Bytes stored(sfnt->begin() + static_cast<std::ptrdiff_t>(offset),
                 sfnt->begin() + static_cast<std::ptrdiff_t>(offset + table.data.size()));
    // The decoder fills in checkSumAdjustment at offset 8, so it is zeroed again before comparing
    // with the input.
    if (table.tag == "head") put32(stored, 8, 0);
    EXPECT_EQ(stored, table.data) << table.tag;
  }
  // The adjustment is chosen so that the whole file, itself included, sums to this constant of the
  // font format.
  EXPECT_EQ(sfnt_checksum(*sfnt), 0xB1B0AFBAu);
}

// One way to spoil a good file, edited in place, and the error it must give. The name also becomes
// the test's name, so names must still differ once other characters turn into underscores.
struct DamageCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  WoffError error;
};

class WoffDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(WoffDamage, IsRefusedWithItsError) {
  Bytes woff = encode_woff(sample_tables());
  GetParam().damage(woff);
  const auto result = decode_woff(woff);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), GetParam().error) << message(result.error());
}

// Entry i's fields: +0 tag, +4 offset, +8 stored length, +12 length, +16 checksum.
constexpr std::size_t entry(std::size_t i, std::size_t field) {
  // For example, entry(1, 12) = 44 + 20 + 12 = 76, the original length of the second table.
  return 44 + 20 * i + field;
}

// Several cases break more than one rule, and the expected error shows which check wins. Cutting
// the last table's length to 4 also upsets the total font size, yet BadTable is expected. With 200
// tables the directory alone would need 44 + 20 × 200 = 4044 bytes, more than the file has. The
// checksum case flips a bit in an uncompressed table, where inflating cannot notice it.
INSTANTIATE_TEST_SUITE_P(
    Files, WoffDamage,
    ::testing::Values(
        DamageCase{"signature", [](Bytes& w) { w[0] = 'x'; }, WoffError::NotWoff},
        DamageCase{"short", [](Bytes& w) { w.resize(20); }, WoffError::NotWoff},
        DamageCase{"length", [](Bytes& w) { w.push_back(0); }, WoffError::BadHeader},
        DamageCase{"reserved", [](Bytes& w) { w[15] = 1; }, WoffError::BadHeader},
        DamageCase{"no tables", [](Bytes& w) { w[13] = 0; }, WoffError::BadHeader},
        DamageCase{"sfnt size", [](Bytes& w) { put32(w, 16, get32(w, 16) + 4); }, WoffError::BadHeader},
        DamageCase{"huge sfnt", [](Bytes& w) { put32(w, 16, 0xFFFFFFF0); }, WoffError::BadHeader},
        DamageCase{"too many tables", [](Bytes& w) { w[13] = 200; }, WoffError::BadHeader},
        DamageCase{"past the end", [](Bytes& w) { put32(w, entry(2, 8), 4000); }, WoffError::BadTable},
        DamageCase{"misaligned", [](Bytes& w) { put32(w, entry(1, 4), get32(w, entry(1, 4)) + 1); },
                   WoffError::BadTable},
        DamageCase{"stored longer than length", [](Bytes& w) { put32(w, entry(2, 12), 4); }, WoffError::BadTable},
        DamageCase{"impossible ratio", [](Bytes& w) { put32(w, entry(1, 12), 0x7FFFFFF); }, WoffError::BadTable},
        DamageCase{"duplicate tag", [](Bytes& w) { put32(w, entry(2, 0), tag_of("head")); }, WoffError::BadTable},
        DamageCase{"overlap", [](Bytes& w) { put32(w, entry(2, 4), get32(w, entry(1, 4))); }, WoffError::BadTable},
        DamageCase{"inflates short",
                   [](Bytes& w) {
                     // The table claims 1004 bytes but inflates to 1000.
                     put32(w, entry(1, 12), get32(w, entry(1, 12)) + 4);
                     // The total is raised as well, so the header still agrees with the tables and
                     // the fault first shows when inflating.
                     put32(w, 16, get32(w, 16) + 4);
                   },
                   WoffError::Decompression},
        DamageCase{"zlib data", [](Bytes& w) { w[get32(w, entry(1, 4)) + 2] ^= 0xFF; }, WoffError::Decompression},
        DamageCase{"checksum", [](Bytes& w) { w[get32(w, entry(2, 4))] ^= 1; }, WoffError::ChecksumMismatch}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest allows only letters, digits and underscores here, so "no tables" becomes
      // "no_tables". The cast is needed because isalnum is undefined for negative values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(Woff, ChecksumPadsTheLastWordWithZeros) {
  // The lone 0x80 is read as 0x80000000, and adding the first word, 1, gives the sum.
  EXPECT_EQ(sfnt_checksum(Bytes{0, 0, 0, 1, 0x80}), 0x80000001u);
  EXPECT_EQ(sfnt_checksum(Bytes{}), 0u);
}

}  // namespace
}  // namespace quirelet::fonts
