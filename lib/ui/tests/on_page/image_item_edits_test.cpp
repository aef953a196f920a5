/*
 * Checks the edits on a placed image as pure functions: turned_image and cropped_image take an
 * Image and return a changed copy, so each test builds an input with picture() and compares
 * fields. Counterclockwise adds one quarter turn and clockwise takes one away, modulo 4. Crops are
 * stored as fractions but edited as whole percents.
 */
#include "on_page/image_item_edits.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

using Image = edit::AddedItemKind::Image;

Image picture(std::uint8_t turns, content::Rect rect) {
  Image image;
  image.quarter_turns = turns;
  image.rect = rect;
  // The crop is uneven, so a turn that reordered its four values would show up in the comparison.
  image.crop = {0.1, 0, 0.2, 0};
  return image;
}

TEST(ImageItemEdits, QuarterTurnsWrapKeepTheCentreAndSwapTheSides) {
  struct Case {
    std::uint8_t turns;
    ImageItemTurn turn;
    std::uint8_t after;
  };
  const Case cases[] = {{0, ImageItemTurn::RotateCounterclockwise, 1},
                        {3, ImageItemTurn::RotateCounterclockwise, 0},
                        {0, ImageItemTurn::RotateClockwise, 3},
                        {2, ImageItemTurn::RotateClockwise, 1}};
  for (const Case& c : cases) {
    // The 40 x 20 box is centred on (120, 210). Swapping the sides about that centre gives 20 x
    // 40, from (110, 190) to (130, 230).
    const Image turned = turned_image(picture(c.turns, {100, 200, 140, 220}), c.turn);
    EXPECT_EQ(turned.quarter_turns, c.after) << int(c.turns);
    EXPECT_EQ(turned.rect, (content::Rect{110, 190, 130, 230}));
    EXPECT_EQ(turned.crop, (std::array<double, 4>{0.1, 0, 0.2, 0}));
    EXPECT_FALSE(turned.flip_h || turned.flip_v);
  }
  // Two turns each way give the first item back.
  Image image = picture(1, {10, 20, 70, 40});
  // The turns go 1, 2, 3, 2, 1, while the box alternates between 60 x 20 and 20 x 60 about (40,
  // 30).
  for (const ImageItemTurn t : {ImageItemTurn::RotateCounterclockwise, ImageItemTurn::RotateCounterclockwise,
                                ImageItemTurn::RotateClockwise, ImageItemTurn::RotateClockwise}) {
    image = turned_image(image, t);
  }
  EXPECT_EQ(image.quarter_turns, 1);
  EXPECT_EQ(image.rect, (content::Rect{10, 20, 70, 40}));
}

TEST(ImageItemEdits, FlipsTurnOverOneAxisAndLeaveTheBox) {
  const Image h = turned_image(picture(2, {1, 2, 3, 4}), ImageItemTurn::FlipHorizontal);
  EXPECT_TRUE(h.flip_h);
  EXPECT_FALSE(h.flip_v);
  EXPECT_EQ(h.quarter_turns, 2);
  EXPECT_EQ(h.rect, (content::Rect{1, 2, 3, 4}));
  // Each flip toggles its own flag, so the second horizontal flip clears flip_h and leaves flip_v
  // set.
  const Image back = turned_image(turned_image(h, ImageItemTurn::FlipVertical), ImageItemTurn::FlipHorizontal);
  EXPECT_FALSE(back.flip_h);
  EXPECT_TRUE(back.flip_v);
}

TEST(ImageItemEdits, TheCropIsShownInWholePercentsAndAppliedOnlyWhenItChanges) {
  // Halves round up: 0.125 is 12.5 percent and shows as 13, while 0.4449 shows as 44.
  EXPECT_EQ(crop_percents({0.124, 0.125, 0.4449, 0}), (std::array<double, 4>{12, 13, 44, 0}));
  Image image = picture(0, {0, 0, 10, 10});
  image.crop = {0.124, 0, 0, 0};
  // What the fields show, committed unchanged, still writes the whole percents.
  const auto rounded = cropped_image(image, crop_percents(image.crop));
  ASSERT_TRUE(rounded.has_value());
  EXPECT_EQ(rounded->crop, (std::array<double, 4>{0.12, 0, 0, 0}));
  // The stored crop now equals the whole percents, so there is no edit to make and the result is
  // empty.
  EXPECT_FALSE(cropped_image(*rounded, crop_percents(rounded->crop)).has_value());
  const auto cut = cropped_image(*rounded, {12, 5, 0, 45});
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->crop, (std::array<double, 4>{0.12, 0.05, 0, 0.45}));
}

}  // namespace
}  // namespace quirelet::gui
