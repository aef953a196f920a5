// Redaction on a sample of the corpus text files: a word of page 1 is marked and applied, and
// neither pdftotext nor qpdf's decoded streams find it afterwards, while the file still checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cli {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string page_one_text(const std::string& path) {
  return quirelet::testing::run_program({"/usr/bin/pdftotext", "-f", "1", "-l", "1", path, "-"}).output;
}

// The longest word of plain letters of page 1 that pdftotext finds once in the whole file (so a
// byte search of every page's content can look for it); letter pairs that fonts
// often draw as one ligature glyph are left out, since the two readers may spell those apart.
std::string pick_word(const std::string& page_text, const std::string& file_text) {
  const auto words_of = [](const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> list;
    for (std::string word; words >> word;) list.push_back(word);
    return list;
  };
  const std::vector<std::string> page = words_of(page_text);
  const std::vector<std::string> all = words_of(file_text);
  std::string best;
  for (const std::string& word : page) {
    if (word.size() < 6 || word.size() > 14 || word.size() <= best.size()) continue;
    if (!std::ranges::all_of(word, [](unsigned char c) { return std::isalpha(c) != 0; })) continue;
    const std::string low = lower(word);
    if (low.find("fi") != std::string::npos || low.find("fl") != std::string::npos ||
        low.find("ff") != std::string::npos)
      continue;
    if (std::ranges::count_if(
            all, [&](const std::string& other) { return lower(other).find(low) != std::string::npos; }) != 1)
      continue;
    best = word;
  }
  return best;
}

// Whether a line of qpdf's QDF output shows the word as a string of a Tj or TJ operation.
bool shown_in_content(const std::string& qdf, const std::string& word) {
  std::istringstream lines(qdf);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(" + word) == std::string::npos) continue;
    if (line.find("Tj") != std::string::npos || line.find("TJ") != std::string::npos) return true;
  }
  return false;
}

using RedactCorpus = ProgramFolder;

TEST_F(RedactCorpus, AWordOfPageOneIsGoneFromTheRedactedFile) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path folder = *quirelet::testing::corpus_dir() / "text";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".pdf" && entry.file_size() < 600'000) files.push_back(entry.path());
  }
  std::ranges::sort(files);
  std::size_t redacted = 0;
  for (std::size_t i = 0; i < files.size() && redacted < 4; i += 3) {
    const std::string input = path("in.pdf");
    fs::copy_file(files[i], input, fs::copy_options::overwrite_existing);
    const std::string word =
        pick_word(page_one_text(input), quirelet::testing::run_program({"/usr/bin/pdftotext", input, "-"}).output);
    if (word.empty()) continue;
    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
      {"tool": "redact_mark", "args": {"doc": 1, "find": ")" +
                                                       word + R"(", "pages": [1]}},
      {"tool": "redact_apply", "args": {"doc": 1}},
      {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
    fs::remove(path("out.pdf"));
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    if (run.exit_code != 0) {
      // Our own text may not hold the word as pdftotext spells it; anything else must be one of
      // the refusals that leave the document untouched.
      const bool unmatched = run.err.find("nothing matched") != std::string::npos;
      const bool refused = run.err.find("could not be verified") != std::string::npos ||
                           run.err.find("can't be read") != std::string::npos;
      EXPECT_TRUE(unmatched || refused) << files[i] << ": " << run.err;
      EXPECT_FALSE(fs::exists(path("out.pdf"))) << files[i];
      continue;
    }
    ++redacted;
    const std::string out = path("out.pdf");
    EXPECT_EQ(lower(page_one_text(out)).find(lower(word)), std::string::npos) << files[i] << ": " << word;
    EXPECT_NE(quirelet::testing::run_program({"/usr/bin/qpdf", "--check", out}).exit_code, 2) << files[i];
    const auto qdf = quirelet::testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", out, "-"});
    // Fonts with their own encodings keep text out of plain byte search; where the word was
    // readable in a text-showing line before it must not be now. (Bookmark titles and other
    // strings outside the page content are not redaction's to remove.)
    const auto before =
        quirelet::testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", input, "-"});
    if (shown_in_content(before.output, word)) {
      EXPECT_FALSE(shown_in_content(qdf.output, word)) << files[i] << ": " << word;
    }
  }
  EXPECT_GE(redacted, 2u);
}

}  // namespace
}  // namespace quirelet::cli
