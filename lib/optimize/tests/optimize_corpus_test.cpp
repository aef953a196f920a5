// Real files from the corpus through the optimizer with its default settings: the written copy
// passes qpdf's check, keeps its pages, keeps its words as pdftotext reads them, and draws like
// the original in our renderer and in mutool draw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "page_images.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/optimize/optimize.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::optimize {
namespace {

using annot::test::RgbImage;

// Files of the images theme (Flate, JPEG, CMYK, palette, soft masks and mattes, CCITT, several
// images a page, LaTeX-made images) and a commented LaTeX file, small enough for the sanitizer
// build.
constexpr const char* kSample[] = {
    "images/pypdf_jpeg.pdf",
    "images/pdfcpu_5116.DCT_Filter.pdf",
    "images/ocrmypdf_palette.pdf",
    "images/pysamples_pdflatex-image.pdf",
    "images/ocrmypdf_skew.pdf",
    "images/ocrmypdf_masks.pdf",
    "images/ocrmypdf_lichtenstein.pdf",
    "images/pdfium_matte.pdf",
    "images/pdfium_embedded_images.pdf",
    "images/pdfbox_ccitt4-cib-test.pdf",
    "images/pysamples_imagemagick-images.pdf",
    "images/opf_embeds_embedded-png.pdf",
    "annots/deb-tl-latex-extra_example_latex_dvipdfmx.pdf",
};

// At 72 dpi the default downsampling (to 150 ppi) is below what a pixel shows, so what remains
// of the change is JPEG's own loss. Each renderer is compared with itself, so the tolerance is a
// third of the one that forgives two renderers' differences: with the wider one, images cut to
// 12 ppi still passed.
constexpr double kRequiredDrawingAgreement = 0.98;
constexpr int kSameRendererTolerance = 16;
constexpr std::size_t kPagesDrawn = 3;

std::map<std::string, int> words_of(const std::string& path) {
  const auto run = testing::run_program({"/usr/bin/pdftotext", path, "-"});
  std::map<std::string, int> words;
  std::istringstream text(run.output);
  for (std::string word; text >> word;) ++words[word];
  return words;
}

double agreement(const std::map<std::string, int>& before, const std::map<std::string, int>& after) {
  int total = 0;
  int shared = 0;
  for (const auto& [word, count] : before) {
    total += count;
    const auto found = after.find(word);
    if (found != after.end()) shared += std::min(count, found->second);
  }
  return total == 0 ? 1.0 : static_cast<double>(shared) / total;
}

double drawing_agreement(const RgbImage& before, const RgbImage& after) {
  return annot::test::agreement(before, after, 0, 0, before.width, before.height, kSameRendererTolerance);
}

// Each of the first pages drawn from both files by our renderer and by mutool draw; a renderer
// that cannot draw the original page is no judge of the copy.
void expect_same_drawings(const std::string& name, const std::vector<std::uint8_t>& original,
                          const std::vector<std::uint8_t>& copy, std::size_t pages) {
  for (std::size_t page = 0; page < std::min(pages, kPagesDrawn); ++page) {
    SCOPED_TRACE(name + " page " + std::to_string(page + 1));
    if (const auto before = annot::test::render_ours(original, page)) {
      const auto after = annot::test::render_ours(copy, page);
      ASSERT_TRUE(after) << "our renderer cannot draw the copy";
      EXPECT_GE(drawing_agreement(*before, *after), kRequiredDrawingAgreement) << "our renderer";
    }
    const int number = static_cast<int>(page) + 1;
    if (const auto before = annot::test::render_with("mutool", original, number)) {
      const auto after = annot::test::render_with("mutool", copy, number);
      ASSERT_TRUE(after) << "mutool cannot draw the copy";
      EXPECT_GE(drawing_agreement(*before, *after), kRequiredDrawingAgreement) << "mutool draw";
    }
  }
}

TEST(OptimizeCorpus, CopiesCheckCleanKeepPagesAndWordsAndDrawAlike) {
  QUIRELET_REQUIRE_CORPUS();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quirelet-optimize-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::uint64_t before_total = 0;
  std::uint64_t after_total = 0;
  int checked = 0;
  for (const char* name : kSample) {
    const std::filesystem::path source = *testing::corpus_dir() / name;
    if (!std::filesystem::exists(source)) continue;
    const std::vector<std::uint8_t> original = testing::read_file(source);
    auto document =
        cos::load_document(base::SharedBytes(std::vector(original)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) continue;  // files that do not load are not ours to optimise
    const std::size_t pages = pagetree::flatten_page_tree(*document).size();
    auto report = optimize_document(*document, OptimizeOptions{}, [](const OptimizeProgress&) { return true; });
    ASSERT_TRUE(report) << name << ": " << report.error().message();
    auto written = cos::save_document(*document, cos::SaveOptions{.modification_date = {}, .object_streams = true});
    ASSERT_TRUE(written) << name;
    before_total += original.size();
    after_total += written->size();
    const std::string copy = (folder / "copy.pdf").string();
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(written->data()), static_cast<std::streamsize>(written->size()));

    const auto check = testing::run_program({"/usr/bin/qpdf", "--check", copy});
    EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.output;
    EXPECT_GE(agreement(words_of(source.string()), words_of(copy)), 0.99) << name;
    expect_same_drawings(name, original, *written, pages);
    auto reloaded =
        cos::load_document(base::SharedBytes(std::move(*written)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    ASSERT_TRUE(reloaded) << name;
    EXPECT_EQ(pagetree::flatten_page_tree(*reloaded).size(), pages) << name;
    ++checked;
  }
  std::filesystem::remove_all(folder);
  EXPECT_GT(checked, 0);
  EXPECT_LE(after_total, before_total);
}

}  // namespace
}  // namespace quirelet::optimize
