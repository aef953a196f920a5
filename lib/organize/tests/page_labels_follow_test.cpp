// Page labels go with their pages: every page keeps the label it had through deleting, moving,
// inserting, duplicating and replacing, and the number tree written for them holds the fewest
// ranges. New documents made of chosen pages start without labels.
#include <gtest/gtest.h>

#include <functional>

#include "organize_fixture.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/extract.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_ops.hpp"

namespace quirelet::organize::test {
namespace {

using Labels = std::vector<std::string>;

// Writes an entry only where it differs from the PDF default: no /S means the label is the prefix
// alone, and a missing /St means counting from 1.
CosDictionary label(std::string_view style, std::string_view prefix = {}, std::int64_t first = 1) {
  CosDictionary d;
  if (!style.empty()) d.set("S", name(style));
  if (!prefix.empty()) d.set("P", CosObject::new_string(prefix));
  if (first != 1) d.set("St", CosObject(first));
  return d;
}

// The array alternates a zero-based first page with its label dictionary, in ascending page order.
// The tree is stored as an object of its own, so the catalog holds just a reference to it.
void set_labels(CosDocument& doc, CosArray nums) {
  CosDictionary tree;
  tree.set("Nums", CosObject(std::move(nums)));
  set_entry(doc, *doc.root_id(), "PageLabels", CosObject(add(doc, std::move(tree))));
}

// Six front pages numbered i to vi, then the chapters from 1.
CosDocument book(int count = 9) {
  CosDocument doc = new_document(count);
  // Page 6 opens the second range, where counting starts again: nine pages read i, ii, iii, iv, v,
  // vi, 1, 2, 3.
  set_labels(doc, CosArray{CosObject(0), CosObject(label("r")), CosObject(6), CosObject(label("D"))});
  return doc;
}

// The label text of every page, "-" for every page when the document has no labels.
Labels texts(const CosDocument& doc) {
  const auto labels = labels_by_page(doc, tags(doc).size());
  if (!labels) return Labels(tags(doc).size(), "-");
  Labels out;
  for (const PageLabel& page : *labels) {
    // A page without a number style shows its prefix alone. Otherwise the number follows the
    // prefix: style A with prefix "App-" and number 3 gives "App-C".
    out.push_back(page.prefix + (page.style == PageLabelStyle::None ? "" : format_page_label(page.style, page.number)));
  }
  return out;
}

// How many ranges the catalog's number tree holds.
std::size_t range_count(const CosDocument& doc) {
  // Labels that cannot be read count as 0 ranges, so the comparison fails without crashing.
  const auto ranges = read_page_labels(doc);
  return ranges ? ranges->size() : 0;
}

TEST(PageLabelsFollowPages, EachPageKeepsItsLabelThroughPageOperations) {
  struct Case {
    const char* name;
    std::function<std::expected<void, OrganizeError>(CosDocument&)> operation;
    std::vector<std::int64_t> pages;  // the page tags afterwards
    Labels labels;
    std::size_t ranges;
  };
  // Some operations return a value on success, but the table holds functions returning nothing.
  // This drops the value and passes the error through.
  const auto done = [](auto result) {
    return result ? std::expected<void, OrganizeError>{} : std::unexpected(result.error());
  };
  // A new range is needed wherever a label does not continue the one before it. Deleting "iii"
  // leaves i-ii, iv-vi and 1-3, hence 3 ranges. A blank page after "vi" simply continues the roman
  // range as "vii", so 2 are enough, while one put first has nothing to continue and gets a range
  // of its own. Copies go behind the last selected page in page order, whatever order was asked
  // for: {7, 1} puts 1 and then 7 after page 7, giving i-vi, 1-2, ii and 2-3.
  const Case cases[] = {
      {"deleting one of the front pages",
       [](CosDocument& doc) { return delete_pages(doc, {2}); },
       {0, 1, 3, 4, 5, 6, 7, 8},
       {"i", "ii", "iv", "v", "vi", "1", "2", "3"},
       3},
      {"deleting every front page",
       [](CosDocument& doc) { return delete_pages(doc, {0, 1, 2, 3, 4, 5}); },
       {6, 7, 8},
       {"1", "2", "3"},
       1},
      {"moving the first chapter page to the front",
       [](CosDocument& doc) { return reorder_pages(doc, {6}, 0); },
       {6, 0, 1, 2, 3, 4, 5, 7, 8},
       {"1", "i", "ii", "iii", "iv", "v", "vi", "2", "3"},
       3},
      {"inserting a blank page after the front matter",
       [&](CosDocument& doc) { return done(insert_blank_page(doc, 6, 612, 792)); },
       {0, 1, 2, 3, 4, 5, -1, 6, 7, 8},
       {"i", "ii", "iii", "iv", "v", "vi", "vii", "1", "2", "3"},
       2},
      {"inserting a blank page first",
       [&](CosDocument& doc) { return done(insert_blank_page(doc, 0, 612, 792)); },
       {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8},
       {"1", "i", "ii", "iii", "iv", "v", "vi", "1", "2", "3"},
       3},
      {"duplicating pages",
       [](CosDocument& doc) { return duplicate_pages(doc, {7, 1}); },
       {0, 1, 2, 3, 4, 5, 6, 7, 1, 7, 8},
       {"i", "ii", "iii", "iv", "v", "vi", "1", "2", "ii", "2", "3"},
       4},
      {"rotating pages",
       [](CosDocument& doc) { return rotate_pages(doc, {0, 7}, 90); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8},
       {"i", "ii", "iii", "iv", "v", "vi", "1", "2", "3"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh book, so the page indexes in the table refer to the original order.
    CosDocument doc = book();
    ASSERT_TRUE(c.operation(doc).has_value());
    EXPECT_EQ(tags(doc), c.pages);
    EXPECT_EQ(texts(doc), c.labels);
    EXPECT_EQ(range_count(doc), c.ranges) << "the fewest ranges";
    // Repeats the check on the saved bytes, which shows that the labels reach the written file and
    // not just the document in memory.
    EXPECT_EQ(texts(reload(save_bytes(doc))), c.labels);
  }
}

TEST(PageLabelsFollowPages, NothingIsWrittenWhereNothingChanges) {
  CosDocument unlabelled = new_document(4);
  ASSERT_TRUE(delete_pages(unlabelled, {1}).has_value());
  // Three pages are left after the deletion, so index 2 is the last of them.
  ASSERT_TRUE(reorder_pages(unlabelled, {2}, 0).has_value());
  ASSERT_TRUE(insert_blank_page(unlabelled, 1, 612, 792).has_value());
  EXPECT_FALSE(catalog_of(unlabelled).contains("PageLabels")) << "a document without labels gets none";

  // The last page goes: the ranges still give every page left its label.
  CosDocument doc = book();
  // The entry is a reference to the tree object, so finding it equal afterwards shows that the
  // catalog was not pointed at a new tree.
  const CosObject tree = *catalog_of(doc).get("PageLabels");
  ASSERT_TRUE(delete_pages(doc, {8}).has_value());
  EXPECT_EQ(*catalog_of(doc).get("PageLabels"), tree);
  EXPECT_EQ(texts(doc), (Labels{"i", "ii", "iii", "iv", "v", "vi", "1", "2"}));
}

TEST(PageLabelsFollowPages, LabelsWithPrefixesAndWithoutNumbersStayWhole) {
  CosDocument doc = new_document(6);
  // Three kinds of range: page 0 has only a prefix, pages 1 to 3 count in letters from the third,
  // giving C, D and E, and pages 4 and 5 count from 10.
  set_labels(doc, CosArray{CosObject(0), CosObject(label("", "Cover")), CosObject(1), CosObject(label("A", "App-", 3)),
                           CosObject(4), CosObject(label("D", "", 10))});
  ASSERT_EQ(texts(doc), (Labels{"Cover", "App-C", "App-D", "App-E", "10", "11"}));
  // The target counts among the pages that stay. Taking out 0 and 2 leaves 1, 3, 4 and 5, so
  // position 4 is the end.
  ASSERT_TRUE(reorder_pages(doc, {0, 2}, 4).has_value());
  EXPECT_EQ(tags(doc), (std::vector<std::int64_t>{1, 3, 4, 5, 0, 2}));
  EXPECT_EQ(texts(doc), (Labels{"App-C", "App-E", "10", "11", "Cover", "App-D"}));
  // App-C and App-E no longer follow each other, so the ranges are App-C, App-E, 10-11, Cover and
  // App-D.
  EXPECT_EQ(range_count(doc), 5u);
}

// A new document made of chosen pages starts numbered from one: no labels of the files it was
// made from are carried into it.
TEST(PageLabelsFollowPages, ExtractedSplitAndCombinedDocumentsCarryNoLabels) {
  const CosDocument doc = book();
  auto extracted = write_page_subset(doc, {7, 0, 1});
  ASSERT_TRUE(extracted.has_value());
  EXPECT_FALSE(catalog_of(*extracted).contains("PageLabels"));
  // The end of each part is exclusive, as the loop below shows: a part from 0 to 4 takes pages 0,
  // 1, 2 and 3.
  for (const auto& [start, end] : plan_split_points(9, EveryN{4})) {
    SCOPED_TRACE(start);
    std::vector<std::uint64_t> part;
    for (std::uint64_t page = start; page < end; ++page) part.push_back(page);
    auto written = write_page_subset(doc, part);
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(catalog_of(*written).contains("PageLabels"));
  }

  std::vector<CombineSource> sources;
  sources.push_back({"plain", new_document(3), std::vector<std::uint64_t>{1, 2}});
  // Pages 5 and 6 are "vi" and "1" in the book, one from each side of its range boundary, so
  // labels carried over from either range would show.
  sources.push_back({"book", book(), std::vector<std::uint64_t>{5, 6}});
  auto combined = combine_files(sources);
  ASSERT_TRUE(combined.has_value());
  EXPECT_FALSE(catalog_of(*combined).contains("PageLabels"));
  // Two pages from each source make four, and each must read as unlabelled.
  EXPECT_EQ(texts(*combined), Labels(4, "-"));
}

TEST(PageLabelsFollowPages, ReplacedPagesKeepTheLabelsOfThePagesTheyReplace) {
  CosDocument doc = book();
  // A label belongs to the place in the document, not to the content: page 6 still reads "1"
  // although its content now comes from a document without labels.
  ASSERT_TRUE(replace_page_content(doc, {6}, new_document(1), {0}).has_value());
  EXPECT_EQ(texts(doc), (Labels{"i", "ii", "iii", "iv", "v", "vi", "1", "2", "3"}));
  EXPECT_EQ(range_count(doc), 2u);
}

}  // namespace
}  // namespace quirelet::organize::test
