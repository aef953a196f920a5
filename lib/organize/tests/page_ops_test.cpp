/*
 * Checks the operations that reorder, rotate, insert, duplicate, delete and replace pages, and the
 * page list and tree rebuild. The fixture's pages carry number tags, so tags(doc) shows the
 * resulting order, with -1 for a page that has none. Object {1, 0} is the root of the page tree;
 * tests put attributes there to see how inherited values reach the pages. Where a call must leave
 * the document alone, the size of doc.changes() is compared before and after. Object ids needed
 * after a call are taken before it, because page_id goes by the current position.
 */
#include "quirelet/organize/page_ops.hpp"

#include <gtest/gtest.h>

#include "organize_fixture.hpp"

namespace quirelet::organize::test {
namespace {

TEST(ReorderPages, MovesTheBlockInPageOrder) {
  struct Case {
    const char* name;
    int count;
    std::vector<std::uint64_t> pages;
    std::uint64_t target;
    std::vector<std::int64_t> want;
  };
  // The order and repeats of the selection do not matter: {3, 1} moves as 1, 3 and {2, 2} moves
  // page 2 once. A target beyond the last page means the end.
  const Case cases[] = {
      {"two pages to the front", 6, {3, 1}, 0, {1, 3, 0, 2, 4, 5}},
      {"target past the end appends", 3, {0}, 5, {1, 2, 0}},
      {"a repeated page moves once", 3, {2, 2}, 0, {2, 0, 1}},
      {"nothing to move still rebuilds", 3, {}, 1, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CosDocument doc = new_document(c.count);
    ASSERT_TRUE(reorder_pages(doc, c.pages, c.target).has_value());
    EXPECT_EQ(tags(doc), c.want);
  }
}

TEST(ReorderPages, RefusesAnIndexPastTheEndBeforeChangingAnything) {
  CosDocument doc = new_document(3);
  const auto before = doc.changes().size();
  // Index 1 is valid and 3 is the first that is not, so the error names page 4. The whole list has
  // to be checked before the first write for the change count to stay the same.
  const auto result = reorder_pages(doc, {1, 3, 7}, 0);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().describe(), "page 4 does not exist");
  EXPECT_EQ(doc.changes().size(), before);
}

// Looks at the page's own dictionary alone. The -1 keeps "no Rotate here" apart from an explicit
// 0, and an inherited value does not show.
std::int64_t own_rotate(const CosDocument& doc, std::size_t page) {
  return dict_of(doc, page_id(doc, page)).get_integer("Rotate").value_or(-1);
}

TEST(RotatePages, TurnsByWholeQuarterTurns) {
  struct Case {
    const char* name;
    std::optional<CosObject> start;
    std::vector<std::uint64_t> pages;
    std::int64_t degrees;
    std::int64_t want;
  };
  // Degrees are cut toward zero to whole quarter turns: -100 gives -1 turn, so 270, where rounding
  // down would give -2 and 180. INT64_MAX leaves 7 modulo 360 and INT64_MIN leaves -8, both less
  // than a quarter turn, so the page keeps its value.
  const Case cases[] = {
      {"270 without any rotation", std::nullopt, {0}, 270, 270},
      {"-90 from 0", CosObject(0), {0}, -90, 270},
      {"45 writes the current value", CosObject(90), {0}, 45, 90},
      {"100 counts as 90", std::nullopt, {0}, 100, 90},
      {"-100 counts as -90", std::nullopt, {0}, -100, 270},
      {"listed twice turns twice", std::nullopt, {0, 0}, 90, 180},
      {"off the right angles stays off", CosObject(45), {0}, 90, 135},
      {"integral real", CosObject(90.0), {0}, 90, 180},
      {"a large angle wraps", std::nullopt, {0}, 9'223'372'036'854'775'807LL, 0},
      {"the smallest angle", CosObject(90), {0}, INT64_MIN, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CosDocument doc = new_document(2);
    if (c.start) set_entry(doc, page_id(doc, 0), "Rotate", *c.start);
    ASSERT_TRUE(rotate_pages(doc, c.pages, c.degrees).has_value());
    EXPECT_EQ(own_rotate(doc, 0), c.want);
    // The page that was not selected must not get a Rotate entry, not even a 0.
    EXPECT_EQ(own_rotate(doc, 1), -1);
  }
}

TEST(RotatePages, AnInheritedRotationBecomesThePagesOwn) {
  CosDocument doc = new_document(2);
  // Set on the tree root, so both pages start at an inherited 90 and have no entry of their own.
  set_entry(doc, {1, 0}, "Rotate", CosObject(90));
  ASSERT_TRUE(rotate_pages(doc, {0}, 90).has_value());
  EXPECT_EQ(own_rotate(doc, 0), 180);
  EXPECT_EQ(own_rotate(doc, 1), -1);
  EXPECT_EQ(*page_rotation_at(doc, 1), 90);
  // Rotating 270 and then 90 leaves an explicit 0.
  ASSERT_TRUE(rotate_pages(doc, {1}, 270).has_value());
  ASSERT_TRUE(rotate_pages(doc, {1}, 90).has_value());
  // 90 + 270 wraps to 0, and 0 + 90 gives 90. Had the 0 been left out instead of written, the page
  // would have inherited 90 again and ended at 180.
  EXPECT_EQ(own_rotate(doc, 1), 90);
}

TEST(InsertBlankPage, PlacesAPageOfTheGivenSize) {
  CosDocument doc = new_document(2);
  // Left on the root, this 100 by 100 crop box would be inherited by the new page and clip it to a
  // corner.
  set_entry(doc, {1, 0}, "CropBox", CosObject(CosArray{CosObject(0), CosObject(0), CosObject(100), CosObject(100)}));
  const auto first = insert_blank_page(doc, 0, 612, 792);
  ASSERT_TRUE(first.has_value());
  // Position 99 is past the end, so the page is appended.
  const auto last = insert_blank_page(doc, 99, 300, 400);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(tags(doc), (std::vector<std::int64_t>{-1, 0, 1, -1}));
  const CosDictionary blank = dict_of(doc, *first);
  EXPECT_EQ(*blank.get("MediaBox"),
            CosObject(CosArray{CosObject(0), CosObject(0), CosObject(612.0), CosObject(792.0)}));
  EXPECT_FALSE(blank.contains("CropBox"));
  // The other pages took the root's crop box over as their own.
  EXPECT_TRUE(dict_of(doc, page_id(doc, 1)).contains("CropBox"));
  EXPECT_FALSE(dict_of(doc, {1, 0}).contains("CropBox"));
}

TEST(DuplicatePages, CopiesFollowTheLastSelectedPage) {
  CosDocument doc = new_document(4);
  // The copies go behind page 2, the highest one selected, and stand in page order: 0 before 2,
  // although the list says {2, 0}.
  ASSERT_TRUE(duplicate_pages(doc, {2, 0}).has_value());
  EXPECT_EQ(tags(doc), (std::vector<std::int64_t>{0, 1, 2, 0, 2, 3}));
  // The copy is an object of its own, so changing one of the two later leaves the other's
  // dictionary alone.
  EXPECT_NE(page_id(doc, 0), page_id(doc, 3));
  CosDocument empty = new_document(2);
  const auto before = empty.changes().size();
  // An empty selection succeeds without writing, unlike reorder_pages, which rebuilds even then.
  ASSERT_TRUE(duplicate_pages(empty, {}).has_value());
  EXPECT_EQ(empty.changes().size(), before);
  CosDocument no_tree = CosDocument::create();
  no_tree.remove_trailer_entry("Root");
  // The page tree is looked up before an empty selection is accepted, so a document without a root
  // fails even with nothing to copy.
  EXPECT_EQ(duplicate_pages(no_tree, {}).error().kind, OrganizeErrorKind::NoPageTree);
}

TEST(DeletePages, KeepsAtLeastOnePage) {
  CosDocument doc = new_document(3);
  const auto before = doc.changes().size();
  const auto all = delete_pages(doc, {0, 1, 2});
  ASSERT_FALSE(all.has_value());
  EXPECT_EQ(all.error().describe(), "a document must keep at least one page");
  EXPECT_EQ(doc.changes().size(), before);
  // Taken now, since after the deletion index 1 no longer leads to this object.
  const ObjectId gone = page_id(doc, 1);
  ASSERT_TRUE(delete_pages(doc, {1, 0}).has_value());
  EXPECT_EQ(tags(doc), (std::vector<std::int64_t>{2}));
  ASSERT_TRUE(doc.changes().contains(gone.number));
  EXPECT_EQ(doc.changes().at(gone.number).kind, cos::ObjectChangeKind::Deleted);
  // A freed object number moves to the next generation, so old references to generation 0 do not
  // match an object that reuses the number.
  EXPECT_EQ(doc.changes().at(gone.number).generation, 1);
}

TEST(DeletePages, UnlinksWidgetsAndClearsDestinations) {
  CosDocument doc = new_document(3);
  const ObjectId p0 = page_id(doc, 0);
  const ObjectId p1 = page_id(doc, 1);
  // A text field with widgets on pages 0 and 1, and a lone widget-field on page 1.
  const ObjectId field = add(doc, {});
  CosDictionary widget;
  widget.set("Subtype", name("Widget"));
  widget.set("Parent", CosObject(field));
  const ObjectId w0 = add(doc, widget);
  const ObjectId w1 = add(doc, widget);
  CosDictionary lone;
  lone.set("Subtype", name("Widget"));
  lone.set("FT", name("Tx"));
  const ObjectId lone_id = add(doc, lone);
  CosDictionary field_dict;
  field_dict.set("FT", name("Tx"));
  field_dict.set("Kids", CosObject(CosArray{CosObject(w0), CosObject(w1)}));
  doc.replace_object(field.number, CosObject(field_dict));
  CosDictionary form;
  form.set("Fields", CosObject(CosArray{CosObject(field), CosObject(lone_id)}));
  set_entry(doc, *doc.root_id(), "AcroForm", CosObject(form));
  set_entry(doc, p0, "Annots", CosObject(CosArray{CosObject(w0)}));
  // A link on page 2 to page 1 and bookmarks to pages 1 and 0.
  CosDictionary link;
  link.set("Subtype", name("Link"));
  link.set("Dest", CosObject(CosArray{CosObject(p1), name("Fit")}));
  const ObjectId link_id = add(doc, link);
  set_entry(doc, page_id(doc, 2), "Annots", CosObject(CosArray{CosObject(link_id)}));
  set_entry(doc, p1, "Annots", CosObject(CosArray{CosObject(w1), CosObject(lone_id)}));
  CosDictionary go_to;
  // Bookmark a reaches page 1 through a GoTo action and b reaches page 0 through a plain Dest, so
  // both ways of naming a target are covered.
  go_to.set("S", name("GoTo"));
  go_to.set("D", CosObject(CosArray{CosObject(p1), name("Fit")}));
  CosDictionary mark_a;
  mark_a.set("A", CosObject(go_to));
  CosDictionary mark_b;
  mark_b.set("Dest", CosObject(CosArray{CosObject(p0), name("Fit")}));
  const ObjectId a = add(doc, mark_a);
  const ObjectId b = add(doc, mark_b);
  // b hangs on a's Next entry, so the walk through the bookmarks has to go on past the one it
  // changes.
  set_entry(doc, a, "Next", CosObject(b));
  CosDictionary outlines;
  outlines.set("First", CosObject(a));
  set_entry(doc, *doc.root_id(), "Outlines", CosObject(add(doc, outlines)));

  ASSERT_TRUE(delete_pages(doc, {1}).has_value());
  // The field still has a widget on page 0, so it loses one kid and stays in the form.
  EXPECT_EQ(*dict_of(doc, field).get("Kids"), CosObject(CosArray{CosObject(w0)}));
  const CosDictionary acroform = *catalog_of(doc).get("AcroForm")->as_dictionary();
  // The lone widget was the whole field, so its entry in Fields goes with the page.
  EXPECT_EQ(*acroform.get("Fields"), CosObject(CosArray{CosObject(field)}));
  // The link and the bookmark themselves stay; they lose their target. For the bookmark the whole
  // action is removed, not just its D.
  EXPECT_FALSE(dict_of(doc, link_id).contains("Dest"));
  EXPECT_FALSE(dict_of(doc, a).contains("A"));
  EXPECT_TRUE(dict_of(doc, b).contains("Dest"));
}

// A signature on a deleted page stays in the form, whether the widget is the field or its kid;
// a signature field that was never signed goes like any other field.
TEST(DeletePages, KeepsSignedSignatureFields) {
  CosDocument doc = new_document(2);
  const ObjectId p0 = page_id(doc, 0);
  const ObjectId value = add(doc, {});
  CosDictionary merged;
  merged.set("Subtype", name("Widget"));
  merged.set("FT", name("Sig"));
  // V is what makes the field count as signed; the third field below has the same type but no V.
  merged.set("V", CosObject(value));
  const ObjectId merged_id = add(doc, merged);
  const ObjectId parent = add(doc, {});
  CosDictionary kid;
  kid.set("Subtype", name("Widget"));
  kid.set("Parent", CosObject(parent));
  const ObjectId kid_id = add(doc, kid);
  CosDictionary parent_dict;
  parent_dict.set("FT", name("Sig"));
  parent_dict.set("V", CosObject(value));
  parent_dict.set("Kids", CosObject(CosArray{CosObject(kid_id)}));
  doc.replace_object(parent.number, CosObject(parent_dict));
  CosDictionary empty;
  empty.set("Subtype", name("Widget"));
  empty.set("FT", name("Sig"));
  const ObjectId empty_id = add(doc, empty);
  CosDictionary form;
  form.set("Fields", CosObject(CosArray{CosObject(merged_id), CosObject(parent), CosObject(empty_id)}));
  set_entry(doc, *doc.root_id(), "AcroForm", CosObject(form));
  // All three widgets sit on the page to be deleted, so what remains in the form depends on the
  // signature alone.
  set_entry(doc, p0, "Annots", CosObject(CosArray{CosObject(merged_id), CosObject(kid_id), CosObject(empty_id)}));

  ASSERT_TRUE(delete_pages(doc, {0}).has_value());
  const CosDictionary acroform = *catalog_of(doc).get("AcroForm")->as_dictionary();
  EXPECT_EQ(*acroform.get("Fields"), CosObject(CosArray{CosObject(merged_id), CosObject(parent)}));
  // The signed field also keeps its link to the widget, though the page that showed it is gone.
  EXPECT_EQ(*dict_of(doc, parent).get("Kids"), CosObject(CosArray{CosObject(kid_id)}));
}

TEST(ReplacePageContent, TakesOverContentAndKeepsAnnotations) {
  CosDocument doc = new_document(3);
  set_entry(doc, page_id(doc, 0), "Annots", CosObject(CosArray{}));
  set_entry(doc, page_id(doc, 0), "CropBox",
            CosObject(CosArray{CosObject(0), CosObject(0), CosObject(9), CosObject(9)}));
  CosDocument other = new_document(6);
  // Set on the source's root, so the source pages merely inherit it; the target has to receive it
  // as an entry of its own.
  set_entry(other, {1, 0}, "Rotate", CosObject(90));
  const ObjectId target0 = page_id(doc, 0);
  // The lists are matched by position: page 0 takes the content of source page 4, and page 2 that
  // of source page 5.
  ASSERT_TRUE(replace_page_content(doc, {0, 2}, other, {4, 5}).has_value());
  EXPECT_EQ(tags(doc), (std::vector<std::int64_t>{0, 1, 2}));
  // The page keeps its object id, so links and bookmarks that point to it still work.
  EXPECT_EQ(page_id(doc, 0), target0);
  const CosDictionary page0 = dict_of(doc, target0);
  EXPECT_TRUE(page0.contains("Annots"));
  // The source has no crop box, so the target's old one is dropped; kept, it would clip the new
  // content to 9 by 9 units.
  EXPECT_FALSE(page0.contains("CropBox"));
  EXPECT_EQ(page0.get_integer("Rotate"), 90);
  const auto mismatch = replace_page_content(doc, {0, 1}, other, {1, 2, 3});
  ASSERT_FALSE(mismatch.has_value());
  EXPECT_EQ(mismatch.error().describe(), "3 pages can't replace 2");
  // Equal counts are not enough: replacing nothing with nothing is an error too.
  EXPECT_EQ(replace_page_content(doc, {}, other, {}).error().describe(), "0 pages can't replace 0");
}

TEST(PageList, WalksDamagedTreesAsListedAndRebuildsFlat) {
  CosDocument doc = new_document(2);
  // A second level whose /Kids loops back to the root and lists a page twice.
  const ObjectId p0 = page_id(doc, 0);
  const ObjectId p1 = page_id(doc, 1);
  CosDictionary middle;
  // {1, 0} is the root, which is above this node, so following it again would never end.
  middle.set("Kids", CosObject(CosArray{CosObject(p1), CosObject(ObjectId{1, 0}), CosObject(p1)}));
  middle.set("MediaBox", CosObject(CosArray{CosObject(0), CosObject(0), CosObject(10), CosObject(10)}));
  const ObjectId middle_id = add(doc, middle);
  set_entry(doc, p1, "MediaBox", CosObject());
  // Without a box of its own, p1 has to take the 10 by 10 one from the middle node.
  CosDictionary p1_dict = dict_of(doc, p1);
  p1_dict.remove("MediaBox");
  doc.replace_object(p1.number, CosObject(p1_dict));
  set_entry(doc, {1, 0}, "Kids", CosObject(CosArray{CosObject(p0), CosObject(middle_id)}));
  set_entry(doc, {1, 0}, "Rotate", CosObject(180));
  const auto pages = collect_page_nodes(doc);
  ASSERT_TRUE(pages.has_value());
  // The loop is cut; the page listed twice counts twice, as other readers count it.
  ASSERT_EQ(pages->size(), 3u);
  EXPECT_EQ((*pages)[2].id, p1);
  EXPECT_EQ(*(*pages)[1].inherited.get("MediaBox"),
            CosObject(CosArray{CosObject(0), CosObject(0), CosObject(10), CosObject(10)}));
  // The rebuild puts the pages directly under the root, so what they inherited has to be written
  // into them first; p1 would otherwise lose its box along with the middle node.
  ASSERT_TRUE(rebuild_page_tree(doc, *pages).has_value());
  EXPECT_EQ(dict_of(doc, p1).get_integer("Rotate"), 180);
  EXPECT_FALSE(dict_of(doc, {1, 0}).contains("Rotate"));
  // The page listed twice counts twice here as well, in line with the three entries collected
  // above.
  EXPECT_EQ(dict_of(doc, {1, 0}).get_integer("Count"), 3);
  EXPECT_EQ(*page_rotation_at(doc, 0), 180);
  EXPECT_EQ(page_rotation_at(doc, 3).error().describe(), "page 4 does not exist");
}

}  // namespace
}  // namespace quirelet::organize::test
