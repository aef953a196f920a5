/*
 * Checks page labels from the formatting of one number up to edits that survive a save. Most
 * document tests build a number tree by hand or through edit_page_labels, turn it into ranges with
 * read_page_labels, and then compare the text of all pages at once, so a change outside the edited
 * range shows up too. Page indices passed in are zero-based, while the page numbers in error
 * messages are one-based. Failures are compared by their full description, which ties these tests
 * to the exact wording.
 */
#include "quirelet/organize/page_labels.hpp"

#include <gtest/gtest.h>

#include "organize_fixture.hpp"

namespace quirelet::organize::test {
namespace {

// An empty style, or an optional left unset, leaves its key out altogether, so a test can tell a
// missing entry from one with a value.
CosDictionary label(std::string_view style, std::optional<std::string> prefix = {},
                    std::optional<std::int64_t> st = {}) {
  CosDictionary d;
  if (!style.empty()) d.set("S", name(style));
  if (prefix) d.set("P", CosObject::new_string(*prefix));
  if (st) d.set("St", CosObject(*st));
  return d;
}

// Nums is one flat array in which a page index and its label dictionary alternate; the caller
// keeps the pairs together.
void set_labels(CosDocument& doc, CosArray nums) {
  CosDictionary tree;
  tree.set("Nums", CosObject(std::move(nums)));
  set_entry(doc, *doc.root_id(), "PageLabels", CosObject(tree));
}

// A failed read comes back as a single "error: ..." item, so the comparison in the test fails and
// prints the reason instead of dereferencing an empty result.
std::vector<std::string> all_labels(const CosDocument& doc) {
  std::vector<std::string> out;
  const auto ranges = read_page_labels(doc);
  if (!ranges) return {"error: " + ranges.error().describe()};
  for (std::uint64_t p = 0; p < tags(doc).size(); ++p) {
    const auto text = page_label_text(page_label_range_at(*ranges, p), p);
    out.push_back(text ? *text : "error");
  }
  return out;
}

TEST(PageLabelNumeral, FormatsEachStyle) {
  struct Case {
    PageLabelStyle style;
    std::uint32_t number;
    std::string want;
  };
  // Letters repeat instead of counting in base 26: 53 is (53 - 1) / 26 + 1 = 3 copies of letter
  // (53 - 1) % 26 = 0, so "aaa". Zero counts as 1 for letters but stays "0" in decimal.
  const Case cases[] = {
      {PageLabelStyle::LowerLetters, 1, "a"},
      {PageLabelStyle::LowerLetters, 26, "z"},
      {PageLabelStyle::LowerLetters, 27, "aa"},
      {PageLabelStyle::LowerLetters, 52, "zz"},
      {PageLabelStyle::LowerLetters, 53, "aaa"},
      {PageLabelStyle::LowerLetters, 0, "a"},
      {PageLabelStyle::UpperRoman, 1994, "MCMXCIV"},
      {PageLabelStyle::LowerRoman, 4, "iv"},
      {PageLabelStyle::Decimal, 0, "0"},
      {PageLabelStyle::UpperLetters, 28, "BB"},
      {PageLabelStyle::None, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(page_label_numeral(c.style, c.number, 1024).value_or("error"), c.want);
  }
  // 4,000,000 needs 4000 copies of "M", well over 1024 bytes. page_label_numeral reports that,
  // while format_page_label falls back to decimal digits.
  EXPECT_EQ(page_label_numeral(PageLabelStyle::UpperRoman, 4'000'000, 1024).error().describe(),
            "Page labels could not be processed: a label exceeds 1024 UTF-8 bytes");
  EXPECT_EQ(format_page_label(PageLabelStyle::UpperRoman, 4'000'000), "4000000");
}

TEST(PageLabelText, StaysWithin1024Bytes) {
  // The limit covers prefix and number together: 1020 + 5 digits is 1025 bytes and fails, 1020 + 4
  // digits is exactly 1024 and passes.
  PageLabelRange range{std::string(1020, 'x'), 0, 12345, PageLabelStyle::Decimal};
  EXPECT_FALSE(page_label_text(range, 0).has_value());
  range.first = 1234;
  EXPECT_EQ(page_label_text(range, 0)->size(), 1024u);
  // The first number is already the largest 32-bit value, so the range's second page has no number
  // left and must fail rather than wrap to 0.
  const PageLabelRange top{"", 0, 4294967295u, PageLabelStyle::Decimal};
  EXPECT_EQ(*page_label_number_at(top, 0), 4294967295u);
  EXPECT_EQ(page_label_number_at(top, 1).error().describe(),
            "Page labels could not be processed: a page number overflows");
  // Without a style the number does not advance, so page 100 of a range starting at page 3 still
  // gives 9.
  EXPECT_EQ(*page_label_number_at({"", 3, 9, PageLabelStyle::None}, 100), 9u);
}

TEST(ReadPageLabels, ReadsRangesAndSkipsBadKeys) {
  CosDocument doc = new_document(6);
  // The keys -1 and 2.5 are skipped with their labels, 3.0 counts as 3, and the last key 5 has no
  // value and is ignored. Key 3 comes after key 4 here, yet page 3 still gets "A-3" and page 4
  // starts again at "1".
  set_labels(doc, CosArray{CosObject(0), CosObject(label("r")), CosObject(4), CosObject(label("D")), CosObject(-1),
                           CosObject(label("A")), CosObject(2.5), CosObject(label("A")), CosObject(3.0),
                           CosObject(label("D", std::string("A-"), 3)), CosObject(5)});
  EXPECT_EQ(all_labels(doc), (std::vector<std::string>{"i", "ii", "iii", "A-3", "1", "2"}));
}

TEST(ReadPageLabels, ReportsItsLimits) {
  struct Case {
    const char* name;
    CosArray nums;
    std::string detail;
  };
  // Both values lie one past their limit: 2051 bytes against 2050, and 2^32 against the largest
  // 32-bit number.
  const Case cases[] = {
      {"raw prefix too long", CosArray{CosObject(0), CosObject(label("D", std::string(2051, 'p')))},
       "a raw prefix exceeds 2050 bytes"},
      {"first number too large", CosArray{CosObject(0), CosObject(label("D", {}, 4294967296LL))},
       "a first number exceeds the supported integer range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CosDocument doc = new_document(1);
    set_labels(doc, c.nums);
    EXPECT_EQ(read_page_labels(doc).error().describe(), "Page labels could not be processed: " + c.detail);
  }
  CosDocument none_style = new_document(1);
  // The same number that fails with a style is clamped to 4294967295 when the label has none.
  set_labels(none_style, CosArray{CosObject(0), CosObject(label("", {}, 4294967296LL))});
  EXPECT_EQ(read_page_labels(none_style)->front().first, 4294967295u);

  CosDocument cyclic = new_document(1);
  // The node is added empty first because its Kids array needs the node's own id.
  const ObjectId node = add(cyclic, {});
  set_entry(cyclic, node, "Kids", CosObject(CosArray{CosObject(node)}));
  set_entry(cyclic, *cyclic.root_id(), "PageLabels", CosObject(node));
  EXPECT_EQ(read_page_labels(cyclic).error().describe(),
            "Page labels could not be processed: the number tree repeats a node or contains a cycle");
  // An edit has to read the old labels first, so it fails with the same error instead of replacing
  // a tree it could not read.
  EXPECT_EQ(edit_page_labels(cyclic, 0, 0, PageLabelStyle::LowerRoman, "", 1).error().describe(),
            "Page labels could not be processed: the number tree repeats a node or contains a cycle");

  CosDocument deep = new_document(1);
  CosObject chain = CosObject(CosDictionary{});
  // Each level is a direct dictionary wrapped around the one before, so there is no cycle and
  // depth alone causes the error.
  for (int level = 0; level < 34; ++level) {
    CosDictionary parent;
    parent.set("Kids", CosObject(CosArray{chain}));
    chain = CosObject(parent);
  }
  set_entry(deep, *deep.root_id(), "PageLabels", chain);
  EXPECT_EQ(read_page_labels(deep).error().describe(),
            "Page labels could not be processed: the number tree is too deep");
}

TEST(EditPageLabels, SplicesTheRangeAndKeepsLaterLabels) {
  CosDocument doc = new_document(10);
  ASSERT_TRUE(edit_page_labels(doc, 0, 2, PageLabelStyle::LowerRoman, "", 1).has_value());
  EXPECT_EQ(all_labels(doc), (std::vector<std::string>{"i", "ii", "iii", "4", "5", "6", "7", "8", "9", "10"}));
  const auto tree = doc.resolve(*catalog_of(doc).get("PageLabels"));
  const CosArray nums = *tree->dictionary_of()->get("Nums")->as_array();
  // Two pairs of key and label: the edited range, and a new one at page 3 whose St of 4 keeps the
  // later pages on their old numbers. The assertion also guards the index below.
  ASSERT_EQ(nums.size(), 4u);
  EXPECT_EQ(*nums[3].as_dictionary()->get("St"), CosObject(4));
  // Plain numbering everywhere removes the labels.
  ASSERT_TRUE(edit_page_labels(doc, 0, 9, PageLabelStyle::Decimal, "", 0).has_value());
  // The first number 0 was taken as 1; otherwise the pages would read 0 to 9 and the entry would
  // have to stay.
  EXPECT_FALSE(catalog_of(doc).contains("PageLabels"));
  // Page index 2 is already "3" by default, so this edit changes no label and stores nothing.
  ASSERT_TRUE(edit_page_labels(doc, 2, 4, PageLabelStyle::Decimal, "", 3).has_value());
  EXPECT_FALSE(catalog_of(doc).contains("PageLabels"));
}

TEST(EditPageLabels, RelabelsInsideExistingRanges) {
  CosDocument doc = new_document(12);
  set_labels(doc, CosArray{CosObject(0), CosObject(label("r")), CosObject(4), CosObject(label("D")), CosObject(8),
                           CosObject(label("A"))});
  // The edit covers the end of the roman range and the start of the decimal one. Page 6 was "3"
  // before, so the rest of the decimal range becomes a new range at 6 that starts with 3.
  ASSERT_TRUE(edit_page_labels(doc, 2, 5, PageLabelStyle::Decimal, "B-", 1).has_value());
  EXPECT_EQ(all_labels(doc),
            (std::vector<std::string>{"i", "ii", "B-1", "B-2", "B-3", "B-4", "3", "4", "A", "B", "C", "D"}));
  const auto ranges = read_page_labels(doc);
  ASSERT_EQ(ranges->size(), 4u);
  EXPECT_EQ((*ranges)[2], (PageLabelRange{"", 6, 3, PageLabelStyle::Decimal}));
}

TEST(EditPageLabels, RefusesBadRequests) {
  CosDocument doc = new_document(10);
  // A range that ends before it starts is refused with the number of its first page: index 3 gives
  // page 4.
  EXPECT_EQ(edit_page_labels(doc, 3, 2, PageLabelStyle::Decimal, "", 1).error().describe(), "page 4 does not exist");
  EXPECT_EQ(edit_page_labels(doc, 0, 10, PageLabelStyle::Decimal, "", 1).error().describe(), "page 11 does not exist");
  EXPECT_EQ(edit_page_labels(doc, 0, 1, PageLabelStyle::Decimal, std::string(1025, 'x'), 1).error().describe(),
            "Page labels could not be processed: a prefix exceeds 1024 UTF-8 bytes");
  // Letter number 27000 takes 26999 / 26 + 1 = 1039 copies, too long even without the prefix.
  EXPECT_EQ(edit_page_labels(doc, 0, 1, PageLabelStyle::UpperLetters, std::string(1000, 'x'), 27000).error().describe(),
            "Page labels could not be processed: a label exceeds 1024 UTF-8 bytes");
  CosDocument big = new_document(5000);
  // Single labels stay below 1024 bytes here, but 5000 prefixes of 900 bytes make 4,500,000, more
  // than the 4,194,304 allowed in total.
  EXPECT_EQ(edit_page_labels(big, 0, 4999, PageLabelStyle::Decimal, std::string(900, 'x'), 1).error().describe(),
            "Page labels could not be processed: custom labels exceed 4 MiB in total");
}

TEST(EditPageLabels, SurvivesSaveAndReload) {
  CosDocument doc = new_document(5);
  ASSERT_TRUE(edit_page_labels(doc, 1, 2, PageLabelStyle::UpperLetters, "App-", 1).has_value());
  const CosDocument back = reload(save_bytes(doc));
  EXPECT_EQ(all_labels(back), (std::vector<std::string>{"1", "App-A", "App-B", "4", "5"}));
}

}  // namespace
}  // namespace quirelet::organize::test
