/*
 * Checks how shadings are encoded for a device area and which colour comes back at chosen points.
 * Small builders make a geometry, wrap it in a pattern and pass it to encode_shading; sample_at
 * then maps a device point into shading space and reads one channel. Meshes also draw on a budget
 * held in current_limits(), which outlives a test, so the tests that depend on it reset it first.
 * The last two tests call the patch tessellators directly and compare their triangles with the
 * surface functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

namespace geo = shading_geometry;

// Colours come back quantised to 8 bits.
constexpr float kEightBit = 0.5F / 255.0F + 1e-6F;

// Gray = t on [0 1]; a step from 0 to 1 at 0.5 for the stitching case.
ShadingFunction ramp() {
  return ShadingFunction{
      PdfFunction::from_object(fixtures::object_of("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"))};
}
ShadingFunction step() {
  return ShadingFunction{PdfFunction::from_object(fixtures::object_of(
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] "
      "/C0 [0] /C1 [0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [1] /N 1 >>] >>"))};
}

ColorComponents gray(float v) {
  ColorComponents c;
  c.push_back(v);
  return c;
}

// Without a background the shading's field stays unset, which is how the cases below get a
// transparent result. The fixed opacity of 0.5 is read back later as EncodedShading's alpha.
ShadingPattern paint_of(ShadingGeometry geometry, std::optional<float> background = std::nullopt,
                        const Matrix& matrix = kIdentityMatrix) {
  Shading shading;
  shading.geometry = std::make_shared<const ShadingGeometry>(std::move(geometry));
  shading.color_space = ColorSpace::device_gray();
  if (background) shading.background = gray(*background);
  return ShadingPattern{{}, std::make_shared<const Shading>(std::move(shading)), matrix, 0.5F};
}

// The red channel at device point p, or -1 for a transparent result or none.
float sample_at(const EncodedShading& encoded, Point p) {
  // Sampling works in shading space, so the device point goes through to_shading first.
  const auto rgba =
      sample_shading(encoded, transform_point(encoded.to_shading, p), encoded.background, *encoded.color_space);
  if (!rgba || (*rgba)[3] == 0) return -1;
  return (*rgba)[0];
}

// Axial coords are x0, y0, x1, y1 with the last two left at 0; radial ones are x0, y0, r0, x1, y1,
// r1.
geo::RadialAxial gradient(std::array<float, 6> coords, bool axial, std::array<bool, 2> extend = {false, false}) {
  geo::RadialAxial g{ramp()};
  g.coords = coords;
  g.axial = axial;
  g.extend = extend;
  g.domain = {0, 1};
  return g;
}

TEST(ShadingSample, GradientsAndFunctionBased) {
  struct Case {
    const char* name;
    ShadingGeometry geometry;
    Point point;
    float expected;  // red, or -1 for transparent
    // Maps shading space to device space: under a scale of 2, device x 50 is shading x 25, a
    // quarter of the way along a 100 unit axis.
    Matrix matrix = kIdentityMatrix;
  };
  geo::FunctionBased fb{ramp()};
  fb.domain = {0, 1, 0, 1};
  // Expected values are the parameter t itself, since ramp returns its input. In "radial inside"
  // the point lies 25 from the centre of a circle growing from radius 0 to 50, so t = 0.5. The
  // tube has radius 10 throughout and its point is 30 off the axis. For the function based case
  // the domain's upper edge is already outside.
  const std::vector<Case> cases{
      {"axial middle", gradient({0, 0, 100, 0, 0, 0}, true), {50, 7}, 0.5F},
      {"axial past end", gradient({0, 0, 100, 0, 0, 0}, true), {150, 0}, -1},
      {"axial past end extended", gradient({0, 0, 100, 0, 0, 0}, true, {false, true}), {150, 0}, 1},
      {"axial scaled by the matrix", gradient({0, 0, 100, 0, 0, 0}, true), {50, 0}, 0.25F, {2, 0, 0, 2, 0, 0}},
      {"radial inside", gradient({50, 50, 0, 50, 50, 50}, false), {75, 50}, 0.5F},
      {"radial outside", gradient({50, 50, 0, 50, 50, 50}, false), {50, 110}, -1},
      {"radial outside extended", gradient({50, 50, 0, 50, 50, 50}, false, {false, true}), {50, 110}, 1},
      {"tube outside", gradient({0, 0, 10, 40, 0, 10}, false), {20, 30}, -1},
      {"function based inside", fb, {0.5, 0.5}, 0.5F},
      {"function based upper bound", fb, {1, 0.5}, -1},
      {"dummy", geo::Dummy{}, {1, 1}, -1},
  };
  for (const Case& c : cases) {
    const EncodedShading encoded = encode_shading(paint_of(c.geometry, std::nullopt, c.matrix), Rect{0, 0, 200, 200});
    EXPECT_NEAR(sample_at(encoded, c.point), c.expected, kEightBit) << c.name;
  }
  // The background fills what the gradient leaves, but never a dummy.
  const EncodedShading with = encode_shading(paint_of(gradient({0, 0, 100, 0, 0, 0}, true), 0.75F), {0, 0, 200, 200});
  EXPECT_NEAR(sample_at(with, {150, 0}), 0.75F, kEightBit);
  // Opacity is kept beside the colour: the sample above stays 0.75, not 0.375.
  EXPECT_FLOAT_EQ(with.alpha, 0.5F);
  const EncodedShading dummy = encode_shading(paint_of(geo::Dummy{}, 0.75F), {0, 0, 200, 200});
  EXPECT_EQ(sample_at(dummy, {1, 1}), -1);
}

MeshVertex at(double x, double y, float c) {
  return MeshVertex{{x, y}, gray(c), 0};
}

TEST(ShadingSample, MeshesInterpolateAndLaterTrianglesWin) {
  reset_current_limits();
  geo::TriangleMesh mesh;
  // Corner values 0, 1, 0 make the colour x / 20 over this triangle, whatever y is.
  mesh.triangles.push_back({at(0, 0, 0), at(20, 0, 1), at(0, 20, 0)});
  mesh.triangles.push_back({at(5, 5, 0.25F), at(15, 5, 0.25F), at(5, 15, 0.25F)});
  mesh.triangles.push_back({at(30, 0, 1), at(30, 20, 1), at(30, 40, 1)});  // zero width
  const EncodedShading encoded = encode_shading(paint_of(mesh, 0.9F), Rect{0, 0, 50, 50});
  EXPECT_NEAR(sample_at(encoded, {10.5, 1.5}), 0.5F, kEightBit);  // pixel (10, 1) holds the value at (10, 1)
  // The first triangle alone would give 6 / 20 = 0.3 here; the second, pushed later, overwrites it
  // with its flat 0.25.
  EXPECT_NEAR(sample_at(encoded, {6.5, 6.5}), 0.25F, kEightBit);
  EXPECT_NEAR(sample_at(encoded, {30.5, 10.5}), 0.9F, kEightBit);
  EXPECT_NEAR(sample_at(encoded, {45.5, 45.5}), 0.9F, kEightBit);
  // Each triangle costs one unit, the zero width one included although it stores no pixel.
  EXPECT_EQ(current_limits().shading_budget, kShadingBudget - 3);

  // A function is evaluated per pixel on the interpolated value: a sharp step inside a triangle.
  geo::TriangleMesh stepped;
  stepped.function = step();
  // The parameter is x / 40: pixel 19 has 0.475, below the step, and pixel 21 has 0.525, above it.
  // Blending function results from the corners would give those fractions instead of 0 and 1.
  stepped.triangles.push_back({at(0, 0, 0), at(40, 0, 1), at(0, 40, 0)});
  const EncodedShading sharp = encode_shading(paint_of(stepped), Rect{0, 0, 50, 50});
  EXPECT_EQ(sample_at(sharp, {19.5, 0.5}), 0.0F);
  EXPECT_EQ(sample_at(sharp, {21.5, 0.5}), 1.0F);

  // Outside the area nothing is stored.
  const EncodedShading outside = encode_shading(paint_of(mesh, 0.9F, {1, 0, 0, 1, 500, 500}), Rect{0, 0, 50, 50});
  // The local variable named encoded does not hide the namespace, because a name looked up before
  // :: skips variables.
  EXPECT_TRUE(rasterize_mesh(std::get<encoded::Mesh>(outside.kind)).empty());
}

TEST(ShadingSample, TheBudgetStopsMeshes) {
  reset_current_limits();
  current_limits().shading_budget = 2;
  geo::TriangleMesh mesh;
  // Three triangles against a budget of 2: the list is refused as a whole, not drawn up to the
  // second triangle, and the budget still ends at 0.
  for (int i = 0; i < 3; ++i) mesh.triangles.push_back({at(0, 0, 1), at(20, 0, 1), at(0, 20, 1)});
  const EncodedShading none = encode_shading(paint_of(mesh), Rect{0, 0, 50, 50});
  EXPECT_TRUE(rasterize_mesh(std::get<encoded::Mesh>(none.kind)).empty());
  EXPECT_EQ(current_limits().shading_budget, 0U);

  reset_current_limits();
  // One patch costs 722 triangles, so the first is paid for and the second finds only 100 left.
  current_limits().shading_budget = 722 + 100;
  CoonsPatch patch;
  for (std::size_t i = 0; i < 12; ++i) patch.points[i] = {0, 0};
  // A square 0..30: corners p00 = P1, p03 = P4, p33 = P7, p30 = P10.
  const std::array<Point, 12> square{
      {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {10, 30}, {20, 30}, {30, 30}, {30, 20}, {30, 10}, {30, 0}, {20, 0}, {10, 0}}};
  patch.points = square;
  // Colours follow the corners p00, p03, p33, p30, so the value is 0 along x = 0 and 1 along x =
  // 30, that is x / 30.
  patch.colors = {gray(0), gray(0), gray(1), gray(1)};
  geo::CoonsPatchMesh patches;
  patches.patches = {patch, patch};
  const EncodedShading first_only = encode_shading(paint_of(patches), Rect{0, 0, 50, 50});
  EXPECT_EQ(current_limits().shading_budget, 0U);
  // The tolerance is wider than kEightBit because the tessellated vertices are also pushed
  // slightly off the surface.
  EXPECT_NEAR(sample_at(first_only, {15.5, 15.5}), 15.0F / 30.0F, 0.02);
  reset_current_limits();
}

TEST(PatchTessellation, GridsSurfacesAndColours) {
  CoonsPatch coons;
  coons.points = {
      {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {10, 30}, {20, 30}, {30, 30}, {30, 20}, {30, 10}, {30, 0}, {20, 0}, {10, 0}}};
  coons.colors = {gray(0), gray(0.25F), gray(0.5F), gray(1)};
  // The first parameter runs along x here and the second along y, so (0, 1) is the fourth control
  // point and (1, 0) the tenth.
  EXPECT_EQ(coons_patch_point(coons, 0, 1), (Point{0, 30}));
  EXPECT_EQ(coons_patch_point(coons, 1, 0), (Point{30, 0}));
  const Point middle = coons_patch_point(coons, 0.5, 0.5);
  EXPECT_NEAR(middle.x, 15, 1e-9);
  EXPECT_NEAR(middle.y, 15, 1e-9);
  // Corner colours go round the patch: index 1 belongs to (0, 1) and index 3 to (1, 0).
  EXPECT_FLOAT_EQ(coons_patch_color(coons, 0, 1)[0], 0.25F);
  EXPECT_FLOAT_EQ(coons_patch_color(coons, 1, 0)[0], 1.0F);
  std::vector<ShadingTriangle> triangles;
  tessellate_coons_patch(coons, triangles);
  // 19 by 19 cells with two triangles each: 2 * 361 = 722.
  ASSERT_EQ(triangles.size(), 722U);
  // The first triangle (f, g, h) of cell (0, 0), pushed 2.5 % away from its centroid.
  const double step = 30.0 / 19.0;
  const double centroid_x = step / 3.0;
  // In numbers: step is about 1.5789 and the centroid 0.5263, so the vertex lands at 1.0526 *
  // 1.025 + 0.5263, about 1.6053.
  EXPECT_NEAR(triangles[0].b.point.x, (step - centroid_x) * 1.025 + centroid_x, 1e-9);

  TensorPatch tensor;
  // p_ij at (10 i, 10 j) placed in stream order.
  const std::array<std::array<int, 2>, 16> order{{{0, 0},
                                                  {0, 1},
                                                  {0, 2},
                                                  {0, 3},
                                                  {1, 3},
                                                  {2, 3},
                                                  {3, 3},
                                                  {3, 2},
                                                  {3, 1},
                                                  {3, 0},
                                                  {2, 0},
                                                  {1, 0},
                                                  {1, 1},
                                                  {1, 2},
                                                  {2, 2},
                                                  {2, 1}}};
  // Evenly spaced control points make the surface linear, x = 30 u and y = 30 v, which gives 7.5
  // and 22.5 below.
  for (std::size_t k = 0; k < 16; ++k) tensor.points[k] = {10.0 * order[k][0], 10.0 * order[k][1]};
  tensor.colors = coons.colors;
  const Point p = tensor_patch_point(tensor, 0.25, 0.75);
  EXPECT_NEAR(p.x, 7.5, 1e-9);
  EXPECT_NEAR(p.y, 22.5, 1e-9);
  // The tessellators append, so a list left uncleared would hold 1444 triangles.
  triangles.clear();
  tessellate_tensor_patch(tensor, triangles);
  EXPECT_EQ(triangles.size(), 722U);
}

// The grids are worked out with weights shared between patches; every vertex must still be the
// surface point at its own grid parameters, pushed from its triangle's centroid, to the bit.
TEST(PatchTessellation, GridVerticesAreTheSurfacePoints) {
  TensorPatch tensor;
  CoonsPatch coons;
  // Uneven coordinates, so that swapped indices or a transposed grid would change the points.
  for (std::size_t k = 0; k < 16; ++k) tensor.points[k] = {3.7 * k + 0.01 * k * k, 29.3 - 1.9 * k + 0.13 * (k % 5)};
  for (std::size_t k = 0; k < 12; ++k) coons.points[k] = tensor.points[k];
  tensor.colors = coons.colors = {gray(0), gray(0.25F), gray(0.5F), gray(1)};
  const auto expected = [](auto surface) {
    std::vector<Point> out;
    // Each parameter is divided out afresh; adding up steps of 1 / 19 would gather rounding errors
    // and break the exact comparison.
    const auto at = [&](std::size_t i, std::size_t j) { return surface(i / 19.0, j / 19.0); };
    for (std::size_t i = 0; i < 19; ++i) {
      for (std::size_t j = 0; j < 19; ++j) {
        for (const auto& t : {std::array{at(i, j), at(i + 1, j), at(i, j + 1)},
                              std::array{at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}}) {
          // The arithmetic has to keep this form: multiplying by the rounded 1.0 / 3.0 can differ
          // in the last bit from dividing by 3.
          const double ox = (t[0].x + t[1].x + t[2].x) * (1.0 / 3.0), oy = (t[0].y + t[1].y + t[2].y) * (1.0 / 3.0);
          for (const Point& q : t) out.push_back({(q.x + ox * -1) * 1.025 + ox, (q.y + oy * -1) * 1.025 + oy});
        }
      }
    }
    return out;
  };
  // Flattens the corners in list order, so the comparison also fixes the order of cells, of
  // triangles and of vertices within a triangle.
  const auto points = [](const std::vector<ShadingTriangle>& triangles) {
    std::vector<Point> out;
    for (const ShadingTriangle& t : triangles) out.insert(out.end(), {t.a.point, t.b.point, t.c.point});
    return out;
  };
  std::vector<ShadingTriangle> triangles;
  tessellate_tensor_patch(tensor, triangles);
  EXPECT_EQ(points(triangles), expected([&](double u, double v) { return tensor_patch_point(tensor, u, v); }));
  triangles.clear();
  tessellate_coons_patch(coons, triangles);
  EXPECT_EQ(points(triangles), expected([&](double u, double v) { return coons_patch_point(coons, u, v); }));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
