/*
 * Checks how fill-and-sign marks are told apart from other comments, using dictionaries written as
 * text. The first test parses loose dictionaries; the others place them in a document, where the
 * first one listed answers to 4 0 R, and reach them by page and position counted from zero. The
 * render copy is compared with its source.
 */
#include "quirelet/annot/fill_sign.hpp"

#include <gtest/gtest.h>

#include "annot_fixture.hpp"

namespace quirelet::annot {
namespace {

using test::document_with;
using test::parse_dict;

// A custom signature stamp counts once /QZPictureImage is true, whereas /QZDot counts even with
// /QZFillSign false. Without a /Subtype, /QZDot is not enough.
TEST(FillSign, RecognisesMarks) {
  const auto doc = test::new_document();
  const struct {
    std::string_view dict;
    bool mark;
  } cases[] = {
      {"<< /Subtype /Stamp /Name /QZCheck >>", true},
      {"<< /Subtype /Stamp /Name /Approved >>", false},
      {"<< /Subtype /Stamp /Name /QZCustomSignature >>", false},
      {"<< /Subtype /Stamp /Name /QZCustomSignature /QZPictureImage true >>", true},
      {"<< /Subtype /Ink /Subj (Signature) >>", true},
      {"<< /Subtype /Ink /Subj (Pencil) >>", false},
      {"<< /Subtype /FreeText /IT /FreeTextTypeWriter >>", true},
      {"<< /Subtype /FreeText /IT /FreeTextCallout >>", false},
      {"<< /Subtype /Square /QZFillSign true >>", true},
      {"<< /Subtype /Stamp /Name /QZDot /QZFillSign false >>", true},
      {"<< /Name /QZDot >>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    EXPECT_EQ(is_fill_sign_mark(doc, parse_dict(c.dict)), c.mark);
  }
}

TEST(FillSign, VisibleMarksOnly) {
  // In /F, 2 is the Hidden flag and 32 is NoView, so both marks are ignored; 4 is Print and leaves
  // the mark visible.
  EXPECT_FALSE(has_visible_fill_sign_mark(document_with("[4 0 R]", {"<< /Subtype /Stamp /Name /QZDot /F 2 >>"})));
  EXPECT_FALSE(has_visible_fill_sign_mark(document_with("[4 0 R]", {"<< /Subtype /Stamp /Name /QZDot /F 32 >>"})));
  EXPECT_TRUE(has_visible_fill_sign_mark(document_with("[4 0 R]", {"<< /Subtype /Stamp /Name /QZDot /F 4 >>"})));
}

TEST(FillSign, PictureAndRotationOfImageStamps) {
  const auto doc = document_with(
      "[4 0 R 5 0 R 6 0 R 7 0 R]",
      {"<< /Subtype /Stamp /Name /QZCustomSignature /QZPictureImage true /QZPicture 9 0 R /QZPictureRotate -180 >>",
       "<< /Subtype /Stamp /Name /QZCustomInitials /QZPictureImage true /QZPicture 9 0 R /QZPictureRotate 89.5 >>",
       "<< /Subtype /Stamp /Name /QZCustomInitials /QZPicture 9 0 R >>", "<< /Subtype /Stamp >>"});
  EXPECT_EQ(*image_stamp_picture(doc, 0, 0), (cos::ObjectId{9, 0}));
  // Success with an empty optional: the stamp names a picture but lacks the /QZPictureImage flag.
  EXPECT_EQ(*image_stamp_picture(doc, 0, 2), std::nullopt);
  // -180 is brought to the equal turn 180, while 89.5 and a missing entry both read as 0.
  EXPECT_EQ(*image_stamp_rotation(doc, 0, 0), 180);
  EXPECT_EQ(*image_stamp_rotation(doc, 0, 1), 0);
  EXPECT_EQ(*image_stamp_rotation(doc, 0, 3), 0);
  EXPECT_EQ(image_stamp_rotation(doc, 0, 4).error().describe(), "there is no comment 4 on page 0");
  EXPECT_EQ(image_stamp_picture(doc, 2, 0).error().describe(), "page 2 does not exist");
}

TEST(FillSign, RenderCopyGetsMissingAppearances) {
  const auto complete =
      document_with("[4 0 R]", {"<< /Subtype /Square /Rect [0 0 9 9] /C [1 0 0] /AP << /N 5 0 R >> >>", "<< >>"});
  // An empty result means nothing had to be added.
  EXPECT_FALSE(with_missing_appearances(complete));
  const auto missing = document_with("[4 0 R << /Subtype /Square /Rect [0 0 9 9] /C [1 0 0] >>]",
                                     {"<< /Subtype /Square /Rect [0 0 9 9] /C [1 0 0] >>"});
  const auto copy = with_missing_appearances(missing);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->get_object(4)->as_dictionary()->contains("AP"));
  EXPECT_FALSE(missing.get_object(4)->as_dictionary()->contains("AP"));
  // Entry 1 stands directly in /Annots, and this copy leaves it without an appearance.
  const auto items = read_page_annots(*copy, {3, 0});
  EXPECT_FALSE(items[1].as_dictionary()->contains("AP"));
}

}  // namespace
}  // namespace quirelet::annot
