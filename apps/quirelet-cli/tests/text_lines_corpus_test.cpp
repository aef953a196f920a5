// The page text tools on real files: the lines `text_lines` lists lie on the page, and every word
// pdftotext finds on it is in one of them.
#include <gtest/gtest.h>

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

TEST_F(TextLinesCorpus, SlideOverlaysParkedOffThePageAreNotListed) {
  // Beamer moves the overlays not shown on a page 2000 points away with cm; readers show only
  // the one in place.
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
  std::string all;
  for (const Json& line : steps[1].at("lines")) {
    const Json& r = line.at("rect");
    EXPECT_TRUE(r.at(2).get<double>() >= 0 && r.at(0).get<double>() <= oracle.width && r.at(3).get<double>() >= 0 &&
                r.at(1).get<double>() <= oracle.height)
        << line.dump();
    all += line.at("text").get<std::string>() + "\n";
  }
  for (const std::string& word : oracle.words) EXPECT_NE(all.find(word), std::string::npos) << word;
  EXPECT_EQ(all.find("2nd overlay"), std::string::npos) << all;
  EXPECT_EQ(all.find("4th overlay"), std::string::npos) << all;
}

}  // namespace
}  // namespace quirelet::cli
