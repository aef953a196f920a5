// What the comment tools make of gestures, without a window: the tool a command chooses, the
// comment kind a drag or row of clicks gives, the look from the tool's style, the eraser's
// batch, the composer's comments, the boxes of typed text, handle drags and the tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "comments/comment_drag_geometry.hpp"
#include "comments/comment_page_geometry.hpp"
#include "comments/comment_tool_logic.hpp"
#include "comments/comment_tools_state.hpp"
#include "comments/comments_logic.hpp"
#include "review/redaction_rules.hpp"

namespace quirelet::gui {
namespace {

using engine::EditOperation;

// Both directions of the id lookup are held here. An id must match exactly: a capital letter, a
// trailing space or an empty string gives no tool, and so does "comment.stamp", which has the
// right prefix but names none of these tools.
TEST(CommentToolLogic, CommandIdsNameTheToolsExactly) {
  struct Case {
    const char* id;
    std::optional<CommentTool> tool;
  };
  const Case cases[] = {
      {"comment.note", CommentTool::StickyNote},
      {"comment.eraser", CommentTool::Eraser},
      {"comment.caret", CommentTool::InsertText},
      {"comment.polyline", CommentTool::ConnectedLines},
      {"Comment.note", std::nullopt},
      {"comment.note ", std::nullopt},
      {"comment.stamp", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CommentTool::from_command_id(c.id), c.tool);
    // The way back from tool to id is asked only when the row has a tool, since dereferencing an
    // empty optional is undefined.
    if (c.tool) {
      EXPECT_EQ(CommentTool::command_id(*c.tool), c.id);
    }
  }
}

// Each tool is offered in exactly one group's menu, in the menu order, and a chosen tool becomes
// the one its group's rail button stands for without touching the other groups.
TEST(CommentToolLogic, EveryToolSitsInOneGroupWhoseButtonRemembersIt) {
  using enum CommentTool::Kind;
  // The outer position is the group number and the inner order is the menu order, so moving a tool
  // within its menu fails this test as surely as moving it to another group.
  const std::vector<std::vector<CommentTool>> menus = {
      {StickyNote, TextBox, Callout, AttachFile},
      {Highlight, Underline, Strikethrough, Squiggly, InsertText, ReplaceText},
      {Draw, Line, Arrow, Rectangle, Oval, ConnectedLines, Polygon, Cloud, Eraser},
  };
  // One counter per tool, indexed by the enumerator's value. This works only while the values run
  // from 0 to kCommentToolCount - 1; the three menus hold 4 + 6 + 9 = 19 tools.
  std::vector<int> seen(kCommentToolCount, 0);
  for (std::size_t g = 0; g < kCommentToolGroups; ++g) {
    const auto members = comment_group_members(g);
    EXPECT_EQ(std::vector<CommentTool>(members.begin(), members.end()), menus[g]) << "group " << g;
    for (const CommentTool tool : members) {
      ++seen[static_cast<std::size_t>(tool)];
      EXPECT_EQ(comment_tool_group(tool), g) << comment_tool_label(tool);
    }
  }
  // The group number just past the last one gives an empty list, so a caller may ask for it
  // without reading out of bounds.
  EXPECT_TRUE(comment_group_members(kCommentToolGroups).empty());
  // Exactly 1 catches both mistakes: a tool left out of the menus stays at 0, and one listed twice
  // reaches 2.
  for (std::size_t i = 0; i < kCommentToolCount; ++i) EXPECT_EQ(seen[i], 1) << "tool " << i;

  CommentToolSettings settings;
  // The starting tool of each rail button is the first entry of its group's menu.
  EXPECT_EQ(settings.rail_comment_tools, (std::array<CommentTool, 3>{StickyNote, Highlight, Draw}));
  // Cloud belongs to group 2, so only the third slot changes. The two calls below do the same for
  // slots 0 and 1 and must leave Cloud in place.
  settings.remember_group_tool(Cloud);
  EXPECT_EQ(settings.rail_comment_tools, (std::array<CommentTool, 3>{StickyNote, Highlight, Cloud}));
  settings.remember_group_tool(AttachFile);
  settings.remember_group_tool(ReplaceText);
  EXPECT_EQ(settings.rail_comment_tools, (std::array<CommentTool, 3>{AttachFile, ReplaceText, Cloud}));
  EXPECT_EQ(comment_tool_label(ConnectedLines), "Connected lines");
  // The eraser has no style name, although it does keep a style entry with a line thickness, as
  // the next style test reads. Code that shows the name must cope with the empty string.
  EXPECT_EQ(comment_tool_style_name(Eraser), "");
  EXPECT_EQ(comment_tool_style_name(Callout), "Add a callout");
}

// The limits differ by shape. A box needs enough width and enough height, a line is judged by its
// length, and shapes made of clicks by their number of points. So the drag from (10, 10) to (11.5,
// 60) fails as a rectangle, being 1.5 wide, yet passes as a line about 50 long, while (10, 10) to
// (11, 11) is about 1.41 long and fails as a line.
TEST(CommentToolLogic, GesturePointsMakeAShapeOnlyWhenLargeEnough) {
  using P = annot::Point;
  // Each ordered comparison with NaN is false, so a size check written as "reject when smaller
  // than the limit" would let such a corner through. The last row of the table guards that.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    CommentTool tool;
    std::vector<P> points;
    std::optional<std::size_t> kind;  // index of the NewCommentKind alternative
  };
  // Only the variant's alternative is compared here; the contents of the shapes are checked after
  // the loop.
  const auto index_of = [](const annot::NewCommentKind& k) { return k.index(); };
  // The indices are taken from real values and not written as numbers, so reordering the
  // alternatives of NewCommentKind does not break the table.
  const std::size_t kLine = annot::NewCommentKind(annot::Line{}).index();
  const std::size_t kPolygon = annot::NewCommentKind(annot::Polygon{}).index();
  const std::size_t kConnected = annot::NewCommentKind(annot::ConnectedLines{}).index();
  const std::size_t kDrawing = annot::NewCommentKind(annot::Drawing{}).index();
  const std::size_t kOval = annot::NewCommentKind(annot::Oval{}).index();
  const Case cases[] = {
      {"a click with the rectangle tool", CommentTool::Rectangle, {{10, 10}, {10, 10}}, std::nullopt},
      {"a thin tall rectangle", CommentTool::Rectangle, {{10, 10}, {11.5, 60}}, std::nullopt},
      {"the same drag as a line", CommentTool::Line, {{10, 10}, {11.5, 60}}, kLine},
      {"a line under 2 units", CommentTool::Line, {{10, 10}, {11, 11}}, std::nullopt},
      {"an oval", CommentTool::Oval, {{50, 80}, {10, 20}}, kOval},
      {"two polygon points", CommentTool::Polygon, {{0, 0}, {10, 0}}, std::nullopt},
      {"three cloud points", CommentTool::Cloud, {{0, 0}, {10, 0}, {5, 5}}, kPolygon},
      {"two connected points", CommentTool::ConnectedLines, {{0, 0}, {10, 0}}, kConnected},
      {"one connected point", CommentTool::ConnectedLines, {{0, 0}}, std::nullopt},
      {"a one-point stroke", CommentTool::Draw, {{3, 3}}, std::nullopt},
      {"a stroke", CommentTool::Draw, {{3, 3}, {4, 4}, {5, 3}}, kDrawing},
      {"no points", CommentTool::Line, {}, std::nullopt},
      {"a tool that draws nothing", CommentTool::StickyNote, {{0, 0}, {50, 50}}, std::nullopt},
      {"a rectangle with a NaN corner", CommentTool::Rectangle, {{nan, 10}, {40, 40}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shape = shape_comment_from_points(c.tool, c.points);
    // This has to be an ASSERT: if a shape came back for a row that expects none, the comparison
    // below would dereference an empty optional.
    ASSERT_EQ(shape.has_value(), c.kind.has_value());
    if (shape) {
      EXPECT_EQ(index_of(*shape), *c.kind);
    }
  }
  // Boxes come out with their corners ordered, arrows with an open arrow at the end.
  const auto oval = shape_comment_from_points(CommentTool::Oval, std::vector<P>{{50, 80}, {10, 20}});
  // The drag began at (50, 80), the larger corner, so the point it started from comes out as
  // corner2.
  EXPECT_EQ(std::get<annot::Oval>(*oval).corner1, (P{10, 20}));
  EXPECT_EQ(std::get<annot::Oval>(*oval).corner2, (P{50, 80}));
  const auto arrow = shape_comment_from_points(CommentTool::Arrow, std::vector<P>{{0, 0}, {30, 40}});
  EXPECT_EQ(std::get<annot::Line>(*arrow).end_ending, annot::LineEnding::OpenArrow);
  EXPECT_EQ(std::get<annot::Line>(*arrow).end, (P{30, 40}));
  const auto line = shape_comment_from_points(CommentTool::Line, std::vector<P>{{0, 0}, {30, 40}});
  EXPECT_EQ(std::get<annot::Line>(*line).end_ending, annot::LineEnding::None);
  // A cloud is a Polygon with its cloud value set to 1. The triangle has sides of about one unit
  // and is still made, since three points are enough whatever their distance.
  EXPECT_EQ(
      std::get<annot::Polygon>(*shape_comment_from_points(CommentTool::Cloud, std::vector<P>{{0, 0}, {1, 0}, {0, 1}}))
          .cloud,
      1);
}

// A style is looked up by tool in a list of entries, and its fields are then copied onto the new
// comment: the fill to interior_color, the colour to color, the thickness to width, and the
// opacity as it is.
TEST(CommentToolLogic, NewCommentsTakeTheToolsStyleOrTheDefault) {
  CommentToolSettings settings;
  EXPECT_EQ(settings.comment_tool_styles.size(), kCommentToolCount);
  EXPECT_EQ(settings.style_for(CommentTool::TextBox).line_thickness, 0.0);
  EXPECT_EQ(settings.style_for(CommentTool::Eraser).line_thickness, 2.0);
  EXPECT_EQ(settings.style_for(CommentTool::Highlight).colour, (annot::RgbColor{1.0, 0.94, 0.0}));
  // The list starts with the eraser, replace and attach tools; a style is found by its tool.
  std::vector<std::size_t> order;
  // The tools are collected as enumerator values, so the expected list changes both when the
  // default entries are reordered and when the enumeration is.
  for (const CommentToolStyle& entry : settings.comment_tool_styles) order.push_back(std::size_t(entry.tool));
  EXPECT_EQ(order, (std::vector<std::size_t>{18, 16, 17, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The entry is changed in place, found by its tool and not by position. The iterator is
  // dereferenced unchecked, which relies on the default list having a Rectangle entry. The fill,
  // colour, opacity and thickness all differ, so two fields swapped on their way to the comment
  // would show below.
  std::ranges::find(settings.comment_tool_styles, CommentTool{CommentTool::Rectangle}, &CommentToolStyle::tool)->style =
      CommentStyle{annot::RgbColor{0, 0, 1}, {0.2, 0.3, 0.4}, 0.5, 3};
  const EditOperation op =
      styled_comment_operation(4, settings, "Ann", CommentTool::Rectangle, annot::Rectangle{{0, 0}, {10, 10}}, "words");
  const auto& added = op.get_if<EditOperation::AddComment>()->comment;
  EXPECT_EQ(added.interior_color, (annot::RgbColor{0, 0, 1}));
  EXPECT_EQ(added.color, (annot::RgbColor{0.2, 0.3, 0.4}));
  EXPECT_EQ(added.opacity, 0.5);
  EXPECT_EQ(added.width, 3);
  EXPECT_EQ(added.author, "Ann");
  EXPECT_EQ(added.contents, "words");
  EXPECT_EQ(added.page, 4u);
  // A list that lost a tool's entry gives the default look.
  settings.comment_tool_styles.clear();
  // With no entry to find, the lookup falls back to a plain CommentStyle. Its yellow has a green
  // part of 0.82, not the 0.94 of the highlight tool's own entry.
  EXPECT_EQ(settings.style_for(CommentTool::Line), CommentStyle{});
  EXPECT_EQ(CommentStyle{}.colour, (annot::RgbColor{1.0, 0.82, 0.0}));
  // The text tools' markup style follows the tool: strikethrough is style 2.
  const EditOperation strike = text_markup_operation(0, CommentToolSettings{}, "A", CommentTool::Strikethrough, {{}});
  EXPECT_EQ(std::get<annot::TextMarkup>(strike.get_if<EditOperation::AddComment>()->comment.kind).style, 2);
  // Redaction marks take their look from their own settings type and not from the comment tools'
  // list: a red colour with a black interior. The single empty quad is there only to give the mark
  // an area.
  const EditOperation mark = redaction_mark_operation(RedactionToolSettings{}, 1, {{}}, "A");
  const auto& redaction = mark.get_if<EditOperation::AddComment>()->comment;
  EXPECT_EQ(redaction.color, (annot::RgbColor{0.89, 0.13, 0.13}));
  EXPECT_EQ(redaction.interior_color, (annot::RgbColor{0, 0, 0}));
  EXPECT_TRUE(std::holds_alternative<annot::RedactionMark>(redaction.kind));
}

// No settings are passed to default_comment_operation, so the look depends on the kind alone, and
// for text markup and stamps also on the number inside it.
TEST(CommentToolLogic, CommentsWithoutASavedStyleTakeTheLookOfTheirKind) {
  using Rgb = annot::RgbColor;
  const Rgb red{0.89, 0.13, 0.13};
  const Rgb black{0, 0, 0};
  struct Case {
    annot::NewCommentKind kind;
    // A width of 0 is a real expected value here, for typewriter text, placed signatures and point
    // stamps; it does not mean that the width is unset.
    Rgb colour;
    double width;
    // An empty value means that the new comment must have no interior colour at all. Of the kinds
    // listed, the redaction mark alone has one.
    std::optional<Rgb> fill;
  };
  // The four text markup rows differ only in their style number, 0 to 3, and each has its own
  // colour. The stamp rows pick one number per colour, plus 40, which lies past the list and must
  // still give a usable colour, the same one as number 21.
  const Case cases[] = {
      {annot::StickyNote{}, {1, 0.82, 0}, 1, std::nullopt},
      {annot::TextMarkup{0, {}}, {1, 0.94, 0}, 1, std::nullopt},
      {annot::TextMarkup{1, {}}, {0, 0.47, 0.84}, 1, std::nullopt},
      {annot::TextMarkup{2, {}}, red, 1, std::nullopt},
      {annot::TextMarkup{3, {}}, {0.18, 0.62, 0.36}, 1, std::nullopt},
      {annot::Oval{}, red, 2, std::nullopt},
      {annot::ConnectedLines{}, red, 2, std::nullopt},
      {annot::Drawing{}, {0, 0.4, 0.87}, 2, std::nullopt},
      {annot::Typewriter{}, black, 0, std::nullopt},
      {annot::PlacedSignature{}, black, 0, std::nullopt},
      {annot::PointStamp{}, black, 0, std::nullopt},
      {annot::Mark{}, black, 1.5, std::nullopt},
      {annot::InkSignature{}, black, 1.5, std::nullopt},
      {annot::Stamp{0, {}, {}, std::nullopt}, {0.13, 0.55, 0.13}, 2, std::nullopt},   // Approved
      {annot::Stamp{14, {}, {}, std::nullopt}, {0.8, 0.1, 0.1}, 2, std::nullopt},     // Rejected
      {annot::Stamp{15, {}, {}, std::nullopt}, {0.85, 0.35, 0.05}, 2, std::nullopt},  // Sign here
      {annot::Stamp{21, {}, {}, std::nullopt}, {0.1, 0.3, 0.7}, 2, std::nullopt},     // Revised
      {annot::Stamp{40, {}, {}, std::nullopt}, {0.1, 0.3, 0.7}, 2, std::nullopt},     // past the list
      {annot::RedactionMark{}, red, 1, black},
      {annot::Callout{}, black, 1, std::nullopt},
      {annot::InsertedText{}, {0, 0.47, 0.84}, 1, std::nullopt},
      {annot::FileAttachment{}, {0, 0.47, 0.84}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.index());
    const EditOperation op = default_comment_operation(3, c.kind, "said", "Ann");
    const auto& added = op.get_if<EditOperation::AddComment>()->comment;
    EXPECT_EQ(added.color, c.colour);
    EXPECT_EQ(added.width, c.width);
    EXPECT_EQ(added.interior_color, c.fill);
    EXPECT_EQ(added.opacity, 1);
    EXPECT_EQ(added.contents, "said");
    EXPECT_EQ(added.author, "Ann");
    EXPECT_EQ(added.page, 3u);
    // Only the alternative is compared, so this shows that the kind was kept, not that its
    // contents were.
    EXPECT_EQ(added.kind.index(), c.kind.index());
  }
}

// Builds a summary with just the fields the tests vary. The rest stay at their defaults, which
// puts the comment on page 0, unlocked and not a reply; a test that needs something else sets it
// afterwards.
render::CommentSummary comment(std::string subtype, std::uint64_t index, render::Rect4 rect) {
  render::CommentSummary c;
  c.subtype = std::move(subtype);
  c.annot_index = index;
  c.rect = rect;
  return c;
}

// The eraser turns one stroke into a batch with one EraseInk for each drawing it reaches, sorted
// by annotation index. Locked drawings, replies, other kinds and other pages are passed over even
// when the stroke crosses them.
TEST(CommentToolLogic, TheEraserTakesTheInkItTouchesInIndexOrder) {
  std::vector<render::CommentSummary> comments = {
      comment("Ink", 7, {100, 100, 120, 120}),  // touched
      comment("Ink", 2, {0, 0, 20, 20}),        // touched
      comment("Ink", 5, {0, 0, 20, 20}),        // locked
      comment("Ink", 6, {0, 0, 20, 20}),        // a reply
      comment("Highlight", 8, {0, 0, 20, 20}),  // not a drawing
      comment("Ink", 9, {200, 200, 220, 220}),  // far away
      comment("Ink", 3, {0, 0, 20, 20}),        // another page
  };
  // These are positions in the vector, not annotation indices: position 2 holds index 5, position
  // 3 holds index 6 and position 6 holds index 3.
  comments[2].locked = true;
  comments[3].in_reply_to = "x";
  comments[6].page_index = 1;
  // The first point lies inside the drawings at [0 0 20 20]. The last lies 3 units from the corner
  // (100, 100) on both axes, which is just the radius at zoom 2. The straight distance is about
  // 4.24, so reach is measured on each axis separately and the limit itself counts as touched.
  const std::vector<annot::Point> stroke = {{10, 10}, {60, 60}, {97, 97}};
  const auto op = eraser_operation(0, comments, stroke, 2);
  ASSERT_TRUE(op);
  const auto* batch = op->get_if<EditOperation::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->label, "Erase");
  ASSERT_EQ(batch->operations.size(), 2u);
  // Index 2 comes first although index 7 stands before it in the list.
  EXPECT_EQ(batch->operations[0].get_if<EditOperation::EraseInk>()->index, 2u);
  EXPECT_EQ(batch->operations[1].get_if<EditOperation::EraseInk>()->index, 7u);
  EXPECT_EQ(batch->operations[0].get_if<EditOperation::EraseInk>()->radius, 3) << "6 points at 200 %";
  // The operation carries the whole stroke, not just the points near its own drawing.
  EXPECT_EQ(batch->operations[0].get_if<EditOperation::EraseInk>()->points.size(), 3u);
  // The radius shrinks with the zoom down to one point; 3.5 units away is then out of reach.
  struct Zoom {
    double zoom;
    double radius;
  };
  // The radius is 6 divided by the zoom: 6 / 4 = 1.5 and 6 / 6 = 1. At zoom 12 the result, 0.5, is
  // raised to the lower limit of 1.
  for (const Zoom z : {Zoom{4, 1.5}, Zoom{6, 1}, Zoom{12, 1}}) {
    const auto near = eraser_operation(0, comments, std::vector<annot::Point>{{0, 0}, {96.5, 96.5}}, z.zoom);
    ASSERT_TRUE(near);
    // The point (0, 0) keeps the drawing with index 2 in the batch at each of these zooms, so
    // there is an operation whose radius can be read.
    EXPECT_EQ(near->get_if<EditOperation::Batch>()->operations[0].get_if<EditOperation::EraseInk>()->radius, z.radius);
  }
  const auto edge = eraser_operation(0, comments, std::vector<annot::Point>{{99, 99}}, 12);
  ASSERT_TRUE(edge) << "one unit from the drawing at 12 points per unit";
  // A single drawing still comes wrapped in a batch, so callers meet one form only.
  EXPECT_EQ(edge->get_if<EditOperation::Batch>()->operations.size(), 1u);
  // At 1.5 units away on both axes the drawing is beyond the radius of 1. When nothing is reached
  // the result is empty and not a batch without operations, so a stray stroke makes no edit.
  EXPECT_FALSE(eraser_operation(0, comments, std::vector<annot::Point>{{98.5, 98.5}}, 12));
  EXPECT_FALSE(eraser_operation(0, comments, std::vector<annot::Point>{{150, 150}}, 1));
  EXPECT_FALSE(eraser_operation(0, {}, stroke, 1));
}

TEST(CommentToolLogic, TheBarChangesOneToolsOneFieldWithinItsRange) {
  CommentToolSettings settings;
  set_tool_colour(settings, CommentTool::Highlight, {0, 0, 1});
  EXPECT_EQ(settings.style_for(CommentTool::Highlight).colour, (annot::RgbColor{0, 0, 1}));
  EXPECT_EQ(settings.style_for(CommentTool::Highlight).opacity, 1);
  EXPECT_EQ(settings.style_for(CommentTool::Underline).colour, (annot::RgbColor{0.0, 0.47, 0.84}));
  struct Case {
    // The same number goes to both setters, so one row tests two ranges.
    double given;
    double opacity;
    double thickness;
  };
  // Opacity is held between 0.1 and 1, thickness between 0.5 and 12. So 0.05 gives 0.1 and 0.5,
  // and 40 gives 1 and 12. NaN must not reach the style, as a plain clamp would let it: the result
  // is opacity 1 and thickness 2.
  const Case cases[] = {{0.333, 0.333, 0.5}, {0.05, 0.1, 0.5}, {40, 1, 12}, {NAN, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // New settings for each row, so that no row starts from the values the one before it left.
    CommentToolSettings fresh;
    set_tool_opacity(fresh, CommentTool::Draw, c.given);
    set_tool_line_thickness(fresh, CommentTool::Draw, c.given);
    EXPECT_DOUBLE_EQ(fresh.style_for(CommentTool::Draw).opacity, c.opacity);
    EXPECT_DOUBLE_EQ(fresh.style_for(CommentTool::Draw).line_thickness, c.thickness);
  }
  EXPECT_TRUE(tool_has_line_thickness(CommentTool::Eraser));
  EXPECT_TRUE(tool_has_line_thickness(CommentTool::Cloud));
  EXPECT_FALSE(tool_has_line_thickness(CommentTool::TextBox));
  EXPECT_FALSE(tool_has_line_thickness(CommentTool::Callout));
  // A comment's look becomes its tool's default: colour and width where it has them, opacity always.
  CommentToolSettings taken;
  // An empty colour or width means "leave the tool's value alone". Here the width is empty and
  // stays at 2; in the next call the colour is empty and stays green, while the opacity goes from
  // 0.4 back to 1.
  take_comment_style(taken, CommentTool::Oval, annot::RgbColor{0, 1, 0}, std::nullopt, 0.4);
  EXPECT_EQ(taken.style_for(CommentTool::Oval), (CommentStyle{std::nullopt, {0, 1, 0}, 0.4, 2}));
  take_comment_style(taken, CommentTool::Oval, std::nullopt, 5, 1);
  EXPECT_EQ(taken.style_for(CommentTool::Oval), (CommentStyle{std::nullopt, {0, 1, 0}, 1, 5}));
  taken.comment_tool_styles.clear();
  take_comment_style(taken, CommentTool::Oval, annot::RgbColor{0, 1, 0}, 5, 0.4);
  EXPECT_TRUE(taken.comment_tool_styles.empty()) << "no entry is added";
  EXPECT_EQ(comment_tool_style_name(CommentTool::Squiggly), "Squiggly underline");
  EXPECT_EQ(comment_tool_style_name(CommentTool::AttachFile), "Attach file");
  EXPECT_EQ(NAMED_COLOURS.size(), 10u);
  EXPECT_EQ(NAMED_COLOURS.front().name, "Yellow");
}

// Two separate questions are asked of one comment: which tool could take over its look, and
// whether it is resized by dragging its box. Neither answer follows from the other: a sticky note
// has a tool but no box handles, and a stamp has box handles but no tool.
TEST(CommentToolLogic, CommentsMapToTheToolsWhoseStyleTheyCanBecome) {
  struct Case {
    const char* subtype;
    // The intent can change both answers for the same subtype: plain FreeText is a text box that
    // resizes, a callout has its own tool and does not resize, and typewriter text resizes but has
    // no tool.
    std::optional<std::string> intent;
    std::optional<CommentTool> tool;
    bool resizes_by_box;
  };
  const Case cases[] = {
      {"Text", std::nullopt, CommentTool::StickyNote, false},
      {"FreeText", std::nullopt, CommentTool::TextBox, true},
      {"FreeText", "FreeTextCallout", CommentTool::Callout, false},
      {"FreeText", "FreeTextTypeWriter", std::nullopt, true},
      {"Line", std::nullopt, CommentTool::Line, false},
      {"Ink", std::nullopt, CommentTool::Draw, false},
      {"Square", std::nullopt, CommentTool::Rectangle, true},
      {"Circle", std::nullopt, CommentTool::Oval, true},
      {"Polygon", "PolygonCloud", CommentTool::Cloud, false},
      {"Polygon", std::nullopt, CommentTool::Polygon, false},
      {"PolyLine", std::nullopt, CommentTool::ConnectedLines, false},
      {"Caret", std::nullopt, CommentTool::InsertText, false},
      {"StrikeOut", std::nullopt, CommentTool::Strikethrough, false},
      {"FileAttachment", std::nullopt, CommentTool::AttachFile, false},
      {"Stamp", std::nullopt, std::nullopt, true},
      {"Redact", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subtype) + " " + c.intent.value_or(""));
    // The index and the empty rectangle play no part; the subtype and the intent decide.
    render::CommentSummary s = comment(c.subtype, 0, {});
    s.intent = c.intent;
    EXPECT_EQ(comment_tool_for(s), c.tool);
    EXPECT_EQ(annotation_resizes_by_box(s), c.resizes_by_box);
  }
}

TEST(CommentToolLogic, TypedTextGetsABoxSizedForItsLines) {
  // Even empty text gets a box one line high and at least 40 wide. The height is lines x font size
  // x 1.2 + 6, here 12 x 1.2 + 6 = 20.4.
  const engine::PdfRect empty = free_text_box_rect({10, 100}, "", 12);
  EXPECT_DOUBLE_EQ(empty.x1 - empty.x0, 40);
  EXPECT_DOUBLE_EQ(empty.y1 - empty.y0, 20.4);
  EXPECT_DOUBLE_EQ(empty.x0, 10);
  EXPECT_DOUBLE_EQ(empty.y1, 100) << "the point is the top-left corner";
  // There is no space in this line, so staying within the greatest width of 300 means breaking
  // inside the word.
  const std::string long_line(200, 'W');
  const engine::PdfRect wide = free_text_box_rect({0, 0}, long_line, 12);
  EXPECT_DOUBLE_EQ(wide.x1 - wide.x0, 300);
  // One line would be 20.4 high and two would be 34.8, so a height above 28.8 proves that there
  // are at least two.
  EXPECT_GT(wide.y1 - wide.y0, 12 * 1.2 * 2) << "it wraps";
  const engine::PdfRect two = free_text_box_rect({0, 0}, "ab\r\ncd", 10);
  // The pair \r\n counts as one line break: two lines give 30, while three would give 42.
  EXPECT_DOUBLE_EQ(two.y1 - two.y0, 10 * 2 * 1.2 + 6);

  const engine::PdfRect box{100, 0, 200, 40};
  // The knee lies at half the box's height, y = 20. Its x is midway between the tip and the nearer
  // side: (40 + 100) / 2 = 70, and (260 + 200) / 2 = 230 on the right. A tip whose x falls within
  // the box uses the box's centre instead: (120 + 150) / 2 = 135.
  EXPECT_EQ(callout_knee(box, {40, 90}), (annot::Point{70, 20}));
  EXPECT_EQ(callout_knee(box, {260, 90}), (annot::Point{230, 20}));
  EXPECT_EQ(callout_knee(box, {120, 90}), (annot::Point{135, 20}));
}

TEST(CommentToolLogic, APostedComposerMakesItsCommentFromTheTrimmedText) {
  CommentToolsState state;
  CommentComposer note;
  note.kind = ComposerKind::StickyNote;
  note.text = "  keep the front  \n";
  note.page = 2;
  note.point = {30, 40};
  const auto posted = composer_operation(note, state, "Ann");
  ASSERT_TRUE(posted);
  const auto& added = posted->get_if<EditOperation::AddComment>()->comment;
  // Only the end of the text is trimmed: the two leading spaces stay, and the trailing spaces and
  // the line break go.
  EXPECT_EQ(added.contents, "  keep the front");
  EXPECT_EQ(std::get<annot::StickyNote>(added.kind).position, (annot::Point{30, 40}));
  EXPECT_EQ(added.color, (annot::RgbColor{1.0, 0.82, 0.0}));

  // The later composers are copies of this note, so they share its page, point and text unless a
  // line below changes them.
  CommentComposer caret = note;
  caret.kind = ComposerKind::InsertedText;
  caret.point = {100, 200};
  const auto inserted = composer_operation(caret, state, "Ann");
  const auto& kind = std::get<annot::InsertedText>(inserted->get_if<EditOperation::AddComment>()->comment.kind);
  // The caret's box hangs under the given point and is centred on it: 4 units to either side of x
  // = 100, and 8 units down from y = 200.
  EXPECT_EQ(kind.corner1, (annot::Point{96, 192}));
  EXPECT_EQ(kind.corner2, (annot::Point{104, 200}));

  // A replacement needs the selection it replaces, and takes it.
  CommentComposer replacement = note;
  replacement.kind = ComposerKind::ReplacementText;
  // Without a stored selection nothing is made, even though the composer has text.
  EXPECT_FALSE(composer_operation(replacement, state, "Ann"));
  state.replace_selection = std::vector<annot::Quad>{{0, 10, 5, 10, 0, 0, 5, 0}};
  const auto replaced = composer_operation(replacement, state, "Ann");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->get_if<EditOperation::ReplaceTextComment>()->spec.quads.size(), 1u);
  // Posting uses the selection up, which is why the state is passed as something that can change.
  // A second post needs a new selection, so it is set again below.
  EXPECT_FALSE(state.replace_selection);
  // The struck-out text takes the replace tool's saved look, the caret the insert tool's.
  state.comment_tool_settings.comment_tool_styles = {
      {CommentTool::ReplaceText, CommentStyle{std::nullopt, {0, 1, 0}, 0.5, 3}},
      {CommentTool::InsertText, CommentStyle{std::nullopt, {0, 0, 1}, 0.8, 2}},
  };
  state.replace_selection = std::vector<annot::Quad>{{0, 10, 5, 10, 0, 0, 5, 0}};
  const auto styled = composer_operation(replacement, state, "Ann");
  ASSERT_TRUE(styled);
  const engine::ReplaceTextSpec& spec = styled->get_if<EditOperation::ReplaceTextComment>()->spec;
  EXPECT_EQ(spec.strike_style.color, (annot::RgbColor{0, 1, 0}));
  EXPECT_EQ(spec.strike_style.opacity, 0.5);
  EXPECT_EQ(spec.strike_style.width, 3);
  EXPECT_EQ(spec.caret_style.color, (annot::RgbColor{0, 0, 1}));
  EXPECT_EQ(spec.caret_style.opacity, 0.8);
  EXPECT_EQ(spec.caret_style.width, 2);
  // The defaults are put back because the composers below share this state, and the list above
  // held entries for two tools only.
  state.comment_tool_settings = CommentToolSettings{};

  CommentComposer edit = note;
  edit.kind = ComposerKind::EditComment;
  edit.index = 5;
  // Text of nothing but spaces is accepted for an edit and becomes an empty string, so a comment's
  // words can be removed this way.
  edit.text = "   ";
  const auto edited = composer_operation(edit, state, "Ann");
  EXPECT_EQ(edited->get_if<EditOperation::EditComment>()->text, "");
  EXPECT_EQ(edited->get_if<EditOperation::EditComment>()->index, 5u);

  CommentComposer callout = note;
  callout.kind = ComposerKind::Callout;
  callout.text = "x";
  // A callout has two places: point is where its text box goes, tip is where the arrow ends.
  callout.tip = {0, 0};
  const auto call = composer_operation(callout, state, "Ann");
  const auto& c = std::get<annot::Callout>(call->get_if<EditOperation::AddComment>()->comment.kind);
  EXPECT_EQ(c.ending, annot::LineEnding::OpenArrow);
  EXPECT_EQ(c.font_size, 10);
  EXPECT_EQ(c.tip, (annot::Point{0, 0}));
  EXPECT_EQ(c.corner1.x, 30) << "the box hangs from the point";
}

TEST(CommentDragGeometry, HandlesMoveTheirSidesAndKeepTheRatioWhenAsked) {
  const ViewRect box{100, 100, 200, 150};
  struct Case {
    const char* name;
    // One sign for each axis: -1 is the left or top side, 1 the right or bottom, and 0 means that
    // the axis is not dragged. A corner has two non-zero signs, an edge's middle has one.
    ResizeHandle sides;
    float dx, dy;
    // Width divided by height. The value 2.0 used below is the box's own ratio, 100 / 50.
    std::optional<float> aspect;
    ViewRect want;
  };
  // The ratio applies to corners only. For the drag by (20, 40), the sides alone would give 120 x
  // 90; the height asks for a width of 180, which is more than 120, so the box becomes 180 x 90. A
  // side dragged past its opposite is put back in order: a left edge at 100 + 500 = 600 with the
  // right at 200 gives 200 to 600. The tiny box ends 8 x 4, with no side under 4 and the ratio
  // still 2.
  const Case cases[] = {
      {"right middle changes the width", {1, 0}, 30, 20, std::nullopt, {100, 100, 230, 150}},
      {"right middle of a kept-ratio box moves only its edge", {1, 0}, 30, 20, 2.0F, {100, 100, 230, 150}},
      {"top middle of a kept-ratio box moves only its edge", {0, -1}, 7, -10, 2.0F, {100, 90, 200, 150}},
      {"a kept-ratio edge dragged past the other one", {-1, 0}, 500, 0, 2.0F, {200, 100, 600, 150}},
      {"top left moves two sides", {-1, -1}, 10, 5, std::nullopt, {110, 105, 200, 150}},
      {"past the opposite edge", {-1, -1}, 150, 100, std::nullopt, {200, 150, 250, 200}},
      {"a corner keeps the ratio, the larger change wins", {1, 1}, 20, 40, 2.0F, {100, 100, 280, 190}},
      {"a tiny kept-ratio box is at least 4 wide", {1, 1}, -500, -500, 2.0F, {100, 100, 108, 104}},
      {"a ratio that is no number moves the sides", {1, 1}, 10, 10, NAN, {100, 100, 210, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resized_box(box, c.sides, c.dx, c.dy, c.aspect), c.want);
  }
  // Handles are hit on the box's own corners and edge midpoints (they are painted 2 points
  // further out), within 7 points.
  EXPECT_EQ(comment_handle_hit(box, 203, 125), (ResizeHandle{1, 0}));
  // A point outside the box still hits if it is near enough: this one is 3 points off the corner
  // on both axes.
  EXPECT_EQ(comment_handle_hit(box, 97, 97), (ResizeHandle{-1, -1}));
  EXPECT_EQ(comment_handle_hit(box, 150, 155), (ResizeHandle{0, 1}));
  // The middle of the box is far from all the handles, which leaves it free for other gestures
  // such as moving.
  EXPECT_EQ(comment_handle_hit(box, 150, 125), std::nullopt);
  EXPECT_EQ(comment_handle_hit(box, 208, 125), std::nullopt);
  // Exactly 7 points away still hits; a hair further does not.
  EXPECT_EQ(comment_handle_hit(box, 207, 125), (ResizeHandle{1, 0}));
  EXPECT_EQ(comment_handle_hit(box, 207.01F, 125), std::nullopt);
  EXPECT_EQ(comment_handle_hit(box, 150, 92.99F), std::nullopt);
  // On a tiny box the top edge's middle lies within reach of the top-left corner, which comes
  // first in the handle order.
  EXPECT_EQ(comment_handle_hit(ViewRect{100, 100, 106, 104}, 103, 98), (ResizeHandle{-1, -1}));
  CommentDrag move{CommentDrag::Mode::Moving, 0, 0, {10, 10}, {}, std::nullopt};
  // The drag began at (10, 10) and the pointer is now at (15, 0), so the whole box shifts by (5,
  // -10) and keeps its size.
  EXPECT_EQ(comment_box_now(box, move, 15, 0), (ViewRect{105, 90, 205, 140}));
  EXPECT_EQ(resize_cursor({0, 1}), ImGuiMouseCursor_ResizeNS);
  EXPECT_EQ(resize_cursor({-1, 0}), ImGuiMouseCursor_ResizeEW);
  // View coordinates grow downwards, so (1, 1) is the bottom right corner, which lies on the
  // diagonal from north-west to south-east; (1, -1) is the top right and takes the other diagonal.
  EXPECT_EQ(resize_cursor({1, 1}), ImGuiMouseCursor_ResizeNWSE);
  EXPECT_EQ(resize_cursor({1, -1}), ImGuiMouseCursor_ResizeNESW);
}

TEST(CommentPageGeometry, SelectionsBecomeQuadsAndCommentsGiveTips) {
  // "ab" on one line and "c" on the next of a 100 x 100 page (display space from the top).
  auto text = std::make_shared<render::PageText>();
  // Each character has its box as left, top, right, bottom, and line_ids below says which line it
  // is on. The lists run in parallel, so they must have the same length.
  text->chars = {{"a", 10, 10, 20, 20}, {"b", 20, 10, 30, 20}, {"c", 10, 30, 20, 40}};
  text->line_ids = {0, 0, 1};
  text->space_before = {false, false, false};
  PageViewState view;
  view.page_texts[0] = text;
  render::PageInfo info;
  info.page_box = {0, 0, 100, 100};
  info.width = 100;
  info.height = 100;
  EXPECT_TRUE(page_selection_quads(view, info).empty());
  // The selection takes in characters 0 to 2 with both ends included; without the "c" there would
  // be no second quad.
  view.text_selection = TextSelection{0, 2, 0};
  const auto quads = page_selection_quads(view, info);
  // One quad for each line and not for each character: "a" and "b" are joined into one.
  ASSERT_EQ(quads.size(), 2u);
  // The corners run top left, top right, bottom left, bottom right. The page box starts at 0 and
  // is not scaled, so only y turns over: display 10 to 20 becomes 100 - 10 = 90 and 100 - 20 = 80.
  const annot::Quad first_line{10, 90, 30, 90, 10, 80, 30, 80};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(quads[0][i], first_line[i], 1e-4) << i;
  // The anchor is the top right corner of the last quad. The "c" spans x 10 to 20 and display y 30
  // to 40, so that corner is (20, 70) on the page.
  EXPECT_NEAR(replacement_anchor(quads).x, 20, 1e-4);
  EXPECT_NEAR(replacement_anchor(quads).y, 70, 1e-4);
  // With no quads there is no last one to read, and the origin is returned.
  EXPECT_EQ(replacement_anchor({}), (annot::Point{0, 0}));

  render::CommentSummary c = comment("Square", 3, {});
  // Missing contents and empty contents are treated alike: with no author either, the tip falls
  // back to the subtype, so it is not blank.
  EXPECT_EQ(comment_tip_text(c), "Square");
  c.contents = "";
  EXPECT_EQ(comment_tip_text(c), "Square");
  c.author = "Ann";
  c.contents = "Look here";
  EXPECT_EQ(comment_tip_text(c), "Ann\nLook here");
  const std::vector<render::CommentSummary> list = {c, comment("Popup", 4, {}), comment("Text", 5, {})};
  // The result points into the list that was passed, so it is valid only as long as that list
  // lives and is not changed.
  EXPECT_EQ(find_comment(list, 0, 3), &list[0]);
  EXPECT_EQ(find_comment(list, 0, 4), nullptr) << "pop-ups are not comments of their own";
  // Index 5 does exist, but on page 0; the page and the index must both match.
  EXPECT_EQ(find_comment(list, 1, 5), nullptr);
}

TEST(CommentPageGeometry, OnlyACommentResizedByItsBoxOffersHandlesWhereResizingIsOffered) {
  // A 100 x 100 page shown 200 x 200: the square [10 10 60 60] is the view box [20 80 120 180].
  std::vector<render::PageInfo> pages(1);
  pages[0].page_box = {0, 0, 100, 100};
  pages[0].width = 100;
  pages[0].height = 100;
  const PagePlacement placement{{0, 0, 200, 200}, {100, 100}, 0};
  const PageDrawContext page{0, placement, pages, true};
  const render::CommentSummary square = comment("Square", 0, {10, 10, 60, 60});
  // The page's y axis points up and the view's down, so the view's top left corner is the square's
  // corner (10, 60).
  EXPECT_EQ(resize_handle_at(&square, page, {20, 80}), (ResizeHandle{-1, -1}));
  // The right edge is at x = 120 and its middle at y = (80 + 180) / 2 = 130, so this point is 5
  // away and within reach.
  EXPECT_EQ(resize_handle_at(&square, page, {125, 130}), (ResizeHandle{1, 0}));
  EXPECT_EQ(resize_handle_at(&square, page, {70, 130}), std::nullopt);
  // A null comment, as when none is selected, is accepted and has no handles.
  EXPECT_EQ(resize_handle_at(nullptr, page, {20, 80}), std::nullopt);
  // The same point that hit above gives nothing once the context's last value, which says whether
  // resizing is offered, is false.
  EXPECT_EQ(resize_handle_at(&square, PageDrawContext{0, placement, pages, false}, {20, 80}), std::nullopt);
  // These kinds are tried at the corner where the square did hit, so the refusal comes from the
  // kind and not from the position.
  for (const char* kind : {"Ink", "Line"}) {
    const render::CommentSummary drawn = comment(kind, 0, {10, 10, 60, 60});
    EXPECT_EQ(resize_handle_at(&drawn, page, {20, 80}), std::nullopt) << kind;
  }
}

}  // namespace
}  // namespace quirelet::gui
