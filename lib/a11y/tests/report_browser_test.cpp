// The report as a browser draws it: headless Chromium takes a screenshot, and the picture holds
// the red of a failed rule and the green of a passed one, so the page's style sheet applies.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quirelet/a11y/report.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::a11y {
namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

// Four bytes per pixel in the order red, green, blue, alpha, so a full picture holds width *
// height * 4 bytes.
struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

std::optional<Rgba> read_png(const std::filesystem::path& path) {
  png_image image{};
  // libpng refuses an image whose version isn't set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  // PNG_IMAGE_SIZE works from the format, so this has to come before the buffer is sized.
  image.format = PNG_FORMAT_RGBA;
  Rgba out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) return std::nullopt;
  return out;
}

// Counts pixels whose three colors each lie within 24 of the wanted value, which lets in the
// blended edges of letters: 0xb3 is 179, so red from 155 to 203 matches. Alpha is ignored.
std::size_t pixels_near(const Rgba& image, int r, int g, int b) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 24; };
    if (close(image.pixels[i], r) && close(image.pixels[i + 1], g) && close(image.pixels[i + 2], b)) ++count;
  }
  return count;
}

TEST(ReportInBrowser, FailedRulesShowRedAndPassedGreen) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is not installed";
  std::vector<RuleResult> results;
  for (std::uint8_t n = 0; n < kRuleCount; ++n)
    results.push_back({{}, n < 4 ? RuleStatus::Failed : RuleStatus::Passed, static_cast<AccessibilityRule>(n)});
  results[0].findings = {{std::nullopt, "The security settings don't allow screen readers to read the text"}};
  // The process id keeps runs at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("a11y-browser-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto page = folder / "report.html";
  const auto shot = folder / "report.png";
  // The stream is a temporary, so the page is flushed and closed before the browser opens it.
  std::ofstream(page) << build_accessibility_report(results, "report.pdf", "2025-03-07");
  const auto run = testing::run_program({kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                         "--user-data-dir=" + (folder / "profile").string(), "--window-size=900,1200",
                                         "--screenshot=" + shot.string(), "file://" + page.string()},
                                        true);
  const auto image = read_png(shot);
  // The picture is already in memory, and removing the folder ahead of the ASSERT means a failed
  // run leaves no files behind.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(image) << run.output;
  EXPECT_EQ(image->width, 900u);
  EXPECT_GT(pixels_near(*image, 0xb3, 0x26, 0x1e), 50u);    // "Failed", bold red
  EXPECT_GT(pixels_near(*image, 0x1e, 0x7b, 0x34), 50u);    // "Passed", green
  EXPECT_GT(pixels_near(*image, 0xf2, 0xf2, 0xf2), 1000u);  // the table headings' background
}

}  // namespace
}  // namespace quirelet::a11y
