// The page text tools on real files: every word pdftotext finds on a page is in one of the lines
// `text_lines` lists on it, text moved off the page is listed where it lies, and `text` and the
// exports leave out what pdftotext does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using TextLinesCorpus = ProgramFolder;

// The words pdftotext -bbox gives for one page (1-based), and that page's width and height.
struct OracleWords {
  double width = 0;
  double height = 0;
  std::vector<std::string> words;
};

OracleWords pdftotext_words(const std::string& path, int page) {
  const std::string n = std::to_string(page);
  const auto run = quirelet::testing::run_program({"/usr/bin/pdftotext", "-bbox", "-f", n, "-l", n, path, "-"});
  OracleWords found;
  std::smatch m;
  const std::regex size(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
  if (std::regex_search(run.output, m, size)) {
    found.width = std::stod(m[1]);
    found.height = std::stod(m[2]);
  }
  const std::regex word(R"(<word [^>]*>([^<]*)</word>)");
  for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), word); it != std::sregex_iterator(); ++it)
    found.words.push_back((*it)[1]);
  return found;
}

TEST_F(TextLinesCorpus, SlideOverlaysParkedOffThePageAreListedWhereTheyLie) {
  // Beamer moves the overlays not shown on a page 2000 points away with cm; readers show only
  // the one in place. The page's lines hold them all: the lines on the page hold every word the
  // reader shows, and the parked overlays come with boxes beyond the page.
  const auto corpus = quirelet::testing::corpus_dir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  const std::string file = (*corpus / "annots/deb-tl-latex-extra_overlay-example.pdf").string();
  const OracleWords oracle = pdftotext_words(file, 1);
  ASSERT_GT(oracle.width, 0);
  ASSERT_FALSE(oracle.words.empty());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": ")" + file + R"("}},
    {"tool": "text_lines", "args": {"doc": 1, "page": 1}}])");
  const auto run = this->run({"run", "--script", script});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 2u) << run.out;
  std::string on_page;
  std::string off_page;
  for (const Json& line : steps[1].at("lines")) {
    const Json& r = line.at("rect");
    const bool on = r.at(2).get<double>() >= 0 && r.at(0).get<double>() <= oracle.width && r.at(3).get<double>() >= 0 &&
                    r.at(1).get<double>() <= oracle.height;
    (on ? on_page : off_page) += line.at("text").get<std::string>() + "\n";
  }
  for (const std::string& word : oracle.words) EXPECT_NE(on_page.find(word), std::string::npos) << word;
  EXPECT_EQ(on_page.find("2nd overlay"), std::string::npos) << on_page;
  EXPECT_NE(off_page.find("2nd overlay"), std::string::npos) << off_page;
  EXPECT_NE(off_page.find("4th overlay"), std::string::npos) << off_page;
}

TEST_F(TextLinesCorpus, TextAndExportsLeaveOutOverlaysParkedOffThePage) {
  const auto corpus = quirelet::testing::corpus_dir();
  if (!corpus) GTEST_SKIP() << "no corpus";
  const std::string file = path("slides.pdf");
  std::filesystem::copy_file(*corpus / "annots/deb-tl-latex-extra_overlay-example.pdf", file);
  const OracleWords oracle = pdftotext_words(file, 1);
  ASSERT_FALSE(oracle.words.empty());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "slides.pdf"}},
    {"tool": "doc_export_text", "args": {"doc": 1, "path": "page.txt", "pages": [1]}},
    {"tool": "doc_export_office", "args": {"doc": 1, "path": "doc.html"}},
    {"tool": "text_extract", "args": {"doc": 1, "pages": [1]}}])");
  const auto exported = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const auto printed = this->run({"text", file, "--page", "1"});
  ASSERT_EQ(printed.exit_code, 0) << printed.err;
  const auto contents = [&](const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The HTML holds every page; its first page ends where the second page's text begins.
  const std::string html = contents("doc.html");
  struct Output {
    std::string name;
    std::string text;
  };
  const std::vector<Json> steps = printed_steps(exported.out);
  ASSERT_EQ(steps.size(), 4u) << exported.out;
  const std::string extracted = steps[3].at("pages").at(0).at("text").get<std::string>();
  for (const Output& out :
       {Output{"text", printed.out}, Output{"doc_export_text", contents("page.txt")},
        Output{"doc_export_office", html.substr(0, html.find("2nd overlay"))}, Output{"text_extract", extracted}}) {
    // The bullets are a symbol font's glyphs, which pdftotext reads by their codes as "I".
    for (const std::string& word : oracle.words) {
      if (word.size() == 1) continue;
      EXPECT_NE(out.text.find(word), std::string::npos) << out.name << ": " << word;
    }
    EXPECT_EQ(out.text.find("4th overlay"), std::string::npos) << out.name << ": " << out.text;
  }
  EXPECT_EQ(printed.out.find("2nd overlay"), std::string::npos) << printed.out;
}

}  // namespace
}  // namespace quirelet::cli
