// Damaged annotation dictionaries go through every comment operation without harm: each either
// succeeds or reports an error, and the comment list stays readable.
#include <gtest/gtest.h>

#include <algorithm>

#include "annot_fixture.hpp"
#include "quirelet/annot/delete.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/fill_sign.hpp"
#include "quirelet/annot/resize.hpp"
#include "quirelet/annot/review.hpp"
#include "quirelet/annot/style.hpp"
#include "quirelet/annot/summaries.hpp"

namespace quirelet::annot {
namespace {

// Makes 20,000 quadrilaterals of eight numbers each, so that a long array is read in full and not
// cut short.
std::string huge_quad_points() {
  std::string numbers = "/QuadPoints [";
  for (int i = 0; i < 20'000; ++i) numbers += "1 2 3 4 5 6 7 8 ";
  return numbers + "]";
}

// Results of most calls are thrown away on purpose: an operation may refuse a broken comment, but
// it has to return. The checks that remain pin down what is listed and what a cyclic delete
// removes.
TEST(Damaged, EveryOperationCopesWithBrokenComments) {
  const std::vector<std::string> bodies{
      "<< /Subtype /Highlight /C [1 1 0] " + huge_quad_points() + " /Rect [0 0 10 10] >>",           // 4
      "<< /Subtype /Text /IRT 6 0 R /NM (a) /Popup 6 0 R >>",                                        // 5: no /Rect
      "<< /Subtype /Text /IRT 5 0 R /Parent 5 0 R /Rect (x) >>",                                     // 6: /IRT cycle
      "<< /Subtype 7 /Rect [0 0 10 10] /F /Locked /C (red) >>",                                      // 7: wrong types
      "<< /Subtype /Ink /Rect [0 0 10 10] /C [0 0 0] /InkList [[1 2 3] 9 0 R [/X]] /BS 3 >>",        // 8
      "[1 2 3]",                                                                                     // 9
      "<< /Subtype /FreeText /Rect [0 0 1e300 -1e300] /CL [1 2 3 4 5 6] /RD [-1 0 0 0] /DA 5 >>",    // 10
      "<< /Subtype /Line /L [0 0 1e308 1e308] /Rect [0 0 1 1] /C [0 0 0] /LE [/Square /Circle] >>",  // 11
  };
  // The bodies become objects 4 to 11, so the list also names an object 12 that has no body here,
  // followed by a bare number and a string that are no references at all.
  auto doc = test::document_with("[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 99 (junk)]", bodies);
  const CommentContext context{"x", "D:2025"};
  const std::size_t count = read_page_annots(doc, {3, 0}).size();
  const auto summaries = collect_comment_summaries(doc);
  EXPECT_EQ(summaries.size(), 6U);  // item 7 has no Subtype name, 9 is no dictionary
  const auto highlight =
      std::find_if(summaries.begin(), summaries.end(), [](const CommentSummary& s) { return s.kind == "Highlight"; });
  ASSERT_NE(highlight, summaries.end());
  EXPECT_EQ(highlight->quads.size(), 20'000U);
  // The loop runs over raw list positions and not over the summaries, so items that are not listed
  // as comments are tried as well.
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    (void)read_comment_properties(doc, 0, i);
    // The operations pile up on one copy, so later ones also meet what earlier ones wrote. Working
    // on a clone gives each index the same damaged start.
    auto copy = doc.clone();
    (void)set_comment_locked(copy, 0, i, true);
    (void)move_comment(copy, 0, i, 3, 4, context);
    (void)resize_comment(copy, 0, i, {0, 0, 50, 50}, context);
    (void)edit_comment_text(copy, 0, i, "new text", context);
    (void)set_comment_properties(copy, 0, i, RgbColor{1, 0, 0}, 0.5, 2, std::nullopt, context);
    (void)set_comment_info(copy, 0, i, std::string("a"), std::string("b"), std::nullopt, context);
    (void)reply_to_comment(copy, 0, i, "reply", "me", context, ReviewStatus::Accepted);
    (void)set_comment_marked(copy, 0, i, true, "me", context);
    (void)erase_ink(copy, 0, i, {{1, 2}}, 5, context);
    (void)image_stamp_rotation(copy, 0, i);
    (void)collect_comment_summaries(copy);
    // Deleting needs a fresh clone, because it shifts the positions that the calls above rely on.
    auto deleting = doc.clone();
    (void)delete_comment(deleting, 0, i);
    (void)collect_comment_summaries(deleting);
  }
  (void)with_missing_appearances(doc);
  (void)has_visible_fill_sign_mark(doc);
  // Index 1 is object 5, which replies to 6, which replies to 5. Collecting the replies has to
  // stop at a comment already seen; both leave the list, hence count - 2.
  auto cyclic = doc.clone();
  ASSERT_TRUE(delete_comment(cyclic, 0, 1));  // the reply cycle goes as one
  EXPECT_EQ(read_page_annots(cyclic, {3, 0}).size(), count - 2);
}

}  // namespace
}  // namespace quirelet::annot
