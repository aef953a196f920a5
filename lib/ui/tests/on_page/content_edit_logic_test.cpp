// Editing page content without a window: which box part or image corner the pointer is on, the
// rectangle a drag shows, the change a paragraph drag makes, the stand-in font of a paragraph
// and the edit a closed paragraph editor makes.
#include "on_page/content_edit_logic.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quirelet::gui {
namespace {

TEST(ContentEditLogic, ParagraphBoxesAreHitByEdgeZonesThenByBodyAndTheLaterWins) {
  // Box 0 is 8 points wide, box 1 is wide, box 2 overlaps box 1's right part.
  const std::vector<ViewRect> boxes{{0, 0, 8, 10}, {100, 0, 300, 40}, {250, 20, 400, 60}};
  struct Case {
    float x, y;
    bool edges;
    std::optional<ParagraphHit> hit;
  };
  const Case cases[] = {
      {4, 5, true, ParagraphHit{BoxHit::Body, 0}},         // 4 from each edge: zones reach 2 inside
      {1.5F, 5, true, ParagraphHit{BoxHit::LeftEdge, 0}},  // inside the 2-point zone
      {-5, 5, true, ParagraphHit{BoxHit::LeftEdge, 0}},    // 5 outside, within the band
      {-7, 5, true, std::nullopt},                         // beyond 6 outside
      {-5, 5, false, std::nullopt},                        // no edges: only the body counts
      {1.5F, 5, false, ParagraphHit{BoxHit::Body, 0}},
      {104, -5, true, ParagraphHit{BoxHit::LeftEdge, 1}},  // above the box but inside the band
      {104, -7, true, std::nullopt},
      {295, 10, true, ParagraphHit{BoxHit::RightEdge, 1}},
      {150, 20, true, ParagraphHit{BoxHit::Body, 1}},
      {280, 30, true, ParagraphHit{BoxHit::Body, 2}},    // overlap: the later box
      {7, 5, true, ParagraphHit{BoxHit::RightEdge, 0}},  // both zones would not hold: right only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " edges " << c.edges);
    EXPECT_EQ(hit_test_boxes(boxes, c.x, c.y, c.edges), c.hit);
  }
  // A box with no width: at its edge both zones hold the point and the left one is taken; a
  // point outside on the right is nearer the right edge.
  const std::vector<ViewRect> thin{{5, 0, 5, 10}};
  EXPECT_EQ(hit_test_boxes(thin, 5, 5, true), (ParagraphHit{BoxHit::LeftEdge, 0}));
  EXPECT_EQ(hit_test_boxes(thin, 9, 5, true), (ParagraphHit{BoxHit::RightEdge, 0}));
}

TEST(ContentEditLogic, ImagesAreHitFromTheTopAndGrabbedByTheirCorners) {
  const std::vector<ViewRect> images{{0, 0, 100, 100}, {50, 50, 150, 150}};
  EXPECT_EQ(image_hit_test(images, 75, 75), 1u);
  EXPECT_EQ(image_hit_test(images, 25, 25), 0u);
  EXPECT_EQ(image_hit_test(images, 150, 150), 1u);  // edges included
  EXPECT_EQ(image_hit_test(images, 151, 75), std::nullopt);
  const ViewRect r{10, 20, 110, 70};
  struct Case {
    float x, y;
    std::optional<std::size_t> corner;
    std::array<float, 2> anchor;
  };
  const Case cases[] = {
      {12, 22, 0, {110, 70}}, {108, 21, 1, {10, 70}},     {11, 69, 2, {110, 20}},
      {115, 74, 3, {10, 20}}, {60, 45, std::nullopt, {}}, {10, 28.5F, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    const auto grab = image_corner_hit(r, c.x, c.y);
    ASSERT_EQ(grab.has_value(), c.corner.has_value());
    if (!grab) continue;
    EXPECT_EQ(grab->corner, *c.corner);
    EXPECT_EQ(grab->anchor, c.anchor);
  }
}

TEST(ContentEditLogic, ResizingKeepsProportionsFlipsAcrossTheAnchorAndStopsAtFivePercent) {
  const ViewRect r{0, 0, 200, 100};
  struct Case {
    std::array<float, 2> anchor, pointer;
    ViewRect expected;
  };
  const Case cases[] = {
      {{0, 0}, {400, 100}, {0, 0, 400, 200}},    // the larger ratio (2) wins
      {{0, 0}, {100, 10}, {0, 0, 100, 50}},      // mostly sideways still scales both
      {{200, 100}, {0, 0}, {0, 0, 200, 100}},    // dragged from the top-left corner
      {{0, 0}, {-100, -50}, {-100, -50, 0, 0}},  // across the anchor: the other side
      {{0, 0}, {1, 1}, {0, 0, 10, 5}},           // never under 0.05
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pointer[0] << "," << c.pointer[1]);
    EXPECT_EQ(image_resize_preview(r, c.anchor, c.pointer), c.expected);
  }
}

TEST(ContentEditLogic, ParagraphDragsMoveOrResizeAndGripsStopShortOfTheOtherEdge) {
  const ViewRect box{100, 100, 200, 130};
  EXPECT_EQ(paragraph_drag_preview(box, BoxHit::Body, 10, -5), (ViewRect{110, 95, 210, 125}));
  EXPECT_EQ(paragraph_drag_preview(box, BoxHit::LeftEdge, -20, 30), (ViewRect{80, 100, 200, 130}));
  EXPECT_EQ(paragraph_drag_preview(box, BoxHit::LeftEdge, 500, 0), (ViewRect{188, 100, 200, 130}));
  EXPECT_EQ(paragraph_drag_preview(box, BoxHit::RightEdge, -500, 0), (ViewRect{100, 100, 112, 130}));

  const std::array<double, 4> before{100, 600, 300, 640};
  // A drag that ends where it began changes nothing.
  EXPECT_EQ(paragraph_drag_changes(BoxHit::Body, before, before, 195), std::nullopt);
  const auto moved = paragraph_drag_changes(BoxHit::Body, before, {110, 580, 310, 620}, 195);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->move_by, (std::pair{10.0, -20.0}));
  EXPECT_EQ(moved->width, std::nullopt);
  // The right grip: a new width and no offset.
  const auto wider = paragraph_drag_changes(BoxHit::RightEdge, before, {100, 600, 350, 640}, 195);
  ASSERT_TRUE(wider.has_value());
  EXPECT_EQ(wider->move_by, std::nullopt);
  EXPECT_EQ(wider->width, 245.0);
  // The left grip moves the left edge: an offset along x and the width that is left.
  const auto narrower = paragraph_drag_changes(BoxHit::LeftEdge, before, {150, 600, 300, 640}, 195);
  ASSERT_TRUE(narrower.has_value());
  EXPECT_EQ(narrower->move_by, (std::pair{50.0, 0.0}));
  EXPECT_EQ(narrower->width, 145.0);
}

TEST(ContentEditLogic, StandardFacesStandInForParagraphFonts) {
  struct Case {
    const char* name;
    double size;
    StandardFamily family;
    bool bold, italic;
    double rounded;
  };
  const Case cases[] = {
      {"ABCDEF+Courier-Bold", 10, StandardFamily::Courier, true, false, 10},
      {"Helvetica-Oblique", 11.96, StandardFamily::Helvetica, false, true, 12.0},
      {"DejaVuSansMono", 10.25, StandardFamily::Courier, false, false, 10.3},
      {"Times New Roman", 9, StandardFamily::Times, false, false, 9},
      {"Arial-BoldItalicMT", 9, StandardFamily::Helvetica, true, true, 9},
      {"SourceSerif-Semibold", 9, StandardFamily::Times, true, false, 9},
      {"Optima", 9, StandardFamily::Helvetica, false, false, 9},
      {"NotoSans-Regular", 9, StandardFamily::Helvetica, false, false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit::TextParagraph p;
    p.font_name = c.name;
    p.size = c.size;
    p.color = {0.1, 0.2, 0.3};
    const TextFormat f = text_format_from_paragraph(p);
    EXPECT_EQ(f.family, c.family);
    EXPECT_EQ(f.bold, c.bold);
    EXPECT_EQ(f.italic, c.italic);
    EXPECT_DOUBLE_EQ(f.size, c.rounded);
    EXPECT_EQ(f.color, p.color);
  }
  edit::TextParagraph flagged;
  flagged.font_name = "F1";
  flagged.bold = true;
  flagged.italic = true;
  EXPECT_TRUE(text_format_from_paragraph(flagged).bold);
  EXPECT_TRUE(text_format_from_paragraph(flagged).italic);
}

TEST(ContentEditLogic, ListCopiesCarryEveryFieldAndLeaveTheKeptListAlone) {
  std::vector<edit::TextParagraph> paragraphs(2);
  paragraphs[1].text = "Second paragraph";
  paragraphs[1].font_name = "Times-Italic";
  paragraphs[1].line_indices = {3, 4, 5};
  paragraphs[1].bbox = {1, 2, 3, 4};
  paragraphs[1].size = 9.5;
  paragraphs[1].italic = true;
  std::vector<edit::TextParagraph> copy = clone_paragraph_list(paragraphs);
  ASSERT_EQ(copy.size(), 2U);
  EXPECT_EQ(copy[1].text, "Second paragraph");
  EXPECT_EQ(copy[1].font_name, "Times-Italic");
  EXPECT_EQ(copy[1].line_indices, (std::vector<std::size_t>{3, 4, 5}));
  EXPECT_EQ(copy[1].bbox, paragraphs[1].bbox);
  EXPECT_TRUE(copy[1].italic);
  copy[1].text.clear();
  copy[1].line_indices.push_back(6);
  EXPECT_EQ(paragraphs[1].text, "Second paragraph");
  EXPECT_EQ(paragraphs[1].line_indices.size(), 3U);

  std::vector<edit::ImagePlacement> images(1);
  images[0].name = "Im0";
  images[0].bounds = {10, 20, 110, 220};
  images[0].operation_index = 7;
  images[0].object_id = cos::ObjectId{12, 0};
  images[0].width = 640;
  const std::vector<edit::ImagePlacement> image_copy = clone_image_placement_list(images);
  ASSERT_EQ(image_copy.size(), 1U);
  EXPECT_EQ(image_copy[0].name, "Im0");
  EXPECT_EQ(image_copy[0].bounds.x1, 110);
  EXPECT_EQ(image_copy[0].operation_index, 7U);
  EXPECT_EQ(image_copy[0].object_id, images[0].object_id);
  EXPECT_EQ(image_copy[0].width, 640U);
}

TEST(ContentEditLogic, AClosedParagraphEditorEditsOnlyWhatChanged) {
  edit::TextParagraph p;
  p.text = "Old words";
  p.font_name = "Helvetica";
  p.size = 12;
  p.color = {0.2, 0.2, 0.2};
  p.bbox = {72, 700, 300, 714};
  p.line_indices = {0};
  const ParagraphEdit opened = open_paragraph_edit(p, 2, 5);
  EXPECT_FALSE(opened.fixed_width);
  EXPECT_EQ(opened.bounds, (render::Rect4{72, 700, 300, 714}));
  // Nothing typed, nothing changed: no edit.
  EXPECT_EQ(paragraph_edit_operation(opened), std::nullopt);

  ParagraphEdit typed = opened;
  typed.text = "New words";
  const auto op = paragraph_edit_operation(typed);
  ASSERT_TRUE(op.has_value());
  const auto* edit = op->get_if<engine::EditOperation::EditParagraph>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text, "New words");
  EXPECT_EQ(edit->page, 2u);
  EXPECT_EQ(edit->paragraph, 5u);
  EXPECT_FALSE(edit->edit.size || edit->edit.color || edit->edit.font || edit->edit.move_by || edit->edit.width);

  ParagraphEdit tinted = opened;
  tinted.format.color[1] = 0.25;
  const auto colour = paragraph_edit_operation(tinted);
  ASSERT_TRUE(colour.has_value());
  const auto& changes = colour->get_if<engine::EditOperation::EditParagraph>()->edit;
  EXPECT_EQ(changes.color, (std::array{0.2, 0.25, 0.2}));
  EXPECT_FALSE(changes.size || changes.font || changes.underline || changes.line_spacing || changes.char_spacing ||
               changes.horizontal_scale);
  EXPECT_EQ(changes.align, edit::ParagraphAlign::Left);

  // Alignment and underline come only when they change, each on its own.
  ParagraphEdit centred = opened;
  centred.format.align = edit::TextAlign::Center;
  const auto aligned = paragraph_edit_operation(centred);
  ASSERT_TRUE(aligned.has_value());
  const auto& centring = aligned->get_if<engine::EditOperation::EditParagraph>()->edit;
  EXPECT_EQ(centring.align, edit::ParagraphAlign::Center);
  EXPECT_FALSE(centring.underline || centring.color || centring.font);
  ParagraphEdit underlined = opened;
  underlined.attributes.underline = true;
  const auto lined = paragraph_edit_operation(underlined);
  ASSERT_TRUE(lined.has_value());
  const auto& lining = lined->get_if<engine::EditOperation::EditParagraph>()->edit;
  EXPECT_EQ(lining.underline, true);
  EXPECT_EQ(lining.align, edit::ParagraphAlign::Left);
  // Once a centring is in the document, going back to the left is an edit of its own, and a
  // later change of size alone keeps the paragraph centred.
  ParagraphEdit applied = centred;
  applied.mark_applied();
  EXPECT_EQ(paragraph_edit_operation(applied), std::nullopt);
  ParagraphEdit back = applied;
  back.format.align = edit::TextAlign::Left;
  const auto left = paragraph_edit_operation(back);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->get_if<engine::EditOperation::EditParagraph>()->edit.align, edit::ParagraphAlign::Left);
  ParagraphEdit larger = applied;
  larger.format.size = 14;
  const auto grown = paragraph_edit_operation(larger);
  ASSERT_TRUE(grown.has_value());
  EXPECT_EQ(grown->get_if<engine::EditOperation::EditParagraph>()->edit.align, edit::ParagraphAlign::Center);

  ParagraphEdit slanted = opened;
  slanted.format.italic = true;
  const auto font = paragraph_edit_operation(slanted);
  ASSERT_TRUE(font.has_value());
  const auto& chosen = font->get_if<engine::EditOperation::EditParagraph>()->edit.font;
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->family, fonts::FontFamilyClass::Sans);
  EXPECT_FALSE(chosen->bold);
  EXPECT_TRUE(chosen->italic);
}

TEST(ContentEditLogic, TheEditorFontFollowsTheZoomWithinEightToSeventyTwoPixels) {
  // 12-point text in a box 129 pixels wide (125 inside its 2-pixel margins) over a 100-point
  // paragraph: 15 pixels.
  EXPECT_FLOAT_EQ(paragraph_editor_font_pixels(12, 129, 100), 15);
  EXPECT_FLOAT_EQ(paragraph_editor_font_pixels(12, 54, 100), 8);      // 6 pixels: shown at 8
  EXPECT_FLOAT_EQ(paragraph_editor_font_pixels(12, 1004, 100), 72);   // 120 pixels: shown at 72
  EXPECT_FLOAT_EQ(paragraph_editor_font_pixels(12, 10, 0), 72);       // a zero width counts as 1
  EXPECT_FLOAT_EQ(paragraph_editor_font_pixels(1000, 4.5, 100), 10);  // the zoom is at least 0.01
}

TEST(ContentEditLogic, OnlyASingleLineEditorGrowsToTheRight) {
  const ViewRect editor{100, 50, 300, 70};
  // Room up to 6 points short of the right edge, never less than the editor itself.
  EXPECT_FLOAT_EQ(paragraph_editor_max_width(editor, false, 606), 500);
  EXPECT_FLOAT_EQ(paragraph_editor_max_width(editor, false, 250), 200);
  EXPECT_FLOAT_EQ(paragraph_editor_max_width(editor, true, 606), 200);
}

}  // namespace
}  // namespace quirelet::gui
