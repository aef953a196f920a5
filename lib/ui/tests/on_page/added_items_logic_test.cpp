// Added text boxes and pictures without a window: the box a click opens, the edit a closed box
// writes, the notice for a character the standard fonts lack, and the rectangles drags leave.
#include "on_page/added_items_logic.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quirelet::gui {
namespace {

// The tests call the box, edit, cache and hit-test functions directly with plain values, so a
// failure points at the logic and not at drawing or input. The two builders make items that differ
// in page and stream number, which is how the tests tell which item an edit reached. Most
// behaviour is laid out as tables of cases, each run under its own trace name. Box and item
// rectangles are in page space with y growing upwards, while the drag and hit tests use view
// rectangles with y growing downwards.
edit::AddedItem text_item(std::uint64_t page, std::uint32_t stream, std::string text) {
  edit::AddedItemKind::Text item;
  item.text = std::move(text);
  item.rect = {10, 20, 110, 40};
  item.size = 14;
  return {item, page, {stream, 0}};
}

edit::AddedItem picture_item(std::uint64_t page, std::uint32_t stream) {
  edit::AddedItemKind::Image item;
  item.rect = {0, 0, 50, 50};
  return {item, page, {stream, 0}};
}

TEST(AddedItemsLogic, AClickOpensABoxTwoHundredWideAndOneLineHighBelowThePoint) {
  // The clicked point becomes the top left corner and the line height is 1.2 times the size: 500 -
  // 14.4 = 485.6 for the bottom edge. The second click gives 20 - 24 = -4, so the box may reach
  // below the page and is not moved up.
  EXPECT_EQ(new_text_box_rect(100, 500, 12), (content::Rect{100, 500 - 1.2 * 12, 300, 500}));
  EXPECT_EQ(new_text_box_rect(0, 20, 20), (content::Rect{0, -4, 200, 20}));
}

TEST(AddedItemsLogic, AClosedBoxAddsEditsDeletesOrLeavesItems) {
  // An index counts the items of one page, not places in this list. On page 1, index 0 is the
  // picture (stream 8) and index 1 is "one" (stream 9); the item on page 0 makes a mix-up of the
  // two countings show.
  const std::vector<edit::AddedItem> items{text_item(0, 7, "zero"), picture_item(1, 8), text_item(1, 9, "one")};
  TextBoxEdit fresh;
  fresh.page = 1;
  // This rectangle and the size 18 differ from those text_item gives, so the checks below can tell
  // whose values an operation carries.
  fresh.format.rect = {1, 2, 3, 4};
  fresh.format.size = 18;
  struct Case {
    const char* name;
    bool existing;
    std::uint64_t index;
    std::string text;
    // 0 nothing, 1 AddTextBox, 2 EditAddedItem, 3 DeleteAddedItem
    int kind;
  };
  const Case cases[] = {
      {"an empty new box", false, 0, " \n\t", 0},
      {"a new box", false, 0, "Hi there  \n", 1},
      {"an item emptied", true, 1, "  ", 3},
      {"an item retyped", true, 1, "one more", 2},
      {"an item unchanged but for trailing space", true, 1, "one \u00a0", 0},
      {"a picture", true, 0, "text", 0},
      {"an item that has gone", true, 5, "text", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // into_operation consumes the box it is called on, so each case works on a fresh copy.
    TextBoxEdit box = fresh;
    box.existing = c.existing;
    box.index = c.index;
    box.text = c.text;
    std::optional<AddedItemPlace> to_select;
    const auto op = std::move(box).into_operation(to_select, items);
    ASSERT_EQ(op.has_value(), c.kind != 0);
    // Only an addition names the place its item will take: after the page's two items.
    EXPECT_EQ(to_select, c.kind == 1 ? std::optional<AddedItemPlace>(AddedItemPlace{1, 2}) : std::nullopt);
    if (!op) continue;
    if (c.kind == 1) {
      const auto* add = op->get_if<engine::EditOperation::AddTextBox>();
      ASSERT_NE(add, nullptr);
      EXPECT_EQ(add->page, 1u);
      EXPECT_EQ(add->text_box.text, "Hi there");
      EXPECT_EQ(add->text_box.size, 18);
      EXPECT_EQ(add->text_box.rect, (content::Rect{1, 2, 3, 4}));
    } else if (c.kind == 2) {
      const auto* changed = op->get_if<engine::EditOperation::EditAddedItem>();
      ASSERT_NE(changed, nullptr);
      EXPECT_EQ(changed->item.page, 1u);
      // The operation names its item by page and stream; index 1 has been looked up to stream 9.
      EXPECT_EQ(changed->item.stream, 9u);
      const auto& text = std::get<edit::AddedItemKind::Text>(changed->description);
      EXPECT_EQ(text.text, "one more");
      // The item keeps its own rectangle and size, not the box's.
      EXPECT_EQ(text.rect, (content::Rect{10, 20, 110, 40}));
      EXPECT_EQ(text.size, 14);
    } else {
      const auto* gone = op->get_if<engine::EditOperation::DeleteAddedItem>();
      ASSERT_NE(gone, nullptr);
      EXPECT_EQ(gone->item.stream, 9u);
    }
  }
}

TEST(AddedItemsLogic, CharactersTheStandardFontsLackBlockTheBoxAndAreNamed) {
  TextBoxEdit box;
  UnencodableCache cache;
  box.format.rect = {0, 0, 200, 20};
  box.text = "Caf\u00e9 \u20ac";  // Windows-1252 has both
  EXPECT_EQ(box.first_unencodable_char(cache), std::nullopt);
  // Two of these letters are missing from Windows-1252, the first and the last; the earlier one is
  // reported.
  box.text = "\u0141\u00f3d\u017a";
  EXPECT_EQ(box.first_unencodable_char(cache), U'\u0141');
  box.text = "ab\rc";
  EXPECT_EQ(box.first_unencodable_char(cache), U'\r');
  box.text = "abc \r";
  EXPECT_EQ(box.first_unencodable_char(cache), std::nullopt) << "trailing white space is not checked";
  EXPECT_EQ(unencodable_char_message(U'\u0141'),
            "The standard fonts can't draw \u201c\u0141\u201d (U+0141). Only Western European characters can be "
            "added as text for now.");
  EXPECT_NE(unencodable_char_message(U'\U0001F600').find("(U+1F600)"), std::string::npos);
}

// The answer is kept for the box as it was asked: a planted answer shows the check did not run
// again, until the text, box, size, colour or style changed.
TEST(AddedItemsLogic, TheCheckRunsAgainOnlyForABoxThatChanged) {
  TextBoxEdit box;
  box.format.rect = {0, 0, 200, 20};
  box.text = "plain";
  UnencodableCache cache;
  // Only the stored answer is overwritten, not what the entry remembers of the box. "plain" has no
  // missing character, so U+0141 can come back only from the cache.
  const auto planted = [&] {
    EXPECT_EQ(box.first_unencodable_char(cache), std::nullopt);
    ASSERT_TRUE(cache.entry.has_value());
    cache.entry->answer = U'\u0141';
  };
  struct Case {
    const char* change;
    void (*edit)(TextBoxEdit&);
    bool asked_again;
  };
  const Case cases[] = {
      {"nothing", [](TextBoxEdit&) {}, false},
      {"trailing spaces", [](TextBoxEdit& b) { b.text += "  "; }, false},
      {"leading spaces", [](TextBoxEdit& b) { b.text = " " + b.text; }, true},
      {"the colour", [](TextBoxEdit& b) { b.format.color[1] = 0.5; }, true},
      {"the size", [](TextBoxEdit& b) { b.format.size = 13; }, true},
      {"the box", [](TextBoxEdit& b) { b.format.rect.x1 = 201; }, true},
      {"bold", [](TextBoxEdit& b) { b.format.bold = true; }, true},
      {"the family", [](TextBoxEdit& b) { b.format.family = edit::StandardFamily::Courier; }, true},
      {"the alignment", [](TextBoxEdit& b) { b.format.align = edit::TextAlign::Right; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const TextBoxEdit before = box;
    planted();
    c.edit(box);
    EXPECT_EQ(box.first_unencodable_char(cache), c.asked_again ? std::nullopt : std::optional<char32_t>(U'\u0141'));
    box = before;
    // Without this, a case that was not asked again would leave the planted answer for the
    // restored box, and the next planted() would fail its first check.
    cache.entry.reset();
  }
  // A size that is not a number never matches itself.
  box.format.size = std::numeric_limits<double>::quiet_NaN();
  planted();
  EXPECT_EQ(box.first_unencodable_char(cache), std::nullopt);
}

TEST(AddedItemsLogic, ItemsAreHitWithSlackTheLaterFirstAndCornersWithinSixPoints) {
  // The point (75, 75) lies in both rectangles and the later one wins. The slack is 2 points: x =
  // -2 still hits the first, -2.5 does not.
  const std::vector<ViewRect> rects{{0, 0, 100, 100}, {50, 50, 150, 150}};
  EXPECT_EQ(item_at(rects, 75, 75), 1u);
  EXPECT_EQ(item_at(rects, -2, 50), 0u);
  EXPECT_EQ(item_at(rects, -2.5F, 50), std::nullopt);
  const ViewRect r{10, 10, 60, 40};
  // The first flag of a handle means the left side, the second the top.
  EXPECT_EQ(item_handle_at(r, 12, 12), (ItemHandle{true, true}));
  EXPECT_EQ(item_handle_at(r, 64, 8), (ItemHandle{false, true}));
  EXPECT_EQ(item_handle_at(r, 10, 45), (ItemHandle{true, false}));
  EXPECT_EQ(item_handle_at(r, 60, 40), (ItemHandle{false, false}));
  EXPECT_EQ(item_handle_at(r, 35, 25), std::nullopt);
}

TEST(AddedItemsLogic, DragsMoveResizeTextBoxesAndScalePicturesAboutTheOppositeCorner) {
  const ViewRect r{100, 100, 200, 150};  // 100 x 50
  struct Case {
    const char* name;
    // No handle means the whole item is moved.
    std::optional<ItemHandle> handle;
    bool picture;
    float dx, dy;
    ViewRect expected;
  };
  // A picture takes the larger of its two side ratios. Top-left outward gives 150/100 = 1.5 and
  // 60/50 = 1.2, so it becomes 150 x 75 with the corner (200, 150) fixed. A text box moves each
  // edge on its own, and a left edge dragged to 250, past the right one at 200, swaps with it so
  // the rectangle stays ordered.
  const Case cases[] = {
      {"move", std::nullopt, false, 10, -5, {110, 95, 210, 145}},
      {"text box bottom-right", ItemHandle{false, false}, false, 20, 10, {100, 100, 220, 160}},
      {"text box left edge past the right", ItemHandle{true, true}, false, 150, 0, {200, 100, 250, 150}},
      {"picture bottom-right, sideways", ItemHandle{false, false}, true, 100, 0, {100, 100, 300, 200}},
      {"picture top-left outward", ItemHandle{true, true}, true, -50, -10, {50, 75, 200, 150}},
      {"picture far inward stops at 5 %", ItemHandle{false, false}, true, -500, -500, {100, 100, 105, 102.5F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dragged_item_rect(r, c.handle, c.picture, c.dx, c.dy), c.expected);
  }
  // A picture with no height resizes like a text box.
  EXPECT_EQ(dragged_item_rect({0, 0, 10, 0}, ItemHandle{false, false}, true, 5, 5), (ViewRect{0, 0, 15, 5}));
}

}  // namespace
}  // namespace quirelet::gui
