// Real files from the corpus through the optimizer with its default settings: the written copy
// passes qpdf's check, keeps its pages and keeps its words as pdftotext reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "quirelet/cos/writer.hpp"
#include "quirelet/optimize/optimize.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::optimize {
namespace {

// A few files of the images theme: Flate, JPEG, palette and LaTeX-made images, small enough for
// the sanitizer build.
constexpr const char* kSample[] = {
    "images/pypdf_jpeg.pdf",       "images/pdfcpu_5116.DCT_Filter.pdf",
    "images/ocrmypdf_palette.pdf", "images/pysamples_pdflatex-image.pdf",
    "images/ocrmypdf_skew.pdf",
};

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

TEST(OptimizeCorpus, CopiesCheckCleanAndKeepPagesAndWords) {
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
    auto bytes = testing::read_file(source);
    before_total += bytes.size();
    auto document = cos::load_document(base::SharedBytes(std::move(bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!document) continue;  // files that do not load are not ours to optimise
    const std::size_t pages = pagetree::flatten_page_tree(*document).size();
    auto report = optimize_document(*document, OptimizeOptions{}, [](const OptimizeProgress&) { return true; });
    ASSERT_TRUE(report) << name << ": " << report.error().message();
    auto written = cos::save_document(*document, cos::SaveOptions{.modification_date = {}, .object_streams = true});
    ASSERT_TRUE(written) << name;
    after_total += written->size();
    const std::string copy = (folder / "copy.pdf").string();
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(written->data()), static_cast<std::streamsize>(written->size()));

    const auto check = testing::run_program({"/usr/bin/qpdf", "--check", copy});
    EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.output;
    auto reloaded =
        cos::load_document(base::SharedBytes(std::move(*written)), std::nullopt, cos::kMaxDocumentDecodeLimit);
    ASSERT_TRUE(reloaded) << name;
    EXPECT_EQ(pagetree::flatten_page_tree(*reloaded).size(), pages) << name;
    EXPECT_GE(agreement(words_of(source.string()), words_of(copy)), 0.99) << name;
    ++checked;
  }
  std::filesystem::remove_all(folder);
  EXPECT_GT(checked, 0);
  EXPECT_LE(after_total, before_total);
}

}  // namespace
}  // namespace quirelet::optimize
