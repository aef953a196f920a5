// Measurement edits on open documents through the dispatcher: each one undo step under its
// label, refused edits leaving nothing behind, and saved files that qpdf accepts.
#include <gtest/gtest.h>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/measurements.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;
using quirelet::testing::PdfBuilder;

// Page 0 carries the drawing and page 1 is blank but turned by /Rotate 90, which the point
// conversion test needs. Object numbers follow the order of the add calls, so a new object belongs
// at the end.
std::string drawing_document() {
  PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 >>");
  // A stroked line and a filled rectangle, which make 1 + 4 = 5 segments to snap to.
  pdf.add_stream("", "0 0 m 100 0 l S 10 10 50 20 re f");
  return pdf.build("/Root 1 0 R");
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  Fixture() {
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto opened = engine.open_bytes("plan.pdf", base::SharedBytes(quirelet::testing::byte_vector(drawing_document())),
                                    std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  // The id is looked up on each call and the result dereferenced untested, so the document must
  // still be open.
  DocumentSession& session() { return *engine.find(id); }
  measure::MeasurementList list() { return measure::list_measurements(*session().document); }
};

// A distance at 1/72 inch per point, so 144 points read as 2.00 in. Tests that need another kind
// take this and change its kind and points.
measure::NewMeasurement distance(std::uint64_t page, measure::Point a, measure::Point b) {
  measure::NewMeasurement m;
  m.kind = measure::MeasureKind::Distance;
  m.page = page;
  m.points = {a, b};
  m.scale = *measure::MeasureScale::uniform("in", 1.0 / 72, 2);
  m.label = "north wall";
  m.author = "Vellumor";
  return m;
}

TEST(SessionMeasure, AddingIsOneUndoStepUnderItsLabel) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::AddMeasurement{distance(0, {100, 100}, {244, 100})}));
  measure::NewMeasurement area = distance(1, {10, 10}, {82, 10});
  area.kind = measure::MeasureKind::Area;
  // The third point closes a right triangle with legs of 72 points: 72 × 72 / 2 = 2592 square
  // points, divided by 72 × 72 gives the 0.50 in^2 expected below.
  area.points.push_back({82, 82});
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::AddMeasurement{area}));
  ASSERT_EQ(f.session().undo.size(), 2U);
  EXPECT_EQ(f.session().undo[0].label, "Measure distance");
  EXPECT_EQ(f.session().undo[1].label, "Measure area");
  const measure::MeasurementList list = f.list();
  ASSERT_EQ(list.measurements.size(), 2U);
  EXPECT_EQ(list.measurements[0].reading.label, "2.00 in");
  EXPECT_EQ(list.measurements[0].label, "north wall");
  // The request carries no id, so the edit has to give each measurement one, and two measurements
  // must not share it.
  EXPECT_FALSE(list.measurements[0].id.empty());
  EXPECT_NE(list.measurements[0].id, list.measurements[1].id);
  EXPECT_EQ(list.measurements[1].reading.label, "0.50 in^2");
  // The comment listing of the inspection sees the new annotations too.
  EXPECT_EQ(f.session().inspection.annotations.size(), 2U);

  // Only the area goes. The file saved below therefore holds the distance alone, written after an
  // undo.
  ASSERT_TRUE(f.engine.undo(f.id));
  EXPECT_EQ(f.list().measurements.size(), 1U);

  const auto saved = f.engine.document_bytes(f.id);
  ASSERT_TRUE(saved.has_value());
  // Without qpdf just this last check is left out and the rest of the test still counts. Exit code
  // 0 means no warnings either.
  if (quirelet::testing::qpdf_available()) {
    const auto check = quirelet::testing::run_qpdf("--check", saved->span(), quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }
}

TEST(SessionMeasure, RefusedEditsLeaveNoStep) {
  Fixture f;
  measure::NewMeasurement crossing = distance(0, {0, 0}, {10, 10});
  crossing.kind = measure::MeasureKind::Area;
  // The first side, from 0, 0 to 10, 10, and the third, from 10, 0 to 0, 10, cross at 5, 5.
  crossing.points = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  // Pages count from 0 and the document has two. The message repeats the index as it was passed,
  // without adding one.
  const measure::NewMeasurement off_page = distance(5, {0, 0}, {10, 0});
  struct Case {
    std::string name;
    Op operation;
    std::string text;
  };
  // The viewport in the last case has its left and right edges both at 5, so its width is 0; its
  // name is well within the limit.
  const Case cases[] = {
      {"self-crossing area", Op::AddMeasurement{crossing}, "area boundary must not intersect itself"},
      {"page past the end", Op::AddMeasurement{off_page}, "page 5 does not exist"},
      {"empty viewport", Op::SetMeasurementScale{"Plan", *measure::MeasureScale::uniform("ft", 1, 1), 0, {5, 5, 5, 9}},
       "viewport needs a positive rectangle and a name of at most 256 bytes"},
  };
  // All cases run on one session, so a step or a revision left behind by one of them shows in the
  // checks after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failed = apply_session_edit(f.engine, f.id, c.operation);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().describe(), c.text);
  }
  EXPECT_TRUE(f.session().undo.empty());
  EXPECT_EQ(f.session().revision, 0U);
}

TEST(SessionMeasure, ViewportScaleAppliesInsideItsBox) {
  Fixture f;
  const measure::MeasureScale feet = *measure::MeasureScale::uniform("ft", 0.5, 1);
  // The box covers the lower left quarter of the 612 by 792 page, so 10, 10 lies inside it and
  // 400, 400 outside.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetMeasurementScale{"Plan", feet, 0, {0, 0, 306, 396}}));
  EXPECT_EQ(f.session().undo.back().label, "Set measurement scale");
  EXPECT_EQ(Engine::viewport_scale_at(f.session(), 0, {10, 10}).value(), feet);
  // Outside every viewport the answer is still a scale, in inches, and not an error. Only a page
  // that does not exist is refused.
  EXPECT_EQ(Engine::viewport_scale_at(f.session(), 0, {400, 400}).value().unit, "in");
  EXPECT_EQ(Engine::viewport_scale_at(f.session(), 3, {0, 0}).error(), "measurement page does not exist");
}

TEST(SessionMeasure, PageInfoListsThatPagesMeasurementsWithTheScaleAtThePoint) {
  Fixture f;
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::AddMeasurement{distance(0, {100, 100}, {244, 100})}));
  // Placed between the two measurements of page 0, so the listing for that page has to pass over
  // it and still keep the order of the others.
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::AddMeasurement{distance(1, {10, 10}, {82, 10})}));
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::AddMeasurement{distance(0, {0, 0}, {72, 0})}));
  const measure::MeasureScale feet = *measure::MeasureScale::uniform("ft", 0.5, 1);
  ASSERT_TRUE(apply_session_edit(f.engine, f.id, Op::SetMeasurementScale{"Plan", feet, 0, {0, 0, 306, 396}}));
  // The point picks the scale and nothing else; the measurements listed are those of the whole
  // page.
  const auto inside = Engine::page_measure_info(f.session(), 0, {10, 10});
  ASSERT_TRUE(inside.has_value()) << inside.error();
  EXPECT_EQ(inside->scale, feet);
  ASSERT_EQ(inside->measurements.size(), 2U);
  // The viewport was set to feet over these lines afterwards, but they keep reading in the scale
  // they were made with.
  EXPECT_EQ(inside->measurements[0].reading.label, "2.00 in");
  EXPECT_EQ(inside->measurements[1].reading.label, "1.00 in");
  EXPECT_LT(inside->measurements[0].index, inside->measurements[1].index);
  EXPECT_TRUE(inside->skipped.empty());
  EXPECT_EQ(Engine::page_measure_info(f.session(), 0, {400, 400}).value().scale.unit, "in");
  const auto other = Engine::page_measure_info(f.session(), 1, {0, 0});
  ASSERT_TRUE(other.has_value());
  ASSERT_EQ(other->measurements.size(), 1U);
  EXPECT_EQ(other->measurements[0].page, 1U);
  EXPECT_EQ(Engine::page_measure_info(f.session(), 2, {0, 0}).error(), "measurement page does not exist");
  // A session into which nothing was opened has no document. The call has to answer with an error
  // instead of reaching for one.
  DocumentSession unreadable;
  EXPECT_EQ(Engine::page_measure_info(unreadable, 0, {0, 0}).error(), "the document can't be read");
}

TEST(SessionMeasure, PointsAndGeometryOfTheOpenDocument) {
  Fixture f;
  // Turned by 90 degrees, the page's lower left corner becomes the upper left, from where the view
  // counts right and down. A point 612 up the left edge is thus 612 to the right and 0 down.
  EXPECT_EQ(Engine::transform_page_point(f.session(), 1, {0, 612}).value(), (measure::Point{612, 0}));
  EXPECT_EQ(Engine::inverse_transform_page_point(f.session(), 1, {612, 0}).value(), (measure::Point{0, 612}));
  const auto geometry = snap_geometry(f.session(), 0);
  ASSERT_TRUE(geometry.has_value());
  EXPECT_EQ(geometry->segments.size(), 5U);
  DocumentSession unreadable;
  EXPECT_EQ(snap_geometry(unreadable, 0).error(), "the document can't be read");
  EXPECT_EQ(Engine::transform_page_point(unreadable, 0, {0, 0}).error(), "the document can't be read");
}

}  // namespace
}  // namespace quirelet::engine
