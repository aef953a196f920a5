// The optimiser's image settings as doc_optimize reads them: clamping of the resolutions, the
// compression words and the quality that comes with each of them.
#include "../src/tools/optimize_arguments.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirelet::automation {
namespace {

using optimize::ImageCompression;

// One row pairs the JSON passed in with the values expected after reading, which can differ from
// those in the JSON.
struct SettingsCase {
  const char* color;  // the `color` argument as JSON
  double ppi;
  double above_ppi;
  ImageCompression compression;
  int quality;
};

// The threshold may not lie below the target, so above_ppi 50 with ppi 100 becomes 100, and ppi
// 5000 stops at 2400 and lifts the default threshold of 225 with it. Quality is held between 1 and
// 100 and counts where "jpeg" is spelled out: 80 without a compression word leaves 60. Zip and
// retain give 0, so even the string "high" is no error there.
TEST(OptimizeArguments, ImageSettingsAreClampedAndOnlyJpegCarriesAQuality) {
  const SettingsCase cases[] = {
      {R"({"ppi": 100, "above_ppi": 50})", 100, 100, ImageCompression::Jpeg, 60},
      {R"({"ppi": 5000})", 2400, 2400, ImageCompression::Jpeg, 60},
      {R"({"compression": "jpeg", "quality": 0})", 150, 225, ImageCompression::Jpeg, 1},
      {R"({"compression": "jpeg", "quality": 250})", 150, 225, ImageCompression::Jpeg, 100},
      {R"({"compression": "zip", "quality": 80})", 150, 225, ImageCompression::Zip, 0},
      {R"({"compression": "flate"})", 150, 225, ImageCompression::Zip, 0},
      {R"({"compression": "retain", "quality": "high"})", 150, 225, ImageCompression::Retain, 0},
      {R"({"compression": "retain", "quality": 0})", 150, 225, ImageCompression::Retain, 0},
      {R"({"quality": 80})", 150, 225, ImageCompression::Jpeg, 60},
  };
  for (const SettingsCase& row : cases) {
    const Json args{{"color", Json::parse(row.color)}};
    const auto options = read_optimize_options(args);
    ASSERT_TRUE(options) << row.color;
    EXPECT_EQ(options->color.ppi, row.ppi) << row.color;
    EXPECT_EQ(options->color.above_ppi, row.above_ppi) << row.color;
    EXPECT_EQ(options->color.compression, row.compression) << row.color;
    EXPECT_EQ(options->color.quality, row.quality) << row.color;
    // Settings given for color must not leak into gray, which has to equal a default-constructed
    // one.
    EXPECT_EQ(options->gray, optimize::OptimizeOptions{}.gray) << row.color;
  }
}

}  // namespace
}  // namespace quirelet::automation
