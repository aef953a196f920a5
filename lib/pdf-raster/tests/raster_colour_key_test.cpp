// Colour keys of 16-bit images compare each whole sample, low byte too, with the key's ranges:
// one row of five pixels over a red square, each hidden (red) or shown (its grey or colour).
// pdftoppm and mutool judge where they agree with each other; both narrow 16-bit samples to a
// byte before comparing (in different ways), so they part on most of the pixels whose low byte
// decides.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

constexpr int kPixels = 5;

struct KeyCase {
  const char* name;
  const char* space;
  std::vector<std::uint16_t> samples;  // kPixels pixels of the space's components
  const char* ranges;
  std::array<bool, kPixels> hidden;
};

std::string page_with(const KeyCase& c) {
  std::string data;
  for (const std::uint16_t v : c.samples) {
    data += static_cast<char>(v >> 8);
    data += static_cast<char>(v & 0xFF);
  }
  TestPage page;
  page.content = "1 0 0 rg 0 0 50 50 re f q 50 0 0 50 0 0 cm /Im0 Do Q";
  page.resources = "/XObject << /Im0 5 0 R >>";
  page.objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(kPixels) +
                         " /Height 1 /BitsPerComponent 16 /ColorSpace " + c.space + " /Mask [" + c.ranges +
                         "] /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
  return build_pdf(page);
}

// Whether each pixel's centre shows red, in RGB rows of `width` pixels.
std::array<bool, kPixels> red_pixels(const std::uint8_t* rgb, std::size_t step, std::uint32_t width) {
  std::array<bool, kPixels> out{};
  for (int i = 0; i < kPixels; ++i) {
    const std::uint8_t* p = rgb + (std::size_t{25} * width + 5 + 10 * i) * step;
    out[i] = p[0] == 255 && p[1] == 0 && p[2] == 0;
  }
  return out;
}

// The page drawn by pdftoppm or mutool, as the red pixels; none when the tool is missing or fails.
std::optional<std::array<bool, kPixels>> peer_red_pixels(const std::string& tool, const std::string& file) {
  const auto rgb = peer_rgb(tool, file);
  if (!rgb) return std::nullopt;
  return red_pixels(rgb->data(), 3, kSide);
}

TEST(RasterColourKeys, SixteenBitKeysCompareWholeSamples) {
  const std::vector<KeyCase> cases = {
      {"one value, the low byte decides",
       "/DeviceGray",
       {0x1200, 0x12FF, 0x1234, 0x1235, 0x0034},
       "4660 4660",
       {false, false, true, false, false}},
      {"a range within one high byte",
       "/DeviceGray",
       {0x1200, 0x12FF, 0x1234, 0x12F2, 0x1300},
       "4850 4863",
       {false, true, false, true, false}},
      {"a range below 256",
       "/DeviceGray",
       {0x0012, 0x00FF, 0x0100, 0x8000, 0x0000},
       "0 255",
       {true, true, false, false, true}},
      {"every component in its range",
       "/DeviceRGB",
       {0x1234, 1, 0xFFFF, 0x1234, 2, 0xFFFF, 0x1235, 0, 0xFFFF, 0x1234, 0, 0xFFFE, 0x1234, 0, 0xFFFF},
       "4660 4660 0 1 65535 65535",
       {true, false, false, false, true}},
  };
  int judged = 0;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = page_with(c);
    const Rendered ours = render_document(file);
    ASSERT_EQ(ours.width, 50U);
    const auto hidden = red_pixels(ours.pixels.data(), 4, ours.width);
    EXPECT_EQ(hidden, c.hidden);
    const auto poppler = peer_red_pixels("pdftoppm", file);
    const auto mupdf = peer_red_pixels("mutool", file);
    if (!poppler || !mupdf) continue;
    for (int i = 0; i < kPixels; ++i) {
      if ((*poppler)[i] != (*mupdf)[i]) continue;
      ++judged;
      EXPECT_EQ(hidden[i], (*poppler)[i]) << "pixel " << i << ", on which pdftoppm and mutool agree";
    }
  }
  // Without the peers there is nothing to judge by; with them, some pixels are theirs to judge.
  if (std::filesystem::exists("/usr/bin/pdftoppm") && std::filesystem::exists("/usr/bin/mutool")) {
    EXPECT_GT(judged, 0);
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
