// Mesh shadings of every type, with and without a function, drawn through the page entry: the
// pixels are held to the ones the earlier hash-map store of interpolated colours drew, so a
// change of how the covered pixels are kept cannot move a single byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/testing/bit_writer.hpp"
#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

// Bytes as hex digits, for an ASCIIHexDecode stream.
std::string hex_of(const testing::BitWriter& writer) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t b : writer.bytes()) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out + ">";
}

std::string mesh_stream(const std::string& entries, const testing::BitWriter& data) {
  const std::string hex = hex_of(data);
  return "<< " + entries + " /Filter /ASCIIHexDecode /Length " + std::to_string(hex.size()) + " >>\nstream\n" + hex +
         "\nendstream";
}

// Colour fields of one vertex or corner: three components, or one parametric value.
void color(testing::BitWriter& w, bool function, std::uint32_t seed) {
  if (function) {
    w.put(seed * 37 % 256, 8);
    return;
  }
  for (std::uint32_t c = 0; c < 3; ++c) w.put((seed * 71 + c * 97) % 256, 8);
}

constexpr const char* kFunction = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.5 0] /C1 [0 0.2 1] /N 1.7 >>";

std::string keys(int type, bool function, const char* extra) {
  return "/ShadingType " + std::to_string(type) + " /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 " +
         extra + (function ? std::string(" /Decode [0 50 0 50 0 1] ") + kFunction : " /Decode [0 50 0 50 0 1 0 1 0 1]");
}

std::string free_form(bool function) {
  testing::BitWriter w;
  const std::uint32_t points[][3] = {{0, 5, 10},    {0, 240, 30}, {0, 60, 250}, {1, 250, 220},
                                     {2, 120, 120}, {0, 20, 200}, {0, 200, 10}, {0, 230, 240}};
  std::uint32_t seed = 1;
  for (const auto& p : points) {
    w.put(p[0], 8).put(p[1], 8).put(p[2], 8);
    color(w, function, seed++);
    w.align();
  }
  return mesh_stream(keys(4, function, "/BitsPerFlag 8"), w);
}

std::string lattice(bool function) {
  testing::BitWriter w;
  std::uint32_t seed = 3;
  for (std::uint32_t row = 0; row < 4; ++row)
    for (std::uint32_t i = 0; i < 3; ++i) {
      w.put(10 + i * 110 + row * 7, 8).put(5 + row * 80, 8);
      color(w, function, seed++);
      w.align();
    }
  return mesh_stream(keys(5, function, "/VerticesPerRow 3"), w);
}

// Two patches, the second sharing an edge with the first (flag 1 for a Coons patch).
std::string patches(int type, bool function) {
  testing::BitWriter w;
  const std::size_t points = type == 6 ? 12 : 16;
  std::uint32_t seed = 5;
  for (std::uint32_t patch = 0; patch < 2; ++patch) {
    w.put(patch == 0 ? 0 : 1, 8);
    const std::size_t own = patch == 0 ? points : points - 4;
    for (std::size_t k = 0; k < own; ++k) w.put((k * 53 + patch * 19) % 256, 8).put((k * 29 + 40) % 256, 8);
    for (std::size_t c = patch == 0 ? 0 : 2; c < 4; ++c) color(w, function, seed++);
  }
  return mesh_stream(keys(type, function, "/BitsPerFlag 8"), w);
}

// FNV-1a of the page's bytes.
std::uint64_t hash_of(const std::vector<std::uint8_t>& pixels) {
  std::uint64_t h = 1469598103934665603ULL;
  for (const std::uint8_t b : pixels) h = (h ^ b) * 1099511628211ULL;
  return h;
}

struct MeshCase {
  const char* name;
  std::string shading;
  std::uint64_t hash;
};

void PrintTo(const MeshCase& c, std::ostream* out) {
  *out << c.name;
}

class MeshPage : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshPage, DrawsTheBytesItAlwaysDrew) {
  const MeshCase& c = GetParam();
  RasterSettings raster;
  raster.scale_x = raster.scale_y = 3;
  const Rendered image = render_document(
      build_pdf({.content = "/Sh0 sh", .resources = "/Shading << /Sh0 5 0 R >>", .objects = {c.shading}}), raster);
  ASSERT_EQ(image.width, 150U);
  std::size_t painted = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    painted += image.pixels[i] != 255 || image.pixels[i + 1] != 255 || image.pixels[i + 2] != 255 ? 1 : 0;
  EXPECT_GT(painted, image.pixels.size() / 4 / 10) << "the mesh covers a good part of the page";
  EXPECT_EQ(hash_of(image.pixels), c.hash) << std::hex << hash_of(image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Types, MeshPage,
                         ::testing::Values(MeshCase{"free form", free_form(false), 0xd02a6c5a31a306f8ULL},
                                           MeshCase{"free form with function", free_form(true), 0xdc6ad5b382ef7a57ULL},
                                           MeshCase{"lattice", lattice(false), 0xc6ffef0d17a98c76ULL},
                                           MeshCase{"lattice with function", lattice(true), 0x5c21736032da9197ULL},
                                           MeshCase{"coons", patches(6, false), 0x3160dd90cf86389fULL},
                                           MeshCase{"coons with function", patches(6, true), 0x75942595f9aaf8a8ULL},
                                           MeshCase{"tensor", patches(7, false), 0x433d8a5abc1b32e7ULL},
                                           MeshCase{"tensor with function", patches(7, true), 0xbef3384838856e8cULL}));

// The same patches over a page drawn 2,000 pixels square: the shading's image, larger than the
// page on small scales, is made over memory of its own rather than by Cairo, and must come out
// as the bytes Cairo's own image gave.
TEST(MeshPageLarge, DrawsTheBytesItAlwaysDrew) {
  for (const auto& [type, hash] : {std::pair{6, 0x4199478a19b4d675ULL}, std::pair{7, 0xbed35cf953e9b892ULL}}) {
    RasterSettings raster;
    raster.scale_x = raster.scale_y = 40;
    const Rendered image = render_document(
        build_pdf({.content = "/Sh0 sh", .resources = "/Shading << /Sh0 5 0 R >>", .objects = {patches(type, false)}}),
        raster);
    ASSERT_EQ(image.width, 2000U);
    EXPECT_EQ(hash_of(image.pixels), hash) << type << ": " << std::hex << hash_of(image.pixels);
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
