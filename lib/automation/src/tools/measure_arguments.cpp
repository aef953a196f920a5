/*
 * Converts between points on the displayed page, which tool callers use, and PDF user space, and
 * turns scales and readings into JSON. Vertex lists come in through read_measurement_points, which
 * resolves the document and page, checks the shape and size of the input and maps it with
 * display_to_user. Snap results go out through describe_snap_point, which maps the other way with
 * user_to_display. Both mappings are done by the engine, and its error text is passed on as a
 * ToolError. No state is kept between calls.
 */
#include "measure_arguments.hpp"

#include <cmath>

#include "quirelet/engine/measurements.hpp"

namespace quirelet::automation {
namespace {

// Upper limit on the vertices of one request. The refusal message spells the number out, so the
// two have to be changed together.
constexpr std::size_t kMaxVertices = 2048;

}  // namespace

ArgResult<measure::Point> display_to_user(const engine::DocumentSession& document, std::size_t page,
                                          measure::Point display) {
  auto mapped = engine::Engine::transform_page_point(document, page, display);
  if (!mapped) return std::unexpected(ToolError::from_string(std::move(mapped.error())));
  return *mapped;
}

ArgResult<measure::Point> user_to_display(const engine::DocumentSession& document, std::size_t page,
                                          measure::Point user) {
  auto mapped = engine::Engine::inverse_transform_page_point(document, page, user);
  if (!mapped) return std::unexpected(ToolError::from_string(std::move(mapped.error())));
  return *mapped;
}

// Maps the snapped point back to the display before measuring, so the distance is in displayed
// points like the caller's input. With at (100, 100) and a snapped point shown at (103, 104), the
// distance is 5.
ArgResult<Json> describe_snap_point(ToolSession& session, const Json& args, std::size_t page, measure::Point at,
                                    const measure::SnapResult& snap) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto shown = user_to_display(**document, page, snap.point);
  if (!shown) return std::unexpected(shown.error());
  return Json{{"distance", json_number(std::hypot(shown->x - at.x, shown->y - at.y))},
              {"kind", std::string(measure::snap_kind_name(snap.kind))},
              {"point", Json::array({json_number(shown->x), json_number(shown->y)})}};
}

// Stops at the first bad item, so a caller gets either the full list or an error. An empty array
// is accepted and yields no vertices; callers that need a minimum number check it themselves.
ArgResult<MeasurementPoints> read_measurement_points(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const Json* points = find_arg(args, "points");
  if (points == nullptr || !points->is_array()) {
    return std::unexpected(ToolError::invalid_argument("points must be arrays of [x,y]"));
  }
  // Checked before memory is reserved and before the items are walked, so an oversized list costs
  // nothing further.
  if (points->size() > kMaxVertices) {
    return std::unexpected(ToolError::invalid_argument("at most 2048 measurement vertices are allowed"));
  }
  MeasurementPoints result{*page, {}};
  result.vertices.reserve(points->size());
  for (const Json& item : *points) {
    if (!item.is_array() || item.size() != 2) {
      return std::unexpected(ToolError::failure("each measurement point needs two coordinates"));
    }
    if (!item[0].is_number()) return std::unexpected(ToolError::failure("invalid x coordinate"));
    if (!item[1].is_number()) return std::unexpected(ToolError::failure("invalid y coordinate"));
    const measure::Point display{item[0].get<double>(), item[1].get<double>()};
    // Applies to the display coordinates, ahead of the mapping. The bound itself is allowed: 1e9
    // passes and a larger magnitude in either direction is refused.
    if (!std::isfinite(display.x) || !std::isfinite(display.y) || std::abs(display.x) > 1e9 ||
        std::abs(display.y) > 1e9) {
      return std::unexpected(ToolError::failure("measurement coordinates must be finite and within 1e9 points"));
    }
    const auto user = display_to_user(**document, *page, display);
    if (!user) return std::unexpected(user.error());
    result.vertices.push_back(*user);
  }
  return result;
}

Json serialize_measure_scale(const measure::MeasureScale& scale) {
  return Json{{"x", json_number(scale.x)},
              {"y", json_number(scale.y)},
              {"unit", scale.unit},
              {"distance_factor", json_number(scale.distance_factor)},
              {"area_factor", json_number(scale.area_factor)},
              {"area_unit", scale.area_unit},
              {"precision", scale.precision},
              {"ratio", scale.ratio}};
}

// The numbers pass through json_number, while unit and label are copied as the reading holds them.
Json serialize_measurement_reading(const measure::MeasureResult& reading) {
  return Json{{"kind", std::string(measure::measure_kind_word(reading.kind))},
              {"value", json_number(reading.value)},
              {"unit", reading.unit},
              {"label", reading.label},
              {"delta_x", json_number(reading.delta_x)},
              {"delta_y", json_number(reading.delta_y)},
              {"angle", json_number(reading.angle)},
              {"length", json_number(reading.length)},
              {"area", json_number(reading.area)}};
}

}  // namespace quirelet::automation
