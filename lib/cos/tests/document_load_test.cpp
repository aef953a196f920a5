/*
 * Loads small PDF files built in memory and checks what load_document makes of them: version,
 * cross-reference index, section list, trailer, next free number and repair notes. The
 * LoadDocument tests write a file as text, often with PdfWriter, which reports the offsets the
 * expected values are built from, so the order of the writes decides those values. The later tests
 * skip the whole-file path and call parse_xref_section, the array converters and revision_ends
 * directly. Repair notes are compared in order, because they show which fallback ran: a retry from
 * the header, a skipped section or a rebuild from object headers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../src/document_internal.hpp"
#include "document_fixtures.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::cos {
namespace {

using detail::DocumentInternals;
using fixtures::kCatalog;
using fixtures::kPages;
using fixtures::load;
using fixtures::notes_of;
using testing::PdfWriter;

// The reference stays in a local while the pointer taken from it is read, and the text is copied
// out before returning. A missing object or one of another type gives the marker text, so the
// comparison in the test fails with a readable value instead of reading through null.
std::string string_of(const CosDocument& document, std::uint32_t number) {
  const ObjectRef object = document.get_object(number);
  const CosString* string = object->as_string();
  return string != nullptr ? std::string(string->view()) : "<not a string>";
}

// Ten digits is the offset width of a classic table entry, so 17 becomes 0000000017. The fixed
// width also lets a ten-character placeholder be overwritten without moving any byte after it. The
// buffer holds up to fifteen digits and the terminator.
std::string pad10(std::size_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%010zu", value);
  return text;
}

// A catalog (1), its page tree (2) and a string object (3) with a classic table.
PdfWriter base_file(std::string_view header = "%PDF-1.7\n") {
  // No table is written here: callers add one or more themselves, so each can choose the trailer
  // entries and append updates after the first section.
  PdfWriter w(header);
  w.object(1, kCatalog);
  w.object(2, kPages);
  w.object(3, "(old)");
  return w;
}

// Covers where the header may stand and how much of its line counts as the version.
TEST(LoadDocument, ReadsTheHeader) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string version;
    std::uint64_t header_offset;
    std::vector<std::string> notes;
  };
  // The padding of the late-header cases is part of the header text, so the offsets in the table
  // count it and hold from byte 0. That is why the case at 1019 expects no note about retrying.
  const auto with_header = [](std::string_view header) {
    PdfWriter w = base_file(header);
    w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
    return w.text;
  };
  const std::string missing = "the %PDF- header is missing; reading the file as PDF 1.4";
  // The five bytes of "%PDF-" must lie within the first 1024: after 1019 spaces they fill bytes
  // 1019 to 1023 and are found, after 1020 they would end one byte too late. In that last case the
  // file still loads through its table, with version 1.4 and header offset 0. Carriage return ends
  // the version, but a vertical tab stays in it.
  const Case cases[] = {
      {"plain header", with_header("%PDF-1.7\n"), "1.7", 0, {}},
      {"version 2.0", with_header("%PDF-2.0\n"), "2.0", 0, {}},
      {"one-digit version before CR LF", with_header("%PDF-1\r\n"), "1", 0, {}},
      {"a vertical tab is not white space", with_header("%PDF-1\v\n"), "1\v", 0, {}},
      {"header at the last byte of the window", with_header(std::string(1019, ' ') + "%PDF-1.5\n"), "1.5", 1019, {}},
      {"header one byte too late, objects near the start",
       with_header(std::string(1020, ' ') + "%PDF-1.5\n"),
       "1.4",
       0,
       {missing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = load(c.text);
    // A failed ASSERT leaves the whole test, so later cases do not run. The streamed error is
    // evaluated only on failure, when there is an error to read.
    ASSERT_TRUE(document.has_value()) << document.error().describe();
    EXPECT_EQ(document->version(), c.version);
    EXPECT_EQ(document->header_offset(), c.header_offset);
    EXPECT_EQ(notes_of(*document), c.notes);
  }
}

// Separates the two kinds of refusal: without a recognised header and without objects the input is
// not a PDF at all, while a recognised header turns the same lack of objects into a syntax error
// at offset 0.
TEST(LoadDocument, RefusesWhatCannotBeAPdf) {
  struct Case {
    std::string_view name;
    std::string text;
    CosError want;
  };
  const Case cases[] = {
      {"no header and no object", "hello world, nothing here", CosError::not_pdf()},
      {"header too late and no object", std::string(1020, ' ') + "%PDF-1.5\nhello", CosError::not_pdf()},
      {"shorter than a header", "%PDF", CosError::not_pdf()},
      {"header but no object header", "%PDF-1.7\nhello obj\n", CosError::syntax("no objects found", 0)},
      {"objects but no catalog", "%PDF-1.7\n1 0 obj\n(x)\nendobj\n", CosError::syntax("no document catalog found", 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = load(c.text);
    // Must stop the test on an unexpected success, because error() below may only be read when no
    // value is held.
    ASSERT_FALSE(document.has_value());
    EXPECT_EQ(document.error(), c.want) << document.error().describe();
  }
}

TEST(LoadDocument, ReadsACleanClassicFile) {
  PdfWriter w = base_file();
  const std::size_t xref_at = w.table({1, 2, 3}, "/Size 4 /Root 1 0 R /Info 3 0 R");
  const auto document = load(w.text);
  ASSERT_TRUE(document.has_value()) << document.error().describe();
  EXPECT_TRUE(notes_of(*document).empty());
  // The flag beside the offset says whether the section is a stream; a classic table gives false.
  EXPECT_EQ(document->sections(), (std::vector<XrefSection>{{xref_at, false}}));
  // Entry 0 is expected although the test never lists it: the table carries the free entry with
  // generation 65535. In-use entries hold the generation first, then the offset.
  const XrefIndex want{{0, XrefFree{65535}},
                       {1, XrefInFile{0, w.offsets[1]}},
                       {2, XrefInFile{0, w.offsets[2]}},
                       {3, XrefInFile{0, w.offsets[3]}}};
  EXPECT_EQ(document->xref(), want);
  EXPECT_EQ(document->trailer().get_integer("Size"), 4);
  EXPECT_EQ(document->root_id(), (ObjectId{1, 0}));
  EXPECT_EQ(document->next_number(), 4u);
  EXPECT_EQ(document->decode_limit(), kMaxDocumentDecodeLimit);
  EXPECT_TRUE(document->changes().empty());
  EXPECT_FALSE(document->encryption_changed() || document->content_sanitized());
  // Loading read the catalog and nothing else.
  EXPECT_EQ(DocumentInternals::object_cache(*document).size(), 1u);
  // This lookup has to follow the cache count above, since it asks for an object that loading had
  // left unread.
  EXPECT_EQ(string_of(*document, 3), "old");
}

// A request above the maximum, here 5 GiB, is lowered to it without an error, and a smaller one
// such as 256 MiB is kept as given.
TEST(LoadDocument, CapsTheDecodeLimit) {
  PdfWriter w = base_file();
  w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
  const SharedBytes bytes(testing::byte_vector(w.text));
  EXPECT_EQ(load_document(bytes, std::nullopt, 5ULL << 30)->decode_limit(), kMaxDocumentDecodeLimit);
  EXPECT_EQ(load_document(bytes, std::nullopt, 256ULL << 20)->decode_limit(), 256ULL << 20);
}

// One file with the outcome expected of it. The sections are listed oldest first, and an empty
// list means the index was rebuilt from object headers. The check is optional and may be null.
struct ChainCase {
  std::string_view name;
  std::string text;
  std::vector<std::string> notes;
  std::vector<XrefSection> sections;
  std::function<void(const CosDocument&)> check;
};

void run(const ChainCase& c) {
  SCOPED_TRACE(c.name);
  const auto document = load(c.text);
  // Inside this helper a failed ASSERT returns only from run, so the remaining cases of the
  // calling test are still tried.
  ASSERT_TRUE(document.has_value()) << document.error().describe();
  EXPECT_EQ(notes_of(*document), c.notes);
  EXPECT_EQ(document->sections(), c.sections);
  if (c.check) c.check(*document);
}

TEST(LoadDocument, FollowsTheSectionChain) {
  std::vector<ChainCase> cases;
  {
    PdfWriter w = base_file();
    const std::size_t first = w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
    w.object(3, "(new)");
    // The update lists object 3 alone, so objects 1 and 2 must come from the older section reached
    // through /Prev. For object 3 the newer entry wins.
    const std::size_t second = w.table({3}, "/Size 4 /Root 1 0 R /Prev " + std::to_string(first), false);
    cases.push_back(
        {"an update redefines an object", w.text, {}, {{first, false}, {second, false}}, [](const CosDocument& d) {
           EXPECT_EQ(string_of(d, 3), "new");
           EXPECT_FALSE(d.trailer().contains("Prev"));
         }});
  }
  {
    PdfWriter w = base_file();
    // The first section has to name one that is not written yet, so ten placeholder characters
    // hold the room. Replacing them with ten digits keeps every offset recorded so far valid.
    // Loading then goes from the second section to the first and back to the second, which is
    // where the loop is noted.
    const std::size_t first = w.table({1, 2, 3}, "/Size 4 /Root 1 0 R /Prev XXXXXXXXXX");
    const std::size_t second = w.table({3}, "/Size 4 /Root 1 0 R /Prev " + std::to_string(first), false);
    w.text.replace(w.text.find("XXXXXXXXXX"), 10, pad10(second));
    cases.push_back({"two sections naming each other",
                     w.text,
                     {"cross-reference chain loops at offset " + std::to_string(second) + "; stopped"},
                     {{first, false}, {second, false}},
                     nullptr});
  }
  {
    PdfWriter w = base_file();
    w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
    // The newer section lists all three objects itself, so losing the older one costs nothing and
    // loading goes on without a rebuild. Only the section that could be read appears in the
    // section list.
    const std::size_t second = w.table({1, 2, 3}, "/Size 4 /Root 1 0 R /Prev 999999", false);
    cases.push_back({"an older section is unreadable",
                     w.text,
                     {"older cross-reference section at 999999 is unreadable: syntax error at byte 999999: "
                      "expected object header"},
                     {{second, false}},
                     nullptr});
  }
  {
    PdfWriter w = base_file();
    // The extra keys describe a cross-reference section or its stream, not the document. Their odd
    // values do no harm in a classic table, and only /Size and /Root remain in the trailer.
    const std::size_t first =
        w.table({1, 2, 3}, "/Size 4 /Root 1 0 R /Type /X /Length 5 /W [1 2 1] /Index [1] /Filter /X /DecodeParms 1");
    cases.push_back({"section keys leave the trailer", w.text, {}, {{first, false}}, [](const CosDocument& d) {
                       EXPECT_EQ(d.trailer().size(), 2u);
                       EXPECT_TRUE(d.trailer().contains("Size") && d.trailer().contains("Root"));
                     }});
  }
  for (const ChainCase& c : cases) run(c);
}

TEST(LoadDocument, RetriesOffsetsRelativeToTheHeader) {
  PdfWriter w = base_file();
  const std::size_t first = w.table({1, 2, 3}, "/Size 4 /Root 1 0 R");
  w.object(3, "(new)");
  const std::size_t second = w.table({3}, "/Size 4 /Root 1 0 R /Prev " + std::to_string(first), false);
  // The 100 bytes in front make each stated offset 100 too small when counted from the start of
  // the data. The header offset becomes 100, while the section list keeps the offsets as stated,
  // counted from the header.
  const auto document = load(std::string(100, '#') + w.text);
  ASSERT_TRUE(document.has_value()) << document.error().describe();
  EXPECT_EQ(document->header_offset(), 100u);
  EXPECT_EQ(document->sections(), (std::vector<XrefSection>{{first, false}, {second, false}}));
  const auto notes = notes_of(*document);
  // The count is asserted because the loop below indexes both notes.
  ASSERT_EQ(notes.size(), 2u);
  // Each section is tried once at its stated offset, newest first.
  const std::size_t stated[] = {second, first};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(notes[i].starts_with("xref at " + std::to_string(stated[i]) + " unreadable (syntax error at byte"))
        << notes[i];
    EXPECT_TRUE(notes[i].ends_with("); retrying relative to the header")) << notes[i];
  }
  EXPECT_EQ(string_of(*document, 3), "new");
}

TEST(LoadDocument, ReadsCrossReferenceStreamsAndHybrids) {
  std::vector<ChainCase> cases;
  {
    PdfWriter w;
    w.object(1, kCatalog);
    w.object(2, kPages);
    // The members are stored in the order given, so object 3 has index 0 and object 4 has index 1.
    // The rows of type 2 below name stream 5 and these indexes.
    w.object(5, fixtures::object_stream_body({{3, "(packed)"}, {4, "42"}}));
    const std::size_t at = w.xref_stream(6,
                                         {{1, 1, static_cast<std::uint32_t>(w.offsets[1]), 0},
                                          {2, 1, static_cast<std::uint32_t>(w.offsets[2]), 0},
                                          {3, 2, 5, 0},
                                          {4, 2, 5, 1},
                                          {5, 1, static_cast<std::uint32_t>(w.offsets[5]), 0}},
                                         "/Size 7 /Root 1 0 R");
    cases.push_back({"xref stream with an object stream", w.text, {}, {{at, true}}, [](const CosDocument& d) {
                       EXPECT_EQ(d.xref().at(3), XrefEntry(XrefCompressed{5, 0}));
                       EXPECT_EQ(string_of(d, 3), "packed");
                       EXPECT_EQ(d.get_object(4)->integer_value(), 42);
                       for (const std::string_view key : {"Type", "W", "Index", "Length"})
                         EXPECT_FALSE(d.trailer().contains(key)) << key;
                       EXPECT_EQ(d.next_number(), 7u);
                     }});
  }
  // Builds a classic table whose trailer also points at a cross-reference stream. Objects 3 and 12
  // are in both, with 3 in use and 12 free in the table, while object 10 is in the stream only. An
  // argument replaces the stream's real offset, to make it unreadable.
  const auto hybrid = [](std::string_view xref_stm) {
    PdfWriter w;
    w.object(1, kCatalog);
    w.object(2, kPages);
    w.object(3, "(three in file)");
    w.object(10, fixtures::object_stream_body({{12, "(twelve)"}, {3, "(three packed)"}}));
    const std::size_t stream_at = w.xref_stream(
        11, {{3, 2, 10, 1}, {10, 1, static_cast<std::uint32_t>(w.offsets[10]), 0}, {12, 2, 10, 0}}, "/Size 13", false);
    const std::size_t table_at = w.raw("xref\n0 4\n0000000000 65535 f\r\n");
    for (std::uint32_t n = 1; n <= 3; ++n) w.raw(pad10(w.offsets[n]) + " 00000 n\r\n");
    w.raw("12 1\n0000000000 00001 f\r\ntrailer\n<< /Size 13 /Root 1 0 R /XRefStm " +
          (xref_stm.empty() ? std::to_string(stream_at) : std::string(xref_stm)) + " >>\n");
    w.finish(table_at);
    return std::pair{w.text, table_at};
  };
  {
    const auto [text, at] = hybrid("");
    // The table is asked first, so object 3 keeps its place in the file although the stream also
    // offers a packed copy. Object 12 is free there and takes the stream's entry. Loading it also
    // needs object 10, the object stream, which only the cross-reference stream lists.
    cases.push_back({"hybrid stream fills a free slot only", text, {}, {{at, false}}, [](const CosDocument& d) {
                       EXPECT_EQ(d.xref().at(12), XrefEntry(XrefCompressed{10, 0}));
                       EXPECT_EQ(string_of(d, 12), "twelve");
                       EXPECT_EQ(string_of(d, 3), "three in file");
                       EXPECT_FALSE(d.trailer().contains("XRefStm"));
                     }});
  }
  {
    const auto [text, at] = hybrid("999999");
    // The failure is noted and the table is used alone, so object 12 stays free with the
    // generation 1 the table gave it.
    cases.push_back({"unreadable hybrid stream",
                     text,
                     {"hybrid /XRefStm at 999999 unreadable: syntax error at byte 999999: expected object header"},
                     {{at, false}},
                     [](const CosDocument& d) { EXPECT_EQ(d.xref().at(12), XrefEntry(XrefFree{1})); }});
  }
  for (const ChainCase& c : cases) run(c);
}

TEST(LoadDocument, RebuildsFromObjectHeaders) {
  const std::string rebuilt_suffix = "); rebuilding from object headers";
  std::vector<ChainCase> cases;
  {
    // The last startxref names byte 3, inside the header line, which forces the rebuild. Of the
    // two trailers the later one counts, so /Root names object 4, and its /Prev is dropped since
    // no section chain is followed.
    PdfWriter w = base_file();
    w.object(4, "<< /Type /Catalog /Pages 2 0 R /Which (later) >>");
    w.table({1, 2, 3, 4}, "/Size 5 /Root 1 0 R");
    w.raw("trailer\n<< /Size 5 /Root 4 0 R /Prev 7 >>\nstartxref\n3\n%%EOF\n");
    const std::string text = w.text;
    cases.push_back(
        {"startxref points at garbage",
         text,
         {"cross-reference data unreadable (syntax error at byte 3: expected object header" + rebuilt_suffix,
          "rebuilt cross-reference index from 4 object headers"},
         {},
         [](const CosDocument& d) {
           EXPECT_EQ(d.root_id(), (ObjectId{4, 0}));
           EXPECT_FALSE(d.trailer().contains("Prev"));
           EXPECT_EQ(d.next_number(), 5u);
         }});
  }
  {
    // Of the two objects numbered 7 the later one wins. 4294967296 does not fit in 32 bits and is
    // skipped, not lowered to 4294967295. Generation 70000 is out of range and becomes 0. That
    // leaves numbers 1, 2, 7 and 8, the four in the note.
    const std::string text =
        "%PDF-1.7\n1 0 obj\n(one)\nendobj\n2 0 obj\n" + std::string(kPages) +
        "\nendobj\n7 0 obj\n(first)\nendobj\n7 0 obj\n(second)\nendobj\n4294967296 0 obj\n(ignored)\nendobj\n"
        "8 70000 obj\n" +
        std::string(kCatalog) + "\nendobj\n";
    cases.push_back({"no startxref, headers decide",
                     text,
                     {"cross-reference data unreadable (syntax error at byte " + std::to_string(text.size()) +
                          ": no startxref" + rebuilt_suffix,
                      "rebuilt cross-reference index from 4 object headers"},
                     {},
                     [](const CosDocument& d) {
                       EXPECT_EQ(string_of(d, 7), "second");
                       EXPECT_EQ(d.xref().count(4294967295u), 0u);
                       EXPECT_EQ(std::get<XrefInFile>(d.xref().at(8)).generation, 0);
                       // Without a trailer the first catalog by number stands in, with its generation.
                       EXPECT_EQ(d.trailer().size(), 1u);
                       EXPECT_EQ(d.root_id(), (ObjectId{8, 0}));
                     }});
  }
  {
    // The table itself is readable here, so the note carries no syntax error: the rebuild is
    // started by /Root leading to the page tree instead of a catalog.
    PdfWriter w = base_file();
    w.table({1, 2, 3}, "/Size 4 /Root 2 0 R");
    cases.push_back({"root is not a catalog",
                     w.text,
                     {"cross-reference data does not lead to a valid catalog; rebuilding from object headers",
                      "rebuilt cross-reference index from 3 object headers"},
                     {},
                     // Any dictionary behind /Root makes a scanned trailer acceptable.
                     [](const CosDocument& d) { EXPECT_EQ(d.root_id(), (ObjectId{2, 0})); }});
  }
  {
    // No "trailer" keyword anywhere: the cross-reference stream's dictionary is the trailer.
    PdfWriter w;
    // Object 1 has no /Type, so a search for a catalog by type could not find it. It becomes the
    // root only because the stream's dictionary names it.
    w.object(1, "<< /Pages 2 0 R >>");
    w.object(2, kPages);
    w.object(3, "<< /Title (kept) >>");
    w.xref_stream(6, {{1, 1, static_cast<std::uint32_t>(w.offsets[1]), 0}}, "/Size 7 /Root 1 0 R /Info 3 0 R", false);
    w.finish(9999999);
    cases.push_back(
        {"a cross-reference stream's dictionary serves as the trailer",
         w.text,
         {"cross-reference data unreadable (syntax error at byte 9999999: expected object header" + rebuilt_suffix,
          "rebuilt cross-reference index from 4 object headers"},
         {},
         [](const CosDocument& d) {
           EXPECT_EQ(d.root_id(), (ObjectId{1, 0}));
           EXPECT_TRUE(d.trailer().contains("Info"));
           EXPECT_FALSE(d.trailer().contains("W"));
           EXPECT_FALSE(d.trailer().contains("Type"));
         }});
  }
  {
    PdfWriter w;
    w.object(1, kCatalog);
    // Object 1 exists both on its own and as a member, and the one with its own header wins, at
    // offset 9 right behind the header line. Object 2 is the second member, hence index 1. The
    // note's count of 4 takes in members: objects 1 and 5 plus members 2 and 3.
    w.object(5, fixtures::object_stream_body({{1, "(shadowed)"}, {2, std::string(kPages)}, {3, "(three)"}}));
    const std::string text = w.text + "startxref\n0\n%%EOF\n";
    cases.push_back(
        {"object stream members join the index",
         text,
         {"cross-reference data unreadable (syntax error at byte 0: expected xref table or stream" + rebuilt_suffix,
          "rebuilt cross-reference index from 4 object headers"},
         {},
         [](const CosDocument& d) {
           EXPECT_EQ(d.xref().at(1), XrefEntry(XrefInFile{0, 9}));
           EXPECT_EQ(d.xref().at(2), XrefEntry(XrefCompressed{5, 1}));
           EXPECT_EQ(string_of(d, 3), "three");
         }});
  }
  for (const ChainCase& c : cases) run(c);
}

// The next number is the larger of /Size and the highest number plus one: with /Size 10 a highest
// object 4 gives 10 and a highest object 12 gives 13. A /Size of -3 is ignored, leaving 4 + 1 = 5.
TEST(LoadDocument, NextNumberFollowsSizeAndIndex) {
  struct Case {
    std::string_view name;
    std::uint32_t highest;
    std::string size;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"size above the objects", 4, "10", 10},
      {"objects above the size", 12, "10", 13},
      {"integral real size", 4, "10.0", 10},
      {"size below one", 4, "-3", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfWriter w;
    w.object(1, kCatalog);
    w.object(2, kPages);
    w.object(c.highest, "null");
    w.table({1, 2, c.highest}, "/Size " + c.size + " /Root 1 0 R");
    const auto document = load(w.text);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->next_number(), c.want);
  }
}

// Rebuilt from object headers, the file still names objects that no header holds: a new object
// is numbered past them, so those references do not come to name it.
TEST(LoadDocument, ARepairedFileNumbersNewObjectsPastWhatItRefersTo) {
  // Only objects 1 and 2 have headers, but /Outlines names 9, so numbering goes on at 10. Object 9
  // still reads as null after the new object is added.
  const std::string text = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R >>\nendobj\n2 0 obj\n" +
                           std::string(kPages) + "\nendobj\n";
  auto document = load(text);
  ASSERT_TRUE(document.has_value());
  EXPECT_FALSE(document->repair_notes().empty());
  EXPECT_EQ(document->next_number(), 10u);
  EXPECT_EQ(document->add_object(CosObject(CosDictionary{})), 10u);
  EXPECT_TRUE(document->get_object(9)->is_null());
}

TEST(LoadDocument, KeepsTheSecurityNoteLast) {
  PdfWriter w = base_file();
  w.table({1, 2, 3}, "/Size 4 /Root 1 0 R /Encrypt 9 0 R");
  const auto clean = load(w.text);
  ASSERT_TRUE(clean.has_value()) << clean.error().describe();
  // A dangling /Encrypt leaves the file unencrypted with exactly the handler's own note.
  ASSERT_EQ(notes_of(*clean).size(), 1u);
  EXPECT_FALSE(clean->trailer().contains("Encrypt"));
  EXPECT_EQ(clean->security(), nullptr);

  std::string broken = w.text;
  // The 10 skips the keyword and its line end, so only the number and what follows are replaced.
  // Offset 3 then forces a rebuild of the same file.
  broken.replace(broken.rfind("startxref\n") + 10, std::string::npos, "3\n%%EOF\n");
  const auto rebuilt = load(broken);
  ASSERT_TRUE(rebuilt.has_value()) << rebuilt.error().describe();
  const auto notes = notes_of(*rebuilt);
  // The rebuild contributes two notes, and the security note comes after both, with the same text
  // as in the intact file.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[1], "rebuilt cross-reference index from 3 object headers");
  EXPECT_EQ(notes[2], notes_of(*clean)[0]);
}

TEST(ParseXrefSection, ReadsTables) {
  // The entries are split by single spaces or line ends, so they need not be 20 bytes long. Object
  // 1 is in use at offset 0 and is left out. Object 2 comes twice and keeps its first entry, at
  // 17, not 99. For object 3 the plus sign is accepted and generation 70000 is lowered to 65535.
  const std::string text =
      "xref\n0 3\n0000000000 65535 f 0000000000 00000 n 0000000017 00002 n\n"
      "2 2\n0000000099 00000 n\r\n+0000000050 70000 n\n"
      "trailer\n<< /Size 4 >>";
  XrefIndex entries;
  const auto section = parse_xref_section(SharedBytes(testing::byte_vector(text)), 1000, 0, entries);
  ASSERT_TRUE(section.has_value()) << section.error().describe();
  EXPECT_FALSE(section->is_stream);
  EXPECT_EQ(section->trailer.get_integer("Size"), 4);
  const XrefIndex want{{0, XrefFree{65535}}, {2, XrefInFile{2, 17}}, {3, XrefInFile{65535, 50}}};
  EXPECT_EQ(entries, want);
}

// Each fault must be reported at the byte right after the text that caused it, not at the start of
// the section.
TEST(ParseXrefSection, NamesTheFault) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string_view message;
    std::string_view offset_after;  // the error's offset is the end of this prefix's first occurrence
  };
  const Case cases[] = {
      {"unknown entry type", "xref\n0 1\n0000000000 65535 x\ntrailer<<>>", "bad xref entry", "65535 x"},
      {"in-use entry without offset", "xref\n0 1\nabc 00000 n\ntrailer<<>>", "bad xref entry", "00000 n"},
      {"header not two integers", "xref\n0 a\ntrailer<<>>", "bad xref subsection header", "0 a"},
      {"negative start", "xref\n-1 2\n", "invalid xref object range", "-1 2"},
      {"past the number space", "xref\n4294967295 2\n", "invalid xref object range", "4294967295 2"},
      {"too many entries", "xref\n0 10000001\n", "invalid xref object range", "0 10000001"},
      {"trailer not a dictionary", "xref\n0 0\ntrailer\n(str)", "trailer is not a dictionary", "(str)"},
      {"neither table nor stream", "1 0 obj 5 endobj", "expected xref table or stream", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XrefIndex entries;
    const auto section = parse_xref_section(SharedBytes(testing::byte_vector(c.text)), 1000, 0, entries);
    ASSERT_FALSE(section.has_value());
    // For the bad entry type, "65535 x" starts at byte 20 and is 7 long, so the error is expected
    // at 27. An empty prefix stands for an error at the start of the section.
    const std::size_t offset = c.offset_after.empty() ? 0 : c.text.find(c.offset_after) + c.offset_after.size();
    EXPECT_EQ(section.error(), CosError::syntax(std::string(c.message), offset)) << section.error().describe();
  }
}

// /Length is taken from the data, so a case with too few rows tests the row reader and not the end
// of the stream.
std::string xref_stream_object(std::string_view entries, std::string_view data) {
  return "1 0 obj\n<< /Type /XRef " + std::string(entries) + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + std::string(data) + "\nendstream\nendobj\n";
}

TEST(ParseXrefSection, ReadsStreams) {
  using namespace std::literals;
  // Five rows of widths 1, 2, 1: in file at 256, free with generation 5, compressed (9, 3), in
  // file at 512, free with generation 1.
  const std::string five_rows =
      "\x01\x01\x00\x00"s
      "\x00\x00\x00\x05"s
      "\x02\x00\x09\x03"s
      "\x01\x02\x00\x00"s
      "\x00\x00\x00\x01"s;
  struct Case {
    std::string_view name;
    std::string entries;
    std::string data;
    XrefIndex want;
  };
  // Rows are handed out to the ranges in order, so /Index [10 3 20 2] numbers them 10, 11, 12, 20
  // and 21. Cut to 18 bytes, the data has four whole rows of 4 and a rest of 2 that is dropped.
  // With /Index [3 1 3 1] the second row names object 3 again and is ignored. Widths [0 4 2] leave
  // out the type, which then counts as 1, and give offset 256 and generation 3.
  const Case cases[] = {
      {"rows across two ranges",
       "/W [1 2 1] /Index [10 3 20 2]",
       five_rows,
       {{10, XrefInFile{0, 256}},
        {11, XrefFree{5}},
        {12, XrefCompressed{9, 3}},
        {20, XrefInFile{0, 512}},
        {21, XrefFree{1}}}},
      {"data ends inside a range, partial row ignored",
       "/W [1 2 1] /Index [10 3 20 2]",
       five_rows.substr(0, 18),
       {{10, XrefInFile{0, 256}}, {11, XrefFree{5}}, {12, XrefCompressed{9, 3}}, {20, XrefInFile{0, 512}}}},
      {"offset 0 and unknown types skipped", "/W [1 2 1] /Size 2", "\x01\x00\x00\x00\x07\x00\x01\x01"s, {}},
      {"first entry of a number kept", "/W [1 2 1] /Index [3 1 3 1]", five_rows, {{3, XrefInFile{0, 256}}}},
      {"no index means 0 to size", "/W [1 2 1] /Size 2", five_rows, {{0, XrefInFile{0, 256}}, {1, XrefFree{5}}}},
      {"type width 0 reads type 1", "/W [0 4 2] /Size 1", "\x00\x00\x01\x00\x00\x03"s, {{0, XrefInFile{3, 256}}}},
      {"odd last index element ignored", "/W [1 2 1] /Index [4 1 9]", five_rows, {{4, XrefInFile{0, 256}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XrefIndex entries;
    const auto section =
        parse_xref_section(SharedBytes(testing::byte_vector(xref_stream_object(c.entries, c.data))), 1000, 0, entries);
    ASSERT_TRUE(section.has_value()) << section.error().describe();
    EXPECT_TRUE(section->is_stream);
    EXPECT_EQ(entries, c.want);
  }
}

TEST(ParseXrefSection, RefusesBadStreams) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string_view message;
  };
  const Case cases[] = {
      {"row width 0", xref_stream_object("/W [0 0 0] /Size 1", "x"), "xref stream row width 0"},
      {"too few widths", xref_stream_object("/W [1 2] /Size 1", "x"), "xref stream /W invalid"},
      {"widths not an array", xref_stream_object("/W 4 /Size 1", "x"), "xref stream /W invalid"},
      {"negative range", xref_stream_object("/W [1 2 1] /Index [-1 2]", "xxxx"), "invalid xref object range"},
      {"not an xref stream", "1 0 obj\n<< /Type /XObject /Length 1 >>\nstream\nx\nendstream\nendobj\n",
       "stream at startxref is not /Type /XRef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The five bytes in front show that the section is read at the offset passed in. Unlike the
    // table faults, these errors carry the start of the section, 5, not the place of the bad
    // entry.
    const std::string text = "junk\n" + c.text;
    XrefIndex entries;
    const auto section = parse_xref_section(SharedBytes(testing::byte_vector(text)), 1000, 5, entries);
    ASSERT_FALSE(section.has_value());
    EXPECT_EQ(section.error(), CosError::syntax(std::string(c.message), 5)) << section.error().describe();
  }
}

// Widths keep one result per element, since their position says which field they describe: 9 is
// lowered to 8, and -1, 2.5 and the name become 0. Ranges drop what is not a whole number, so
// later elements move up, and 1e300 is lowered to the largest 64-bit value.
TEST(XrefStreamArrays, ConvertElements) {
  const CosArray w{CosObject(1), CosObject(9), CosObject(-1), CosObject(2.0), CosObject(2.5), CosObject::new_name("N")};
  EXPECT_EQ(xref_stream_widths(w), (std::vector<unsigned>{1, 8, 0, 2, 0, 0}));
  const CosArray index{CosObject(1),   CosObject(2.0),   CosObject::new_string("x"),
                       CosObject(3.5), CosObject(1e300), CosObject(4)};
  EXPECT_EQ(xref_stream_ranges(index), (std::vector<std::int64_t>{1, 2, INT64_MAX, 4}));
}

// A revision ends after the first %%EOF behind its section, including one line end if there is
// one. In the first case the second marker ends at 21 and CR LF brings it to 23, while the blank
// line after it is not counted. A section with no marker behind it gives no end, and two sections
// sharing a marker give one.
TEST(RevisionEnds, EndAfterEachSectionsEof) {
  struct Case {
    std::string_view name;
    std::string text;
    std::uint64_t header_offset;
    std::vector<XrefSection> sections;
    std::vector<std::uint64_t> want;
  };
  const Case cases[] = {
      {"two revisions", "xref %%EOF\nxref %%EOF\r\n\r\nmore", 0, {{0, false}, {11, false}}, {11, 23}},
      {"eof at the end of the file", "xref %%EOF", 0, {{0, false}}, {10}},
      {"no later eof", "%%EOF\nxref", 0, {{6, false}}, {}},
      {"same end counted once", "xref xref %%EOF\n", 0, {{0, false}, {5, false}}, {16}},
      {"offsets count from the header", "##xref %%EOF\n", 2, {{0, true}}, {13}},
      {"no sections", "%%EOF", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The document is built straight from the bytes without loading, so the header offset and the
    // sections are set by hand. Section offsets count from the header but the ends count from the
    // start of the data: with header offset 2, the section at 0 ends at 13.
    CosDocument document(SharedBytes(testing::byte_vector(c.text)));
    DocumentInternals::header_offset(document) = c.header_offset;
    DocumentInternals::sections(document) = std::make_shared<const std::vector<XrefSection>>(c.sections);
    EXPECT_EQ(document.revision_ends(), c.want);
  }
}

}  // namespace
}  // namespace quirelet::cos
