// The repair road: rebuilding the map by scanning, opening from it, and the one-time repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/stream.hpp"
#include "quirelet/pdf-syntax/string.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

base::SharedBytes shared(const std::string& text) {
  return base::SharedBytes(testing::byte_vector(text));
}

// A missing id becomes nullopt, so a test can compare the result with an expected entry without
// touching an end iterator.
std::optional<SyntaxXrefEntry> entry(const SyntaxXrefTable& table, std::int32_t num, std::int32_t gen = 0) {
  const auto found = table.find({num, gen});
  if (found == table.end()) return std::nullopt;
  return found->second;
}

// An uncompressed object stream holding `members` (number, body) in order.
std::string object_stream(int number, const std::vector<std::pair<int, std::string>>& members) {
  std::string header, body;
  for (const auto& [member, text] : members) {
    // The offset is taken before the body grows, so it counts from the first body byte, where
    // /First points. For members 7 "(in stream)" and 8, the header is "7 0 8 12 ": 11 bytes of
    // text and one space come before the second member, and /First is 9.
    header += std::to_string(member) + " " + std::to_string(body.size()) + " ";
    body += text + " ";
  }
  const std::string data = header + body;
  return std::to_string(number) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(members.size()) + " /First " +
         std::to_string(header.size()) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream\nendobj\n";
}

// Object 7 is defined three times: twice in the file and once in stream 9, which comes last. The
// second file header must win, so position decides between file objects but does not let a stream
// member replace one. Object 8 exists just in the stream and keeps its index 1.
TEST(RebuildXrefByScan, LaterHeadersWinAndFileObjectsBeatObjectStreams) {
  std::string file = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  file += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  file += "7 0 obj\n(first)\nendobj\n";
  const std::size_t second = file.size();
  file += "7 0 obj\n(second)\nendobj\n";
  file += object_stream(9, {{7, "(in stream)"}, {8, "<< /A 1 >>"}});
  file += "trailer\n<< /Root 1 0 R >>\n";

  const base::SharedBytes bytes_of_file = shared(file);  // the trailer bytes point into it
  const RebuiltXref rebuilt =
      rebuild_xref_by_scan(bytes_of_file, SyntaxContext::detached(false), ScanLevel::TopLevel, {});
  EXPECT_EQ(entry(rebuilt.table, 7), SyntaxXrefEntry::in_file(second));
  EXPECT_EQ(entry(rebuilt.table, 8), SyntaxXrefEntry::in_object_stream(9, 1));
  ASSERT_TRUE(rebuilt.trailer);
  ASSERT_TRUE(std::holds_alternative<TrailerDictionary>(*rebuilt.trailer));
  // The kept bytes run from "<<" to ">>", without the keyword before them or the line end after
  // them.
  EXPECT_EQ(testing::text_of(std::get<TrailerDictionary>(*rebuilt.trailer).bytes), "<< /Root 1 0 R >>");
}

// A trailer qualifies when its Root, direct or by reference, leads to a dictionary with Pages.
// Object 3 has none, so a trailer naming it is passed over even when it is the last. When no
// trailer qualifies, the result is the id of an object whose type is Catalog, and when there is
// none of those either, it is empty.
TEST(RebuildXrefByScan, ChoosesTheLastTrailerWithPagesOrFallsBackToACatalog) {
  struct Case {
    std::string_view name;
    std::string body;
    std::optional<TrailerSource> want;  // TrailerDictionary compared by its bytes
  };
  const std::string objects =
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
      "3 0 obj\n<< /Producer (no pages here) >>\nendobj\n";
  const Case cases[] = {
      {"last qualifying trailer", objects + "trailer << /Root 1 0 R /N 1 >>\ntrailer << /Root 1 0 R /N 2 >>\n",
       TrailerDictionary{bytes("<< /Root 1 0 R /N 2 >>")}},
      {"a later trailer without Pages is passed over",
       objects + "trailer << /Root 1 0 R >>\ntrailer << /Root 3 0 R >>\n",
       TrailerDictionary{bytes("<< /Root 1 0 R >>")}},
      {"direct Root with Pages", objects + "trailer << /Root << /Pages 2 0 R >> >>\n",
       TrailerDictionary{bytes("<< /Root << /Pages 2 0 R >> >>")}},
      {"only a catalog", objects + "trailer << /Root 3 0 R >>\n", SyntaxObjectId{1, 0}},
      {"nothing usable", "3 0 obj\n<< /Producer (x) >>\nendobj\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const base::SharedBytes file = shared("%PDF-1.4\n" + c.body);
    const RebuiltXref rebuilt = rebuild_xref_by_scan(file, SyntaxContext::detached(false), ScanLevel::TopLevel, {});
    ASSERT_EQ(rebuilt.trailer.has_value(), c.want.has_value());
    if (!c.want) continue;
    // The alternatives must match before std::get is used below, as it throws when the variant
    // holds the other one.
    ASSERT_EQ(rebuilt.trailer->index(), c.want->index());
    if (const auto* dict = std::get_if<TrailerDictionary>(&*c.want)) {
      EXPECT_EQ(testing::text_of(std::get<TrailerDictionary>(*rebuilt.trailer).bytes), testing::text_of(dict->bytes));
    } else {
      EXPECT_EQ(std::get<SyntaxObjectId>(*rebuilt.trailer), std::get<SyntaxObjectId>(*c.want));
    }
  }
}

// An unclosed string makes the walk of its dictionary run to the end of the file, so many of them
// would make the scan cost grow with the square of the input. After 10 failures the trailer's own
// dictionary is still walked and wins (index 0). After 600 the scan has stopped walking, and the
// catalog's id is the result (index 1).
TEST(RebuildXrefByScan, StopsWalkingDictionariesAfterTooManyFailedWalks) {
  const std::string objects =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  const std::string trailer = "trailer << /Root 1 0 R >>\n";
  struct Case {
    std::string_view name;
    int unterminated;        // dictionaries whose string value runs to the end of the file
    std::size_t want_index;  // of TrailerSource
  };
  const Case cases[] = {
      {"a few failed walks", 10, 0},
      {"more failed walks than a scan makes", 600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = objects;
    // The parenthesis is never closed, so each piece opens a dictionary whose string swallows all
    // the text after it, the later pieces included.
    for (int i = 0; i < c.unterminated; ++i) text += "<< /B ( ";
    // The trailer sits inside every unterminated string, so only its own walk can find it.
    const base::SharedBytes file = shared(text + trailer);
    const RebuiltXref rebuilt = rebuild_xref_by_scan(file, SyntaxContext::detached(false), ScanLevel::TopLevel, {});
    ASSERT_TRUE(rebuilt.trailer);
    EXPECT_EQ(rebuilt.trailer->index(), c.want_index);
  }
}

// There is no trailer here, so the root comes from the object's type and the page tree from its
// Pages entry. The catalog does carry a Version, which makes the check for an absent version below
// meaningful.
TEST(OpenWithRebuiltXref, OpensFromACatalogWithoutTrailer) {
  const std::string file =
      "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Version /1.7 >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  const auto opened = open_with_rebuilt_xref(shared(file), {});
  ASSERT_TRUE(opened);
  const SyntaxXref& xref = **opened;
  EXPECT_TRUE(xref.map->repaired());
  EXPECT_EQ(xref.root_id, (SyntaxObjectId{1, 0}));
  EXPECT_EQ(xref.pages_id, (SyntaxObjectId{2, 0}));
  EXPECT_FALSE(xref.catalog_version) << "a catalog found by its type gives no version";
  EXPECT_FALSE(xref.info->title);
  EXPECT_FALSE(xref.decryptor);
}

TEST(RepairOnce, RebuildsAWrongMapOnceAndOnlyOnce) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.add("<< /Marker /Three >>");
  pdf.add("<< /Marker /Four >>");
  std::string text = pdf.build("/Root 1 0 R");
  // Point object 3's entry at object 4's header: the header names the wrong object.
  const std::size_t four = text.find("4 0 obj");
  // Skips the 9 bytes of the keyword and subsection line, then the 20-byte rows of objects 0, 1
  // and 2, to reach the row of object 3.
  const std::size_t entry_at = text.find("xref\n0 5\n") + std::string_view("xref\n0 5\n").size() + 3 * 20;
  // The offset is padded to ten digits, so 190 would become 0000000190. The file keeps its length,
  // and the other offsets and startxref stay right.
  const std::string cell = std::to_string(four);
  text.replace(entry_at, 10, std::string(10 - cell.size(), '0') + cell);

  const auto opened = find_startxref(shared(text), {});
  ASSERT_TRUE(opened);
  const SyntaxXref& xref = **opened;
  const SyntaxContext context = SyntaxContext::bound(xref);
  EXPECT_FALSE(xref.map->repaired());
  // This lookup must come before the one for object 3: once that has repaired the map, the check
  // that a missing id starts no repair would prove nothing.
  EXPECT_FALSE(context.resolve_dict({40, 0})) << "a missing id";
  EXPECT_FALSE(xref.map->repaired()) << "a missing id never repairs";

  // The entry leads to the header "4 0 obj", which does not match the id asked for. That sets off
  // the repair, and the same call then answers from the rebuilt map. Reading the marker shows that
  // object 3 was returned and not object 4.
  const auto three = context.resolve_dict({3, 0});
  ASSERT_TRUE(three);
  EXPECT_TRUE(xref.map->repaired());
  const auto marker = three->get_name("Marker");
  ASSERT_TRUE(marker);
  EXPECT_TRUE(*marker == "Three");

  // Repair is spent: a second call leaves the (already right) map alone.
  const auto before = xref.map->entries().size();
  SyntaxXref::repair_once(&xref);
  EXPECT_EQ(xref.map->entries().size(), before);
}

// An encrypted file whose objects live in object streams, opened by scanning: the streams can
// only be indexed once decrypted, so only the right password finds the compressed objects.
TEST(RebuildXrefByScan, DecryptsObjectStreamsOnlyWithTheRightPassword) {
  QUIRELET_REQUIRE_QPDF();
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  const std::string plain = pdf.build("/Root 1 0 R");
  // The user password is "u", the owner password is "o" and the key has 256 bits. Generating
  // object streams moves eligible objects into compressed containers, which gives the scan
  // something it can find just by decrypting.
  const auto run = testing::run_qpdf("--encrypt u o 256 -- --object-streams=generate", bytes(plain));
  ASSERT_EQ(run.exit_code, 0) << run.messages;
  const base::SharedBytes file(run.output);

  // Counts the entries that name a member of an object stream, as opposed to an offset in the
  // file.
  auto compressed = [](const SyntaxXrefTable& table) {
    return std::ranges::count_if(table, [](const auto& e) { return !e.second.is_in_file(); });
  };
  const auto right = rebuild_xref_by_scan(file, SyntaxContext::detached(false), ScanLevel::TopLevel, bytes("u"));
  // A wrong password does not stop the scan from returning a table: the containers' own headers
  // are readable, but no members are listed from them. The failure shows up when the file is
  // opened, as checked at the end.
  const auto wrong = rebuild_xref_by_scan(file, SyntaxContext::detached(false), ScanLevel::TopLevel, bytes("x"));
  EXPECT_GT(compressed(right.table), 0);
  EXPECT_EQ(compressed(wrong.table), 0);
  EXPECT_TRUE(open_with_rebuilt_xref(file, bytes("u")));
  EXPECT_FALSE(open_with_rebuilt_xref(file, bytes("x")));
}

}  // namespace
}  // namespace quirelet::pdf_syntax
