/*
 * Checks the bytes produced by the classic cross-reference table writer and the cross-reference
 * stream writer. Table output is compared as plain text. Stream output is compressed, so a helper
 * cuts the dictionary and data out of the written object and decodes the data back into rows. A
 * last test undoes only the compression, which leaves the row predictor's own output visible.
 */
#include "../src/xref_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quirelet/cos/serialize.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos {
namespace {

using testing::byte_vector;
using testing::text_of;

TEST(WriteXrefTable, CutsRowsIntoRunsOfFixedWidthRows) {
  const struct {
    std::string_view name;
    // Object number, then offset, generation and in-use flag: {3, {99, 2, true}} prints as
    // "0000000099 00002 n ".
    XrefTableRows rows;
    bool free_head;
    std::string want;
  } cases[] = {
      {"one run from 0",
       {{0, {0, 65535, false}}, {1, {15, 0, true}}, {2, {1234, 0, true}}, {3, {99, 2, true}}},
       false,
       "xref\n0 4\n0000000000 65535 f \n0000000015 00000 n \n0000001234 00000 n \n0000000099 00002 n \n"},
      {"gaps start new runs",
       {{3, {10, 0, true}}, {4, {20, 0, true}}, {9, {0, 7, false}}},
       false,
       "xref\n3 2\n0000000010 00000 n \n0000000020 00000 n \n9 1\n0000000000 00007 f \n"},
      {"free head joins a run from 1",
       {{1, {17, 0, true}}, {2, {9999999999, 0, true}}},
       true,
       "xref\n0 3\n0000000000 65535 f \n0000000017 00000 n \n9999999999 00000 n \n"},
      {"free head alone", {}, true, "xref\n0 1\n0000000000 65535 f \n"},
      {"no rows", {}, false, "xref\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a non-empty buffer shows that the writer appends and keeps what was there.
    std::vector<std::uint8_t> out = byte_vector("%");
    write_xref_table(out, c.rows, c.free_head);
    EXPECT_EQ(text_of(out), "%" + c.want);
  }
}

// The written cross-reference stream, split into its parts and its rows decoded again.
struct WrittenXref {
  std::string text;
  std::string dictionary;
  std::vector<std::uint8_t> rows;
};

WrittenXref write_and_decode(std::uint64_t base, const CosDictionary& trailer, const XrefEntries& entries,
                             std::uint32_t number, std::size_t prefix_length) {
  // The prefix stands for bytes already written, so the new object starts at `base` +
  // `prefix_length`.
  std::vector<std::uint8_t> out(prefix_length, ' ');
  write_xref(out, base, trailer, entries, number);
  WrittenXref written{text_of(out), {}, {}};
  const std::string& text = written.text;
  const std::size_t dict_start = text.find("<<");
  const std::size_t data_start = text.find(">>\nstream\n");
  // Searched from the end, because the compressed bytes before it could happen to contain the same
  // text.
  const std::size_t data_end = text.rfind("\nendstream");
  if (dict_start == std::string::npos || data_start == std::string::npos || data_end == std::string::npos) {
    // ASSERT macros need a void function, so the failure is recorded and the result goes back with
    // empty rows.
    ADD_FAILURE() << "no stream in " << text;
    return written;
  }
  written.dictionary = text.substr(dict_start, data_start + 2 - dict_start);
  // Skips the 9 characters of "/Columns "; stoll then stops at the first non-digit. Taking the
  // width from the output makes the decoder follow what was written.
  const std::string columns = written.dictionary.substr(written.dictionary.find("/Columns ") + 9);
  CosDictionary dict;
  dict.set("Filter", CosObject::new_name("FlateDecode"));
  CosDictionary parms;
  parms.set("Predictor", CosObject(12));
  parms.set("Columns", CosObject(static_cast<std::int64_t>(std::stoll(columns))));
  dict.set("DecodeParms", CosObject(std::move(parms)));
  // ">>\nstream\n" is 10 characters long.
  const std::size_t body = data_start + 10;
  const CosStream stream = CosStream::make(std::move(dict), byte_vector(text.substr(body, data_end - body)));
  auto decoded = stream.decode(1 << 20);
  EXPECT_TRUE(decoded.has_value());
  if (decoded) written.rows = std::move(*decoded);
  return written;
}

CosDictionary root_trailer() {
  CosDictionary trailer;
  trailer.set("Root", CosObject(ObjectId{1, 0}));
  // Differs on purpose from the sizes expected below: the writer has to replace it with `number` +
  // 1, so 4 gives /Size 5.
  trailer.set("Size", CosObject(99));
  return trailer;
}

TEST(WriteXref, WritesWidthsIndexAndRowsForItsEntries) {
  const struct {
    std::string_view name;
    std::uint64_t base;
    // Without /Prev the writer adds the free head for object 0; with it, object 0 appears only if
    // the entries hold it.
    bool prev;
    XrefEntries entries;
    std::uint32_t number;
    std::string_view dictionary;
    // Decoded rows, laid out by /W. With [1 2 2] and base 200, the stream's own row is 1, 1, 44,
    // 0, 0: type 1, offset 200 + 100 = 300 = 0x012C, generation 0.
    std::vector<std::uint8_t> rows;
  } cases[] = {
      {"small offsets fit one byte each",
       0,
       true,
       {{1, XrefInFile{0, 15}}, {2, XrefCompressed{4, 1}}, {3, XrefFree{0}}},
       4,
       "<</Root 1 0 R/Size 5/Prev 7/Type /XRef/W [1 1 1]/Index [1 4]/Filter /FlateDecode"
       "/DecodeParms <</Predictor 12/Columns 3>>",
       {1, 15, 0, 2, 4, 1, 0, 0, 0, 1, 100, 0}},
      {"free head makes the third field two bytes wide",
       0,
       false,
       {{1, XrefInFile{0, 15}}},
       2,
       "<</Root 1 0 R/Size 3/Type /XRef/W [1 1 2]/Index [0 3]/Filter /FlateDecode"
       "/DecodeParms <</Predictor 12/Columns 4>>",
       {0, 0, 0xFF, 0xFF, 1, 15, 0, 0, 1, 100, 0, 0}},
      {"offset of 256 widens the second field; runs split the index",
       200,
       true,
       {{0, XrefFree{65535}}, {5, XrefInFile{0, 15}}, {6, XrefInFile{0, 16}}},
       9,
       "<</Root 1 0 R/Size 10/Prev 7/Type /XRef/W [1 2 2]/Index [0 1 5 2 9 1]/Filter /FlateDecode"
       "/DecodeParms <</Predictor 12/Columns 5>>",
       {0, 0, 0, 0xFF, 0xFF, 1, 0, 15, 0, 0, 1, 0, 16, 0, 0, 1, 1, 44, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CosDictionary trailer = root_trailer();
    if (c.prev) trailer.set("Prev", CosObject(7));
    const WrittenXref written = write_and_decode(c.base, trailer, c.entries, c.number, 100);
    // Only a prefix is compared, so what follows /DecodeParms, which may depend on the compressed
    // size, is not pinned.
    EXPECT_TRUE(written.dictionary.starts_with(c.dictionary)) << written.dictionary;
    EXPECT_EQ(written.rows, c.rows);
    const std::string head = std::to_string(c.number) + " 0 obj\n";
    EXPECT_EQ(written.text.substr(100, head.size()), head);
    EXPECT_TRUE(written.text.ends_with("endstream\nendobj\nstartxref\n" + std::to_string(c.base + 100) + "\n%%EOF\n"));
  }
}

TEST(WriteXref, PredictsEachRowFromTheOneAbove) {
  std::vector<std::uint8_t> out;
  const XrefEntries entries = {{1, XrefInFile{0, 300}}, {2, XrefInFile{0, 300}}, {3, XrefInFile{0, 301}}};
  write_xref(out, 0, root_trailer(), entries, 4);
  const std::string text = text_of(out);
  const std::size_t body = text.find(">>\nstream\n") + 10;
  const std::size_t end = text.rfind("\nendstream");
  // With no /DecodeParms, decoding stops after inflating, so the rows keep their leading filter
  // byte 2 and their differences.
  CosDictionary flate_only;
  flate_only.set("Filter", CosObject::new_name("FlateDecode"));
  const CosStream stream = CosStream::make(std::move(flate_only), byte_vector(text.substr(body, end - body)));
  const auto predicted = stream.decode(1 << 20);
  ASSERT_TRUE(predicted.has_value());
  // Object 0 (free head), then the three rows: row 2 repeats row 1, so it is all zero.
  const std::vector<std::uint8_t> want = {2, 0, 0,    0,    0xFF, 0xFF,  //
                                          2, 1, 1,    44,   0x01, 0x01,  // 1 0x012C 0 minus the row above
                                          2, 0, 0,    0,    0,    0,     //
                                          2, 0, 0,    1,    0,    0,     //
                                          2, 0, 0xFF, 0xD3, 0,    0};    // its own row: offset 0 below 0x012D
  // Differences are taken per byte modulo 256, without borrowing: the last row's offset 0x0000
  // under 0x012D gives 0xFF, 0xD3, and generation 0 under 0xFFFF gives 0x01, 0x01.
  EXPECT_EQ(*predicted, want);
}

}  // namespace
}  // namespace quirelet::cos
