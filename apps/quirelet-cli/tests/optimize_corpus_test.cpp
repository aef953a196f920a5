// `doc_reduce` on real corpus files through the real program: the whole run (images, clean-up,
// merging of identical objects, the full rewrite) leaves a copy that qpdf checks clean, with the
// same pages, drawn like the original by our renderer and by mutool draw at 72 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "page_images.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using annot::test::RgbImage;

constexpr double kRequiredAgreement = 0.98;
// Each renderer is compared with itself: a third of the tolerance that forgives two renderers'
// differences, which would let visibly blurred images pass.
constexpr int kSameRendererTolerance = 16;
constexpr std::size_t kPagesDrawn = 3;
constexpr const char* kFolders[] = {"annots", "fonts",  "forms",     "images", "large",
                                    "pdfa",   "render", "structure", "text"};
// Files a whole rewrite is not meant for (refused, unreadable or drawn differently by design).
constexpr const char* kExcludedThemes[] = {"damaged", "damaged-qpdf-error", "encrypted", "signed"};
constexpr std::uint64_t kMaxBytes = 400 * 1024;
// The folders' first files carry few raster images: these are recompressed with the defaults.
constexpr const char* kImageFiles[] = {"images/pypdf_jpeg.pdf", "images/pysamples_pdflatex-image.pdf",
                                       "images/pdfium_embedded_images.pdf"};

bool has_excluded_theme(const std::string& themes) {
  std::istringstream list(themes);
  for (std::string theme; std::getline(list, theme, ',');)
    if (std::ranges::find(kExcludedThemes, theme) != std::end(kExcludedThemes)) return true;
  return false;
}

// Per folder, the first file in manifest order with one to twenty pages and at most kMaxBytes;
// then the image files.
std::vector<fs::path> corpus_sample(const fs::path& corpus) {
  std::ifstream manifest(corpus / "manifest.tsv");
  std::vector<fs::path> sample;
  std::vector<std::string> taken;
  std::string line;
  std::getline(manifest, line);  // the header
  while (std::getline(manifest, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (cells.size() < 7 || !cells[0].ends_with(".pdf")) continue;
    const std::string folder = cells[0].substr(0, cells[0].find('/'));
    if (std::ranges::find(kFolders, folder) == std::end(kFolders) || std::ranges::find(taken, folder) != taken.end())
      continue;
    const int pages = std::atoi(cells[6].c_str());
    if (pages < 1 || pages > 20 || std::strtoull(cells[1].c_str(), nullptr, 10) > kMaxBytes) continue;
    if (has_excluded_theme(cells[5]) || !fs::exists(corpus / cells[0])) continue;
    taken.push_back(folder);
    sample.push_back(corpus / cells[0]);
  }
  for (const char* name : kImageFiles)
    if (fs::exists(corpus / name)) sample.push_back(corpus / name);
  return sample;
}

double same_renderer_agreement(const RgbImage& before, const RgbImage& after) {
  return annot::test::agreement(before, after, 0, 0, before.width, before.height, kSameRendererTolerance);
}

int page_count(const std::string& file) {
  const auto run = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-npages", file});
  return run.exit_code == 0 ? std::atoi(run.output.c_str()) : -1;
}

void expect_drawn_alike(const std::vector<std::uint8_t>& original, const std::vector<std::uint8_t>& copy, int pages) {
  for (int page = 0; page < std::min<int>(pages, kPagesDrawn); ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const auto index = static_cast<std::size_t>(page);
    if (const auto before = annot::test::render_ours(original, index)) {
      const auto after = annot::test::render_ours(copy, index);
      ASSERT_TRUE(after) << "our renderer cannot draw the copy";
      EXPECT_GE(same_renderer_agreement(*before, *after), kRequiredAgreement) << "our renderer";
    }
    if (const auto before = annot::test::render_with("mutool", original, page + 1)) {
      const auto after = annot::test::render_with("mutool", copy, page + 1);
      ASSERT_TRUE(after) << "mutool cannot draw the copy";
      EXPECT_GE(same_renderer_agreement(*before, *after), kRequiredAgreement) << "mutool draw";
    }
  }
}

using OptimizeCorpus = ProgramFolder;

TEST_F(OptimizeCorpus, ReducedCopiesCheckCleanAndDrawLikeTheirOriginals) {
  QUIRELET_REQUIRE_CORPUS();
  const auto sample = corpus_sample(*quirelet::testing::corpus_dir());
  ASSERT_FALSE(sample.empty());
  for (const fs::path& source : sample) {
    SCOPED_TRACE(source.string());
    fs::copy_file(source, folder_ / "in.pdf", fs::copy_options::overwrite_existing);
    fs::permissions(folder_ / "in.pdf", fs::perms::owner_write, fs::perm_options::add);
    fs::remove(folder_ / "out.pdf");
    write(
        "steps.json",
        R"([{"tool": "doc_open", "args": {"path": "in.pdf"}}, {"tool": "doc_reduce", "args": {"doc": 1, "path": "out.pdf"}}])");
    const auto run = ProgramFolder::run({"run", "--script", path("steps.json"), "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto steps = printed_steps(run.out);
    ASSERT_EQ(steps.size(), 2U) << run.out;
    EXPECT_EQ(steps[1].at("bytes_after").get<std::uint64_t>(), fs::file_size(folder_ / "out.pdf"));

    const auto check = quirelet::testing::run_program({"/usr/bin/qpdf", "--check", path("out.pdf")});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    // The original's count as we read it: qpdf refuses some of the image files' page trees.
    const int pages = steps[0].at("pages").get<int>();
    EXPECT_EQ(page_count(path("out.pdf")), pages);
    expect_drawn_alike(quirelet::testing::read_file(folder_ / "in.pdf"),
                       quirelet::testing::read_file(folder_ / "out.pdf"), pages);
  }
}

}  // namespace
}  // namespace quirelet::cli
