// Checking and building scales. Every scale is checked before it is used or stored, so a value
// read from a file can never turn into an unusable label or a factor that overflows a reading.
#include <cmath>

#include "decimal_text.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/measure/scale.hpp"

namespace quirelet::measure {
namespace {

// The lower bound also shuts out zero and negative factors, which would make every reading zero or
// negative.
constexpr double kMinFactor = 1e-12;
constexpr double kMaxFactor = 1e12;
constexpr std::size_t kMaxLabelCharacters = 24;
constexpr std::size_t kMaxRatioBytes = 256;

bool usable_factor(double value) noexcept {
  return std::isfinite(value) && value >= kMinFactor && value <= kMaxFactor;
}

bool is_control(char32_t c) noexcept {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Looks at decoded code points rather than bytes, because the bytes 0x80 to 0x9F also occur inside
// ordinary multi-byte UTF-8 characters.
bool has_control_character(std::string_view text) {
  bool found = false;
  base::for_each_code_point(text, [&](char32_t c) { found = found || is_control(c); });
  return found;
}

// Length is counted in code points, so "m²" counts as 2 although it takes 3 bytes. Trimming only
// tests for a label made of nothing but white space; the label itself is left unchanged.
bool usable_label(std::string_view label) {
  std::size_t characters = 0;
  base::for_each_code_point(label, [&](char32_t) { ++characters; });
  return characters <= kMaxLabelCharacters && !base::trim_unicode_white_space(label).empty() &&
         !has_control_character(label);
}

}  // namespace

bool within_geometry_limits(Point point) noexcept {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::abs(point.x) <= 1e9 && std::abs(point.y) <= 1e9;
}

std::expected<void, MeasureError> MeasureScale::validate() const {
  if (!usable_factor(x) || !usable_factor(y) || !usable_factor(distance_factor) || !usable_factor(area_factor)) {
    return std::unexpected(MeasureError::message("scale factors must be finite and between 1e-12 and 1e12"));
  }
  if (precision > 6) return std::unexpected(MeasureError::message("precision must be between 0 and 6 decimal places"));
  if (!usable_label(unit) || !usable_label(area_unit)) {
    return std::unexpected(MeasureError::message("unit labels must be 1 to 24 printable characters"));
  }
  // Unlike a label, the ratio may be empty, and its limit is in bytes.
  if (ratio.size() > kMaxRatioBytes || has_control_character(ratio)) {
    return std::unexpected(MeasureError::message("invalid scale ratio"));
  }
  return {};
}

// The factor sits in x and y, while the distance and area factors stay 1. Everything is checked at
// the end by validate, so a bad factor, unit or precision comes back as an error.
std::expected<MeasureScale, MeasureError> MeasureScale::uniform(std::string_view unit, double factor,
                                                                std::uint8_t precision) {
  MeasureScale scale;
  scale.x = factor;
  scale.y = factor;
  scale.unit = std::string(unit);
  scale.distance_factor = 1;
  scale.area_factor = 1;
  // The derived label must also fit in 24 characters, so the unit itself can have at most 22.
  scale.area_unit = scale.unit + "^2";
  scale.precision = precision;
  scale.ratio = "1 pt = " + detail::shortest_decimal(factor) + " " + scale.unit;
  if (auto valid = scale.validate(); !valid) return std::unexpected(valid.error());
  return scale;
}

// Points (0, 0) and (30, 40) lie 50 apart; calling that 10 m gives a factor of 0.2 m per point.
std::expected<MeasureScale, MeasureError> calibrate_scale(Point first, Point second, double distance,
                                                          std::string_view unit, std::uint8_t precision) {
  if (!within_geometry_limits(first) || !within_geometry_limits(second)) {
    return std::unexpected(MeasureError::message(kGeometryMessage));
  }
  if (!std::isfinite(distance) || distance <= 0) {
    return std::unexpected(MeasureError::message("calibration distance must be finite and positive"));
  }
  const double between = std::hypot(second.x - first.x, second.y - first.y);
  // Keeps the division below away from zero. The quotient can still be out of range: 1e9 over 1e-6
  // is 1e15, which uniform rejects.
  if (between < 1e-6) return std::unexpected(MeasureError::message("calibration needs two distinct points"));
  return MeasureScale::uniform(unit, distance / between, precision);
}

}  // namespace quirelet::measure
