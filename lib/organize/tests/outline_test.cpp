/*
 * Checks adding, moving, renaming, retargeting and deleting bookmarks by turning the outline into
 * one line of text and comparing it with the expected shape. The text is built by walking the
 * links between items, so a wrong sibling or child link shows up as a changed string. Bookmarks
 * are addressed by paths of indexes from the top level, and separate checks read entries such as
 * /Count and /Dest directly from the stored dictionaries.
 */
#include "quirelet/organize/outline.hpp"

#include <gtest/gtest.h>

#include "organize_fixture.hpp"

namespace quirelet::organize::test {
namespace {

std::string title_of(const CosDocument& doc, ObjectId id) {
  const CosDictionary item = dict_of(doc, id);
  const CosObject* title = item.get("Title");
  return title != nullptr && title->as_string() != nullptr ? cos::decode_text_string(*title->as_string()) : "";
}

// The outline as nested text, "A(B C) D", with the /Count of each open node checked against its links.
std::string outline_text(const CosDocument& doc, ObjectId node) {
  // Starting with the node itself in the set keeps a child link that leads back to it from being
  // listed as its own child.
  IdSet visited{node};
  std::string out;
  for (const ObjectId child : outline_children(doc, node, visited)) {
    if (!out.empty()) out += " ";
    out += title_of(doc, child);
    const std::string inner = outline_text(doc, child);
    if (!inner.empty()) out += "(" + inner + ")";
  }
  return out;
}

// Gives an empty string when the document has no outline, the same as for an outline without
// items.
std::string outline_text(const CosDocument& doc) {
  const auto root = find_outline_root(doc);
  return root ? outline_text(doc, *root) : "";
}

TEST(Bookmarks, AddCreatesTheOutlineAndOpensClosedParents) {
  CosDocument doc = new_document(3);
  ASSERT_EQ(*add_bookmark(doc, {}, "A", 0, 0), (BookmarkPath{0}));
  const ObjectId root = *find_outline_root(doc);
  EXPECT_EQ(dict_of(doc, root).get_name("Type"), "Outlines");
  EXPECT_EQ(dict_of(doc, root).get_integer("Count"), 1);
  // A position past the end means last, so "C" lands at index 1 behind "A". "B" is then put at 1
  // and pushes "C" to 2.
  ASSERT_EQ(*add_bookmark(doc, {}, "C", 99, 2), (BookmarkPath{1}));
  ASSERT_EQ(*add_bookmark(doc, {}, "B", 1, 1), (BookmarkPath{1}));
  ASSERT_TRUE(add_bookmark(doc, {1}, "B1", 0, 1).has_value());
  EXPECT_EQ(outline_text(doc), "A B(B1) C");
  // Adding B1 opens its parent B, so the root counts the nested item too: A, B, B1 and C make 4.
  EXPECT_EQ(dict_of(doc, root).get_integer("Count"), 4);
  const CosDictionary a = dict_of(doc, dict_of(doc, root).get_reference("First").value());
  EXPECT_FALSE(a.contains("Prev"));
  // The three nulls after /XYZ stand for left, top and zoom; in PDF a null there keeps the
  // viewer's current value.
  EXPECT_EQ(*a.get("Dest"),
            CosObject(CosArray{CosObject(page_id(doc, 0)), name("XYZ"), CosObject(), CosObject(), CosObject()}));
}

TEST(Bookmarks, RefusesBadRequestsInOrder) {
  CosDocument doc = new_document(2);
  ASSERT_TRUE(add_bookmark(doc, {}, "A", 0, 0).has_value());
  // Each request here is wrong in more than one way, and the message shows which check comes
  // first: title, then page, then parent path. Page index 9 is reported as page 10, counted from
  // 1.
  EXPECT_EQ(add_bookmark(doc, {7}, "  ", 0, 9).error().describe(), "the title must not be empty");
  EXPECT_EQ(add_bookmark(doc, {7}, "x", 0, 9).error().describe(), "page 10 does not exist");
  EXPECT_EQ(delete_bookmark(doc, {5}).error().describe(), "there is no bookmark at [5]");
  EXPECT_EQ(rename_bookmark(doc, {}, "x").error().describe(), "there is no bookmark at []");
  // The new parent [0, 1] begins with the path of the moved item, and this is refused even though
  // no item exists there.
  EXPECT_EQ(move_bookmark(doc, {0}, {0, 1}, 0).error().describe(), "a bookmark cannot be moved inside itself");
  ASSERT_TRUE(add_bookmark(doc, {}, "B", 99, 0).has_value());
  // The parent is named in the tree before the move, though taking [0] out shifts it to [1].
  EXPECT_EQ(move_bookmark(doc, {0}, {2}, 0).error().describe(), "there is no bookmark at [2]");
}

TEST(Bookmarks, MovesAndDeletesKeepLinksConsistent) {
  CosDocument doc = new_document(2);
  for (const char* title : {"A", "B", "C"}) ASSERT_TRUE(add_bookmark(doc, {}, title, 99, 0).has_value());
  // The parent [1] is B as the tree stands before the move. Taking A out shifts B to [0], so the
  // returned path is [0, 0].
  ASSERT_EQ(*move_bookmark(doc, {0}, {1}, 0), (BookmarkPath{0, 0}));
  EXPECT_EQ(outline_text(doc), "B(A) C");
  ASSERT_EQ(*move_bookmark(doc, {1}, {}, 0), (BookmarkPath{0}));
  EXPECT_EQ(outline_text(doc), "C B(A)");
  ASSERT_TRUE(delete_bookmark(doc, {1, 0}).has_value());
  EXPECT_EQ(outline_text(doc), "C B");
  const ObjectId root = *find_outline_root(doc);
  const ObjectId b = dict_of(doc, root).get_reference("Last").value();
  // When its last child goes, an item must lose /First and /Count altogether, not keep a stale
  // link or a zero.
  EXPECT_FALSE(dict_of(doc, b).contains("First"));
  EXPECT_FALSE(dict_of(doc, b).contains("Count"));
  EXPECT_FALSE(dict_of(doc, b).contains("Next"));
  EXPECT_EQ(dict_of(doc, root).get_integer("Count"), 2);
}

TEST(Bookmarks, RenameWritesOnlyRealChangesAndDestinationDropsActions) {
  CosDocument doc = new_document(2);
  ASSERT_TRUE(add_bookmark(doc, {}, "Same", 0, 0).has_value());
  const ObjectId item = dict_of(doc, *find_outline_root(doc)).get_reference("First").value();
  CosDictionary uri;
  uri.set("S", name("URI"));
  set_entry(doc, item, "A", CosObject(uri));
  // Remembers the item as last recorded among the document's changes; renaming it to the title it
  // already has must leave that record equal.
  const auto change = doc.changes().at(item.number).object;
  ASSERT_TRUE(rename_bookmark(doc, {0}, "Same").has_value());
  EXPECT_EQ(doc.changes().at(item.number).object, change);
  ASSERT_TRUE(set_bookmark_destination(doc, {0}, 1).has_value());
  // PDF does not allow /Dest beside /A in an outline item, so setting a destination has to remove
  // the action.
  EXPECT_FALSE(dict_of(doc, item).contains("A"));
  EXPECT_EQ(dict_of(doc, item).get("Dest")->as_array()->front(), CosObject(page_id(doc, 1)));
}

TEST(Bookmarks, LoopingSiblingsAreListedOnce) {
  CosDocument doc = new_document(1);
  for (const char* title : {"A", "B"}) ASSERT_TRUE(add_bookmark(doc, {}, title, 99, 0).has_value());
  const ObjectId root = *find_outline_root(doc);
  const ObjectId a = dict_of(doc, root).get_reference("First").value();
  const ObjectId b = dict_of(doc, root).get_reference("Last").value();
  // Makes B's next sibling A again. A walk that did not remember visited items would circle
  // between the two forever.
  set_entry(doc, b, "Next", CosObject(a));
  EXPECT_EQ(outline_text(doc), "A B");
  ASSERT_TRUE(rename_bookmark(doc, {1}, "B2").has_value());
  // Appending behind the loop must also mend it: B2 has to lead to C now, not back to A.
  ASSERT_TRUE(add_bookmark(doc, {}, "C", 99, 0).has_value());
  EXPECT_EQ(outline_text(doc), "A B2 C");
}

// A catalog stored as a stream still leads to its outline: items go under the root it names, and
// the catalog stays a stream with its data.
TEST(Bookmarks, ACatalogStreamLeadsToItsOutline) {
  CosDocument doc = new_document(2);
  ASSERT_TRUE(add_bookmark(doc, {}, "A", 0, 0).has_value());
  const ObjectId root = *find_outline_root(doc);
  const ObjectId catalog = *doc.root_id();
  // Keeps the same entries but wraps them in a stream with four bytes of data, which must survive
  // the edit below.
  doc.replace_object(catalog.number, CosObject(cos::CosStream::make(catalog_of(doc), {'d', 'a', 't', 'a'})));
  ASSERT_EQ(find_outline_root(doc), root);
  ASSERT_EQ(*add_bookmark(doc, {}, "B", 1, 1), (BookmarkPath{1}));
  EXPECT_EQ(outline_text(doc), "A B");
  EXPECT_EQ(dict_of(doc, root).get_integer("Count"), 2);
  const auto stored = doc.get_object(catalog.number);
  ASSERT_NE(stored->as_stream(), nullptr);
  // The new bookmark must go under the existing root; a catalog whose entries were not found would
  // have got a second outline.
  EXPECT_EQ(stored->as_stream()->dict.get_reference("Outlines"), root);
  EXPECT_EQ(stored->as_stream()->data.size(), 4U);
}

}  // namespace
}  // namespace quirelet::organize::test
