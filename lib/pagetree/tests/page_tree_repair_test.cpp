#include "quirelet/pagetree/page_tree_repair.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "document_fixture.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::pagetree {
namespace {

struct RepairCase {
  std::string_view name;
  std::initializer_list<std::string_view> bodies;  // objects 1, 2, ...; 1 is the catalog
  bool sound;
  std::vector<std::uint32_t> pages;  // the page objects the tree holds afterwards, in order
};

TEST(MakePageTreeSound, RebuildsWhatStrictReadersCannotWalk) {
  const RepairCase cases[] = {
      {"sound two-level tree",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 4 0 R >>"},
       true,
       {3, 5}},
      {"no /Count",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page /Parent 2 0 R >>"},
       false,
       {3}},
      {"/Count a real number",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1.0 >>",
        "<< /Type /Page /Parent 2 0 R >>"},
       false,
       {3}},
      {"/Count that miscounts",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R >>"},
       false,
       {3}},
      {"kids including the node",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R >>"},
       false,
       {3}},
      {"page whose /Parent names another node",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 1 0 R >>"},
       false,
       {3}},
      {"/Pages naming the node by another generation than the page's /Parent",
       {"<< /Type /Catalog /Pages 2 5 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R >>"},
       false,
       {3}},
      {"node that is a stream",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 /Length 0 >>\nstream\n\nendstream",
        "<< /Type /Page /Parent 2 0 R >>"},
       false,
       {3}},
      {"page listed twice, the second time as a copy after the new node (4)",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R >>"},
       false,
       {3, 5}},
      {"no tree: no pages, as a reader finds none in a catalog without /Pages",
       {"<< /Type /Catalog >>", "<< /Type /Page /Contents 9 0 R >>"},
       false,
       {}},
      {"a root without Kids: the pages the scan finds, in file order",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 2 >>", "<< /Type /Page /Contents 9 0 R >>",
        "<< /Producer (x) >>", "<< /Contents 9 0 R >>", "<< /Contents (no content) >>"},
       false,
       {3, 5, 6}},
      {"a page at the root is given a node above it",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Page /Contents 9 0 R >>"},
       false,
       {2}},
      {"a page of /Type /Page with kids is walked and rebuilt",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Kids [4 0 R] >>", "<< /Type /Page /Parent 3 0 R >>"},
       false,
       {4}},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = fixture::load_objects(c.bodies);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(page_tree_is_sound(*loaded), c.sound);
    EXPECT_EQ(make_page_tree_sound(*loaded), c.pages.size());
    EXPECT_EQ(loaded->changes().empty(), c.sound) << "a sound tree is left as it is";
    EXPECT_TRUE(page_tree_is_sound(*loaded));
    std::vector<std::uint32_t> numbers;
    for (const PageEntry& page : flatten_page_tree(*loaded)) {
      numbers.push_back(page.id.number);
      if (const cos::CosObject* contents = page.dict.get("Contents"); contents != nullptr && !c.sound) {
        EXPECT_NE(contents->as_reference(), nullptr) << "no content that is not a stream is written";
      }
    }
    EXPECT_EQ(numbers, c.pages);
  }
}

// The one node of a rebuilt tree holds no attributes: what the pages took from the old nodes
// is written into each of them.
TEST(MakePageTreeSound, PagesKeepWhatTheyInherited) {
  auto loaded = fixture::load_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 300 400] /Rotate 90 >>",
                                       "<< /Type /Page /Parent 2 0 R >>"});
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(make_page_tree_sound(*loaded), 1U);
  const cos::CosDictionary* page = loaded->get_object(3)->as_dictionary();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->get_integer("Rotate"), 90);
  ASSERT_NE(page->get("MediaBox"), nullptr);
  EXPECT_EQ(page->get("MediaBox")->as_array()->size(), 4U);
}

// Pages written inside /Kids, beside a referenced one, in a node of their own there and in a
// /Kids array that is an object of its own: each gets a number, so that every page the walk
// shows is an object a save writes and a reader finds.
TEST(MakePageTreeSound, NumbersPagesWrittenInsideKids) {
  auto loaded = fixture::load_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R << /Type /Page /N 2 >> << /Type /Pages /Kids 4 0 R >>] /Count 4 >>",
      "<< /Type /Page /Parent 2 0 R /N 1 >>",
      "[<< /Type /Page /N 3 >> << /N 4 >>]",
  });
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(flatten_page_tree(*loaded).size(), 1U) << "a walk cannot name a page without a number";
  EXPECT_EQ(make_page_tree_sound(*loaded), 4U);
  EXPECT_TRUE(page_tree_is_sound(*loaded));
  std::vector<std::int64_t> marks;
  for (const PageEntry& page : flatten_page_tree(*loaded)) marks.push_back(page.dict.get_integer("N").value_or(0));
  EXPECT_EQ(marks, (std::vector<std::int64_t>{1, 2, 3, 4}));

  auto intact = fixture::load_objects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R >>"});
  ASSERT_TRUE(intact.has_value());
  EXPECT_EQ(number_direct_kids(*intact), 0U);
  EXPECT_TRUE(intact->changes().empty());
}

// A kid naming the catalog, a font or a content stream is a page to every reader (a blank one,
// or one holding what page entries the object has), but the object is still needed for what it
// is: the page becomes an object of its own and the object is left alone.
TEST(MakePageTreeSound, ObjectsOfAnotherKindListedAsPagesStayWhatTheyAre) {
  testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R 1 0 R 4 0 R 5 0 R] /Count 4 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 4 0 R >> >> >>");
  builder.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  builder.add_stream("/MediaBox [0 0 50 50]", "BT /F1 12 Tf (A) Tj ET");
  auto loaded = fixture::load(builder);
  ASSERT_TRUE(loaded.has_value());
  const auto font_before = *loaded->get_object(4);
  const auto stream_before = *loaded->get_object(5);
  const auto catalog_pages = [&] { return loaded->get_object(1)->as_dictionary()->get_reference("Pages"); };

  ASSERT_EQ(make_page_tree_sound(*loaded), 4U);
  EXPECT_TRUE(page_tree_is_sound(*loaded));
  EXPECT_EQ(*loaded->get_object(4), font_before);
  EXPECT_EQ(*loaded->get_object(5), stream_before);
  EXPECT_EQ(loaded->get_object(1)->as_dictionary()->get_name("Type"), "Catalog");
  ASSERT_TRUE(catalog_pages().has_value());

  const std::vector<PageEntry> pages = flatten_page_tree(*loaded);
  ASSERT_EQ(pages.size(), 4U);
  EXPECT_EQ(pages[0].id.number, 3U);
  for (std::size_t i = 1; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(pages[i].id.number, 5U) << "a page of its own";
    EXPECT_EQ(pages[i].dict.get_name("Type"), "Page");
    EXPECT_FALSE(pages[i].dict.contains("BaseFont"));
    EXPECT_FALSE(pages[i].dict.contains("Pages"));
  }
  // The stream's page keeps the page entry the stream held.
  ASSERT_NE(pages[3].dict.get("MediaBox"), nullptr);
}

// A kid naming the dictionary that is also page 1's resources (or another object a page names)
// is a page of its own; the resources stay as they were, untyped and without a parent.
TEST(MakePageTreeSound, AnotherPagesResourcesListedAsAPageStayResources) {
  auto loaded = fixture::load_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R /Resources 4 0 R /AA 5 0 R >>",
      "<< /Font << /F0 << /Type /Font /Subtype /Type1 /BaseFont /Times-Italic >> >> >>",
      "<< /O << /S /JavaScript /JS (1) >> >>",
  });
  ASSERT_TRUE(loaded.has_value());
  const cos::CosObject resources_before = *loaded->get_object(4);
  const cos::CosObject actions_before = *loaded->get_object(5);
  ASSERT_EQ(make_page_tree_sound(*loaded), 3U);
  EXPECT_TRUE(page_tree_is_sound(*loaded));
  EXPECT_EQ(*loaded->get_object(4), resources_before);
  EXPECT_EQ(*loaded->get_object(5), actions_before);
  const std::vector<PageEntry> pages = flatten_page_tree(*loaded);
  ASSERT_EQ(pages.size(), 3U);
  EXPECT_EQ(pages[0].id.number, 3U);
  EXPECT_EQ(pages[0].dict.get_reference("Resources"), (cos::ObjectId{4, 0}));
  EXPECT_GT(pages[1].id.number, 5U);
  EXPECT_GT(pages[2].id.number, 5U);
}

}  // namespace
}  // namespace quirelet::pagetree
