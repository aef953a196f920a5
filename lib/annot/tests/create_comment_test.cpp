/*
 * Checks create_comment by reading back what it wrote, both straight from the dictionaries and
 * through the summaries after a save and reload. Tests build a document, create comments from
 * styled samples and look each one up by the index that the call returned. Between them they cover
 * the round trip of the sample kinds, the size and position checks with their messages, the order
 * of page and style checks, and the entries particular to stamps, free text, callouts and
 * attachments.
 */
#include <gtest/gtest.h>

#include "annot_fixture.hpp"
#include "comment_kinds.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::annot {
namespace {

using test::annotation;
using test::new_document;
using test::numbers_of;

// A fixed name and date are passed in, so the tests can compare the written values exactly.
const CommentContext kContext{"0f3c2a4e-1111-4a2b-8c3d-000000000001", "D:20251218101500Z"};

// Each kind gets a document of its own, so exactly one listed comment is expected and a leftover
// from another kind can't hide a failure. The summary taken before saving is the reference for the
// reloaded one.
TEST(CreateComment, EveryKindSavesReloadsAndListsBack) {
  // This document serves just to learn the picture's object number, since the samples are built
  // once, before the loop makes its own documents.
  auto probe = new_document();
  for (const auto& c : test::every_kind(test::add_picture(probe))) {
    SCOPED_TRACE(c.name);
    auto doc = new_document();
    (void)test::add_picture(doc);  // the same object number as in `probe`
    const auto index = create_comment(doc, c.comment, kContext);
    ASSERT_TRUE(index.has_value()) << index.error().describe();
    const auto before = collect_comment_summaries(doc);
    ASSERT_EQ(before.size(), 1U);  // a sticky note's pop-up is not listed
    const auto bytes = test::save_bytes(doc);
    // The outside check of the file structure runs where qpdf is installed; elsewhere the rest of
    // the test still counts.
    if (testing::qpdf_available()) {
      const auto check = testing::run_qpdf("--check", bytes, testing::QpdfOutput::None);
      EXPECT_EQ(check.exit_code, 0) << check.messages;
    }
    const auto reloaded = test::reload(bytes);
    const auto after = collect_comment_summaries(reloaded);
    ASSERT_EQ(after.size(), 1U);
    const CommentSummary& s = after[0];
    EXPECT_EQ(s.kind, c.subtype);
    EXPECT_EQ(s.index, *index);
    EXPECT_EQ(s.author, std::optional<std::string>("Ann Example"));
    EXPECT_EQ(s.contents, before[0].contents);
    // The comparison above would also pass if both sides had no contents, so their presence is
    // checked separately.
    EXPECT_TRUE(s.contents.has_value());
    EXPECT_EQ(s.modified, std::optional<std::string>("D:20251218101500Z"));
    EXPECT_EQ(s.name, std::optional<std::string>(kContext.unique_name));
    EXPECT_EQ(s.rect, before[0].rect);
    EXPECT_EQ(s.color, before[0].color);
    EXPECT_EQ(s.quads, before[0].quads);
    EXPECT_FALSE(s.locked);
    EXPECT_GT(s.rect[2], s.rect[0]);
    EXPECT_FALSE(test::appearance_text(reloaded, annotation(reloaded, 0, s.index)).empty());
    const auto properties = read_comment_properties(reloaded, 0, s.index);
    ASSERT_TRUE(properties.has_value());
    EXPECT_TRUE(properties->can_restyle);
    EXPECT_EQ(properties->author, "Ann Example");
  }
}

TEST(CreateComment, StickyNoteGetsItsPopUp) {
  auto doc = new_document();
  const auto index = create_comment(doc, test::styled(StickyNote{NoteIcon::Note, {100, 700}}), kContext);
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, 0U);
  const auto note = annotation(doc, 0, 0);
  const auto popup = annotation(doc, 0, 1);
  // The given point (100, 700) is the upper left corner of the icon, which is 20 units square: 700
  // - 20 = 680 and 100 + 20 = 120. The pop-up starts 10 units to the right with its top at the
  // same height, and is 200 wide and 120 high.
  EXPECT_EQ(numbers_of(note.get("Rect")), (std::vector<double>{100, 680, 120, 700}));
  EXPECT_EQ(numbers_of(popup.get("Rect")), (std::vector<double>{130, 580, 330, 700}));
  EXPECT_EQ(popup.get_name("Subtype"), "Popup");
  // In PDF annotation flags, 28 is 4 + 8 + 16: print, no zoom and no rotate.
  EXPECT_EQ(note.get_integer("F"), 28);
  EXPECT_TRUE(note.get_reference("Popup").has_value());
  const auto items = read_page_annots(doc, annot_list_page_ids(doc)->front());
  ASSERT_EQ(items.size(), 2U);
  // The links must hold in both directions: the pop-up names the note as its parent and the note
  // names the pop-up, by the references in the page's list.
  EXPECT_EQ(popup.get_reference("Parent"), *items[0].as_reference());
  EXPECT_EQ(note.get_reference("Popup"), *items[1].as_reference());
  EXPECT_EQ(note.get("Subj")->as_string()->view(), "Sticky Note");
}

// What a user types in front of a comment is written to the file and listed back after a reload.
TEST(CreateComment, LeadingSpacesOfTheContentsStay) {
  auto doc = new_document();
  const auto index = create_comment(doc, test::styled(StickyNote{NoteIcon::Note, {100, 700}}, "  three"), kContext);
  ASSERT_TRUE(index);
  EXPECT_EQ(annotation(doc, 0, *index).get("Contents")->as_string()->view(), "  three");
  const auto reloaded = test::reload(test::save_bytes(doc));
  const auto listed = collect_comment_summaries(reloaded);
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].contents, std::optional<std::string>("  three"));
}

// An empty rect means that the rectangle is not compared, so a case can check success alone.
struct GeometryCase {
  std::string name;
  NewComment comment;
  std::string error;  // empty for success
  std::vector<double> rect{};
};

TEST(CreateComment, GeometryChecksAndRectangles) {
  // The line width decides how far a rectangle reaches past its points, so these cases set it
  // instead of taking the 2 from styled.
  auto thin = [](NewCommentKind kind, double width) {
    NewComment c = test::styled(std::move(kind));
    c.width = width;
    return c;
  };
  // A picture stamp may be 0.5 wide where a rectangle may not, but zero width is refused for both.
  // The short line is about 0.85 long. Rectangles grow by a margin: a plain line of width 2 from 0
  // to 100 spans -2 to 102, an open arrow widens that to -14 to 114, and width 0 still leaves a
  // margin of 1. Three points on one line don't count as a polygon.
  const std::vector<GeometryCase> cases{
      {"rectangle too small", test::styled(Rectangle{{50, 50}, {50.5, 80}}), "invalid rectangle (too small)"},
      {"picture stamp narrow",
       test::styled(PointStamp{1, {50, 50}, {50.5, 80}, {1, 0}, 1, 1, "x", std::nullopt}),
       "",
       {50, 50, 50.5, 80}},
      {"picture stamp empty", test::styled(PointStamp{1, {50, 50}, {50, 80}, {1, 0}, 1, 1, "x", std::nullopt}),
       "invalid rectangle (empty)"},
      {"line too short", test::styled(Line{LineEnding::None, LineEnding::None, {0, 0}, {0.6, 0.6}}),
       "invalid line (too short)"},
      {"line", thin(Line{LineEnding::None, LineEnding::None, {0, 0}, {100, 0}}, 2), "", {-2, -2, 102, 2}},
      {"arrow", thin(Line{LineEnding::None, LineEnding::OpenArrow, {0, 0}, {100, 0}}, 2), "", {-14, -14, 114, 14}},
      {"collinear polygon", test::styled(Polygon{0, {{0, 0}, {5, 0}, {9, 0}}}),
       "invalid polygon (it needs three points)"},
      {"flat connected lines",
       thin(ConnectedLines{LineEnding::None, LineEnding::None, {{0, 0}, {5, 0}}}, 0),
       "",
       {-1, -1, 6, 1}},
      {"no quadrilaterals", test::styled(TextMarkup{0, {}}), "invalid text area (no quadrilaterals)"},
      {"empty drawing", test::styled(Drawing{{{}, {}}}), "invalid drawing (no points)"},
      {"bad position", test::styled(StickyNote{NoteIcon::Note, {1e8, 0}}), "invalid position"},
      {"tiny caret", test::styled(InsertedText{{0, 0}, {0.5, 0.5}}), "invalid caret"},
      {"nameless attachment", test::styled(FileAttachment{AttachmentIcon::Tag, {10, 10}, "   ", {}}),
       "the attached file needs a name"},
      {"callout off the map", test::styled(Callout{LineEnding::None, {0, 0}, {50, 50}, {1e9, 0}, {0, 0}, 12}),
       "invalid callout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = new_document();
    const auto index = create_comment(doc, c.comment, kContext);
    if (!c.error.empty()) {
      ASSERT_FALSE(index.has_value());
      EXPECT_EQ(index.error().describe(), c.error);
      // A refused comment must leave the page's list empty, not half written.
      EXPECT_TRUE(read_page_annots(doc, annot_list_page_ids(doc)->front()).empty());
      continue;
    }
    ASSERT_TRUE(index.has_value()) << index.error().describe();
    if (!c.rect.empty()) {
      EXPECT_EQ(numbers_of(annotation(doc, 0, *index).get("Rect")), c.rect);
    }
  }
}

// The same comment has a bad page and a bad colour at first, so the message shows which check runs
// first. Once the page is valid, the style error appears.
TEST(CreateComment, StyleChecksComeAfterThePage) {
  auto doc = new_document();
  NewComment c = test::styled(Rectangle{{0, 0}, {10, 10}});
  c.color.r = 20'000'000;
  c.page = 1;
  EXPECT_EQ(create_comment(doc, c, kContext).error().describe(), "page 1 does not exist");
  c.page = 0;
  EXPECT_EQ(create_comment(doc, c, kContext).error().describe(), "invalid style");
  // A component of 2 is merely out of range and is clamped to 1, while the 20 million above is
  // refused outright. The opacity of -0.5 is likewise clamped to 0.
  c.color.r = 2;
  c.opacity = -0.5;
  const auto index = create_comment(doc, c, kContext);
  ASSERT_TRUE(index);
  const auto dict = annotation(doc, 0, *index);
  EXPECT_EQ(numbers_of(dict.get("C")), (std::vector<double>{1, 0.1, 0.1}));
  EXPECT_EQ(dict.get("CA")->as_number(), 0.0);
  c.opacity = 1;
  const auto opaque = create_comment(doc, c, kContext);
  // Full opacity is written by leaving CA out.
  EXPECT_FALSE(annotation(doc, 0, *opaque).contains("CA"));
}

TEST(CreateComment, FreeTextSizesStampsAndPictureNames) {
  auto doc = new_document(1, 90);
  // Size 0 selects 12 points; other sizes are held between 1 and 400, so 1000 becomes 400 and 0.5
  // becomes 1.
  const struct {
    double size;
    std::string_view da;
  } sizes[] = {
      {0, "0.8 0.1 0.1 rg /Helv 12 Tf"}, {1000, "0.8 0.1 0.1 rg /Helv 400 Tf"}, {0.5, "0.8 0.1 0.1 rg /Helv 1 Tf"}};
  for (const auto& s : sizes) {
    const auto index = create_comment(doc, test::styled(TextBox{s.size, {0, 0}, {100, 100}}), kContext);
    ASSERT_TRUE(index);
    EXPECT_EQ(annotation(doc, 0, *index).get("DA")->as_string()->view(), s.da);
  }
  const auto sign_here = create_comment(doc, test::styled(Stamp{15, {0, 0}, {100, 30}, std::nullopt}), kContext);
  EXPECT_EQ(annotation(doc, 0, *sign_here).get_name("Name"), "QZSignHere");
  EXPECT_EQ(annotation(doc, 0, *sign_here).get("Subj")->as_string()->view(), "Sign Here");
  const auto dynamic = create_comment(doc, test::styled(Stamp{19, {0, 0}, {100, 30}, std::nullopt}), kContext);
  EXPECT_EQ(annotation(doc, 0, *dynamic).get_name("Name"), "QZDynReceived");
  EXPECT_EQ(annotation(doc, 0, *dynamic).get("Subj")->as_string()->view(), "Dynamic stamp");
  const cos::ObjectId picture = test::add_picture(doc);
  // The stamp's name drops the hyphen and the space of the label. With the trailing 1 neither
  // extra entry is written, although this document was made with the 90 that shows up as
  // QZPictureRotate for the next stamp.
  const auto hyphen1 = create_comment(
      doc, test::styled(PointStamp{1, {0, 0}, {10, 10}, picture, 1, 1, "Sig-nature 1", std::nullopt}), kContext);
  EXPECT_EQ(annotation(doc, 0, *hyphen1).get_name("Name"), "QZCustomSignature1");
  EXPECT_FALSE(annotation(doc, 0, *hyphen1).contains("QZFillSign"));
  EXPECT_FALSE(annotation(doc, 0, *hyphen1).contains("QZPictureRotate"));
  const auto hyphen = create_comment(
      doc, test::styled(PointStamp{1, {0, 0}, {10, 10}, picture, 1, 1, "Sig-nature", std::nullopt}), kContext);
  EXPECT_EQ(annotation(doc, 0, *hyphen).get_integer("QZPictureRotate"), 90);
  EXPECT_FALSE(annotation(doc, 0, *hyphen).contains("QZFillSign"));
  // Without the 90 no rotation entry is expected, and the label spelled exactly Signature brings
  // the QZFillSign entry that the hyphenated one did not get.
  auto flat = new_document();
  const cos::ObjectId flat_picture = test::add_picture(flat);
  const auto signature = create_comment(
      flat, test::styled(PointStamp{1, {0, 0}, {10, 10}, flat_picture, 1, 1, "Signature", std::nullopt}), kContext);
  EXPECT_TRUE(annotation(flat, 0, *signature).contains("QZFillSign"));
  EXPECT_FALSE(annotation(flat, 0, *signature).contains("QZPictureRotate"));
}

TEST(CreateComment, AttachmentsAndDrawingsKeepWhatTheyWereGiven) {
  auto doc = new_document();
  // The contents are empty on purpose: the file name then stands in for them, trimmed from " a.txt
  // " to "a.txt", as it is in both name entries of the file specification.
  NewComment attach = test::styled(FileAttachment{AttachmentIcon::PushPin, {10, 10}, " a.txt ", {'x'}}, "");
  const auto index = create_comment(doc, attach, kContext);
  ASSERT_TRUE(index);
  const auto dict = annotation(doc, 0, *index);
  EXPECT_EQ(dict.get("Contents")->as_string()->view(), "a.txt");
  const auto spec = doc.resolve(*dict.get("FS"));
  EXPECT_EQ(spec->dictionary_of()->get("F")->as_string()->view(), "a.txt");
  EXPECT_EQ(spec->dictionary_of()->get("UF")->as_string()->view(), "a.txt");
  const auto drawing = create_comment(doc, test::styled(Drawing{{{}, {{0, 0}, {10, 10}}}}), kContext);
  ASSERT_TRUE(drawing);
  // The empty stroke is dropped and the other one kept; a drawing is refused when no stroke has
  // points.
  EXPECT_EQ(annotation(doc, 0, *drawing).get("InkList")->as_array()->size(), 1U);
  const auto callout = create_comment(
      doc, test::styled(Callout{LineEnding::None, {100, 100}, {200, 150}, {150, 300}, {150, 350}, 12}), kContext);
  ASSERT_TRUE(callout);
  const auto cl = numbers_of(annotation(doc, 0, *callout).get("CL"));
  // The line is written from tip to knee to box. The knee at (150, 300) lies straight above the
  // box, so the last point is the middle of the top edge, (150, 150).
  EXPECT_EQ(cl, (std::vector<double>{150, 350, 150, 300, 150, 150}));
  const auto left = create_comment(
      doc, test::styled(Callout{LineEnding::None, {100, 100}, {200, 150}, {50, 300}, {20, 350}, 12}), kContext);
  // With the knee at x = 50, left of the box, the line joins the middle of the left edge, (100,
  // 125), even though the knee is also above the box.
  EXPECT_EQ(numbers_of(annotation(doc, 0, *left).get("CL"))[4], 100);
  EXPECT_EQ(numbers_of(annotation(doc, 0, *left).get("CL"))[5], 125);
}

}  // namespace
}  // namespace quirelet::annot
