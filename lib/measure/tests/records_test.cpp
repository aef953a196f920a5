/*
 * Checks how measurements are stored as page annotations and read back: which vertex lists are
 * accepted, what a listing returns, skips or cuts off, and what creating one writes. The tests
 * build small documents in memory, where object numbers follow from the order of the arguments:
 * pages start at 3 and extra objects come after them. Tests of creation write to a document of
 * their own and read the result through measurement_annotation_at or list_measurements.
 */
#include "quirelet/measure/records.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "measure_fixture.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/measure/create.hpp"

namespace quirelet::measure {
namespace {

using testing::document_with_pages;
using testing::kInchMeasure;

// Folds success and failure into one string, so that rows for accepted and refused input can share
// one comparison.
std::string outcome(const std::expected<void, MeasureError>& result) {
  return result ? "ok" : result.error().describe();
}

TEST(MeasurementGeometry, AcceptsOrNamesTheFault) {
  struct Case {
    std::string name;
    MeasureKind kind;
    std::vector<Point> points;
    std::string want;
  };
  // The vertex count is taken as given, so a closing repeat of the first point counts towards the
  // three an area needs. Neighbours 1e-7 apart are too close, but the last point and the first are
  // not held to that. In the bow-tie the edges (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5,
  // 5).
  const Case cases[] = {
      {"distance of two", MeasureKind::Distance, {{0, 0}, {1, 0}}, "ok"},
      {"distance of three", MeasureKind::Distance, {{0, 0}, {1, 0}, {2, 0}}, "distance needs exactly two points"},
      {"perimeter of one", MeasureKind::Perimeter, {{0, 0}}, "perimeter needs at least two points"},
      {"area of two", MeasureKind::Area, {{0, 0}, {1, 0}}, "area needs at least three points"},
      {"points 1e-7 apart",
       MeasureKind::Distance,
       {{0, 0}, {1e-7, 0}},
       "adjacent measurement vertices must be distinct"},
      {"coordinate of NaN", MeasureKind::Distance, {{0, 0}, {NAN, 0}}, std::string(kGeometryMessage)},
      {"coordinate beyond 1e9", MeasureKind::Distance, {{0, 0}, {0, -1.5e9}}, std::string(kGeometryMessage)},
      {"square", MeasureKind::Area, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "ok"},
      {"bow-tie", MeasureKind::Area, {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, "area boundary must not intersect itself"},
      {"vertex on the first edge",
       MeasureKind::Area,
       {{0, 0}, {10, 0}, {10, 10}, {5, 0}},
       "area boundary must not intersect itself"},
      {"closed triangle of four", MeasureKind::Area, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, "ok"},
      {"three with a closing repeat", MeasureKind::Area, {{0, 0}, {10, 0}, {0, 0}}, "ok"},
      {"closing pair not tested", MeasureKind::Area, {{0, 0}, {10, 0}, {10, 10}, {0, 1e-8}}, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(validate_measurement_geometry(c.kind, c.points)), c.want);
  }
  // A measurement may have up to 2048 vertices; one more gives the same message as a coordinate
  // out of range.
  std::vector<Point> line;
  for (int i = 0; i < 2048; ++i) line.push_back({static_cast<double>(i), 0});
  EXPECT_EQ(outcome(validate_measurement_geometry(MeasureKind::Perimeter, line)), "ok");
  line.push_back({5000, 0});
  EXPECT_EQ(outcome(validate_measurement_geometry(MeasureKind::Perimeter, line)), kGeometryMessage);
}

// Subtype stays Line whatever the intent, which works because the listing goes by IT: the polygon
// below is read as an area even so.
std::string annotation(std::string_view intent, std::string_view key, std::string_view vertices,
                       std::string_view more = "") {
  return "<< /Type /Annot /Subtype /Line /Rect [0 0 100 100] /IT " + std::string(intent) + " /Measure " +
         std::string(kInchMeasure) + " /" + std::string(key) + " " + std::string(vertices) + " " + std::string(more) +
         " >>";
}

TEST(ListMeasurements, ReadsRecordsAndSkipsWhatItCannotRead) {
  // Pages are objects 3 and 4. Then: 5, 6 links; 7 distance; 8 bad count; 9 bad vertex; 10
  // vertices by reference; 11 the array; 12 a number; 13 no Measure; 14 LineArrow; 15 IT as a
  // string; 16 an area of four points closing on the first; 17 a string object.
  const cos::CosDocument document = document_with_pages(
      {"/MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
       "/MediaBox [0 0 612 792] /Annots [10 0 R 13 0 R 14 0 R 15 0 R 16 0 R 42]"},
      {"<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>", "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>",
       annotation("/LineDimension", "L", "[0 0 72 0]", "/NM (m-1) /T (Ann) /QZMeasureLabel (wall)"),
       annotation("/LineDimension", "L", "[0 0 72]"), annotation("/LineDimension", "L", "[0 0 72 /X]"),
       annotation("/LineDimension", "L", "11 0 R", "/NM 17 0 R /T /Name"), "[0 0 12 0 R 0]", "144",
       "<< /IT /LineDimension /L [0 0 1 0] >>", annotation("/LineArrow", "L", "[0 0 72 0]"),
       annotation("(LineDimension)", "L", "[0 0 72 0]"),
       annotation("/PolygonDimension", "Vertices", "[0 0 72 0 72 72 0 0]"), "(an id)"});
  // The links, the LineArrow, the string IT and the bare 42 are not measurements to the listing:
  // they appear neither among the records nor among the skipped entries.
  const MeasurementList list = list_measurements(document);
  EXPECT_FALSE(list.truncated);
  ASSERT_EQ(list.measurements.size(), 3U);
  const MeasurementRecord& first = list.measurements[0];
  EXPECT_EQ(first.page, 0U);
  // The index is the position in Annots with other annotations counted, so the two links put this
  // one at 2.
  EXPECT_EQ(first.index, 2U);
  EXPECT_EQ(first.id, "m-1");
  EXPECT_EQ(first.author, "Ann");
  EXPECT_EQ(first.label, "wall");
  EXPECT_EQ(first.reading.value, 1);
  EXPECT_EQ(first.reading.label, "1.00 in");
  const MeasurementRecord& referenced = list.measurements[1];
  EXPECT_EQ(referenced.page, 1U);
  EXPECT_EQ(referenced.index, 0U);
  // Both the array and the number 144 inside it are references here, and the listing resolves
  // them.
  EXPECT_EQ(referenced.points, (std::vector<Point>{{0, 0}, {144, 0}}));
  EXPECT_EQ(referenced.id, "");      // a reference is no text
  EXPECT_EQ(referenced.author, "");  // nor is a name
  const MeasurementRecord& triangle = list.measurements[2];
  EXPECT_EQ(triangle.index, 4U);
  EXPECT_EQ(triangle.points.size(), 4U);
  // The repeated closing point is kept but adds no area: 72 * 72 / 2 = 2592 square units, at 5184
  // to the square inch, is 0.5.
  EXPECT_DOUBLE_EQ(triangle.reading.value, 0.5);

  // These three have the intent of a measurement but cannot be read: three numbers do not pair up,
  // /X is no number, and the last lacks Measure.
  ASSERT_EQ(list.skipped.size(), 3U);
  EXPECT_EQ(list.skipped[0].message, "invalid measurement vertex count");
  EXPECT_EQ(list.skipped[0].index, 3U);
  EXPECT_EQ(list.skipped[1].message, "invalid vertex");
  EXPECT_EQ(list.skipped[2].message, "measurement has no scale");
  EXPECT_EQ(list.skipped[2].page, 1U);
  EXPECT_EQ(list.skipped[2].index, 1U);
}

TEST(ListMeasurements, StopsAfterOneHundredThousandEntries) {
  for (const std::size_t entries : {std::size_t{100000}, std::size_t{100001}}) {
    SCOPED_TRACE(entries);
    std::string annots = "[";
    // Plain zeros fill the array up to the last place, where the one real annotation sits. With
    // 100000 entries it is still reached; with 100001 the listing stops one short of it and
    // returns no measurement.
    for (std::size_t i = 0; i + 1 < entries; ++i) annots += "0 ";
    annots += "4 0 R]";
    const cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792] /Annots " + annots},
                                                          {annotation("/LineDimension", "L", "[0 0 72 0]")});
    const MeasurementList list = list_measurements(document);
    EXPECT_EQ(list.truncated, entries > 100000);
    EXPECT_EQ(list.measurements.size(), entries > 100000 ? 0U : 1U);
  }
}

TEST(PageDictionaryAt, RefusesAnIndexPastTheEnd) {
  const cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]", "/MediaBox [0 0 10 10]"});
  EXPECT_EQ(page_dictionary_at(document, 1)->id.number, 4U);
  EXPECT_EQ(page_dictionary_at(document, 2).error().describe(), "measurement page does not exist");
}

// Leaves kind and page at their defaults, which the tests below rely on as a distance on the first
// page; tests that need others set them afterwards.
NewMeasurement distance_from(Point a, Point b) {
  NewMeasurement m;
  m.points = {a, b};
  m.scale = *MeasureScale::uniform("in", 1.0 / 72, 2);
  m.author = "Tester";
  m.label = "span";
  return m;
}

// Fixed identifier and date, so the written annotation does not depend on the clock; the first
// comes back as the record's id.
const annot::CommentContext kContext{"unique-1", "D:20260101000000Z"};

TEST(CreateMeasurement, WritesWhatTheListingReadsBack) {
  cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]"});
  // The returned position is the annotation's index on its page, in the form
  // measurement_annotation_at takes.
  const auto position = create_measurement(document, distance_from({100, 100}, {172, 100}), kContext);
  ASSERT_TRUE(position.has_value()) << position.error().describe();
  const auto found = measurement_annotation_at(document, 0, *position);
  ASSERT_TRUE(found.has_value());
  const cos::CosDictionary& d = found->second;
  EXPECT_EQ(d.get_name("IT"), "LineDimension");
  EXPECT_EQ(annotation_text(d, "Contents"), "1.00 in");
  EXPECT_EQ(annotation_text(d, "QZMeasureValue"), "1.00 in");
  EXPECT_EQ(annotation_text(d, "Subj"), "distance");
  EXPECT_EQ(d.get("Cap")->as_bool() != nullptr && *d.get("Cap")->as_bool(), true);
  EXPECT_EQ(d.get_name("CP"), "Top");
  ASSERT_NE(d.get("LE"), nullptr);
  EXPECT_EQ(d.get("LE")->as_array()->at(0).name(), "OpenArrow");
  EXPECT_EQ(d.get("LE")->as_array()->at(1).name(), "OpenArrow");
  EXPECT_NE(d.get("AP"), nullptr);

  const MeasurementList list = list_measurements(document);
  ASSERT_EQ(list.measurements.size(), 1U);
  EXPECT_EQ(list.measurements[0].id, "unique-1");
  EXPECT_EQ(list.measurements[0].label, "span");
  EXPECT_EQ(list.measurements[0].author, "Tester");
  EXPECT_EQ(list.measurements[0].reading.kind, MeasureKind::Distance);
}

TEST(CreateMeasurement, PerimeterAndAreaCarryNoLineEndings) {
  cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]"});
  NewMeasurement perimeter = distance_from({10, 10}, {100, 10});
  perimeter.kind = MeasureKind::Perimeter;
  perimeter.author.clear();
  perimeter.label.clear();
  ASSERT_TRUE(create_measurement(document, perimeter, kContext).has_value());
  // The copy keeps the cleared author and label; just kind and points differ.
  NewMeasurement area = perimeter;
  area.kind = MeasureKind::Area;
  area.points = {{10, 10}, {82, 10}, {82, 82}};
  ASSERT_TRUE(create_measurement(document, area, kContext).has_value());
  const auto p = measurement_annotation_at(document, 0, 0)->second;
  EXPECT_EQ(p.get_name("IT"), "PolyLineDimension");
  EXPECT_EQ(p.get_name("Subtype"), "PolyLine");
  EXPECT_FALSE(p.contains("LE") || p.contains("Cap") || p.contains("CP"));
  // An empty author leaves T out, while an empty label is still written, as an empty string.
  EXPECT_FALSE(p.contains("T"));
  EXPECT_TRUE(p.contains("QZMeasureLabel"));
  EXPECT_EQ(annotation_text(p, "QZMeasureLabel"), "");
  const auto a = measurement_annotation_at(document, 0, 1)->second;
  EXPECT_EQ(a.get_name("IT"), "PolygonDimension");
  EXPECT_EQ(a.get_name("Subtype"), "Polygon");
  // A right triangle with legs of 72 units, one inch: half a square inch.
  EXPECT_EQ(annotation_text(a, "Contents"), "0.50 in^2");
}

TEST(CreateMeasurement, RefusesBeforeWritingAnything) {
  MeasureScale bad_scale = *MeasureScale::uniform("in", 1, 2);
  // uniform gets a valid factor and x is zeroed afterwards, so that the bad scale gets as far as
  // create_measurement.
  bad_scale.x = 0;
  NewMeasurement collinear = distance_from({0, 0}, {1, 0});
  collinear.kind = MeasureKind::Area;
  // Three distinct points satisfy the count for an area, yet on one line they enclose nothing.
  collinear.points = {{0, 0}, {10, 0}, {20, 0}};
  NewMeasurement long_label = distance_from({0, 0}, {1, 0});
  long_label.label = std::string(513, 'x');
  NewMeasurement just_fits = distance_from({0, 0}, {1, 0});
  just_fits.label = std::string(512, 'x');
  NewMeasurement unscaled = distance_from({0, 0}, {1, 0});
  unscaled.scale = bad_scale;
  NewMeasurement off_page = distance_from({0, 0}, {1, 0});
  off_page.page = 3;
  struct Case {
    std::string name;
    NewMeasurement measurement;
    std::string want;
  };
  const Case cases[] = {
      {"collinear area", collinear, "measurement must have a positive length or area"},
      {"label of 513 bytes", long_label, "measurement label and author must be at most 512 bytes"},
      {"label of 512 bytes", just_fits, "ok"},
      {"invalid scale", unscaled, "scale factors must be finite and between 1e-12 and 1e12"},
      {"page past the end", off_page, "page 3 does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each row keeps one row's writes out of the next, so an empty change list
    // shows that the refused call wrote nothing.
    cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]"});
    const auto result = create_measurement(document, c.measurement, kContext);
    EXPECT_EQ(result ? "ok" : result.error().describe(), c.want);
    if (!result) {
      EXPECT_TRUE(document.changes().empty());
    }
  }
}

TEST(CreateMeasurement, WidensTheRectangleForTheValueText) {
  // A 72-unit line gets Rect widened to at least 40 around its middle and raised by 16.
  cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]"});
  ASSERT_TRUE(create_measurement(document, distance_from({130, 100}, {140, 100}), kContext).has_value());
  const auto d = measurement_annotation_at(document, 0, 0)->second;
  const cos::CosArray& rect = *d.get("Rect")->as_array();
  ASSERT_EQ(rect.size(), 4U);
  // The 10-unit line's label "0.14 in" has 7 bytes: 42 wide, centred on x 135.
  EXPECT_DOUBLE_EQ(*rect[0].as_number(), 114);
  EXPECT_DOUBLE_EQ(*rect[2].as_number(), 156);
  // The line lies at y 100, and 100 + 16 = 116 is the least the top must reach for the text; a
  // higher top passes as well.
  EXPECT_GE(*rect[3].as_number(), 116);
}

TEST(ReplaceObjectDictionary, KeepsStreamDataAndRefusesOtherKinds) {
  cos::CosDocument document =
      document_with_pages({"/MediaBox [0 0 612 792]"}, {testing::stream_object("/Kind /A", "data"), "[1 2]"});
  // The new dictionary has Kind and no Length, yet the stream's data must still decode to the same
  // bytes.
  cos::CosDictionary entries;
  entries.set("Kind", cos::CosObject::new_name("B"));
  ASSERT_TRUE(replace_object_dictionary(document, {4, 0}, entries).has_value());
  const cos::ObjectRef stream = document.get_object(4);
  EXPECT_EQ(stream->as_stream()->dict.get_name("Kind"), "B");
  EXPECT_EQ(stream->as_stream()->decode(100).value(), quirelet::testing::byte_vector("data"));
  // Object 5 is an array: it has no dictionary to replace, so the error names that object.
  const auto refused = replace_object_dictionary(document, {5, 0}, entries);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), cos::CosError::not_dictionary({5, 0}));
}

TEST(MeasurementAnnotationAt, NamesWhatIsWrong) {
  // Page 1 has an inline dictionary, then a reference to object 6, a string; page 2 has that
  // string as its Annots.
  const cos::CosDocument document = document_with_pages(
      {"/MediaBox [0 0 612 792]", "/Annots [<< /Subtype /Line >> 6 0 R]", "/Annots 6 0 R"}, {"(no array)", "42"});
  EXPECT_EQ(measurement_annotation_at(document, 0, 0).error().describe(), "page has no annotations");
  EXPECT_EQ(measurement_annotation_at(document, 1, 0).error().describe(),
            "inline measurement annotations cannot be edited yet");
  EXPECT_EQ(measurement_annotation_at(document, 1, 1).error().describe(), "invalid annotation dictionary");
  // Page 1 has two annotations, so index 2 is past the end; the next check gets the same message
  // because Annots is there but is no array.
  EXPECT_EQ(measurement_annotation_at(document, 1, 2).error().describe(), "measurement annotation does not exist");
  EXPECT_EQ(measurement_annotation_at(document, 2, 0).error().describe(), "measurement annotation does not exist");
}

}  // namespace
}  // namespace quirelet::measure
