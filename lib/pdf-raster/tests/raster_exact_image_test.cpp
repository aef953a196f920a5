// Grids placed pixel for pixel are drawn straight from their samples; Cairo drawing the same
// grid from a premultiplied surface is the reference, over a table of sizes, quarter turns and
// mirrors, offsets with rounding noise, clips, paints and coverage, and transforms a hair off
// the exact ones, which the straight path must leave to Cairo.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../src/exact_image.hpp"
#include "../src/render_context.hpp"

namespace quirelet::pdf_raster::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kCanvasWide = 97;
constexpr int kCanvasHigh = 83;

Path rect_path(double x0, double y0, double x1, double y1) {
  Path path;
  pdf_interpret::append_rect_path(path, Rect{x0, y0, x1, y1});
  return path;
}

// Bilevel text strokes over a ramp, so that every sample's place shows: `levels` false keeps
// to 0 and 255, as a bilevel scan drawn at full size does.
Bytes samples(std::uint32_t w, std::uint32_t h, std::uint32_t channels, bool levels) {
  Bytes out;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (std::uint32_t c = 0; c < channels; ++c) {
        const bool ink = (x / 2 + y / 3 + c) % 3 == 0 || (x * 7 + y * 3) % 11 == 0;
        out.push_back(levels ? static_cast<std::uint8_t>((x * 37 + y * 11 + c * 90) % 256) : (ink ? 0 : 255));
      }
  return out;
}

SurfacePtr reference_surface(const SampleGrid& grid, bool coverage) {
  SurfacePtr surface = make_image_surface(coverage ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(grid.width), static_cast<int>(grid.height));
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < grid.height; ++y) {
    for (std::uint32_t x = 0; x < grid.width; ++x) {
      const std::uint8_t* s = grid.samples.data() + (std::size_t{y} * grid.width + x) * grid.channels;
      if (coverage) {
        data[y * stride + x] = s[0];
        continue;
      }
      const std::uint32_t r = s[0];
      const std::uint32_t g = grid.channels == 3 ? s[1] : s[0];
      const std::uint32_t b = grid.channels == 3 ? s[2] : s[0];
      reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = 0xFF000000U | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

enum class Kind { Grey, Rgb, Stencil };
enum class ClipKind { None, Aligned, Cutting };

struct Case {
  std::string name;
  Kind kind;
  std::uint32_t width, height;
  pdf_interpret::Matrix transform;
  bool exact;  // whether the straight path takes the draw
  SamplingQuality quality = SamplingQuality::Low;
  ClipKind clip = ClipKind::None;
  pdf_interpret::RgbaColor paint{0, 0, 0, 1};
  bool levels = false;  // coverage or colour of every level, not just 0 and 255
};

// Quarter turns and mirrors placing a w x h grid with its box's corner at (x, y).
pdf_interpret::Matrix oriented(int a, int b, int c, int d, double x, double y, std::uint32_t w, std::uint32_t h) {
  const double e = x - std::min(0.0, double(a) * w) - std::min(0.0, double(c) * h);
  const double f = y - std::min(0.0, double(b) * w) - std::min(0.0, double(d) * h);
  return {double(a), double(b), double(c), double(d), e, f};
}

std::vector<Case> cases() {
  std::vector<Case> out;
  const int orientations[8][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, -1}, {-1, 0, 0, -1},
                                  {0, 1, 1, 0}, {0, -1, 1, 0}, {0, 1, -1, 0}, {0, -1, -1, 0}};
  for (const Kind kind : {Kind::Grey, Kind::Rgb, Kind::Stencil}) {
    for (const auto& o : orientations) {
      const std::string name = std::to_string(int(kind)) + " [" + std::to_string(o[0]) + ' ' + std::to_string(o[1]) +
                               ' ' + std::to_string(o[2]) + ' ' + std::to_string(o[3]) + ']';
      out.push_back({name, kind, 41, 29, oriented(o[0], o[1], o[2], o[3], 9, 13, 41, 29), true});
      // Partly off the canvas on two sides, filtered, under a clip on pixel edges.
      out.push_back({name + " off the canvas",
                     kind,
                     60,
                     45,
                     oriented(o[0], o[1], o[2], o[3], -17, 50, 60, 45),
                     true,
                     SamplingQuality::Medium,
                     ClipKind::Aligned,
                     {0.3F, 0.6F, 0.9F, 0.5F},
                     true});
    }
    out.push_back({"one pixel", kind, 1, 1, {1, 0, 0, 1, 40, 40}, true});
    out.push_back({"rounding noise",
                   kind,
                   33,
                   20,
                   {1 + 1e-13, 2e-14, -1e-14, 1 - 3e-13, 12 + 4e-9, 7 - 2e-9},
                   true,
                   SamplingQuality::Low,
                   ClipKind::None,
                   {0.8F, 0.1F, 0.2F, 1},
                   true});
    out.push_back({"all levels, translucent paint",
                   kind,
                   50,
                   50,
                   {1, 0, 0, -1, 20, 60},
                   true,
                   SamplingQuality::Low,
                   ClipKind::None,
                   {0.25F, 0.5F, 0.75F, 0.6F},
                   true});
    // Page numbers read as single-precision floats still land pixel for pixel, nearest or
    // filtered: Cairo samples a grid so placed by the nearest pixel whatever the filter.
    out.push_back(
        {"single-precision scale", kind, 60, 45, {0.99999996185302731, 0, 0, 0.99999996185302731, 0, 0}, true});
    out.push_back({"single-precision scale, flipped",
                   kind,
                   60,
                   45,
                   {0.9999999566446941, 0, 0, -0.99999996470528041, 5, 70 + 1.7252614270546474e-07},
                   true,
                   SamplingQuality::Low,
                   ClipKind::Aligned,
                   {0.2F, 0.3F, 0.4F, 0.7F},
                   true});
    out.push_back({"scale within the matrix's rounding", kind, 60, 45, {1 + 3e-6, 0, 0, 1 - 3e-6, 8, 9}, true});
    out.push_back({"single-precision scale, filtered",
                   kind,
                   60,
                   45,
                   {0.99999996185302731, 0, 0, 0.99999996185302731, 0, 0},
                   true,
                   SamplingQuality::Medium,
                   ClipKind::None,
                   {0, 0, 0, 1},
                   true});
    out.push_back({"scale within the matrix's rounding, filtered, turned",
                   kind,
                   60,
                   45,
                   {3e-6, 1 + 3e-6, -1 + 2e-6, -1e-6, 60 + 1e-4, 3 - 2e-4},
                   true,
                   SamplingQuality::Medium,
                   ClipKind::None,
                   {0.5F, 0.5F, 0, 0.8F},
                   true});
    out.push_back({"rounding noise, filtered",
                   kind,
                   33,
                   20,
                   {1 + 1e-13, 0, 0, 1 - 3e-13, 12 + 4e-9, 7},
                   true,
                   SamplingQuality::Medium});
    // Cairo's matrix keeps these apart from the exact ones.
    out.push_back({"half-pixel offset", kind, 30, 30, {1, 0, 0, 1, 10.5, 10}, false});
    out.push_back({"scale a hair off", kind, 30, 30, {1.001, 0, 0, 1, 10, 10}, false});
    out.push_back({"scale off by a corner's rounding", kind, 300, 30, {1 + 3.5e-6, 0, 0, 1, 10, 10}, false});
    out.push_back({"offset a hair off", kind, 30, 30, {1, 0, 0, 1, 10.001, 10}, false});
    out.push_back({"doubled", kind, 30, 30, {2, 0, 0, 2, 10, 10}, false});
    out.push_back({"skewed", kind, 30, 30, {1, 0.01, 0, 1, 10, 10}, false});
    out.push_back({"best filter is Cairo's", kind, 30, 30, {1, 0, 0, 1, 10, 10}, true, SamplingQuality::High});
    out.push_back(
        {"clip cutting pixels", kind, 30, 30, {1, 0, 0, 1, 1, 10}, false, SamplingQuality::Low, ClipKind::Cutting});
    out.push_back({"clip cutting pixels beyond the grid",
                   kind,
                   30,
                   30,
                   {1, 0, 0, 1, 10, 10},
                   true,
                   SamplingQuality::Low,
                   ClipKind::Cutting,
                   {0.1F, 0.2F, 0.3F, 0.9F},
                   true});
  }
  return out;
}

// What is under the image: a translucent band and an opaque one, so that source over shows.
void underlay(RenderContext& context) {
  context.set_transform(pdf_interpret::kIdentityMatrix);
  context.set_solid_paint({0.9F, 0.2F, 0.1F, 0.5F});
  context.fill_path(rect_path(0, 0, kCanvasWide, 40.5));
  context.set_solid_paint({0.1F, 0.7F, 0.3F, 1});
  context.fill_path(rect_path(0, 40.5, kCanvasWide, kCanvasHigh));
}

std::optional<Bytes> draw(const Case& test, const SampleGrid& grid, bool straight, bool* taken) {
  auto context = RenderContext::create(kCanvasWide, kCanvasHigh);
  if (!context) return std::nullopt;
  underlay(*context);
  if (test.clip == ClipKind::Aligned) context->push_clip(rect_path(3, 2, 70, 60), FillRule::NonZero);
  if (test.clip == ClipKind::Cutting) context->push_clip(rect_path(3.5, 2, 70, 60.25), FillRule::NonZero);
  context->set_transform(test.transform);
  context->set_solid_paint(test.paint);
  const bool coverage = test.kind == Kind::Stencil;
  if (straight) {
    *taken = coverage ? context->draw_stencil_exact(grid, test.quality) : context->draw_image_exact(grid, test.quality);
    if (!*taken) return std::nullopt;
  } else {
    SurfacePtr surface = reference_surface(grid, coverage);
    if (!surface) return std::nullopt;
    if (coverage) {
      context->draw_stencil(surface.get(), test.quality);
    } else {
      context->fill_image_rect(surface.get(), test.quality);
    }
  }
  if (test.clip != ClipKind::None) context->pop_clip();
  Bytes out(std::size_t{kCanvasWide} * kCanvasHigh * 4);
  if (!context->render(out)) return std::nullopt;
  return out;
}

TEST(RasterExactImage, MatchesCairoDrawingTheSameGrid) {
  for (const Case& test : cases()) {
    SCOPED_TRACE(test.name);
    const std::uint32_t channels = test.kind == Kind::Rgb ? 3 : 1;
    const Bytes data = samples(test.width, test.height, channels, test.levels);
    const SampleGrid grid{data, test.width, test.height, channels};
    bool taken = false;
    const auto straight = draw(test, grid, true, &taken);
    // The best filter is the caller's to keep from the straight path: it is still pixel exact
    // when taken.
    EXPECT_EQ(taken, test.exact);
    if (!taken) continue;
    const auto reference = draw(test, grid, false, &taken);
    ASSERT_TRUE(straight && reference);
    std::size_t differing = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < straight->size(); ++i) {
      if ((*straight)[i] == (*reference)[i]) continue;
      if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0U) << "first at pixel " << first / 4 % kCanvasWide << ',' << first / 4 / kCanvasWide
                             << " straight " << int((*straight)[first]) << " Cairo " << int((*reference)[first]);
  }
}

TEST(RasterExactImage, MappingPutsEachSampleUnderOnePixel) {
  // A 3 x 2 grid turned a quarter: sample (i, j) lands on device pixel (x0 + j, y0 + 2 - i).
  const auto m = exact_pixel_mapping({0, -1, 1, 0, 5, 9}, 3, 2);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ((std::array{m->x0, m->y0, m->x1, m->y1}), (std::array{5, 6, 7, 9}));
  for (int y = m->y0; y < m->y1; ++y) {
    for (int x = m->x0; x < m->x1; ++x) {
      const std::int64_t i = m->i0 + (x - m->x0) * m->di_dx + (y - m->y0) * m->di_dy;
      const std::int64_t j = m->j0 + (x - m->x0) * m->dj_dx + (y - m->y0) * m->dj_dy;
      EXPECT_EQ(j, x - 5);
      EXPECT_EQ(i, 8 - y);
    }
  }
  EXPECT_FALSE(exact_pixel_mapping({1, 0, 0, 1, 0.25, 0}, 3, 2).has_value());
  EXPECT_FALSE(exact_pixel_mapping({1, 1, 0, 1, 0, 0}, 3, 2).has_value());
  EXPECT_FALSE(exact_pixel_mapping({0, 0, 0, 1, 0, 0}, 3, 2).has_value());
  EXPECT_FALSE(exact_pixel_mapping({1, 0, 0, 1, 0, 0}, 0, 2).has_value());
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
