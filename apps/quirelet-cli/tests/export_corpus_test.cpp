// Office export of a sample of the corpus text files, tables included: every file opens in the
// independent readers (unzip, xmllint, pandoc) and the words pandoc reads back agree in order
// with pdftotext's, in its reading order or its layout order, whichever suits the page better.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;
using quirelet::testing::run_program;

constexpr double kLeastAgreement = 0.97;
// pandoc's RTF reader (2.17) swallows the character after the "?" that follows a \u escape, so
// every word after a typographic quote or dash comes back one letter short; RTF gets that slack.
constexpr double kLeastRtfAgreement = 0.95;

struct Sample {
  const char* file;
  bool table;
};

// Single-column prose, a word-processor file, a form and a spreadsheet printed as a table.
constexpr Sample kSamples[] = {
    {"text/pysamples_pdflatex-4-pages.pdf", false},
    {"text/pypdf_crazyones.pdf", false},
    {"text/pysamples_002-trivial-libre-office-writer.pdf", false},
    {"text/pdfplumber_san-jose-pd-firearm-sample.pdf", false},
    {"text/pdfminer_issue-00369-excel.pdf", true},
};

// Words as pandoc prints them, without the dashes and bars of its table grids.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    if (word.find_first_not_of("-+|=:") != std::string::npos) words.push_back(word);
  }
  return words;
}

// The share of `reference` that `candidate` holds in the same order (longest common subsequence).
double agreement(const std::vector<std::string>& reference, const std::vector<std::string>& candidate) {
  if (reference.empty()) return candidate.empty() ? 1.0 : 0.0;
  std::vector<std::uint32_t> previous(candidate.size() + 1, 0), current(candidate.size() + 1, 0);
  for (const std::string& word : reference) {
    for (std::size_t j = 0; j < candidate.size(); ++j) {
      current[j + 1] = word == candidate[j] ? previous[j] + 1 : std::max(previous[j + 1], current[j]);
    }
    std::swap(previous, current);
  }
  return static_cast<double>(previous.back()) / static_cast<double>(reference.size());
}

using ExportCorpus = ProgramFolder;

TEST_F(ExportCorpus, OfficeFilesReadBackWithPdftotextsWords) {
  const auto corpus = quirelet::testing::corpus_dir();
  if (!corpus) GTEST_SKIP() << "the corpus is not available";
  if (!fs::exists("/usr/bin/pandoc")) GTEST_SKIP() << "pandoc is not installed";
  for (const Sample& sample : kSamples) {
    const fs::path source = *corpus / sample.file;
    if (!fs::exists(source)) continue;
    fs::copy_file(source, folder_ / "in.pdf", fs::copy_options::overwrite_existing);
    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
        {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}},
        {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.html"}},
        {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.rtf"}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << sample.file << ": " << run.err;

    EXPECT_EQ(run_program({"/usr/bin/unzip", "-tq", path("out.docx")}).exit_code, 0) << sample.file;
    fs::remove_all(folder_ / "parts");
    ASSERT_EQ(run_program({"/usr/bin/unzip", "-q", path("out.docx"), "-d", path("parts")}).exit_code, 0);
    EXPECT_EQ(run_program({"/usr/bin/xmllint", "--noout", path("parts/word/document.xml")}).exit_code, 0)
        << sample.file;
    EXPECT_EQ(run_program({"/usr/bin/xmllint", "--html", "--noout", path("out.html")}, true).output, "") << sample.file;

    const auto reading = words_of(run_program({"/usr/bin/pdftotext", path("in.pdf"), "-"}).output);
    const auto layout = words_of(run_program({"/usr/bin/pdftotext", "-layout", path("in.pdf"), "-"}).output);
    for (const auto& [file, format] : {std::pair{"out.docx", "docx"}, {"out.html", "html"}, {"out.rtf", "rtf"}}) {
      const auto plain = run_program({"/usr/bin/pandoc", "-f", format, "-t", "plain", "--columns=100000", path(file)});
      ASSERT_EQ(plain.exit_code, 0) << sample.file << " " << file;
      const auto words = words_of(plain.output);
      const double best = std::max(agreement(reading, words), agreement(layout, words));
      EXPECT_GE(best, std::string_view(format) == "rtf" ? kLeastRtfAgreement : kLeastAgreement)
          << sample.file << " " << file;
      if (sample.table) {
        const auto html = run_program({"/usr/bin/pandoc", "-f", format, "-t", "html", path(file)});
        EXPECT_NE(html.output.find("<table"), std::string::npos) << sample.file << " " << file;
      }
    }
  }
}

}  // namespace
}  // namespace quirelet::cli
