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
      {"no tree, pages found in file order",
       {"<< /Type /Catalog >>", "<< /Type /Page >>", "<< /Producer (x) >>", "<< /Type /Page >>"},
       false,
       {2, 4}},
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
    for (const PageEntry& page : flatten_page_tree(*loaded)) numbers.push_back(page.id.number);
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

}  // namespace
}  // namespace quirelet::pagetree
