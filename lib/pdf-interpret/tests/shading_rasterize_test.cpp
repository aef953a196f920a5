// The mesh rasteriser against a plain walk over every pixel of each triangle's bounding box,
// which stores exactly what it must: the rows' spans may skip columns, never change a pixel.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/pdf-interpret/colour_conversion.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_interpret {
namespace {

namespace geo = shading_geometry;

using Pixels = std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<float>>;

// What plain_walk leaves behind: the last colour written at each (x, y), the pixel tests still
// unused, and whether it got through the whole list before they ran out.
struct Walk {
  Pixels pixels;
  std::uint64_t visits_left = 0;
  bool finished = true;
};

// Turns a pixel bound into a row or column number. Negative values and NaN both fail v >= 0 and
// become 0, and anything above 65535 is capped, because converting a double that does not fit the
// integer type is undefined. So -3.0 gives 0 and 1e13 gives 65535.
std::uint32_t clamp_key(double v) {
  return static_cast<std::uint32_t>(v >= 0 ? std::min(v, 65535.0) : 0.0);
}

// Tests the sign bit rather than e < 0, so -0.0 counts as negative and +0.0 does not; that decides
// which points lying exactly on an edge are inside. The nan flag is only ever raised, so one flag
// gathers the result of three calls. It is needed because a NaN has a sign bit too.
bool negative(double e, bool& nan) {
  nan = nan || std::isnan(e);
  return std::signbit(e);
}

// Every pixel of each bounding box tested in turn, the weights worked out afresh per pixel.
Walk plain_walk(const std::vector<ShadingTriangle>& triangles, const Rect& area) {
  Walk walk;
  // The allowance starts from the same figure the real map gets for this area, which lets the two
  // remainders be compared at the end.
  walk.visits_left = ShadingPixelMap::over(area).visits_left;
  for (const ShadingTriangle& t : triangles) {
    const Point a = t.a.point, b = t.b.point, c = t.c.point;
    // The triangle's bounding box cut to the area, so no pixel outside the area is visited or
    // counted.
    const double x0 = std::max(std::min({a.x, b.x, c.x}), area.x0);
    const double y0 = std::max(std::min({a.y, b.y, c.y}), area.y0);
    const double x1 = std::min(std::max({a.x, b.x, c.x}), area.x1);
    const double y1 = std::min(std::max({a.y, b.y, c.y}), area.y1);
    // Written as a negated comparison so that a NaN extent is skipped along with an empty one.
    // Plain x1 - x0 <= 0 would let NaN through.
    if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) continue;
    // Only a triangle with a box left to walk adds to the allowance; one skipped above neither
    // gains nor spends tests.
    walk.visits_left += 4;
    // Partly covered rows count: a box from 2.3 to 5.1 visits 2, 3, 4 and 5. A far vertex cannot
    // make the loop endless, since the area has already cut the box.
    for (std::uint32_t y = clamp_key(std::floor(y0)); y < clamp_key(std::ceil(y1)); ++y) {
      for (std::uint32_t x = clamp_key(std::floor(x0)); x < clamp_key(std::ceil(x1)); ++x) {
        // Checked before a pixel is tested, not after. A walk whose last pixel uses up the final
        // test therefore still counts as finished.
        if (walk.visits_left == 0) {
          walk.finished = false;
          return walk;
        }
        // Each pixel of the box costs a test whether or not it turns out to be inside.
        --walk.visits_left;
        // A pixel stands for its whole-number corner, not its centre, so the value at (10, 1)
        // belongs to pixel (10, 1).
        const double X = x, Y = y;
        bool nan = false;
        const bool n1 = negative((Y - a.y) * (b.x - a.x) - (X - a.x) * (b.y - a.y), nan);
        const bool n2 = negative((Y - b.y) * (c.x - b.x) - (X - b.x) * (c.y - b.y), nan);
        const bool n3 = negative((Y - c.y) * (a.x - c.x) - (X - c.x) * (a.y - c.y), nan);
        // A pixel is inside when all three edge values have the same sign, positive or negative,
        // so both windings are drawn.
        if (nan || n1 != n2 || n2 != n3) continue;
        // Barycentric weights from dot products. With a = (0, 0), b = (4, 0), c = (0, 4) and pixel
        // (1, 2): d00 = d11 = 16, d01 = 0, d20 = 4, d21 = 8 and den = 256, so wb = 64 / 256 =
        // 0.25, wc = 128 / 256 = 0.5 and wa = 0.25.
        const double d00 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        const double d01 = (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y);
        const double d11 = (c.x - a.x) * (c.x - a.x) + (c.y - a.y) * (c.y - a.y);
        const double d20 = (X - a.x) * (b.x - a.x) + (Y - a.y) * (b.y - a.y);
        const double d21 = (X - a.x) * (c.x - a.x) + (Y - a.y) * (c.y - a.y);
        // Zero for a triangle without area. The divisions below then give NaN or infinity, and the
        // pixel is stored with those weights instead of being left out.
        const double den = d00 * d11 - d01 * d01;
        const auto wb = static_cast<float>((d11 * d20 - d01 * d21) / den);
        const auto wc = static_cast<float>((d00 * d21 - d01 * d20) / den);
        // Derived from the two weights already rounded to float. Working it out in double first
        // could change the last bit of the colour, and the comparison is bit for bit.
        const float wa = 1.0F - wb - wc;
        std::vector<float>& out = walk.pixels[{x, y}];
        // Replaces whatever an earlier triangle stored at this pixel, so the last one in the list
        // wins.
        out.assign(t.a.color.size(), 0.0F);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = wa * t.a.color[i] + wb * t.b.color[i] + wc * t.c.color[i];
      }
    }
  }
  return walk;
}

// A vertex of `channels` components, the later ones made from the first two.
MeshVertex vertex(double x, double y, float c0, float c1, std::size_t channels) {
  ColorComponents color;
  // Four channels become c0, c1, 0.8 * c0, c1. Even channels differ from one another, so a mixing
  // loop that reads the wrong one shows up.
  for (std::size_t i = 0; i < channels; ++i) color.push_back(i % 2 == 0 ? c0 * (1.0F - 0.1F * i) : c1);
  return MeshVertex{{x, y}, color, 0};
}

// Bit patterns, so that a NaN weight from a triangle without area compares equal to itself.
std::vector<std::uint32_t> bits(std::span<const float> values) {
  std::vector<std::uint32_t> out;
  // Unlike a float comparison this also tells -0.0 from +0.0.
  for (const float v : values) out.push_back(std::bit_cast<std::uint32_t>(v));
  return out;
}

// Both walks over the same triangles store the same pixels with bit-equal components, use the
// same pixel tests and stop at the same place.
void expect_same_as_plain_walk(const std::vector<ShadingTriangle>& triangles, const Rect& area, const char* name) {
  // Rasterising draws on the shared shading budget, so each case starts with a full one; otherwise
  // an earlier case could leave this one short.
  reset_current_limits();
  ShadingPixelMap map = ShadingPixelMap::over(area);
  const bool finished = rasterize_shading_triangles(map, triangles, kIdentityMatrix);
  const Walk walk = plain_walk(triangles, area);
  EXPECT_EQ(finished, walk.finished) << name;
  // Agreement here means that columns a row span skips are still charged as tests, just as if each
  // had been visited.
  EXPECT_EQ(map.visits_left, walk.visits_left) << name;
  std::size_t differing = 0;
  for (std::uint32_t y = clamp_key(std::floor(area.y0)); y < clamp_key(std::ceil(area.y1)); ++y) {
    for (std::uint32_t x = clamp_key(std::floor(area.x0)); x < clamp_key(std::ceil(area.x1)); ++x) {
      const auto stored = map.find(x, y);
      const auto expected = walk.pixels.find({x, y});
      // A pixel agrees when it is absent from both or present in both with equal bits. One stored
      // by only one side counts as different.
      const bool same = stored ? expected != walk.pixels.end() && bits(*stored) == bits(expected->second)
                               : expected == walk.pixels.end();
      // Only the first three differences are printed, but all are counted for the check below.
      if (!same && ++differing <= 3) ADD_FAILURE() << name << ": pixel " << x << ", " << y << " differs";
    }
  }
  EXPECT_EQ(differing, 0U) << name;
  reset_current_limits();
}

// One named list of triangles and the area it is drawn in, 64 by 48 unless the case says
// otherwise.
struct TriangleCase {
  const char* name;
  std::vector<ShadingTriangle> triangles;
  Rect area{0, 0, 64, 48};
};

// Random and awkward triangles: scattered past the area, slivers thinner than a pixel, collinear
// and repeated points, edges on whole pixels, far and NaN vertices, and more triangles than the
// area's pixel tests allow.
std::vector<TriangleCase> awkward_triangles(std::size_t channels = 2) {
  // The fixed seed restarts on every call, and vertex is handed two random colours whatever the
  // channel count. The lists for 1, 2, 3 and 4 channels therefore have the same points and differ
  // only in their components.
  std::mt19937 random(7);
  const auto coordinate = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
  const auto color = [&] { return static_cast<float>(coordinate(0, 1)); };
  const auto triangle = [&](Point a, Point b, Point c) {
    return ShadingTriangle{vertex(a.x, a.y, color(), color(), channels), vertex(b.x, b.y, color(), color(), channels),
                           vertex(c.x, c.y, color(), color(), channels)};
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Case = TriangleCase;
  std::vector<Case> cases;
  Case scattered{"scattered, reaching past the area", {}};
  for (int i = 0; i < 300; ++i)
    scattered.triangles.push_back(triangle({coordinate(-20, 84), coordinate(-20, 68)},
                                           {coordinate(-20, 84), coordinate(-20, 68)},
                                           {coordinate(-20, 84), coordinate(-20, 68)}));
  cases.push_back(scattered);
  Case slivers{"slivers and collinear points", {}};
  for (int i = 0; i < 100; ++i) {
    const Point a{coordinate(0, 64), coordinate(0, 48)}, b{coordinate(0, 64), coordinate(0, 48)};
    // The third point lies on the line through a and b, between them or up to half their distance
    // beyond either end. For every third triangle off is zero, leaving only rounding; for the
    // others it shifts the point by less than 2e-9.
    const double t = coordinate(-0.5, 1.5), off = coordinate(-1e-9, 1e-9) * (i % 3);
    slivers.triangles.push_back(triangle(a, b, {a.x + t * (b.x - a.x) + off, a.y + t * (b.y - a.y) - off}));
  }
  cases.push_back(slivers);
  // The first two triangles share the edge from (40, 2) to (2, 30). The last repeats a point: at
  // pixel (10, 10) all three edge values are 0, so it counts as inside, while both weights are 0 /
  // 0 and come out as NaN.
  cases.push_back(
      {"vertices and edges on whole pixels",
       {triangle({2, 2}, {40, 2}, {2, 30}), triangle({40, 2}, {40, 30}, {2, 30}), triangle({10, 40}, {10, 5}, {50, 40}),
        triangle({0, 0}, {63, 47}, {63, 0}), triangle({5, 5}, {5, 5}, {30, 30})}});
  // Coordinates far beyond any integer pixel number. With 1e300 the products overflow to infinity,
  // and with 1e308 and -1e308 even the difference of two coordinates does.
  cases.push_back({"far vertices",
                   {triangle({-1e13, 10}, {1e13, 20}, {30, 40}), triangle({32, -1e300}, {-1e300, 40}, {40, 40}),
                    triangle({20, 20}, {1e17, 21}, {20, 22}), triangle({0, 0}, {1e308, 1e308}, {-1e308, 1e308})}});
  cases.push_back(
      {"a vertex not a number", {triangle({nan, 10}, {30, 20}, {10, 40}), triangle({0, 0}, {60, 0}, {0, nan})}});
  // Each box spans at least 12 by 12 pixels, from 2 to 14 both ways, so a triangle spends at least
  // 144 tests and adds only 4.
  Case crowded{"the pixel tests run out mid-row", {}, {0, 0, 16, 16}};
  for (int i = 0; i < 40; ++i)
    crowded.triangles.push_back(triangle({coordinate(-4, 2), coordinate(-4, 2)},
                                         {coordinate(14, 20), coordinate(-4, 20)},
                                         {coordinate(-4, 20), coordinate(14, 20)}));
  cases.push_back(crowded);
  // Wide enough for their rows' columns surely inside to go untested, and too many for the
  // area's pixel tests.
  Case wide{"wide triangles outlasting the pixel tests", {}};
  // From x at most 10 to at least 54, and from y at most 10 to at least 40: every box is at least
  // 44 columns wide and 30 rows high.
  for (int i = 0; i < 20; ++i)
    wide.triangles.push_back(triangle({coordinate(-10, 10), coordinate(-10, 10)},
                                      {coordinate(54, 80), coordinate(0, 48)},
                                      {coordinate(0, 64), coordinate(40, 60)}));
  cases.push_back(wide);
  // The first two vertices are at least 80 rows apart, from y at most 5 to at least 85, in an area
  // 90 rows high.
  Case tall{"tall triangles across many rows", {}, {0, 0, 40, 90}};
  for (int i = 0; i < 12; ++i)
    tall.triangles.push_back(triangle({coordinate(-5, 45), coordinate(-10, 5)},
                                      {coordinate(-5, 45), coordinate(85, 100)},
                                      {coordinate(-5, 45), coordinate(-10, 100)}));
  cases.push_back(tall);
  return cases;
}

TEST(ShadingRasterize, RowSpansStoreWhatEveryPixelTestStores) {
  // Grey, RGB and CMYK colours take their own mixing loop; two components the general one.
  for (const std::size_t channels : {1U, 2U, 3U, 4U}) {
    // Adds the channel count to any failure message, since the case names are the same for each
    // count.
    SCOPED_TRACE(channels);
    for (const TriangleCase& c : awkward_triangles(channels)) expect_same_as_plain_walk(c.triangles, c.area, c.name);
  }
}

// Encodes with a whole-drawing limit of 0, which leaves the mesh planned for bands instead of
// drawn. The gray colour space is used even for vertices with more components, because the tests
// compare raw components and convert no colour.
encoded::Mesh encode_mesh(ShadingGeometry geometry, const Rect& area, const Matrix& matrix = kIdentityMatrix) {
  Shading shading;
  shading.geometry = std::make_shared<const ShadingGeometry>(std::move(geometry));
  shading.color_space = ColorSpace::device_gray();
  EncodedShading encoded =
      encode_shading(ShadingPattern{{}, std::make_shared<const Shading>(std::move(shading)), matrix, 1.0F}, area, 0);
  // Moves the mesh out of the dying local. std::get throws if the geometry was encoded as another
  // kind, which would fail the test.
  return std::get<encoded::Mesh>(std::move(encoded.kind));
}

// A mesh drawn band by band, whatever the bands' height, stores in every band's rows what the
// plain walk stores over the whole area, and stops where it stops.
TEST(ShadingRasterize, BandsStoreWhatTheWholeWalkStores) {
  for (const TriangleCase& c : awkward_triangles()) {
    // Encoding takes the triangles from the budget, so every case needs a fresh one.
    reset_current_limits();
    geo::TriangleMesh geometry;
    geometry.triangles = c.triangles;
    const encoded::Mesh mesh = encode_mesh(geometry, c.area);
    const Walk walk = plain_walk(c.triangles, c.area);
    // The remainder and the stopping place are known as soon as the mesh is planned, before any
    // band is drawn.
    EXPECT_EQ(mesh.visits_left, walk.visits_left) << c.name;
    EXPECT_EQ(mesh.stop.has_value(), !walk.finished) << c.name;
    const std::uint32_t rows = clamp_key(std::ceil(c.area.y1));
    for (const std::uint32_t height : {1U, 3U, 7U, 64U, rows}) {
      // One map serves all bands of a given height, so every call has to drop the rows of the band
      // before it.
      ShadingPixelMap band = ShadingPixelMap::over(c.area);
      std::size_t differing = 0;
      // The last band may reach past the bottom row. On the first band, first - 1 in the check
      // further down wraps to the largest 32-bit number, a row for which find has to return
      // nothing.
      for (std::uint32_t first = 0; first < rows; first += height) {
        rasterize_mesh_rows(mesh, first, first + height, band);
        for (std::uint32_t y = first; y < std::min(rows, first + height); ++y) {
          for (std::uint32_t x = 0; x < clamp_key(std::ceil(c.area.x1)); ++x) {
            const auto stored = band.find(x, y);
            const auto expected = walk.pixels.find({x, y});
            const bool same = stored ? expected != walk.pixels.end() && bits(*stored) == bits(expected->second)
                                     : expected == walk.pixels.end();
            if (!same && ++differing <= 3)
              ADD_FAILURE() << c.name << ", bands of " << height << ": pixel " << x << ", " << y << " differs";
          }
        }
        // Nothing lands in the rows either side of the band.
        for (const std::uint32_t y : {first - 1, first + height})
          for (std::uint32_t x = 0; x < clamp_key(std::ceil(c.area.x1)); ++x)
            if (band.find(x, y) && ++differing <= 3) ADD_FAILURE() << c.name << ": row " << y << " stored";
      }
      EXPECT_EQ(differing, 0U) << c.name << ", bands of " << height;
    }
  }
  reset_current_limits();
}

// A missing pixel becomes a single marker value, so two missing pixels compare equal. The marker
// is a NaN bit pattern, which a finite component cannot have.
std::vector<std::uint32_t> stored_bits(const ShadingPixelMap& map, std::uint32_t x, std::uint32_t y) {
  const auto stored = map.find(x, y);
  return stored ? bits(*stored) : std::vector<std::uint32_t>{0xFFFFFFFFU};
}

ColorComponents gray(float v) {
  ColorComponents c;
  c.push_back(v);
  return c;
}

// Patch meshes are rasterised straight from each patch's grid; the pixels, the pixel tests and
// the budget must come out as from the patches' triangle lists drawn one after another.
TEST(ShadingRasterize, PatchGridsDrawAsTheirTriangleLists) {
  std::mt19937 random(11);
  const auto coordinate = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
  // Three random patches of each kind; a folded one is put in front of them below.
  std::vector<TensorPatch> tensors(3);
  std::vector<CoonsPatch> coons(3);
  for (std::size_t k = 0; k < tensors.size(); ++k) {
    for (Point& p : tensors[k].points) p = {coordinate(-5, 45), coordinate(-5, 35)};
    for (Point& p : coons[k].points) p = {coordinate(-5, 45), coordinate(-5, 35)};
    tensors[k].colors = coons[k].colors = {gray(coordinate(0, 1)), gray(coordinate(0, 1)), gray(coordinate(0, 1)),
                                           gray(coordinate(0, 1))};
  }
  // A patch folded over itself: one side's control points pulled across the patch.
  CoonsPatch folded;
  // The second and third points swing out to x = 38 and x = -8 while the ends of that side stay at
  // x = 0, so the surface crosses itself and the drawing order decides what is seen.
  folded.points = {{{0, 0},
                    {38, 12},
                    {-8, 22},
                    {0, 30},
                    {10, 30},
                    {20, 30},
                    {30, 30},
                    {30, 20},
                    {30, 10},
                    {30, 0},
                    {20, 0},
                    {10, 0}}};
  folded.colors = {gray(0), gray(0.3F), gray(1), gray(0.6F)};
  // At the front, the folded patch is the one still drawn under the budget of 822, which pays for
  // a single patch of 722 triangles.
  coons.insert(coons.begin(), folded);
  TensorPatch folded_tensor;
  // The twelve boundary points come first in both kinds of patch; the tensor patch's four inner
  // points follow from index 12.
  std::copy(folded.points.begin(), folded.points.end(), folded_tensor.points.begin());
  folded_tensor.points[12] = {35, 5};
  folded_tensor.points[13] = {-6, 25};
  folded_tensor.points[14] = {25, 28};
  folded_tensor.points[15] = {4, 3};
  folded_tensor.colors = folded.colors;
  tensors.insert(tensors.begin(), folded_tensor);
  const Rect area{0, 0, 48, 40};
  // Scales, turns and shifts, so the order of pushing the vertices and mapping them to the device
  // affects the rounding.
  const Matrix turned{0.8, 0.3, -0.25, 0.9, 6.5, 2.25};
  // Planned for bands (an area too large to draw whole), and drawn whole.
  std::uint64_t whole = 0;
  // Reads whole and the current budget when it is called, so both have to be set before each use.
  const auto draw = [&](ShadingGeometry geometry) {
    Shading shading;
    shading.geometry = std::make_shared<const ShadingGeometry>(std::move(geometry));
    shading.color_space = ColorSpace::device_gray();
    return encode_shading(ShadingPattern{{}, std::make_shared<const Shading>(std::move(shading)), turned, 1.0F}, area,
                          whole);
  };
  // The slow way: tessellate one patch, draw its list, go on to the next. All patches share one
  // map, so later ones overwrite earlier ones and the pixel tests are counted across the whole
  // mesh.
  const auto by_lists = [&](const auto& patches, auto tessellate) {
    ShadingPixelMap map = ShadingPixelMap::over(area);
    std::vector<ShadingTriangle> triangles;
    for (const auto& patch : patches) {
      // An exhausted budget ends the mesh before another patch is tessellated; a false result from
      // the rasteriser, below, ends it too.
      if (current_limits().shading_budget == 0) break;
      triangles.clear();
      tessellate(patch, triangles);
      if (!rasterize_shading_triangles(map, triangles, turned)) break;
    }
    return map;
  };
  // The whole mesh, and one whose budget runs out in its second patch.
  for (const std::uint64_t budget : {kShadingBudget, std::uint64_t{722 + 100}}) {
    for (const bool tensor : {true, false}) {
      for (const std::uint64_t whole_pixels : {std::uint64_t{0}, kWholeMeshPixels}) {
        whole = whole_pixels;
        reset_current_limits();
        current_limits().shading_budget = budget;
        geo::TensorProductPatchMesh tensor_mesh;
        tensor_mesh.patches = tensors;
        geo::CoonsPatchMesh coons_mesh;
        coons_mesh.patches = coons;
        const EncodedShading encoded = tensor ? draw(tensor_mesh) : draw(coons_mesh);
        // Saved before the reset, because the reference drawing spends from the same counter.
        const std::uint64_t left = current_limits().shading_budget;
        reset_current_limits();
        current_limits().shading_budget = budget;
        const ShadingPixelMap expected =
            tensor ? by_lists(tensors, tessellate_tensor_patch) : by_lists(coons, tessellate_coons_patch);
        const ShadingPixelMap drawn = rasterize_mesh(std::get<encoded::Mesh>(encoded.kind));
        // Read after rasterize_mesh as well, so with budget to spare this also shows that drawing
        // an encoded mesh costs nothing beyond what encoding took.
        EXPECT_EQ(left, current_limits().shading_budget) << tensor;
        EXPECT_EQ(std::get<encoded::Mesh>(encoded.kind).visits_left, expected.visits_left) << tensor;
        // Guards the loop below, which two empty maps would pass.
        EXPECT_FALSE(drawn.empty());
        for (std::uint32_t y = 0; y < 40; ++y)
          for (std::uint32_t x = 0; x < 48; ++x)
            ASSERT_EQ(stored_bits(drawn, x, y), stored_bits(expected, x, y)) << tensor << " at " << x << ", " << y;
        // Band by band, a patch's grid made again for every band it reaches.
        for (const std::uint32_t height : {1U, 6U}) {
          ShadingPixelMap band = ShadingPixelMap::over(area);
          // With a height of 6 the last band is rows 36 to 41, so the checks stop at row 40.
          for (std::uint32_t first = 0; first < 40; first += height) {
            rasterize_mesh_rows(std::get<encoded::Mesh>(encoded.kind), first, first + height, band);
            for (std::uint32_t y = first; y < first + height && y < 40; ++y)
              for (std::uint32_t x = 0; x < 48; ++x)
                ASSERT_EQ(stored_bits(band, x, y), stored_bits(expected, x, y))
                    << tensor << ", bands of " << height << " at " << x << ", " << y;
          }
        }
      }
    }
  }
  reset_current_limits();
}

}  // namespace
}  // namespace quirelet::pdf_interpret

namespace quirelet::pdf_interpret {
namespace {

// A patch's triangles worked out from the surface and colour functions alone: the grid, its two
// triangles per cell and the push from each centroid, then mapped to device space.
template <typename Patch, typename Surface, typename Colour>
std::vector<ShadingTriangle> reference_triangles(const Patch& patch, Surface surface, Colour colour, const Matrix& m) {
  // Twenty vertices along each side make 19 cells, hence the 19.0 in the parameters and 2 * 19 *
  // 19 = 722 triangles.
  constexpr std::size_t kSide = 20;
  const auto at = [&](std::size_t i, std::size_t j) {
    const double u = static_cast<double>(i) / 19.0, v = static_cast<double>(j) / 19.0;
    // The colour is taken at the grid point itself. The push that follows moves only the position,
    // so a vertex keeps the colour it had before.
    return MeshVertex{surface(patch, u, v), colour(patch, u, v), 0};
  };
  std::vector<ShadingTriangle> out;
  // Takes its vertices by value, since each triangle pushes its own copies; a grid point shared by
  // neighbouring triangles ends up in a slightly different place in each.
  const auto push = [&](MeshVertex a, MeshVertex b, MeshVertex c) {
    // Worked out before the loop moves a vertex. Taking it from partly pushed points would shift
    // the later ones.
    const Point o{(a.point.x + b.point.x + c.point.x) * (1.0 / 3.0), (a.point.y + b.point.y + c.point.y) * (1.0 / 3.0)};
    for (MeshVertex* v : {&a, &b, &c}) {
      // Pushed in patch space and only then mapped. The other order gives nearly the same point
      // but not the same bits.
      const Point q{(v->point.x + o.x * -1) * 1.025 + o.x, (v->point.y + o.y * -1) * 1.025 + o.y};
      v->point = transform_point(m, q);
    }
    out.push_back({a, b, c});
  };
  // Pushed triangles overlap their neighbours a little, so the order of cells, with j running
  // fastest, decides who owns the pixels in between.
  for (std::size_t i = 0; i + 1 < kSide; ++i) {
    for (std::size_t j = 0; j + 1 < kSide; ++j) {
      push(at(i, j), at(i + 1, j), at(i, j + 1));
      push(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
  return out;
}

// Entry k of coons and entry k of tensors describe the same outline; the tensor one adds four
// inner points. The transform takes patch space to the device, where the area is given.
struct PatchCase {
  const char* name;
  std::vector<CoonsPatch> coons;
  std::vector<TensorPatch> tensors;
  Matrix transform;
  Rect area;
};

// Patches of every shape the corpus and odd writers give: a few pixels across (most triangles
// inside one pixel's square), large, folded, collapsed to a line or a point, joined along a
// shared side as flags 1 to 3 join them, reaching past the area, with 1 (a function's
// parameter), 3 and 4 components.
std::vector<PatchCase> patch_cases() {
  std::mt19937 random(5);
  const auto coordinate = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
  const auto unit = [&] { return static_cast<float>(coordinate(0, 1)); };
  // Four corner colours of n random components each.
  const auto corners = [&](std::size_t n) {
    std::array<ColorComponents, 4> out;
    for (ColorComponents& c : out)
      for (std::size_t i = 0; i < n; ++i) c.push_back(unit());
    return out;
  };
  // A patch near the unit square at (x, y), its points shaken by `shake`.
  const auto coons_at = [&](double x, double y, double shake, std::size_t n) {
    CoonsPatch p;
    // Unshaken points lie one unit apart round a square 3 units wide, so a step of 3 in x or y
    // puts one patch next to another.
    const std::array<Point, 12> square{
        {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}}};
    for (std::size_t k = 0; k < 12; ++k)
      p.points[k] = {x + square[k].x + coordinate(-shake, shake), y + square[k].y + coordinate(-shake, shake)};
    p.colors = corners(n);
    return p;
  };
  const auto tensor_of = [&](const CoonsPatch& c, double shake) {
    TensorPatch t;
    std::copy(c.points.begin(), c.points.end(), t.points.begin());
    // The inner points are placed relative to the first control point, which may itself have been
    // shaken.
    const Point o = c.points[0];
    const std::array<Point, 4> inner{{{1, 1}, {1, 2}, {2, 2}, {2, 1}}};
    for (std::size_t k = 0; k < 4; ++k)
      t.points[12 + k] = {o.x + inner[k].x + coordinate(-shake, shake), o.y + inner[k].y + coordinate(-shake, shake)};
    t.colors = c.colors;
    return t;
  };
  std::vector<PatchCase> cases;
  const auto add = [&](const char* name, std::vector<CoonsPatch> coons, double shake, Matrix m, Rect area) {
    std::vector<TensorPatch> tensors;
    // The tensor versions have to be made before the next statement moves the Coons patches away.
    for (const CoonsPatch& c : coons) tensors.push_back(tensor_of(c, shake));
    cases.push_back({name, std::move(coons), std::move(tensors), m, area});
  };
  std::vector<CoonsPatch> small;
  // Twelve patches in 4 columns and 3 rows. Under the scale of 0.45 below, a patch is about 3 *
  // 0.45 = 1.35 pixels wide and a grid cell about 0.07.
  for (int k = 0; k < 12; ++k) small.push_back(coons_at(3.0 * (k % 4), 3.0 * (k / 4), 0.6, 4));
  add("patches a few pixels across, four components", small, 0.6, {0.45, 0.05, -0.1, 0.3, 3.25, 2.5}, {0, 0, 8, 6});
  std::vector<CoonsPatch> large;
  for (int k = 0; k < 3; ++k) large.push_back(coons_at(3.0 * k, 0, 1.5, 3));
  add("large shaken patches, three components", large, 1.5, {4.2, 0.9, -1.1, 5.3, 4.5, 1.75}, {0, 0, 48, 40});
  CoonsPatch folded = coons_at(0, 0, 0, 1);
  // These two points cross over to x = 3.8 and x = -0.8 on a side whose ends are at x = 0, which
  // folds the patch.
  folded.points[1] = {3.8, 1.2};
  folded.points[2] = {-0.8, 2.2};
  add("a folded patch, one component", {folded}, 2.5, {10, 0, 0, 10, 2, 3}, {0, 0, 40, 40});
  CoonsPatch line, point;
  for (std::size_t k = 0; k < 12; ++k) {
    // Scaled by 2 and moved by 1, point k lands on device point (2k + 1, 2k + 1), a whole pixel on
    // the diagonal. Only the Coons versions collapse completely: tensor_of adds inner points off
    // the line, such as (1, 2).
    line.points[k] = {static_cast<double>(k), static_cast<double>(k)};
    point.points[k] = {7, 5};
  }
  line.colors = point.colors = corners(1);
  add("patches collapsed to a line through whole pixels and to a point", {line, point}, 0, {2, 0, 0, 2, 1, 1},
      {0, 0, 30, 30});
  // Each patch takes over the previous one's side given by flags 1, 2, 3, 1.
  std::vector<CoonsPatch> joined{coons_at(0, 0, 0.5, 3)};
  // Row flag - 1 lists which boundary points of the previous patch become the first four of the
  // next. Flag 3 wraps round to point 0.
  constexpr std::array<std::array<std::size_t, 4>, 3> kShared{{{3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}}};
  for (const std::size_t flag : {1U, 2U, 3U, 1U}) {
    CoonsPatch next = coons_at(coordinate(-3, 3), coordinate(-3, 3), 0.5, 3);
    // Points 3, 6, 9 and 0 are corners 1, 2, 3 and 0, so the colours below start at index flag and
    // wrap with % 4: flag 3 takes colours 3 and 0.
    for (std::size_t k = 0; k < 4; ++k) next.points[k] = joined.back().points[kShared[flag - 1][k]];
    next.colors[0] = joined.back().colors[flag];
    next.colors[1] = joined.back().colors[(flag + 1) % 4];
    joined.push_back(next);
  }
  add("patches joined along shared sides", joined, 0.5, {3, 0.5, -0.5, 3, 15, 15}, {0, 0, 40, 40});
  // The area starts and ends between pixels and away from the origin, so columns 3 to 20 and rows
  // 2 to 17 are the ones in reach.
  add("patches reaching past the area", large, 1.5, {4.2, 0.9, -1.1, 5.3, -6.5, -4.25}, {3.5, 2.25, 20.5, 17.75});
  std::vector<CoonsPatch> crowded;
  // Six patches lie almost on top of one another in a 12 by 10 area, so the same pixels are tested
  // again and again.
  for (int k = 0; k < 6; ++k) crowded.push_back(coons_at(coordinate(-1, 1), coordinate(-1, 1), 1.0, 3));
  add("patches outlasting the pixel tests mid-row", crowded, 1.0, {4, 0.5, -0.5, 4, 1, 0.5}, {0, 0, 12, 10});
  CoonsPatch not_a_number = coons_at(1, 1, 0.3, 3);
  // The second patch of this case has only finite points, which gives it pixels to store as the
  // test requires.
  not_a_number.points[5].x = std::numeric_limits<double>::quiet_NaN();
  add("a patch with a point not a number", {not_a_number, coons_at(2, 0, 0.3, 3)}, 0.3, {5, 0, 0, 5, 0, 0},
      {0, 0, 30, 30});
  return cases;
}

// Drawing straight from each patch's grid (whole, and planned then drawn in bands) stores the
// pixels, with bit-equal components, and uses the pixel tests that a plain walk over the
// patches' reference triangles does.
TEST(ShadingRasterize, PatchGridsDrawAsTheirReferenceTriangles) {
  for (const PatchCase& c : patch_cases()) {
    for (const bool tensor : {false, true}) {
      std::vector<ShadingTriangle> triangles;
      for (std::size_t k = 0; k < c.coons.size(); ++k) {
        const auto more = tensor
                              ? reference_triangles(c.tensors[k], tensor_patch_point, tensor_patch_color, c.transform)
                              : reference_triangles(c.coons[k], coons_patch_point, coons_patch_color, c.transform);
        // Patches are joined in order into one list, so the walk overwrites and counts tests
        // across patch borders as the mesh does.
        triangles.insert(triangles.end(), more.begin(), more.end());
      }
      const Walk walk = plain_walk(triangles, c.area);
      for (const std::uint64_t whole : {std::uint64_t{0}, kWholeMeshPixels}) {
        // Needed on each pass, because the budget check below assumes that only this mesh has been
        // paid for.
        reset_current_limits();
        Shading shading;
        ShadingGeometry geometry = geo::CoonsPatchMesh{c.coons, {}};
        // The variant holds Coons patches until this line replaces them. The empty second member
        // means no function, so the corner components are colours.
        if (tensor) geometry = geo::TensorProductPatchMesh{c.tensors, {}};
        shading.geometry = std::make_shared<const ShadingGeometry>(std::move(geometry));
        shading.color_space = ColorSpace::device_gray();
        const EncodedShading encoded = encode_shading(
            ShadingPattern{{}, std::make_shared<const Shading>(std::move(shading)), c.transform, 1.0F}, c.area, whole);
        const auto& mesh = std::get<encoded::Mesh>(encoded.kind);
        // The charge depends only on the number of patches, not on the pixels stored: twelve
        // patches cost 8664.
        EXPECT_EQ(current_limits().shading_budget, kShadingBudget - 722 * c.coons.size()) << c.name;
        EXPECT_EQ(mesh.visits_left, walk.visits_left) << c.name << (tensor ? ", tensor" : ", Coons");
        const ShadingPixelMap drawn = rasterize_mesh(mesh);
        std::size_t differing = 0, stored = 0;
        // 64 by 64 reaches beyond every area in the table, so pixels stored outside an area would
        // be found too.
        for (std::uint32_t y = 0; y < 64; ++y) {
          for (std::uint32_t x = 0; x < 64; ++x) {
            const auto got = drawn.find(x, y);
            const auto expected = walk.pixels.find({x, y});
            stored += got.has_value();
            const bool same = got ? expected != walk.pixels.end() && bits(*got) == bits(expected->second)
                                  : expected == walk.pixels.end();
            if (!same && ++differing <= 3)
              ADD_FAILURE() << c.name << (tensor ? ", tensor" : ", Coons") << (whole ? ", whole" : ", in bands")
                            << ": pixel " << x << ", " << y << " differs";
          }
        }
        EXPECT_EQ(differing, 0U) << c.name;
        // Without this, a case in which neither side stores a pixel would pass unnoticed.
        EXPECT_GT(stored, 0U) << c.name;
        // A mesh already drawn whole has no need of the band check; the planned one goes on to it.
        if (whole != 0) continue;
        // Bands of any height pass over the grid cells outside them and store the same.
        for (const std::uint32_t height : {1U, 7U, 64U}) {
          ShadingPixelMap band = ShadingPixelMap::over(c.area);
          std::size_t band_differing = 0;
          for (std::uint32_t first = 0; first < 64; first += height) {
            rasterize_mesh_rows(mesh, first, first + height, band);
            for (std::uint32_t y = first; y < std::min(64U, first + height); ++y) {
              for (std::uint32_t x = 0; x < 64; ++x) {
                // Compared with the whole drawing, which the loop above has already checked
                // against the plain walk.
                const auto got = band.find(x, y), in_whole = drawn.find(x, y);
                const bool same = got ? in_whole && bits(*got) == bits(*in_whole) : !in_whole;
                if (!same && ++band_differing <= 3)
                  ADD_FAILURE() << c.name << (tensor ? ", tensor" : ", Coons") << ", bands of " << height << ": pixel "
                                << x << ", " << y << " differs";
              }
            }
          }
          EXPECT_EQ(band_differing, 0U) << c.name << ", bands of " << height;
        }
      }
    }
  }
  reset_current_limits();
}

// The meshes of both tables as planned for bands, each with the area its pixels are read over.
struct PlannedMesh {
  std::string name;
  encoded::Mesh mesh;
  Rect area;
};

// Encodes both tables without drawing: 8 triangle cases with 4 channel counts and 8 patch cases in
// 2 kinds, 48 meshes in all. The names are built here because one case name occurs with several
// channel counts or kinds.
std::vector<PlannedMesh> planned_meshes() {
  std::vector<PlannedMesh> out;
  for (const std::size_t channels : {1U, 2U, 3U, 4U}) {
    for (TriangleCase& c : awkward_triangles(channels)) {
      // Meshes are encoded one after another, so the budget is refilled each time; otherwise the
      // early ones would use up what the later ones need.
      reset_current_limits();
      geo::TriangleMesh geometry;
      // Only the triangles are moved out of the case; its name and area are still read below.
      geometry.triangles = std::move(c.triangles);
      out.push_back({std::string(c.name) + ", " + std::to_string(channels) + " components",
                     encode_mesh(std::move(geometry), c.area), c.area});
    }
  }
  for (const PatchCase& c : patch_cases()) {
    reset_current_limits();
    out.push_back(
        {std::string(c.name) + ", Coons", encode_mesh(geo::CoonsPatchMesh{c.coons, {}}, c.area, c.transform), c.area});
    reset_current_limits();
    out.push_back({std::string(c.name) + ", tensor",
                   encode_mesh(geo::TensorProductPatchMesh{c.tensors, {}}, c.area, c.transform), c.area});
  }
  reset_current_limits();
  return out;
}

// A map of bytes, drawn band by band, covers the pixels a map of floats covers and holds at each
// the bytes unit_to_byte makes of its floats: slivers, NaN points and a mid-row stop included.
TEST(ShadingRasterize, ByteMapsHoldTheBytesOfTheFloats) {
  std::size_t covered_meshes = 0;
  for (const PlannedMesh& m : planned_meshes()) {
    const std::uint32_t rows = clamp_key(std::ceil(m.area.y1)), columns = clamp_key(std::ceil(m.area.x1));
    for (const std::uint32_t height : {1U, 7U, rows}) {
      // Two maps over the same area, drawn from the same mesh and the same bands, differ only in
      // what they keep for each pixel.
      ShadingPixelMap floats = ShadingPixelMap::over(m.area);
      ShadingPixelMap bytes = ShadingPixelMap::over(m.area, ShadingPixelMap::Keep::Bytes);
      ASSERT_TRUE(bytes.keeps_bytes());
      std::size_t covered = 0, differing = 0;
      for (std::uint32_t first = 0; first < rows; first += height) {
        rasterize_mesh_rows(m.mesh, first, first + height, floats);
        rasterize_mesh_rows(m.mesh, first, first + height, bytes);
        // Checked after each band, since both maps are reused and now stand for these rows alone.
        EXPECT_EQ(bytes.empty(), floats.empty()) << m.name << ", rows from " << first;
        for (std::uint32_t y = first; y < std::min(rows, first + height); ++y) {
          for (std::uint32_t x = 0; x < columns; ++x) {
            const auto f = floats.find(x, y);
            const auto b = bytes.find_bytes(x, y);
            // A map of bytes has no floats to hand out, so find returns nothing even where a pixel
            // is stored; find_bytes has to be used.
            EXPECT_FALSE(bytes.find(x, y).has_value());
            covered += f.has_value();
            std::vector<std::uint8_t> expected, got;
            if (f)
              for (const float v : *f) expected.push_back(unit_to_byte(v));
            if (b) got.assign(b->begin(), b->end());
            // Coverage is compared as well as content, so a pixel present in only one map counts
            // as a difference.
            if ((f.has_value() != b.has_value() || got != expected) && ++differing <= 3)
              ADD_FAILURE() << m.name << ", bands of " << height << ": pixel " << x << ", " << y << " differs";
          }
        }
      }
      EXPECT_EQ(differing, 0U) << m.name << ", bands of " << height;
      // Counts a mesh once for each band height at which it covered a pixel, so up to three times.
      covered_meshes += covered > 0;
    }
  }
  EXPECT_GT(covered_meshes, 40U) << "most meshes cover pixels";
}

// A mesh drawn whole when it was encoded is copied into a map of bytes as bytes.
TEST(ShadingRasterize, DrawnMeshesCopyIntoByteMaps) {
  reset_current_limits();
  // Copies the scattered case, since the list it comes from is gone after this statement.
  const TriangleCase c = awkward_triangles(3).front();
  Shading shading;
  shading.geometry = std::make_shared<const ShadingGeometry>(geo::TriangleMesh{c.triangles, {}});
  shading.color_space = ColorSpace::device_rgb();
  const EncodedShading encoded = encode_shading(
      ShadingPattern{{}, std::make_shared<const Shading>(std::move(shading)), kIdentityMatrix, 1.0F}, c.area);
  const auto& mesh = std::get<encoded::Mesh>(encoded.kind);
  // With the limit left at its default, this 64 by 48 area is drawn while encoding. The rest of
  // the test depends on that, hence an assertion that ends it.
  ASSERT_TRUE(mesh.drawn.has_value());
  ShadingPixelMap bytes = ShadingPixelMap::over(c.area, ShadingPixelMap::Keep::Bytes);
  // Rows 0 to 47 are the whole area, so this single call has to bring over every stored pixel.
  rasterize_mesh_rows(mesh, 0, 48, bytes);
  std::size_t covered = 0;
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const auto f = mesh.drawn->find(x, y);
      const auto b = bytes.find_bytes(x, y);
      ASSERT_EQ(f.has_value(), b.has_value()) << x << ", " << y;
      if (!f) continue;
      ++covered;
      // One byte for each component, in the same order as the floats.
      ASSERT_EQ(b->size(), 3U);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*b)[i], unit_to_byte((*f)[i])) << x << ", " << y;
    }
  }
  // Shows that the loop compared real pixels and did not skip them all.
  EXPECT_GT(covered, 0U);
  reset_current_limits();
}

// The odd count sits in a middle vertex, a last vertex or a later corner, so a check that looked
// only at the first colour of a mesh would give the wrong answer.
TEST(ShadingRasterize, EveryMeshColorHasCountsEachVertexAndCorner) {
  const auto color = [](std::size_t n) {
    ColorComponents c;
    for (std::size_t i = 0; i < n; ++i) c.push_back(0.5F);
    return c;
  };
  // Position and value are the same for every triangle; only the three component counts matter
  // here.
  const auto triangle = [&](std::size_t a, std::size_t b, std::size_t c) {
    return ShadingTriangle{{{0, 0}, color(a), 0}, {{9, 0}, color(b), 0}, {{0, 9}, color(c), 0}};
  };
  const auto coons = [&](std::array<std::size_t, 4> n) {
    CoonsPatch p;
    for (std::size_t k = 0; k < 4; ++k) p.colors[k] = color(n[k]);
    return p;
  };
  const auto tensor = [&](std::array<std::size_t, 4> n) {
    TensorPatch p;
    for (std::size_t k = 0; k < 4; ++k) p.colors[k] = color(n[k]);
    return p;
  };
  struct Case {
    const char* name;
    ShadingGeometry geometry;
    // The count asked for, which need not be the one the colours have: colours of four that agree
    // with each other still fail when asked for three.
    std::size_t components;
    bool expected;
  };
  const Case cases[] = {
      {"triangles of four", geo::TriangleMesh{{triangle(4, 4, 4), triangle(4, 4, 4)}, {}}, 4, true},
      {"triangles of four asked for three", geo::TriangleMesh{{triangle(4, 4, 4)}, {}}, 3, false},
      {"a last vertex of one", geo::TriangleMesh{{triangle(3, 3, 3), triangle(3, 3, 1)}, {}}, 3, false},
      {"a middle vertex of five", geo::TriangleMesh{{triangle(4, 5, 4)}, {}}, 4, false},
      {"Coons patches of three", geo::CoonsPatchMesh{{coons({3, 3, 3, 3}), coons({3, 3, 3, 3})}, {}}, 3, true},
      {"a Coons corner of two", geo::CoonsPatchMesh{{coons({3, 3, 3, 3}), coons({3, 3, 3, 2})}, {}}, 3, false},
      {"tensor patches of one", geo::TensorProductPatchMesh{{tensor({1, 1, 1, 1})}, {}}, 1, true},
      {"a tensor corner of four", geo::TensorProductPatchMesh{{tensor({1, 4, 1, 1})}, {}}, 1, false},
  };
  for (const Case& c : cases) {
    // Only the geometry is set, so the answer has to come from its colours and not from anything
    // that encoding would fill in.
    encoded::Mesh mesh;
    mesh.geometry = std::make_shared<const ShadingGeometry>(c.geometry);
    EXPECT_EQ(every_mesh_color_has(mesh, c.components), c.expected) << c.name;
  }
  // A mesh without geometry has no colour to contradict the count, yet the answer is false, so
  // callers need no null check of their own.
  EXPECT_FALSE(every_mesh_color_has(encoded::Mesh{}, 3)) << "no geometry";
}

}  // namespace
}  // namespace quirelet::pdf_interpret
