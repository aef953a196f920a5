/*
 * Loads whole PDF files, built with PdfWriter or damaged by string edits, and checks the resulting
 * document, the error and the log. The tests follow a load from the header and version through the
 * chain of cross-reference sections to the objects, the recovery scan and the late filling of
 * stream lengths. A lenient load may rebuild a bad table by scanning for objects, whereas a strict
 * one reports the error; several tests run both on the same bytes. PdfWriter calls must come in
 * file order, because the offsets they return are written into later sections.
 */
#include "quirelet/pdf-reader/load.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "captured_log.hpp"
#include "quirelet/testing/pdf_writer.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_reader {
namespace {

using quirelet::testing::bytes;
using quirelet::testing::PdfWriter;
using quirelet::testing::text_of;
using testing::CapturedLog;

std::expected<TolerantDocument, TolerantError> load(std::string_view file, bool strict = false) {
  TolerantLoadOptions options;
  options.strict = strict;
  return load_tolerant_document(bytes(file), std::move(options));
}

// Gives a fixed word on success because the documents' contents are checked separately; the debug
// text on failure keeps the exact error kind visible.
std::string outcome(const std::expected<TolerantDocument, TolerantError>& result) {
  return result ? "loaded" : result.error().debug();
}

// Drops the generations and keeps the container's iteration order, which the expected lists take
// to be ascending by number.
std::vector<std::uint32_t> numbers(const TolerantDocument& document) {
  std::vector<std::uint32_t> out;
  for (const auto& [id, object] : document.objects) out.push_back(id.number);
  return out;
}

// `file` with the `count` bytes at `at` replaced by `text` (none replaced: `text` inserted there).
std::string damaged(std::string file, std::size_t at, std::size_t count, std::string_view text) {
  // The file is taken by value, so one intact original can serve as the base of several damaged
  // variants.
  file.replace(at, count, text);
  return file;
}

// Catalog 1 and a string 2, with a classic table.
std::string simple_file(std::string_view header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n") {
  PdfWriter pdf(header);
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(2, "(two)");
  // The section call returns its own offset and finish takes it as the place startxref points to.
  return pdf.finish(pdf.section_of_new_objects("/Size 3 /Root 1 0 R"));
}

TEST(LoadTolerantDocument, ReadsTheFileFrame) {
  struct Case {
    std::string_view name;
    std::string file;
    bool strict;
    std::string_view want;  // "loaded" or the error's debug text
    // Compared only when the load succeeds, so rows that expect an error leave this and the marker
    // empty.
    std::string_view want_version;
    std::vector<std::uint8_t> want_marker;
  };
  // Reported when the line after the header is not a usable marker: it is absent, is an ordinary
  // comment, or contains a byte below 0x80.
  const std::vector<std::uint8_t> default_marker{0xBB, 0xAD, 0xC0, 0xDE};
  const std::vector<std::uint8_t> builder_marker{0xE2, 0xE3, 0xCF, 0xD3};
  // The lenient version ends at the first space, so "%PDF-1.7 made by hand" yields 1.7, and
  // "%PDF-" alone yields an empty version. A header line without a line end fails even in lenient
  // mode. In the "no header" row, substr(9) drops "%PDF-1.7\n" and an equally long line replaces
  // it, so the offsets stay right and only the keyword is wrong.
  const Case cases[] = {
      {"plain file", simple_file(), false, "loaded", "1.7", builder_marker},
      {"junk before the header; offsets count from it", std::string(100, 'j') + simple_file(), false, "loaded", "1.7",
       builder_marker},
      {"text after the version", simple_file("%PDF-1.7 made by hand\n"), false, "loaded", "1.7", default_marker},
      {"text after the version, strict",
       simple_file("%PDF-1.7 made by hand\n"),
       true,
       "Parse(InvalidFileHeader)",
       "",
       {}},
      {"header that ends after the dash", simple_file("%PDF-\r\n"), false, "loaded", "", default_marker},
      {"marker with a byte below 0x80", simple_file("%PDF-1.4\n%\xE2\x41\xCF\xD3\n"), false, "loaded", "1.4",
       default_marker},
      {"only the line after the first line feed counts", simple_file("%PDF-1.4\n%comment\n%\xE2\xE3\xCF\xD3\n"), false,
       "loaded", "1.4", default_marker},
      {"no header", "%PDX-1.7\n" + simple_file().substr(9), false, "Parse(InvalidFileHeader)", "", {}},
      {"header line never ends", "%PDF-1.7", false, "Parse(InvalidFileHeader)", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = load(c.file, c.strict);
    ASSERT_EQ(outcome(document), c.want);
    // Rows that expect an error are finished here; reading the document of a failed result would
    // be undefined.
    if (!document) continue;
    EXPECT_EQ(document->version, c.want_version);
    EXPECT_EQ(document->binary_marker, c.want_marker);
    EXPECT_EQ(numbers(*document), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(document->max_id, 2U);
    EXPECT_TRUE(document->trailer.has("Root"));
  }
}

TEST(LoadTolerantDocument, FollowsThePrevChain) {
  // An incremental update redefines object 2 and adds 3; its trailer points back.
  PdfWriter pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(2, "(old)");
  // The offset is kept because the update's trailer needs it as Prev.
  const std::size_t first = pdf.section_of_new_objects("/Size 3 /Root 1 0 R");
  pdf.finish(first);
  // finish returns the text so far but leaves the writer usable, so the update is appended behind
  // a complete first file.
  pdf.object(2, "(new)");
  pdf.object(3, "(three)");
  const std::size_t second = pdf.section_of_new_objects("/Size 4 /Root 1 0 R /Prev " + std::to_string(first));
  const std::string updated = pdf.finish(second);

  // A section whose Prev names itself ends the chain.
  PdfWriter looping;
  looping.object(1, "<< >>");
  // Taken before the section is written, since the section has to contain its own offset as Prev.
  const std::size_t self = looping.size();
  looping.section_of_new_objects("/Size 2 /Root 1 0 R /Prev " + std::to_string(self));
  const std::string loop = looping.finish(self);

  struct Case {
    std::string_view name;
    std::string file;
    std::vector<std::uint32_t> want_numbers;
    std::size_t want_xref_position;
  };
  const Case cases[] = {
      {"update over the original", updated, {1, 2, 3}, second},
      {"Prev back to a visited offset", loop, {1}, self},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedLog log;
    const auto document = load(c.file);
    ASSERT_EQ(outcome(document), "loaded");
    EXPECT_EQ(numbers(*document), c.want_numbers);
    // The position is that of the newest section, where startxref points, not that of the oldest
    // one reached through Prev.
    EXPECT_EQ(document->xref_position, c.want_xref_position);
    EXPECT_FALSE(document->trailer.has("Prev"));
    // An empty log shows that the chain was read as it stands, with no recovery scan behind the
    // right result.
    EXPECT_TRUE(log.messages("Kavine::reader").empty());
  }
  const auto document = load(updated);
  ASSERT_TRUE(document);
  // The number list is the same whichever version of object 2 is kept; only its content shows that
  // the newer section wins over the one behind Prev.
  EXPECT_EQ(text_of(*document->objects.at(ObjectId{2, 0}).as_string_bytes()), "new");
}

TEST(LoadTolerantDocument, ReadsTheStreamOfAHybridFileOnlyWithPrev) {
  // Object 3 is listed only in the cross-reference stream of the hybrid section.
  PdfWriter pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  const std::size_t old_table = pdf.section_of_new_objects("/Size 2 /Root 1 0 R");
  pdf.finish(old_table);
  const std::size_t three = pdf.size();
  // Written raw so that the writer does not list object 3 in its next classic section.
  pdf.raw("3 0 obj\n(three)\nendobj\n");
  const std::size_t stream_at = pdf.size();
  // One row for /W [1 2 1]: type 1, a two-byte offset with the high byte first, and generation 0.
  // An offset of 300 becomes 01 2C. The braces build the string from single characters, so the
  // closing zero byte is kept and the row has the 4 bytes that Length states.
  const std::string row{'\x01', static_cast<char>(three >> 8), static_cast<char>(three & 0xFF), '\x00'};
  pdf.raw("4 0 obj\n<< /Type /XRef /Size 4 /Index [3 1] /W [1 2 1] /Length 4 >>\nstream\n" + row +
          "\nendstream\nendobj\n");
  pdf.object(2, "(two)");
  const std::string stream_entry = "/XRefStm " + std::to_string(stream_at);
  // The writer is copied before the last section is written, so the two files are identical up to
  // that point and differ only by the Prev entry and what follows from it.
  PdfWriter with_prev = pdf;
  const std::size_t hybrid =
      with_prev.section_of_new_objects("/Size 4 /Root 1 0 R /Prev " + std::to_string(old_table) + " " + stream_entry);
  const std::size_t lone = pdf.section_of_new_objects("/Size 4 /Root 1 0 R " + stream_entry);

  const auto merged = load(with_prev.finish(hybrid));
  ASSERT_EQ(outcome(merged), "loaded");
  EXPECT_EQ(numbers(*merged), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_FALSE(merged->trailer.has("XRefStm"));
  const auto unmerged = load(pdf.finish(lone));
  ASSERT_EQ(outcome(unmerged), "loaded");
  // Without Prev the XRefStm entry is not followed, so object 3 stays out, and nothing leads to
  // the old table with object 1 either.
  EXPECT_EQ(numbers(*unmerged), (std::vector<std::uint32_t>{2}));
}

TEST(LoadTolerantDocument, TakesTheHybridStreamOverTheFreeMarksOfItsTable) {
  // As hybrid writers do, the update's table marks object 3 free for readers that know no
  // streams, and its XRefStm lists the new object 3; the original's object 3 must not come back.
  PdfWriter pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(3, "(old three)");
  const std::size_t original = pdf.section_of_new_objects("/Size 4 /Root 1 0 R");
  pdf.finish(original);
  const std::size_t three = pdf.raw("3 0 obj\n(new three)\nendobj\n");
  const std::size_t stream_at = pdf.xref_stream(4, {{3, 1, static_cast<std::uint32_t>(three), 0}}, "/Size 5", false);
  const std::size_t two = pdf.raw("2 0 obj\n(two)\nendobj\n");
  char two_entry[32];
  // A classic entry is exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter, a
  // space and a line feed. The buffer of 32 leaves room for that and the terminator.
  std::snprintf(two_entry, sizeof two_entry, "%010zu 00000 n \n", two);
  // The subsection "2 2" covers objects 2 and 3, and the second entry marks 3 as free. If that
  // mark won over the row in the stream, the new object 3 would be lost.
  const std::size_t update = pdf.raw(std::string("xref\n0 1\n0000000000 65535 f \n2 2\n") + two_entry +
                                     "0000000000 00001 f \ntrailer\n<< /Size 5 /Root 1 0 R /Prev " +
                                     std::to_string(original) + " /XRefStm " + std::to_string(stream_at) + " >>\n");
  const std::string file = pdf.finish(update);

  const auto document = load(file);
  ASSERT_EQ(outcome(document), "loaded");
  EXPECT_EQ(numbers(*document), (std::vector<std::uint32_t>{1, 2, 3}));
  const std::string three_text = text_of(*document->objects.at(ObjectId{3, 0}).as_string_bytes());
  EXPECT_EQ(three_text, "new three");
  // Where qpdf is installed, it reads the same bytes as an independent check of which object 3 is
  // current; without it the test rests on the expectations above.
  if (quirelet::testing::qpdf_available()) {
    const auto shown = quirelet::testing::run_qpdf("--show-object=3", bytes(file), quirelet::testing::QpdfOutput::None);
    EXPECT_NE(shown.messages.find("(" + three_text + ")"), std::string::npos) << shown.messages;
  }
}

TEST(LoadTolerantDocument, CorrectsTheTableSize) {
  PdfWriter pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(11, "(eleven)");
  const std::size_t xref = pdf.section_of_new_objects("/Size 10 /Root 1 0 R");
  CapturedLog log;
  const auto document = load(pdf.finish(xref));
  ASSERT_EQ(outcome(document), "loaded");
  // The size is the highest object number plus one, so object 11 needs 12. The object is kept
  // although the trailer's Size of 10 would exclude it.
  EXPECT_EQ(document->xref.size, 12U);
  EXPECT_EQ(document->max_id, 11U);
  EXPECT_EQ(log.messages("Kavine::reader"),
            std::vector<std::string>{"Size entry of trailer dictionary is 10, correct value is 12."});
}

TEST(LoadTolerantDocument, RebuildsUnreadableCrossReferenceData) {
  const std::string good = simple_file();
  const std::size_t eof = good.rfind("%%EOF");
  // "startxref\n" is 10 characters long, so this is the first digit of the offset.
  const std::size_t offset_line = good.rfind("startxref\n") + 10;
  const std::string blank_line = damaged(good, eof, 0, "\n");
  // The count stops one byte short of %%EOF to keep the line feed between them. Offset 5 falls
  // inside the header line, where no section can start.
  const std::string nowhere = damaged(good, offset_line, eof - 1 - offset_line, "5");
  const std::string far_eof = damaged(good, eof + 6, 0, std::string(600, ' '));
  // 4294967295 is the largest 32-bit number, so a table size of one more would not fit in 32 bits.
  const std::string huge_number = damaged(good, good.find("trailer"), 0, "4294967295 1\n0000000009 00000 n \n");
  // The first "xref\n" is the table's keyword, as the one inside "startxref" comes later.
  // Replacing 4 bytes with 4 leaves the offsets unchanged.
  const std::string broken_table = damaged(good, good.find("xref\n"), 4, "xreF");

  struct Case {
    std::string_view name;
    std::string file;
    std::string_view want_strict;
  };
  const Case cases[] = {
      {"blank line before %%EOF", blank_line, "Xref(Start)"},
      {"startxref points nowhere", nowhere, "Parse(InvalidTrailer)"},
      {"%%EOF more than 512 bytes before the end", far_eof, "Xref(Start)"},
      {"object number 4294967295 in the table", huge_number, "Parse(InvalidXref)"},
      {"damaged xref keyword", broken_table, "Parse(InvalidTrailer)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedLog log;
    const auto document = load(c.file);
    ASSERT_EQ(outcome(document), "loaded");
    EXPECT_EQ(numbers(*document), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(document->xref_position, 0U);
    const auto messages = log.messages("Kavine::reader");
    // Guards the index below: with fewer than two messages, size() - 2 would wrap around.
    ASSERT_GE(messages.size(), 2U);
    EXPECT_EQ(messages[messages.size() - 2],
              "reconstructed cross-reference table with 2 objects by scanning for indirect objects");
    // The strict load supplies the error that the lenient load recovered from, so the last message
    // can be checked against its text. For a Parse error it reads "cross-reference resolution
    // failed (couldn't parse input); ...".
    const auto strict = load(c.file, true);
    ASSERT_EQ(outcome(strict), c.want_strict);
    EXPECT_EQ(messages.back(), "cross-reference resolution failed (" + strict.error().describe() +
                                   "); recovered by scanning for indirect objects");
  }
}

TEST(LoadTolerantDocument, RebuildsATableThatMissesTheCatalog) {
  // The table reads cleanly; only the offsets it gives are wrong.
  PdfWriter pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(2, "(two)");
  pdf.dense_table("/Root 1 0 R");
  const std::string good = pdf.text;
  // 5 bytes of "xref\n", 4 of "0 3\n" and the 20-byte entry of object 0 make 29, which is where
  // object 1's entry begins.
  const std::size_t first_entry = good.find("xref\n0 3\n0000000000 65535 f \n") + 29;
  // 40 bytes are the whole entries of objects 1 and 2. The next two variants overwrite only the 10
  // offset digits, and the + 20 moves from object 1's entry to object 2's.
  const std::string past_end = damaged(good, first_entry, 40, "0000000999 00000 n \n0000001999 00000 n \n");
  const std::string catalog_elsewhere = damaged(good, first_entry, 10, "0000000002");
  const std::string only_string_wrong = damaged(good, first_entry + 20, 10, "0000000999");

  struct Case {
    std::string_view name;
    std::string file;
    // Losing the catalog triggers the scan; losing only the string does not, so object 2 is then
    // simply absent from the result.
    bool rebuilt;
    std::vector<std::uint32_t> want_numbers;
  };
  const Case cases[] = {
      {"every entry past the end of the file", past_end, true, {1, 2}},
      {"the catalog's entry at a byte that starts no header", catalog_elsewhere, true, {1, 2}},
      {"only another object's entry wrong", only_string_wrong, false, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedLog log;
    const auto document = load(c.file);
    ASSERT_EQ(outcome(document), "loaded");
    EXPECT_EQ(numbers(*document), c.want_numbers);
    const auto messages = log.messages("Kavine::reader");
    const bool reconstructed =
        std::ranges::find(messages,
                          "reconstructed cross-reference table with 2 objects by scanning for indirect objects") !=
        messages.end();
    EXPECT_EQ(reconstructed, c.rebuilt);
    if (c.rebuilt) {
      EXPECT_EQ(document->xref_position, 0U);
      ASSERT_TRUE(document->catalog().has_value());
    }
    // Strict mode reads the table as it stands: it never finds the catalog.
    const auto strict = load(c.file, true);
    if (c.rebuilt) {
      // Accepts a failed load as well as one that succeeds without object 1; the empty() test
      // keeps front() from being called on an empty list.
      EXPECT_FALSE(strict && !numbers(*strict).empty() && numbers(*strict).front() == 1);
    }
  }
}

TEST(LoadTolerantDocument, FailsWithTheCrossReferenceErrorWhenNothingCanBeRebuilt) {
  // Only a cross-reference stream and no "trailer" keyword: nothing to recover with.
  std::string file = simple_file();
  // Seven letters replace seven, so the object offsets stay valid and only the keyword is gone.
  file.replace(file.find("trailer"), 7, "trailex");
  file.replace(file.rfind("startxref\n") + 10, 2, "77");
  const auto document = load(file);
  ASSERT_FALSE(document);
  EXPECT_EQ(document.error().describe(), "couldn't parse input");
  // The error is the one from reading the cross-reference data, not one about the rebuild that was
  // tried afterwards.
  EXPECT_EQ(document.error().debug(), "Parse(InvalidTrailer)");
}

TEST(LoadTolerantDocument, FillsStreamsWhoseLengthComesLater) {
  struct Case {
    std::string_view name;
    std::string length_object;  // body of object 7, or empty for none
    std::size_t want_content;
    std::vector<std::string> want_errors;
  };
  // Object 5 is read before the object its Length refers to. A Real is accepted when it is a whole
  // number, so 120.0 gives 120 bytes, while 120.5 is treated like a missing Length: the stream
  // stays, with empty content and one logged message.
  const Case cases[] = {
      {"Length is the Real 120.0", "120.0", 120, {}},
      {"Length is an integer behind a second reference", "8 0 R", 120, {}},
      {"Length object missing", "", 0, {"stream dictionary of '5 0 R' is missing the Length entry"}},
      {"fractional Real", "120.5", 0, {"stream dictionary of '5 0 R' is missing the Length entry"}},
  };
  const std::string data(120, 'd');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfWriter pdf;
    pdf.object(1, "<< /Type /Catalog >>");
    pdf.object(5, "<< /Length 7 0 R >>\nstream\n" + data + "\nendstream");
    if (!c.length_object.empty()) pdf.object(7, c.length_object);
    // Written for all rows, but only the second one uses it, as the target of the reference stored
    // in object 7.
    pdf.object(8, "120");
    const std::size_t xref = pdf.section_of_new_objects("/Size 9 /Root 1 0 R");
    CapturedLog log;
    const auto document = load(pdf.finish(xref));
    ASSERT_EQ(outcome(document), "loaded");
    const auto stream = document->objects.at(ObjectId{5, 0}).as_stream();
    ASSERT_TRUE(stream);
    EXPECT_EQ((*stream)->content.size(), c.want_content);
    if (c.want_content > 0) {
      EXPECT_EQ(text_of((*stream)->content), data);
      // After filling, the dictionary holds the number itself: neither the reference to object 7
      // nor the Real 120.0 is left in it.
      EXPECT_EQ(*(*(*stream)->dictionary.get("Length"))->as_integer(), 120);
    }
    std::vector<std::string> errors;
    // Keeps only the messages about stream dictionaries, so other log output does not affect the
    // comparison.
    for (const std::string& message : log.messages("Kavine::reader"))
      if (message.starts_with("stream dictionary")) errors.push_back(message);
    EXPECT_EQ(errors, c.want_errors);
  }
}

TEST(LoadTolerantDocument, SendsFilesWithEncryptToTheEncryptedPath) {
  // Encrypt written in place cannot be checked, so the load stops at the password step.
  PdfWriter pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  const std::size_t xref = pdf.section_of_new_objects("/Size 2 /Root 1 0 R /Encrypt << /Filter /Standard >>");
  CapturedLog log;
  const auto document = load(pdf.finish(xref));
  // The load counts as a success although no object was read, so a caller has to look at the
  // Encrypt entry left in the trailer to tell this from an empty document.
  ASSERT_EQ(outcome(document), "loaded");
  EXPECT_TRUE(document->objects.empty());
  EXPECT_TRUE(document->trailer.has("Encrypt"));
  EXPECT_EQ(log.messages("Kavine::reader"), std::vector<std::string>{"PDF is encrypted and requires a password"});
}

}  // namespace
}  // namespace quirelet::pdf_reader
