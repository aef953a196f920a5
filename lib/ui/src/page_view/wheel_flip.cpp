/*
 * Turns timed wheel events into page turns. Each event first updates the gesture kept in the tab's
 * WheelFlipState; then a strong step outside a touch gesture can turn at once, while smaller
 * movement adds up to a threshold. Events must reach the same state in time order, because the
 * decisions rest on the gaps between them.
 */
#include "page_view/wheel_flip.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/document_tab.hpp"

namespace quirelet::gui {
namespace {

constexpr float kFlipDistance = 40;
constexpr double kQuietTime = 0.15;
constexpr double kContinuation = 0.1;
constexpr double kMovementPause = 1.0;

FlipDirection direction_of(float delta) {
  return delta < 0 ? FlipDirection::Forward : FlipDirection::Back;
}

}  // namespace

std::optional<FlipDirection> wheel_flip_direction(WheelFlipState& state, WheelUnit unit, float delta, WheelPhase phase,
                                                  double time, bool allowed) {
  using Gesture = WheelFlipState::Gesture;
  // Rejected before anything is stored: a NaN kept in last_event would make the next gap
  // comparisons false.
  if (!std::isfinite(time)) return std::nullopt;
  const double gap = time - state.last_event;
  state.last_event = time;
  if (gap > kMovementPause) state.gesture = Gesture::Idle;
  if (phase == WheelPhase::End || phase == WheelPhase::Cancel) {
    // Only a plain Touch leaves an end time, so a continuation cannot itself be continued.
    state.clean_end = state.gesture == Gesture::Touch ? std::optional<double>(time) : std::nullopt;
    state.gesture = Gesture::Idle;
    return std::nullopt;
  }
  if (phase == WheelPhase::Start) {
    const std::optional<double> ended = std::exchange(state.clean_end, std::nullopt);
    // A Start within 0.1 s of that end keeps accumulated and last_flip, so inertia in the flipped
    // direction turns no second page.
    if (ended && time - *ended <= kContinuation) {
      state.gesture = Gesture::ContinuedTouch;
    } else {
      state.gesture = Gesture::Touch;
      state.accumulated = 0;
      state.last_flip.reset();
    }
    return std::nullopt;
  }
  if (delta == 0 || !std::isfinite(delta)) return std::nullopt;
  if (state.gesture == Gesture::Idle) {
    const bool strong = unit == WheelUnit::Pages || (unit == WheelUnit::Lines && std::abs(delta) >= 1) ||
                        (unit == WheelUnit::Points && std::abs(delta) >= 8 && gap >= 0.02);
    // Turning here leaves last_check alone, so full wheel notches in quick succession can each
    // turn a page.
    if (time - state.last_check > kQuietTime && strong) {
      if (!allowed) return std::nullopt;
      state.accumulated = 0;
      state.last_flip = direction_of(delta);
      return state.last_flip;
    }
    if (gap > kQuietTime) {
      state.accumulated = 0;
      state.last_flip.reset();
    }
  }
  state.last_check = time;
  if (!allowed) {
    state.accumulated = 0;
    return std::nullopt;
  }
  if (state.last_flip == direction_of(delta)) return std::nullopt;
  const float step = unit == WheelUnit::Points ? delta : delta * kFlipDistance;
  // In a touch, three Points events of -15 reach -45 and turn forward; Lines of 0.5 count 20 each,
  // so two suffice.
  state.accumulated += std::clamp(step, -kFlipDistance, kFlipDistance);
  if (std::abs(state.accumulated) < kFlipDistance) return std::nullopt;
  state.accumulated = 0;
  state.last_flip = direction_of(delta);
  return state.last_flip;
}

bool wheel_page_flip(DocumentTab& tab, WheelUnit unit, float delta, WheelPhase phase, double time, bool allowed) {
  if (tab.view.page_layout != PageLayout::Single) return false;
  const auto turn = wheel_flip_direction(tab.view.wheel_flip, unit, delta, phase, time, allowed);
  if (!turn) return false;
  const std::uint64_t before = tab.current_page;
  // Back on page 0 asks for page 0 again, since the unsigned index would wrap.
  tab.go_to_page(*turn == FlipDirection::Forward ? before + 1 : (before == 0 ? 0 : before - 1));
  return tab.current_page != before;
}

}  // namespace quirelet::gui
