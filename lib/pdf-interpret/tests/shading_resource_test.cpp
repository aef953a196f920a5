// Shading resources shared per document: a dictionary is read once, a stream every time.
#include "quirelet/pdf-interpret/shading_resource.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mesh_bits.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::hex_stream;
using fixtures::TestDocument;

TEST(ShadingResource, ADictionaryIsReadOnceForItsText) {
  const std::string axial = "<< /ShadingType 2 /ColorSpace /DeviceGray /Function 4 0 R /Coords [0 0 1 0] >>";
  const std::string wider = "<< /ShadingType 2 /ColorSpace /DeviceGray /Function 4 0 R /Coords [0 0 2 0] >>";
  // With no /Function entry the axial shading can't be built, so objects 5 and 6 both load as
  // null.
  const std::string broken = "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] >>";
  // Bodies are numbered from 1 in order: the function is object 4, which the `4 0 R` references
  // reach, and the two broken dictionaries are 5 and 6.
  const TestDocument document(
      {axial, axial, wider, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>", broken, broken});
  const auto cache = InterpreterCache::create().objects;
  const auto load = [&](int n) { return load_shading_object(document.object(n), cache); };
  const auto first = load(1);
  ASSERT_NE(first, nullptr);
  // The handles are compared, not what they hold, so equality means the very same loaded object
  // came back.
  EXPECT_EQ(load(1), first);
  EXPECT_EQ(load(2), first) << "the same text in another object";
  const auto other = load(3);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);
  EXPECT_EQ(load(5), nullptr);
  EXPECT_EQ(load(6), nullptr) << "a failure is remembered as one";
  EXPECT_EQ(load(4), nullptr) << "a function is no shading";
  // Without a cache every load reads the dictionary.
  const auto uncached = load_shading_object(document.object(1), nullptr);
  ASSERT_NE(uncached, nullptr);
  EXPECT_NE(uncached, first);
}

TEST(ShadingResource, MeshStreamsWithTheSameDictionaryKeepTheirOwnData) {
  const std::string keys =
      "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
      "/Decode [0 255 0 255 0 1]";
  // Puts the vertices at (0, 0), (far, 0) and (0, far). /Decode maps 0..255 onto 0..255, so each
  // coordinate byte is read back as its own value.
  const auto triangle = [](std::uint32_t far) {
    mesh_testing::MeshBitWriter writer;
    writer.vertex(8, 0, 0, 0, {0}).vertex(8, 0, far, 0, {128}).vertex(8, 0, 0, far, {255});
    return writer.hex();
  };
  // The keys match and only the mesh bytes differ, so a cache lookup by dictionary text alone
  // would give the second load the first triangle.
  const TestDocument document({hex_stream(keys, triangle(10)), hex_stream(keys, triangle(20))});
  const auto cache = InterpreterCache::create().objects;
  const auto near = load_shading_object(document.object(1), cache);
  const auto far = load_shading_object(document.object(2), cache);
  ASSERT_TRUE(near && far);
  // `std::get` throws if the geometry is of another kind, so a wrong type fails here too.
  const auto& near_mesh = std::get<shading_geometry::TriangleMesh>(*near->geometry);
  const auto& far_mesh = std::get<shading_geometry::TriangleMesh>(*far->geometry);
  ASSERT_EQ(near_mesh.triangles.size(), 1U);
  ASSERT_EQ(far_mesh.triangles.size(), 1U);
  // `b` is the second vertex, the one that carries `far` in x: 10 here and 20 below.
  EXPECT_EQ(near_mesh.triangles[0].b.point, (Point{10, 0}));
  EXPECT_EQ(far_mesh.triangles[0].b.point, (Point{20, 0}));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
