// Page organisation, bookmarks and page boxes through the dispatcher: each call one undoable
// step, checked in the document's own report and, after saving, by qpdf.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// Extracts without a page list, so the texts come back for the whole document in its current
// order. As each fixture page names its own number, the result shows where the pages went.
std::vector<std::string> page_texts(ToolSession& session, int doc) {
  const Json answer = fixtures::call(session, "text_extract", Json{{"doc", doc}}.dump());
  std::vector<std::string> texts;
  for (const Json& page : answer["pages"]) texts.push_back(page["text"]);
  return texts;
}

// Must match the text that the letter_pages fixture draws on page n, counted from 1. It names the
// page's original place, not its present one.
std::string page_text(int n) {
  return "Page " + std::to_string(n) + " hello world";
}

// The steps build on each other: the first turn makes pages 2 and 4 landscape, and the orientation
// filter of the second call then has to find just those two.
TEST(OrganizeTools, RotateFiltersBySubsetAndOrientation) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(5));
  // A negative turn is stored as its positive equivalent, so -90 on an upright page reads back as
  // 270.
  const Json even = fixtures::call(session, "page_rotate", R"({"doc": 1, "degrees": -90, "subset": "even"})");
  EXPECT_EQ(even["rotated"], 2);
  EXPECT_EQ(even["undo"], "Rotate pages");
  const Json report = fixtures::call(session, "doc_info", R"({"doc": 1})");
  std::vector<int> rotations;
  for (const Json& page : report["pages"]) rotations.push_back(page["rotation"]);
  EXPECT_EQ(rotations, (std::vector<int>{0, 270, 0, 270, 0}));
  // 450 is accepted as one full turn plus 90. The filter goes by the page as displayed, since the
  // letter pages are portrait until they are rotated.
  const Json landscape =
      fixtures::call(session, "page_rotate", R"({"doc": 1, "degrees": 450, "orientation": "landscape"})");
  EXPECT_EQ(landscape["rotated"], 2);
  // The undo label is singular when one page changes.
  EXPECT_EQ(fixtures::call(session, "page_rotate", R"({"doc": 1, "degrees": 90, "pages": [3]})")["undo"],
            "Rotate page");
}

// Every step works on the order left by the one before, so the page numbers in the calls are
// current positions, while the texts tell which original page sits there.
TEST(OrganizeTools, DeleteMoveDuplicateAndReplaceKeepPageOrder) {
  ToolSession session;
  const fixtures::ScratchFolder folder("organize-tools");
  folder.write("source.pdf", fixtures::letter_pages(2));
  // With the root set to the scratch folder, the calls below can name source.pdf by a relative
  // path.
  session.root = folder.path();
  fixtures::open_in(session, fixtures::letter_pages(5));
  // Position 6 is one past the last of five pages, so pages 1 and 2 go to the end and keep their
  // order: 3, 4, 5, 1, 2.
  EXPECT_EQ(fixtures::call(session, "page_move", R"({"doc": 1, "pages": [1, 2], "to": 6})")["undo"], "Move pages");
  EXPECT_EQ(page_texts(session, 1),
            (std::vector<std::string>{page_text(3), page_text(4), page_text(5), page_text(1), page_text(2)}));
  // The copy lands next to its original, giving 3, 3, 4, 5, 1, 2. Deleting the first two pages
  // then removes both and leaves 4, 5, 1, 2.
  EXPECT_EQ(fixtures::call(session, "page_duplicate", R"({"doc": 1, "pages": [1]})")["pages"], 6);
  EXPECT_EQ(fixtures::call(session, "page_delete", R"({"doc": 1, "pages": [1, 2]})")["pages"], 4);
  EXPECT_EQ(page_texts(session, 1), (std::vector<std::string>{page_text(4), page_text(5), page_text(1), page_text(2)}));
  // Positions 3 and 4 hold texts 1 and 2, and the two source pages carry the same texts, so the
  // order reads as before. The undo label shows that the replacement took place.
  const Json replaced = fixtures::call(session, "page_replace", R"({"doc": 1, "pages": [3, 4], "path": "source.pdf"})");
  EXPECT_EQ(replaced["undo"], "Replace pages");
  EXPECT_EQ(page_texts(session, 1), (std::vector<std::string>{page_text(4), page_text(5), page_text(1), page_text(2)}));
  // from_pages picks the page of the source, so position 1 changes from text 4 to text 2.
  fixtures::call(session, "page_replace", R"({"doc": 1, "pages": [1], "path": "source.pdf", "from_pages": [2]})");
  EXPECT_EQ(page_texts(session, 1)[0], page_text(2));
  // A document must keep at least one page. The refusal is a string, and the page count below
  // shows that nothing was deleted.
  const Json refused = fixtures::call(session, "page_delete", R"({"doc": 1, "pages": [1, 2, 3, 4]})");
  ASSERT_TRUE(refused.is_string());
  EXPECT_EQ(fixtures::call(session, "doc_list", "{}")["documents"][0]["pages"], 4);
}

TEST(OrganizeTools, PageNumbersWithStylesPrefixAndStart) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(4));
  // A start of 0 is raised to 1, hence "i" for the first page. Pages after the range go back to
  // their plain position, 3 and 4, and don't continue the roman count.
  const Json roman =
      fixtures::call(session, "page_number", R"({"doc": 1, "from": 1, "to": 2, "style": "lower-roman", "start": 0})");
  EXPECT_EQ(roman["labels"], Json::parse(R"(["i", "ii", "3", "4"])"));
  EXPECT_EQ(roman["undo"], "Number pages");
  // Style "none" leaves the prefix alone, so both pages share the label "A-". The roman range set
  // earlier has to survive.
  const Json prefixed =
      fixtures::call(session, "page_number", R"({"doc": 1, "from": 3, "to": 4, "style": "none", "prefix": "A-"})");
  EXPECT_EQ(prefixed["labels"], Json::parse(R"(["i", "ii", "A-", "A-"])"));
}

TEST(OrganizeTools, BookmarksAreAddedRenamedMovedAndDeletedByPath) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(3));
  EXPECT_EQ(fixtures::call(session, "bookmark_list", R"({"doc": 1})"), Json::parse(R"({"bookmarks": []})"));
  EXPECT_EQ(fixtures::call(session, "bookmark_add", R"({"doc": 1, "page": 2, "title": "Two"})")["undo"],
            "Add bookmark");
  // A position before the start is clamped to the first place, which puts "One" ahead of "Two".
  fixtures::call(session, "bookmark_add", R"({"doc": 1, "page": 1, "title": "One", "position": -4})");
  // Paths count from 1, and "Two" is at [2] since "One" was put before it.
  fixtures::call(session, "bookmark_add", R"({"doc": 1, "page": 3, "title": "Child", "parent": [2]})");
  Json list = fixtures::call(session, "bookmark_list", R"({"doc": 1})")["bookmarks"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["title"], "One");
  EXPECT_EQ(list[1]["title"], "Two");
  EXPECT_EQ(list[1]["children"][0]["title"], "Child");
  EXPECT_EQ(list[1]["children"][0]["path"], Json::parse("[2, 1]"));
  EXPECT_EQ(list[1]["children"][0]["page"], 3);

  // This would make the bookmark its own descendant. The refusal must leave the tree as it was,
  // because the next calls use the same paths.
  EXPECT_EQ(fixtures::call(session, "bookmark_move", R"({"doc": 1, "path": [2], "parent": [2, 1]})"),
            "error: a bookmark cannot be moved inside itself");
  fixtures::call(session, "bookmark_rename", R"({"doc": 1, "path": [2, 1], "title": "Three"})");
  // An empty parent means the top level, and without a position the bookmark goes last: One, Two,
  // Three.
  fixtures::call(session, "bookmark_move", R"({"doc": 1, "path": [2, 1], "parent": []})");
  fixtures::call(session, "bookmark_set_page", R"({"doc": 1, "path": [1], "page": 3})");
  // "Three" has already left this branch, so deleting "Two" doesn't take it along, and it moves up
  // from [3] to [2].
  EXPECT_EQ(fixtures::call(session, "bookmark_delete", R"({"doc": 1, "path": [2]})")["undo"], "Delete bookmark");
  list = fixtures::call(session, "bookmark_list", R"({"doc": 1})")["bookmarks"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["title"], "One");
  EXPECT_EQ(list[0]["page"], 3);
  EXPECT_EQ(list[1]["title"], "Three");
  EXPECT_EQ(list[1]["path"], Json::parse("[2]"));
}

// Both bookmarks are top-level and childless, so [3], [5] and [1, 2] name nothing, whether the
// path stands for the bookmark itself or for a parent.
TEST(OrganizeTools, AMissingBookmarkIsNamedByThePathTheCallerGave) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(2));
  fixtures::call(session, "bookmark_add", R"({"doc": 1, "page": 1, "title": "One"})");
  fixtures::call(session, "bookmark_add", R"({"doc": 1, "page": 2, "title": "Two"})");
  const std::pair<const char*, const char*> cases[] = {
      {"bookmark_delete", R"({"doc": 1, "path": [5]})"},
      {"bookmark_rename", R"({"doc": 1, "path": [1, 2], "title": "x"})"},
      {"bookmark_set_page", R"({"doc": 1, "path": [1, 2], "page": 1})"},
      {"bookmark_move", R"({"doc": 1, "path": [5], "parent": []})"},
      {"bookmark_add", R"({"doc": 1, "page": 1, "title": "x", "parent": [3]})"},
      // Taking [1] out would leave [3] at [2]; the message still names [3].
      {"bookmark_move", R"({"doc": 1, "path": [1], "parent": [3]})"},
  };
  // Matched to the calls above by index, so both lists must keep the same order and length.
  const char* expected[] = {"[5]", "[1, 2]", "[1, 2]", "[5]", "[3]", "[3]"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(fixtures::call(session, cases[i].first, cases[i].second),
              std::string("error: there is no bookmark at ") + expected[i])
        << cases[i].first << " " << cases[i].second;
  }
  // None of the refused calls may have added or removed a bookmark.
  EXPECT_EQ(fixtures::call(session, "bookmark_list", R"({"doc": 1})")["bookmarks"].size(), 2u);
}

TEST(OrganizeTools, BoxesByMarginsRectAndReset) {
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(2));
  // The entry "x" is passed over and the four numbers are used: 612 - 72 = 540 and 792 - 72 = 720.
  const Json cropped = fixtures::call(session, "page_set_box", R"({"doc": 1, "margins": [36, 36, "x", 36, 36]})");
  EXPECT_EQ(cropped["undo"], "Crop pages");
  EXPECT_EQ(cropped["page_sizes"], Json::parse("[[540.0, 720.0], [540.0, 720.0]]"));
  // The box name is matched without regard to case or surrounding blanks. Boxes other than the
  // crop box get the general undo label.
  const Json trimmed =
      fixtures::call(session, "page_set_box", R"({"doc": 1, "box": " Trim ", "pages": [1], "margins": [1, 1, 1, 1]})");
  EXPECT_EQ(trimmed["undo"], "Set page boxes");
  // With neither margins nor rect the call takes the crop away, and the full letter size returns.
  const Json reset = fixtures::call(session, "page_set_box", R"({"doc": 1})");
  EXPECT_EQ(reset["page_sizes"], Json::parse("[[612.0, 792.0], [612.0, 792.0]]"));

  fixtures::call(session, "page_rotate", R"({"doc": 1, "degrees": 90, "pages": [2]})");
  // The rect is two opposite corners in either order, here 200 wide and 100 high. It is measured
  // on the page as displayed: in the unrotated page's axes the result would show as 100 by 200.
  const Json rect =
      fixtures::call(session, "page_set_box", R"({"doc": 1, "pages": [2], "rect": [300, 200, 100, 100]})");
  EXPECT_EQ(rect["undo"], "Crop page");
  EXPECT_EQ(rect["page_sizes"][1], Json::parse("[200.0, 100.0]"));
  const Json boxes = fixtures::call(session, "doc_info", R"({"doc": 1})")["pages"][1];
  EXPECT_EQ(boxes["width"], 200.0);
  EXPECT_EQ(boxes["height"], 100.0);
}

}  // namespace
}  // namespace quirelet::automation
