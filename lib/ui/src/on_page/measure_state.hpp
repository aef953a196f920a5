#pragma once
// The measuring tool's state in one document tab and the rules it follows without a window:
// which clicks place, ignore or finish a vertex, what finishing a measurement makes, the points
// the live value is taken over, and the texts the measuring panel shows.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/measure/compute.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/measure/snapping.hpp"

namespace quirelet::gui {

// The kind byte of the measuring page tool. Calibrate is measured like a distance but only sets
// the page length of the drawing scale. A class around the enumeration, as for the comment types'
// LineEnding and NoteIcon, so that reading a tool from its name is the type's own
// `MeasureTool::from_name`; the kinds still read `MeasureTool::Area` and switch like an enumeration.
class MeasureTool {
 public:
  enum Kind : std::uint8_t { Distance = 0, Perimeter = 1, Area = 2, Calibrate = 3 };

  constexpr MeasureTool() noexcept = default;
  constexpr MeasureTool(Kind kind) noexcept : kind_(kind) {}  // NOLINT(google-explicit-constructor)
  // The active tool's stored kind byte.
  constexpr explicit MeasureTool(std::uint8_t value) noexcept : kind_(static_cast<Kind>(value)) {}
  constexpr operator Kind() const noexcept { return kind_; }  // NOLINT(google-explicit-constructor)

  // The tool named "distance", "perimeter", "area" or "calibrate", compared exactly; else none.
  [[nodiscard]] static std::optional<MeasureTool> from_name(std::string_view name) noexcept;

 private:
  Kind kind_ = Distance;
};

[[nodiscard]] measure::MeasureKind measured_kind(MeasureTool kind) noexcept;
// "measure.distance", "measure.perimeter", "measure.area" or "measure.calibrate".
[[nodiscard]] std::string_view measure_tool_command(MeasureTool kind) noexcept;
// The kind an arming command chooses; none for the other measuring commands.
[[nodiscard]] std::optional<MeasureTool> measure_tool_of_command(std::string_view id) noexcept;

inline constexpr std::size_t kMaxMeasurePoints = 2048;
inline constexpr double kSamePointDistance = 1e-6;
// Screen points within which a click on the first vertex closes an area.
inline constexpr float kCloseAreaReach = 6;

// The snapping geometry of one page at one document revision, or why it could not be read.
struct SnapCache {
  std::uint64_t page = 0;
  std::uint64_t revision = 0;
  std::variant<measure::SnapGeometry, std::string> geometry;
  // Built and not yet looked at: what it says of the page becomes the notice once, so a later
  // notice (a scale the click could not read, points still missing) is not written over.
  bool fresh = true;
};

// The document's saved measurements at one revision, or the text of why they could not be read.
struct SavedMeasurements {
  std::uint64_t revision = 0;
  std::variant<measure::MeasurementList, std::string> list;
};

// Where the pointer is on the pages this frame, after snapping and the Shift constraint.
struct MeasurePointer {
  std::uint64_t page = 0;
  measure::Point point;
  std::optional<measure::SnapKind> snap;
};

struct MeasureState {
  // The measurement being placed.
  std::optional<std::uint64_t> page;
  std::vector<measure::Point> points;  // PDF user space of `page`
  std::optional<measure::MeasureScale> scale;
  std::optional<measure::MeasureResult> live;
  std::optional<MeasureTool> last_kind;
  std::optional<MeasurePointer> pointer;
  std::optional<std::string> notice;
  // The saved measurement last chosen in the panel's list, as it was then.
  std::optional<measure::MeasurementRecord> selected;

  // Settings of the measuring panel.
  std::string label;
  bool snap_to_drawing = true;
  measure::SnapOptions snap;
  double sensitivity = 6;  // screen points
  double page_distance = 72;
  double real_distance = 1;
  std::string unit = "in";
  double decimals = 2;
  bool entire_page = true;
  std::array<double, 4> viewport{0, 0, 100, 100};  // x, y, width, height in displayed-page points
  std::string viewport_name = "Drawing scale";

  // Caches.
  std::optional<std::uint64_t> scale_cache_page;
  std::optional<SavedMeasurements> saved;
  std::optional<SnapCache> snap_cache;

  // Ends the measurement being placed; the settings and caches stay.
  void reset();
};

// One state per open document, kept by the document's id.
struct MeasureStates {
  std::map<std::uint64_t, MeasureState> by_document;
  [[nodiscard]] MeasureState& of(std::uint64_t document) { return by_document[document]; }
};

// What a click at `point` does to the measurement (on its own page, its scale already known).
enum class MeasureClick : std::uint8_t { Ignored, Added, Finish };
// `near_first`: the click lies within reach of the first vertex on screen.
MeasureClick place_measure_point(MeasureState& state, MeasureTool kind, measure::Point point, bool near_first);

// What finishing the measurement being placed makes.
struct MeasureNeedsPoints {
  std::size_t count = 0;
};
struct MeasureCalibration {
  measure::Point first;
  measure::Point second;
};
using MeasureFinish =
    std::variant<std::monostate, MeasureNeedsPoints, MeasureCalibration, engine::EditOperation::AddMeasurement>;
// Nothing without a page or, for a measurement, without a scale.
[[nodiscard]] MeasureFinish finish_measurement(const MeasureState& state, MeasureTool kind, std::string_view author);
// "This measurement needs at least {n} points."
[[nodiscard]] std::string needs_points_notice(std::size_t count);

// The vertices the live value is taken over: the placed ones and the pointer when it is on the
// measurement's page and not on the last vertex.
[[nodiscard]] std::vector<measure::Point> preview_points(const MeasureState& state);

// The snap radius in displayed-page points for a radius in screen points.
[[nodiscard]] double snap_radius_on_page(double screen_radius, float placement_width, float display_width);

// The lines of the panel's measurement information: the value, "X: …   Y: …" and "Angle: …°".
[[nodiscard]] std::array<std::string, 3> measurement_info_lines(const measure::MeasureResult& result,
                                                                std::string_view angle_word);
// A saved measurement's row in the panel: "Page 2: 1.50 in label".
[[nodiscard]] std::string saved_measurement_row(const measure::MeasurementRecord& record, std::string_view page_word);
// The hover text of the unsupported count: one line per skipped measurement.
[[nodiscard]] std::string unsupported_lines(const measure::MeasurementList& list, std::string_view page_word);

}  // namespace quirelet::gui
