#pragma once
// Turning the vertices of a measurement into a reading in the units of its scale.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/measure/scale.hpp"

namespace quirelet::measure {

enum class MeasureKind : std::uint8_t { Distance = 0, Perimeter = 1, Area = 2 };

// "distance", "perimeter" or "area".
[[nodiscard]] std::string_view measure_kind_word(MeasureKind kind) noexcept;
[[nodiscard]] std::optional<MeasureKind> measure_kind_from_word(std::string_view word) noexcept;

struct MeasureResult {
  MeasureKind kind = MeasureKind::Distance;
  double value = 0;   // `area` for an area, else `length`
  std::string unit;   // the scale's area unit for an area, else its unit
  std::string label;  // value with the scale's decimals, a blank and the unit
  double delta_x = 0;
  double delta_y = 0;
  double angle = 0;   // degrees, -180 to 180
  double length = 0;  // open path through the vertices, times the distance factor
  double area = 0;    // polygon closed back to the first vertex, times the area factor

  friend bool operator==(const MeasureResult&, const MeasureResult&) = default;
};

// The reading of `vertices` (page user units). The vertex count a kind needs is not tested here.
[[nodiscard]] std::expected<MeasureResult, MeasureError> compute_measurement(MeasureKind kind,
                                                                             std::span<const Point> vertices,
                                                                             const MeasureScale& scale);

}  // namespace quirelet::measure
