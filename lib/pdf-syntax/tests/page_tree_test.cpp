/*
 * Tests two ways to find pages below a page tree root: walk_page_tree, which lists them all, and
 * find_counted_page, which goes straight to one index by the /Count entries. Trees are written as
 * text and built into files in memory, always with the root as object 2. Pages carry an /N mark,
 * so a result can be compared as plain integers whatever the object numbers are. Where the counts
 * are right, the walk's list is the reference for the counted lookup; where they are not, the
 * counted lookup must give no page.
 */
#include "quirelet/pdf-syntax/page_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "typed_fixture.hpp"

namespace quirelet::pdf_syntax {
namespace {

using quirelet::testing::PdfBuilder;
using testing::open_xref;

// The /N markers of the pages the walk lists from object 2, the tree root.
struct Walked {
  std::shared_ptr<SyntaxXref> xref;  // first, so that the pages reading through it go before it
  // What walk_page_tree returned; it also stays false when the file does not open or has no root.
  bool walked = false;
  std::vector<int> marks;
  std::vector<SyntaxPage> pages;
};

// Walks with fresh state and nothing inherited, so whatever a page inherits comes from the tree
// itself. The default limit is the cap on entries; tests of the bound pass a smaller one.
Walked walk(const std::string& file, std::size_t limit = kMaxPageTreeEntries) {
  Walked out;
  out.xref = open_xref(file);
  if (!out.xref) return out;
  const SyntaxContext context = SyntaxContext::bound(*out.xref);
  const std::optional<SyntaxDict> root = context.resolve_dict(SyntaxObjectId{2, 0});
  EXPECT_TRUE(root.has_value());
  if (!root) return out;
  PageTreeVisited visited;
  visited.limit = limit;
  // The root is at depth 0, which makes its kids depth 1; the depth test below counts from there.
  out.walked = walk_page_tree(*root, out.pages, PageAttributes{}, SyntaxResources(std::nullopt, std::nullopt, context),
                              visited, 0);
  // A page without /N is marked -1, so it still takes its place in the list.
  for (const SyntaxPage& page : out.pages) out.marks.push_back(page.dict().get_i32("N").value_or(-1));
  return out;
}

// Object 1 is the catalog, object 2 the root; `objects` are added from 3 on.
std::string tree(std::string_view root, const std::vector<std::string>& objects) {
  PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add(root);
  // Objects are numbered in the order they are added, so entry i of the list is object 3 + i.
  // Inserting one in the middle shifts the references to all that follow.
  for (const std::string& object : objects) builder.add(object);
  return builder.build("/Root 1 0 R");
}

TEST(WalkPageTree, ListsPagesInDocumentOrder) {
  struct Case {
    std::string_view name;
    std::string file;
    bool walked;
    std::vector<int> marks;
  };
  // Marks follow /Kids order, not object numbers: the first case lists objects 5, 3, 4 and expects
  // 0, 1, 2. What makes a kid a node is a /Kids with entries, so the /Type /Page with /Kids [7 0
  // R] gives mark 2 of its kid and its own 8 never appears. Only an ancestor on the current path
  // is skipped. A node met again elsewhere is walked again, so remembering every node seen and
  // skipping repeats would break the shared and repeated cases.
  const Case cases[] = {
      {"three pages in Kids order",
       tree("<< /Type /Pages /Kids [5 0 R 3 0 R 4 0 R] >>",
            {"<< /Type /Page /N 1 >>", "<< /Type /Page /N 2 >>", "<< /Type /Page /N 0 >>"}),
       true,
       {0, 1, 2}},
      {"a kid without Type is a page; Pages without Kids gives nothing",
       tree("<< /Type /Pages /Kids [3 0 R 4 0 R] >>", {"<< /N 7 >>", "<< /Type /Pages /N 9 >>"}),
       true,
       {7}},
      {"a root without Kids is not walked", tree("<< /Type /Pages >>", {}), false, {}},
      {"direct kids: a Pages dictionary is walked, a Page listed",
       tree("<< /Type /Pages /Kids [<< /Type /Pages /Kids [3 0 R] >> << /Type /Page /N 4 >>] >>",
            {"<< /Type /Page /N 3 >>"}),
       true,
       {3, 4}},
      {"direct kids inside a Kids array of its own",
       tree("<< /Type /Pages /Kids 3 0 R >>",
            {"[<< /Kids [<< /N 1 >> 4 0 R] >> << /N 2 >>]", "<< /Type /Page /N 3 >>"}),
       true,
       {1, 3, 2}},
      {"a kid listing kids is a node whatever its Type; an empty Kids is a page's stray key",
       tree("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] >>",
            {"<< /Kids [6 0 R] >>", "<< /Type /Page /Kids [7 0 R] /N 8 >>", "<< /Type /Page /Kids [] /N 3 >>",
             "<< /N 1 >>", "<< /N 2 >>"}),
       true,
       {1, 2, 3}},
      {"null, an integer and a missing object among the kids are skipped",
       tree("<< /Type /Pages /Kids [null 3 0 R 17 40 0 R 4 0 R] >>", {"<< /N 1 >>", "<< /N 2 >>"}),
       true,
       {1, 2}},
      {"a kid that is not a dictionary is skipped",
       tree("<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R] >>", {"<< /N 1 >>", "<< /N 2 >>", "[/N 9]"}),
       true,
       {1, 2}},
      {"a Pages node listed twice contributes under each listing",
       tree("<< /Type /Pages /Kids [3 0 R 3 0 R] >>", {"<< /Type /Pages /Kids [4 0 R] >>", "<< /N 5 >>"}),
       true,
       {5, 5}},
      {"a page listed twice is listed twice",
       tree("<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] >>", {"<< /N 1 >>", "<< /N 2 >>"}),
       true,
       {1, 2, 1}},
      {"a node shared by two parents is walked under each",
       tree("<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
            {"<< /Type /Pages /Count 1 /Kids [5 0 R] >>", "<< /Type /Pages /Count 1 /Kids [5 0 R] >>",
             "<< /Type /Pages /Count 1 /Kids [6 0 R] >>", "<< /N 7 >>"}),
       true,
       {7, 7}},
      {"a kid pointing back to an ancestor is skipped",
       tree("<< /Type /Pages /Kids [3 0 R] >>", {"<< /Type /Pages /Kids [4 0 R 2 0 R] >>", "<< /N 6 >>"}),
       true,
       {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walked got = walk(c.file);
    // Checked apart from the marks, since an empty list alone does not tell a root that was
    // refused from a tree without pages.
    EXPECT_EQ(got.walked, c.walked);
    EXPECT_EQ(got.marks, c.marks);
  }
}

// Each of `levels` nodes lists the next one twice, so the walk would meet 2^levels pages.
std::string doubling_tree(int levels) {
  // Node k is object 3 + k and refers to object 4 + k. With 4 levels the nodes are objects 3 to 6
  // and the page is object 7, so the file grows by one object a level while the walk doubles.
  std::vector<std::string> objects;
  for (int k = 0; k < levels; ++k) {
    const std::string next = std::to_string(4 + k) + " 0 R";
    objects.push_back("<< /Type /Pages /Kids [" + next + " " + next + "] >>");
  }
  // Added last, which gives it the number the last node refers to.
  objects.emplace_back("<< /N 1 >>");
  return tree("<< /Type /Pages /Kids [3 0 R] >>", objects);
}

TEST(WalkPageTree, StopsAtTheBoundOnEntries) {
  // 4 levels: the root, 1 + 2 + 4 + 8 nodes, 16 pages.
  EXPECT_EQ(walk(doubling_tree(4), 32).marks.size(), 16U);
  // The 32 entries counted above fit a limit of 32, so the walk is complete and nothing is cut.
  EXPECT_TRUE(walk(doubling_tree(4), 32).walked);
  constexpr std::size_t kLimit = 1000;
  // Reaching the limit is not a failure: the walk still returns true and keeps the pages found so
  // far. Nodes use up entries as well as pages, so there must be fewer pages than the limit.
  // Without the bound, 40 levels would mean 2^40 pages.
  const Walked bounded = walk(doubling_tree(40), kLimit);
  EXPECT_TRUE(bounded.walked);
  EXPECT_GT(bounded.pages.size(), 0U);
  EXPECT_LT(bounded.pages.size(), kLimit);
}

// Small inputs get a floor of 4096, middling ones their own size, and huge ones the fixed cap.
TEST(PageTreeEntryLimit, GrowsWithTheFileUpToTheCap) {
  EXPECT_EQ(page_tree_entry_limit(10), 4096U);
  EXPECT_EQ(page_tree_entry_limit(50'000), 50'000U);
  EXPECT_EQ(page_tree_entry_limit(std::size_t{1} << 40), kMaxPageTreeEntries);
}

TEST(WalkPageTree, StopsBelowTheDepthLimit) {
  // Node k (object 3 + 2k) sits at depth k + 1 and holds page k (object 4 + 2k) and node k + 1.
  constexpr int kNodes = 300;
  std::vector<std::string> objects;
  for (int k = 0; k < kNodes; ++k) {
    const int next = 3 + 2 * (k + 1);
    // The last node holds only its page, so the chain ends without a dangling reference.
    const std::string kids = k + 1 < kNodes ? " " + std::to_string(next) + " 0 R" : "";
    // Node first, then its page: this order gives nodes the odd numbers and pages the even ones.
    // Node 0 is object 3 and lists page 4 and node 5.
    objects.push_back("<< /Type /Pages /Kids [" + std::to_string(4 + 2 * k) + " 0 R" + kids + "] >>");
    objects.push_back("<< /Type /Page /N " + std::to_string(k) + " >>");
  }
  const Walked got = walk(tree("<< /Type /Pages /Kids [3 0 R] >>", objects));
  // Nodes at depths 1 to 256 are walked; the node at depth 257 is skipped with its subtree.
  ASSERT_EQ(got.marks.size(), 256U);
  // Mark 255 belongs to the node at depth 256, so it is the deep end that was cut and not some
  // page before it.
  EXPECT_EQ(got.marks.back(), 255);
}

TEST(WalkPageTree, InheritsBoxesRotationAndResources) {
  // Objects 3, 4 and 9 are the pages, marked 0, 1 and 2. The first two hang off the root, the
  // third off node 5, which adds a crop box and resources of its own.
  const Walked got =
      walk(tree("<< /Type /Pages /MediaBox [0 0 200 100] /Rotate 90 /Resources << /Font << /F1 7 0 R >> >> "
                "/Kids [3 0 R 4 0 R 5 0 R] >>",
                {"<< /N 0 /Resources << /XObject << /X1 6 0 R >> >> >>",                      // 3
                 "<< /N 1 /Rotate 180 /MediaBox [0 0 50 60] >>",                              // 4
                 "<< /Type /Pages /CropBox [10 10 20 20] /Resources 8 0 R /Kids [9 0 R] >>",  // 5
                 "<< /Length 0 >>\nstream\n\nendstream",                                      // 6
                 "<< /Type /Font /Name /Root >>",                                             // 7
                 "<< /Font << /F1 10 0 R >> >>",                                              // 8
                 "<< /N 2 /Rotate -90 >>",                                                    // 9
                 "<< /Type /Font /Name /Inner >>"}));                                         // 10
  // Stops here on a mismatch, because the checks below index three pages.
  ASSERT_EQ(got.marks, (std::vector<int>{0, 1, 2}));
  const SyntaxPage& first = got.pages[0];
  EXPECT_EQ(first.media_box(), (SyntaxRect{0, 0, 200, 100}));
  EXPECT_EQ(first.crop_box(), first.media_box());
  EXPECT_EQ(first.rotation(), 1);
  EXPECT_TRUE(first.resources().get_xobject(quirelet::testing::bytes("X1")).has_value());
  // The page has its own /Resources, but without /Font. The font is still found, so a nearer level
  // does not replace the whole dictionary of the level above.
  const std::optional<SyntaxDict> font = first.resources().get_font(quirelet::testing::bytes("F1"));
  ASSERT_TRUE(font.has_value()) << "found through the ancestor level";
  EXPECT_EQ(font->get_name("Name"), SyntaxName::copy_of(std::string_view("Root")));

  EXPECT_EQ(got.pages[1].rotation(), 2);
  EXPECT_EQ(got.pages[1].media_box(), (SyntaxRect{0, 0, 50, 60}));

  const SyntaxPage& inner = got.pages[2];
  EXPECT_EQ(inner.crop_box(), (SyntaxRect{10, 10, 20, 20}));
  // The page's -90 replaces the root's 90 and gives three quarter turns; adding the two would give
  // 0.
  EXPECT_EQ(inner.rotation(), 3);
  // Page 2 has no /Resources itself, so the nearest level is that of node 5, whose /F1 is object
  // 10; the root's /F1 is object 7.
  EXPECT_EQ(inner.resources().get_font(quirelet::testing::bytes("F1"))->get_name("Name"),
            SyntaxName::copy_of(std::string_view("Inner")))
      << "the nearer level wins";
  EXPECT_EQ(got.pages[0].crop_box(), got.pages[0].media_box()) << "the crop box stays in its subtree";
}

// The /N mark of the page find_counted_page gives for `index` under object 2; -2 for none.
int counted_mark(const std::string& file, std::uint64_t index) {
  const std::shared_ptr<SyntaxXref> xref = open_xref(file);
  // A fixture that does not open, or has no root, gives -3, so it cannot pass for the -2 that the
  // tests of giving up expect.
  if (!xref) return -3;
  const SyntaxContext context = SyntaxContext::bound(*xref);
  const std::optional<SyntaxDict> root = context.resolve_dict(SyntaxObjectId{2, 0});
  if (!root) return -3;
  const std::optional<SyntaxPage> page =
      find_counted_page(*root, index, SyntaxResources(std::nullopt, std::nullopt, context));
  return page ? page->dict().get_i32("N").value_or(-1) : -2;
}

// Two levels: node 3 holds pages 10 and 11, node 4 holds page 12 and node 5 (pages 13, 14).
std::string counted_tree(std::string_view root_count, std::string_view node_4_count) {
  // The numbers above for pages are their marks; as objects they are 6 to 10. The counts come in
  // as text so that a test can state wrong ones, even a negative one.
  return tree("<< /Type /Pages /Count " + std::string(root_count) + " /Kids [3 0 R 4 0 R] >>",
              {"<< /Type /Pages /Count 2 /Kids [6 0 R 7 0 R] >>",
               "<< /Type /Pages /Count " + std::string(node_4_count) + " /Kids [8 0 R 5 0 R] >>",
               "<< /Type /Pages /Count 2 /Kids [9 0 R 10 0 R] >>", "<< /Type /Page /N 10 >>", "<< /Type /Page /N 11 >>",
               "<< /Type /Page /N 12 >>", "<< /Type /Page /N 13 >>", "<< /Type /Page /N 14 >>"});
}

// Both counts are true here: 2 + 3 pages under the root, 1 + 2 under node 4. Index 3 passes the
// two pages of node 3 and then page 12, and lands on 13, the first page of node 5.
TEST(FindCountedPage, FollowsCountsToTheWalksPage) {
  const std::string file = counted_tree("5", "3");
  const Walked walked = walk(file);
  ASSERT_EQ(walked.marks, (std::vector<int>{10, 11, 12, 13, 14}));
  for (std::uint64_t index = 0; index < walked.marks.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(counted_mark(file, index), walked.marks[index]);
  }
  EXPECT_EQ(counted_mark(file, 5), -2) << "past the root's count";
}

// Node 3 is listed twice and its count has to be taken twice. Index 2 passes 1 + 1 pages and
// reaches object 4, marked 2; counting the node once would put that page at index 1.
TEST(FindCountedPage, CountsASharedNodeUnderEachParent) {
  const std::string file = tree("<< /Type /Pages /Count 3 /Kids [3 0 R 3 0 R 4 0 R] >>",
                                {"<< /Type /Pages /Count 1 /Kids [5 0 R] >>", "<< /N 2 >>", "<< /N 1 >>"});
  const Walked walked = walk(file);
  ASSERT_EQ(walked.marks, (std::vector<int>{1, 1, 2}));
  for (std::uint64_t index = 0; index < walked.marks.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(counted_mark(file, index), walked.marks[index]);
  }
}

TEST(FindCountedPage, GivesUpWhereTheWalkCouldListAnotherPage) {
  struct Case {
    std::string_view name;
    std::string file;
    std::uint64_t index;
  };
  // Counts have to add up at every node on the path: a root that says 6 over kids of 2 and 3 is
  // refused, even for index 4, which exists. Kids beside the path matter too. In the case with too
  // many kids the root's sum is right, 1 + 2 = 3, yet node 3 lists two pages. The walk gives 1, 1,
  // 1, 2, so index 2 is mark 1, while the counts would lead to mark 2.
  const Case cases[] = {
      {"the root's count is larger than its kids'", counted_tree("6", "3"), 4},
      {"the root's count is smaller than its kids'", counted_tree("4", "3"), 0},
      {"a node on the path counts one page too many", counted_tree("5", "4"), 3},
      {"a negative count", counted_tree("5", "-3"), 0},
      {"a root without a count", tree("<< /Type /Pages /Kids [3 0 R] >>", {"<< /N 1 >>"}), 0},
      {"a kid node without a count",
       tree("<< /Type /Pages /Count 1 /Kids [3 0 R] >>", {"<< /Type /Pages /Kids [4 0 R] >>", "<< /N 1 >>"}), 0},
      {"a kid that is not a dictionary",
       tree("<< /Type /Pages /Count 2 /Kids [3 0 R null 4 0 R] >>", {"<< /N 1 >>", "<< /N 2 >>"}), 0},
      {"a kid pointing back to an ancestor",
       tree("<< /Type /Pages /Count 1 /Kids [3 0 R] >>", {"<< /Type /Pages /Count 1 /Kids [2 0 R] >>"}), 0},
      {"a node on the path without Kids", tree("<< /Type /Pages /Count 1 >>", {}), 0},
      {"a node off the path with more kids than its count",
       tree("<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R] >>",
            {"<< /Type /Pages /Count 1 /Kids [5 0 R 5 0 R] >>", "<< /Type /Pages /Count 2 /Kids [5 0 R 6 0 R] >>",
             "<< /N 1 >>", "<< /N 2 >>"}),
       2},
      {"a node off the path without Kids",
       tree("<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
            {"<< /Type /Pages /Count 1 >>", "<< /Type /Pages /Count 1 /Kids [5 0 R] >>", "<< /N 1 >>"}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Giving up is allowed even where the walk would find the page, as with the null kid; giving a
    // different page is not.
    EXPECT_EQ(counted_mark(c.file, c.index), -2);
  }
}

// Asks for index 1, which passes the page in object 3 and goes down through node 4 to object 5.
// Each level adds something: the root the media box and font, node 4 the crop box, the page its
// rotation and /XObject.
TEST(FindCountedPage, InheritsAlongThePath) {
  const std::string file = tree(
      "<< /Type /Pages /Count 2 /MediaBox [0 0 200 100] /Rotate 90 /Resources << /Font << /F1 6 0 R >> >> "
      "/Kids [3 0 R 4 0 R] >>",
      {"<< /N 0 >>",                                                        // 3
       "<< /Type /Pages /Count 1 /CropBox [10 10 20 20] /Kids [5 0 R] >>",  // 4
       "<< /N 1 /Rotate 180 /Resources << /XObject << /X1 7 0 R >> >> >>",  // 5
       "<< /Type /Font /Name /Root >>",                                     // 6
       "<< /Length 0 >>\nstream\n\nendstream"});                            // 7
  // Declared before the page, which reads through it, and so destroyed after it.
  const std::shared_ptr<SyntaxXref> xref = open_xref(file);
  ASSERT_TRUE(xref);
  const SyntaxContext context = SyntaxContext::bound(*xref);
  const std::optional<SyntaxDict> root = context.resolve_dict(SyntaxObjectId{2, 0});
  ASSERT_TRUE(root);
  // No attributes are passed in, unlike for the walk, so the root's media box must be picked up
  // from the root dictionary itself.
  const std::optional<SyntaxPage> page =
      find_counted_page(*root, 1, SyntaxResources(std::nullopt, std::nullopt, context));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->dict().get_i32("N"), 1);
  EXPECT_EQ(page->media_box(), (SyntaxRect{0, 0, 200, 100}));
  EXPECT_EQ(page->crop_box(), (SyntaxRect{10, 10, 20, 20}));
  // The page's own 180 wins over the root's 90, giving two quarter turns.
  EXPECT_EQ(page->rotation(), 2);
  EXPECT_TRUE(page->resources().get_xobject(quirelet::testing::bytes("X1")).has_value());
  const std::optional<SyntaxDict> font = page->resources().get_font(quirelet::testing::bytes("F1"));
  ASSERT_TRUE(font.has_value()) << "found through the root's level";
  EXPECT_EQ(font->get_name("Name"), SyntaxName::copy_of(std::string_view("Root")));
}

}  // namespace
}  // namespace quirelet::pdf_syntax
