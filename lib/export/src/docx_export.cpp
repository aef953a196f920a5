/*
 * Prints the page model as a complete DOCX package held in memory. The page setup comes first,
 * because its text width limits how large pictures may be. The body is then printed block by
 * block, and on the way it fills a list of pictures from which the relationships part and the
 * media entries are made, so it has to be finished before either. Picture numbers, relationship
 * ids and style ids are plain strings repeated in several parts, and they must agree for the
 * document to open whole.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "export_numbers.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/export/block_layout.hpp"
#include "quirelet/export/export_writers.hpp"
#include "quirelet/export/zip_writer.hpp"

namespace quirelet::export_ {
namespace {

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Readers compare these namespace and relationship type strings character by character as
// identifiers, so they must stay exactly as they are.
constexpr std::string_view kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kCorePropertiesNs =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr std::string_view kDublinCoreNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kOfficeRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kDrawingNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view kDrawingMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kPictureNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::string_view kDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr std::string_view kCoreType =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr std::string_view kStylesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr std::string_view kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Page measures are in twips, a twentieth of a point: 612 by 792 points becomes 12240 by 15840.
constexpr std::int64_t kLetterWidth = 12240;
constexpr std::int64_t kLetterHeight = 15840;
constexpr std::int64_t kNonFinitePageSide = 12240;
// The bounds for a page side, 7.2 to 1584 points; the upper one is also the widest table column
// written.
constexpr std::int64_t kSmallestPageSide = 144;
constexpr std::int64_t kLargestPageSide = 31680;
constexpr std::int64_t kLargestMargin = 1440;
// Drawing extents are in EMU, 914400 to the inch and so 12700 to the point.
constexpr double kEmuPerPoint = 12700.0;

// Everything is in twips except `text_width`, which is in points so that it compares directly with
// picture rectangles.
struct PageSetup {
  std::int64_t width = kLetterWidth;
  std::int64_t height = kLetterHeight;
  std::int64_t side_margin = 0;
  std::int64_t end_margin = 0;
  std::int64_t header = 0;
  double text_width = 0;
};

// Non-finite sizes are sorted out before the arithmetic; all others are rounded and then bounded.
// A width of 595.28 points gives 11906, and a zero width gives 144.
std::int64_t page_twips(double points) {
  if (!std::isfinite(points)) return kNonFinitePageSide;
  return std::clamp(round_saturated(points * 20), kSmallestPageSide, kLargestPageSide);
}

// The document has a single section, so the first page's size serves for all pages; without pages
// the Letter defaults stay.
PageSetup page_setup(std::span<const ExportPage> pages) {
  PageSetup setup;
  if (!pages.empty()) {
    setup.width = page_twips(pages.front().size.width);
    setup.height = page_twips(pages.front().size.height);
  }
  // An eighth of the side, at most an inch, so small pages keep room for text. For a Letter page
  // 12240 / 8 = 1530 is cut to 1440, which leaves (12240 - 2880) / 20 = 468 points of text width.
  setup.side_margin = std::min<std::int64_t>(setup.width / 8, kLargestMargin);
  setup.end_margin = std::min<std::int64_t>(setup.height / 8, kLargestMargin);
  setup.header = setup.end_margin / 2;
  setup.text_width = static_cast<double>(setup.width - 2 * setup.side_margin) / 20.0;
  return setup;
}

// `image` points into the caller's pages, not into the block list, so it stays valid after the
// blocks are gone.
struct DocxMedia {
  std::string file_name;
  const ExportImage* image = nullptr;
};

// Prints one picture as an inline drawing in its own paragraph. `n` counts from 1 and makes the
// `rIdImg` id that document_rels_xml must define for the same picture. The `a` and `pic` prefixes
// are declared here, while `w`, `r` and `wp` come from the root element in document_xml.
std::string picture_xml(const ExportImage& image, std::size_t n, const std::string& file_name, double text_width) {
  // NaN needs its own test because std::max(NaN, 1.0) returns NaN. Empty or inverted rectangles
  // also end up one point wide or high, so the division below never meets zero.
  const auto at_least_one = [](double d) { return std::isnan(d) ? 1.0 : std::max(d, 1.0); };
  const double w = at_least_one(image.rect.x1 - image.rect.x0);
  const double h = at_least_one(image.rect.y1 - image.rect.y0);
  const double quotient = text_width / w;
  // Pictures are only ever shrunk, and both sides by one factor to keep their proportions. At a
  // text width of 468, a picture of 936 by 400 points gets f = 0.5 and is written as 468 by 200
  // points, or 5943600 by 2540000 EMU.
  const double f = std::isnan(quotient) ? 1.0 : std::min(quotient, 1.0);
  const std::string cx = std::to_string(truncate_saturated(w * f * kEmuPerPoint));
  const std::string cy = std::to_string(truncate_saturated(f * h * kEmuPerPoint));
  const std::string id = std::to_string(n);
  std::string out = "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" +
                    id + "\" name=\"Picture " + id + "\"/>";
  out += "<a:graphic xmlns:a=\"" + std::string(kDrawingMainNs) + "\"><a:graphicData uri=\"" + std::string(kPictureNs) +
         "\"><pic:pic xmlns:pic=\"" + std::string(kPictureNs) + "\">";
  out += "<pic:nvPicPr><pic:cNvPr id=\"" + id + "\" name=\"" + file_name + "\"/><pic:cNvPicPr/></pic:nvPicPr>";
  out += "<pic:blipFill><a:blip r:embed=\"rIdImg" + id + "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>";
  out += "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>";
  out += "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  return out;
}

// Appends to `media` in the order the pictures are printed; that order is the numbering the
// relationships rely on.
std::string body_xml(std::span<const ExportPage> pages, double text_width, std::vector<DocxMedia>& media) {
  std::string body;
  bool after_table = false;
  for (const ExportBlock& block : layout_export_blocks(pages)) {
    const bool is_table = std::holds_alternative<ExportBlockKind::Table>(block);
    if (const auto* text = std::get_if<ExportBlockKind::Text>(&block)) {
      const ExportTextRun& t = *text->item;
      body += "<w:p>";
      if (text->heading_level == 1) body += "<w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>";
      if (text->heading_level == 2) body += "<w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>";
      body += docx_run_xml(t.text, t.font_size, t.bold, t.italic, t.color) + "</w:p>";
    } else if (const auto* table = std::get_if<ExportBlockKind::Table>(&block)) {
      // Word joins two tables that follow each other directly, so an empty paragraph keeps them
      // apart.
      if (after_table) body += "<w:p/>";
      body += docx_table_xml(table->table);
    } else if (const auto* image = std::get_if<ExportBlockKind::Image>(&block)) {
      // The number is taken before the push, so the first picture is 1 and the entry at index i
      // has number i + 1.
      const std::size_t n = media.size() + 1;
      std::string file_name = "image" + std::to_string(n) + "." + image->image->format;
      body += picture_xml(*image->image, n, file_name, text_width);
      media.push_back({std::move(file_name), image->image});
    } else {
      body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    }
    after_table = is_table;
  }
  // Word expects a paragraph after a table that ends the body.
  if (after_table) body += "<w:p/>";
  return body;
}

// The section properties must be the last child of the body; there they apply to the whole
// document.
std::string document_xml(const std::string& body, const PageSetup& setup) {
  const std::string side = std::to_string(setup.side_margin);
  const std::string end = std::to_string(setup.end_margin);
  const std::string header = std::to_string(setup.header);
  return std::string(kDecl) + "<w:document xmlns:w=\"" + std::string(kWordNs) + "\" xmlns:r=\"" +
         std::string(kOfficeRelationshipsNs) + "\" xmlns:wp=\"" + std::string(kDrawingNs) + "\"><w:body>" + body +
         "<w:sectPr><w:pgSz w:w=\"" + std::to_string(setup.width) + "\" w:h=\"" + std::to_string(setup.height) +
         "\"/><w:pgMar w:top=\"" + end + "\" w:right=\"" + side + "\" w:bottom=\"" + end + "\" w:left=\"" + side +
         "\" w:header=\"" + header + "\" w:footer=\"" + header + "\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
}

// Each part needs a content type, by extension or by name. The png and jpg defaults cover both
// values an image's `format` may have; a further format would need its own line here.
std::string content_types_xml() {
  return std::string(kDecl) + "<Types xmlns=\"" + std::string(kContentTypesNs) + "\">" +
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>"
         "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "</Types>";
}

// Targets here are relative to the package root, whereas those of document_rels_xml are relative
// to the `word` folder.
std::string package_rels_xml() {
  return std::string(kDecl) + "<Relationships xmlns=\"" + std::string(kRelationshipsNs) + "\">" +
         "<Relationship Id=\"rId1\" Type=\"" + std::string(kDocumentType) + "\" Target=\"word/document.xml\"/>" +
         "<Relationship Id=\"rId2\" Type=\"" + std::string(kCoreType) + "\" Target=\"docProps/core.xml\"/>" +
         "</Relationships>";
}

std::string core_xml(std::string_view title) {
  return std::string(kDecl) + "<cp:coreProperties xmlns:cp=\"" + std::string(kCorePropertiesNs) + "\" xmlns:dc=\"" +
         std::string(kDublinCoreNs) + "\"><dc:title>" + escape_xml(title) + "</dc:title></cp:coreProperties>";
}

// The two heading ids are the ones body_xml refers to. The styles set no font size since each run
// carries its own, but they do set bold, so a heading shows bold even when its run is not. Outline
// levels count from 0, one below the heading number.
std::string styles_xml() {
  return std::string(kDecl) + "<w:styles xmlns:w=\"" + std::string(kWordNs) + "\">" +
         "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
         "<w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:style>"
         "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
         "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing w:before=\"240\"/>"
         "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
         "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/>"
         "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:keepNext/><w:spacing w:before=\"200\"/>"
         "<w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
         "</w:styles>";
}

// Ids are rebuilt from the position in `media`, so the list must not be sorted or thinned after
// body_xml has filled it.
std::string document_rels_xml(const std::vector<DocxMedia>& media) {
  std::string out = std::string(kDecl) + "<Relationships xmlns=\"" + std::string(kRelationshipsNs) + "\">" +
                    "<Relationship Id=\"rIdStyles\" Type=\"" + std::string(kStylesType) + "\" Target=\"styles.xml\"/>";
  for (std::size_t i = 0; i < media.size(); ++i) {
    out += "<Relationship Id=\"rIdImg" + std::to_string(i + 1) + "\" Type=\"" + std::string(kImageType) +
           "\" Target=\"media/" + media[i].file_name + "\"/>";
  }
  return out + "</Relationships>";
}

// The result is a view and owns nothing. Passing a temporary string works only within the full
// expression that makes it, as in the calls of export_docx; a span kept in a variable would
// dangle.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return base::byte_view(text);
}

}  // namespace

// The format prescribes the order of the properties: bold, italic, colour, size.
std::string docx_run_xml(std::string_view text, double font_size, bool bold, bool italic, const Rgb& color) {
  std::string properties;
  if (bold) properties += "<w:b/>";
  if (italic) properties += "<w:i/>";
  // The comparison is made on the final bytes, and black is left out as the default.
  if (const auto bytes = rgb8(color); bytes != std::array<std::uint8_t, 3>{0, 0, 0}) {
    properties += "<w:color w:val=\"" + hex_color(bytes) + "\"/>";
  }
  // Sizes are in half points, so 10.5 points is written as 21. The bounds stand for 1 and 1638
  // points, and a non-finite size becomes 12 points.
  const std::int64_t half_points =
      std::isfinite(font_size) ? std::clamp<std::int64_t>(round_saturated(2 * font_size), 2, 3276) : 24;
  properties += "<w:sz w:val=\"" + std::to_string(half_points) + "\"/>";
  // Without `preserve`, blanks at the ends of the text could be dropped.
  return "<w:r><w:rPr>" + properties + "</w:rPr><w:t xml:space=\"preserve\">" + escape_xml(text) + "</w:t></w:r>";
}

// Prints the grid from the column starts, then each row filled up to the full number of columns.
std::string docx_table_xml(const ExportTable& table) {
  std::vector<double> edges = table.columns;
  // With the table's right edge added, each column's width is the distance to the next edge; a
  // table without columns gets n = 0 and an empty grid.
  edges.push_back(table.x1);
  const std::size_t n = edges.size() >= 2 ? edges.size() - 1 : 0;
  std::vector<std::int64_t> widths;
  for (std::size_t k = 0; k < n; ++k) {
    const double distance = edges[k + 1] - edges[k];
    // Narrow, inverted and NaN distances all become 20 points. Columns starting at 72 and 200 with
    // `x1` at 210 get 2560 and 400 twips.
    const double points = std::isnan(distance) ? 20.0 : std::max(distance, 20.0);
    widths.push_back(std::min<std::int64_t>(round_saturated(points * 20), kLargestPageSide));
  }
  std::string out = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
  for (const std::string_view side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
    // Border sizes are in eighths of a point, so 4 is a half-point line.
    out += "<w:" + std::string(side) + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"999999\"/>";
  }
  out += "</w:tblBorders></w:tblPr><w:tblGrid>";
  for (const std::int64_t width : widths) out += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
  out += "</w:tblGrid>";
  for (const auto& row : table.rows) {
    out += "<w:tr>";
    std::size_t covered = 0;
    for (const ExportCell& cell : row) {
      std::int64_t width = 0;
      // A cell is as wide as the columns it spans. The bound n keeps a span that reaches past the
      // last column from reading beyond `widths`.
      for (std::size_t k = covered; k < std::min<std::size_t>(covered + cell.colspan, n); ++k) width += widths[k];
      covered += cell.colspan;
      out += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(width) + "\" w:type=\"dxa\"/>";
      if (cell.colspan >= 2) out += "<w:gridSpan w:val=\"" + std::to_string(cell.colspan) + "\"/>";
      out += "</w:tcPr><w:p>" + docx_run_xml(cell.text, cell.font_size, cell.bold, cell.italic, cell.color) +
             "</w:p></w:tc>";
    }
    // Short rows get empty cells: with three columns and one cell of colspan 2, one is added. Each
    // holds a paragraph because the format requires one in every cell.
    for (; covered < n; ++covered) out += "<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p/></w:tc>";
    out += "</w:tr>";
  }
  return out + "</w:tbl>";
}

std::vector<std::uint8_t> export_docx(std::span<const ExportPage> pages, std::string_view title) {
  const PageSetup setup = page_setup(pages);
  std::vector<DocxMedia> media;
  // This call must come before document_rels_xml and the media loop, which both read the list it
  // fills.
  const std::string document = document_xml(body_xml(pages, setup.text_width, media), setup);
  ZipWriter zip;
  zip.add_zip_entry("[Content_Types].xml", bytes_of(content_types_xml()), true);
  zip.add_zip_entry("_rels/.rels", bytes_of(package_rels_xml()), true);
  zip.add_zip_entry("docProps/core.xml", bytes_of(core_xml(title)), true);
  zip.add_zip_entry("word/document.xml", bytes_of(document), true);
  zip.add_zip_entry("word/styles.xml", bytes_of(styles_xml()), true);
  zip.add_zip_entry("word/_rels/document.xml.rels", bytes_of(document_rels_xml(media)), true);
  // PNG and JPEG data is already compressed, so it is stored as it is.
  for (const DocxMedia& entry : media) zip.add_zip_entry("word/media/" + entry.file_name, entry.image->data, false);
  return std::move(zip).write_zip_directory();
}

}  // namespace quirelet::export_
