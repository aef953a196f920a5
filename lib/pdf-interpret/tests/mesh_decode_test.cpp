/*
 * Checks how packed mesh shading data becomes triangles and patches, from single bit fields up to
 * whole meshes. The bit reader comes first, then the mapping of raw values through the Decode
 * ranges, and then the free-form, lattice, Coons and tensor decoders that rest on both. Inputs are
 * written with MeshBitWriter, mostly with coordinates that survive decoding unchanged, so that
 * expected points can be read off the test data. The decoders have two ways to yield nothing, an
 * empty list and no value at all, and the tests keep them apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh_bits.hpp"
#include "quirelet/pdf-interpret/shading.hpp"

namespace quirelet::pdf_interpret {
namespace {

using mesh_testing::MeshBitWriter;

// Identity-like ranges: 8-bit coordinates 0..255 map to 0..255, one colour component 0..1.
const std::vector<float> kDecode{0, 255, 0, 255, 0, 1};

TEST(MeshBitReader, ReadsEveryWidthFromAnyBitPosition) {
  struct Case {
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> widths;
    std::vector<std::optional<std::uint32_t>> expected;
  };
  // 0xA5 is 1010 0101, which splits into 1, 010 and 0101, or 1, 2 and 5. The 32-bit read after two
  // bits touches five bytes. Widths 0 and 33 are refused, and a refused or too long read consumes
  // nothing: after 5 bits of 0xAB, asking for 4 fails, but the remaining 3 bits still read as 011.
  const std::vector<Case> cases{
      {{0xA5}, {1, 3, 4}, {1, 2, 5}},
      {{0x12, 0x34, 0x56}, {4, 12, 8}, {0x1, 0x234, 0x56}},
      {{0xFF, 0x00, 0xFF, 0x00, 0x80}, {2, 32}, {3, 0xFC03FC02}},
      {{0xAB}, {0, 33, 8}, {std::nullopt, std::nullopt, 0xAB}},
      {{0xAB}, {5, 4, 3}, {0x15, std::nullopt, 0x3}},
      {{}, {1}, {std::nullopt}},
  };
  for (const Case& c : cases) {
    MeshBitReader reader(c.data);
    for (std::size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(reader.read(c.widths[i]), c.expected[i]) << i;
  }
}

// Every width from every bit offset, against the fields read one bit at a time, up to the last
// bit of the data and one past it.
TEST(MeshBitReader, AgreesWithBitByBitReadingAtEveryOffset) {
  std::vector<std::uint8_t> data(9);
  std::uint32_t seed = 0x9E3779B9U;
  // The byte is taken from the top of the seed because the low bits of such a generator repeat
  // after short periods. The unsigned multiplication wraps, so the data is the same on every run.
  for (auto& byte : data) byte = static_cast<std::uint8_t>((seed = seed * 1664525U + 1013904223U) >> 24);
  // Bit 0 is the most significant bit of the first byte, the same order that the reader uses.
  const auto bit_at = [&](std::uint64_t p) { return (data[p / 8] >> (7 - p % 8)) & 1U; };
  for (std::uint32_t offset = 0; offset < 8; ++offset) {
    for (std::uint32_t width = 1; width <= 32; ++width) {
      MeshBitReader reader(data);
      // A read of width 0 has no value, so offset 0 must skip this step.
      if (offset > 0) {
        ASSERT_TRUE(reader.read(offset).has_value());
      }
      // The bound lets exactly one read run past the 72 bits. With offset 0 and width 32, the
      // reads at 0 and 32 succeed and the one at 64 must give nothing, after which the loop
      // breaks.
      for (std::uint64_t at = offset; at + width <= 8 * data.size() + width; at += width) {
        std::optional<std::uint32_t> expected;
        if (at + width <= 8 * data.size()) {
          std::uint64_t value = 0;
          for (std::uint64_t p = at; p < at + width; ++p) value = (value << 1) | bit_at(p);
          expected = static_cast<std::uint32_t>(value);
        }
        ASSERT_EQ(reader.read(width), expected) << "offset " << offset << " width " << width << " at " << at;
        if (!expected) break;
      }
    }
  }
}

TEST(MeshFields, MapRawValuesThroughDecode) {
  // The ranges are x, y and then one pair per colour component, which gives two components here.
  // With 4-bit coordinates, 15 maps to 1 and 0 maps to 10; with 8-bit colours, 255 maps to 1 and
  // 51 maps to 51 / 255 * 100 = 20.
  const std::vector<float> decode{-1, 1, 10, 20, 0, 1, 0, 100};
  const auto params = MeshDecodeParams::make(decode, 4, 8);
  ASSERT_TRUE(params.has_value());
  MeshBitWriter writer;
  writer.put(15, 4).put(0, 4).put(255, 8).put(51, 8);
  MeshBitReader reader(writer.bytes());
  const auto point = read_mesh_point(reader, *params);
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(*point, (Point{1, 10}));
  const auto color = read_mesh_color(reader, *params, false);
  ASSERT_TRUE(color.has_value());
  ASSERT_EQ(color->size(), 2U);
  EXPECT_FLOAT_EQ((*color)[0], 1.0F);
  EXPECT_FLOAT_EQ((*color)[1], 20.0F);
  // Three numbers leave the y range incomplete, so no parameters are made.
  EXPECT_FALSE(MeshDecodeParams::make(std::vector<float>{0, 1, 0}, 8, 8).has_value());
}

// Zero in `triangles` expects a decoder result that holds an empty list, while an empty optional
// expects no result at all.
struct FreeFormCase {
  const char* name;
  std::vector<std::uint8_t> data;
  std::uint8_t bits_per_flag = 8;
  std::uint8_t bits_per_coordinate = 8;
  bool has_function = false;
  std::vector<float> decode = kDecode;
  std::optional<std::size_t> triangles;  // none: invalid
};

// Every vertex is {flag, x, y} with the single colour value 128, and takes 4 bytes when flags have
// 8 bits.
std::vector<std::uint8_t> tri(std::initializer_list<std::array<std::uint32_t, 3>> vertices, unsigned flag_bits = 8) {
  MeshBitWriter writer;
  for (const auto& v : vertices) writer.vertex(flag_bits, v[0], v[1], v[2], {128});
  return writer.bytes();
}

TEST(FreeFormMesh, FollowsFlagsAndEndsOnShortData) {
  std::vector<std::uint8_t> truncated = tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, {1, 10, 10}});
  truncated.pop_back();  // the last vertex loses its colour
  std::vector<std::uint8_t> after_flag0 = tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, {0, 20, 20}});
  // Flags 1 and 2 each add one triangle from a single vertex, and a flag of 5 repeats the last
  // triangle, but none of them can come first. Flag 0 starts a new triangle and needs two more
  // vertices, so data that ends there voids the whole mesh, whereas a cut vertex after a complete
  // triangle merely ends it. Bad coordinate widths and a missing function range give an empty
  // list; a Decode array too short for x and y gives none.
  const std::vector<FreeFormCase> cases{
      {"one triangle", tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}), 8, 8, false, kDecode, 1},
      {"strip and fan", tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, {1, 10, 10}, {2, 20, 20}}), 8, 8, false, kDecode, 3},
      {"first flag 1", tri({{1, 0, 0}, {0, 10, 0}, {0, 0, 10}}), 8, 8, false, kDecode, std::nullopt},
      {"short vertex after triangle", truncated, 8, 8, false, kDecode, 1},
      {"ends after flag 0 vertex", after_flag0, 8, 8, false, kDecode, std::nullopt},
      {"flag 5 repeats", tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, {5, 90, 90}}), 8, 8, false, kDecode, 2},
      {"flag 5 first", tri({{5, 0, 0}}), 8, 8, false, kDecode, std::nullopt},
      {"two-bit flags", tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}, {1, 10, 10}}, 2), 2, 8, false, kDecode, 2},
      {"function needs two ranges",
       tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}),
       8,
       8,
       true,
       {0, 255, 0, 255},
       std::size_t{0}},
      {"coordinate bits 33", tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}), 8, 33, false, kDecode, std::size_t{0}},
      {"coordinate bits 0", tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}), 8, 0, false, kDecode, std::size_t{0}},
      {"short decode", tri({{0, 0, 0}, {0, 10, 0}, {0, 0, 10}}), 8, 8, false, {0, 255, 0}, std::nullopt},
  };
  for (const FreeFormCase& c : cases) {
    const auto triangles =
        decode_free_form_triangles(c.data, c.bits_per_flag, c.bits_per_coordinate, 8, c.has_function, c.decode);
    ASSERT_EQ(triangles.has_value(), c.triangles.has_value()) << c.name;
    if (triangles) {
      EXPECT_EQ(triangles->size(), *c.triangles) << c.name;
    }
  }
}

TEST(FreeFormMesh, BuildsOnCoincidentVerticesAndKeepsFlags) {
  // Decode maps 0..255 to 0..0.255 so that one step is 0.001.
  const std::vector<float> fine{0, 0.255F, 0, 0.255F, 0, 1};
  // The first triangle is (0, 0), (0.003, 0.003), (0.2, 0). Its first two points are so close that
  // it is left out, yet the vertex with flag 1 still builds on its second and third. The one
  // triangle returned therefore starts at 0.003 and ends at (0.2, 0.2).
  const std::vector<std::uint8_t> data = tri({{0, 0, 0}, {0, 3, 3}, {0, 200, 0}, {1, 200, 200}}, 2);
  const auto triangles = decode_free_form_triangles(data, 2, 8, 8, false, fine);
  ASSERT_TRUE(triangles.has_value());
  ASSERT_EQ(triangles->size(), 1U);
  const ShadingTriangle& t = triangles->front();
  EXPECT_EQ(t.a.flag, 0U);
  EXPECT_EQ(t.c.flag, 1U);
  EXPECT_NEAR(t.a.point.x, 0.003, 1e-6);
  EXPECT_NEAR(t.c.point.y, 0.2, 1e-6);
  ASSERT_EQ(t.c.color.size(), 1U);
  EXPECT_NEAR(t.c.color[0], 128.0F / 255.0F, 1e-6);
  // Without a function and with four Decode numbers, vertices carry no colour.
  MeshBitWriter plain;
  plain.vertex(8, 0, 0, 0).vertex(8, 0, 10, 0).vertex(8, 0, 0, 10);
  const auto colourless = decode_free_form_triangles(plain.bytes(), 8, 8, 8, false, std::vector<float>{0, 255, 0, 255});
  ASSERT_TRUE(colourless.has_value());
  ASSERT_EQ(colourless->size(), 1U);
  EXPECT_EQ(colourless->front().a.color.size(), 0U);
}

TEST(LatticeMesh, PairsCompleteRows) {
  // A lattice vertex has no flag, so it takes 3 bytes: x, y and one colour. Cutting the last byte
  // spoils the last vertex and with it the whole last row.
  const auto grid = [](std::size_t rows, std::size_t per_row, bool cut) {
    MeshBitWriter writer;
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t i = 0; i < per_row; ++i)
        writer.vertex(0, 0, static_cast<std::uint32_t>(i * 10), static_cast<std::uint32_t>(r * 10), {0});
    std::vector<std::uint8_t> bytes = writer.bytes();
    if (cut) bytes.pop_back();
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::uint32_t per_row;
    std::optional<std::size_t> triangles;
  };
  // Each pair of neighbouring rows gives 2 * (per_row - 1) triangles: 3 rows of 4 make 2 * 2 * 3 =
  // 12, and losing the third row leaves 6. A row length equal to the cap is accepted but has no
  // room for a second row, while one more is refused outright.
  const std::vector<Case> cases{
      {"3 rows of 4", grid(3, 4, false), 4, 12},
      {"partial third row", grid(3, 4, true), 4, 6},
      {"one row", grid(1, 4, false), 4, 0},
      {"per row 1", grid(3, 4, false), 1, std::nullopt},
      {"per row too big", grid(3, 4, false), kMaxLatticeVertices + 1, std::nullopt},
      // Data for two full rows, but a second row would pass the vertex cap.
      {"second row past the cap", std::vector<std::uint8_t>(6 * std::size_t{kMaxLatticeVertices}), kMaxLatticeVertices,
       std::size_t{0}},
  };
  for (const Case& c : cases) {
    const auto triangles = decode_lattice_triangles(c.data, 8, 8, false, c.per_row, kDecode);
    ASSERT_EQ(triangles.has_value(), c.triangles.has_value()) << c.name;
    if (triangles) {
      EXPECT_EQ(triangles->size(), *c.triangles) << c.name;
    }
  }
  const auto triangles = decode_lattice_triangles(grid(2, 2, false), 8, 8, false, 2, kDecode);
  ASSERT_TRUE(triangles.has_value());
  ASSERT_EQ(triangles->size(), 2U);
  // (V00, V10, V01) then (V11, V10, V01).
  EXPECT_EQ((*triangles)[0].b.point, (Point{0, 10}));
  // With V01 at (10, 0) and V11 at (10, 10), the second triangle starts at the corner opposite V00
  // and ends at V01.
  EXPECT_EQ((*triangles)[1].a.point, (Point{10, 10}));
  EXPECT_EQ((*triangles)[1].c.point, (Point{10, 0}));
}

// Patch data: a flag, then `points` 8-bit coordinate pairs numbered from `first`, then `colors`
// one-component colours; nothing is aligned.
void patch(MeshBitWriter& writer, std::uint32_t flag, std::size_t points, std::size_t colors, std::uint32_t first) {
  writer.put(flag, 4);
  for (std::size_t i = 0; i < points; ++i) writer.put(first + static_cast<std::uint32_t>(i), 8).put(0, 8);
  for (std::size_t i = 0; i < colors; ++i) writer.put(static_cast<std::uint32_t>(i) * 10, 8);
}

TEST(PatchMesh, SharesEdgesAndStopsAsFlagsSay) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::optional<std::size_t> patches;
  };
  MeshBitWriter two_then_4;
  patch(two_then_4, 0, 12, 4, 0);
  // A patch with flag 1 to 3 shares an edge, so it stores only 8 new points and 2 new colours.
  patch(two_then_4, 3, 8, 2, 100);
  patch(two_then_4, 4, 12, 4, 0);
  MeshBitWriter first_2;
  patch(first_2, 2, 8, 2, 0);
  MeshBitWriter cut;
  patch(cut, 0, 12, 4, 0);
  // Data that breaks off inside a patch voids the complete patch before it too, whereas an unknown
  // flag such as 4 ends the decoding and keeps the patches so far.
  patch(cut, 0, 5, 0, 0);
  const std::vector<Case> cases{
      {"flag 4 after two", two_then_4.bytes(), 2},
      {"flag 2 first", first_2.bytes(), std::nullopt},
      {"ends inside points", cut.bytes(), std::nullopt},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    const auto patches = decode_coons_patches(c.data, 4, 8, 8, false, kDecode);
    ASSERT_EQ(patches.has_value(), c.patches.has_value()) << c.name;
    if (patches) {
      EXPECT_EQ(patches->size(), *c.patches) << c.name;
    }
  }
  const auto patches = decode_coons_patches(two_then_4.bytes(), 4, 8, 8, false, kDecode);
  ASSERT_TRUE(patches && patches->size() == 2);
  // Numbering from one, point n of the first patch has x = n - 1 and colour n has the raw value 10
  // * (n - 1). Point 10 therefore shows as 9 and colour 4 as 30 / 255.
  const CoonsPatch& second = (*patches)[1];
  // Flag 3 takes points 10, 11, 12, 1 and colours 4, 1 of the previous patch.
  EXPECT_EQ(second.points[0].x, 9);
  EXPECT_EQ(second.points[3].x, 0);
  EXPECT_EQ(second.points[4].x, 100);
  EXPECT_FLOAT_EQ(second.colors[0][0], 30.0F / 255.0F);
  EXPECT_FLOAT_EQ(second.colors[1][0], 0.0F);
  // The new colours fill slots 2 and 3, so slot 3 holds the second one written, with raw value 10.
  EXPECT_FLOAT_EQ(second.colors[3][0], 10.0F / 255.0F);

  MeshBitWriter tensor;
  patch(tensor, 0, 16, 4, 0);
  patch(tensor, 1, 12, 2, 50);
  const auto tensors = decode_tensor_patches(tensor.bytes(), 4, 8, 8, false, kDecode);
  ASSERT_TRUE(tensors && tensors->size() == 2);
  // Flag 1 begins at point 4 of the previous patch, whose x is 3. The 12 new points run from 50 to
  // 61 and fill slots 4 to 15.
  EXPECT_EQ((*tensors)[1].points[0].x, 3);
  EXPECT_EQ((*tensors)[1].points[15].x, 61);
  // With a function, four Decode numbers make every colour read fail.
  EXPECT_FALSE(decode_coons_patches(two_then_4.bytes(), 4, 8, 8, true, std::vector<float>{0, 255, 0, 255}));
  // A coordinate width of 33 gives no result here, unlike the free-form decoder, which returns an
  // empty list for it.
  EXPECT_FALSE(decode_coons_patches(two_then_4.bytes(), 4, 33, 8, false, kDecode));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
