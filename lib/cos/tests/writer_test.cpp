/*
 * Builds small documents in memory, writes them through save or save_document, and checks the
 * exact bytes, qpdf's verdict and what our own reader gets back. The usual path is fixture text,
 * load_text, an edit, saved or saved_in_full, then load again and compare_reachable, which returns
 * an empty string when nothing differs. In these tests save appends an update to a document read
 * from an intact file and writes in full when there is no source file or the encryption was
 * changed, while save_document writes in full in either case. Object numbers and offsets in the
 * expected texts follow from the order in which the fixtures add objects, so a change to a fixture
 * must be carried into them.
 */
#include "quirelet/cos/writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../src/save_internal.hpp"
#include "quirelet/cos/security.hpp"
#include "quirelet/cos/serialize.hpp"
#include "quirelet/testing/testing.hpp"
#include "save_check.hpp"

namespace quirelet::cos {
namespace {

using save_check::compare_reachable;
using save_check::qpdf_check;
using testing::byte_vector;
using testing::PdfBuilder;
using testing::text_of;

using Password = std::optional<std::span<const std::uint8_t>>;

// 256 MiB. Loading with this limit in place of kMaxDocumentDecodeLimit is what makes a document
// refuse to be saved.
constexpr std::uint64_t kReadOnlyLimit = 256ULL << 20;

// A small but complete file: catalog, page tree, one page with a font and content, information
// dictionary and a trailer key that a full rewrite drops.
std::string sample_file() {
  // The builder numbers objects in the order they are added: 1 catalog, 2 page tree, 3 page, 4
  // content, 5 information dictionary, 6 font. The tests below replace and delete objects by these
  // numbers and expect /Size 7, so a new object may only go at the end, and then those sizes
  // change too.
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Marker (visible marker text) >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 6 0 R >> >> "
      "/Contents 4 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Hello) Tj ET");
  pdf.add("<< /Producer (Test producer) >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R /Info 5 0 R /Foo 42");
}

// A failed load is recorded as a test failure but does not end the test. The caller gets a new
// empty document instead, so that no error value is dereferenced; later failures in the same test
// may be mere consequences of the first.
CosDocument load(std::span<const std::uint8_t> bytes, Password password = std::nullopt,
                 std::uint64_t limit = kMaxDocumentDecodeLimit) {
  // The input is copied into a block the document can hold, so callers may pass a view of a
  // temporary string or buffer.
  auto document = load_document(SharedBytes(Bytes(bytes.begin(), bytes.end())), password, limit);
  EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().describe());
  return document ? std::move(*document) : CosDocument::create();
}

CosDocument load_text(std::string_view text, std::uint64_t limit = kMaxDocumentDecodeLimit) {
  return load(testing::bytes(text), std::nullopt, limit);
}

SaveOptions streams_options(bool object_streams = true) {
  SaveOptions options;
  options.object_streams = object_streams;
  return options;
}

// Goes through save, which itself chooses between an incremental update and a full rewrite. A
// failure gives empty bytes, so a prefix check after it fails as well. Use saved_in_full where the
// test depends on a rewrite.
Bytes saved(const CosDocument& document, const SaveOptions& options = {}) {
  auto bytes = save(document, options);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().describe());
  return bytes ? std::move(*bytes) : Bytes{};
}

// Bypasses the choice made by save: a document loaded from an intact file is still written anew,
// with its objects renumbered.
Bytes saved_in_full(const CosDocument& document, const SaveOptions& options = {}) {
  auto bytes = save_document(document, options);
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().describe());
  return bytes ? std::move(*bytes) : Bytes{};
}

// Only exit code 0 passes, so a file that qpdf merely warns about fails here too. The password is
// needed for encrypted files; either the user's or the owner's will do.
void expect_qpdf_clean(std::span<const std::uint8_t> bytes, const std::string& password = {}) {
  const auto report = qpdf_check(bytes, password);
  EXPECT_EQ(report.exit_code, 0) << report.output;
}

// The search resumes one character after each match, so overlapping matches count separately: "aa"
// is found twice in "aaa".
std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// High half of the byte first and upper-case digits, so 0xE2 becomes "E2". The result is compared
// with file text character by character, so it must use the same case as the writer.
std::string hex_of(const Bytes& bytes) {
  std::string hex;
  for (std::uint8_t byte : bytes) {
    hex.push_back("0123456789ABCDEF"[byte >> 4]);
    hex.push_back("0123456789ABCDEF"[byte & 15]);
  }
  return hex;
}

// Whether `text` appears in `bytes` as it is or as a hexadecimal string.
bool holds_text(std::span<const std::uint8_t> bytes, std::string_view text) {
  const std::string file = text_of(bytes);
  return file.find(text) != std::string::npos || file.find(hex_of(byte_vector(text))) != std::string::npos;
}

// The identifier written for `seed` and `bytes`, worked out step by step here.
Bytes expected_file_id(std::uint64_t seed, std::string_view bytes) {
  // This repeats the calculation instead of calling the writer, so a change to the identifier on
  // either side shows up as a mismatch. The arithmetic is unsigned and wraps modulo 2^64. With
  // empty input neither loop runs and the state stays the seed combined with the constant.
  std::uint64_t h = seed ^ 0xCBF29CE484222325;
  const auto mix = [&h](char c) { h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001B3; };
  // Long input is sampled: 10,016 bytes give a step of 2, so every second byte is mixed in, and
  // fewer than 8192 bytes are read in this pass whatever the size. The lower bound of 1 keeps the
  // loop moving for input shorter than 4096 bytes, where the division gives 0.
  const std::size_t step = std::max<std::size_t>(1, bytes.size() / 4096);
  for (std::size_t i = 0; i < bytes.size(); i += step) mix(bytes[i]);
  // The last 64 bytes are mixed in once more, from the end backwards, so a change there counts
  // even if the sampling stepped over it. The minimum keeps the index inside shorter input.
  for (std::size_t i = 0; i < std::min<std::size_t>(64, bytes.size()); ++i) mix(bytes[bytes.size() - 1 - i]);
  // The second half is computed from the first alone, so the 16 bytes of the identifier carry 64
  // bits of state.
  const std::uint64_t second = std::rotl(h, 29) * 0x9E3779B97F4A7C15;
  Bytes id;
  // Both halves are written with the most significant byte first, whatever the byte order of the
  // machine, which keeps the identifier the same on every platform.
  for (int i = 7; i >= 0; --i) id.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
  for (int i = 7; i >= 0; --i) id.push_back(static_cast<std::uint8_t>(second >> (8 * i)));
  return id;
}

// Times before the epoch must round down to the earlier day: -1 is 23:59:59 on 31 December 1969,
// which a division truncating towards zero would get wrong. Years are padded to four digits, as in
// 0001 and 0000, and simply grow longer from the year 10000 on.
TEST(FormatPdfDate, WritesTheUtcCalendarDate) {
  const struct {
    std::string_view name;
    std::int64_t seconds;
    std::string_view want;
  } cases[] = {
      {"example instant", 1'700'000'000, "D:20231114221320Z"},
      {"epoch", 0, "D:19700101000000Z"},
      {"one second before the epoch", -1, "D:19691231235959Z"},
      {"leap day", 951'782'400, "D:20000229000000Z"},
      {"first day of year 1", -62'135'596'800, "D:00010101000000Z"},
      {"last second of year 0", -62'135'596'801, "D:00001231235959Z"},
      {"five-digit year", 253'402'300'800, "D:100000101000000Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_pdf_date(c.seconds), c.want);
  }
}

// The shape alone decides: an array of exactly two elements is kept even when one of them is the
// number 7, while one element, three elements or a bare string are replaced. The replacement holds
// the same new identifier twice.
TEST(EnsureFileId, KeepsAPairAndReplacesAnyOtherShape) {
  const CosObject id_string = CosObject::new_string("0123456789abcdef");
  const struct {
    std::string_view name;
    std::optional<CosObject> id;
    bool kept;
  } cases[] = {
      {"no identifier", std::nullopt, false},
      {"pair kept as it is", CosObject(CosArray{id_string, CosObject(7)}), true},
      {"single element replaced", CosObject(CosArray{id_string}), false},
      {"three elements replaced", CosObject(CosArray{id_string, id_string, id_string}), false},
      {"not an array replaced", id_string, false},
  };
  // 10,016 bytes, long enough for the sampling step to be 2 rather than 1, so that the expected
  // identifier depends on both the step and the separate pass over the tail.
  const std::string source = std::string(10'000, 'x') + "tail of the file";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CosDictionary trailer;
    trailer.set("Size", CosObject(3));
    if (c.id) trailer.set("ID", *c.id);
    ensure_file_id(trailer, kFileIdSeed, testing::bytes(source));
    if (c.kept) {
      EXPECT_EQ(*trailer.get("ID"), *c.id);
      continue;
    }
    const CosString want{expected_file_id(kFileIdSeed, source), true};
    EXPECT_EQ(*trailer.get("ID"), CosObject(CosArray{CosObject(want), CosObject(want)}));
    EXPECT_EQ(trailer.entries()[1].key, "ID");  // replaced in place, or appended after /Size
  }
}

// Loading with the reduced limit succeeds; it is writing that fails, and both entry points must
// give the same error and the same message. No bytes are returned.
TEST(Save, RefusesDocumentsLoadedWithAReducedDecodeLimit) {
  const std::string file = sample_file();
  const CosDocument document = load_text(file, kReadOnlyLimit);
  for (const auto& [name, result] : {std::pair{"save", save(document, {})}, {"full", save_document(document, {})}}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), CosError::read_only());
    EXPECT_EQ(result.error().describe(), "this document was opened read-only with a decode limit and cannot be saved");
  }
}

TEST(SaveDocument, WritesANewDocumentExactly) {
  const CosDocument document = CosDocument::create();
  const Bytes bytes = saved(document);
  // A created document has no source file, so its identifier is computed from the seed and empty
  // input.
  const std::string id = "<" + hex_of(expected_file_id(kFileIdSeed, "")) + ">";
  std::string want = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  // Offsets are taken from the text as it grows instead of being written by hand. The two header
  // lines take 9 and 6 bytes, so the catalog starts at 15, the page tree at 61 and the table at
  // 109.
  const std::size_t catalog_at = want.size();
  want += "1 0 obj\n<</Type /Catalog/Pages 2 0 R>>\nendobj\n";
  const std::size_t pages_at = want.size();
  want += "2 0 obj\n<</Type /Pages/Kids []/Count 0>>\nendobj\n";
  const std::size_t xref_at = want.size();
  char rows[64];
  // A table row is exactly 20 bytes: ten digits, a space, five digits, a space, the letter, a
  // space and a line feed. Readers find a row by multiplying, so the space before the line feed
  // must stay. Two rows and the terminating zero take 41 of the 64 bytes.
  std::snprintf(rows, sizeof rows, "%010zu 00000 n \n%010zu 00000 n \n", catalog_at, pages_at);
  want += "xref\n0 3\n0000000000 65535 f \n" + std::string(rows) + "trailer\n<</Root 1 0 R/ID [" + id + " " + id +
          "]/Size 3>>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  EXPECT_EQ(text_of(bytes), want);
  expect_qpdf_clean(bytes);
}

// The catalog and page tree move into object stream 3 and the cross-reference stream is object 4,
// hence /Size 5 with the free object 0 counted. The widths 1, 1 and 2 make a row of 4 bytes, which
// /Columns must equal, because the PNG predictor works on whole rows.
TEST(SaveDocument, PacksANewDocumentIntoAnObjectStream) {
  const CosDocument document = CosDocument::create();
  const Bytes bytes = saved(document, streams_options());
  const std::string text = text_of(bytes);
  EXPECT_TRUE(text.starts_with("%PDF-1.7\n"));
  EXPECT_NE(text.find("3 0 obj\n<</Type /ObjStm/N 2/First 9/Filter /FlateDecode/Length "), std::string::npos);
  EXPECT_NE(text.find("4 0 obj\n<</Root 1 0 R/ID ["), std::string::npos);
  EXPECT_NE(text.find("]/Type /XRef/Size 5/W [1 1 2]/Index [0 5]/Filter /FlateDecode/DecodeParms "
                      "<</Predictor 12/Columns 4>>/Length "),
            std::string::npos);
  // Only the object stream and the cross-reference stream have object headers; a third would mean
  // that a packed object was also written on its own.
  EXPECT_EQ(count_of(text, " obj\n"), 2U);
  expect_qpdf_clean(bytes);
  const CosDocument reloaded = load(bytes);
  EXPECT_EQ(compare_reachable(document, reloaded), "");
}

// What the trailer names directly is numbered before anything the catalog leads to: catalog 1,
// information dictionary 2, and the page tree moves from 2 to 3.
TEST(SaveDocument, NumbersANewInformationDictionaryAfterTheCatalog) {
  CosDocument document = CosDocument::create();
  const SaveOptions options{.modification_date = format_pdf_date(1'700'000'000)};
  const std::string text = text_of(saved(document, options));
  EXPECT_NE(text.find("1 0 obj\n<</Type /Catalog/Pages 3 0 R>>"), std::string::npos);
  EXPECT_NE(text.find("2 0 obj\n<</ModDate (D:20231114221320Z)>>"), std::string::npos);
  EXPECT_NE(text.find("3 0 obj\n<</Type /Pages"), std::string::npos);
  EXPECT_NE(text.find("trailer\n<</Root 1 0 R/Info 2 0 R/ID ["), std::string::npos);
  // The date goes into what is written, not into the caller's document. A new document already has
  // two recorded changes, its catalog and page tree, so the count must still be 2 and not 3.
  EXPECT_TRUE(document.changes().size() == 2 && !document.trailer().contains("Info")) << "the document was changed";
}

// Covers the three ways a source can end. Object 3 is changed and object 6 deleted, so that the
// appended table needs one row in use and one free row, in two separate ranges.
TEST(Save, IncrementalUpdateKeepsEverySourceByteAndOnlyAppends) {
  const std::string with_lf = sample_file();
  const std::string without_break = with_lf.substr(0, with_lf.size() - 1);
  const std::string with_cr = without_break + "\r";
  const struct {
    std::string_view name;
    const std::string& source;
    bool line_feed_inserted;
  } cases[] = {
      {"ends with LF", with_lf, false},
      {"ends without a line break", without_break, true},
      {"ends with CR", with_cr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CosDocument document = load_text(c.source);
    // Taken before the edits: the update must name this offset as /Prev, so that a reader can go
    // on from the new section to the old one.
    const std::uint64_t old_startxref = document.sections().back().offset;
    // The edit is made on a clone and handed to replace_object, since that call records the change
    // the update is built from.
    CosDictionary page = document.get_object(3)->as_dictionary()->clone();
    page.set("Rotate", CosObject(90));
    document.replace_object(3, CosObject(std::move(page)));
    document.delete_object(6);

    const Bytes bytes = saved(document);
    const std::string text = text_of(bytes);
    ASSERT_TRUE(text.starts_with(c.source));
    const std::string update = text.substr(c.source.size());
    // Without a line break at the end, the new object header would run on from %%EOF, so a line
    // feed goes in first. A lone CR already counts as a line break.
    EXPECT_EQ(update.starts_with("\n3 0 obj\n"), c.line_feed_inserted) << update;
    // The inserted line feed belongs to the update, so it moves the first appended object by one
    // byte; its table row must point at the digit 3, not at the line feed.
    const std::size_t base = c.source.size() + (c.line_feed_inserted ? 1 : 0);
    // The offset is padded to ten digits. The deleted object gets a free row whose generation has
    // gone up from 0 to 1. Object 4 and 5 are untouched and get no row, which is why the ranges "3
    // 1" and "6 1" stay apart.
    const std::string rows = "xref\n3 1\n" + std::string(10 - std::to_string(base).size(), '0') + std::to_string(base) +
                             " 00000 n \n6 1\n0000000000 00001 f \n";
    EXPECT_NE(update.find(rows), std::string::npos) << update;
    // An update keeps trailer keys the writer does not know, such as /Foo, which a full rewrite
    // drops. No object number was added, so /Size stays 7.
    EXPECT_NE(update.find("trailer\n<</Size 7/Root 1 0 R/Info 5 0 R/Foo 42/ID [<"), std::string::npos) << update;
    EXPECT_NE(update.find("/Prev " + std::to_string(old_startxref) + ">>\nstartxref\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("%%EOF\n"));
    expect_qpdf_clean(bytes);

    const CosDocument reloaded = load(bytes);
    EXPECT_EQ(reloaded.sections().size(), 2U);
    EXPECT_EQ(compare_reachable(document, reloaded), "");
    EXPECT_TRUE(reloaded.get_object(6)->is_null());
  }
}

// `file` with `junk` before it and every offset of its table and startxref moved by the junk's
// length, as if the junk had been there when the file was written.
std::string with_junk_counted(std::string_view junk, const std::string& file) {
  std::string out = std::string(junk) + file;
  const std::size_t table = out.find("xref\n0 ");
  // Skips "xref\n" and then the line with the range, which leaves the position at the row of
  // object 0.
  const std::size_t rows = out.find('\n', table + 5) + 1;
  // The row of object 0 is free and holds no offset, so the loop starts 20 bytes later. The letter
  // sits at byte 17 of a row, after ten digits, a space, five digits and a space.
  for (std::size_t row = rows + 20; out.compare(row + 17, 1, "n") == 0; row += 20) {
    // With five bytes of junk, 0000000015 becomes 0000000020. The width stays ten digits, so
    // nothing after the row moves and the offsets still to be read remain valid.
    const std::string moved = std::to_string(std::stoull(out.substr(row, 10)) + junk.size());
    out.replace(row, 10, std::string(10 - moved.size(), '0') + moved);
  }
  // The last startxref is the one in force, and its number begins 10 bytes after the keyword. This
  // number is not padded and may gain a digit, which shifts only the end marker behind it.
  const std::size_t startxref = out.rfind("startxref\n") + 10;
  const std::size_t end = out.find('\n', startxref);
  out.replace(startxref, end - startxref,
              std::to_string(std::stoull(out.substr(startxref, end - startxref)) + junk.size()));
  return out;
}

// With junk before the header, a file may count its offsets from the header or from its first
// byte, and an update must go on counting the same way, or the old and new sections would
// disagree. For a header at byte 5, an object at byte 905 is listed as 900 in the first form and
// 905 in the second.
TEST(Save, IncrementalUpdateCountsOffsetsAsTheFileBeforeIt) {
  constexpr std::string_view kJunk = "junk\n";
  const std::string file = sample_file();
  const struct {
    std::string_view name;
    std::string source;
    std::size_t origin;  // where the update's offsets count from
  } cases[] = {
      {"offsets counted from the header", std::string(kJunk) + file, kJunk.size()},
      {"offsets counted from the start of the file", with_junk_counted(kJunk, file), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CosDocument document = load_text(c.source);
    document.replace_object(5, CosObject(CosDictionary{}));
    const std::string text = text_of(saved(document));
    ASSERT_TRUE(text.starts_with(c.source));
    // The search starts after the source so that the old table is not matched. "xref\n5 1\n" is 9
    // bytes long, so the ten offset digits begin at row + 9.
    const std::size_t row = text.find("xref\n5 1\n", c.source.size());
    ASSERT_NE(row, std::string::npos);
    const std::size_t offset = std::stoull(text.substr(row + 9, 10));
    EXPECT_TRUE(text.substr(offset + c.origin).starts_with("5 0 obj\n<<>>")) << offset;
    // The line feed in front keeps the end of "startxref" from matching; adding 1 steps over it to
    // the keyword itself.
    const std::size_t table = text.rfind("\nxref\n") + 1;
    EXPECT_TRUE(text.ends_with("startxref\n" + std::to_string(table - c.origin) + "\n%%EOF\n"));
    const CosDocument reloaded = load(byte_vector(text));
    EXPECT_EQ(compare_reachable(document, reloaded), "");
  }
  CosDocument from_header = load_text(cases[0].source);
  from_header.replace_object(5, CosObject(CosDictionary{}));
  expect_qpdf_clean(saved(from_header));
}

// With nothing changed there is no object to list, so the new section holds just the free row of
// object 0. The file still gains a section of its own, and the source bytes are kept.
TEST(Save, IncrementalUpdateWithoutChangesStillAppendsASection) {
  const std::string file = sample_file();
  const CosDocument document = load_text(file);
  const Bytes bytes = saved(document);
  const std::string text = text_of(bytes);
  ASSERT_TRUE(text.starts_with(file));
  EXPECT_TRUE(text.substr(file.size()).starts_with("xref\n0 1\n0000000000 65535 f \ntrailer\n<<"))
      << text.substr(file.size());
  expect_qpdf_clean(bytes);
  EXPECT_EQ(load(bytes).sections().size(), 2U);
}

TEST(Save, IncrementalUpdateAfterACrossReferenceStreamWritesAStream) {
  const std::string file = sample_file();
  // The packed file serves as the source, so that its last section is a cross-reference stream and
  // not a table.
  const Bytes packed = saved_in_full(load_text(file), streams_options());
  CosDocument document = load(packed);
  ASSERT_TRUE(document.sections().back().is_stream);
  // The first number free for new objects: neither the document's own counter nor the /Size of the
  // file may be undercut. The added dictionary takes this number, the new cross-reference stream
  // the next, and /Size is one more; starting from 9 these are 9, 10 and 11.
  const std::uint32_t size = std::max<std::uint32_t>(
      document.next_number(), static_cast<std::uint32_t>(*document.trailer().get_integer("Size")));
  document.replace_object(1, CosObject(document.get_object(1)->as_dictionary()->clone()));
  document.add_object(CosDictionary{});

  const Bytes bytes = saved(document, {.modification_date = "D:20240101000000Z"});
  const std::string text = text_of(bytes);
  ASSERT_TRUE(text.starts_with(text_of(packed)));
  const std::string update = text.substr(packed.size());
  const std::string xref_header = std::to_string(size + 1) + " 0 obj\n<<";
  EXPECT_NE(update.find(xref_header), std::string::npos) << update;
  EXPECT_NE(update.find("/Size " + std::to_string(size + 2) + "/"), std::string::npos) << update;
  EXPECT_NE(update.find("/Type /XRef"), std::string::npos) << update;
  EXPECT_EQ(update.find("trailer"), std::string::npos);
  expect_qpdf_clean(bytes);
  const CosDocument reloaded = load(bytes);
  // Compared from /Root only, because saving with a date put a /ModDate into the written
  // information dictionary that the document in memory does not have.
  EXPECT_EQ(compare_reachable(document, reloaded, {"Root"}), "");
  const CosObject* mod_date =
      reloaded.get_object(reloaded.trailer().get_reference("Info")->number)->as_dictionary()->get("ModDate");
  ASSERT_NE(mod_date, nullptr);
  EXPECT_EQ(*mod_date, CosObject::new_string("D:20240101000000Z"));
}

// Objects get new numbers in the order they are reached from the trailer: 3 becomes 1, 1 becomes
// 2, 5 becomes 3 and 4 stays 4. Object 2 is reached by nothing and is left out, and the reference
// to the absent object 9 becomes null. Four objects and the free object 0 make /Size 5.
TEST(SaveDocument, RenumbersWhatTheTrailerReachesAndDropsTheRest) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
  pdf.add("(unreachable)");
  pdf.add("<< /Type /Catalog /Pages 1 0 R /Missing 9 0 R /Self 3 0 R >>");
  pdf.add("<< /Made (by hand) >>");
  // The /Info here is an ordinary key of the page, not the trailer's; it is what keeps object 4 in
  // the rewrite.
  pdf.add("<< /Type /Page /Parent 1 0 R /MediaBox [0 0 10 10] /Info 4 0 R >>");
  const std::string file = pdf.build("/Root 3 0 R /Foo 42 /ID [<00> <01>]");
  const CosDocument document = load_text(file);

  const Bytes bytes = saved(document);  // a file repaired by scanning would go the same way
  const Bytes full = saved_in_full(document);
  EXPECT_NE(bytes, full) << "an intact file is updated incrementally";
  const std::string text = text_of(full);
  EXPECT_NE(text.find("1 0 obj\n<</Type /Catalog/Pages 2 0 R/Missing null/Self 1 0 R>>"), std::string::npos);
  EXPECT_NE(text.find("2 0 obj\n<</Type /Pages/Kids [3 0 R]/Count 1>>"), std::string::npos);
  EXPECT_NE(text.find("3 0 obj\n<</Type /Page/Parent 2 0 R/MediaBox [0 0 10 10]/Info 4 0 R>>"), std::string::npos);
  EXPECT_EQ(text.find("unreachable"), std::string::npos);
  EXPECT_NE(text.find("trailer\n<</Root 1 0 R/ID [<00> <01>]/Size 5>>"), std::string::npos) << text;
  expect_qpdf_clean(full);
  EXPECT_EQ(compare_reachable(document, load(full)), "");
}

// An object that is itself only a reference is followed to its end. If that is missing, null or a
// loop, the catalog gets null and the object is not written, leaving the catalog alone and /Size
// 2. A chain that ends at a dictionary is kept link by link, so catalog, two links and dictionary
// give 5.
TEST(SaveDocument, DropsObjectsThatAreOnlyReferencesLeadingNowhere) {
  const struct {
    std::string_view name;
    std::vector<std::string_view> bodies;  // objects 2, 3, ...; the catalog's /Target is 2 0 R
    std::string_view catalog;              // the catalog as the rewrite writes it
    std::size_t size;                      // the rewrite's /Size: written objects plus one
  } cases[] = {
      {"reference to a missing object", {"9 0 R"}, "<</Type /Catalog/Target null>>", 2},
      {"reference to a null object", {"3 0 R", "null"}, "<</Type /Catalog/Target null>>", 2},
      {"reference to itself", {"2 0 R"}, "<</Type /Catalog/Target null>>", 2},
      {"loop of references", {"3 0 R", "2 0 R"}, "<</Type /Catalog/Target null>>", 2},
      {"chain ending at a dictionary", {"3 0 R", "4 0 R", "<< /End true >>"}, "<</Type /Catalog/Target 2 0 R>>", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Target 2 0 R >>");
    for (std::string_view body : c.bodies) pdf.add(body);
    const CosDocument document = load_text(pdf.build("/Root 1 0 R"));
    const Bytes rewritten = saved_in_full(document);
    const std::string text = text_of(rewritten);
    EXPECT_NE(text.find("1 0 obj\n" + std::string(c.catalog)), std::string::npos) << text;
    EXPECT_NE(text.find("/Size " + std::to_string(c.size) + ">>"), std::string::npos) << text;
    // Writing the result again must change nothing: the first pass may leave no reference that a
    // second pass would still drop.
    EXPECT_EQ(text_of(saved_in_full(load(rewritten))), text) << "the rewrite is not stable";
  }
}

// Two writes of the same document with the same options must agree byte for byte, the generated
// /ID included, so nothing written may depend on the clock or on chance. The date is part of the
// options for that reason.
TEST(Save, GivesTheSameBytesForTheSameDocumentAndOptions) {
  const std::string file = sample_file();
  CosDocument edited = load_text(file);
  edited.replace_object(5, CosObject(CosDictionary{}));
  const SaveOptions dated{.modification_date = "D:20200101000000Z"};
  const SaveOptions packed{.modification_date = "D:20200101000000Z", .object_streams = true};
  const struct {
    std::string_view name;
    std::function<std::expected<Bytes, CosError>()> write;
  } cases[] = {
      {"incremental", [&] { return save(edited, dated); }},
      {"full with table", [&] { return save_document(edited, dated); }},
      {"full with object streams", [&] { return save_document(edited, packed); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto first = c.write();
    const auto second = c.write();
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(*first, *second);
    EXPECT_NE(text_of(*first).find("/ID [<"), std::string::npos);
  }
  EXPECT_EQ(edited.changes().size(), 1U) << "saving changed the document";
}

// The header has room for exactly three version characters: "1.10" is cut to "1.1" and "1" is
// padded with spaces. Object streams raise anything below 1.5 to 1.5, the incomplete "1" included,
// but never lower 2.0.
TEST(SaveDocument, WritesTheHeaderVersion) {
  const struct {
    std::string_view name;
    std::string version;
    bool object_streams;
    std::string_view want;
  } cases[] = {
      {"two-digit minor version cut to three characters", "1.10", false, "%PDF-1.1\n"},
      {"object streams need 1.5", "1.4", true, "%PDF-1.5\n"},
      {"2.0 stays with object streams", "2.0", true, "%PDF-2.0\n"},
      {"1.4 stays without object streams", "1.4", false, "%PDF-1.4\n"},
      {"short version", "1", true, "%PDF-1.5\n"},
      {"short version padded to three bytes", "1", false, "%PDF-1  \n"},
      {"empty version padded to three bytes", "", false, "%PDF-   \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CosDocument document = CosDocument::create();
    document.set_version(c.version);
    EXPECT_TRUE(text_of(saved(document, streams_options(c.object_streams))).starts_with(c.want));
  }
}

// Trailing spaces and a CR are not part of the version as loaded, so the spaces the writer pads
// with vanish again on reading: "1" is written as "1" and two spaces and read back as "1". A line
// end between other characters is kept.
TEST(SaveDocument, WritesAHeaderThatReadsBackAsTheSameVersion) {
  const struct {
    std::string_view name;
    std::string_view header_version;  // what follows "%PDF-" on the first line
    std::string_view loaded;
  } cases[] = {
      {"three characters", "1.7", "1.7"},
      {"one character before CR LF", "1\r", "1"},
      {"nothing but spaces", "  ", ""},
      {"a line end inside", "1\n1", "1\n1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
    const CosDocument document = load_text(pdf.build("/Root 1 0 R", c.header_version));
    ASSERT_EQ(document.version(), c.loaded);
    const Bytes rewritten = saved_in_full(document);
    const CosDocument reloaded = load(rewritten);
    EXPECT_EQ(reloaded.version(), c.loaded);
    EXPECT_EQ(text_of(saved_in_full(reloaded)), text_of(rewritten));
  }
}

// A catalog reaching `count` small dictionaries, plus an optional large string object.
CosDocument many_objects(std::size_t count, std::size_t large_after, std::size_t large_bytes) {
  CosDocument document = CosDocument::create();
  CosArray items;
  for (std::size_t i = 0; i < count; ++i) {
    // The large string goes in just before the item with this index. An index at or beyond `count`
    // is never met, so such a document has no large object.
    if (i == large_after) {
      items.emplace_back(ObjectId{document.add_object(CosObject::new_string(std::string(large_bytes, 'x'))), 0});
    }
    CosDictionary item;
    item.set("I", CosObject(static_cast<std::int64_t>(i)));
    items.emplace_back(ObjectId{document.add_object(std::move(item)), 0});
  }
  // The array is hung into the catalog last, when all its references are known. Without it the
  // items would be unreachable and a full rewrite would drop them.
  const ObjectId root = *document.trailer().get_reference("Root");
  CosDictionary catalog = document.get_object(root.number)->as_dictionary()->clone();
  catalog.set("Items", CosObject(std::move(items)));
  document.replace_object(root.number, CosObject(std::move(catalog)));
  return document;
}

// An object stream is closed after 100 objects or when a large object arrives, and the streams are
// numbered after the objects they hold. 152 objects give streams 153 and 154 with 100 and 52
// objects; 7 objects, the fifth of them large, give streams 8, 9 and 10 with 4, 1 and 2.
TEST(SaveDocument, FillsObjectStreamsUpToTheirBounds) {
  const struct {
    std::string_view name;
    std::size_t count, large_after, large_bytes;
    std::vector<std::string> stream_heads;
  } cases[] = {
      // catalog, pages and 150 items: 152 objects
      {"flushed after the 100th object",
       150,
       999,
       0,
       {"153 0 obj\n<</Type /ObjStm/N 100/First ", "154 0 obj\n<</Type /ObjStm/N 52/First "}},
      // catalog, pages, item 0, item 1, then 9 MiB alone, then items 2 and 3
      {"a large object starts a stream of its own",
       4,
       2,
       9u << 20,
       {"8 0 obj\n<</Type /ObjStm/N 4/First ", "9 0 obj\n<</Type /ObjStm/N 1/First ",
        "10 0 obj\n<</Type /ObjStm/N 2/First "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CosDocument document = many_objects(c.count, c.large_after, c.large_bytes);
    const Bytes bytes = saved(document, streams_options());
    const std::string text = text_of(bytes);
    // Each search goes on from the last match, so the streams must appear in the listed order.
    // Once a head is missing, the position is past the end and the ones after it are reported too.
    std::size_t at = 0;
    for (const std::string& head : c.stream_heads) {
      at = text.find(head, at);
      EXPECT_NE(at, std::string::npos) << head;
    }
    EXPECT_EQ(count_of(text, "/Type /ObjStm"), c.stream_heads.size());
    expect_qpdf_clean(bytes);
    EXPECT_EQ(compare_reachable(document, load(bytes)), "");
  }
}

// Takes one document through encrypting, an update of the encrypted file and removal of the
// encryption, for each algorithm. The user password opens the first result and the owner password
// the second, so both must work and the update must go on using the same handler.
TEST(Save, EncryptsWhatItWritesWithTheDocumentsHandler) {
  const struct {
    std::string_view name;
    EncryptionAlgorithm algorithm;
  } cases[] = {
      {"RC4 40-bit", EncryptionAlgorithm::Rc4_40},
      {"RC4 128-bit", EncryptionAlgorithm::Rc4_128},
      {"AES-128", EncryptionAlgorithm::Aes128},
      {"AES-256", EncryptionAlgorithm::Aes256},
  };
  const std::string file = sample_file();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept without encryption, to have something to compare the decrypted objects with.
    const CosDocument plain = load_text(file);
    CosDocument document = plain.clone();
    EncryptionSettings settings;
    settings.seed.fill(7);
    settings.user_password = "user";
    settings.owner_password = "owner";
    settings.algorithm = c.algorithm;
    ASSERT_TRUE(setup_encryption(document, settings).has_value());

    // A changed encryption rewrites the whole file even though it came from one.
    const Bytes encrypted = saved(document, streams_options());
    EXPECT_TRUE(text_of(encrypted).starts_with("%PDF-"));
    EXPECT_FALSE(holds_text(encrypted, "visible marker text"));
    expect_qpdf_clean(encrypted, "user");
    CosDocument reopened = load(encrypted, testing::bytes("user"));
    EXPECT_EQ(compare_reachable(plain, reopened), "");

    // An incremental update of the encrypted file encrypts the objects it appends.
    CosDictionary catalog = reopened.get_object(1)->as_dictionary()->clone();
    catalog.set("Marker", CosObject::new_string("appended marker text"));
    reopened.replace_object(1, CosObject(std::move(catalog)));
    const Bytes updated = saved(reopened, {.modification_date = "D:20240101000000Z"});
    ASSERT_TRUE(text_of(updated).starts_with(text_of(encrypted)));
    EXPECT_FALSE(holds_text(updated, "appended marker text"));
    // The date reaches the file through the save options and not through an edit, and it must be
    // encrypted like any other string in the update.
    EXPECT_FALSE(holds_text(updated, "D:2024"));
    expect_qpdf_clean(updated, "owner");
    const CosDocument reread = load(updated, testing::bytes("owner"));
    EXPECT_EQ(compare_reachable(reopened, reread, {"Root"}), "");
    const ObjectId info = *reread.trailer().get_reference("Info");
    EXPECT_EQ(reread.get_object(info.number)->as_dictionary()->get("ModDate")->as_string()->view(),
              "D:20240101000000Z");

    // Removing the encryption writes the whole file in the clear.
    CosDocument opened = reread.clone();
    opened.remove_encryption();
    // Here too the encryption changed, so save writes in full. An update would have kept the
    // encrypted bytes in front.
    const Bytes clear = saved(opened);
    EXPECT_TRUE(holds_text(clear, "appended marker text"));
    EXPECT_EQ(text_of(clear).find("/Encrypt"), std::string::npos);
    expect_qpdf_clean(clear);
    EXPECT_EQ(compare_reachable(opened, load(clear)), "");
  }
}

// A dictionary reached by reference, or the dictionary of a stream, is changed under its own
// number. An absent or direct /Info becomes a new object 5, the first number after the fixture's
// four, and the trailer is pointed at it. A reference to something without a dictionary is left
// alone.
TEST(SetInfoEntry, PutsTheDateIntoTheInformationDictionary) {
  const CosObject date = CosObject::new_string("D:20231114221320Z");
  const struct {
    std::string_view name;
    std::string_view info;                  // the trailer's /Info, written into the fixture
    std::optional<std::uint32_t> changed;   // the number recorded in the change map
    std::optional<std::string_view> title;  // the dictionary's /Title afterwards
  } cases[] = {
      {"reference to a dictionary", "/Info 2 0 R", 2, "T"},
      {"reference to a stream", "/Info 3 0 R", 3, "S"},
      {"no information dictionary", "", 5, std::nullopt},
      {"direct dictionary moved into a new object whole", "/Info << /Title (x) >>", 5, "x"},
      {"reference to a number sets nothing", "/Info 4 0 R", std::nullopt, std::nullopt},
      {"reference to a missing object sets nothing", "/Info 9 0 R", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder pdf;
    pdf.add("<< /Type /Catalog >>");
    pdf.add("<< /Title (T) >>");
    pdf.add_stream("/Title (S)", "data");
    pdf.add("7");
    const std::string file = pdf.build("/Root 1 0 R " + std::string(c.info));
    CosDocument document = load_text(file);
    // Without a date in the options the call must record no change at all, not even an empty
    // dictionary.
    set_info_entry(document, {});
    EXPECT_TRUE(document.changes().empty());
    set_info_entry(document, {.modification_date = "D:20231114221320Z"});
    if (!c.changed) {
      EXPECT_TRUE(document.changes().empty());
      continue;
    }
    ASSERT_EQ(document.changes().size(), 1U);
    EXPECT_EQ(document.changes().begin()->first, *c.changed);
    EXPECT_EQ(document.trailer().get_reference("Info"), (ObjectId{*c.changed, 0}));
    const CosDictionary* info = document.get_object(*c.changed)->dictionary_of();
    EXPECT_EQ(*info->get("ModDate"), date);
    const CosObject* title = info->get("Title");
    EXPECT_EQ(title != nullptr, c.title.has_value());
    if (title != nullptr && c.title) {
      EXPECT_EQ(*title, CosObject::new_string(*c.title));
    }
    // A number just given to the new object must not be handed out again by the next add_object.
    EXPECT_GT(document.next_number(), *c.changed);
  }
}

constexpr std::string_view kHeldContent = "BT /F1 12 Tf 72 700 Td (Held) Tj ET";

// The data of the stream that `page` names as /Contents, which must be a reference to it.
std::optional<std::string> page_content(const CosDocument& document, ObjectId page) {
  // Gives nothing when /Contents is still a stream held in place, so comparing the result with the
  // expected text also proves that the stream was lifted out into an object of its own.
  const CosDictionary* dict = document.get_object(page.number)->as_dictionary();
  if (dict == nullptr) return std::nullopt;
  const CosObject* contents = dict->get("Contents");
  if (contents == nullptr || contents->as_reference() == nullptr) return std::nullopt;
  const CosStream* stream = document.resolve(*contents)->as_stream();
  if (stream == nullptr) return std::nullopt;
  return text_of(stream->raw());
}

// The page of a one-page document, as its tree names it.
ObjectId only_page(const CosDocument& document) {
  // Does no checking: the document must have a root, a page tree and a first kid that is a
  // reference.
  const CosObject& pages =
      *document.resolve(*document.get_object(document.root_id()->number)->as_dictionary()->get("Pages"));
  return *pages.as_dictionary()->get("Kids")->as_array()->front().as_reference();
}

TEST(SaveDocument, WritesStreamsHeldInsideOtherObjectsAsObjectsOfTheirOwn) {
  // The page's content is written in place inside the page, as some damaged files have it. The
  // catalog names object 5, which the file lacks: the lifted stream must not come to be it.
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Later 5 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents << "
      "/Length " +
      std::to_string(kHeldContent.size()) + " >>\nstream\n" + std::string(kHeldContent) + "\nendstream\n/Rotate 90 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const CosDocument document = load_text(pdf.build("/Root 1 0 R"));
  const CosObject* held = document.get_object(3)->as_dictionary()->get("Contents");
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->as_stream(), nullptr) << "the parser reads the content as a stream";

  for (const bool object_streams : {false, true}) {
    SCOPED_TRACE(object_streams ? "with object streams" : "plain");
    const Bytes full = saved_in_full(document, streams_options(object_streams));
    expect_qpdf_clean(full);
    const CosDocument reloaded = load(full);
    const ObjectId page = only_page(reloaded);
    EXPECT_EQ(page_content(reloaded, page), std::string(kHeldContent));
    // /Rotate comes after the held stream in the source, so its value shows that the keys behind
    // the stream were read and written as well.
    EXPECT_EQ(reloaded.get_object(page.number)->as_dictionary()->get_integer("Rotate"), 90);
    // The key stays in the catalog with the value null. Had the lifted stream been given the
    // number 5 before /Later was resolved, this would be a stream.
    EXPECT_EQ(*reloaded.get_object(reloaded.root_id()->number)->as_dictionary()->get("Later"), CosObject());
    EXPECT_EQ(saved_in_full(reloaded, streams_options(object_streams)), full) << "the rewrite is not stable";
  }
  EXPECT_TRUE(document.get_object(3)->as_dictionary()->get("Contents")->as_stream() != nullptr)
      << "saving changed the document";
}

TEST(Save, WritesStreamsPutInsideChangedObjectsAsNewObjects) {
  CosDocument document = load_text(sample_file());
  // An image whose soft mask is held inside it, inside the page's resources, beside content
  // held in the page: each stream becomes an object of its own, the inner one too.
  CosDictionary mask;
  mask.set("Subtype", CosObject::new_name("Image"));
  CosDictionary image;
  image.set("Subtype", CosObject::new_name("Image"));
  image.set("SMask", CosObject(CosStream::make(std::move(mask), byte_vector("mask"))));
  CosDictionary xobjects;
  xobjects.set("Im1", CosObject(CosStream::make(std::move(image), byte_vector("image"))));
  CosDictionary page = document.get_object(3)->as_dictionary()->clone();
  page.set("Contents", CosObject(CosStream::make({}, byte_vector(kHeldContent))));
  page.set("XObjects", CosObject(std::move(xobjects)));
  document.replace_object(3, CosObject(std::move(page)));

  const Bytes update = saved(document);
  expect_qpdf_clean(update);
  const std::string text = text_of(update);
  // The sample file uses the numbers 1 to 6; content, image and mask take 7 to 9, which makes
  // /Size 10.
  EXPECT_NE(text.find("/Size 10"), std::string::npos) << "three new objects after the six there were";
  const CosDocument updated = load(update);
  EXPECT_EQ(updated.sections().size(), 2U);
  EXPECT_EQ(page_content(updated, ObjectId{3, 0}), std::string(kHeldContent));
  const CosObject* lifted_image = updated.get_object(3)->as_dictionary()->get("XObjects")->as_dictionary()->get("Im1");
  ASSERT_NE(lifted_image->as_reference(), nullptr);
  const CosStream* image_stream = updated.resolve(*lifted_image)->as_stream();
  ASSERT_NE(image_stream, nullptr);
  EXPECT_EQ(text_of(image_stream->raw()), "image");
  const CosObject* lifted_mask = image_stream->dict.get("SMask");
  ASSERT_NE(lifted_mask->as_reference(), nullptr);
  EXPECT_EQ(text_of(updated.resolve(*lifted_mask)->as_stream()->raw()), "mask");

  const Bytes full = saved_in_full(document);
  expect_qpdf_clean(full);
  const CosDocument rewritten = load(full);
  EXPECT_EQ(page_content(rewritten, only_page(rewritten)), std::string(kHeldContent));
  // The update is the side to compare with, since its streams have already been lifted and stand
  // behind references as they do in the rewrite.
  EXPECT_EQ(compare_reachable(updated, rewritten), "");
}

// A damaged trailer read with a stream inside it: no trailer can be written with one, so the
// stream goes, and an /ID that loses an element is made anew.
TEST(Save, WritesNoStreamIntoATrailer) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  const CosDocument document = load_text(pdf.build(
      "/Root 1 0 R /ID [<00> << /Length 1 >> stream\nx\nendstream] /Extra << /Length 1 >> stream\ny\nendstream"));
  const CosObject* id = document.trailer().get("ID");
  ASSERT_NE(id, nullptr);
  ASSERT_EQ(id->as_array()->size(), 2U);
  ASSERT_NE(id->as_array()->back().as_stream(), nullptr) << "the parser reads the stream inside the trailer";
  for (const bool in_full : {false, true}) {
    SCOPED_TRACE(in_full ? "full" : "update");
    // Both forms must cope with the same trailer. The update leaves the old trailer in the bytes
    // it keeps, so qpdf may warn about it but must not report errors, while the rewrite must pass
    // without a warning.
    const Bytes bytes = in_full ? saved_in_full(document, streams_options()) : saved(document, streams_options());
    if (in_full) {
      expect_qpdf_clean(bytes);
    } else {
      EXPECT_NE(qpdf_check(bytes).exit_code, 2) << "the update keeps the damaged trailer before it, and no more";
    }
    const CosDocument reloaded = load(bytes);
    const CosArray* written = reloaded.trailer().get("ID")->as_array();
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(written->size(), 2U);
    for (const CosObject& element : *written) {
      ASSERT_NE(element.as_string(), nullptr);
      // Without its stream, /ID has one element left and no longer counts as a pair. The surviving
      // <00> is a single byte, so 16 bytes in both elements show that neither was carried over.
      EXPECT_EQ(element.as_string()->bytes.size(), 16U);
    }
    EXPECT_EQ(reloaded.trailer().get("Extra"), nullptr);
  }
}

// The caller says whether it saw a stream when it first read the object, and a second reading of
// the other kind is an error, because what was already decided from the first would no longer fit.
// Null and missing objects are refused as well, with the object's number in the message.
TEST(FetchForWriting, RefusesAnObjectThatReadsDifferently) {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog >>");
  pdf.add_stream("", "abc");
  pdf.add("null");
  DocumentSnapshot snapshot = load_text(pdf.build("/Root 1 0 R")).snapshot();
  const struct {
    std::string_view name;
    std::uint32_t number;
    bool expect_stream;
    bool ok;
  } cases[] = {
      {"dictionary as expected", 1, false, true},
      {"stream as expected", 2, true, true},
      {"dictionary where a stream was seen", 1, true, false},
      {"stream where a dictionary was seen", 2, false, false},
      {"null", 3, false, false},
      {"missing", 9, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fetched = fetch_for_writing(snapshot, ObjectId{c.number, 0}, c.expect_stream);
    ASSERT_EQ(fetched.has_value(), c.ok);
    if (c.ok) continue;
    EXPECT_EQ(fetched.error(),
              CosError::syntax(
                  "object " + std::to_string(c.number) + " read differently while saving; nothing was written", 0));
    EXPECT_EQ(fetched.error().describe(), "syntax error at byte 0: object " + std::to_string(c.number) +
                                              " read differently while saving; nothing was written");
  }
}

TEST(RenumberObject, PointsKnownReferencesAtNewNumbersAndNullsTheRest) {
  // The key is number and generation together: 5 0 and 7 2 are known, while 5 1 would not match
  // the entry for 5 0. The values are bare numbers, and the references written for them have
  // generation 0.
  const RenumberMap map = {{ObjectId{5, 0}, 1}, {ObjectId{7, 2}, 2}};
  CosDictionary stream_dict;
  stream_dict.set("Ref", CosObject(ObjectId{7, 2}));
  const CosStream stream = CosStream::make(std::move(stream_dict), byte_vector("data"));
  CosDictionary dict;
  dict.set("A", CosObject(CosArray{CosObject(ObjectId{5, 0}), CosObject(ObjectId{5, 1}), CosObject(3)}));
  dict.set("A", CosObject(ObjectId{7, 2}));
  dict.entries().push_back(CosDictEntry{"A", CosObject(ObjectId{6, 0})});  // a duplicate key stays
  dict.set("S", CosObject(stream));

  const CosObject renumbered = renumber_object(CosObject(dict), map);
  std::vector<std::uint8_t> out;
  write_object(renumbered, out);
  // Both entries named /A are handled one by one: 7 2 becomes 2 0, and the unknown 6 0 becomes
  // null. The dictionary of the held stream is renumbered too.
  EXPECT_EQ(text_of(out), "<</A 2 0 R/A null/S <</Ref 2 0 R/Length 4>>\nstream\ndata\nendstream>>");
  // Only the stream's dictionary is rebuilt. Its data must remain the same block of memory, so
  // that renumbering does not copy large streams.
  EXPECT_TRUE(renumbered.as_dictionary()->get("S")->as_stream()->data.same_block(stream.data));
}

}  // namespace
}  // namespace quirelet::cos
