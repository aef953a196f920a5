// Gradient colour tables: built once per painting, read once per device pixel.
#include "gradient_table.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::pdf_raster {

// Samples the gradient at evenly spaced positions and stores finished colours, so pixel() only has
// to mix neighbouring entries.
std::optional<GradientTable> GradientTable::make(const pdf_interpret::EncodedShading& shading, float s_low,
                                                 float s_high, std::size_t entries) {
  const auto* gradient = std::get_if<pdf_interpret::encoded::Gradient>(&shading.kind);
  if (gradient == nullptr || !shading.color_space) return std::nullopt;
  // Written as a negated test so that a NaN bound is refused too; s_low equal to s_high is
  // accepted.
  if (!(s_low >= 0 && s_high <= 1 && s_low <= s_high)) return std::nullopt;
  GradientTable table;
  entries = std::clamp(entries, kMinEntries, kMaxEntries);
  table.low_ = s_low;
  table.high_ = s_high;
  // 256 entries over 0.25..0.75 give 255 / 0.5 = 510 steps per unit, so pixel(0.5) reads position
  // 127.5. An empty span keeps one entry and a zero step.
  table.steps_per_unit_ = s_high > s_low ? static_cast<float>(entries - 1) / (s_high - s_low) : 0.0F;
  table.entries_.resize(s_high > s_low ? entries : 1);
  const auto last = static_cast<float>(table.entries_.size() - 1);
  for (std::size_t i = 0; i < table.entries_.size(); ++i) {
    // The last entry sits exactly on s_high, so an extended end takes the end colour itself.
    const float s = i + 1 == table.entries_.size() ? s_high : s_low + (s_high - s_low) * (static_cast<float>(i) / last);
    const auto sample = pdf_interpret::gradient_color(*gradient, s, *shading.color_space);
    // The entry stays unpainted, and pixel() then takes the nearer neighbour instead of mixing.
    if (!sample) continue;
    const float alpha = (*sample)[3] * shading.alpha;
    // The transfer must see the colour before alpha is multiplied in.
    const pdf_interpret::RgbaColor color = pdf_interpret::apply_transfer_functions(*sample, shading.transfer);
    // NaN is tested first because std::clamp would let it through.
    const auto byte = [](float v) { return (std::isnan(v) ? 0.0F : std::clamp(v, 0.0F, 1.0F)) * 255.0F + 0.5F; };
    table.entries_[i] =
        Entry{{byte(color[0] * alpha), byte(color[1] * alpha), byte(color[2] * alpha), byte(alpha)}, true};
  }
  return table;
}

}  // namespace quirelet::pdf_raster
