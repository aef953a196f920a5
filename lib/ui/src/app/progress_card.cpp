#include "app/progress_card.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::gui {

float GlidingValue::at(float target, double now) {
  const auto current = [&] {
    if (!started_) return target;
    const double t = std::clamp((now - start_) / seconds_, 0.0, 1.0);
    return static_cast<float>(from_ + (to_ - from_) * t);
  };
  if (!started_ || target != to_) {
    // The first report shows at once; later ones glide from where the value is.
    from_ = current();
    to_ = target;
    start_ = now;
    started_ = true;
  }
  return current();
}

float progress_target(float fraction) {
  return std::isfinite(fraction) ? std::clamp(fraction, 0.0F, 1.0F) : 0.0F;
}

int progress_percent(float fraction) {
  return static_cast<int>(std::nearbyint(static_cast<double>(progress_target(fraction)) * 100.0));
}

float progress_card_width(float width) {
  return std::max(std::min(width - 64, 340.0F), 160.0F);
}

float notice_max_width(float width) {
  return std::min(std::max(width - 64, 1.0F), 560.0F);
}

float notice_bottom_offset(std::optional<float> card_height) {
  if (card_height && *card_height > 0) return *card_height + 28 + 10;
  return 28;
}

}  // namespace quirelet::gui
