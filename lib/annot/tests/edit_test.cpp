/*
 * Exercises the operations that change existing comments: locating, locking, moving, replying,
 * marking, deleting, erasing ink, restyling, resizing, editing text and orienting stamps. Each
 * test writes raw annotation dictionaries, numbered from object 4, into a page that is object 3,
 * runs operations by page and list index, and compares the resulting entries. The index is a
 * position in the page's annotation list, not an object number, so the list string and the bodies
 * must be read together. Within a test, later steps often build on the state left by earlier ones.
 */
#include "quirelet/annot/edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annot_fixture.hpp"
#include "quirelet/annot/delete.hpp"
#include "quirelet/annot/resize.hpp"
#include "quirelet/annot/review.hpp"
#include "quirelet/annot/style.hpp"

namespace quirelet::annot {
namespace {

using test::annotation;
using test::document_with;
using test::numbers_of;

// The date is expected in M after a change and the name in NM of new annotations, so both are
// fixed values.
const CommentContext kDated{"id-1", "D:20251218120000Z"};

TEST(Locate, AddressesAndInlineAnnotations) {
  // The list has four items: a reference, the bare number 5, an inline dictionary and another
  // reference. The number is no comment but still takes up index 1, so the inline square is index
  // 2.
  auto doc =
      document_with("[4 0 R 5 << /Subtype /Square /Rect [0 0 9 9] /C [1 0 0] >> 6 0 R]",
                    {"<< /Subtype /Square /Rect [0 0 10 10] >>", "[1 2]", "<< /Subtype /Text /Rect [0 0 1 1] >>"});
  EXPECT_EQ(locate_comment(doc, 0, 4).error().describe(), "there is no comment 4 on page 0");
  EXPECT_EQ(locate_comment(doc, 1, 0).error().describe(), "page 1 does not exist");
  EXPECT_EQ(locate_comment(doc, 0, 1).error().describe(), "there is no comment 1 on page 0");
  const auto located = locate_comment(doc, 0, 2);
  ASSERT_TRUE(located);
  // Objects up to 6 are taken, so locating the inline square has moved it into an object of its
  // own with a higher number.
  EXPECT_GE(located->comment.number, 7U);
  const auto annots = read_page_annots(doc, {3, 0});
  ASSERT_EQ(annots.size(), 4U);
  // The list now refers to that new object at the same position, and its neighbour keeps its
  // place, so indexes held by a caller stay valid.
  EXPECT_EQ(*annots[2].as_reference(), located->comment);
  EXPECT_EQ(*annots[3].as_reference(), (cos::ObjectId{6, 0}));
}

// Locking sets the bit worth 128 and leaves the others alone: 4 becomes 132, and unlocking gives 4
// again. A fractional 4.7 is cut to 4 before the bit is added.
TEST(Lock, FlagsAreSetAndClearedInPlace) {
  auto doc = document_with("[4 0 R 5 0 R 6 0 R]",
                           {"<< /Subtype /Square /F 4 /Rect [0 0 10 10] >>", "<< /Subtype /Square /Rect [0 0 10 10] >>",
                            "<< /Subtype /Square /F 4.7 /Rect [0 0 10 10] >>"});
  ASSERT_TRUE(set_comment_locked(doc, 0, 0, true));
  EXPECT_EQ(doc.get_object(4)->as_dictionary()->get("F")->as_integer() != nullptr, true);
  EXPECT_EQ(doc.get_object(4)->as_dictionary()->get_integer("F"), 132);
  // An existing F keeps its place in the dictionary; the next comment has none, so there it is
  // added at the end.
  EXPECT_EQ(doc.get_object(4)->as_dictionary()->entries()[1].key, "F");
  ASSERT_TRUE(set_comment_locked(doc, 0, 0, false));
  EXPECT_EQ(doc.get_object(4)->as_dictionary()->get_integer("F"), 4);
  ASSERT_TRUE(set_comment_locked(doc, 0, 1, true));
  EXPECT_EQ(doc.get_object(5)->as_dictionary()->entries().back().key, "F");
  EXPECT_EQ(doc.get_object(5)->as_dictionary()->get_integer("F"), 128);
  ASSERT_TRUE(set_comment_locked(doc, 0, 2, true));
  EXPECT_EQ(doc.get_object(6)->as_dictionary()->get_integer("F"), 132);
}

// Numbers at even positions move by the x offset and those at odd positions by the y offset. The
// bodies hold surplus numbers, a name among the numbers and references to separate arrays, to show
// what is left alone.
TEST(Move, NumbersMoveByTheirPosition) {
  auto doc = document_with("[4 0 R 7 0 R]",
                           {"<< /Subtype /Ink /Rect [0 0 100 50 9] /L [0 0 100 50] /QuadPoints [0 0 10 0 0 10 /X 10] "
                            "/InkList [[0 0 5 5] 8 0 R] /RD [1 1 1 1] /Popup 5 0 R /M (old) >>",
                            "<< /Subtype /Popup /Rect [0 0 10 10] /M (popup) >>", "[0 0 1 1]",
                            "<< /Subtype /Square /Rect 6 0 R /F 132 >>", "[1 1]"});
  ASSERT_TRUE(move_comment(doc, 0, 0, 10, -5, kDated));
  const auto& d = *doc.get_object(4)->as_dictionary();
  // The four coordinates move by 10 and -5; the surplus fifth number stays 9.
  EXPECT_EQ(numbers_of(d.get("Rect")), (std::vector<double>{10, -5, 110, 45, 9}));
  EXPECT_EQ(d.get("Rect")->as_array()->at(0).as_real() != nullptr, true);
  EXPECT_EQ(numbers_of(d.get("L")), (std::vector<double>{10, -5, 110, 45}));
  // The name X is not moved but still counts as a position, so the last 10 sits at index 7, moves
  // as a y and becomes 5.
  EXPECT_EQ(numbers_of(d.get("QuadPoints")), (std::vector<double>{10, -5, 20, -5, 10, 5, 5}));
  EXPECT_EQ(d.get("QuadPoints")->as_array()->at(6).name(), "X");
  EXPECT_EQ(numbers_of(&d.get("InkList")->as_array()->at(0)), (std::vector<double>{10, -5, 15, 0}));
  EXPECT_EQ(d.get("InkList")->as_array()->at(1).as_reference()->number, 8U);
  // RD holds distances from the rectangle's edges, not positions, so a move must not touch it.
  EXPECT_EQ(numbers_of(d.get("RD")), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_EQ(d.get("M")->as_string()->view(), "D:20251218120000Z");
  // The pop-up is reached through the comment's Popup entry, as it is not in the page's list. It
  // moves along but keeps its own date.
  const auto& popup = *doc.get_object(5)->as_dictionary();
  EXPECT_EQ(numbers_of(popup.get("Rect")), (std::vector<double>{10, -5, 20, 5}));
  EXPECT_EQ(popup.get("M")->as_string()->view(), "popup");
  EXPECT_EQ(move_comment(doc, 0, 1, 1, 1, kDated).error().describe(), "the comment is locked");
  // Index 9 does not exist, so these calls show that the offset is checked first. An offset of
  // 10,000,000 is refused, while 9,999,999 passes and the missing comment is reported instead.
  EXPECT_EQ(move_comment(doc, 0, 9, 10'000'000, 0, kDated).error().describe(), "invalid offset");
  EXPECT_EQ(move_comment(doc, 0, 9, 0, std::nan(""), kDated).error().describe(), "invalid offset");
  EXPECT_EQ(move_comment(doc, 0, 9, 9'999'999, 0, kDated).error().describe(), "there is no comment 9 on page 0");
}

// The first comment carries flags 132, so it is locked, and still accepts replies, states and
// marks. New annotations are added at the end of the list, so the first reply gets index 3.
TEST(Review, RepliesStatesAndMarks) {
  auto doc = document_with("[4 0 R 5 0 R 6 0 R]", {"<< /Subtype /Highlight /Rect [10 10 50 20] /C [1 1 0] /F 132 >>",
                                                   "<< /Subtype /Popup /Rect [0 0 1 1] >>", "<< /Subtype /Square >>"});
  const auto reply = reply_to_comment(doc, 0, 0, "Looks good", "Bob", kDated, std::nullopt);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, 3U);
  const auto r = annotation(doc, 0, 3);
  // A reply takes over the rectangle and colour of the comment it answers and points to it by IRT.
  EXPECT_EQ(numbers_of(r.get("Rect")), (std::vector<double>{10, 10, 50, 20}));
  EXPECT_EQ(r.get_reference("IRT"), (cos::ObjectId{4, 0}));
  EXPECT_EQ(r.get_integer("F"), 28);
  EXPECT_EQ(r.get_name("Name"), "Comment");
  EXPECT_EQ(numbers_of(r.get("C")), (std::vector<double>{1, 1, 0}));
  const auto form = doc.resolve(*r.get("AP")->as_dictionary()->get("N"));
  // The reply has a normal appearance, but an empty one: a zero box and no drawing instructions.
  EXPECT_EQ(numbers_of(form->as_stream()->dict.get("BBox")), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_TRUE(test::stream_text(*form).empty());
  // The answered comment has no rectangle, so zeros are written. An empty author leaves T out
  // instead of storing an empty string.
  const auto bare = reply_to_comment(doc, 0, 2, "x", "", kDated, std::nullopt);
  EXPECT_EQ(numbers_of(annotation(doc, 0, *bare).get("Rect")), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_FALSE(annotation(doc, 0, *bare).contains("T"));
  // Here an empty author does show up, as "unknown" in the generated text.
  const auto status = set_review_status(doc, 0, 0, ReviewStatus::Rejected, "", kDated);
  const auto s = annotation(doc, 0, *status);
  EXPECT_EQ(s.get("Contents")->as_string()->view(), "Rejected set by unknown");
  EXPECT_EQ(s.get("State")->as_string()->view(), "Rejected");
  EXPECT_EQ(s.get("StateModel")->as_string()->view(), "Review");
  EXPECT_EQ(s.get("Subj")->as_string()->view(), "Status");
  const auto none = set_review_status(doc, 0, 0, ReviewStatus::None, "Ann", kDated);
  EXPECT_EQ(annotation(doc, 0, *none).get("State")->as_string()->view(), "None");
  const auto marked = set_comment_marked(doc, 0, 0, true, "Ann", kDated);
  const auto m = annotation(doc, 0, *marked);
  EXPECT_EQ(m.get("Contents")->as_string()->view(), "Marked set by Ann");
  // 30 is the 28 of an ordinary reply plus 2, the hidden flag. A mark also gets no appearance and
  // no icon name.
  EXPECT_EQ(m.get_integer("F"), 30);
  EXPECT_FALSE(m.contains("AP"));
  EXPECT_FALSE(m.contains("Name"));
  const auto unmarked = set_comment_marked(doc, 0, 0, false, "Ann", kDated);
  EXPECT_EQ(annotation(doc, 0, *unmarked).get("State")->as_string()->view(), "Unmarked");
  EXPECT_EQ(reply_to_comment(doc, 0, 1, "x", "", kDated, std::nullopt).error().describe(),
            "pop-ups can't be replied to");
  EXPECT_EQ(set_comment_marked(doc, 0, 1, true, "", kDated).error().describe(), "pop-ups can't be marked");
}

// A replacement is two annotations: the strike-out, whose index is returned, and right after it a
// caret that holds the new text. The caret refers to the strike-out by IRT with RT set to Group,
// which in PDF makes the two one unit.
TEST(Review, ReplacementTextPairsAStrikeOutWithACaret) {
  auto doc = test::new_document();
  const CommentStyle style{std::nullopt, {1, 0, 0}, 1, 1};
  EXPECT_EQ(replace_text_comment(doc, 0, {}, "new", "Ann", style, style, kDated).error().describe(),
            "select the text to replace first");
  const std::vector<Quad> quads{{0, 50, 100, 50, 0, 40, 100, 40}, {100, 110, 200, 110, 100, 100, 200, 100}};
  const auto strike = replace_text_comment(doc, 0, quads, "new", "Ann", style, style, kDated);
  ASSERT_TRUE(strike) << strike.error().describe();
  const auto s = annotation(doc, 0, *strike);
  const auto c = annotation(doc, 0, *strike + 1);
  EXPECT_EQ(s.get_name("IT"), "StrikeOutTextEdit");
  EXPECT_EQ(c.get_name("Subtype"), "Caret");
  EXPECT_EQ(c.get_name("RT"), "Group");
  EXPECT_EQ(c.get("Subj")->as_string()->view(), "Replace Text");
  EXPECT_EQ(c.get("Contents")->as_string()->view(), "new");
  // The caret sits at the lower right corner of the last quadrilateral, (200, 100): 3 units to
  // either side in x, and from 3.6 below to 2.4 above in y.
  EXPECT_EQ(numbers_of(c.get("Rect")), (std::vector<double>{197, 96.4, 203, 102.4}));
  const auto located = locate_comment(doc, 0, *strike);
  EXPECT_EQ(c.get_reference("IRT"), located->comment);
  EXPECT_EQ(s.get("NM")->as_string()->view(), "id-1");
  // One context serves both annotations, so the caret's name gets a suffix to keep the two apart.
  EXPECT_EQ(c.get("NM")->as_string()->view(), "id-1-caret") << "each annotation has a name of its own";
}

// The related items are scattered through the list between unrelated squares, so the test also
// shows that the others keep their order.
TEST(Delete, CommentsGoWithRepliesAndPopUps) {
  auto doc = document_with("[10 0 R 11 0 R 4 0 R 5 0 R 12 0 R 6 0 R 13 0 R 7 0 R 99 0 R]",
                           {"<< /Subtype /Square /Rect [0 0 1 1] >>",        // 4: the comment
                            "<< /Subtype /Popup /Parent 4 0 R >>",           // 5: its pop-up
                            "<< /Subtype /Text /IRT 4 0 R /Popup 8 0 R >>",  // 6: reply
                            "<< /Subtype /Text /IRT 6 0 R /F 128 >>",        // 7: locked reply to the reply
                            "<< /Subtype /Popup >>",                         // 8: the reply's pop-up
                            "<< >>",
                            "<< /Subtype /Square /Rect [0 0 1 1] >>",         // 10
                            "<< /Subtype /Square /Rect [0 0 1 1] /F 132 >>",  // 11: locked
                            "<< /Subtype /Square /Rect [0 0 1 1] >>",         // 12
                            "<< /Subtype /Square /Rect [0 0 1 1] >>"});       // 13
  EXPECT_EQ(delete_comment(doc, 0, 1).error().describe(), "the comment is locked");
  // Index 2 is object 4. Its pop-up 5, its reply 6 and the reply to that, 7, go with it. The lock
  // on 7 does not stop this; a lock counts for the comment that is named in the call, as the
  // refusal above shows.
  ASSERT_TRUE(delete_comment(doc, 0, 2));
  std::vector<std::uint32_t> left;
  for (const auto& item : read_page_annots(doc, {3, 0})) left.push_back(item.as_reference()->number);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{10, 11, 12, 13, 99}));
  ASSERT_TRUE(delete_comment(doc, 0, 4));  // a missing object is removed like any other item
  EXPECT_EQ(read_page_annots(doc, {3, 0}).size(), 4U);
  // An inline comment has no object number to match by, so it has to be removed by position. The
  // object beside it has the same content and must stay.
  auto inline_doc = document_with("[<< /Subtype /Square >> 4 0 R]", {"<< /Subtype /Square >>"});
  ASSERT_TRUE(delete_comment(inline_doc, 0, 0));
  EXPECT_EQ(read_page_annots(inline_doc, {3, 0}).size(), 1U);
}

// The call returns whether anything was cut, and an error for a comment or path it can't work
// with. The third body sets a width of 4 to show that the line width adds to the reach of the
// eraser.
TEST(EraseInk, CutsStrokesAndShrinksTheDrawing) {
  auto doc =
      document_with("[4 0 R 5 0 R 6 0 R]",
                    {"<< /Subtype /Ink /Rect [0 0 10 10] /C [0 0 0] /InkList [[0 0 10 0]] >>",
                     "<< /Subtype /Highlight /Rect [0 0 10 10] >>",
                     "<< /Subtype /Ink /Rect [0 0 10 10] /C [0 0 0] /BS << /W 4 >> /InkList [[0 0 10 0] [3 3]] >>"});
  const std::vector<Point> far{{100, 100}};
  EXPECT_EQ(erase_ink(doc, 0, 0, far, 1, kDated), false);
  // An eraser path that touches nothing must leave the comment undated.
  EXPECT_FALSE(doc.get_object(4)->as_dictionary()->contains("M"));
  const std::vector<Point> middle{{5, 0}};
  ASSERT_EQ(erase_ink(doc, 0, 0, middle, 1, kDated), true);
  const auto& d = *doc.get_object(4)->as_dictionary();
  const auto& strokes = *d.get("InkList")->as_array();
  ASSERT_EQ(strokes.size(), 2U);
  EXPECT_EQ(numbers_of(&strokes[0]).back(), 0);
  // The reach is the radius 1 plus half the line width, which is 1 when none is given: 1.5 on
  // either side of x = 5. The stroke from 0 to 10 therefore ends at 3.5 and begins again at 6.5.
  EXPECT_EQ(numbers_of(&strokes[0])[numbers_of(&strokes[0]).size() - 2], 3.5);
  EXPECT_EQ(numbers_of(&strokes[1])[0], 6.5);
  // The rectangle is worked out anew from the strokes, with a margin of half the width plus 1,
  // here 1.5.
  EXPECT_EQ(numbers_of(d.get("Rect")), (std::vector<double>{-1.5, -1.5, 11.5, 1.5}));
  EXPECT_FALSE(test::appearance_text(doc, d).empty());
  EXPECT_EQ(erase_ink(doc, 0, 1, middle, 1, kDated).error().describe(), "only drawings can be erased");
  EXPECT_EQ(erase_ink(doc, 0, 0, {}, 1, kDated).error().describe(), "invalid eraser path");
  EXPECT_EQ(erase_ink(doc, 0, 0, middle, 0, kDated).error().describe(), "invalid eraser path");
  ASSERT_EQ(erase_ink(doc, 0, 2, middle, 1, kDated), true);
  const auto& wide = *doc.get_object(6)->as_dictionary();
  EXPECT_EQ(wide.get("InkList")->as_array()->size(), 2U);  // the single point is gone
  // With width 4 the margin is 4 / 2 + 1 = 3.
  EXPECT_EQ(numbers_of(wide.get("Rect"))[0], -3);
  // Sweeping along the whole line leaves no stroke, and then the comment itself is taken off the
  // page: three items become two.
  const std::vector<Point> sweep{{0, 0}, {10, 0}};
  ASSERT_EQ(erase_ink(doc, 0, 0, sweep, 1, kDated), true);
  EXPECT_EQ(read_page_annots(doc, {3, 0}).size(), 2U);
}

// Values slightly out of range are clamped, while huge ones and NaN are refused. An argument of
// std::nullopt leaves that property as it is.
TEST(Style, RestyleAndLineEndings) {
  auto doc = document_with(
      "[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R]",
      {"<< /Subtype /Square /Rect [0 0 10 10] /C [0 0 0] /BS << /S /D /D [3] /W 1 >> /Border [0 0 1] >>",
       "<< /Subtype /FreeText /Rect [0 0 100 50] /DA (0 g /Cour 14 Tf) /C [1 1 0] >>",
       "<< /Subtype /Line /Rect [100 100 200 100] /L [100 100 200 100] /LE [/None /ClosedArrow] /C [0 0 0] >>",
       "<< /Subtype /Text /Rect [0 0 20 20] >>", "<< /Subtype /Highlight /Rect [0 0 1 1] >>"});
  // The colour (2, 0.5, -1) becomes (1, 0.5, 0) and the width -3 becomes 0. The dash style in BS
  // survives the new width, and the older Border entry is removed.
  ASSERT_TRUE(set_comment_properties(doc, 0, 0, RgbColor{2, 0.5, -1}, 0.4, -3, std::nullopt, kDated));
  const auto square = annotation(doc, 0, 0);
  EXPECT_EQ(numbers_of(square.get("C")), (std::vector<double>{1, 0.5, 0}));
  EXPECT_EQ(square.get("CA")->as_number(), 0.4);
  EXPECT_EQ(square.get("BS")->as_dictionary()->get("W")->as_number(), 0.0);
  EXPECT_EQ(square.get("BS")->as_dictionary()->get_name("S"), "D");
  EXPECT_FALSE(square.contains("Border"));
  // An opacity of 1.5 is clamped to 1, which is stored by removing CA.
  ASSERT_TRUE(set_comment_properties(doc, 0, 0, std::nullopt, 1.5, std::nullopt, std::nullopt, kDated));
  EXPECT_FALSE(annotation(doc, 0, 0).contains("CA"));
  EXPECT_EQ(set_comment_properties(doc, 0, 0, RgbColor{2e7, 0, 0}, std::nullopt, std::nullopt, std::nullopt, kDated)
                .error()
                .describe(),
            "invalid style");
  EXPECT_EQ(set_comment_properties(doc, 0, 0, std::nullopt, std::nan(""), std::nullopt, std::nullopt, kDated)
                .error()
                .describe(),
            "invalid style");
  // For free text the colour is that of the letters, so it goes into DA, while C keeps its yellow.
  // The font becomes Helv and the size of 14 is carried over.
  ASSERT_TRUE(set_comment_properties(doc, 0, 1, RgbColor{0, 0, 1}, std::nullopt, std::nullopt, std::nullopt, kDated));
  const auto text = annotation(doc, 0, 1);
  EXPECT_EQ(text.get("DA")->as_string()->view(), "0 0 1 rg /Helv 14 Tf");
  EXPECT_EQ(numbers_of(text.get("C")), (std::vector<double>{1, 1, 0}));
  EXPECT_TRUE(text.contains("RC"));
  ASSERT_TRUE(set_comment_properties(doc, 0, 2, std::nullopt, std::nullopt, std::nullopt,
                                     std::vector<LineEnding>{LineEnding::None, LineEnding::ClosedArrow}, kDated));
  // The line runs from (100, 100) to (200, 100); with the closed arrow the rectangle reaches 10.5
  // beyond it on all sides.
  EXPECT_EQ(numbers_of(annotation(doc, 0, 2).get("Rect")), (std::vector<double>{89.5, 89.5, 210.5, 110.5}));
  // A line needs an ending for both ends, so a list of one is refused.
  EXPECT_EQ(set_comment_properties(doc, 0, 2, std::nullopt, std::nullopt, std::nullopt,
                                   std::vector<LineEnding>{LineEnding::OpenArrow}, kDated)
                .error()
                .describe(),
            "this comment has no line endings to change");
  EXPECT_EQ(set_comment_properties(doc, 0, 4, RgbColor{}, std::nullopt, std::nullopt, std::nullopt, kDated)
                .error()
                .describe(),
            "Highlight comments can't be restyled yet (their appearance can't be regenerated)");
  // Changing the author alone must not create an appearance; changing the icon does, since the
  // picture is then different.
  ASSERT_TRUE(set_comment_info(doc, 0, 3, std::string("Zoe"), std::nullopt, std::nullopt, kDated));
  EXPECT_FALSE(annotation(doc, 0, 3).contains("AP"));
  ASSERT_TRUE(set_comment_info(doc, 0, 3, std::nullopt, std::nullopt, NoteIcon::Key, kDated));
  EXPECT_EQ(annotation(doc, 0, 3).get_name("Name"), "Key");
  EXPECT_TRUE(annotation(doc, 0, 3).contains("AP"));
  EXPECT_EQ(set_comment_info(doc, 0, 4, std::nullopt, std::nullopt, NoteIcon::Key, kDated).error().describe(),
            "only sticky notes have an icon");
  // The highlight that refused a new colour still accepts a new author, because that needs no new
  // appearance.
  EXPECT_TRUE(set_comment_info(doc, 0, 4, std::string("Zoe"), std::nullopt, std::nullopt, kDated));
}

TEST(Resize, BoxesCalloutsAndTextFitting) {
  auto doc = document_with(
      "[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
      {"<< /Subtype /Square /Rect [0 0 10 10] /C [0 0 0] >>", "<< /Subtype /Stamp /Rect [0 0 10 10] /Name /QZCheck >>",
       "<< /Subtype /FreeText /Rect [0 0 10 10] /CL [0 0 50 50 60 60] /RD [0 0 0 0] >>",
       "<< /Subtype /Ink /Rect [0 0 10 10] >>",
       "<< /Subtype /FreeText /Rect [100 500 300 600] /DA (/Helv 12 Tf 0 g) /RD [1 1 1 1] >>",
       "<< /Subtype /Text /Rect [0 0 20 20] /RC (<p/>) /F 128 >>"});
  // The corners are given in descending order on purpose; the stored rectangle has the smaller
  // values first.
  const CornerRect square_box{100, 100, 50, 20};
  ASSERT_TRUE(resize_comment(doc, 0, 0, square_box, kDated));
  EXPECT_EQ(numbers_of(annotation(doc, 0, 0).get("Rect")), (std::vector<double>{50, 20, 100, 100}));
  EXPECT_EQ(resize_comment(doc, 0, 0, {0, 0, 0.5, 10}, kDated).error().describe(), "invalid rectangle (too small)");
  // A stamp may be 0.5 wide, which the square above may not, but a width of zero is refused for
  // stamps too.
  ASSERT_TRUE(resize_comment(doc, 0, 1, {0, 0, 0.5, 10}, kDated));
  EXPECT_EQ(resize_comment(doc, 0, 1, {0, 0, 0, 10}, kDated).error().describe(), "invalid rectangle (too small)");
  ASSERT_TRUE(resize_comment(doc, 0, 2, {100, 40, 200, 80}, kDated));
  const auto callout = annotation(doc, 0, 2);
  // The new box is (100, 40) to (200, 80), and the rectangle must also cover the tip at (0, 0)
  // with a margin of 10.5. RD holds the difference: 100 + 10.5 = 110.5 on the left and 40 + 10.5 =
  // 50.5 at the bottom, with 0 on the other two sides.
  EXPECT_EQ(numbers_of(callout.get("Rect")), (std::vector<double>{-10.5, -10.5, 200, 80}));
  EXPECT_EQ(numbers_of(callout.get("RD")), (std::vector<double>{110.5, 50.5, 0, 0}));
  // Tip and knee stay where they were. The end at the box moves to the middle of the new left
  // edge, (100, 60).
  EXPECT_EQ(numbers_of(callout.get("CL")), (std::vector<double>{0, 0, 50, 50, 100, 60}));
  EXPECT_EQ(resize_comment(doc, 0, 3, {0, 0, 10, 10}, kDated).error().describe(), "Ink comments can't be resized");
  ASSERT_TRUE(edit_comment_text(doc, 0, 4, "one two", kDated));
  const auto fitted = annotation(doc, 0, 4);
  // The box shrinks to one line of text: 12 points times 1.2 is 14.4, plus 8 in all for the space
  // around it. The top edge at 600 stays, so the bottom rises from 500 to 577.6.
  EXPECT_EQ(numbers_of(fitted.get("Rect")), (std::vector<double>{100, 600 - 14.4 - 8, 300, 600}));
  EXPECT_FALSE(fitted.contains("RD"));
  EXPECT_TRUE(fitted.contains("RC"));
  // Flags of 128 mean locked, which does not prevent a text edit. The old rich text is dropped,
  // since it would no longer agree with Contents.
  ASSERT_TRUE(edit_comment_text(doc, 0, 5, "locked but editable", kDated));
  const auto note = annotation(doc, 0, 5);
  EXPECT_FALSE(note.contains("RC"));
  EXPECT_FALSE(note.contains("AP"));
  EXPECT_EQ(note.get("Contents")->as_string()->view(), "locked but editable");
}

// The first stamp is a picture stamp whose normal appearance is a plain dictionary instead of a
// stream; the second carries no picture.
TEST(Orient, PictureStampsTurnUpright) {
  auto doc = document_with("[4 0 R 5 0 R]", {"<< /Subtype /Stamp /Rect [0 0 10 10] /QZPictureImage true "
                                             "/QZPicture 6 0 R /AP << /N 7 0 R >> >>",
                                             "<< /Subtype /Stamp /Rect [0 0 10 10] /Name /Draft /QZStamp true >>",
                                             "<< >>", "<< /Type /XObject >>"});
  EXPECT_EQ(orient_image_stamp(doc, 0, 1, 90).error().describe(), "only an image stamp can be oriented");
  // The same stamp that is refused for 90 is accepted for 45, so success here does not mean that
  // the stamp was turned.
  EXPECT_TRUE(orient_image_stamp(doc, 0, 1, 45));
  EXPECT_EQ(orient_image_stamp(doc, 0, 0, 90).error().describe(), "the stamp's normal appearance is not a stream");
}

}  // namespace
}  // namespace quirelet::annot
