// The resampling budget is asked of an image's samples as they come, before its alpha channel
// is merged in; the merged four channels are held to it again by the resampler, whose refusal
// draws the source samples under a warning of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../src/image_pipeline.hpp"
#include "../src/render_context.hpp"
#include "quirelet/base/log.hpp"

namespace quirelet::pdf_raster::test {
namespace {

constexpr std::string_view kTarget = "Ostrel::renderer";

// A row of 16384 grey samples halved in width and stretched 16384 times in height: one channel
// of it fits the budget, the premultiplied copy and intermediate of four channels do not.
constexpr std::uint32_t kWide = 16384;
const pdf_interpret::Matrix kHalfWideTall{0.5, 0, 0, 16384, 0, 0};

ImagePixels grey_row() {
  return ImagePixels{std::vector<std::uint8_t>(kWide, 40), kWide, 1, 1};
}

// The renderer's warnings while the grey row is drawn with `alpha`.
std::vector<std::string> warnings_of(AlphaMask alpha) {
  auto context = RenderContext::create(50, 50);
  std::vector<std::string> warnings;
  base::install_log_filter(base::LogFilter::parse("warn"));
  const base::LogSink previous = base::set_log_sink([&](const base::LogRecord& record) {
    if (record.target == kTarget && record.level == base::LogLevel::Warn) warnings.push_back(record.message);
  });
  draw_image_limited(*context, grey_row(), std::move(alpha), kHalfWideTall, {});
  base::set_log_sink(previous);
  return warnings;
}

TEST(RasterImageBudget, AlphaMergedAfterTheBudgetFallsBackToTheSourceInTheResampler) {
  const auto warnings = warnings_of(AlphaMask{std::vector<std::uint8_t>(kWide, 255), kWide, 1});
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "Image resampling failed or exceeded its buffer limit; falling back to source data"});
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
