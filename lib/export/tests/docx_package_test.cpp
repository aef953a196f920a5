// The DOCX package read back entry by entry: names and order, which entries are compressed,
// the page setup, the pictures and their relationships.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

#include "export_fixtures.hpp"
#include "quirelet/export/export_writers.hpp"

namespace quirelet::export_ {
namespace {

// One archive entry as read back: method 0 means stored, 8 means deflate.
struct Entry {
  std::string name;
  std::uint16_t method = 0;
  std::string data;  // uncompressed
};

// Reads four bytes, low byte first. The top byte is widened to unsigned before its shift, since a
// value of 0x80 or more moved up 24 bits would not fit a signed int.
std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint16_t read16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Walks the local headers from the start of the archive.
std::vector<Entry> entries_of(const std::vector<std::uint8_t>& archive) {
  std::vector<Entry> entries;
  std::size_t at = 0;
  // A local header has 30 fixed bytes before the name. The size test keeps the reads inside the
  // archive, and the walk ends at the central directory, whose records start with another
  // signature.
  while (at + 30 <= archive.size() && read32(archive, at) == 0x04034B50) {
    Entry entry;
    entry.method = read16(archive, at + 8);
    // The sizes can be taken from the local header because the writer knows them before it writes
    // the data and puts them there.
    const std::uint32_t stored = read32(archive, at + 18);
    const std::uint32_t size = read32(archive, at + 22);
    const std::uint16_t name_length = read16(archive, at + 26);
    entry.name.assign(archive.begin() + static_cast<std::ptrdiff_t>(at + 30),
                      archive.begin() + static_cast<std::ptrdiff_t>(at + 30 + name_length));
    // The data follows the name directly, as the writer sets the extra field's length to 0.
    const std::uint8_t* data = archive.data() + at + 30 + name_length;
    if (entry.method == 0) {
      entry.data.assign(reinterpret_cast<const char*>(data), stored);
    } else {
      entry.data.resize(size);
      z_stream stream{};
      inflateInit2(&stream, -MAX_WBITS);
      stream.next_in = const_cast<std::uint8_t*>(data);
      stream.avail_in = stored;
      stream.next_out = reinterpret_cast<Bytef*>(entry.data.data());
      stream.avail_out = size;
      // The buffer has exactly the size the header gives, so a size that is too small ends without
      // Z_STREAM_END and fails here.
      EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << entry.name;
      inflateEnd(&stream);
    }
    // The three-argument crc32 is zlib's own, so the stored checksum is compared with a separate
    // implementation.
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())),
              read32(archive, at + 14))
        << entry.name;
    entries.push_back(std::move(entry));
    // The step uses the stored size, not the uncompressed one, to land on the next header.
    at += 30 + name_length + stored;
  }
  return entries;
}

// Sorting by name loses the archive order, and a repeated name keeps only its last entry, so
// checks of order and count use the vector instead.
std::map<std::string, Entry> by_name(const std::vector<Entry>& entries) {
  std::map<std::string, Entry> map;
  for (const Entry& e : entries) map[e.name] = e;
  return map;
}

TEST(DocxPackage, EmptyModelGivesLetterPageAndEmptyBody) {
  const std::vector<Entry> entries = entries_of(export_docx({}, ""));
  std::vector<std::string> names;
  for (const Entry& e : entries) {
    names.push_back(e.name);
    EXPECT_EQ(e.method, 8) << e.name;
    EXPECT_TRUE(e.data.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")) << e.name;
  }
  // The vector keeps archive order, so this pins the sequence of the parts as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                             "word/document.xml", "word/styles.xml", "word/_rels/document.xml.rels"}));
  const auto parts = by_name(entries);
  // Without a page the size falls back to 612 by 792 points. DOCX counts in twentieths of a point:
  // 612 × 20 = 12240, 792 × 20 = 15840, and a margin of 1440 is 72 points.
  EXPECT_NE(
      parts.at("word/document.xml")
          .data.find("<w:body><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
                     "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"),
      std::string::npos);
  EXPECT_NE(parts.at("docProps/core.xml").data.find("<dc:title></dc:title>"), std::string::npos);
  // With no pictures the styles relationship is the last one in the list.
  EXPECT_TRUE(parts.at("word/_rels/document.xml.rels").data.ends_with("Target=\"styles.xml\"/></Relationships>"));
  // The same model gives the same bytes.
  EXPECT_EQ(export_docx({}, "t"), export_docx({}, "t"));
}

TEST(DocxPackage, PageSetupFromTheFirstPage) {
  struct Case {
    double width, height;
    const char* size;
    const char* margins;
  };
  // Sizes are points times 20, rounded: 595.276 gives 11905.52, so 11906. They are held between
  // 144 and 31680, as the 1-point and 5000-point widths show. The margin is 1440 or an eighth of
  // the side, whichever is smaller: 2000 / 8 = 250 and 144 / 8 = 18, while 11906 / 8 is already
  // above 1440.
  const Case cases[] = {
      {595.276, 841.89, "w:w=\"11906\" w:h=\"16838\"", "w:right=\"1440\""},
      {100, 792, "w:w=\"2000\" w:h=\"15840\"", "w:right=\"250\""},
      {1, 792, "w:w=\"144\"", "w:right=\"18\""},
      {5000, 792, "w:w=\"31680\"", "w:right=\"1440\""},
      {612, NAN, "w:h=\"12240\"", "w:top=\"1440\""},
  };
  for (const Case& c : cases) {
    ExportPage first;
    first.size.width = c.width;
    first.size.height = c.height;
    // The second page differs in both directions, so a setup taken from the wrong page would show
    // up as 6000.
    ExportPage second;
    second.size.width = 300;
    second.size.height = 300;
    const std::vector<ExportPage> pages{first, second};
    const std::string document = by_name(entries_of(export_docx(pages, "t"))).at("word/document.xml").data;
    EXPECT_NE(document.find(c.size), std::string::npos) << c.width << " " << document;
    EXPECT_NE(document.find(c.margins), std::string::npos) << c.width;
  }
}

TEST(DocxPackage, PicturesAreStoredScaledAndRelated) {
  ExportPage page;
  // This width becomes 11906 twentieths of a point; less two margins of 1440 it leaves 9026, the
  // 451.3 points of text width used below.
  page.size.width = 595.276;
  page.size.height = 841.89;
  ExportImage wide;
  wide.format = "png";
  // These bytes need not form a whole picture, since the test only expects them back unchanged.
  wide.data = {0x89, 'P', 'N', 'G'};
  wide.rect.x0 = 0;
  wide.rect.x1 = 1000;
  wide.rect.y0 = 0;
  wide.rect.y1 = 500;
  ExportImage tiny;
  tiny.format = "jpg";
  tiny.data = {0xFF, 0xD8};
  // The rectangle has no height and lies below both texts, so this picture comes last and has to
  // be raised to the smallest extent, 12700 units or one point.
  tiny.rect.y0 = tiny.rect.y1 = -10;
  page.images = {wide, tiny};
  page.runs = {item("Heading", 72, 750, 300, 780, 30),
               item("A body paragraph long enough to set the body size.", 72, 100, 300, 112, 12)};
  const std::vector<ExportPage> pages{page};
  const std::vector<Entry> entries = entries_of(export_docx(pages, "Pics & <more>"));
  // Six fixed parts, then one entry for each of the two pictures.
  ASSERT_EQ(entries.size(), 8U);
  EXPECT_EQ(entries[6].name, "word/media/image1.png");
  // Pictures go in uncompressed, unlike the XML parts, which use method 8.
  EXPECT_EQ(entries[6].method, 0);
  EXPECT_EQ(entries[6].data, std::string("\x89PNG"));
  EXPECT_EQ(entries[7].name, "word/media/image2.jpg");
  const auto parts = by_name(entries);
  const std::string& document = parts.at("word/document.xml").data;
  // 451.3 points of text width over a 1000-point picture: 451.3 × 12700 and half that.
  EXPECT_NE(document.find("<wp:extent cx=\"5731510\" cy=\"2865755\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"),
            std::string::npos)
      << document;
  EXPECT_NE(document.find("<wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"2\" name=\"Picture 2\"/>"),
            std::string::npos);
  EXPECT_NE(document.find("<pic:cNvPr id=\"2\" name=\"image2.jpg\"/>"), std::string::npos);
  EXPECT_NE(document.find("<a:blip r:embed=\"rIdImg1\"/>"), std::string::npos);
  // The heading's top is at 780 and the picture's at 500, so the heading must come first.
  EXPECT_LT(document.find("Heading"), document.find("rIdImg1"));
  // The long 12-point paragraph sets the body size, and 30 points is 2.5 times that, hence
  // Heading1. The run still carries its own size, 60 in half points.
  EXPECT_NE(document.find("<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"60\"/>"),
            std::string::npos);
  const std::string& rels = parts.at("word/_rels/document.xml.rels").data;
  // The relationship id must be the one the drawing embeds, and the target is relative to the word
  // folder, so it leaves that folder out.
  EXPECT_NE(rels.find("<Relationship Id=\"rIdImg2\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                      "Target=\"media/image2.jpg\"/>"),
            std::string::npos);
  EXPECT_NE(parts.at("docProps/core.xml").data.find("<dc:title>Pics &amp; &lt;more&gt;</dc:title>"), std::string::npos);
}

TEST(DocxPackage, TablesAreNeverAdjacentNorLast) {
  ExportPage page;
  page.size.width = 612;
  page.size.height = 792;
  // The line between the grids is the footer of the first table and the header of the second.
  page.runs = grid_items();
  // The line reaches from the first column past the start of the third, so it can be taken as a
  // spanning row of a table instead of staying a paragraph.
  page.runs.push_back(item("Between both tables", 72, 550, 380, 562));
  for (ExportTextRun t : grid_items()) {
    // Moves the copy 300 points down the page, which leaves the line at 550 between the two grids.
    t.rect.y0 -= 300;
    t.rect.y1 -= 300;
    page.runs.push_back(t);
  }
  const std::vector<ExportPage> pages{page};
  const std::string document = by_name(entries_of(export_docx(pages, "t"))).at("word/document.xml").data;
  // Word joins tables that follow each other directly, so an empty paragraph has to part them when
  // no text block lies between.
  EXPECT_NE(document.find("</w:tbl><w:p/><w:tbl>"), std::string::npos);
  // The same empty paragraph must follow the last table, ahead of the section properties.
  EXPECT_NE(document.find("</w:tbl><w:p/><w:sectPr>"), std::string::npos);
}

}  // namespace
}  // namespace quirelet::export_
