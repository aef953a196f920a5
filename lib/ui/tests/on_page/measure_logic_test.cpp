// The measuring tool's rules without a window: which clicks place, skip or finish vertices, what
// finishing makes, the points the live reading covers, the panel's texts, and the drawing-scale
// viewport "Apply scale" writes into a real document through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "on_page/measure_session.hpp"
#include "on_page/measure_state.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/measurements.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using measure::Point;

// place_measure_point changes state.points itself and returns what the click did, so each case
// checks both the outcome and the vertex count afterwards.
TEST(MeasureLogic, ClicksPlaceSkipOrFinishVertices) {
  struct Case {
    const char* name;
    MeasureTool kind;
    std::vector<Point> before;
    Point click;
    bool near_first;
    MeasureClick outcome;
    std::size_t after;
  };
  // Three vertices are the least an area can close with, which is why the closing case starts from
  // this list and the case that stays open starts from two.
  const std::vector<Point> three{{0, 0}, {10, 0}, {10, 10}};
  // A closing click is not stored: the area finishes with its 3 vertices. The finishing click of a
  // distance or calibration is stored, taking the count from 1 to 2. A click 5e-7 away from the
  // last vertex counts as the same spot and is ignored.
  const Case cases[] = {
      {"first point of a distance", MeasureTool::Distance, {}, {1, 1}, false, MeasureClick::Added, 1},
      {"second point finishes a distance", MeasureTool::Distance, {{0, 0}}, {5, 0}, false, MeasureClick::Finish, 2},
      {"second point finishes a calibration", MeasureTool::Calibrate, {{0, 0}}, {5, 0}, false, MeasureClick::Finish, 2},
      {"the same spot twice adds one point",
       MeasureTool::Perimeter,
       {{3, 3}},
       {3, 3 + 5e-7},
       false,
       MeasureClick::Ignored,
       1},
      {"a perimeter goes on growing", MeasureTool::Perimeter, three, {20, 20}, false, MeasureClick::Added, 4},
      {"near the first vertex closes an area", MeasureTool::Area, three, {0.5, 0.5}, true, MeasureClick::Finish, 3},
      {"with two vertices the first one is only a point",
       MeasureTool::Area,
       {{0, 0}, {10, 0}},
       {0.5, 0.5},
       true,
       MeasureClick::Added,
       3},
      {"a perimeter does not close on its first vertex",
       MeasureTool::Perimeter,
       three,
       {0.5, 0.5},
       true,
       MeasureClick::Added,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasureState state;
    state.points = c.before;
    EXPECT_EQ(place_measure_point(state, c.kind, c.click, c.near_first), c.outcome);
    EXPECT_EQ(state.points.size(), c.after);
  }
  // The 2049th vertex is refused; the measurement can still be finished.
  MeasureState full;
  for (std::size_t i = 0; i < kMaxMeasurePoints; ++i) full.points.push_back({double(i), 0});
  // The click lies far from the last vertex, so it is the limit that refuses it and not the
  // same-spot rule.
  EXPECT_EQ(place_measure_point(full, MeasureTool::Perimeter, {-5, -5}, false), MeasureClick::Ignored);
  EXPECT_EQ(full.points.size(), kMaxMeasurePoints);
  full.page = 0;
  // The factor is real units per page point: 1/72 inch per point, shown with 2 decimals. The page
  // and scale are set here because finishing a measurement needs them as well as the points.
  full.scale = measure::MeasureScale::uniform("in", 1.0 / 72, 2).value();
  EXPECT_TRUE(std::holds_alternative<engine::EditOperation::AddMeasurement>(
      finish_measurement(full, MeasureTool::Perimeter, "me")));
}

TEST(MeasureLogic, FinishingNeedsEnoughPointsAScaleAndMakesOneMeasurement) {
  const auto scale = measure::MeasureScale::uniform("ft", 0.5, 1).value();
  MeasureState state;
  state.page = 2;
  state.scale = scale;
  state.label = "hall";
  // Two points are enough for a distance or a calibration but one short for an area, so the same
  // state serves the three calls below.
  state.points = {{10, 10}, {110, 10}};

  const MeasureFinish short_area = finish_measurement(state, MeasureTool::Area, "Ann");
  ASSERT_TRUE(std::holds_alternative<MeasureNeedsPoints>(short_area));
  EXPECT_EQ(std::get<MeasureNeedsPoints>(short_area).count, 3u);
  EXPECT_EQ(needs_points_notice(3), "This measurement needs at least 3 points.");

  // A calibration hands back its two points instead of an edit operation, since it measures the
  // page to set a scale and adds nothing to the document.
  const MeasureFinish calibration = finish_measurement(state, MeasureTool::Calibrate, "Ann");
  ASSERT_TRUE(std::holds_alternative<MeasureCalibration>(calibration));
  EXPECT_EQ(std::get<MeasureCalibration>(calibration).second, (Point{110, 10}));

  const MeasureFinish made = finish_measurement(state, MeasureTool::Distance, "Ann");
  ASSERT_TRUE(std::holds_alternative<engine::EditOperation::AddMeasurement>(made));
  // This reference points into made, which has to outlive the checks below.
  const measure::NewMeasurement& m = std::get<engine::EditOperation::AddMeasurement>(made).measurement;
  EXPECT_EQ(m.kind, measure::MeasureKind::Distance);
  EXPECT_EQ(m.page, 2u);
  // Finishing copies the points and leaves the state as it was, so the state can be used again for
  // the calls that follow.
  EXPECT_EQ(m.points, state.points);
  EXPECT_EQ(m.scale, scale);
  EXPECT_EQ(m.label, "hall");
  EXPECT_EQ(m.author, "Ann");
  EXPECT_EQ(m.style.color, (annot::RgbColor{0, 0.47, 0.84}));
  EXPECT_FALSE(m.style.interior_color);

  // Without a scale, or one point short, nothing is made and the points stay.
  MeasureState unscaled = state;
  // The scale is cleared on a copy, which keeps the state below failing for its missing point
  // alone. A missing scale gives monostate, while missing points give the number needed.
  unscaled.scale.reset();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(finish_measurement(unscaled, MeasureTool::Distance, "Ann")));
  state.points.pop_back();
  EXPECT_EQ(std::get<MeasureNeedsPoints>(finish_measurement(state, MeasureTool::Perimeter, "Ann")).count, 2u);
}

TEST(MeasureLogic, TheLiveReadingTakesThePointerOnlyOnTheMeasurementsPage) {
  MeasureState state;
  state.page = 1;
  state.points = {{0, 0}, {30, 40}};
  struct Case {
    const char* name;
    std::optional<MeasurePointer> pointer;
    std::size_t count;
  };
  // The measurement is on page 1 with two vertices. A pointer at (60, 0) on that page previews a
  // third point, but one resting on the last vertex (30, 40) adds nothing, which avoids a segment
  // of zero length.
  const Case cases[] = {
      {"no pointer", std::nullopt, 2},
      {"pointer on the page", MeasurePointer{1, {60, 0}, std::nullopt}, 3},
      {"pointer on another page", MeasurePointer{0, {60, 0}, std::nullopt}, 2},
      {"pointer on the last vertex", MeasurePointer{1, {30, 40}, measure::SnapKind::Endpoint}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.pointer = c.pointer;
    EXPECT_EQ(preview_points(state).size(), c.count);
  }
  // Resetting drops the measurement but keeps the settings.
  state.label = "kept";
  state.sensitivity = 9;
  // A live result is set first so that the reset has something to clear.
  state.live = measure::MeasureResult{};
  state.reset();
  EXPECT_TRUE(state.points.empty());
  EXPECT_FALSE(state.page);
  EXPECT_FALSE(state.live);
  EXPECT_EQ(state.label, "kept");
  EXPECT_EQ(state.sensitivity, 9);
}

TEST(MeasureLogic, PanelTextsAndTheSnapRadius) {
  measure::MeasureResult result;
  result.label = "2.50 in";
  result.delta_x = 1.23456;
  result.delta_y = -2;
  result.angle = 45.005;
  // The word before the angle comes from the caller. Deltas are shown with three decimals, so
  // 1.23456 becomes 1.235, and the angle with two.
  const auto lines = measurement_info_lines(result, "Angle");
  EXPECT_EQ(lines[0], "2.50 in");
  EXPECT_EQ(lines[1], "X: 1.235   Y: -2.000");
  EXPECT_EQ(lines[2], "Angle: 45.01\u00b0");

  measure::MeasurementRecord record;
  // Pages are counted from 0 inside and from 1 in the texts, so page 1 reads as "Page 2".
  record.page = 1;
  record.reading.label = "3.00 ft";
  // The space before the label is there also when the label is empty.
  EXPECT_EQ(saved_measurement_row(record, "Page"), "Page 2: 3.00 ft ");
  record.label = "door";
  EXPECT_EQ(saved_measurement_row(record, "Page"), "Page 2: 3.00 ft door");
  // Adding one to the largest page index would wrap round to 0, so the row shows the index itself.
  record.page = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(saved_measurement_row(record, "Page"), "Page 18446744073709551615: 3.00 ft door");
  measure::MeasurementList list;
  // Each skipped entry gives one line with its page and reason. The third number does not appear
  // in the text, and no line break follows the last line.
  list.skipped = {{"not rectilinear", 0, 3}, {"no scale", 4, 0}};
  EXPECT_EQ(unsupported_lines(list, "Page"), "Page 1: not rectilinear\nPage 5: no scale");

  // 6 screen points on a page drawn at twice its size reach 3 page points.
  EXPECT_DOUBLE_EQ(snap_radius_on_page(6, 400, 200), 3);
  // A page drawn with zero width would mean dividing by zero, so the drawing scale is held at 1e-6
  // or more and the radius stays finite.
  EXPECT_DOUBLE_EQ(snap_radius_on_page(6, 0, 200), 6 / 1e-6);

  EXPECT_EQ(measure_tool_of_command("measure.area"), MeasureTool::Area);
  EXPECT_EQ(measure_tool_of_command("measure.calibrate"), MeasureTool::Calibrate);
  // A command of the measure group that is not a tool gives no value, and the match is
  // case-sensitive.
  EXPECT_EQ(measure_tool_of_command("measure.scale"), std::nullopt);
  EXPECT_EQ(measure_tool_of_command("measure.Area"), std::nullopt);
  EXPECT_EQ(MeasureTool::from_name("distance"), MeasureTool::Distance);
  EXPECT_EQ(MeasureTool::from_name("calibrate"), MeasureTool::Calibrate);
  // from_name takes the bare name and matches it exactly: the command prefix, a capital letter or
  // a trailing space makes it fail.
  for (const char* other : {"measure.area", "Area", "area ", "", "angle"}) {
    EXPECT_EQ(MeasureTool::from_name(other), std::nullopt) << other;
  }
}

// One page of `width` x `height` points turned by `rotate`, with a line drawn on it.
std::string drawing_pdf(int width, int height, int rotate) {
  // The references in the text rely on the order of the calls: catalog 1, page tree 2, page 3,
  // content stream 4.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
          "] /Rotate " + std::to_string(rotate) + " /Contents 4 0 R >>");
  // The line is 100 points long. The snap test expects it as the single segment of the page.
  pdf.add_stream("", "10 10 m 110 10 l S\n");
  return pdf.build("/Root 1 0 R");
}

// Owns an engine and opens generated PDFs in it. id_ names the document opened last, and the tests
// use it to look the session up again after an edit.
class MeasureSession : public ::testing::Test {
 protected:
  const engine::DocumentSession& open(const std::string& bytes) {
    const auto id = engine_.open_bytes("drawing.pdf", base::SharedBytes(testing::byte_vector(bytes)), std::nullopt);
    EXPECT_TRUE(id.has_value());
    id_ = id.value_or(0);
    return *engine_.find(id_);
  }
  engine::Engine engine_;
  std::uint64_t id_ = 0;
};

TEST_F(MeasureSession, ApplyScaleWritesTheViewportTheFieldsDescribe) {
  struct Case {
    const char* name;
    int rotate;
    bool entire_page;
    std::array<double, 4> viewport;
    engine::PdfRect bounds;
  };
  // The viewport is x, y, width and height as displayed, while the bounds are corners with y
  // upwards. On the 200 point high page, y 20 and height 50 give 200 - 20 = 180 at the top and 130
  // at the bottom. Turned by 90, displayed width runs along the page's y axis, so 50 x 100 becomes
  // 100 wide and 50 high.
  const Case cases[] = {
      {"the whole page", 0, true, {}, {0, 0, 300, 200}},
      {"a part of the page, y measured from the top", 0, false, {10, 20, 100, 50}, {10, 130, 110, 180}},
      // A quarter turn: the displayed origin is the box's corner (x0, y0), the box stays ordered.
      {"the whole of a turned page", 90, true, {}, {0, 0, 300, 200}},
      {"a part of a turned page", 90, false, {0, 0, 50, 100}, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::DocumentSession& session = open(drawing_pdf(300, 200, c.rotate));
    MeasureState state;
    state.entire_page = c.entire_page;
    state.viewport = c.viewport;
    const auto op = scale_operation(session, 0, state);
    ASSERT_TRUE(op.has_value()) << op.error();
    EXPECT_EQ(op->name, "Drawing scale");
    EXPECT_EQ(op->page, 0u);
    EXPECT_EQ(op->scale.unit, "in");
    // The scale fields are left at their defaults, which describe one inch for 72 points.
    EXPECT_NEAR(op->scale.x, 1.0 / 72, 1e-12);
    EXPECT_NEAR(op->bounds.x0, c.bounds.x0, 1e-3);
    EXPECT_NEAR(op->bounds.y0, c.bounds.y0, 1e-3);
    EXPECT_NEAR(op->bounds.x1, c.bounds.x1, 1e-3);
    EXPECT_NEAR(op->bounds.y1, c.bounds.y1, 1e-3);
  }

  // Applied through the engine, the page's fields read the new scale back: 72 pt = 2 cm.
  const engine::DocumentSession& session = open(drawing_pdf(300, 200, 0));
  EXPECT_FALSE(scale_fields_of_page(session, 5)) << "no such page";
  // A page without a viewport has no scale of its own to fill the fields with: they keep what
  // the user typed.
  EXPECT_FALSE(scale_fields_of_page(session, 0)) << "a bare page";
  // The page distance is not set, so it keeps its default of 72 points and the scale becomes 2/72
  // cm per point.
  MeasureState state;
  state.real_distance = 2;
  state.unit = "cm";
  state.decimals = 3;
  const auto op = scale_operation(session, 0, state);
  ASSERT_TRUE(op.has_value());
  ASSERT_TRUE(engine::apply_session_edit(engine_, id_, *op).has_value());
  // The session is looked up again so that the fields are read from the edited document.
  const auto after = scale_fields_of_page(*engine_.find(id_), 0);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->unit, "cm");
  EXPECT_NEAR(after->real_distance, 2, 1e-9);
  EXPECT_EQ(after->decimals, 3);

  // A calibration between two points 1 inch apart gives 72 page points.
  const auto distance = calibrated_page_distance(*engine_.find(id_), 0, {{10, 10}, {82, 10}});
  ASSERT_TRUE(distance.has_value());
  EXPECT_NEAR(*distance, 72, 1e-9);
}

// Both caches live in the MeasureState and are filled on request from the session passed in.
TEST_F(MeasureSession, CachesFollowTheDocumentsRevision) {
  const engine::DocumentSession& session = open(drawing_pdf(300, 200, 0));
  MeasureState state;
  const SnapCache& cache = snap_cache_for(state, session, 0);
  // The geometry holds either the snap segments or a text. The page index 7 below, beyond the
  // single page, gives the text.
  ASSERT_TRUE(std::holds_alternative<measure::SnapGeometry>(cache.geometry));
  EXPECT_EQ(std::get<measure::SnapGeometry>(cache.geometry).segments.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<std::string>(snap_cache_for(state, session, 7).geometry)) << "no page 8";

  // The first refresh runs before the edit and stores an empty list. Without it, the second
  // refresh would have no older result to replace.
  refresh_saved_measurements(state, session);
  ASSERT_TRUE(state.saved);
  EXPECT_TRUE(std::get<measure::MeasurementList>(state.saved->list).measurements.empty());
  measure::NewMeasurement m;
  m.points = {{10, 10}, {110, 10}};
  m.scale = measure::MeasureScale::uniform("in", 1.0 / 72, 2).value();
  ASSERT_TRUE(engine::apply_session_edit(engine_, id_, engine::EditOperation::AddMeasurement{m}).has_value());
  // The edit changed the document, so this call has to read the list again. A cache that missed
  // the change would still be empty here.
  refresh_saved_measurements(state, *engine_.find(id_));
  const auto& list = std::get<measure::MeasurementList>(state.saved->list);
  ASSERT_EQ(list.measurements.size(), 1u);
  // The points are 100 apart, and 100 / 72 = 1.3889 inches, which two decimals show as 1.39.
  EXPECT_EQ(list.measurements[0].reading.label, "1.39 in");
}

}  // namespace
}  // namespace quirelet::gui
