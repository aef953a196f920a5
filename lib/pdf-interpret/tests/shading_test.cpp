/*
 * Writes small documents as lists of object bodies, loads shadings from them and checks which
 * geometry comes out and which values it holds. Most tests go through `load_first`, which reads
 * object 1 with a new cache, and the table test reduces the result to a `Kind`. The mesh and patch
 * helpers pack the stream data whose layout the shared mesh keys describe. The key test calls the
 * reader itself, because it needs several objects read with one cache.
 */
#include "quirelet/pdf-interpret/shading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh_bits.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::hex_stream;
using fixtures::TestDocument;
namespace geo = shading_geometry;

// One output, to suit a space with one component; `kRgbRamp` has three. With /N 1 both are
// straight ramps, so an input of 0.25 gives 0.25.
const std::string kGrayRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
const std::string kRgbRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>";

// The shading of object 1 of a document made of `bodies`.
std::optional<Shading> load_first(const std::vector<std::string>& bodies) {
  const TestDocument document(bodies);
  // The first body is object 1 and the second is object 2, which is why the tests write `2 0 R`
  // for their function. Document and cache are gone once this function returns, yet callers go on
  // reading the shading, so it must not depend on either staying alive.
  const SyntaxObject object = document.object(1);
  const auto cache = InterpreterCache::create().objects;
  // A mesh needs the stream for its data as well as the dictionary. The plain dictionary below
  // passes null instead, which leaves a mesh type nothing to read.
  if (const auto* stream = object.as_stream()) return read_shading_dict(stream->dict, stream, cache);
  if (const auto* dict = object.as_dict()) return read_shading_dict(*dict, nullptr, cache);
  return std::nullopt;
}

// One triangle: (0, 0), (10, 0) and (0, 10), with grays 0, 128 and 255. Each vertex starts with
// flag 0, so none builds on an earlier triangle.
std::string mesh_data() {
  mesh_testing::MeshBitWriter writer;
  writer.vertex(8, 0, 0, 0, {0}).vertex(8, 0, 10, 0, {128}).vertex(8, 0, 0, 10, {255});
  return writer.hex();
}

// One patch: a flag byte, `points` pairs (i, 0) and four gray values 0, 60, 120 and 180. Twelve
// points take 1 + 24 + 4 = 29 bytes; eleven take 27, too few for a Coons patch.
std::string patch_data(std::size_t points) {
  mesh_testing::MeshBitWriter writer;
  writer.put(0, 8);
  for (std::size_t i = 0; i < points; ++i) writer.put(static_cast<std::uint32_t>(i), 8).put(0, 8);
  for (std::uint32_t c = 0; c < 4; ++c) writer.put(c * 60, 8);
  return writer.hex();
}

// Coordinates 0..255 decode to themselves, so tests can expect the written numbers. Grays decode
// to 0..1, so 255 becomes 1 and 128 about 0.502.
const std::string kMeshKeys =
    "/ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
    "/Decode [0 255 0 255 0 1]";

// `None` means that nothing was loaded, `Dummy` that a shading was loaded whose geometry is none
// of the five kinds before it.
enum class Kind { None, FunctionBased, RadialAxial, Triangles, Coons, Tensor, Dummy };

// The numbers are positions in the geometry variant, so reordering its alternatives means changing
// these cases. An alternative added at the end would be reported as `Dummy`.
Kind kind_of(const std::optional<Shading>& shading) {
  if (!shading) return Kind::None;
  switch (shading->geometry->index()) {
    case 0: return Kind::FunctionBased;
    case 1: return Kind::RadialAxial;
    case 2: return Kind::Triangles;
    case 3: return Kind::Coons;
    case 4: return Kind::Tensor;
    default: return Kind::Dummy;
  }
}

TEST(ShadingLoad, BuildsTheGeometryOfEachTypeOrNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> bodies;
    Kind kind;
  };
  const std::string axial = "/ShadingType 2 /ColorSpace /DeviceGray /Function 2 0 R ";
  const std::string radial = "/ShadingType 3 /ColorSpace /DeviceGray /Function 2 0 R ";
  // The near pairs mark where a rule turns. An axis 0.005 long is still a gradient, one of 0.003
  // is degenerate but loads. Equal circles are degenerate, while a shared centre with radii 0 and
  // 3 is not. Three functions need three components: RGB has them, gray and indexed have one. A
  // lattice with no data still loads as triangles, but a patch cut short gives nothing.
  const std::vector<Case> cases{
      {"type 0", {"<< /ShadingType 0 /ColorSpace /DeviceGray /Function 2 0 R >>", kGrayRamp}, Kind::None},
      {"type 8", {"<< /ShadingType 8 /ColorSpace /DeviceGray /Function 2 0 R >>", kGrayRamp}, Kind::None},
      {"no type", {"<< /ColorSpace /DeviceGray /Function 2 0 R >>", kGrayRamp}, Kind::None},
      {"bad space", {"<< /ShadingType 1 /ColorSpace /Nonsense /Function 2 0 R >>", kGrayRamp}, Kind::None},
      {"function based",
       {"<< /ShadingType 1 /ColorSpace /DeviceGray /Function 2 0 R >>", kGrayRamp},
       Kind::FunctionBased},
      {"function based without function", {"<< /ShadingType 1 /ColorSpace /DeviceGray >>"}, Kind::None},
      {"axial", {"<< " + axial + "/Coords [10 10 10.005 10] >>", kGrayRamp}, Kind::RadialAxial},
      {"axial degenerate", {"<< " + axial + "/Coords [10 10 10.003 10] >>", kGrayRamp}, Kind::Dummy},
      {"axial short coords", {"<< " + axial + "/Coords [10 10 20] >>", kGrayRamp}, Kind::None},
      {"radial identical", {"<< " + radial + "/Coords [5 5 3 5 5 3] >>", kGrayRamp}, Kind::Dummy},
      {"radial concentric", {"<< " + radial + "/Coords [5 5 0 5 5 3] >>", kGrayRamp}, Kind::RadialAxial},
      {"radial four coords", {"<< " + radial + "/Coords [5 5 0 5] >>", kGrayRamp}, Kind::None},
      {"three functions for gray",
       {"<< /ShadingType 2 /ColorSpace /DeviceGray /Function [2 0 R 2 0 R 2 0 R] /Coords [0 0 1 0] >>", kGrayRamp},
       Kind::None},
      {"three functions for indexed",
       {"<< /ShadingType 2 /ColorSpace [/Indexed /DeviceRGB 0 <000000>] /Function [2 0 R 2 0 R 2 0 R] "
        "/Coords [0 0 1 0] >>",
        kGrayRamp},
       Kind::None},
      {"three functions for rgb",
       {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Function [2 0 R 2 0 R 2 0 R] /Coords [0 0 1 0] >>", kGrayRamp},
       Kind::RadialAxial},
      {"free form", {hex_stream("/ShadingType 4 " + kMeshKeys, mesh_data())}, Kind::Triangles},
      {"free form as dictionary", {"<< /ShadingType 4 " + kMeshKeys + " >>"}, Kind::None},
      {"free form without flag bits",
       {hex_stream("/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                   "/Decode [0 255 0 255 0 1]",
                   mesh_data())},
       Kind::None},
      {"lattice", {hex_stream("/ShadingType 5 /VerticesPerRow 2 " + kMeshKeys, "")}, Kind::Triangles},
      {"lattice without row length", {hex_stream("/ShadingType 5 " + kMeshKeys, "")}, Kind::None},
      {"coons", {hex_stream("/ShadingType 6 " + kMeshKeys, patch_data(12))}, Kind::Coons},
      {"coons cut short", {hex_stream("/ShadingType 6 " + kMeshKeys, patch_data(11))}, Kind::None},
      {"tensor", {hex_stream("/ShadingType 7 " + kMeshKeys, patch_data(16))}, Kind::Tensor},
      {"tensor without decode",
       {hex_stream("/ShadingType 7 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8",
                   patch_data(16))},
       Kind::None},
  };
  for (const Case& c : cases) EXPECT_EQ(kind_of(load_first(c.bodies)), c.kind) << c.name;
}

TEST(ShadingLoad, ReadsOptionalKeysWithTheirDefaults) {
  // The string in /Background is no number: only the 0.2 before it arrives, and the 0.4 after it
  // is lost, without failing the shading.
  const auto plain =
      load_first({"<< /ShadingType 2 /ColorSpace /DeviceGray /Function 2 0 R /Coords [0 0 100 0] "
                  "/Background [0.2 (x) 0.4] /BBox [0 0 10 20] >>",
                  kGrayRamp});
  ASSERT_TRUE(plain.has_value());
  const auto& gradient = std::get<geo::RadialAxial>(*plain->geometry);
  EXPECT_TRUE(gradient.axial);
  // /Domain and /Extend are absent here, so these two lines check the defaults.
  EXPECT_EQ(gradient.domain, (std::array<float, 2>{0, 1}));
  EXPECT_EQ(gradient.extend, (std::array<bool, 2>{false, false}));
  // An axial shading gives four numbers; the array has room for the six of a radial one, and the
  // last two stay zero.
  EXPECT_EQ(gradient.coords, (std::array<float, 6>{0, 0, 100, 0, 0, 0}));
  ASSERT_TRUE(plain->background.has_value());
  ASSERT_EQ(plain->background->size(), 1U);
  EXPECT_FLOAT_EQ((*plain->background)[0], 0.2F);
  ASSERT_TRUE(plain->bbox.has_value());
  // The box is kept as a path, so it is turned back into a rectangle to compare.
  EXPECT_EQ(path_to_rect(*plain->bbox), (Rect{0, 0, 10, 20}));

  // /Extend is reached through a reference to object 3. The document has three objects, so
  // /Background points at nothing and counts as absent instead of failing the load.
  const auto referenced =
      load_first({"<< /ShadingType 2 /ColorSpace /DeviceGray /Function 2 0 R /Coords [0 0 1 0] "
                  "/Extend 3 0 R /Domain [2 4] /Background 9 0 R >>",
                  kGrayRamp, "[true false]"});
  ASSERT_TRUE(referenced.has_value());
  const auto& extended = std::get<geo::RadialAxial>(*referenced->geometry);
  EXPECT_EQ(extended.extend, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(extended.domain, (std::array<float, 2>{2, 4}));
  EXPECT_FALSE(referenced->background.has_value());
  EXPECT_FALSE(referenced->bbox.has_value());

  const auto function_based =
      load_first({"<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R /Domain [0 2 0 3] /Matrix [2 0 0 2 1 1] >>",
                  kRgbRamp});
  ASSERT_TRUE(function_based.has_value());
  const auto& fb = std::get<geo::FunctionBased>(*function_based->geometry);
  // Four numbers here, a range for each of the two inputs, where the gradients above have one
  // range.
  EXPECT_EQ(fb.domain, (std::array<float, 4>{0, 2, 0, 3}));
  EXPECT_EQ(fb.matrix, (Matrix{2, 0, 0, 2, 1, 1}));
}

TEST(ShadingLoad, MeshesKeepAFunctionOnlyWhenItFits) {
  const std::string keys =
      "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
      "/BitsPerFlag 8 /Decode [0 255 0 255 0 1] ";
  // One function suits the single gray component and is kept. Three do not, but the mesh still
  // loads from its vertex colours, whereas an axial shading with the same mismatch is refused.
  const auto single = load_first({hex_stream(keys + "/Function 2 0 R", mesh_data()), kGrayRamp});
  const auto three = load_first({hex_stream(keys + "/Function [2 0 R 2 0 R 2 0 R]", mesh_data()), kGrayRamp});
  ASSERT_TRUE(single && three);
  const auto& with = std::get<geo::TriangleMesh>(*single->geometry);
  const auto& without = std::get<geo::TriangleMesh>(*three->geometry);
  EXPECT_TRUE(with.function.has_value());
  EXPECT_FALSE(without.function.has_value());
  ASSERT_EQ(with.triangles.size(), 1U);
  EXPECT_EQ(with.triangles[0].b.point, (Point{10, 0}));
  // The third vertex was written as 255, which /Decode brings to 1.
  EXPECT_FLOAT_EQ(with.triangles[0].c.color[0], 1.0F);
}

TEST(ShadingLoad, ByteIdenticalDictionariesShareTheirKey) {
  const std::string body = "<< /ShadingType 2 /ColorSpace /DeviceGray /Function 3 0 R /Coords [0 0 1 0] >>";
  // Objects 1 and 2 have the same text; object 4 differs from them in a single coordinate. Object
  // 3 is the function that all three refer to.
  const TestDocument document({body, body, kGrayRamp,
                               "<< /ShadingType 2 /ColorSpace /DeviceGray /Function 3 0 R "
                               "/Coords [0 0 2 0] >>"});
  const auto cache = InterpreterCache::create().objects;
  // The temporary object lives until the end of the full expression, so the dictionary pointer
  // stays valid throughout the call.
  const auto load = [&](int n) { return read_shading_dict(*document.object(n).as_dict(), nullptr, cache); };
  const auto first = load(1);
  const auto second = load(2);
  const auto other = load(4);
  ASSERT_TRUE(first && second && other);
  // The key follows the text and not the object number, so 1 and 2 agree, while the changed
  // /Coords must give object 4 another key.
  EXPECT_EQ(first->cache_key, second->cache_key);
  EXPECT_NE(first->cache_key, other->cache_key);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
