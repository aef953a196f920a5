/*
 * Collects repaint requests, immediate or delayed, under a mutex and then calls the wake function.
 * take_repaint consumes what is due, and next_deadline tells a loop how long it may sleep.
 */
#include <algorithm>
#include <utility>

#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::shell {

void UiHandle::request_repaint() {
  std::function<void()> wake;
  {
    const std::lock_guard lock(mutex_);
    repaint_ = true;
    wake = wake_;
  }
  // Called on a copy after unlocking, so the function may use this handle without deadlock.
  if (wake) wake();
}

void UiHandle::request_repaint_after(double seconds) {
  // Zero, negative and NaN delays all count as now.
  if (!(seconds > 0)) {
    request_repaint();
    return;
  }
  const auto when = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(seconds));
  std::function<void()> wake;
  {
    const std::lock_guard lock(mutex_);
    // The earliest request wins: 5 s followed at once by 2 s leaves only the 2 s deadline.
    deadline_ = deadline_ ? std::min(*deadline_, when) : when;
    wake = wake_;
  }
  // The loop may be asleep with a later deadline: wake it so it can wait for this one.
  if (wake) wake();
}

bool UiHandle::take_repaint() {
  const std::lock_guard lock(mutex_);
  bool due = std::exchange(repaint_, false);
  if (deadline_ && *deadline_ <= std::chrono::steady_clock::now()) {
    // Only a deadline that has passed is cleared; a future one survives an immediate repaint.
    deadline_.reset();
    due = true;
  }
  return due;
}

std::optional<std::chrono::steady_clock::time_point> UiHandle::next_deadline() {
  const std::lock_guard lock(mutex_);
  return deadline_;
}

void UiHandle::set_wake(std::function<void()> wake) {
  const std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

}  // namespace quirelet::ui::shell
