#pragma once
// Turning pages with the wheel in the single-page layout: when a scroll is strong enough to
// turn the page, and how one continued movement (a touchpad's inertia included) turns only one.
#include <cstdint>
#include <limits>
#include <optional>

namespace quirelet::gui {

struct DocumentTab;

enum class WheelUnit : std::uint8_t { Points, Lines, Pages };
enum class WheelPhase : std::uint8_t { Start, Move, End, Cancel };
enum class FlipDirection : std::int8_t { Back = -1, Forward = 1 };

struct WheelFlipState {
  double last_event = -std::numeric_limits<double>::infinity();
  double last_check = -std::numeric_limits<double>::infinity();
  float accumulated = 0;
  std::optional<FlipDirection> last_flip;
  enum class Gesture : std::uint8_t { Idle, Touch, ContinuedTouch } gesture = Gesture::Idle;
  std::optional<double> clean_end;
};

// One wheel event; the direction to turn, if the event turns the page. A negative delta turns
// forward.
[[nodiscard]] std::optional<FlipDirection> wheel_flip_direction(WheelFlipState& state, WheelUnit unit, float delta,
                                                                WheelPhase phase, double time, bool allowed);

// One wheel event of a tab in the single-page layout (none in any other layout): turns to the
// next or previous page when the event is strong enough; true when the current page changed.
[[nodiscard]] bool wheel_page_flip(DocumentTab& tab, WheelUnit unit, float delta, WheelPhase phase, double time,
                                   bool allowed);

}  // namespace quirelet::gui
