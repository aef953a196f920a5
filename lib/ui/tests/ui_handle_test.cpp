/*
 * Drives a UiHandle without a window: a counting callback takes the wake-ups, take_repaint
 * consumes a pending request, and next_deadline shows a delayed one still waiting. Both tests
 * first take the repaint a new handle starts with, so later results come from their own requests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::shell {
namespace {

TEST(UiHandle, RepaintsAskedFromOtherThreadsWakeTheWindowOnce) {
  UiHandle handle;
  std::atomic<int> wakes = 0;
  handle.set_wake([&wakes] { ++wakes; });
  EXPECT_TRUE(handle.take_repaint());  // a new window draws its first frame
  EXPECT_FALSE(handle.take_repaint());
  std::thread worker([&handle] { handle.request_repaint(); });
  worker.join();
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(handle.take_repaint());
  EXPECT_FALSE(handle.take_repaint());
}

TEST(UiHandle, ADelayedRepaintIsDueAtItsDeadlineAndTheEarliestWins) {
  UiHandle handle;
  (void)handle.take_repaint();
  handle.request_repaint_after(60);
  const auto late = handle.next_deadline();
  ASSERT_TRUE(late.has_value());
  handle.request_repaint_after(0.02);
  ASSERT_TRUE(handle.next_deadline().has_value());
  EXPECT_LT(*handle.next_deadline(), *late);
  EXPECT_FALSE(handle.take_repaint());
  // 30 ms outlasts the 0.02 s deadline. The 60 s request does not survive the take: no deadline is
  // left afterwards.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(handle.take_repaint());
  EXPECT_FALSE(handle.next_deadline().has_value());
  handle.request_repaint_after(0);  // no delay is a repaint now
  EXPECT_TRUE(handle.take_repaint());
}

}  // namespace
}  // namespace quirelet::ui::shell
