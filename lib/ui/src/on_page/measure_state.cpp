/*
 * Applies the placing rules to a MeasureState without touching a window. Clicks pass through
 * place_measure_point, which grows the vertex list and says when to finish; finish_measurement
 * then turns the list into a calibration, an edit or a request for more points. Neither clears the
 * state; reset does that. The remaining functions map tool kinds to command ids and build the
 * panel's texts.
 */
#include "on_page/measure_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// A distance test with a small tolerance, since points that went through conversions rarely match
// bit for bit.
bool same_point(measure::Point a, measure::Point b) {
  return std::hypot(a.x - b.x, a.y - b.y) <= kSamePointDistance;
}

// An area needs three vertices; the other kinds, calibration included, need two.
std::size_t points_needed(MeasureTool kind) {
  return kind == MeasureTool::Area ? 3 : 2;
}

std::string formatted(const char* format, double value) {
  // Longer output is cut to fit the buffer and stays terminated.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The page number of a page index; the largest index keeps its value instead of wrapping to 0.
std::string page_number(std::uint64_t index) {
  return std::to_string(index == std::numeric_limits<std::uint64_t>::max() ? index : index + 1);
}

}  // namespace

measure::MeasureKind measured_kind(MeasureTool kind) noexcept {
  switch (kind) {
    case MeasureTool::Perimeter: return measure::MeasureKind::Perimeter;
    case MeasureTool::Area: return measure::MeasureKind::Area;
    // Calibration lands here as well, as it is measured like a distance.
    default: return measure::MeasureKind::Distance;
  }
}

std::string_view measure_tool_command(MeasureTool kind) noexcept {
  switch (kind) {
    case MeasureTool::Perimeter: return "measure.perimeter";
    case MeasureTool::Area: return "measure.area";
    case MeasureTool::Calibrate: return "measure.calibrate";
    default: return "measure.distance";
  }
}

// Searches the ids that measure_tool_command gives, so the pairs are written down once.
// "measure.export" matches none.
std::optional<MeasureTool> measure_tool_of_command(std::string_view id) noexcept {
  for (const MeasureTool kind :
       {MeasureTool::Distance, MeasureTool::Perimeter, MeasureTool::Area, MeasureTool::Calibrate}) {
    if (id == measure_tool_command(kind)) return kind;
  }
  return std::nullopt;
}

std::optional<MeasureTool> MeasureTool::from_name(std::string_view name) noexcept {
  constexpr std::string_view kPrefix = "measure.";
  for (const MeasureTool kind :
       {MeasureTool::Distance, MeasureTool::Perimeter, MeasureTool::Area, MeasureTool::Calibrate}) {
    // Each id begins with the prefix; a shorter one would make substr throw inside a noexcept
    // function.
    if (measure_tool_command(kind).substr(kPrefix.size()) == name) return kind;
  }
  return std::nullopt;
}

// The pointer, the notice, the last kind and the chosen saved record survive as well.
void MeasureState::reset() {
  page.reset();
  points.clear();
  scale.reset();
  live.reset();
}

MeasureClick place_measure_point(MeasureState& state, MeasureTool kind, measure::Point point, bool near_first) {
  // Tested before the limit, so an area that already has the maximum of vertices can still be
  // closed. The closing click adds no vertex.
  if (kind == MeasureTool::Area && state.points.size() >= 3 && near_first) return MeasureClick::Finish;
  // Only the last vertex is compared: a second click on the same spot is dropped, while a path may
  // return to an earlier vertex.
  const bool repeated = !state.points.empty() && same_point(state.points.back(), point);
  if (repeated || state.points.size() >= kMaxMeasurePoints) return MeasureClick::Ignored;
  state.points.push_back(point);
  const bool two_point = kind == MeasureTool::Distance || kind == MeasureTool::Calibrate;
  return two_point && state.points.size() == 2 ? MeasureClick::Finish : MeasureClick::Added;
}

MeasureFinish finish_measurement(const MeasureState& state, MeasureTool kind, std::string_view author) {
  // The checks run in this order because calibration needs a page and points but no scale, which
  // is asked for only after it.
  if (!state.page) return std::monostate{};
  const std::size_t needed = points_needed(kind);
  if (state.points.size() < needed) return MeasureNeedsPoints{needed};
  if (kind == MeasureTool::Calibrate) {
    if (state.points.size() != 2) return std::monostate{};
    return MeasureCalibration{state.points[0], state.points[1]};
  }
  if (!state.scale) return std::monostate{};
  measure::NewMeasurement measurement;
  // Copied, as the state is const here and keeps its vertices until someone resets it.
  measurement.points = state.points;
  measurement.scale = *state.scale;
  measurement.label = state.label;
  measurement.author = std::string(author);
  measurement.page = *state.page;
  measurement.kind = measured_kind(kind);
  return engine::EditOperation::AddMeasurement{std::move(measurement)};
}

std::string needs_points_notice(std::size_t count) {
  const std::string n = std::to_string(count);
  return ui::fill_placeholders(ui::tr("This measurement needs at least {n} points."), {{"n", n}});
}

std::vector<measure::Point> preview_points(const MeasureState& state) {
  std::vector<measure::Point> out = state.points;
  // Points of different pages do not share a space, so a pointer on another page is left out.
  if (state.page && state.pointer && state.pointer->page == *state.page &&
      (out.empty() || !same_point(out.back(), state.pointer->point))) {
    out.push_back(state.pointer->point);
  }
  return out;
}

double snap_radius_on_page(double screen_radius, float placement_width, float display_width) {
  // A page 600 wide shown at 1200 has a zoom of 2, so 6 screen points become 3 on the page. The
  // two lower limits keep both divisions away from zero.
  const double zoom = std::max(static_cast<double>(placement_width) / std::max(display_width, 0.001F), 1e-6);
  return screen_radius / zoom;
}

std::array<std::string, 3> measurement_info_lines(const measure::MeasureResult& result, std::string_view angle_word) {
  return {result.label, "X: " + formatted("%.3f", result.delta_x) + "   Y: " + formatted("%.3f", result.delta_y),
          std::string(angle_word) + ": " + formatted("%.2f", result.angle) + "\u00b0"};
}

std::string saved_measurement_row(const measure::MeasurementRecord& record, std::string_view page_word) {
  return std::string(page_word) + " " + page_number(record.page) + ": " + record.reading.label + " " + record.label;
}

std::string unsupported_lines(const measure::MeasurementList& list, std::string_view page_word) {
  std::string out;
  for (const measure::SkippedMeasurement& skipped : list.skipped) {
    // The line break goes between entries only, so the text neither starts nor ends with one.
    if (!out.empty()) out += "\n";
    out += std::string(page_word) + " " + page_number(skipped.page) + ": " + skipped.message;
  }
  return out;
}

}  // namespace quirelet::gui
