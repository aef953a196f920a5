// PNG of real pages against mutool's: given the very pixels mutool draws, our file of a text or
// line-art page reads back to the same pixels, and stays within a quarter of the size of the one
// mutool writes (ours keeps the alpha channel and filters each row, which costs about a tenth on
// such pages; a filter choice gone wrong costs far more).
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint8_t>;

constexpr const char* kMutool = "/usr/bin/mutool";

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Pixels rgba;
};

// An RGB PAM file as mutool writes it, widened to opaque RGBA; empty when it is not one.
Image read_rgb_pam(const Pixels& file) {
  const std::string text(file.begin(), file.end());
  const std::size_t end = text.find("ENDHDR\n");
  if (!text.starts_with("P7\n") || end == std::string::npos || text.find("DEPTH 3\n") > end) return {};
  const auto field = [&](const std::string& name) {
    const std::size_t at = text.find(name + " ");
    return at < end ? static_cast<std::uint32_t>(std::stoul(text.substr(at + name.size() + 1))) : 0u;
  };
  Image image{field("WIDTH"), field("HEIGHT"), {}};
  const std::size_t start = end + 7;
  if (file.size() - start != std::size_t{image.width} * image.height * 3) return {};
  image.rgba.reserve(std::size_t{image.width} * image.height * 4);
  for (std::size_t i = start; i < file.size(); i += 3)
    image.rgba.insert(image.rgba.end(), {file[i], file[i + 1], file[i + 2], 255});
  return image;
}

Pixels decoded_rgba(const Pixels& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  Pixels out(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
  return out;
}

TEST(PageImagePngCorpus, TextPagesReadBackAndStayNearTheSizeMutoolWrites) {
  QUIRELET_REQUIRE_CORPUS();
  if (!fs::exists(kMutool)) GTEST_SKIP() << "mutool is not installed";
  struct Case {
    const char* file;
    int page;
  };
  // Manuals of prose, code listings, diagrams and plots, and a page of CJK text.
  const std::vector<Case> cases = {
      {"large/deb-r-pdf_fullrefman.pdf", 100},        {"large/deb-debian-reference-en_debian-reference.en.pdf", 50},
      {"large/deb-tl-latex-extra_source2e.pdf", 200}, {"large/deb-tl-pictures_pgfmanual.pdf", 300},
      {"large/deb-gnuplot_gnuplot.pdf", 40},          {"images/deb-tl-lang-korean_pmhanguljamo-kdoc.pdf", 1},
  };
  const fs::path scratch = fs::temp_directory_path() / ("quirelet-png-corpus-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
    const fs::path source = *testing::corpus_dir() / c.file;
    if (!fs::exists(source)) continue;
    const auto draw = [&](const char* format, const fs::path& out) {
      return testing::run_program({kMutool, "draw", "-q", "-r", "150", "-c", "rgb", "-F", format, "-o", out.string(),
                                   source.string(), std::to_string(c.page)})
          .exit_code;
    };
    ASSERT_EQ(draw("pam", scratch / "page.pam"), 0);
    ASSERT_EQ(draw("png", scratch / "page.png"), 0);
    const Image page = read_rgb_pam(testing::read_file(scratch / "page.pam"));
    ASSERT_FALSE(page.rgba.empty());
    const auto ours = encode_page_png(page.width, page.height, page.rgba);
    ASSERT_TRUE(ours) << ours.error();
    const std::size_t theirs = testing::read_file(scratch / "page.png").size();
    EXPECT_LE(ours->size(), theirs + theirs / 4) << "mutool: " << theirs;
    EXPECT_TRUE(decoded_rgba(*ours) == page.rgba);
  }
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace quirelet::engine
