// Shadings sampled and painted a band of rows at a time against the same pages drawn with the
// whole image at once: every byte must match, whatever the band height, the kind of shading,
// the way it is drawn (sh, a fill, a stroke, text, through a clip, a BBox, a tiling cell) and
// what it is composited through (opacity, a blend mode, a soft mask, a group).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "raster_fixture.hpp"

namespace quirelet::pdf_raster {
namespace {

using test::TestPage;

// The first pixel where two renderings differ, as text; empty when they are the same.
std::string first_difference(const test::Rendered& whole, const test::Rendered& banded) {
  if (banded.pixels.size() != whole.pixels.size()) return "another size";
  for (std::size_t k = 0; k < whole.pixels.size(); k += 4) {
    if (std::equal(whole.pixels.begin() + std::ptrdiff_t(k), whole.pixels.begin() + std::ptrdiff_t(k + 4),
                   banded.pixels.begin() + std::ptrdiff_t(k)))
      continue;
    std::string text = "pixel " + std::to_string(k / 4 % whole.width) + ", " + std::to_string(k / 4 / whole.width);
    for (const auto* side : {&banded, &whole}) {
      text += side == &banded ? " is" : ", not";
      for (std::size_t c = 0; c < 4; ++c) text += " " + std::to_string(side->pixels[k + c]);
    }
    return text;
  }
  return {};
}

// The bytes as hexadecimal digits, for an ASCIIHex stream.
std::string hex(std::initializer_list<int> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const int b : bytes) {
    out += kDigits[(b >> 4) & 15];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out + ">";
}

std::string mesh_stream(const std::string& entries, const std::string& data) {
  return "<< " + entries +
         " /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
         "/Decode [0 50 0 50 0 1 0 1 0 1] /Filter /ASCIIHexDecode /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

struct ShadingKind {
  const char* name;
  std::string body;  // the shading object, its dictionary left open for a BBox
};

std::vector<ShadingKind> shading_kinds() {
  const std::string ramp = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.1 0] /C1 [0 0.5 1] /N 1.7 >>";
  std::vector<ShadingKind> kinds;
  kinds.push_back(
      {"axial", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [3 7 44 41] " + ramp + " /Extend [true true]"});
  // Rows all alike, and rows each of one colour.
  kinds.push_back(
      {"level axial", "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [4 0 46 0] " + ramp + " /Extend [true true]"});
  kinds.push_back({"upright axial",
                   "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 3 0 47] " + ramp + " /Extend [true true]"});
  // Unextended: transparent around the circles, so some bands are opaque and others not.
  kinds.push_back({"radial", "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [20 25 2 30 24 17] " + ramp +
                                 " /Extend [false false]"});
  // A smooth calculator, drawn from its lattice, over part of the page only.
  kinds.push_back({"function",
                   "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [38 3 -2 41 6 4] "
                   "/Function 9 0 R"});
  kinds.push_back(
      {"triangles", mesh_stream("/ShadingType 4",
                                hex({0, 10,  5,   255, 0,   0, 0, 250, 40,  0, 255, 0,   0, 120, 250, 0,   0, 255,
                                     0, 240, 200, 255, 255, 0, 0, 0,   180, 0, 255, 255, 0, 60,  255, 255, 0, 255}))});
  kinds.push_back(
      {"coons", mesh_stream("/ShadingType 6",
                            hex({0,   20, 20,  0, 90, 40, 160, 20, 235, 90, 255, 160, 200, 235, 235, 255, 160, 200, 90,
                                 235, 20, 160, 0, 90, 40, 255, 0,  0,   0,  255, 0,   0,   0,   255, 255, 255, 0}))});
  kinds.push_back(
      {"tensor",
       mesh_stream("/ShadingType 7", hex({0,   20,  20,  0,  90,  40, 160, 20, 235, 90, 255, 160, 200, 235, 235,
                                          255, 160, 200, 90, 235, 20, 160, 0,  90,  40, 70,  200, 100, 80,  180,
                                          150, 60,  170, 0,  255, 0,  255, 0,  0,   0,  255, 0,   255, 255, 255}))});
  return kinds;
}

struct Drawing {
  const char* name;
  std::string content;
  bool bbox = false;  // the shading gets a BBox
};

std::vector<Drawing> drawings() {
  return {
      {"sh", "/Sh sh"},
      {"fill off the pixel grid", "/Pattern cs /P scn 3.3 4.7 40.15 37.9 re f"},
      {"even-odd curves", "/Pattern cs /P scn 5 5 m 60 10 -10 60 45 45 c 45 5 l 2 40 l h f*"},
      {"sh under a clip", "q 25 2.5 m 48.2 30 l 30 47.6 l 5 35 20 -5 1 20 c h W n /Sh sh Q"},
      {"stroke", "/Pattern CS /P SCN 4.3 w 0 j 10 M 5 5 m 45 21.7 l 8 44 l S"},
      {"opacity", "/A gs /Pattern cs /P scn 2.6 3.1 44 43.3 re f"},
      {"blend mode", "0 0.6 0.3 rg 0 20 50 12 re f /M gs /Pattern cs /P scn 1.5 0.5 47 48.3 re f"},
      {"soft mask", "/S gs /Pattern cs /P scn 0 0 50 50 re f"},
      {"group", "/A gs /G Do"},
      {"tiling cell", "/Pattern cs /T scn 0.7 0.2 49 49.5 re f"},
      {"bbox", "/Sh sh", true},
      {"text", "/Pattern cs /P scn BT /F1 34 Tf 1 14 Td (Wq) Tj ET"},
  };
}

struct BandCase {
  const ShadingKind* kind;
  const Drawing* drawing;
};

void PrintTo(const BandCase& c, std::ostream* out) {
  *out << c.kind->name << ", " << c.drawing->name;
}

std::vector<BandCase> band_cases() {
  static const std::vector<ShadingKind> kinds = shading_kinds();
  static const std::vector<Drawing> all = drawings();
  std::vector<BandCase> cases;
  for (const auto& kind : kinds)
    for (const auto& drawing : all) cases.push_back({&kind, &drawing});
  return cases;
}

TestPage band_page(const BandCase& c) {
  // A mesh stream's dictionary is closed already: its BBox goes in front of the stream.
  std::string shading = c.kind->body;
  const std::string bbox = c.drawing->bbox ? " /BBox [8.4 6.2 39.1 44.7]" : "";
  if (const auto open = shading.find(" >>\nstream"); open != std::string::npos) {
    shading.insert(open, bbox);
  } else {
    shading += bbox + " >>";
  }
  TestPage page;
  page.content = c.drawing->content;
  page.resources =
      "/Shading << /Sh 5 0 R >> /Pattern << /P 6 0 R /T 8 0 R >> /XObject << /G 7 0 R >> "
      "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
      "/ExtGState << /A << /ca 0.6 /CA 0.6 >> /M << /BM /Multiply >> "
      "/S << /SMask << /S /Luminosity /G 10 0 R >> >> >>";
  const std::string group_content = "/Pattern cs /P scn 4.2 3.4 41 44.5 re f 0 0 1 rg 30 30 15 15 re f";
  const std::string cell_content = "/Sh sh";
  const std::string mask_content = "/Sh sh";
  page.objects = {
      shading,                                // 5
      "<< /PatternType 2 /Shading 5 0 R >>",  // 6
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /I true /K true >> "
      "/Resources << /Pattern << /P 6 0 R >> >> /Length " +
          std::to_string(group_content.size()) + " >>\nstream\n" + group_content + "\nendstream",  // 7
      "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 23 19] /XStep 23 /YStep 19 "
      "/Resources << /Shading << /Sh 5 0 R >> >> /Length " +
          std::to_string(cell_content.size()) + " >>\nstream\n" + cell_content + "\nendstream",  // 8
      "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 27 >>\nstream\n"
      "{ 2 copy mul exch dup mul }\nendstream",  // 9
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /CS /DeviceRGB >> "
      "/Resources << /Shading << /Sh 11 0 R >> >> /Length " +
          std::to_string(mask_content.size()) + " >>\nstream\n" + mask_content + "\nendstream",  // 10
      "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 50 50 0] /Function << /FunctionType 2 /Domain [0 1] "
      "/C0 [0.1] /C1 [1] /N 1 >> /Extend [true true] >>",  // 11
  };
  return page;
}

class ShadingBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(ShadingBands, BandsPaintWhatTheWholeImagePaints) {
  const std::string file = test::build_pdf(band_page(GetParam()));
  // A scale that puts the page's shapes off the pixel grid.
  RasterSettings raster;
  raster.scale_x = raster.scale_y = 2.37F;
  raster.shading_band_rows = -1;
  const test::Rendered whole = test::render_document(file, raster);
  ASSERT_FALSE(whole.pixels.empty());
  std::size_t shaded = 0;
  for (std::uint32_t y = 0; y < whole.height; ++y)
    for (std::uint32_t x = 0; x < whole.width; ++x) shaded += whole.at(x, y) != test::kWhite ? 1 : 0;
  EXPECT_GT(shaded, std::size_t{100}) << "the shading shows";
  // Bands of one and two rows put a band edge under every pixel row; 500 is one band larger
  // than the page.
  for (const int rows : {1, 2, 7, 500}) {
    raster.shading_band_rows = rows;
    EXPECT_EQ(first_difference(whole, test::render_document(file, raster)), "") << "bands of " << rows;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ShadingBands, ::testing::ValuesIn(band_cases()));

// Real pages with shadings filled and stroked over paths of every kind, drawn in bands of seven
// rows wherever a band can be drawn.
TEST(ShadingBands, CorpusPagesPaintWhatTheWholeImagesPaint) {
  QUIRELET_REQUIRE_CORPUS();
  for (const char* name : {"render/pdfjs_issue19360.pdf", "render/pdfjs_personwithdog.pdf",
                           "render/deb-tl-pictures_tikzfill.pdf", "render/pdfjs_issue12798_page1_reduced.pdf",
                           "render/deb-tl-latex-extra_bookcover-dice.pdf", "annots/pdfjs_comments.pdf"}) {
    std::ifstream in(*testing::corpus_dir() / name, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(file.empty()) << name;
    RasterSettings raster;
    raster.scale_x = raster.scale_y = 100.0F / 72.0F;
    raster.shading_band_rows = -1;
    const test::Rendered whole = test::render_document(file, raster);
    ASSERT_FALSE(whole.pixels.empty()) << name;
    raster.shading_band_rows = 7;
    EXPECT_EQ(first_difference(whole, test::render_document(file, raster)), "") << name;
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster
