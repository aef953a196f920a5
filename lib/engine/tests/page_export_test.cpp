// Page text and page images of a render document: the pages that do not exist, the resolution
// limits, the formats and the white space each page's text loses.
#include "quirelet/engine/page_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// Codes 1 and 2 read as an ideographic and a no-break space, printable ASCII as itself.
constexpr std::string_view kToUnicode =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Spaces def\n"
    "1 begincodespacerange <00> <FF> endcodespacerange\n"
    "2 beginbfchar <01> <3000> <02> <00A0> endbfchar\n"
    "1 beginbfrange <20> <7E> <0020> endbfrange\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end\n";

// Two pages of one inch square: "Alpha" followed by an ideographic and a no-break space, and
// "Beta" followed by plain spaces.
std::string two_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << /Font << /F1 7 0 R >> >> ";
  pdf.add(page + "/Contents 5 0 R >>");
  pdf.add(page + "/Contents 6 0 R >>");
  pdf.add_stream("", "BT /F1 10 Tf 8 30 Td (Alpha\\001\\002) Tj ET\n");
  pdf.add_stream("", "BT /F1 10 Tf 8 30 Td (Beta   ) Tj ET\n");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R >>");
  pdf.add_stream("", kToUnicode);
  return pdf.build("/Root 1 0 R");
}

PageExportSource open_source(const std::string& file, std::uint64_t page_count) {
  base::SharedBytes bytes(std::vector<std::uint8_t>(file.begin(), file.end()));
  return {render::RenderDocument::open(std::move(bytes), {}), page_count};
}

// The width of a PNG from its header.
std::uint32_t png_width(const std::vector<std::uint8_t>& file) {
  if (file.size() < 24) return 0;
  return (std::uint32_t{file[16]} << 24) | (std::uint32_t{file[17]} << 16) | (std::uint32_t{file[18]} << 8) | file[19];
}

TEST(PageExport, TextDropsUnicodeWhiteSpaceAtEachPageEnd) {
  PageExportSource source = open_source(two_pages(), 2);
  const auto raw = export_page_text(source, 0);
  ASSERT_TRUE(raw.has_value()) << raw.error();
  // The page's own text keeps what it ends with; only the joined text loses it.
  ASSERT_TRUE(raw->ends_with("\u3000\u00A0")) << *raw;
  const std::vector<std::uint64_t> pages = {1, 0};
  EXPECT_EQ(export_pages_text(source, pages), "Beta\n\fAlpha\n");
  EXPECT_EQ(export_pages_text(source, {}), "");
}

TEST(PageExport, PagesThatCannotBeReadNameThemselvesFromOne) {
  PageExportSource source = open_source(two_pages(), 2);
  const std::vector<std::uint64_t> past_the_end = {0, 2};
  EXPECT_EQ(export_pages_text(source, past_the_end), std::unexpected("page 3 does not exist"));
  EXPECT_EQ(export_page_as_image(source, 2, 72, PageImageFormat::Png, 90), std::unexpected("page 3 does not exist"));

  PageExportSource unreadable = open_source("not a PDF file", 1);
  EXPECT_EQ(export_page_text(unreadable, 0), std::unexpected("page 1: the document could not be parsed"));
  EXPECT_EQ(export_page_as_image(unreadable, 0, 72, PageImageFormat::Png, 90),
            std::unexpected("page 1: the document could not be parsed"));
}

TEST(PageExport, ImagesAreDrawnBetween18And1200DotsPerInch) {
  PageExportSource source = open_source(two_pages(), 2);
  const struct {
    double dpi;
    std::uint32_t width;  // of the one-inch page
  } cases[] = {{5, 18},
               {18, 18},
               {36, 36},
               {1200, 1200},
               {4800, 1200},
               {std::nan(""), 18},
               {std::numeric_limits<double>::infinity(), 1200}};
  for (const auto& [dpi, width] : cases) {
    const auto file = export_page_as_image(source, 1, dpi, PageImageFormat::Png, 90);
    ASSERT_TRUE(file.has_value()) << dpi << ": " << file.error();
    EXPECT_EQ(png_width(*file), width) << dpi;
  }
}

TEST(PageExport, EveryFormatValueChoosesAnEncoder) {
  PageExportSource source = open_source(two_pages(), 2);
  const struct {
    std::uint8_t value;
    std::vector<std::uint8_t> magic;
  } cases[] = {{0, {0x89, 'P', 'N', 'G'}}, {1, {0xFF, 0xD8, 0xFF}}, {2, {'I', 'I', 42, 0}}, {200, {'I', 'I', 42, 0}}};
  for (const auto& [value, magic] : cases) {
    const auto file = export_page_as_image(source, 0, 36, static_cast<PageImageFormat>(value), 50);
    ASSERT_TRUE(file.has_value()) << int{value} << ": " << file.error();
    ASSERT_GE(file->size(), magic.size());
    EXPECT_TRUE(std::equal(magic.begin(), magic.end(), file->begin())) << int{value};
  }
}

}  // namespace
}  // namespace quirelet::engine
