// Pages that `extract`, `edit --rotate` and `combine` write from real corpus files look like the
// source pages they came from (turned when rotated), drawn by our renderer through
// `Vellumor-cli render` and by `mutool draw` alike; and our drawing of an output page agrees with
// mutool's as well as our drawing of its source page does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "page_images.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using annot::test::RgbImage;

constexpr int kDpi = 50;
// The same renderer drawing the same page from another file: only resource merging and
// renumbering differ, so nearly every pixel must agree.
constexpr double kSameRendererAgreement = 0.99;
// How much worse our agreement with mutool may be on an output page than on its source page.
constexpr double kCrossRendererSlack = 0.02;
// Folders of readable, undamaged files; at most this many pages are compared per file.
constexpr const char* kFolders[] = {"annots", "fonts", "forms", "images", "pdfa"};
constexpr std::size_t kMaxBytes = 600 * 1024;

struct Sample {
  fs::path file;
  int pages = 0;
};

// Per folder, the first file in manifest order with two to thirty pages and at most kMaxBytes.
std::vector<Sample> corpus_sample(const fs::path& corpus) {
  std::ifstream manifest(corpus / "manifest.tsv");
  std::vector<Sample> sample;
  std::vector<std::string> taken;
  std::string line;
  std::getline(manifest, line);  // the header
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 7) continue;
    const std::string folder = cells[0].substr(0, cells[0].find('/'));
    if (std::ranges::find(kFolders, folder) == std::end(kFolders) || std::ranges::find(taken, folder) != taken.end()) {
      continue;
    }
    const int pages = std::atoi(cells[6].c_str());
    if (pages < 2 || pages > 30 || std::strtoull(cells[1].c_str(), nullptr, 10) > kMaxBytes) continue;
    if (!fs::exists(corpus / cells[0])) continue;
    taken.push_back(folder);
    sample.push_back({corpus / cells[0], pages});
  }
  return sample;
}

// Reads the PAM `render` writes (RGBA after a seven-line header), laid on white.
std::optional<RgbImage> read_pam(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(path);
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t end = text.find("ENDHDR\n");
  if (!text.starts_with("P7\n") || end == std::string::npos) return std::nullopt;
  std::istringstream header(text.substr(3, end - 3));
  RgbImage image;
  for (std::string key; header >> key;) {
    if (key == "WIDTH") header >> image.width;
    if (key == "HEIGHT") header >> image.height;
  }
  const std::size_t start = end + 7;
  if (bytes.size() < start + std::size_t{image.width} * image.height * 4) return std::nullopt;
  image.rgb.reserve(std::size_t{image.width} * image.height * 3);
  for (std::size_t i = start; i + 3 < bytes.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      image.rgb.push_back(static_cast<std::uint8_t>((bytes[i + c] * bytes[i + 3] + 255 * (255 - bytes[i + 3])) / 255));
  }
  return image;
}

enum class Renderer { Ours, Mutool };

std::optional<RgbImage> draw(Renderer renderer, const fs::path& file, int page, const fs::path& scratch) {
  if (renderer == Renderer::Mutool) {
    return annot::test::render_with("mutool", quirelet::testing::read_file(file), page, kDpi);
  }
  const fs::path out = scratch / "page.pam";
  const auto run =
      quirelet::testing::run_program({QUIRELET_CLI_PATH, "render", file.string(), "--page", std::to_string(page),
                                      "--dpi", std::to_string(kDpi), "--out", out.string()});
  if (run.exit_code != 0) return std::nullopt;
  return read_pam(out);
}

// The image turned a quarter clockwise, as /Rotate 90 shows a page.
RgbImage turned_clockwise(const RgbImage& image) {
  RgbImage turned{image.height, image.width, std::vector<std::uint8_t>(image.rgb.size())};
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t* to = turned.rgb.data() + (std::size_t{x} * turned.width + (image.height - 1 - y)) * 3;
      std::copy_n(image.at(x, y), 3, to);
    }
  }
  return turned;
}

// Agreement over the area both images cover: renderers round a page's pixel size differently.
double common_agreement(const RgbImage& a, const RgbImage& b) {
  const auto crop = [](const RgbImage& image, std::uint32_t width, std::uint32_t height) {
    RgbImage out{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y)
      out.rgb.insert(out.rgb.end(), image.at(0, y), image.at(0, y) + width * 3);
    return out;
  };
  const std::uint32_t width = std::min(a.width, b.width);
  const std::uint32_t height = std::min(a.height, b.height);
  if (std::max(a.width, b.width) - width > 2 || std::max(a.height, b.height) - height > 2) return 0;
  return annot::test::agreement(crop(a, width, height), crop(b, width, height), 0, 0, width, height);
}

// An output page and the source page it came from.
struct PagePair {
  fs::path output;
  int output_page = 1;
  fs::path source;
  int source_page = 1;
  bool turned = false;
};

void expect_renders_like_source(const PagePair& pair, const fs::path& scratch) {
  SCOPED_TRACE(pair.output.filename().string() + " page " + std::to_string(pair.output_page) + " from " +
               pair.source.filename().string() + " page " + std::to_string(pair.source_page));
  std::optional<RgbImage> images[2][2];  // [renderer][output, source]
  for (const Renderer renderer : {Renderer::Ours, Renderer::Mutool}) {
    const auto r = static_cast<int>(renderer);
    images[r][0] = draw(renderer, pair.output, pair.output_page, scratch);
    images[r][1] = draw(renderer, pair.source, pair.source_page, scratch);
    ASSERT_TRUE(images[r][0] && images[r][1]) << "renderer " << r << " could not draw the pages";
    if (pair.turned) images[r][1] = turned_clockwise(*images[r][1]);
    EXPECT_GE(common_agreement(*images[r][0], *images[r][1]), kSameRendererAgreement) << "renderer " << r;
  }
  const double on_source = common_agreement(*images[0][1], *images[1][1]);
  EXPECT_GE(common_agreement(*images[0][0], *images[1][0]), on_source - kCrossRendererSlack);
}

using OrganizeRenderCorpus = ProgramFolder;

TEST_F(OrganizeRenderCorpus, OrganisedPagesRenderLikeTheirSourcePages) {
  QUIRELET_REQUIRE_CORPUS();
  if (!fs::exists("/usr/bin/mutool")) GTEST_SKIP() << "mutool is not installed";
  const std::vector<Sample> sample = corpus_sample(*quirelet::testing::corpus_dir());
  ASSERT_FALSE(sample.empty());
  for (std::size_t i = 0; i < sample.size(); ++i) {
    const Sample& file = sample[i];
    const Sample& next = sample[(i + 1) % sample.size()];
    SCOPED_TRACE(file.file.string());
    const fs::path extracted = path("extracted.pdf");
    const fs::path rotated = path("rotated.pdf");
    const fs::path combined = path("combined.pdf");
    const std::vector<std::pair<std::vector<std::string>, fs::path>> runs{
        {{"extract", file.file.string(), "--pages", "2,1"}, extracted},
        {{"edit", file.file.string(), "--rotate", "1:90"}, rotated},
        {{"combine", file.file.string(), next.file.string()}, combined},
    };
    bool written = true;
    for (const auto& [words, out] : runs) {
      std::vector<std::string> all = words;
      all.insert(all.end(), {"--out", out.string()});
      const auto got = run(all);
      EXPECT_EQ(got.exit_code, 0) << words[0] << ": " << got.err;
      written = written && got.exit_code == 0;
    }
    if (!written) continue;
    const PagePair pairs[] = {
        {extracted, 1, file.file, 2, false},
        {extracted, 2, file.file, 1, false},
        {rotated, 1, file.file, 1, true},
        {combined, 2, file.file, 2, false},
        {combined, file.pages + 1, next.file, 1, false},
    };
    for (const PagePair& pair : pairs) expect_renders_like_source(pair, folder_);
  }
}

}  // namespace
}  // namespace quirelet::cli
