// Page turning by the wheel in the single-page layout.
#include "page_view/wheel_flip.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/document_tab.hpp"

namespace quirelet::gui {
namespace {

constexpr auto kForward = FlipDirection::Forward;
constexpr auto kBack = FlipDirection::Back;

TEST(WheelFlip, NotchesTurnAtOnceUnlessSmallScrollingCameJustBefore) {
  WheelFlipState state;
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Lines, -1, WheelPhase::Move, 10.0, true), kForward);
  // An immediate turn does not count as a check: the next notch 0.05 s later turns again.
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Lines, -1, WheelPhase::Move, 10.05, true), kForward);

  WheelFlipState fine;
  EXPECT_EQ(wheel_flip_direction(fine, WheelUnit::Points, -3, WheelPhase::Move, 20.0, true), std::nullopt);
  // 3 + 40 points reach the distance and turn.
  EXPECT_EQ(wheel_flip_direction(fine, WheelUnit::Lines, -1, WheelPhase::Move, 20.05, true), kForward);
  // More of the same movement never turns twice the same way.
  EXPECT_EQ(wheel_flip_direction(fine, WheelUnit::Lines, -1, WheelPhase::Move, 20.10, true), std::nullopt);
  // Scrolling back in the same movement gathers from 0 and turns back after 40 points.
  EXPECT_EQ(wheel_flip_direction(fine, WheelUnit::Points, 30, WheelPhase::Move, 20.14, true), std::nullopt);
  EXPECT_EQ(wheel_flip_direction(fine, WheelUnit::Points, 10, WheelPhase::Move, 20.18, true), kBack);
}

TEST(WheelFlip, ATouchGestureTurnsOncePerMovementAndAQuickSecondSwipeContinuesIt) {
  WheelFlipState state;
  (void)wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::Start, 1.0, true);
  int turns = 0;
  for (int i = 1; i <= 30; ++i) {
    turns += wheel_flip_direction(state, WheelUnit::Points, -5, WheelPhase::Move, 1.0 + 0.01 * i, true) ? 1 : 0;
  }
  (void)wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::End, 1.31, true);
  EXPECT_EQ(turns, 1);
  // Started again within 0.1 s of a clean end: the recorded direction holds.
  (void)wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::Start, 1.35, true);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Points, -20, WheelPhase::Move, 1.36, true), std::nullopt);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Points, -25, WheelPhase::Move, 1.37, true), std::nullopt);
  (void)wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::End, 1.40, true);
  // A fresh gesture later turns again.
  (void)wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::Start, 3.0, true);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Points, -25, WheelPhase::Move, 3.01, true), std::nullopt);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Points, -25, WheelPhase::Move, 3.02, true), kForward);
}

TEST(WheelFlip, ADisallowedMoveResetsTheGatheredScrollAndZeroDeltasStillRecordPhases) {
  WheelFlipState state;
  (void)wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::Start, 1.0, true);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Points, -30, WheelPhase::Move, 1.01, true), std::nullopt);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Points, -30, WheelPhase::Move, 1.02, false), std::nullopt);
  EXPECT_EQ(state.accumulated, 0);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::Move, 1.03, true), std::nullopt);
  (void)wheel_flip_direction(state, WheelUnit::Points, 0, WheelPhase::End, 1.04, true);
  EXPECT_EQ(state.clean_end, 1.04);
  EXPECT_EQ(wheel_flip_direction(state, WheelUnit::Lines, -1, WheelPhase::Move, std::nan(""), true), std::nullopt);
}

// The tab turns only in the single-page layout, never before the first page nor past the
// last, and says whether its page changed.
TEST(WheelFlip, ATabTurnsItsPageOnlyInTheSinglePageLayoutAndWithinItsPages) {
  DocumentTab tab;
  tab.page_count = 2;
  EXPECT_FALSE(wheel_page_flip(tab, WheelUnit::Lines, -1, WheelPhase::Move, 1.0, true));
  EXPECT_EQ(tab.current_page, 0u);
  tab.view.page_layout = PageLayout::Single;
  EXPECT_TRUE(wheel_page_flip(tab, WheelUnit::Lines, -1, WheelPhase::Move, 2.0, true));
  EXPECT_EQ(tab.current_page, 1u);
  EXPECT_FALSE(wheel_page_flip(tab, WheelUnit::Lines, -1, WheelPhase::Move, 3.0, true));
  EXPECT_EQ(tab.current_page, 1u);
  EXPECT_TRUE(wheel_page_flip(tab, WheelUnit::Lines, 1, WheelPhase::Move, 4.0, true));
  EXPECT_FALSE(wheel_page_flip(tab, WheelUnit::Lines, 1, WheelPhase::Move, 5.0, true));
  EXPECT_EQ(tab.current_page, 0u);
}

}  // namespace
}  // namespace quirelet::gui
