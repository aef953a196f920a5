/*
 * Checks how single template nodes are measured and then placed on a page, without any flow from
 * page to page. Sizes are in points and build on a line of text being 1.15 times the font size, so
 * 11.5 at size 10. The measuring tests compare the returned sizes with sums of margins, captions
 * and lines. The placing tests start from a state that already has a page, call one placing
 * function and read the items it added to the last page. A template has to outlive the state that
 * points at it.
 */
#include <gtest/gtest.h>

#include "layout_fixture.hpp"

namespace quirelet::xfa {
namespace {

// The measuring case offers this image 300 points of width and expects a height of 100, so the
// sizes read from it have to be in the ratio of three to one.
constexpr const char* kPng600x200 = "iVBORw0KGgoAAAANSUhEUgAAAlgAAADICAIAAAA=";

// One row of the sizing table. `available` is the width offered to the node, `width` and `height`
// are the expected result, and `name` labels the row when it fails.
struct MeasureCase {
  const char* name;
  std::string node;  // one template node, measured as the root's only child
  double available;
  double width;
  double height;
};

TEST(MeasureNodeHeight, SizesNodesByKindAndLayout) {
  const std::vector<MeasureCase> cases = {
      {"a text field of size 10", "<field/>", 300, 300, 15.5},
      {"a multi-line text field", "<field><ui><textEdit multiLine=\"1\"/></ui></field>", 300, 300, 38.5},
      {"ui margins add to a field",
       "<field><ui><textEdit><margin topInset=\"2pt\" bottomInset=\"3pt\"/></textEdit></ui></field>", 300, 300, 20.5},
      {"a check button of size 12", "<field><font size=\"12pt\"/><ui><checkButton/></ui></field>", 300, 300, 13.8},
      {"a check button's own size", "<field><ui><checkButton size=\"20pt\"/></ui></field>", 300, 300, 20},
      {"a top caption reserve",
       "<field><caption placement=\"top\" reserve=\"20pt\"><value><text>c</text></value></caption></field>", 300, 300,
       35.5},
      {"a subform's margins narrow its children",
       "<subform w=\"200pt\" layout=\"tb\"><margin leftInset=\"10pt\" rightInset=\"10pt\" topInset=\"1pt\"/>"
       "<field/><field/></subform>",
       500, 200, 32},
      {"a positioned child sets the width",
       "<subform><margin leftInset=\"5pt\" rightInset=\"5pt\"/><field x=\"50pt\" w=\"100pt\"/></subform>", 500, 160,
       15.5},
      {"but never past the available width", "<subform><field x=\"50pt\" w=\"100pt\"/></subform>", 120, 120, 15.5},
      {"lr-tb children just 0.04 over the room",
       "<subform layout=\"lr-tb\"><field w=\"60pt\"/><field w=\"40.04pt\"/></subform>", 100, 100, 15.5},
      {"lr-tb children 0.06 over wrap", "<subform layout=\"lr-tb\"><field w=\"60pt\"/><field w=\"40.06pt\"/></subform>",
       100, 100, 31},
      {"minH lifts the height", "<subform minH=\"50pt\"><field h=\"20pt\"/></subform>", 100, 100, 50},
      {"maxH 0 limits nothing", "<subform maxH=\"0\"><field h=\"70pt\"/></subform>", 100, 100, 70},
      {"maxH limits", "<subform maxH=\"30pt\"><field h=\"70pt\"/></subform>", 100, 100, 30},
      {"minW and maxW", "<field minW=\"50pt\" maxW=\"80pt\"/>", 300, 80, 15.5},
      {"hidden children take no room",
       "<subform layout=\"tb\"><field presence=\"hidden\"/><field presence=\"invisible\"/></subform>", 100, 100, 15.5},
      {"an image draw keeps its proportions",
       std::string("<draw><value><image>") + kPng600x200 + "</image></value></draw>", 300, 300, 100},
      {"an unreadable image is square", "<draw><value><image>bm90IGEgcGljdHVyZQ==</image></value></draw>", 300, 300,
       300},
      {"a text draw", "<draw><value><text>one\ntwo</text></value></draw>", 300, 300, 23},
      {"a line draw has no height", "<draw><value><line/></value></draw>", 300, 300, 0},
      {"a table's column widths",
       "<subform layout=\"table\" columnWidths=\"30pt 40pt\"><subform layout=\"row\"><field/></subform></subform>", 300,
       70, 15.5},
      {"a positioned area", "<area><field x=\"10pt\" y=\"5pt\" w=\"20pt\"/></area>", 300, 30, 20.5},
  };
  for (const MeasureCase& c : cases) {
    const XfaTemplate t = testing::parse_template_body("<subform>" + c.node + "</subform>");
    // The wrapping root makes the node children[0] at depth 1. The check stops the test before
    // that index is used if the markup did not give exactly one node.
    ASSERT_EQ(t.root.children.size(), 1u) << c.name;
    // A fresh state for each row keeps cached sizes and the measurement count of one row away from
    // the next.
    XfaLayoutState state;
    state.xfa_template = &t;
    const NodeSize size = measure_node_height(state, t.root.children[0], c.available, InheritedStyle{}, 1);
    // Products such as 12 × 1.15 have no exact binary value, so the sizes are compared with a tiny
    // tolerance.
    EXPECT_NEAR(size.width, c.width, 1e-9) << c.name;
    EXPECT_NEAR(size.height, c.height, 1e-9) << c.name;
  }
}

TEST(MeasureNodeHeight, StopsLookingAtChildrenPastTheLimits) {
  const XfaTemplate t =
      testing::parse_template_body("<subform><subform w=\"10pt\" layout=\"tb\"><field/></subform></subform>");
  XfaLayoutState state;
  state.xfa_template = &t;
  // The count starts at the limit, so the first node measured already goes past it. The subform
  // still reports its own w of 10, but its field is not visited: the height stays 0 and the count
  // rises by just one.
  state.measure_count = kMaxMeasurements;
  const NodeSize past = measure_node_height(state, t.root.children[0], 300, InheritedStyle{}, 1);
  EXPECT_EQ(past.width, 10);
  EXPECT_EQ(past.height, 0);
  EXPECT_EQ(state.measure_count, kMaxMeasurements + 1);

  // Here the depth argument is past its limit instead. The new state makes sure that the count
  // from above plays no part.
  XfaLayoutState deep;
  const NodeSize too_deep = measure_node_height(deep, t.root.children[0], 300, InheritedStyle{}, kMaxLayoutDepth + 1);
  EXPECT_EQ(too_deep.height, 0);

  // A second measurement of the same subform is a cache hit: only the subform itself counts.
  XfaLayoutState cached;
  (void)measure_node_height(cached, t.root.children[0], 300, InheritedStyle{}, 1);
  const std::uint64_t first = cached.measure_count;
  (void)measure_node_height(cached, t.root.children[0], 300, InheritedStyle{}, 1);
  // If the size were not cached, the field inside would be counted again and the count would rise
  // by more than one.
  EXPECT_EQ(cached.measure_count, first + 1);
}

TEST(TableLayout, DividesColumnsAndSpansCells) {
  const XfaTemplate t = testing::parse_template_body(
      "<subform><subform layout=\"table\">"
      "<subform layout=\"row\"><field/><field/><field/></subform>"
      "<subform layout=\"row\"><field/><field/></subform>"
      "<subform layout=\"row\"><field/><field/><field/><field/></subform>"
      "</subform>"
      "<subform layout=\"row\"><field colSpan=\"5\"/></subform>"
      "<subform layout=\"row\"><field/><field/><field/><field w=\"7pt\"/></subform>"
      "<subform layout=\"row\" h=\"30pt\"><margin topInset=\"5pt\" bottomInset=\"5pt\"/><field/></subform>"
      "</subform>");
  // The rows have 3, 2 and 4 cells. The longest row sets the number of columns, and 100 / 4 gives
  // 25 for each.
  EXPECT_EQ(table_column_widths(*t.root.children[0].subform(), 100), (std::vector<double>(4, 25)));
  XfaLayoutState state;
  state.xfa_template = &t;
  const std::vector<double> columns = {10, 20, 30};
  // A colSpan of 5 asks for more than the three columns there are, so the cell gets all of them:
  // 10 + 20 + 30 = 60.
  const RowCells spanned = layout_row_cells(state, *t.root.children[1].subform(), columns, 100, {}, 1);
  ASSERT_EQ(spanned.cells.size(), 1u);
  EXPECT_EQ(spanned.cells[0].width, 60);
  // The fourth cell has no column left. It starts where the columns end, at 60, and falls back on
  // its own w of 7.
  const RowCells past = layout_row_cells(state, *t.root.children[2].subform(), {10, 20, 30}, 100, {}, 1);
  ASSERT_EQ(past.cells.size(), 4u);
  EXPECT_EQ(past.cells[3].x, 60);
  EXPECT_EQ(past.cells[3].width, 7);
  // The h of 30 already includes the margins of 5 above and below; they are not added on top to
  // make 40.
  const RowCells tall = layout_row_cells(state, *t.root.children[3].subform(), columns, 100, {}, 1);
  EXPECT_EQ(tall.height, 30);
}

// Places the root's first child in a rectangle on a fresh page and gives the page.
LaidOutPage place_first(const XfaTemplate& t, const PlacementRect& rect, XfaLayoutState* out = nullptr) {
  XfaLayoutState state = testing::state_with_page(t);
  const auto placed = place_node(state, t.root.children.at(0), rect, base_layout_context(), 1, 0);
  // gtest's ASSERT macros need a function returning void, so a failed placement is only recorded
  // here, with its error text, and the page is returned all the same.
  EXPECT_TRUE(placed.has_value()) << (placed ? "" : placed.error().fmt());
  // The page is copied before the state may be moved out, because a moved-from state can't be
  // relied on to still hold its pages.
  LaidOutPage page = state.pages.back();
  if (out) *out = std::move(state);
  return page;
}

TEST(PlaceNode, PlacesSubformLayoutsAndDraws) {
  // Right to left: the first child of the line sits at the right edge.
  const LaidOutPage rl =
      place_first(testing::parse_template_body("<subform><subform layout=\"rl-tb\"><field name=\"a\" "
                                               "w=\"30pt\"/><field name=\"b\" w=\"20pt\"/></subform></subform>"),
                  {10, 10, 100, 50});
  const auto widgets = testing::items_of<PlacedItem::Widget>(rl);
  ASSERT_EQ(widgets.size(), 2u);
  // The rectangle spans x 10 to 110, so the first field starts at 110 - 30 = 80 and the second at
  // 80 - 20 = 60.
  EXPECT_EQ(widgets[0].widget.x, 80);
  EXPECT_EQ(widgets[1].widget.x, 60);

  // Positioned children go where they say, even past the rectangle; invisible and hidden ones
  // draw nothing.
  const LaidOutPage positioned = place_first(
      testing::parse_template_body(
          "<subform><subform><field name=\"a\" x=\"500pt\" y=\"7pt\" w=\"20pt\"/>"
          "<field name=\"b\" presence=\"invisible\"/><field name=\"c\" presence=\"hidden\"/></subform></subform>"),
      {10, 10, 100, 50});
  const auto positioned_widgets = testing::items_of<PlacedItem::Widget>(positioned);
  ASSERT_EQ(positioned_widgets.size(), 1u);
  // Offsets count from the corner of the rectangle: 10 + 500 across and 10 + 7 down.
  EXPECT_EQ(positioned_widgets[0].widget.x, 510);
  EXPECT_EQ(positioned_widgets[0].widget.y, 17);

  // A line draw with the rising slope.
  const LaidOutPage line = place_first(
      testing::parse_template_body(
          "<subform><draw><value><line slope=\"/\"><edge thickness=\"40pt\"/></line></value></draw></subform>"),
      {10, 10, 100, 50});
  const auto lines = testing::items_of<PlacedItem::Line>(line);
  ASSERT_EQ(lines.size(), 1u);
  // The rising line goes from the bottom left corner (10, 60) to the top right corner (110, 10).
  // The edge asks for 40 points but is drawn 20 wide.
  EXPECT_EQ(lines[0], (PlacedItem::Line{10, 60, 110, 10, 20, {}, false}));
  const LaidOutPage hidden_line =
      place_first(testing::parse_template_body(
                      "<subform><draw><value><line><edge presence=\"hidden\"/></line></value></draw></subform>"),
                  {10, 10, 100, 50});
  EXPECT_TRUE(hidden_line.items.empty());

  // A row's cells are as tall as the row.
  const LaidOutPage row =
      place_first(testing::parse_template_body("<subform><subform layout=\"row\" columnWidths=\"40pt 60pt\">"
                                               "<margin topInset=\"5pt\" bottomInset=\"5pt\"/><border><fill/></border>"
                                               "<field name=\"a\"/><field name=\"b\"/></subform></subform>"),
                  {0, 0, 100, 30});
  const auto cells = testing::items_of<PlacedItem::Widget>(row);
  ASSERT_EQ(cells.size(), 2u);
  // The row is 30 tall, less margins of 5 above and below. The second cell starts at 40, the width
  // of the first column.
  EXPECT_EQ(cells[0].widget.height, 20);
  EXPECT_EQ(cells[1].widget.x, 40);
  EXPECT_EQ(testing::items_of<PlacedItem::FillRect>(row).size(), 1u);
}

TEST(PlaceBorder, DrawsFillAndEdgesInside) {
  XfaBorder border;
  border.fill = XfaColor{1, 0, 0};
  // Each edge brings one special case: too thin, too thick, a stroke with a colour of its own, and
  // hidden. The coordinates below show edge 0 at the top and edge 1 on the right.
  border.edges[0].thickness = 0.01;
  border.edges[1].thickness = 50;
  border.edges[2].stroke = XfaStroke::Relief;
  border.edges[2].color = XfaColor{0, 0, 1};
  border.edges[3].presence = XfaPresence::Hidden;
  const XfaTemplate t;
  XfaLayoutState state = testing::state_with_page(t);
  ASSERT_TRUE(place_border(state, border, {0, 0, 100, 40}).has_value());
  // This is a reference and not a copy, so the last check also sees what the second place_border
  // call does to the same page.
  const LaidOutPage& page = state.pages.back();
  // One fill and three lines; the hidden edge adds no item.
  ASSERT_EQ(page.items.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<PlacedItem::FillRect>(page.items[0]));
  const auto lines = testing::items_of<PlacedItem::Line>(page);
  // Lines lie inside the box, so their centre moves in by half their width. A thickness of 0.01 is
  // raised to 0.1 and sits at y 0.05; 50 is cut to 20 and sits at x 100 - 10 = 90.
  EXPECT_EQ(lines[0], (PlacedItem::Line{0, 0.05, 100, 0.05, 0.1, {}, false}));
  EXPECT_EQ(lines[1], (PlacedItem::Line{90, 0, 90, 40, 20, {}, false}));
  // The relief stroke is drawn in grey, whatever colour the edge was given.
  EXPECT_EQ(lines[2].colour, (XfaColor{0.55, 0.55, 0.55}));
  border.presence = XfaPresence::Hidden;
  ASSERT_TRUE(place_border(state, border, {0, 0, 100, 40}).has_value());
  // A hidden border adds neither its fill nor its edges.
  EXPECT_EQ(page.items.size(), 4u);
}

TEST(PlaceImageValue, KeepsProportionsAtTheTopLeft) {
  const XfaTemplate t;
  XfaLayoutState state = testing::state_with_page(t);
  // 100 × 50 pixels in a 200 × 200 box.
  const std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0,  0, 0, 13, 'I', 'H', 'D',
                                         'R',  0,    0,    0,    100,  0,    0,    0,    50, 8, 2, 0,  0,   0};
  // The width allows a scale of 2 and the height one of 4. The smaller is used, so the image
  // becomes 200 × 100 and keeps the left side of the box.
  ASSERT_TRUE(place_image_value(state, png, "image/png", {5, 6, 200, 200}).has_value());
  // Three bytes tell no pixel size. The image is placed nonetheless, over the full height of the
  // box.
  ASSERT_TRUE(place_image_value(state, std::vector<std::uint8_t>{1, 2, 3}, "", {5, 6, 200, 200}).has_value());
  const auto images = testing::items_of<PlacedItem::Image>(state.pages.back());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].width, 200);
  EXPECT_EQ(images[0].height, 100);
  EXPECT_EQ(images[0].x, 5);
  EXPECT_EQ(images[1].height, 200);
}

}  // namespace
}  // namespace quirelet::xfa
