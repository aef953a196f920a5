// Marking a figure decorative: its sequences become artifacts, the parent tree and the parent
// stop naming it, and what it cannot find is skipped.
#include "quirelet/a11y/decorative.hpp"

#include <gtest/gtest.h>

#include "a11y_fixture.hpp"
#include "quirelet/a11y/structure_lookups.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::a11y::test {
namespace {

// 6 the parent (Sect), 7 the figure (K 3), 8 a paragraph, 9 the parent tree, 10 an array in it.
TaggedFixture decorative_document(std::string parent_kids = "[8 0 R 7 0 R 8 0 R]", std::string figure_kids = "3",
                                  std::string content =
                                      "/Figure << /MCID 3 >> BDC 0 0 5 5 re f EMC "
                                      "/P << /MCID 4 >> BDC BT (x) Tj ET EMC") {
  // The page's StructParents is 7, which selects the second entry of Nums, an array that names the
  // figure twice. The entry with key 0 belongs to no page here and serves to show that other
  // entries stay untouched. The figure's K is the MCID 3 of the first sequence in the content.
  TaggedFixture fixture;
  fixture.root_extra = "/ParentTree 9 0 R";
  fixture.page_extra = "/StructParents 7";
  fixture.objects = {"<< /Type /StructElem /S /Sect /K " + parent_kids + " >>",
                     "<< /Type /StructElem /S /Figure /P 6 0 R /Pg 3 0 R /Alt (old) /K " + figure_kids + " >>",
                     "<< /Type /StructElem /S /P /P 6 0 R /K 4 >>", "<< /Nums [0 10 0 R 7 [7 0 R 8 0 R 7 0 R]] >>",
                     "[8 0 R 8 0 R]"};
  fixture.content = std::move(content);
  return fixture;
}

// `keep` holds the object behind the returned reference until the next call on the same thread
// replaces it. The object must exist and have a dictionary, as neither is tested.
const cos::CosDictionary& dict(const cos::CosDocument& doc, std::uint32_t number) {
  static thread_local cos::ObjectRef keep;
  keep = doc.get_object(number);
  return *keep->dictionary_of();
}

// Reads the content back through the page tree, so the result is the same whether Contents is one
// stream or an array.
std::vector<content::ContentOperation> page_operations(const cos::CosDocument& doc) {
  const auto pages = pagetree::flatten_page_tree(doc);
  return content::parse_content(pagetree::page_content_bytes(doc, pages.at(0).dict));
}

TEST(Decorative, FigureContentBecomesArtifactAndLeavesTheTree) {
  cos::CosDocument doc = load_tagged(decorative_document());
  ASSERT_TRUE(mark_figure_decorative(doc, {7, 0}));
  const auto operations = page_operations(doc);
  // BMC, re, f, EMC for the figure and BDC, BT, Tj, ET, EMC for the paragraph: the sequence is
  // retagged in place and no operator is added or lost.
  ASSERT_EQ(operations.size(), 9u);
  EXPECT_EQ(operations[0].op, "BMC");
  EXPECT_EQ(operations[0].operands, (std::vector<cos::CosObject>{cos::CosObject::new_name("Artifact")}));
  EXPECT_EQ(operations[3].op, "EMC");
  EXPECT_EQ(operations[4].op, "BDC");  // the paragraph's sequence stays
  const cos::CosObject* contents = dict(doc, 3).get("Contents");
  ASSERT_NE(contents->as_reference(), nullptr);
  // The fixture ends at object 10, so a number from 11 up means that the new content went into a
  // new stream and object 4 was not reused.
  EXPECT_GE(contents->as_reference()->number, 11u);
  EXPECT_EQ(doc.get_object(contents->as_reference()->number)->as_stream()->dict.get_name("Filter"), "FlateDecode");

  const cos::CosArray& nums = *dict(doc, 9).get("Nums")->as_array();
  EXPECT_EQ(nums[1], cos::CosObject(cos::ObjectId{10, 0}));
  // The position in this array is the MCID, so the figure's entries become null instead of being
  // removed; removing the first would move the paragraph from index 1 to 0.
  EXPECT_EQ(*nums[3].as_array(),
            (cos::CosArray{cos::CosObject(), cos::CosObject(cos::ObjectId{8, 0}), cos::CosObject()}));
  // In K the position carries no such meaning, so the figure is taken out. Both references to the
  // paragraph stay, duplicates included.
  EXPECT_EQ(*dict(doc, 6).get("K")->as_array(),
            (cos::CosArray{cos::CosObject(cos::ObjectId{8, 0}), cos::CosObject(cos::ObjectId{8, 0})}));
  // The figure itself is kept as it was.
  EXPECT_EQ(dict(doc, 7).get_name("S"), "Figure");
  EXPECT_TRUE(dict(doc, 7).contains("Alt"));

  // A second time nothing is left to rewrite and the page stays as the first call left it.
  const cos::CosObject before = *contents;
  ASSERT_TRUE(mark_figure_decorative(doc, {7, 0}));
  // An equal reference means that the second call created no further stream.
  EXPECT_EQ(*dict(doc, 3).get("Contents"), before);
}

TEST(Decorative, ReferencedParentTreeArrayAndSingleKid) {
  // K is a single reference here instead of an array; once the figure is gone it becomes an empty
  // array.
  TaggedFixture fixture = decorative_document("7 0 R");
  fixture.objects[3] = "<< /Nums [7 10 0 R 7] >>";  // odd length: the lone key is ignored
  fixture.objects[4] = "[7 0 R 8 0 R]";
  cos::CosDocument doc = load_tagged(fixture);
  ASSERT_TRUE(mark_figure_decorative(doc, {7, 0}));
  // The array is an object of its own, so the change has to show up in object 10.
  EXPECT_EQ(*doc.get_object(10)->as_array(), (cos::CosArray{cos::CosObject(), cos::CosObject(cos::ObjectId{8, 0})}));
  EXPECT_EQ(*dict(doc, 6).get("K")->as_array(), cos::CosArray{});
}

TEST(Decorative, WithoutMarkedContentIdsOnlyTheParentChanges) {
  // In the first case the figure has no MCID at all. In the second it has 3, but the content names
  // its property list P0, which the page's empty resources don't define, so no sequence can be
  // matched.
  const std::pair<std::string_view, TaggedFixture> cases[] = {
      {"kids are references only", decorative_document("[8 0 R 7 0 R]", "[8 0 R]")},
      {"property list named from resources",
       decorative_document("[8 0 R 7 0 R]", "3", "/Figure /P0 BDC 0 0 1 1 re f EMC")},
  };
  for (const auto& [name, fixture] : cases) {
    SCOPED_TRACE(name);
    cos::CosDocument doc = load_tagged(fixture);
    ASSERT_TRUE(mark_figure_decorative(doc, {7, 0}));
    // changes() is looked up by object number, so this proves that the page was not written at
    // all, not merely that it looks the same.
    EXPECT_FALSE(doc.changes().contains(3));  // the page
    EXPECT_FALSE(doc.changes().contains(9));  // the parent tree
    EXPECT_EQ(*dict(doc, 6).get("K")->as_array(), (cos::CosArray{cos::CosObject(cos::ObjectId{8, 0})}));
  }
}

TEST(Decorative, RefusesUntaggedDocumentsAndOtherElements) {
  cos::CosDocument doc = load_tagged(decorative_document());
  EXPECT_EQ(mark_figure_decorative(doc, {8, 0}).error().describe(), "object 8 is not a figure");
  // A refused call must leave no edit behind.
  EXPECT_TRUE(doc.changes().empty());
  TaggedFixture untagged = decorative_document();
  // Only the catalog's StructTreeRoot entry is dropped. Object 7 is still a figure, so the error
  // must come from the missing tree.
  untagged.tagged = false;
  cos::CosDocument plain = load_tagged(untagged);
  EXPECT_EQ(mark_figure_decorative(plain, {7, 0}).error().describe(), "the document has no tags");
}

TEST(Decorative, ContentArrayBecomesOneStream) {
  TaggedFixture fixture = decorative_document();
  // Objects 11 and 12 are the two streams added below, after the fixture's last object, 10.
  fixture.contents = "[4 0 R 11 0 R 12 0 R]";
  fixture.objects.push_back("stream:0 0 1 1 re f");
  fixture.objects.push_back("stream:/Figure << /MCID 3 >> BDC 1 1 1 1 re f EMC");
  cos::CosDocument doc = load_tagged(fixture);
  ASSERT_TRUE(mark_figure_decorative(doc, {7, 0}));
  ASSERT_NE(dict(doc, 3).get("Contents")->as_reference(), nullptr);
  std::size_t artifacts = 0;
  for (const auto& operation : page_operations(doc)) artifacts += operation.op == "BMC" ? 1 : 0;
  // The original streams contain no BMC, so each one counted is a rewritten sequence: one from the
  // first stream and one from the third.
  EXPECT_EQ(artifacts, 2u);
  // The unmarked fill in the middle stream has to survive the merge, which gives 15 operations in
  // total.
  EXPECT_EQ(page_operations(doc).size(), 9u + 2u + 4u);
}

}  // namespace
}  // namespace quirelet::a11y::test
