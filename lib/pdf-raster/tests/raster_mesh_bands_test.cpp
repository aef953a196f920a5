// Mesh shadings drawn a band of rows at a time against the same mesh rasterised over its whole
// area at once and sampled pixel by pixel: the bytes must not depend on where the bands fall.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../src/function_shading_grid.hpp"
#include "../src/mesh_shading_image.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/shading.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_raster {
namespace {

namespace pi = pdf_interpret;
namespace geo = pdf_interpret::shading_geometry;

// The count is part of the value: the cases below pass one to five numbers to get colours that
// match or deliberately miss the size of their colour space.
pi::ColorComponents components(std::initializer_list<float> values) {
  pi::ColorComponents c;
  for (const float v : values) c.push_back(v);
  return c;
}

// A function read from its dictionary's text.
pi::SharedFunction function_of(std::string_view text) {
  // A text that fails to parse is recorded as a failure, then a default object stands in for it,
  // so the empty optional is never dereferenced.
  pdf_syntax::SyntaxReader reader(testing::bytes(text));
  const auto object = reader.read_object(pdf_syntax::SyntaxContext::detached(false));
  EXPECT_TRUE(object.has_value());
  return pi::PdfFunction::from_object(object.value_or(pdf_syntax::SyntaxObject()));
}

// A function of t, stepping inside triangles so that interpolating its colours would show.
pi::ShadingFunction stepped_function() {
  // The two pieces meet at t = 0.4 without joining: just below it the colour nears [0.5 0 1], at
  // it the second piece starts from [1 1 0]. Each piece gets its own 0 to 1 input, so t = 0.2
  // becomes 0.5 and gives [0.25 0.1 1]. Blending vertex colours across the jump would give shades
  // the function never returns.
  return pi::ShadingFunction{function_of(
      "<< /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] "
      "/C0 [0 0.2 1] /C1 [0.5 0 1] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 1 0.3] /N 2 >>] >>")};
}

// A transfer that treats each channel differently, so that a pixel's channels mixed up show.
pi::TransferFunctions uneven_transfer() {
  // Each curve is 0.1 + 0.8 * x^N. An input of 0.25 gives 0.5 for exponent 0.5, 0.3 for 1 and
  // 0.125 for 2.5.
  const auto curve = [](std::string_view exponent) {
    return function_of(std::string("<< /FunctionType 2 /Domain [0 1] /C0 [0.1] /C1 [0.9] /N ") + std::string(exponent) +
                       " >>");
  };
  return std::array<pi::SharedFunction, 4>{curve("0.5"), curve("1"), curve("2.5"), curve("1")};
}

struct BandCase {
  const char* name;
  pi::ShadingGeometry geometry;
  pi::SharedColorSpace space;
  pi::TransferFunctions transfer = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of its bytes.
void PrintTo(const BandCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr int kWidth = 37;
// Not a multiple of 2, 5 or 16, the band heights tried below, so equal bands cannot fill it: 41 =
// 2 * 16 + 9.
constexpr int kHeight = 41;

// One generator with a fixed seed feeds all the cases in turn. Adding, removing or reordering a
// draw therefore changes the coordinates and colours of everything built after it.
std::vector<BandCase> band_cases() {
  std::mt19937 random(3);
  const auto coordinate = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
  // Points may fall up to 6 units outside the width and height, so shapes are also cut by the
  // edges of the drawn box.
  const auto point = [&] { return pi::Point{coordinate(-6, kWidth + 6), coordinate(-6, kHeight + 6)}; };
  const auto value = [&] { return static_cast<float>(coordinate(0, 1)); };
  // Gives n random triangles plus three fixed shapes with random colours, so triangles(30, 4)
  // holds 33.
  const auto triangles = [&](std::size_t n, int channels) {
    geo::TriangleMesh mesh;
    const auto color = [&] {
      if (channels == 1) return components({value()});
      if (channels == 3) return components({value(), value(), value()});
      return components({value(), value(), value(), value()});
    };
    for (std::size_t i = 0; i < n; ++i)
      mesh.triangles.push_back({{point(), color(), 0}, {point(), color(), 0}, {point(), color(), 0}});
    // Across every band edge, thinner than a pixel, and without area.
    mesh.triangles.push_back(
        {{{-3, -3}, color(), 0}, {{kWidth + 3.0, 20}, color(), 0}, {{5, kHeight + 3.0}, color(), 0}});
    mesh.triangles.push_back({{{2, 1}, color(), 0}, {{30, 39}, color(), 0}, {{2.4, 1}, color(), 0}});
    // All three points lie on the line y = x, which makes the area exactly zero.
    mesh.triangles.push_back({{{3, 3}, color(), 0}, {{15, 15}, color(), 0}, {{27, 27}, color(), 0}});
    return mesh;
  };
  std::vector<BandCase> cases;
  cases.push_back({"gray triangles", triangles(40, 1), pi::ColorSpace::device_gray()});
  cases.push_back({"rgb triangles", triangles(40, 3), pi::ColorSpace::device_rgb()});
  cases.push_back({"cmyk triangles", triangles(40, 4), pi::ColorSpace::device_cmyk()});
  cases.push_back(
      {"rgb triangles under a transfer", triangles(30, 3), pi::ColorSpace::device_rgb(), uneven_transfer()});
  cases.push_back(
      {"cmyk triangles under a transfer", triangles(30, 4), pi::ColorSpace::device_cmyk(), uneven_transfer()});
  // Vertices of fewer or more components than the space has: their pixels take the colour's own
  // conversion, the rest of the row the space's.
  geo::TriangleMesh uneven = triangles(30, 4);
  // Only vertex a is changed, so a single triangle mixes component counts. Indices 0, 7, 14, 21
  // and 28 get one component, then 3, 12, 21 and 30 get five; 21 is in both runs and ends with
  // five.
  for (std::size_t i = 0; i < uneven.triangles.size(); i += 7) uneven.triangles[i].a.color = components({value()});
  for (std::size_t i = 3; i < uneven.triangles.size(); i += 9)
    uneven.triangles[i].a.color = components({value(), value(), value(), value(), value()});
  cases.push_back({"cmyk triangles of uneven colours", std::move(uneven), pi::ColorSpace::device_cmyk()});
  geo::TriangleMesh with_function = triangles(25, 1);
  // The vertices carry one value, t, while the space is RGB, because the function turns each t
  // into three components.
  with_function.function = stepped_function();
  cases.push_back({"triangles through a function", std::move(with_function), pi::ColorSpace::device_rgb()});
  // A Coons patch folded over itself, and tensor patches with random control points.
  geo::CoonsPatchMesh coons;
  pi::CoonsPatch folded;
  // The corners are entries 0, 3, 6 and 9, one for each of the four colours. The control points
  // between the first two swing to x = 40 and then to x = -8, while the opposite side stays
  // straight at x = 36.
  folded.points = {{{0, 0},
                    {40, 12},
                    {-8, 25},
                    {0, 40},
                    {12, 40},
                    {24, 40},
                    {36, 40},
                    {36, 26},
                    {36, 12},
                    {36, 0},
                    {24, 0},
                    {12, 0}}};
  folded.colors = {components({0, 0, 1}), components({1, 0, 0}), components({0, 1, 0}), components({1, 1, 0})};
  coons.patches.push_back(folded);
  cases.push_back({"a folded coons patch", std::move(coons), pi::ColorSpace::device_rgb()});
  geo::TensorProductPatchMesh tensors;
  for (int k = 0; k < 3; ++k) {
    pi::TensorPatch patch;
    for (pi::Point& p : patch.points) p = point();
    patch.colors = {components({value()}), components({value()}), components({value()}), components({value()})};
    tensors.patches.push_back(patch);
  }
  tensors.function = stepped_function();
  cases.push_back({"tensor patches through a function", std::move(tensors), pi::ColorSpace::device_gray()});
  geo::TensorProductPatchMesh cmyk_tensors;
  for (int k = 0; k < 3; ++k) {
    pi::TensorPatch patch;
    for (pi::Point& p : patch.points) p = point();
    for (pi::ColorComponents& c : patch.colors) c = components({value(), value(), value(), value()});
    cmyk_tensors.patches.push_back(patch);
  }
  cases.push_back({"cmyk tensor patches", std::move(cmyk_tensors), pi::ColorSpace::device_cmyk()});
  return cases;
}

class MeshBands : public ::testing::TestWithParam<BandCase> {};

// Three comparisons share one mesh: bands under the upright mapping, bands under a turned one, and
// a mesh already drawn when it was encoded. The references for the first two are computed here
// pixel by pixel; the third must reproduce the upright one.
TEST_P(MeshBands, BandsDrawWhatTheWholeMeshDraws) {
  const BandCase& c = GetParam();
  // The limits outlive a single case, so they are reset before each encoding and again at the end.
  pi::reset_current_limits();
  pi::Shading shading;
  shading.geometry = std::make_shared<const pi::ShadingGeometry>(c.geometry);
  shading.color_space = c.space;
  // The background needs as many components as the space, so the one-component default is replaced
  // for three and four.
  shading.background = components({0.5F});
  if (c.space->component_count() == 3) shading.background = components({0.5F, 0.25F, 0.75F});
  if (c.space->component_count() == 4) shading.background = components({0.1F, 0.2F, 0.3F, 0.4F});
  // A box off the pixel grid, as a clipped path gives.
  const pi::Rect box{0.25, 0.75, kWidth + 0.25, kHeight + 0.75};
  // The shading is moved from here, so its geometry, space and background must all be set before
  // this point.
  const pi::ShadingPattern pattern{c.transfer, std::make_shared<const pi::Shading>(std::move(shading)),
                                   pi::kIdentityMatrix, 0.8F};
  // The area is the box grown by one unit on each side. The explicit 0 sets this encoding apart
  // from at_once below, which takes the default and must come out already drawn.
  const pi::EncodedShading encoded =
      pi::encode_shading(pattern, pi::Rect{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}, 0);
  // A reference into encoded, which has to outlive it; std::get throws if the shading was not
  // encoded as a mesh.
  const auto& mesh = std::get<pi::encoded::Mesh>(encoded.kind);

  // The reference: the whole area at once, every pixel converted on its own.
  const pi::ShadingPixelMap whole = pi::rasterize_mesh(mesh);
  // Clamps before the cast, since converting an out-of-range double to an unsigned integer is
  // undefined. 12.9 gives 12, 70000 gives 65535, and negative values and NaN give 0.
  const auto key = [](double v) { return static_cast<std::uint32_t>(v >= 0 ? std::min(v, 65535.0) : 0.0); };
  std::size_t covered = 0;
  // Besides returning the pixels, this restarts and refills covered, so the count must be read
  // before the next call.
  const auto reference = [&](const pi::EncodedShading& e) {
    std::vector<std::uint32_t> out(std::size_t{kWidth} * kHeight);
    covered = 0;
    for (int j = 0; j < kHeight; ++j) {
      for (int i = 0; i < kWidth; ++i) {
        // Pixels are sampled at their centres: the first one is at (0.75, 1.25), half a pixel in
        // from the box's corner.
        const pi::Point p = pi::transform_point(e.to_shading, {box.x0 + i + 0.5, box.y0 + j + 0.5});
        std::uint32_t& pixel = out[std::size_t(j) * kWidth + i];
        const auto stored = whole.find(key(p.x), key(p.y));
        if (!stored) {
          pixel = shading_sample_pixel(e, e.background);
          continue;
        }
        ++covered;
        pi::ColorComponents values;
        // The map stores interpolated components, not finished colours, so the function and the
        // colour conversion both run after interpolation, once for each pixel.
        for (const float v : *stored) values.push_back(v);
        if (mesh.function) {
          const auto outputs = mesh.function->evaluate(values);
          // EXPECT rather than ASSERT, because a lambda that returns a value cannot use the fatal
          // form. On failure the raw components are used and the loop goes on.
          EXPECT_TRUE(outputs.has_value());
          values = outputs.value_or(values);
        }
        pixel = shading_sample_pixel(e, pi::color_to_rgba8(*c.space, values.items(), 1.0F));
      }
    }
    return out;
  };
  const auto expect_bands = [&](const pi::EncodedShading& e, const std::vector<std::uint32_t>& expected,
                                const char* mapping) {
    for (const int rows : {1, 2, 5, 16, 0}) {
      // Filled with a marker, so a pixel that no band writes shows up as a difference instead of
      // passing as zero.
      std::vector<std::uint32_t> drawn(expected.size(), 0xDEADBEEFU);
      fill_mesh_shading(e, box, kWidth, kHeight, reinterpret_cast<unsigned char*>(drawn.data()),
                        std::size_t{kWidth} * 4, rows);
      std::size_t differing = 0;
      // The count rises only for pixels that differ, and just the first three are reported one by
      // one: ten wrong pixels give three messages and a final count of 10.
      for (std::size_t k = 0; k < drawn.size(); ++k)
        if (drawn[k] != expected[k] && ++differing <= 3)
          ADD_FAILURE() << mapping << ", bands of " << rows << ": pixel " << k % kWidth << ", " << k / kWidth << " is "
                        << std::hex << drawn[k] << ", not " << expected[k];
      EXPECT_EQ(differing, 0U) << mapping << ", bands of " << rows;
    }
  };
  const std::vector<std::uint32_t> expected = reference(encoded);
  // Guards against a match made of background alone: of 1517 pixels, more than 379 must come from
  // the mesh.
  EXPECT_GT(covered, expected.size() / 4) << "the mesh covers a good part of the box";
  expect_bands(encoded, expected, "upright");
  // Sampled through a turned mapping, each pixel's row and column looked up on its own.
  pi::EncodedShading turned = encoded;
  // Only the mapping changes. The reference goes on reading the same rasterised map, at other
  // positions.
  turned.to_shading = {0.9, 0.3, -0.2, 0.95, 2.0, -1.0};
  const std::vector<std::uint32_t> expected_turned = reference(turned);
  EXPECT_GT(covered, expected.size() / 4) << "the turned mesh covers a good part of the box";
  expect_bands(turned, expected_turned, "turned");
  // Small enough to be drawn whole when encoded: the same image again.
  pi::reset_current_limits();
  const pi::EncodedShading at_once =
      pi::encode_shading(pattern, pi::Rect{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1});
  // Stops the test if the mesh was not drawn in advance, as the comparison below would then repeat
  // the banded path. The closing reset is skipped in that event, and the next case's opening one
  // makes up for it.
  ASSERT_TRUE(std::get<pi::encoded::Mesh>(at_once.kind).drawn.has_value());
  std::vector<std::uint32_t> drawn(expected.size(), 0xDEADBEEFU);
  fill_mesh_shading(at_once, box, kWidth, kHeight, reinterpret_cast<unsigned char*>(drawn.data()),
                    std::size_t{kWidth} * 4);
  // Compared with the upright reference, since at_once keeps the mapping it was encoded with.
  EXPECT_EQ(drawn, expected);
  pi::reset_current_limits();
}

// Cases are numbered by their place in the list, so test 7 is the folded Coons patch; inserting a
// case earlier renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Kinds, MeshBands, ::testing::ValuesIn(band_cases()));

}  // namespace
}  // namespace quirelet::pdf_raster
