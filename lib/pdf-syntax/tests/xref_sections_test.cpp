// Reading cross-reference tables and streams on the normal road.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

// Writes a file piece by piece and remembers where things start, so fixtures can point at
// offsets they have not computed by hand.
class FileText {
 public:
  // The offset at which the next piece will start, so it must be taken before that piece is
  // appended.
  std::size_t mark() const { return text.size(); }
  FileText& operator<<(std::string_view piece) {
    text += piece;
    return *this;
  }
  // The header takes 9 bytes, so the first section of a fixture starts at offset 9 and never at 0.
  std::string text = "%PDF-1.7\n";
};

// Gives a row of exactly 20 bytes: ten digits, a space, five digits, a space, the letter, a space
// and a newline. The buffer has one more byte for the terminating null. A larger offset or
// generation than the digits allow would be cut off at the end.
std::string table_entry(std::size_t offset, int generation, char type) {
  char line[21];
  std::snprintf(line, sizeof line, "%010zu %05d %c \n", offset, generation, type);
  return line;
}

// A cross-reference stream object with the given binary entries, written without a filter.
std::string xref_stream(int number, std::string_view dict_entries, std::string_view entries) {
  return std::to_string(number) + " 0 obj\n<< /Type /XRef " + std::string(dict_entries) + " /Length " +
         std::to_string(entries.size()) + " >>\nstream\n" + std::string(entries) + "\nendstream\nendobj\n";
}

// Writes the low `width` bytes of the value, highest byte first: be(258, 2) gives the bytes 1 and
// 2. Width 8 shifts by at most 56 bits, which a 64-bit value allows; width 0 gives an empty
// string.
std::string be(std::uint64_t value, int width) {
  std::string out;
  for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

struct Loaded {
  bool ok = false;
  SyntaxXrefTable table;
};
// Reads the section at `offset` and those it leads to. Despite its name, read_xref_stream is
// handed classic tables here as well as streams. The visited set starts empty for each load, so a
// file can be loaded twice from different sections without the first load affecting the second.
Loaded load(const std::string& file, std::size_t offset) {
  Loaded loaded;
  std::set<std::uint64_t> visited;
  loaded.ok = read_xref_stream(bytes(file), offset, loaded.table, visited).has_value();
  return loaded;
}

// The generation must match too: an object listed as 2 2 is not found by asking for 2 0.
std::optional<SyntaxXrefEntry> entry(const SyntaxXrefTable& table, std::int32_t num, std::int32_t gen = 0) {
  const auto found = table.find({num, gen});
  if (found == table.end()) return std::nullopt;
  return found->second;
}

TEST(XrefTable, ReadsEntriesAndRejectsDamagedCells) {
  struct Case {
    std::string_view name;
    std::string entries;  // the table body after "xref\n"
    bool ok;
  };
  // The 19-byte rows lack the space before the newline. Three of them take 57 bytes, so a reader
  // stepping by 20 ends 3 bytes inside the word "trailer". In the overflow case the second row
  // would be object 4294967296, one more than 32 bits can hold.
  const Case cases[] = {
      {"two in-use entries", "0 3\n" + table_entry(0, 65535, 'f') + table_entry(100, 0, 'n') + table_entry(200, 2, 'n'),
       true},
      {"letter in a free entry's generation", "0 2\n0000000000 6553x f \n" + table_entry(100, 0, 'n'), false},
      {"offset above 32 bits", "0 2\n" + table_entry(0, 65535, 'f') + "9999999999 00000 n \n", false},
      {"19-byte entries miss the trailer", "0 3\n0000000000 65535 f\n0000000100 00000 n\n0000000200 00002 n\n", false},
      {"subsection overflowing 32 bits", "4294967295 2\n" + table_entry(100, 0, 'n') + table_entry(200, 0, 'n'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileText file;
    const std::size_t at = file.mark();
    file << "xref\n" << c.entries << "trailer\n<< /Size 3 >>\n";
    const Loaded loaded = load(file.text, at);
    ASSERT_EQ(loaded.ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(entry(loaded.table, 1), SyntaxXrefEntry::in_file(100));
    EXPECT_EQ(entry(loaded.table, 2, 2), SyntaxXrefEntry::in_file(200));
    EXPECT_FALSE(entry(loaded.table, 0, 65535)) << "free entries insert nothing";
  }
}

// Each source gives object 5 its own offset: 10 in the oldest table, 20 in the stream and 30 in
// the newest table. Object 6 has 11 and 21. The offset found therefore tells which section won.
TEST(XrefTable, NewerSectionsWinAndHybridStreamsSitBetween) {
  // Oldest section: objects 5 and 6. Its update redefines 5; the hybrid stream redefines 5
  // and 6 and adds 7; the newest table redefines 5 once more.
  FileText file;
  const std::size_t old_at = file.mark();
  file << "xref\n5 2\n" << table_entry(10, 0, 'n') << table_entry(11, 0, 'n') << "trailer\n<< /Size 7 >>\n";
  const std::size_t stm_at = file.mark();
  // Index [5 3] covers objects 5, 6 and 7 with one 4-byte row each: type 1 at offset 20, type 1 at
  // offset 21, and type 2, which is member 4 of object stream 9.
  file << xref_stream(
      9, "/Size 8 /W [1 2 1] /Index [5 3]",
      be(1, 1) + be(20, 2) + be(0, 1) + be(1, 1) + be(21, 2) + be(0, 1) + be(2, 1) + be(9, 2) + be(4, 1));
  const std::size_t new_at = file.mark();
  file << "xref\n5 1\n"
       << table_entry(30, 0, 'n') << "trailer\n<< /Size 8 /Prev " << std::to_string(old_at) << " /XRefStm "
       << std::to_string(stm_at) << " >>\n";

  const Loaded loaded = load(file.text, new_at);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(entry(loaded.table, 5), SyntaxXrefEntry::in_file(30)) << "the table's own entry beats its XRefStm";
  EXPECT_EQ(entry(loaded.table, 6), SyntaxXrefEntry::in_file(21)) << "XRefStm beats the Prev chain";
  EXPECT_EQ(entry(loaded.table, 7), SyntaxXrefEntry::in_object_stream(9, 4));
}

// Sections are followed from new to old, so a free entry has to be remembered although it adds
// nothing to the table. Otherwise the oldest section would bring back 5 and 6 at offsets 10 and
// 11.
TEST(XrefTable, ANumberANewerSectionFreesLosesWhatOlderOnesListed) {
  // Oldest: 5 (generation 0) and 6. The update frees 5 in a stream and 6 in a table; the newest
  // section lists 6 again, by another generation.
  FileText file;
  const std::size_t old_at = file.mark();
  file << "xref\n5 2\n" << table_entry(10, 0, 'n') << table_entry(11, 0, 'n') << "trailer\n<< /Size 7 >>\n";
  const std::size_t stream_at = file.mark();
  // One row of type 0 for object 5. The freed generation is 1 while the old entry has 0, so
  // freeing works by number and not by exact id.
  file << xref_stream(8, "/Size 9 /W [1 2 1] /Index [5 1] /Prev " + std::to_string(old_at),
                      be(0, 1) + be(0, 2) + be(1, 1));
  const std::size_t table_at = file.mark();
  file << "xref\n6 1\n"
       << table_entry(0, 1, 'f') << "trailer\n<< /Size 9 /Prev " << std::to_string(stream_at) << " >>\n";
  const std::size_t new_at = file.mark();
  file << "xref\n6 1\n"
       << table_entry(40, 2, 'n') << "trailer\n<< /Size 9 /Prev " << std::to_string(table_at) << " >>\n";

  const Loaded freed = load(file.text, table_at);
  ASSERT_TRUE(freed.ok);
  EXPECT_FALSE(entry(freed.table, 5));
  EXPECT_FALSE(entry(freed.table, 6));
  // Starting one section later, 6 is in use again as generation 2. The old 6 0 must still stay
  // out, even though its id differs from the one now listed.
  const Loaded listed_again = load(file.text, new_at);
  ASSERT_TRUE(listed_again.ok);
  EXPECT_EQ(entry(listed_again.table, 6, 2), SyntaxXrefEntry::in_file(40));
  EXPECT_FALSE(entry(listed_again.table, 6, 0));
}

// The section that loading starts from counts towards the limit, so a chain of 256 tables passes
// and one of 257 fails. A section that names itself must end in failure and not in an endless
// walk.
TEST(XrefTable, PrevLoopsAndLongChainsFail) {
  struct Case {
    std::string_view name;
    int sections;    // a chain of this many tables, each pointing at the one before
    bool self_loop;  // the oldest points at itself
    bool ok;
  };
  const Case cases[] = {
      {"256 sections", 256, false, true},
      {"257 sections", 257, false, false},
      {"a section whose Prev is itself", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileText file;
    std::optional<std::size_t> previous;
    for (int i = 0; i < c.sections; ++i) {
      const std::size_t at = file.mark();
      std::string prev;
      if (previous) prev = " /Prev " + std::to_string(*previous);
      // The table's own offset is known before it is written, which lets its trailer point back at
      // itself.
      if (!previous && c.self_loop) prev = " /Prev " + std::to_string(at);
      file << "xref\n1 1\n"
           << table_entry(static_cast<std::size_t>(i), 0, 'n') << "trailer\n<< /Size 2" << prev << " >>\n";
      previous = at;
    }
    // `previous` now holds the newest table. It is set because each case writes at least one
    // section.
    const Loaded loaded = load(file.text, *previous);
    EXPECT_EQ(loaded.ok, c.ok);
  }
}

TEST(XrefStream, ReadsFieldWidthsAndIndexPairs) {
  struct Case {
    std::string_view name;
    std::string dict;
    std::string entries;
    bool ok;
    // The complete table expected, not a sample: the size check at the end of the loop catches
    // entries that should not be there.
    std::vector<std::pair<SyntaxObjectId, SyntaxXrefEntry>> want;
  };
  // Three 4-byte rows for W [1 2 1]: a free entry, an object at offset 15, and member 3 of object
  // stream 7. The 12 bytes are too few for the case with Size 4, which needs 16.
  const std::string three =
      be(0, 1) + be(0, 2) + be(0, 1) + be(1, 1) + be(15, 2) + be(0, 1) + be(2, 1) + be(7, 2) + be(3, 1);
  // The width decides how a row is read: with a first width of 0 there is no type byte and type 1
  // is assumed. Eight bytes are accepted while the value fits in 32 bits, so 70 passes and
  // 4294967296 fails. Rows of width 0 must be refused, since a huge Size would otherwise ask for
  // billions of entries without using up any data.
  const Case cases[] = {
      {"W [1 2 1] without Index starts at 0",
       "/Size 3 /W [1 2 1]",
       three,
       true,
       {{{1, 0}, SyntaxXrefEntry::in_file(15)}, {{2, 0}, SyntaxXrefEntry::in_object_stream(7, 3)}}},
      {"two-byte type field",
       "/Size 2 /W [2 2 1]",
       be(0, 2) + be(0, 2) + be(0, 1) + be(1, 2) + be(40, 2) + be(1, 1),
       true,
       {{{1, 1}, SyntaxXrefEntry::in_file(40)}}},
      {"no type field means in use",
       "/Size 1 /W [0 2 1] /Index [4 1]",
       be(50, 2) + be(0, 1),
       true,
       {{{4, 0}, SyntaxXrefEntry::in_file(50)}}},
      {"odd Index ignores its last element",
       "/Size 9 /W [1 2 1] /Index [6 1 8]",
       be(1, 1) + be(60, 2) + be(0, 1),
       true,
       {{{6, 0}, SyntaxXrefEntry::in_file(60)}}},
      {"eight-byte field with its upper half clear",
       "/Size 1 /W [1 8 1] /Index [3 1]",
       be(1, 1) + be(70, 8) + be(0, 1),
       true,
       {{{3, 0}, SyntaxXrefEntry::in_file(70)}}},
      {"eight-byte field above 32 bits",
       "/Size 1 /W [1 8 1] /Index [3 1]",
       be(1, 1) + be(0x1'0000'0000ULL, 8) + be(0, 1),
       false,
       {}},
      {"five-byte field", "/Size 1 /W [1 5 1]", be(1, 1) + be(0, 5) + be(0, 1), false, {}},
      {"rows of width 0", "/Size 4000000000 /W [0 0 0]", "", false, {}},
      {"W with two elements", "/Size 1 /W [1 2]", three, false, {}},
      {"W with four elements", "/Size 1 /W [1 2 1 0]", three, false, {}},
      {"compressed entry without a stream field", "/Size 1 /W [1 0 1]", be(2, 1) + be(0, 1), false, {}},
      {"unknown type", "/Size 1 /W [1 2 1]", be(3, 1) + be(0, 2) + be(0, 1), false, {}},
      {"entries past the data", "/Size 4 /W [1 2 1]", three, false, {}},
      {"Size missing", "/W [1 2 1]", three, false, {}},
      {"Size given by reference", "/Size 3 0 R /W [1 2 1]", three, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileText file;
    const std::size_t at = file.mark();
    file << xref_stream(20, c.dict, c.entries);
    const Loaded loaded = load(file.text, at);
    ASSERT_EQ(loaded.ok, c.ok);
    for (const auto& [id, want] : c.want) EXPECT_EQ(entry(loaded.table, id.num, id.gen), want);
    // After a refusal the table's contents are left unchecked, so these cases promise nothing
    // about rows read before the error.
    if (c.ok) {
      EXPECT_EQ(loaded.table.size(), c.want.size());
    }
  }
}

// Each bad tail follows a complete file whose own startxref is good. The last keyword decides, so
// the error must be reported and not hidden by going back to the earlier one. No scan is made on
// this road either: the objects are intact, yet opening fails with Invalid.
TEST(FindStartxref, UsesTheLastKeywordAndRefusesBadOffsets) {
  struct Case {
    std::string_view name;
    std::string tail;  // appended after a complete one-object file
    bool ok;
  };
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const std::string good = builder.build("/Root 1 0 R");
  const Case cases[] = {
      {"intact file", "", true},
      {"a later startxref with a negative offset", "startxref\n-5\n%%EOF\n", false},
      {"a later startxref without a number", "startxref\n%%EOF\n", false},
      {"a later startxref pointing at nothing", "startxref\n3\n%%EOF\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const base::SharedBytes file(testing::byte_vector(good + c.tail));
    const auto opened = find_startxref(file, {});
    ASSERT_EQ(opened.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(opened.error(), SyntaxOpenError::Invalid);
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
