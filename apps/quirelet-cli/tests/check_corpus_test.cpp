// `Vellumor-cli check` over a folder of corpus files, its verdicts held against what the corpus
// manifest knows of each file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ManifestRow {
  std::string folder;
  std::string tags;
  std::string pages;
  std::string notes;

  [[nodiscard]] bool tagged(std::string_view tag) const {
    return tags.find("," + std::string(tag) + ",") != std::string::npos;
  }
  // Nothing known to be wrong with its structure: other readers repair damage differently, so
  // only intact files make a fair comparison.
  [[nodiscard]] bool intact() const {
    return folder != "damaged" && tags.find("damaged") == std::string::npos && !tagged("poppler-warnings") &&
           !tagged("pdfinfo-fails") && notes.find("qpdf --check") == std::string::npos;
  }
};

// Manifest rows by path relative to the corpus, from the columns its header names.
std::map<std::string, ManifestRow> read_manifest(const fs::path& corpus) {
  std::ifstream in(corpus / "manifest.tsv");
  std::string line;
  std::getline(in, line);
  std::map<std::string, std::size_t> column;
  {
    std::istringstream header(line);
    std::string name;
    for (std::size_t i = 0; std::getline(header, name, '\t'); ++i) column[name] = i;
  }
  std::map<std::string, ManifestRow> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    cells.resize(column.size());
    const std::string& path = cells[column.at("path")];
    rows[path] = {path.substr(0, path.find('/')), "," + cells[column.at("themes")] + ",", cells[column.at("pages")],
                  cells[column.at("notes")]};
  }
  return rows;
}

using CheckCorpus = ProgramFolder;

// Every corpus folder's first small files, linked under `sample` with their folder names, so the
// paths relative to `sample` are the manifest's. The whole corpus takes the better part of an
// hour under the sanitizers (bench/check_bench.sh runs it on an optimised build).
std::set<std::string> link_sample(const fs::path& corpus, const fs::path& sample) {
  constexpr std::size_t kPerFolder = 4;
  constexpr std::uintmax_t kLargest = 256 * 1024;
  std::map<std::string, std::size_t> taken;
  std::set<std::string> linked;
  for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
    const fs::path relative = file.lexically_relative(corpus);
    const std::string folder = relative.begin()->string();
    std::error_code error;
    if (taken[folder] >= kPerFolder || fs::file_size(file, error) > kLargest || error) continue;
    const fs::path link = sample / relative;
    fs::create_directories(link.parent_path());
    fs::create_symlink(fs::absolute(file), link);
    linked.insert(link.string());
    ++taken[folder];
  }
  return linked;
}

TEST_F(CheckCorpus, EveryFileGetsAVerdictThatAgreesWithTheManifest) {
  QUIRELET_REQUIRE_CORPUS();
  // As the corpus helpers name it, so the reported paths compare with theirs.
  const fs::path corpus = *quirelet::testing::corpus_dir();
  const fs::path sample = path("sample");
  const std::set<std::string> expected_files = link_sample(corpus, sample);
  ASSERT_FALSE(expected_files.empty());
  const std::string report = path("report.json");
  const auto got = run({"check", sample.string(), "--json", report});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  EXPECT_NE(got.err.find("\nchecked "), std::string::npos);
  const json records = json::parse(std::ifstream(report));

  // One record per PDF file of the folder.
  std::multiset<std::string> reported;
  for (const json& record : records) reported.insert(record["file"].get<std::string>());
  EXPECT_EQ(std::set<std::string>(reported.begin(), reported.end()), expected_files);
  EXPECT_EQ(reported.size(), expected_files.size());

  const auto manifest = read_manifest(corpus);
  std::size_t compared = 0;
  for (const json& record : records) {
    const std::string file = record["file"];
    const std::string status = record["status"];
    EXPECT_NE(status, "harness-error") << file;
    const auto row = manifest.find(fs::path(file).lexically_relative(sample).string());
    if (row == manifest.end() || status == "timeout") continue;
    const ManifestRow& known = row->second;
    if (!known.intact()) continue;
    // Files that encrypt only their attachments open without the password, which opens those.
    const bool only_attachments = known.notes.find("streams clear; file/attachment method") != std::string::npos;
    if (known.tagged("user-password") && !only_attachments) {
      // No password is given: a file that needs one cannot be opened.
      EXPECT_EQ(status, "open-error:the-document-is-protected-by-a-password") << file;
    } else if (!known.pages.empty()) {
      // An intact file that poppler opens: we open it too and count the same pages.
      EXPECT_TRUE(status == "ok" || status == "page-errors") << file << ": " << status << " " << record["detail"];
      if (status == "ok" || status == "page-errors") {
        EXPECT_EQ(record["pages"].dump(), known.pages) << file;
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace quirelet::cli
