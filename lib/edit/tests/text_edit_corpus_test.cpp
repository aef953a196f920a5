// Replacing a word on real text documents: the first line of page 1 that shows a word of five
// or more letters gets that word reversed (letters the line's own font has). pdftotext must then
// read the new word where the old one was and every other word as before, and mutool must draw
// the page as before outside the edited line.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "quirelet/edit/replace_text.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

constexpr const char* kSample[] = {
    "text/opf_iBooks_Author_1.1_190_lorem-ipsum.pdf",
    "text/deb-r-pdf_R-data.pdf",
    "text/deb-octave_liboctave.pdf",
    "text/pdfbox_cweb.pdf",
    "text/deb-tl-latex-recommended_lnosuppl.pdf",
};

std::map<std::string, int> word_counts(const std::string& text) {
  std::map<std::string, int> counts;
  std::istringstream words(test::without_ligatures(text));
  for (std::string word; words >> word;) ++counts[word];
  return counts;
}

struct Edit {
  std::size_t line = 0;
  std::string old_word, new_word, new_text;
};

std::optional<Edit> choose_edit(const std::vector<TextLine>& lines) {
  const std::regex word("\\b[a-z]{5,}\\b");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].fully_mapped) continue;
    std::smatch found;
    if (!std::regex_search(lines[i].text, found, word)) continue;
    const std::string old_word = found.str();
    const std::string reversed(old_word.rbegin(), old_word.rend());
    if (reversed == old_word) continue;
    return Edit{i, old_word, reversed, found.prefix().str() + reversed + found.suffix().str()};
  }
  return std::nullopt;
}

TEST(TextEditCorpus, ReplacingAWordChangesOnlyThatWord) {
  QUIRELET_REQUIRE_CORPUS();
  const auto corpus = testing::corpus_dir();
  int edited = 0;
  for (const char* name : kSample) {
    const auto path = *corpus / name;
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(name);
    const auto original = testing::read_file(path);
    cos::CosDocument document = test::load(testing::text_of(original));
    const auto lines = analyze_page_lines(document, 0);
    ASSERT_TRUE(lines.has_value());
    const auto edit = choose_edit(*lines);
    if (!edit) continue;
    const Box box = (*lines)[edit->line].bbox;
    SCOPED_TRACE("line " + std::to_string(edit->line) + " \"" + (*lines)[edit->line].text + "\" in " +
                 (*lines)[edit->line].base_font + " at " + std::to_string(box[0]) + " " + std::to_string(box[1]) + " " +
                 std::to_string(box[2]) + " " + std::to_string(box[3]));
    const auto replaced = replace_text_run(document, 0, edit->line, edit->new_text);
    ASSERT_TRUE(replaced.has_value()) << replaced.error().describe();
    const auto saved = test::save(document);
    // Files that qpdf already warns about may keep their warnings, no more.
    EXPECT_LE(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code,
              testing::run_qpdf("--check", original, testing::QpdfOutput::None).exit_code);

    const auto first_page = [](const std::string& text) { return text.substr(0, text.find('\f')); };
    auto before = word_counts(first_page(test::pdftotext(original)));
    auto after = word_counts(first_page(test::pdftotext(saved)));
    // Words are compared without punctuation glued to them.
    const auto has = [](const std::map<std::string, int>& counts, const std::string& w) {
      return std::ranges::any_of(counts, [&](const auto& e) { return e.first.find(w) != std::string::npos; });
    };
    EXPECT_TRUE(has(after, edit->new_word)) << edit->new_word;
    std::vector<std::string> gone, added;
    for (const auto& [w, n] : before)
      if (after[w] < n) gone.push_back(w);
    for (const auto& [w, n] : after)
      if (before[w] < n) added.push_back(w);
    EXPECT_LE(gone.size(), 1u) << ::testing::PrintToString(gone);
    EXPECT_LE(added.size(), 1u) << ::testing::PrintToString(added);

    const test::Gray a = test::draw_page(original, "corpus-before");
    const test::Gray b = test::draw_page(saved, "corpus-after");
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    ASSERT_FALSE(a.pixels.empty());
    // The page height in points is the image height at 72 dpi; the edited line is skipped with a
    // margin of two points.
    const double top = a.height - box[3] - 2, bottom = a.height - box[1] + 2;
    std::size_t same = 0, counted = 0;
    for (int y = 0; y < a.height; ++y) {
      if (y >= top && y <= bottom) continue;
      for (int x = 0; x < a.width; ++x) {
        const std::size_t i =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x);
        if (i >= a.pixels.size()) break;
        ++counted;
        same += std::abs(int{a.pixels[i]} - int{b.pixels[i]}) <= 16 ? 1 : 0;
      }
    }
    EXPECT_GE(static_cast<double>(same) / static_cast<double>(counted), 0.98);
    ++edited;
  }
  EXPECT_GT(edited, 0) << "no sample document had a word to edit";
}

}  // namespace
}  // namespace quirelet::edit
