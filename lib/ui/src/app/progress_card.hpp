#pragma once
// The sizes and numbers of the two overlays at the bottom of the window: the progress card of a
// background job and the status notice above it.
#include <optional>
#include <string>

namespace quirelet::gui {

// A background job that reports progress; its owner sets and clears it.
struct JobProgress {
  // Already translated.
  std::string label;
  // Expected in 0 to 1.
  float fraction = 0;
  bool cancellable = false;
};

// A value that glides to its target over a fixed time instead of jumping.
class GlidingValue {
 public:
  explicit GlidingValue(double seconds) : seconds_(seconds) {}
  // The value at `now` on its way to `target`; a new target starts from where the value is.
  float at(float target, double now);

 private:
  double seconds_;
  float from_ = 0;
  float to_ = 0;
  double start_ = 0;
  bool started_ = false;
};

// The fraction a job's report stands for: clamped to 0 … 1, 0 for one that is not a number.
[[nodiscard]] float progress_target(float fraction);
// The whole percent shown for a fraction, exact halves to the even neighbour.
[[nodiscard]] int progress_percent(float fraction);
// The card's body width in a window `width` points wide.
[[nodiscard]] float progress_card_width(float width);
// The notice's widest body in a window `width` points wide.
[[nodiscard]] float notice_max_width(float width);
// How far above the window's bottom edge the notice sits: above the card when one shows.
[[nodiscard]] float notice_bottom_offset(std::optional<float> card_height);

}  // namespace quirelet::gui
