/*
 * Checks the flat page list made from a document's page tree: which objects count as pages, in
 * what order and how often they appear, and which inherited attributes they carry. Small documents
 * are written as PDF text, where the position of a body gives its object number, and the numbers
 * in the list are compared with the expected ones. Catalogs that cannot be loaded from a file are
 * made by damaging a newly created document. Generated trees at the end test extreme depth and
 * sharing that grows exponentially.
 */
#include "quirelet/pagetree/page_tree.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document_fixture.hpp"

namespace quirelet::pagetree {
namespace {

using cos::CosDocument;
using cos::ObjectId;

// Keeps order and repeats, so one comparison checks both along with which pages are present.
// Generations are dropped; tests that care about them compare the whole id.
std::vector<std::uint32_t> page_numbers(const std::vector<PageEntry>& pages) {
  std::vector<std::uint32_t> numbers;
  for (const PageEntry& page : pages) numbers.push_back(page.id.number);
  return numbers;
}

struct TreeCase {
  std::string_view name;
  std::initializer_list<std::string_view> bodies;  // objects 1, 2, ...; 1 is the catalog
  // Expected page object numbers in list order, a repeated page once for each listing; empty where
  // nothing may be found.
  std::vector<std::uint32_t> want;
};

// A node is cut off as a loop only when it is already on the path from the root, not when it was
// merely seen before. With root kids [3 0 R 3 0 R] and object 3 listing 4 and itself, each visit
// to 3 yields 4 and drops the inner 3, giving 4, 4. Remembering all visited nodes would lose the
// second 4.
TEST(FlattenPageTree, ListsPagesDepthFirstAsOftenAsListed) {
  // The /Kids entry outweighs /Type: a kid with a filled /Kids array is walked even if it calls
  // itself a page, while one without usable kids is a page unless its type is Pages. When the root
  // has no /Kids, the file is scanned instead. In the row expecting 3 and 8, object 4 is typed as
  // a page but left out because it has no /Contents, and the annotation, the text note and the
  // signature are left out although they have one.
  const TreeCase cases[] = {
      {"nested node before its later sibling",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Pages /Kids [5 0 R 6 0 R] >>", "<< /Type /Page >>", "<< /Type /Page >>", "<< /Type /Page >>"},
       {5, 6, 4}},
      {"repeated kid listed at each of its positions",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] >>", "<< /Type /Page >>",
        "<< /Type /Page >>"},
       {3, 4, 3}},
      {"node shared by two parents walked under each",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Pages /Kids [5 0 R] /Count 1 >>", "<< /Type /Pages /Kids [5 0 R] /Count 1 >>",
        "<< /Type /Pages /Kids [6 0 R] /Count 1 >>", "<< /Type /Page >>"},
       {6, 6}},
      {"a loop below a shared node is cut on each path",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] >>",
        "<< /Type /Pages /Kids [4 0 R 3 0 R] >>", "<< /Type /Page >>"},
       {4, 4}},
      {"kid pointing back to the root",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 2 0 R] >>", "<< /Type /Page >>"},
       {3}},
      {"loop between intermediate nodes",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Pages /Kids [2 0 R 4 0 R 3 0 R] >>", "<< /Type /Page >>"},
       {4}},
      {"leaf without Type is a page",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Contents 9 0 R >>"},
       {3}},
      {"node with Kids and without Type is walked",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Kids [3 0 R] >>", "<< /Kids [4 0 R] >>", "<< /Type /Page >>"},
       {4}},
      {"Pages node without Kids contributes nothing",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>", "<< /Type /Pages >>",
        "<< /Type /Page >>"},
       {4}},
      {"Page with Kids is walked as a node, as other readers walk it",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page /Kids [4 0 R] >>",
        "<< /Type /Page >>"},
       {4}},
      {"Page with an empty Kids is a page",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page /Kids [] >>"},
       {3}},
      {"node without Type whose Kids is no array is a page",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Kids 5 >>"},
       {3}},
      {"node of another Type with Kids is walked",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pagez /Kids [3 0 R] >>", "<< /Type /Page >>"},
       {3}},
      {"root that is a page: the scan of the file finds it",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Page /Contents 9 0 R >>"},
       {2}},
      {"root of any type with Kids is walked",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Page /Kids [3 0 R] >>", "<< /Type /Page >>"},
       {3}},
      {"root without Kids: dictionaries with content that are or may be pages, in file order",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 4 >>", "<< /Contents 9 0 R >>",
        "<< /Type /Page >>", "<< /Type /Annot /Subtype /Text /Contents (note) >>",
        "<< /Subtype /Text /Contents (note) >>", "<< /Type /Sig /Contents <00> >>",
        "<< /Type /Page /Contents 9 0 R >>"},
       {3, 8}},
      {"Kids given by reference",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids 3 0 R >>", "[4 0 R 5 0 R]", "<< /Type /Page >>",
        "<< /Type /Page >>"},
       {4, 5}},
      {"Kids that is not an array",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids 3 0 R >>", "<< /Type /Page >>"},
       {}},
      {"kids that are direct, missing or not dictionaries are skipped",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [<< /Type /Page >> 3 0 R 42 99 0 R 4 0 R null 5 "
        "0 R 6 0 R] >>",
        "17", "<< /Type /Page >>", "[/Type /Page]", "<< /Type /Page >>"},
       {4, 6}},
      {"catalog Pages that is not a reference",
       {"<< /Type /Catalog /Pages << /Type /Pages /Kids [2 0 R] >> >>", "<< /Type /Page >>"},
       {}},
      {"missing Pages object", {"<< /Type /Catalog /Pages 7 0 R >>"}, {}},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto doc = fixture::load_objects(c.bodies);
    // Stops the test here because the next line dereferences doc.
    ASSERT_TRUE(doc.has_value()) << doc.error().describe();
    EXPECT_EQ(page_numbers(flatten_page_tree(*doc)), c.want);
  }
}

// Both the root and its kid are streams, so the walk has to take /Kids and the page entries from
// the stream's own dictionary. The entry it returns carries that dictionary as the page's.
TEST(FlattenPageTree, AcceptsStreamsAsNodes) {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add_stream("/Type /Pages /Kids [3 0 R]", "tree");
  builder.add_stream("/Type /Page /MediaBox [0 0 10 10]", "page");
  const auto doc = fixture::load(builder);
  ASSERT_TRUE(doc.has_value()) << doc.error().describe();
  const auto pages = flatten_page_tree(*doc);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].id, (ObjectId{3, 0}));
  EXPECT_EQ(pages[0].dict.get_name("Type"), "Page");
}

// Missing attributes are filled in from the closest ancestor that has them, and those a page
// already holds stay untouched. Additions are written in the order /Resources, /MediaBox,
// /CropBox, /Rotate, whatever order the ancestors use.
TEST(FlattenPageTree, CompletesPagesWithNearestInheritedAttributes) {
  // Object 2 is the root, 3 a node below it, 4 to 6 the pages and 7 a box. The /MediaBox of object
  // 3 hides the one of object 2, while /Rotate and /Resources come from object 2. References are
  // copied as they stand: pages receive 7 0 R and not the array behind it, and the font 8 0 R need
  // not exist.
  const auto doc = fixture::load_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Rotate 90 /Resources << /Font << /F1 8 0 "
      "R >> >> /MediaBox [0 0 500 500] >>",
      "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /CropBox [10 10 "
      "90 90] /MediaBox 7 0 R >>",
      "<< /Type /Page /Parent 3 0 R /Rotate 0 >>",
      "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 1 1] /Resources << >> "
      "/Rotate 180 /CropBox null >>",
      "<< /Type /Page /Parent 3 0 R >>",
      "[0 0 100 100]",
  });
  ASSERT_TRUE(doc.has_value()) << doc.error().describe();
  const auto pages = flatten_page_tree(*doc);
  // Has to hold before the loop below, which indexes pages by the rows of wants.
  ASSERT_EQ(pages.size(), 3u);

  struct Want {
    std::string_view name;
    ObjectId id;
    std::string_view dict;
  };
  // Rows are matched to pages by index, so they follow the order of the kids. The null /CropBox of
  // object 5 counts as an entry of its own and keeps out the box of object 3.
  const Want wants[] = {
      {"own rotation kept, the rest appended in fixed key order",
       {4, 0},
       "<< /Type /Page /Parent 3 0 R /Rotate 0 /Resources << /Font << /F1 8 0 "
       "R >> >> /MediaBox 7 0 R "
       "/CropBox [10 10 90 90] >>"},
      {"page with every attribute of its own, a null one included, gets "
       "nothing added",
       {5, 0},
       "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 1 1] /Resources << >> "
       "/Rotate 180 /CropBox null >>"},
      {"attributes from two ancestors, the nearest winning",
       {6, 0},
       "<< /Type /Page /Parent 3 0 R /Resources << /Font << /F1 8 0 R >> >> "
       "/MediaBox 7 0 R "
       "/CropBox [10 10 90 90] /Rotate 90 >>"},
  };
  for (std::size_t i = 0; i < std::size(wants); ++i) {
    SCOPED_TRACE(wants[i].name);
    EXPECT_EQ(pages[i].id, wants[i].id);
    EXPECT_EQ(pages[i].dict, fixture::dictionary(wants[i].dict));
  }
}

// Shapes of the trailer and catalog that the loader would not hand out, made on a new document.
TEST(FlattenPageTree, GivesNothingWithoutAUsableCatalog) {
  struct Case {
    std::string_view name;
    // A plain function pointer is enough because the lambdas capture nothing; each one changes the
    // document it is given in place.
    void (*damage)(CosDocument&);
  };
  // The direct dictionary in the second row names the intact node 1, so an empty result there
  // comes from /Root not being a reference and not from a broken tree.
  const Case cases[] = {
      {"no Root", [](CosDocument& doc) { (void)doc.remove_trailer_entry("Root"); }},
      {"Root is a direct dictionary",
       [](CosDocument& doc) { doc.set_trailer_entry("Root", fixture::value("<< /Type /Catalog /Pages 1 0 R >>")); }},
      {"Root names a missing object", [](CosDocument& doc) { doc.set_trailer_entry("Root", cos::ObjectId{40, 0}); }},
      {"catalog is not a dictionary", [](CosDocument& doc) { (void)doc.replace_object(2, cos::CosObject(7)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a new document so that damage does not add up. The setup counts on
    // object 1 being the page tree's root node and object 2 the catalog, which the last row
    // replaces with a number.
    CosDocument doc = CosDocument::create();
    // Added before the root node is rewritten, since the number given out here has to go into the
    // text of /Kids.
    const std::uint32_t page = doc.add_object(fixture::dictionary("<< /Type /Page /Parent 1 0 R >>"));
    (void)doc.replace_object(1, fixture::value("<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>"));
    // Proves that the setup yields a page, so the empty list expected afterwards can only be the
    // effect of the damage.
    ASSERT_EQ(flatten_page_tree(doc).size(), 1u) << "the intact document has its page";
    c.damage(doc);
    EXPECT_TRUE(flatten_page_tree(doc).empty());
  }
}

// A degenerate chain of nested nodes must not exhaust the call stack.
TEST(FlattenPageTree, WalksAVeryDeepTree) {
  // Nodes are objects 2 to 50,001, each with the next number as its only kid. The last one names
  // 50,002, so the leaf must be added directly after the loop.
  constexpr int kDepth = 50'000;
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  for (int node = 2; node < kDepth + 2; ++node) {
    builder.add("<< /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R] >>");
  }
  const int leaf = builder.add("<< /Type /Page >>");
  const auto doc = fixture::load(builder);
  ASSERT_TRUE(doc.has_value()) << doc.error().describe();
  const auto pages = flatten_page_tree(*doc);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].id.number, static_cast<std::uint32_t>(leaf));
}

// No node here is its own ancestor, so cutting loops does not end this walk; only a bound on the
// amount of work does.
TEST(FlattenPageTree, StopsWhenSharedNodesMultiplyBeyondTheDocument) {
  // Each of 40 nodes lists the next one twice: 2^40 listings of one page in a tiny file.
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  // Nodes are objects 2 to 41, and the last lists object 42, the leaf, twice.
  constexpr int kLevels = 40;
  for (int node = 2; node < kLevels + 2; ++node) {
    const std::string next = std::to_string(node + 1) + " 0 R";
    builder.add("<< /Type /Pages /Kids [" + next + " " + next + "] >>");
  }
  // /Contents is what lets the scan recognise this page; the object it names does not have to
  // exist.
  const int leaf = builder.add("<< /Type /Page /Contents 99 0 R >>");
  const auto doc = fixture::load(builder);
  ASSERT_TRUE(doc.has_value()) << doc.error().describe();
  // Past the bound the walk's list is not the tree's; the pages are what the scan finds.
  const auto pages = flatten_page_tree(*doc);
  // The page is expected once, not as a shortened run of repeats from the abandoned walk.
  EXPECT_EQ(page_numbers(pages), std::vector<std::uint32_t>{static_cast<std::uint32_t>(leaf)});
}

}  // namespace
}  // namespace quirelet::pagetree
