// Grouping a page's characters into words in PDF user space, and history snapshots.
#include "quirelet/engine/page_words.hpp"

#include <gtest/gtest.h>

#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {
namespace {

render::PageText text_of(const std::vector<std::pair<std::string, std::uint32_t>>& chars,
                         const std::vector<bool>& spaces) {
  render::PageText text;
  float x = 0;
  for (const auto& [c, line] : chars) {
    text.chars.push_back({c, x, 10.0F * static_cast<float>(line), x + 10, 10.0F * static_cast<float>(line) + 10});
    text.line_ids.push_back(line);
    x += 10;
  }
  text.space_before = spaces;
  // Pads the flags with false to one per character, which lets a test pass {} for text without any
  // marked spaces.
  text.space_before.resize(text.chars.size(), false);
  return text;
}

const render::PageGeometry kPage{{0, 0, 100, 200}, {100, 200}, 0};

std::vector<std::string> texts(const std::vector<PageWord>& words) {
  std::vector<std::string> out;
  for (const PageWord& word : words) out.push_back(word.text);
  return out;
}

// A flag on the third character starts a new word there, giving "ab" and "cd". A blank character
// without a flag is left out but does not split, so "a", " ", "b" reads "ab". A run of underscores
// is a word of its own, and a change of line id ends a word.
TEST(PageWords, SpaceFlagsLinesAndUnderscoresSplitWords) {
  const auto flagged = text_of({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, {false, false, true, false});
  EXPECT_EQ(texts(page_words(flagged, kPage)), (std::vector<std::string>{"ab", "cd"}));
  const auto blanks = text_of({{"a", 0}, {" ", 0}, {"b", 0}}, {});
  EXPECT_EQ(texts(page_words(blanks, kPage)), (std::vector<std::string>{"ab"}));
  const auto label = text_of({{"N", 0}, {":", 0}, {"_", 0}, {"_", 0}}, {});
  EXPECT_EQ(texts(page_words(label, kPage)), (std::vector<std::string>{"N:", "__"}));
  const auto lines = text_of({{"a", 0}, {"b", 1}}, {});
  EXPECT_EQ(texts(page_words(lines, kPage)), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(page_words({}, kPage).empty());
}

// An empty box at the display origin shows where that corner lands in user space: (0, 0) at 90
// degrees and (100, 200) at 270. The display size is swapped to 200 by 100 for both.
TEST(PageWords, DisplayCornersMapThroughTheRotation) {
  render::PageText one = text_of({{"x", 0}}, {});
  one.chars[0] = {"x", 0, 0, 0, 0};  // the display's top-left corner
  const auto rotated90 = page_words(one, {{0, 0, 100, 200}, {200, 100}, 90});
  EXPECT_DOUBLE_EQ(rotated90[0].left, 0);
  EXPECT_DOUBLE_EQ(rotated90[0].bottom, 0);
  const auto rotated270 = page_words(one, {{0, 0, 100, 200}, {200, 100}, 270});
  EXPECT_DOUBLE_EQ(rotated270[0].left, 100);
  EXPECT_DOUBLE_EQ(rotated270[0].top, 200);
  // Without rotation only y is flipped: display 0 to 10 on a page 200 high becomes top 200 and
  // bottom 190.
  const auto upright = page_words(text_of({{"w", 0}}, {}), kPage);
  EXPECT_DOUBLE_EQ(upright[0].left, 0);
  EXPECT_DOUBLE_EQ(upright[0].top, 200);
  EXPECT_DOUBLE_EQ(upright[0].right, 10);
  EXPECT_DOUBLE_EQ(upright[0].bottom, 190);
}

// Object 1 is deleted from the live document after the clone, yet the clone still finds a
// dictionary there and counts no more changes than a new document does.
TEST(Snapshots, ASnapshotNeverSeesLaterEditsOfTheLiveDocument) {
  cos::CosDocument live = cos::CosDocument::create();
  const cos::CosDocument before = clone_cos_document(live);
  live.add_object(cos::CosDictionary{});
  live.delete_object(1);
  EXPECT_EQ(before.changes().size(), cos::CosDocument::create().changes().size());
  EXPECT_NE(before.get_object(1)->as_dictionary(), nullptr);
  EXPECT_EQ(live.get_object(1)->as_dictionary(), nullptr);
}

// Unlike words, pieces keep the spaces of a line: a blank character stays, and a space flag turns
// into one, so flagged "a", "b" reads "a b".
TEST(PageLinePieces, WordsOfALineStayTogetherAndUnderscoresStandApart) {
  const auto label = text_of({{"a", 0}, {"b", 0}, {" ", 0}, {"c", 0}, {":", 0}, {"_", 0}, {"_", 0}, {"d", 1}}, {});
  EXPECT_EQ(texts(page_line_pieces(label, kPage)), (std::vector<std::string>{"ab c:", "__", "d"}));
  const auto flagged = text_of({{"a", 0}, {"b", 0}}, {false, true});
  EXPECT_EQ(texts(page_line_pieces(flagged, kPage)), (std::vector<std::string>{"a b"}));
  const auto pieces = page_line_pieces(label, kPage);
  // The first piece "ab c:" covers five characters of width 10, the blank among them, hence 0 to
  // 50.
  EXPECT_DOUBLE_EQ(pieces[0].left, 0);
  EXPECT_DOUBLE_EQ(pieces[0].right, 50);
}

}  // namespace
}  // namespace quirelet::engine
