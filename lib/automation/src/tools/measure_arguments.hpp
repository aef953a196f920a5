#pragma once
// What the measurement tools share: the vertex list read from display points, and the JSON forms
// of scales and readings.
#include <cstddef>
#include <utility>
#include <vector>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/measure/compute.hpp"
#include "quirelet/measure/snapping.hpp"

namespace quirelet::automation {

struct MeasurementPoints {
  std::size_t page = 0;
  std::vector<measure::Point> vertices;  // PDF user space
};

// `doc`, `page` and `points` ([x, y] display points, at most 2048) mapped into user space.
[[nodiscard]] ArgResult<MeasurementPoints> read_measurement_points(ToolSession& session, const Json& args);
// A display point of the page in user space; the engine's refusal as Failed.
[[nodiscard]] ArgResult<measure::Point> display_to_user(const engine::DocumentSession& document, std::size_t page,
                                                        measure::Point display);
[[nodiscard]] ArgResult<measure::Point> user_to_display(const engine::DocumentSession& document, std::size_t page,
                                                        measure::Point user);
// The snap result object: the snapped user-space point mapped back onto the displayed page of
// `doc`, its kind's text and its distance from `at` (null when not finite).
[[nodiscard]] ArgResult<Json> describe_snap_point(ToolSession& session, const Json& args, std::size_t page,
                                                  measure::Point at, const measure::SnapResult& snap);
[[nodiscard]] Json serialize_measure_scale(const measure::MeasureScale& scale);
[[nodiscard]] Json serialize_measurement_reading(const measure::MeasureResult& reading);

ToolResult handle_measure_scale(ToolSession& session, const Json& args);
ToolResult handle_measure_snap(ToolSession& session, const Json& args);

}  // namespace quirelet::automation
