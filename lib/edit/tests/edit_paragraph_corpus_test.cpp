// Editing a paragraph on real text documents: the first paragraph of page 1 with two lines or
// more and a word of five or more letters gets that word reversed and is laid out again.
// pdftotext must read the new word and lose only words of that paragraph, and mutool must draw
// the page as before away from the paragraph.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "quirelet/edit/edit_paragraph.hpp"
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

struct Choice {
  std::size_t paragraph = 0;
  std::string old_word, new_word, new_text;
};

std::optional<Choice> choose_paragraph(const std::vector<TextLine>& lines,
                                       const std::vector<TextParagraph>& paragraphs) {
  const std::regex word("\\b[a-z]{5,}\\b");
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const TextParagraph& p = paragraphs[i];
    if (p.line_indices.size() < 2) continue;
    if (!std::ranges::all_of(p.line_indices, [&](std::size_t l) { return lines[l].fully_mapped; })) continue;
    std::smatch found;
    if (!std::regex_search(p.text, found, word)) continue;
    const std::string old_word = found.str();
    const std::string reversed(old_word.rbegin(), old_word.rend());
    if (reversed == old_word) continue;
    return Choice{i, old_word, reversed, found.prefix().str() + reversed + found.suffix().str()};
  }
  return std::nullopt;
}

TEST(EditParagraphCorpus, ReflowingAParagraphChangesOnlyItsWords) {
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
    const std::vector<TextParagraph> paragraphs = group_lines_into_paragraphs(*lines);
    const auto choice = choose_paragraph(*lines, paragraphs);
    if (!choice) continue;
    const TextParagraph& paragraph = paragraphs[choice->paragraph];
    SCOPED_TRACE("paragraph " + std::to_string(choice->paragraph) + " \"" + paragraph.text + "\"");
    const auto result = edit_paragraph(document, 0, choice->paragraph, choice->new_text, {});
    ASSERT_TRUE(result.has_value()) << result.error().describe();
    const auto saved = test::save(document);
    EXPECT_LE(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code,
              testing::run_qpdf("--check", original, testing::QpdfOutput::None).exit_code);

    const auto first_page = [](const std::string& text) { return text.substr(0, text.find('\f')); };
    const std::string after_text = test::without_ligatures(first_page(test::pdftotext(saved)));
    const std::string old_text = test::without_ligatures(paragraph.text);
    EXPECT_NE(after_text.find(choice->new_word), std::string::npos) << after_text;
    auto before = word_counts(first_page(test::pdftotext(original)));
    auto after = word_counts(after_text);
    // Only the paragraph's words may go (re-flowing may join or split its hyphenated ones); a
    // word of other text that a moved line now touches still reads, glued to its neighbour.
    for (const auto& [w, n] : before) {
      if (after[w] >= n || after_text.find(w) != std::string::npos) continue;
      EXPECT_NE(old_text.find(w.substr(0, w.find_first_of("-\u00ad"))), std::string::npos) << "lost " << w;
    }

    const test::Gray a = test::draw_page(original, "paragraph-before");
    const test::Gray b = test::draw_page(saved, "paragraph-after");
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    ASSERT_FALSE(a.pixels.empty());
    // The paragraph may end a line lower than before; its band and one more line are skipped.
    const double line_height = std::max(paragraph.size, 1.0) * 1.5;
    const double top = a.height - paragraph.bbox[3] - 2, bottom = a.height - paragraph.bbox[1] + line_height + 2;
    std::size_t same = 0, counted = 0;
    for (int y = 0; y < a.height; ++y) {
      if (y >= top && y <= bottom) continue;
      for (int x = 0; x < a.width; ++x) {
        const std::size_t i =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x);
        ++counted;
        same += std::abs(int{a.pixels[i]} - int{b.pixels[i]}) <= 16 ? 1 : 0;
      }
    }
    EXPECT_GE(static_cast<double>(same) / static_cast<double>(std::max<std::size_t>(counted, 1)), 0.98);
    ++edited;
  }
  EXPECT_GT(edited, 0) << "no sample document had a paragraph to edit";
}

// A TeX font without an Encoding entry puts "fi" at code 12 of its program's own encoding: the
// paragraph must read "fields" and "first", and an edit of another word must keep them on the page.
TEST(EditParagraphCorpus, LigaturesOfTheProgramEncodingStayInTheParagraph) {
  QUIRELET_REQUIRE_CORPUS();
  const auto path = *testing::corpus_dir() / "forms/deb-tl-latex-extra_gh-eforms.pdf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus file missing";
  const auto original = testing::read_file(path);
  cos::CosDocument document = test::load(testing::text_of(original));
  const auto lines = analyze_page_lines(document, 0);
  ASSERT_TRUE(lines.has_value());
  const std::vector<TextParagraph> paragraphs = group_lines_into_paragraphs(*lines);
  const auto found = std::ranges::find_if(
      paragraphs, [](const TextParagraph& p) { return p.text.find("The next three") != std::string::npos; });
  ASSERT_NE(found, paragraphs.end());
  EXPECT_NE(found->text.find("three fields perform calculations"), std::string::npos) << found->text;
  EXPECT_NE(found->text.find("the first two"), std::string::npos) << found->text;

  std::string edited_text = found->text;
  edited_text.replace(edited_text.find("calculations"), 12, "sums");
  const auto index = static_cast<std::size_t>(found - paragraphs.begin());
  const auto result = edit_paragraph(document, 0, index, edited_text, {});
  ASSERT_TRUE(result.has_value()) << result.error().describe();
  const std::string after = test::without_ligatures(test::pdftotext(test::save(document)));
  EXPECT_NE(after.find("fields perform sums"), std::string::npos) << after;
  EXPECT_NE(after.find("first two"), std::string::npos) << after;
}

}  // namespace
}  // namespace quirelet::edit
