// The scale and snapping tools: reading the scale at a point or adding a viewport with a new
// scale, and moving a point onto the drawing of the page. Display points in, display points out.
#include <algorithm>
#include <cmath>

#include "measure_arguments.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/engine/measurements.hpp"
#include "quirelet/measure/snapping.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

// In displayed points, like the tolerance argument it stands in for.
constexpr double kDefaultSnapTolerance = 6;

// Yields 2 decimals when the argument is absent.
ArgResult<std::uint8_t> read_precision(const Json& args) {
  const Json* value = find_arg(args, "precision");
  if (value == nullptr) return 2;
  const std::optional<std::int64_t> number = json_int(*value);
  if (!number) return std::unexpected(ToolError::invalid_argument("precision must be an integer"));
  // Up to 255 goes on to the scale check, which names the real range.
  if (*number < 0 || *number > 255) return std::unexpected(ToolError::precision_range());
  // The range test above makes this cast lossless; without it 256 would wrap to 0 and pass for a
  // valid precision.
  return static_cast<std::uint8_t>(*number);
}

struct ScaleRequest {
  std::optional<measure::MeasureScale> scale;  // none: the caller only reads the scale at `at`
};

// Chooses between two ways of stating a scale: two calibration points with their real distance, or
// units_per_point. With neither, the empty request tells handle_measure_scale to read the existing
// scale and change nothing.
ArgResult<ScaleRequest> read_new_scale(ToolSession& session, const Json& args, const engine::DocumentSession& document,
                                       std::size_t page, std::uint8_t precision, std::string_view unit) {
  if (find_arg(args, "points") != nullptr) {
    // Both arguments would define the same scale, so the conflict is refused before either is
    // interpreted.
    if (find_arg(args, "units_per_point") != nullptr) {
      return std::unexpected(ToolError::failure("pass calibration points or units_per_point, not both"));
    }
    // Resolves the document and page again from the same arguments and returns vertices already in
    // user space, which is what calibrate_scale is given in the other branch as well.
    const auto points = read_measurement_points(session, args);
    if (!points) return std::unexpected(points.error());
    if (points->vertices.size() != 2) {
      return std::unexpected(ToolError::failure("scale calibration needs exactly two points"));
    }
    const auto distance = get_number_arg(args, "distance");
    if (!distance) return std::unexpected(distance.error());
    // The distance is optional for the reader but required here: two points without a real length
    // between them fix no scale.
    if (!*distance) return std::unexpected(ToolError::calibration_without_distance());
    auto scale = measure::calibrate_scale(points->vertices[0], points->vertices[1], **distance, unit, precision);
    if (!scale) return std::unexpected(ToolError::from_annot_error(scale.error()));
    return ScaleRequest{std::move(*scale)};
  }
  const auto units_per_point = get_number_arg(args, "units_per_point");
  if (!units_per_point) return std::unexpected(units_per_point.error());
  if (!*units_per_point) return ScaleRequest{};
  // One displayed point, mapped into user space, measures units_per_point units.
  const auto origin = display_to_user(document, page, {0, 0});
  if (!origin) return std::unexpected(origin.error());
  // The gap between the two mapped points is one displayed point expressed in user space, whatever
  // rotation or unit size the mapping applies. If that gap is 1 and units_per_point is 0.5, a
  // length of 1 in user space measures 0.5 units.
  const auto step = display_to_user(document, page, {1, 0});
  if (!step) return std::unexpected(step.error());
  auto scale = measure::calibrate_scale(*origin, *step, **units_per_point, unit, precision);
  if (!scale) return std::unexpected(ToolError::from_annot_error(scale.error()));
  return ScaleRequest{std::move(*scale)};
}

// Gives the area the new scale covers, in user space: the rect argument if present, otherwise the
// whole displayed page.
ArgResult<engine::PdfRect> read_viewport_box(const Json& args, const engine::DocumentSession& document,
                                             std::size_t page) {
  const auto given = get_rect_arg(args);
  if (!given) return std::unexpected(given.error());
  Rect rect{};
  if (*given) {
    rect = **given;
  } else {
    const auto geometry = comment_page_geometry(document, page);
    if (!geometry) return std::unexpected(ToolError::failure("no such page"));
    rect = {0, 0, geometry->display_size[0], geometry->display_size[1]};
  }
  // The same bound that read_measurement_points puts on vertices, applied before the corners are
  // mapped.
  if (std::ranges::any_of(rect, [](double v) { return std::abs(v) > 1e9; })) {
    return std::unexpected(ToolError::failure("viewport coordinates must be within 1e9 points"));
  }
  const auto a = display_to_user(document, page, {rect[0], rect[1]});
  if (!a) return std::unexpected(a.error());
  const auto b = display_to_user(document, page, {rect[2], rect[3]});
  if (!b) return std::unexpected(b.error());
  // Mapping can swap which corner is lower or further left, so the box is put in order again. If
  // the page maps y to 792 - y, the display rect (10, 20, 110, 70) gives y values 772 and 722, and
  // the result is (10, 722, 110, 772).
  return engine::PdfRect{std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y)};
}

}  // namespace

// Serves as both reader and writer. When read_new_scale finds a scale in the arguments, a viewport
// is added through a document edit; otherwise the scale in force at a point is returned and the
// document stays as it is. Precision and unit are read before that choice, so a malformed one is
// refused in both cases.
ToolResult handle_measure_scale(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  if (*page >= page_count(**document)) return std::unexpected(ToolError::failure("no such page"));
  const auto precision = read_precision(args);
  if (!precision) return std::unexpected(precision.error());
  const auto unit = get_str_arg(args, "unit");
  if (!unit) return std::unexpected(unit.error());
  const std::string unit_text(unit->value_or("in"));

  auto request = read_new_scale(session, args, **document, *page, *precision, unit_text);
  if (!request) return std::unexpected(request.error());
  if (!request->scale) {
    const auto at = get_point_arg(args, "at");
    if (!at) return std::unexpected(at.error());
    // Without at, the scale is read at the top-left corner of the displayed page.
    const Point shown = at->value_or(Point{0, 0});
    const auto user = display_to_user(**document, *page, {shown[0], shown[1]});
    if (!user) return std::unexpected(user.error());
    auto scale = engine::Engine::viewport_scale_at(**document, *page, *user);
    if (!scale) return std::unexpected(ToolError::from_string(std::move(scale.error())));
    return ToolOutputs{Json{{"scale", serialize_measure_scale(*scale)}}};
  }

  const auto box = read_viewport_box(args, **document, *page);
  if (!box) return std::unexpected(box.error());
  const auto name = get_str_arg(args, "name");
  if (!name) return std::unexpected(name.error());
  // One copy serves both the operation and the summary, so the scale reported is the one that was
  // sent to be stored.
  const measure::MeasureScale scale = *request->scale;
  auto summary = apply_document_edit(
      session, args, Op::SetMeasurementScale{std::string(name->value_or("Drawing scale")), scale, *page, *box});
  if (!summary) return std::unexpected(summary.error());
  (*summary)["scale"] = serialize_measure_scale(scale);
  return ToolOutputs{std::move(*summary)};
}

// Moves the point and the tolerance into user space, where the page geometry lives, searches
// there, and maps the hit back for the answer. Finding nothing within reach is a success with a
// null snap.
ToolResult handle_measure_snap(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto at = get_point_arg(args, "at");
  if (!at) return std::unexpected(at.error());
  if (!*at) return std::unexpected(ToolError::failure("snapping needs at"));
  const measure::Point shown{(**at)[0], (**at)[1]};
  const auto user = display_to_user(**document, *page, shown);
  if (!user) return std::unexpected(user.error());
  auto geometry = engine::snap_geometry(**document, *page);
  if (!geometry) return std::unexpected(ToolError::from_string(std::move(geometry.error())));

  measure::SnapOptions options;
  // Pairs each argument name with the option it controls, so the flags share one reading path. An
  // absent argument turns its kind of snapping on; callers switch kinds off with false.
  for (auto [key, flag] : {std::pair{"endpoints", &options.endpoints}, std::pair{"midpoints", &options.midpoints},
                           std::pair{"intersections", &options.intersections}, std::pair{"paths", &options.paths}}) {
    const auto value = get_bool_arg(args, key);
    if (!value) return std::unexpected(value.error());
    *flag = value->value_or(true);
  }
  const auto tolerance_arg = get_number_arg(args, "tolerance");
  if (!tolerance_arg) return std::unexpected(tolerance_arg.error());
  const double tolerance = tolerance_arg->value_or(kDefaultSnapTolerance);
  // The tolerance is a distance on the displayed page; the geometry is in user space.
  const auto reach = display_to_user(**document, *page, {shown.x + tolerance, shown.y});
  if (!reach) return std::unexpected(reach.error());
  const double user_tolerance = std::hypot(reach->x - user->x, reach->y - user->y);

  // Asked only when intersections are wanted, since the flag reports that the search for them was
  // limited by the number of segments nearby.
  const bool limited = options.intersections && measure::too_many_segments_near(*geometry, *user, user_tolerance);
  const auto snapped = measure::snap_point(*geometry, *user, user_tolerance, options);
  if (!snapped) return std::unexpected(ToolError::from_annot_error(snapped.error()));
  Json snap = nullptr;
  // The outer result tells whether the search worked, the inner optional whether it found a point;
  // snap stays null in the second case.
  if (*snapped) {
    auto described = describe_snap_point(session, args, *page, shown, **snapped);
    if (!described) return std::unexpected(described.error());
    snap = std::move(*described);
  }
  return ToolOutputs{Json{{"snap", std::move(snap)},
                          {"truncated", geometry->truncated},
                          {"intersection_limited", limited},
                          {"segments", geometry->segments.size()}}};
}

}  // namespace quirelet::automation
