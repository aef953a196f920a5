// An image with a side longer than Cairo's surfaces take, drawn at or above its own size, is
// resampled down to what Cairo takes and drawn where its samples fall, not skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../src/image_pipeline.hpp"
#include "../src/render_context.hpp"
#include "quirelet/base/log.hpp"

namespace quirelet::pdf_raster::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kTarget = "Ostrel::renderer";
constexpr std::uint32_t kLong = 40000;
constexpr std::uint32_t kShort = 2;
constexpr std::uint32_t kStripe = 10;  // samples per stripe along the long side
constexpr double kFirstShown = 20000;  // the first sample along the long side on the canvas
constexpr int kCanvasLong = 120;
constexpr int kCanvasShort = 6;

enum class Kind { Grey, Rgb, Stencil };

struct Case {
  std::string name;
  Kind kind;
  bool vertical;  // the long side runs down the page
  double scale;   // device pixels per sample
};

bool on_stripe(std::uint32_t i) {
  return (i / kStripe) % 2 == 0;
}

// Stripes of "on" and "off" samples along the long side: grey 20 / 230, red / blue, or full /
// no coverage.
Bytes samples(const Case& c) {
  const std::uint32_t channels = c.kind == Kind::Rgb ? 3 : 1;
  Bytes out;
  out.reserve(std::size_t{kLong} * kShort * channels);
  for (std::uint32_t y = 0; y < (c.vertical ? kLong : kShort); ++y) {
    for (std::uint32_t x = 0; x < (c.vertical ? kShort : kLong); ++x) {
      const bool on = on_stripe(c.vertical ? y : x);
      if (c.kind == Kind::Rgb) {
        const Bytes pixel = on ? Bytes{230, 20, 20} : Bytes{20, 20, 230};
        out.insert(out.end(), pixel.begin(), pixel.end());
      } else if (c.kind == Kind::Grey) {
        out.push_back(on ? 20 : 230);
      } else {
        out.push_back(on ? 255 : 0);
      }
    }
  }
  return out;
}

class RasterWideImage : public testing::TestWithParam<Case> {};

TEST_P(RasterWideImage, IsDrawnWhereItsSamplesFall) {
  const Case& c = GetParam();
  const int width = c.vertical ? kCanvasShort : kCanvasLong;
  const int height = c.vertical ? kCanvasLong : kCanvasShort;
  auto context = RenderContext::create(width, height);
  ASSERT_NE(context, nullptr);
  const double shift = -kFirstShown * c.scale;
  const pdf_interpret::Matrix transform{c.scale, 0, 0, c.scale, c.vertical ? 0 : shift, c.vertical ? shift : 0};
  const std::uint32_t w = c.vertical ? kShort : kLong;
  const std::uint32_t h = c.vertical ? kLong : kShort;

  std::vector<std::string> warnings;
  base::install_log_filter(base::LogFilter::parse("warn"));
  const base::LogSink previous = base::set_log_sink([&](const base::LogRecord& record) {
    if (record.target == kTarget && record.level == base::LogLevel::Warn) warnings.push_back(record.message);
  });
  if (c.kind == Kind::Stencil) {
    context->set_solid_paint({0.9, 0.1, 0.1, 1});
    draw_stencil_limited(*context, AlphaMask{samples(c), w, h}, transform, {});
  } else {
    const std::uint32_t channels = c.kind == Kind::Rgb ? 3 : 1;
    draw_image_limited(*context, ImagePixels{samples(c), w, h, channels}, std::nullopt, transform, {});
  }
  base::set_log_sink(previous);
  EXPECT_TRUE(warnings.empty()) << warnings.front();

  Bytes rgba(std::size_t(width) * height * 4);
  ASSERT_TRUE(context->render(rgba));
  // The middle of each stripe on the canvas, across the image's second row of samples.
  const int across = static_cast<int>(std::floor(1.5 * c.scale));
  for (std::uint32_t i = kFirstShown + kStripe / 2; (i - kFirstShown) * c.scale < kCanvasLong - 2; i += kStripe) {
    const int along = static_cast<int>(std::floor((i - kFirstShown) * c.scale));
    const std::size_t at = (std::size_t(c.vertical ? along : across) * width + (c.vertical ? across : along)) * 4;
    const bool on = on_stripe(i);
    SCOPED_TRACE("sample " + std::to_string(i) + " at device " + std::to_string(along));
    switch (c.kind) {
      case Kind::Grey:
        EXPECT_NEAR(rgba[at], on ? 20 : 230, 30);
        EXPECT_EQ(rgba[at + 3], 255);
        break;
      case Kind::Rgb:
        EXPECT_NEAR(rgba[at], on ? 230 : 20, 30);
        EXPECT_NEAR(rgba[at + 2], on ? 20 : 230, 30);
        break;
      case Kind::Stencil: EXPECT_NEAR(rgba[at + 3], on ? 255 : 0, 30); break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, RasterWideImage,
                         testing::Values(Case{"RgbAcross", Kind::Rgb, false, 1.0},
                                         Case{"GreyDown", Kind::Grey, true, 1.0},
                                         Case{"RgbEnlarged", Kind::Rgb, false, 1.5},
                                         Case{"StencilAcross", Kind::Stencil, false, 1.0}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace quirelet::pdf_raster::test
