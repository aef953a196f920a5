#pragma once
// Measurement scales: what one unit of page space stands for in a real-world unit, read from and
// written to PDF Measure dictionaries (rectilinear only), built from one factor, or calibrated
// from two points a known distance apart.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/measure/measure_error.hpp"

namespace quirelet::measure {

using Point = annot::Point;

struct MeasureScale {
  double x = 1;                // page x distance (user units) to `unit`
  double y = 1;                // the same along y
  std::string unit = {};       // 1 to 24 printable characters
  double distance_factor = 1;  // applied to a length in `unit`
  double area_factor = 1;      // applied to an area in square `unit`
  std::string area_unit = {};
  std::uint8_t precision = 2;  // decimal places shown, 0 to 6
  std::string ratio = {};      // as shown to users, at most 256 bytes

  // Factors within 1e-12..1e12, precision at most 6, usable labels and ratio.
  [[nodiscard]] std::expected<void, MeasureError> validate() const;
  // One factor on both axes, distance and area factors 1, area unit "{unit}^2" and the ratio
  // "1 pt = {factor} {unit}"; validated.
  [[nodiscard]] static std::expected<MeasureScale, MeasureError> uniform(std::string_view unit, double factor,
                                                                         std::uint8_t precision);

  friend bool operator==(const MeasureScale&, const MeasureScale&) = default;
};

// One number format array: its unit label, conversion factor and decimal places.
struct NumberFormat {
  std::string unit;
  double factor = 1;
  std::uint8_t precision = 2;
};

// The validated scale a Measure dictionary describes; the object may be a reference, a
// dictionary or a stream.
[[nodiscard]] std::expected<MeasureScale, MeasureError> read_measure_dictionary(const cos::CosDocument& document,
                                                                                const cos::CosObject& object);
// The number format array under the one-letter `key` of a Measure dictionary.
[[nodiscard]] std::expected<NumberFormat, MeasureError> read_number_format(const cos::CosDocument& document,
                                                                           const cos::CosDictionary& measure,
                                                                           std::string_view key);
// The Measure dictionary of a scale; fails only when the scale does not validate. Reading it
// back gives the same scale.
[[nodiscard]] std::expected<cos::CosObject, MeasureError> write_measure_dictionary(const MeasureScale& scale);
// An Array holding one number format dictionary.
[[nodiscard]] cos::CosObject write_number_format(std::uint8_t precision, std::string_view unit, double factor);

// The uniform scale that puts the two page points `distance` units apart.
[[nodiscard]] std::expected<MeasureScale, MeasureError> calibrate_scale(Point first, Point second, double distance,
                                                                        std::string_view unit, std::uint8_t precision);

// Both coordinates finite and within 1e9 in magnitude.
[[nodiscard]] bool within_geometry_limits(Point point) noexcept;

}  // namespace quirelet::measure
