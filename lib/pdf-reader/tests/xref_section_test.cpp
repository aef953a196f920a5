/*
 * Checks how one cross-reference section is read from a given offset, as a classic table or as a
 * stream, and the helpers around that step. The section tests build a small file in memory,
 * usually with the section at offset 9, right after the nine-byte header line, and read it through
 * a TolerantReader. They compare entries, size, kind and trailer, or the text of the error. Other
 * tests call offset correction, header recognition, subsection storage, merging and integer arrays
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "captured_log.hpp"
#include "quirelet/pdf-reader/xref_reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::bytes;
using testing::CapturedLog;

// read_xref_section corrects the offset itself unless strict is set, so a test that passes a wrong
// offset goes through that step too.
std::expected<XrefSection, TolerantError> read_at(std::string_view file, std::size_t offset, bool strict = false) {
  TolerantLoadOptions options;
  options.strict = strict;
  const TolerantReader reader(bytes(file), std::move(options));
  return read_xref_section(reader, offset);
}

std::size_t corrected(std::string_view file, std::size_t offset) {
  const TolerantReader reader(bytes(file), {});
  return correct_xref_offset(reader, offset);
}

std::string describe_error(const std::expected<XrefSection, TolerantError>& result) {
  return result ? std::string("success") : result.error().debug();
}

// A classic section holding objects 1 and 2 after a short object, so that offsets land in
// object text rather than at the start of the file.
constexpr std::string_view kClassicFile =
    "%PDF-1.4\n1 0 obj\n<< /A 1 >>\nendobj\n"
    "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n0000000100 00002 n \n"
    "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n36\n%%EOF\n";

TEST(CorrectXrefOffset, MovesToTheNearestRealXref) {
  // The search finds 35. The claim ten bytes earlier, 25, falls on the ">>" that closes object 1's
  // dictionary, so it is neither a table nor an object header.
  const std::size_t xref = std::string_view(kClassicFile).find("xref");
  // "xref" at 9 and at 29 around a claimed 19: equal distance, the earlier wins.
  const std::string twins = "%PDF-1.4\nxref" + std::string(16, ' ') + "xref" + std::string(40, ' ');
  struct Case {
    std::string_view name;
    std::string file;
    std::size_t claimed;
    std::size_t want;
  };
  // An object header is left where it is, since a cross-reference stream starts with one. In the
  // "nothing within reach" case the keyword is at 209, 189 bytes from the claimed 20, and the
  // claim comes back unchanged, as does one past the end.
  const Case cases[] = {
      {"ten bytes before the xref line", std::string(kClassicFile), xref - 10, xref},
      {"at the xref line already", std::string(kClassicFile), xref, xref},
      {"at an object header", "%PDF-1.4\n12 0 obj\n<< >>\nendobj\n", 9, 9},
      {"past the end of the data", std::string(kClassicFile), kClassicFile.size(), kClassicFile.size()},
      {"nothing within reach", "%PDF-1.4\n" + std::string(200, ' ') + "xref", 20, 20},
      {"equal distance keeps the earlier", twins, 19, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(corrected(c.file, c.claimed), c.want);
  }
  // The "xref" inside "startxref" is never a candidate, however near it is.
  const std::string near_startxref = "%PDF-1.4\nxref" + std::string(36, 'x') + "startxref\n0\n%%EOF";
  // The claim is 49. The keyword inside "startxref" is at 54, five bytes away, yet the result is
  // the one at 9, forty bytes back.
  EXPECT_EQ(corrected(near_startxref, near_startxref.find("startxref")), 9U);
}

TEST(CorrectXrefOffset, LogsTheMoveAndStaysPutWhenStrict) {
  const std::size_t xref = std::string_view(kClassicFile).find("xref");
  CapturedLog log;
  const auto section = read_at(kClassicFile, xref - 10);
  ASSERT_TRUE(section) << describe_error(section);
  EXPECT_EQ(section->xref.entries.size(), 2U);
  EXPECT_EQ(log.messages("Kavine::reader"),
            std::vector<std::string>{"Cross-reference offset " + std::to_string(xref - 10) +
                                     " does not point at an xref section; using nearby offset " + std::to_string(xref) +
                                     " instead."});
  // Strict mode reads at the claimed offset as it stands, so the same call that succeeded above
  // now fails.
  const auto strict = read_at(kClassicFile, xref - 10, true);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().debug(), "Parse(InvalidTrailer)");
}

TEST(LooksLikeObjectHeader, AcceptsOnlyCompleteHeaders) {
  struct Case {
    std::string_view name, input;
    std::optional<ObjectId> want;
  };
  // The number is limited both by value, 4294967295 at most, and by length: eleven digits are
  // refused even when they amount to 1. The NUL case passes its length of 7 because a plain
  // literal would end at the NUL. After "obj" a delimiter such as "<" is accepted, but a letter is
  // not.
  const Case cases[] = {
      {"plain header", "12 0 obj", ObjectId{12, 0}},
      {"mixed white space", "7\r\n\t3 \nobj<<", ObjectId{7, 3}},
      {"largest numbers", "4294967295 65535 obj", ObjectId{4294967295U, 65535}},
      {"number beyond 32 bits", "4294967296 0 obj", std::nullopt},
      {"eleven digits", "00000000001 0 obj", std::nullopt},
      {"generation beyond 16 bits", "1 65536 obj", std::nullopt},
      {"NUL is not white space here", std::string_view("1\0000 obj", 7), std::nullopt},
      {"obj followed by a letter", "1 0 objx", std::nullopt},
      {"missing space before obj", "1 0obj", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = looks_like_object_header(bytes(c.input));
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(ReadXrefSection, ReadsClassicTables) {
  struct Case {
    std::string_view name;
    std::string table;  // from "xref" on
    bool strict;
    std::map<std::uint32_t, TolerantXrefEntry> want_entries;
    // Zero marks a case that must fail; the loop then leaves want_entries unread.
    std::uint32_t want_size;
  };
  // Numbering runs on past the declared count: "0 3" followed by five entries stores objects 0 to
  // 4. A skipped entry still uses up its number, so after a free entry and one of generation 70000
  // the third is object 2. In the override case object 1 is first 10 and then 99, and the later
  // one stays.
  const Case cases[] = {
      {"declared count below the entries present",
       "xref\n0 3\n0000000010 00000 n \n0000000020 00000 n \n0000000030 00001 n \n0000000040 00000 n \n"
       "0000000050 00000 n \ntrailer\n<< /Size 5 >>",
       false,
       {{0, XrefNormal{10, 0}},
        {1, XrefNormal{20, 0}},
        {2, XrefNormal{30, 1}},
        {3, XrefNormal{40, 0}},
        {4, XrefNormal{50, 0}}},
       5},
      {"free entries and generations above 65535 are not stored",
       "xref\n0 3\r\n0000000000 65535 f\r\n0000000020 70000 n\r\n0000000030 00000 n\r\ntrailer<</Size 3>>",
       false,
       {{2, XrefNormal{30, 0}}},
       3},
      {"entries ended by a lone LF outside strict mode",
       "xref\n5 2\n0000000010 00000 n\n0000000020 00000 n\ntrailer\n<< /Size 7 >>",
       false,
       {{5, XrefNormal{10, 0}}, {6, XrefNormal{20, 0}}},
       7},
      {"later subsection overrides, widths unchecked",
       "xref \n1 1\n10 0 n \n3 1\n7 0 n \n1 1\n99 4 n \ntrailer % note\n<< /Size 4 >>",
       false,
       {{1, XrefNormal{99, 4}}, {3, XrefNormal{7, 0}}},
       4},
      {"trailer Size wins over the entries",
       "xref\n8 3\n0000000010 00000 n \n0000000020 00000 n \n0000000030 00000 n \ntrailer\n<< /Size 7 >>",
       false,
       {{8, XrefNormal{10, 0}}, {9, XrefNormal{20, 0}}, {10, XrefNormal{30, 0}}},
       7},
      {"a malformed later header ends the subsections",
       "xref\n0 1\n0000000010 00000 n \n2 x\ntrailer\n<< /Size 1 >>",
       false,
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = "%PDF-1.4\n" + c.table;
    const auto section = read_at(file, 9, c.strict);
    if (c.want_size == 0) {
      // The trailer must follow where the subsections ended.
      ASSERT_FALSE(section);
      EXPECT_EQ(section.error().debug(), "Parse(InvalidTrailer)");
      continue;
    }
    ASSERT_TRUE(section) << describe_error(section);
    EXPECT_EQ(section->xref.entries, c.want_entries);
    EXPECT_EQ(section->xref.size, c.want_size);
    EXPECT_EQ(section->xref.kind, TolerantXrefKind::Table);
    EXPECT_TRUE(section->trailer.has("Size"));
  }
}

TEST(ReadXrefSection, NamesTheFaultOfBrokenClassicTables) {
  struct Case {
    std::string_view name;
    std::string table;
    bool strict;
    std::string_view want;
  };
  // A table that breaks off gives InvalidTrailer, because the trailer is expected right where the
  // entries stopped. The entries ended by a lone LF fail here through strict mode alone; outside
  // it that form is read. The last case starts with an object header, so it is taken for a stream
  // and gives InvalidXref instead.
  const Case cases[] = {
      {"two spaces after xref", "xref  \n0 1\n0000000010 00000 n \ntrailer\n<< /Size 1 >>", false,
       "Parse(InvalidTrailer)"},
      {"no trailer keyword", "xref\n0 1\n0000000010 00000 n \n<< /Size 1 >>", false, "Parse(InvalidTrailer)"},
      {"trailer without Size", "xref\n0 1\n0000000010 00000 n \ntrailer\n<< /Root 1 0 R >>", false,
       "Parse(InvalidTrailer)"},
      {"Size given by reference", "xref\n0 1\n0000000010 00000 n \ntrailer\n<< /Size 3 0 R >>", false,
       "Parse(InvalidTrailer)"},
      {"lone LF entries in strict mode leave the header without entries and no trailer",
       "xref\n0 1\n0000000010 00000 n\ntrailer\n<< /Size 1 >>", true, "Parse(InvalidTrailer)"},
      {"an object that is not a stream", "4 0 obj\n<< /Size 1 >>\nendobj\n", false, "Parse(InvalidXref)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto section = read_at("%PDF-1.4\n" + c.table, 9, c.strict);
    ASSERT_FALSE(section);
    EXPECT_EQ(section.error().debug(), c.want);
  }
}

TEST(AddXrefSubsection, SkipsNumbersBeyond32BitsWithOneWarning) {
  CapturedLog log;
  TolerantXref table;
  // Starting at 4294967295, the first entry takes the last 32-bit number and the other three lie
  // beyond it. The warning counts 2 because the fourth is free and would not be stored anyway. The
  // size stays at 4294967295, as one more would not fit.
  const XrefEntryLine lines[] = {{10, 0, true}, {20, 0, true}, {30, 0, true}, {40, 0, false}};
  add_xref_subsection(table, 4294967295U, lines);
  EXPECT_EQ(table.entries, (std::map<std::uint32_t, TolerantXrefEntry>{{4294967295U, XrefNormal{10, 0}}}));
  EXPECT_EQ(table.size, 4294967295U);
  EXPECT_EQ(log.messages("Kavine::parser"),
            std::vector<std::string>{"cross-reference subsection starting at 4294967295 has 2 entries with an "
                                     "object number beyond u32; skipping"});
  add_xref_subsection(table, 4294967296ULL, std::span(lines, 1));
  EXPECT_EQ(log.messages("Kavine::parser").back(),
            "cross-reference subsection starting at 4294967296 has 1 entry with an object number beyond u32; skipping");
}

// Rows of a cross-reference stream, each field big-endian in its width.
std::string rows(std::initializer_list<std::initializer_list<std::uint64_t>> values, std::vector<int> widths) {
  std::string out;
  for (const auto& row : values) {
    std::size_t field = 0;
    for (const std::uint64_t value : row) {
      // Writes the highest byte first: 300 in width 2 becomes 0x01 0x2C, and a width of 0 writes
      // nothing. A row must not hold more values than there are widths, since field indexes widths
      // unchecked.
      for (int shift = widths[field] - 1; shift >= 0; --shift) out += static_cast<char>((value >> (8 * shift)) & 0xFF);
      ++field;
    }
  }
  return out;
}

// The entries go into the dictionary as given, so a case can leave out Size or W or make them
// invalid, while Length matches the data.
std::string xref_stream_file(std::string_view entries, const std::string& data) {
  return "%PDF-1.5\n12 0 obj\n<< /Type /XRef " + std::string(entries) + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

TEST(ReadXrefSection, DecodesCrossReferenceStreams) {
  const std::vector<int> w121{1, 2, 1};
  // Each row takes four bytes. The second, of type 2, places object 1 in object stream 12 at index
  // 3; the fourth, of type 0, is free, so object 3 is absent from the result.
  const std::string five = rows({{1, 15, 0}, {2, 12, 3}, {1, 300, 1}, {0, 0, 0}, {1, 500, 0}}, w121);
  struct Case {
    std::string_view name;
    std::string file;
    std::map<std::uint32_t, TolerantXrefEntry> want_entries;
    std::uint32_t want_size;
  };
  // With W [0 2 0] a row holds two bytes but is charged three, so two rows need six bytes and "xy"
  // makes up the difference. Index [10 2] ends at object 11, which raises the size from 3 to 12.
  // In the last case 0x100000010 keeps its low 32 bits, 0x10, and generation 0x10002 its low 16,
  // 2; the fourth width is not charged.
  const Case cases[] = {
      {"W [1 2 1] with five rows",
       xref_stream_file("/Size 5 /W [1 2 1]", five),
       {{0, XrefNormal{15, 0}}, {1, XrefCompressed{12, 3}}, {2, XrefNormal{300, 1}}, {4, XrefNormal{500, 0}}},
       5},
      {"type 3 row between valid rows",
       xref_stream_file("/Size 3 /W [1 2 1]", rows({{1, 10, 0}, {3, 99, 9}, {1, 30, 0}}, w121)),
       {{0, XrefNormal{10, 0}}, {2, XrefNormal{30, 0}}},
       3},
      {"W [0 2 0] rows are all in use with generation 0; short rows charged three bytes",
       xref_stream_file("/Size 2 /W [0 2 0]", rows({{7}, {9}}, {2}) + "xy"),
       {{0, XrefNormal{7, 0}}, {1, XrefNormal{9, 0}}},
       2},
      {"Index beyond Size raises the size",
       xref_stream_file("/Size 3 /Index [10 2] /W [1 2 1]", rows({{1, 10, 0}, {1, 20, 0}}, w121)),
       {{10, XrefNormal{10, 0}}, {11, XrefNormal{20, 0}}},
       12},
      {"odd last Index element ignored, wide fields keep low bits",
       xref_stream_file("/Size 1 /Index [4 1 9] /W [1 8 4 7]", rows({{1, 0x1'0000'0010ULL, 0x1'0002}}, {1, 8, 4})),
       {{4, XrefNormal{0x10, 2}}},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto section = read_at(c.file, 9);
    ASSERT_TRUE(section) << describe_error(section);
    EXPECT_EQ(section->xref.entries, c.want_entries);
    EXPECT_EQ(section->xref.size, c.want_size);
    EXPECT_EQ(section->xref.kind, TolerantXrefKind::Stream);
    // Length, W and Index describe how the stream is stored, so they are taken out of the trailer,
    // while Type stays.
    EXPECT_FALSE(section->trailer.has("Length"));
    EXPECT_FALSE(section->trailer.has("W"));
    EXPECT_FALSE(section->trailer.has("Index"));
    EXPECT_TRUE(section->trailer.has_type("XRef"));
  }
}

TEST(ReadXrefSection, RefusesUnusableCrossReferenceStreams) {
  const std::vector<int> w121{1, 2, 1};
  const std::string four = rows({{1, 15, 0}, {1, 16, 0}, {1, 17, 0}, {1, 18, 0}}, w121);
  struct Case {
    std::string_view name;
    std::string file;
  };
  // Four rows give 16 bytes where a Size of 5 needs 20. The width of 9 comes with ten bytes,
  // enough for one row, so the width itself is refused. Three counts of 9223372036854775807 are
  // needed because two still add up within 64 unsigned bits, and the third goes over.
  const Case cases[] = {
      {"four rows for a Size of 5", xref_stream_file("/Size 5 /W [1 2 1]", four)},
      {"short rows need three bytes each", xref_stream_file("/Size 2 /W [0 2 0]", rows({{7}, {9}}, {2}))},
      {"width of 9", xref_stream_file("/Size 1 /W [1 9 0]", std::string(10, '\1'))},
      {"all widths zero", xref_stream_file("/Size 1 /W [0 0 0]", "abc")},
      {"only two widths", xref_stream_file("/Size 1 /W [1 2]", "abc")},
      {"W holds a real", xref_stream_file("/Size 1 /W [1 2.0 1]", "abcd")},
      {"Size missing", xref_stream_file("/W [1 2 1]", four)},
      {"negative count", xref_stream_file("/Size 1 /Index [0 -1] /W [1 2 1]", four)},
      {"counts that overflow",
       xref_stream_file("/Size 1 /Index [0 9223372036854775807 0 9223372036854775807 0 9223372036854775807] /W [1 2 1]",
                        four)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto section = read_at(c.file, 9);
    ASSERT_FALSE(section);
    EXPECT_EQ(section.error().debug(), "Parse(InvalidXref)");
  }
}

TEST(ReadXrefSection, DecodesFilteredStreamsWithinTheLimit) {
  // The hex text decodes to the bytes 1, 10 and 0: in use, offset 10, generation 0.
  const std::string file = xref_stream_file("/Size 1 /W [1 1 1] /Filter /ASCIIHexDecode", "010A00>");
  const TolerantReader unlimited(bytes(file), {});
  const auto section = read_xref_section(unlimited, 9);
  ASSERT_TRUE(section) << describe_error(section);
  EXPECT_EQ(section->xref.entries, (std::map<std::uint32_t, TolerantXrefEntry>{{0, XrefNormal{10, 0}}}));
  EXPECT_FALSE(section->trailer.has("Filter"));

  TolerantLoadOptions options;
  // One byte less than the three the stream decodes to, so decoding is what fails and the error is
  // Decompress, not InvalidXref.
  options.decode_limit = 2;
  const TolerantReader limited(bytes(file), std::move(options));
  const auto refused = read_xref_section(limited, 9);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), TolerantErrorKind::Decompress);
  EXPECT_EQ(refused.error().describe(), "couldn't decompress stream");
}

TEST(TolerantXref, MergeKeepsNewerEntriesAndSize) {
  TolerantXref newer;
  newer.insert(5, XrefNormal{100, 0});
  newer.kind = TolerantXrefKind::Stream;
  TolerantXref older;
  older.insert(5, XrefNormal{200, 0});
  older.insert(6, XrefCompressed{9, 1});
  newer.merge_older(older);
  EXPECT_EQ(newer.entries,
            (std::map<std::uint32_t, TolerantXrefEntry>{{5, XrefNormal{100, 0}}, {6, XrefCompressed{9, 1}}}));
  // The size stays one above object 5, although the merge has brought in object 6 from the older
  // table.
  EXPECT_EQ(newer.size, 6U);
  EXPECT_EQ(newer.kind, TolerantXrefKind::Stream);
}

TEST(IntegerArray, NamesTheKindsFound) {
  auto integers = TolerantArray();
  integers.push_back(TolerantObject::integer(1));
  integers.push_back(TolerantObject::integer(-2));
  EXPECT_EQ(*integer_array(TolerantObject::array(std::move(integers))), (std::vector<std::int64_t>{1, -2}));
  auto mixed = TolerantArray();
  mixed.push_back(TolerantObject::real(1.0F));
  EXPECT_EQ(integer_array(TolerantObject::array(std::move(mixed))).error().describe(),
            "object has wrong type; expected type Integer but found type Real");
  // When the value is no array, the error names the value's own type; in the mixed case above it
  // names the type of the element.
  EXPECT_EQ(integer_array(TolerantObject::integer(3)).error().describe(),
            "object has wrong type; expected type Array but found type Integer");
}

}  // namespace
}  // namespace quirelet::pdf_reader
