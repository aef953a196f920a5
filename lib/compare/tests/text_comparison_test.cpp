#include "quirelet/compare/text_comparison.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace quirelet::compare {
namespace {

// Words laid out on one line of page 0, 10 points apart, 8 points wide and 10 high.
std::vector<DocumentWord> line_of(std::initializer_list<const char*> texts, std::uint64_t page = 0, double y = 700) {
  std::vector<DocumentWord> words;
  double x = 72;
  for (const char* text : texts) {
    words.push_back({text, page, {x, y, x + 8, y + 10}});
    x += 10;
  }
  return words;
}

std::vector<std::uint64_t> hashes(std::initializer_list<int> values) {
  std::vector<std::uint64_t> out;
  for (int v : values) out.push_back(token_hash(std::to_string(v)));
  return out;
}

std::string script_text(const std::vector<DiffOp>& script) {
  std::string text;
  for (DiffOp op : script) text += op == DiffOp::Equal ? '=' : op == DiffOp::Delete ? '-' : '+';
  return text;
}

TEST(TokenHash, IsSipHashOverTheTextAndTerminator) {
  // Case matters, and the empty word has a hash of its own.
  EXPECT_NE(token_hash("Word"), token_hash("word"));
  EXPECT_EQ(token_hash("a"), token_hash(std::string("a")));
  EXPECT_NE(token_hash(""), token_hash("a"));
}

TEST(DiffTokenHashes, ScriptsOfSmallCases) {
  struct Case {
    std::initializer_list<int> a, b;
    const char* script;
  };
  for (const Case& c :
       {Case{{1, 2}, {2, 1}, "-=+"}, Case{{1, 2, 3}, {1, 4, 3}, "=-+="}, Case{{}, {1, 2}, "++"}, Case{{1, 2}, {}, "--"},
        Case{{1, 2, 3}, {1, 2, 3}, "==="}, Case{{1, 2, 3}, {1, 3}, "=-="}, Case{{5, 6}, {7, 8}, "--++"}}) {
    std::vector<DiffOp> script;
    diff_token_hashes(hashes(c.a), hashes(c.b), script, 0);
    EXPECT_EQ(script_text(script), c.script);
  }
}

// The script must rebuild the new list from the old one, and for Myers-sized inputs be as short
// as the longest common subsequence allows.
TEST(DiffTokenHashes, RandomScriptsRebuildAndAreShortest) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint64_t> a(random() % 40), b(random() % 40);
    for (auto& v : a) v = random() % 5;
    for (auto& v : b) v = random() % 5;
    std::vector<DiffOp> script;
    diff_token_hashes(a, b, script, 0);
    std::vector<std::uint64_t> rebuilt;
    std::size_t i = 0, j = 0, edits = 0;
    for (DiffOp op : script) {
      if (op == DiffOp::Equal) {
        ASSERT_EQ(a[i], b[j]);
        rebuilt.push_back(a[i++]);
        ++j;
      } else if (op == DiffOp::Delete) {
        ++i;
        ++edits;
      } else {
        rebuilt.push_back(b[j++]);
        ++edits;
      }
    }
    ASSERT_EQ(i, a.size());
    ASSERT_EQ(rebuilt, b);
    std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t x = 1; x <= a.size(); ++x) {
      for (std::size_t y = 1; y <= b.size(); ++y) {
        lcs[x][y] = a[x - 1] == b[y - 1] ? lcs[x - 1][y - 1] + 1 : std::max(lcs[x - 1][y], lcs[x][y - 1]);
      }
    }
    EXPECT_EQ(edits, a.size() + b.size() - 2 * lcs[a.size()][b.size()]);
  }
}

// Middles of 3000 words go to Myers; 3001 to anchoring; a middle without unique pairs becomes one
// replacement; at depth 9 anchoring is no longer tried.
TEST(DiffTokenHashes, LargeMiddles) {
  const auto run = [](std::size_t m, std::size_t n, auto old_value, auto new_value, std::uint64_t depth) {
    std::vector<std::uint64_t> a(m), b(n);
    for (std::size_t i = 0; i < m; ++i) a[i] = old_value(i);
    for (std::size_t i = 0; i < n; ++i) b[i] = new_value(i);
    std::vector<DiffOp> script;
    diff_token_hashes(a, b, script, depth);
    return script;
  };
  const auto count = [](const std::vector<DiffOp>& script, DiffOp op) { return std::ranges::count(script, op); };
  // Every word repeats (i % 7), so nothing is unique: 1500 + 1500 still goes through Myers and
  // finds equal words, 1501 + 1500 becomes a plain replacement.
  const auto repeating = [](std::size_t i) { return std::uint64_t(i % 7); };
  const auto shifted = [](std::size_t i) { return std::uint64_t((i + 3) % 7) + (i == 0 ? 100 : 0); };
  EXPECT_GT(count(run(1500, 1500, repeating, shifted, 0), DiffOp::Equal), 0);
  const auto plain =
      run(1501, 1500, [](std::size_t i) { return std::uint64_t(i % 7) + (i == 0 ? 200 : 0); }, shifted, 0);
  EXPECT_EQ(count(plain, DiffOp::Equal), 0);
  EXPECT_EQ(count(plain, DiffOp::Delete), 1501);
  // Unique words on both sides with one changed in the middle: anchoring keeps all the others.
  const auto unique = [](std::size_t i) { return std::uint64_t(i) * 2 + 1; };
  const auto one_changed = [](std::size_t i) { return i == 1000 ? std::uint64_t(0) : std::uint64_t(i) * 2 + 1; };
  const auto old_ends = [](std::size_t i) {
    return i == 0 ? 10'000'001 : i == 1999 ? 10'000'005 : std::uint64_t(i) * 2 + 1;
  };
  const auto new_ends = [](std::size_t i) {
    return i == 0 ? 10'000'003 : i == 1999 ? 10'000'007 : i == 1000 ? 0 : std::uint64_t(i) * 2 + 1;
  };
  const auto anchored = run(2000, 2000, old_ends, new_ends, 0);
  EXPECT_EQ(count(anchored, DiffOp::Delete), 3);
  EXPECT_EQ(count(anchored, DiffOp::Insert), 3);
  EXPECT_EQ(count(run(2000, 2000, old_ends, new_ends, 9), DiffOp::Equal), 0);
  const auto deep = run(2000, 2000, unique, one_changed, 9);
  EXPECT_EQ(count(deep, DiffOp::Equal), 1999);  // prefix and suffix are still trimmed
  const auto deep_middle = run(
      2000, 2000, [](std::size_t i) { return i == 0 || i == 1999 ? 1 : std::uint64_t(i) * 2 + 1; },
      [](std::size_t i) { return i == 0 || i == 1999 ? 2 : std::uint64_t(i) * 2 + 1; }, 9);
  EXPECT_EQ(count(deep_middle, DiffOp::Equal), 0);
}

TEST(CompareDocuments, EdgeCases) {
  const auto identical = compare_documents(line_of({"a", "b"}), line_of({"a", "b"}));
  EXPECT_TRUE(identical.changes.empty());
  EXPECT_EQ(identical.old_word_count, 2u);

  const auto empty = compare_documents({}, {});
  EXPECT_TRUE(empty.changes.empty());
  EXPECT_EQ(empty.new_word_count, 0u);

  const auto all_new = compare_documents({}, line_of({"x", "y"}, 2));
  ASSERT_EQ(all_new.changes.size(), 1u);
  EXPECT_EQ(all_new.changes[0].kind, ChangeKind::Inserted);
  EXPECT_FALSE(all_new.changes[0].old_side.anchored);
  EXPECT_EQ(all_new.changes[0].old_side.page, 0u);
  EXPECT_EQ(all_new.changes[0].new_side.text, "x y");
  EXPECT_EQ(all_new.changes[0].new_side.page, 2u);

  const auto replaced = compare_documents(line_of({"a", "b", "c"}), line_of({"a", "x", "c"}));
  ASSERT_EQ(replaced.changes.size(), 1u);
  EXPECT_EQ(replaced.changes[0].kind, ChangeKind::Replaced);
  EXPECT_EQ(replaced.changes[0].old_side.text, "b");
  EXPECT_EQ(replaced.changes[0].new_side.rects, (std::vector<WordBox>{{82, 700, 90, 710}}));

  const auto swapped = compare_documents(line_of({"a", "b"}), line_of({"b", "a"}));
  ASSERT_EQ(swapped.changes.size(), 2u);
  EXPECT_EQ(swapped.changes[0].kind, ChangeKind::Deleted);
  EXPECT_EQ(swapped.changes[1].kind, ChangeKind::Inserted);

  // Deleted at the very end: the new side is anchored on the new document's last word.
  const auto tail = compare_documents(line_of({"a", "b", "c"}), line_of({"a", "b"}));
  ASSERT_EQ(tail.changes.size(), 1u);
  EXPECT_TRUE(tail.changes[0].new_side.anchored);
  EXPECT_EQ(tail.changes[0].new_side.anchor, (WordBox{82, 700, 90, 710}));
  EXPECT_TRUE(tail.changes[0].new_side.rects.empty());
}

TEST(BuildChangeSide, MergesWordsLineByLine) {
  std::vector<DocumentWord> words = line_of({"one", "two"});
  auto next_line = line_of({"three"}, 0, 680);
  words.push_back(next_line[0]);
  // Far to the right on the same line: a gap of more than twice the height starts a new rect.
  words.push_back({"far", 0, {300, 680, 310, 690}});
  const ChangeSide side = build_change_side(words, nullptr);
  EXPECT_EQ(side.text, "one two three far");
  EXPECT_EQ(side.rects, (std::vector<WordBox>{{72, 700, 90, 710}, {72, 680, 80, 690}, {300, 680, 310, 690}}));
  // NaN in one box takes the other's value.
  std::vector<DocumentWord> odd = line_of({"p", "q"});
  odd[0].box.y1 = std::nan("");
  EXPECT_EQ(build_change_side(odd, nullptr).rects, (std::vector<WordBox>{{72, 700, 90, 710}}));
  const ChangeSide none = build_change_side({}, nullptr);
  EXPECT_FALSE(none.anchored);
  EXPECT_EQ(none.page, 0u);
}

// An insertion running over several pages, each page's line at the same place: every line is a
// rect of its own, on the page its words lie on.
TEST(BuildChangeSide, KeepsEachLineOnItsOwnPage) {
  std::vector<DocumentWord> words;
  for (std::uint64_t page = 3; page < 12; ++page) {
    for (DocumentWord& word : line_of({"inserted", "words"}, page)) words.push_back(std::move(word));
  }
  const ChangeSide side = build_change_side(words, nullptr);
  EXPECT_EQ(side.page, 3u);
  ASSERT_EQ(side.rects.size(), 9u);
  ASSERT_EQ(side.rect_pages.size(), 9u);
  for (std::size_t i = 0; i < side.rects.size(); ++i) {
    EXPECT_EQ(side.rect_pages[i], 3 + i);
    EXPECT_EQ(side.rects[i], (WordBox{72, 700, 90, 710}));
  }
}

TEST(CompareReport, Lines) {
  const auto one = compare_documents(line_of({"a", "b", "c"}), line_of({"a", "x", "c"}, 0));
  EXPECT_EQ(compare_report(one, "old.pdf", "new.pdf"),
            "Compare Report\n\nOld file: old.pdf\nNew file: new.pdf\n\n1 changes: 1 replaced, 0 inserted, 0 deleted.\n"
            "\n1. Replaced (old page 1, new page 1)\n   Old: b\n   New: x\n");
  EXPECT_EQ(compare_report(compare_documents({}, {}), "", ""),
            "Compare Report\n\nOld file: \nNew file: \n\n0 changes: 0 replaced, 0 inserted, 0 deleted.\n\n"
            "The documents' text is identical.\n");
  const auto inserted = compare_documents({}, line_of({"n"}, 3));
  EXPECT_EQ(compare_report(inserted, "a", "b"),
            "Compare Report\n\nOld file: a\nNew file: b\n\n1 changes: 0 replaced, 1 inserted, 0 deleted.\n"
            "\n1. Inserted (old page 1, new page 4)\n   New: n\n");
}

}  // namespace
}  // namespace quirelet::compare
