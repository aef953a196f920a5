/*
 * Turns a vertex list and a scale into a reading. The vertices and the scale are checked against
 * their limits first, then length, area, end-to-end offsets and angle are worked out whatever the
 * kind. The kind only chooses whether length or area becomes the value, along with the unit that
 * goes with it. How many vertices a kind needs is not tested here: a single vertex simply measures
 * 0.
 */
#include "quirelet/measure/compute.hpp"

#include <array>
#include <cmath>

#include "decimal_text.hpp"

namespace quirelet::measure {
namespace {

constexpr std::size_t kMaxVertices = 2048;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr std::array<std::string_view, 3> kKindWords{"distance", "perimeter", "area"};

double scaled_length(std::span<const Point> vertices, const MeasureScale& scale) {
  double sum = 0;
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    // Each axis is scaled before the hypotenuse is taken, because x and y may have different
    // factors: a step of (3, 4) with factors 1 and 2 is hypot(3, 8), about 8.54, not 5.
    sum += std::hypot((vertices[i].x - vertices[i - 1].x) * scale.x, (vertices[i].y - vertices[i - 1].y) * scale.y);
  }
  return sum * scale.distance_factor;
}

// The shoelace sum taken relative to the first vertex, which keeps large page coordinates from
// cancelling out the small differences that make up the area.
double scaled_area(std::span<const Point> vertices, const MeasureScale& scale) {
  if (vertices.size() < 3) return 0;
  const Point origin = vertices.front();
  double sum = 0;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Point& a = vertices[i];
    const Point& b = vertices[(i + 1) % vertices.size()];
    sum += 0.5 * ((a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x));
  }
  // The sum is negative for clockwise vertices, so its magnitude is taken and the drawing
  // direction does not matter.
  return ((std::abs(sum) * scale.x) * scale.y) * scale.area_factor;
}

}  // namespace

std::string_view measure_kind_word(MeasureKind kind) noexcept {
  return kKindWords[static_cast<std::size_t>(kind) < kKindWords.size() ? static_cast<std::size_t>(kind) : 0];
}

std::optional<MeasureKind> measure_kind_from_word(std::string_view word) noexcept {
  for (std::size_t i = 0; i < kKindWords.size(); ++i) {
    // The index is cast straight to the enum, so the words must stay in the order of the
    // enumerator values.
    if (kKindWords[i] == word) return static_cast<MeasureKind>(i);
  }
  return std::nullopt;
}

std::expected<MeasureResult, MeasureError> compute_measurement(MeasureKind kind, std::span<const Point> vertices,
                                                               const MeasureScale& scale) {
  if (vertices.size() > kMaxVertices) return std::unexpected(MeasureError::message(kGeometryMessage));
  for (const Point& vertex : vertices) {
    if (!within_geometry_limits(vertex)) return std::unexpected(MeasureError::message(kGeometryMessage));
  }
  if (auto valid = scale.validate(); !valid) return std::unexpected(valid.error());

  MeasureResult result;
  result.kind = kind;
  result.length = scaled_length(vertices, scale);
  result.area = scaled_area(vertices, scale);
  if (!vertices.empty()) {
    result.delta_x = (vertices.back().x - vertices.front().x) * scale.x;
    result.delta_y = (vertices.back().y - vertices.front().y) * scale.y;
  }
  // Taken from the scaled offsets between first and last vertex, in degrees from -180 to 180; a
  // path that ends where it began gives 0.
  result.angle = std::atan2(result.delta_y, result.delta_x) * kDegreesPerRadian;
  const bool area = kind == MeasureKind::Area;
  result.value = area ? result.area : result.length;
  result.unit = area ? scale.area_unit : scale.unit;
  result.label = detail::fixed_decimal(result.value, scale.precision) + " " + result.unit;
  if (!std::isfinite(result.value)) return std::unexpected(MeasureError::message("measurement overflows its scale"));
  return result;
}

}  // namespace quirelet::measure
