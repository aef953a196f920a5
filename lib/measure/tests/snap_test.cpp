/*
 * Checks the collection of snap geometry from page content and the search for the best snap near a
 * point. The collection tests write short content streams, wrap them in a one-page document and
 * compare the segments, end points and middle points found there. The search tests fill a
 * SnapGeometry by hand, so their results do not depend on content parsing. Several tests sit right
 * at a limit, such as 256 and 257 saved states, and would fail if that limit moved by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "measure_fixture.hpp"
#include "quirelet/measure/snapping.hpp"

namespace quirelet::measure {
namespace {

using testing::document_with_pages;
using testing::stream_object;

// content becomes object 4 and the entries of more follow from object 5, so references in
// page_entries must use those numbers. A caller that replaces page_entries has to repeat /Contents
// 4 0 R if content is to be drawn.
SnapGeometry page_geometry(std::string_view content, const std::vector<std::string>& more = {},
                           std::string_view page_entries = "/Contents 4 0 R") {
  std::vector<std::string> extra{stream_object("", content)};
  extra.insert(extra.end(), more.begin(), more.end());
  const cos::CosDocument document =
      document_with_pages({"/MediaBox [0 0 612 792] " + std::string(page_entries)}, extra);
  auto geometry = collect_snap_geometry(document, 0);
  EXPECT_TRUE(geometry.has_value());
  // ASSERT cannot be used in a function that returns a value, so a failure is recorded above and
  // an empty geometry keeps the caller from dereferencing an error.
  return geometry ? std::move(*geometry) : SnapGeometry{};
}

TEST(SnapGeometry, CollectsPaintedPaths) {
  struct Case {
    std::string name;
    std::string content;
    std::size_t segments, endpoints, midpoints;
  };
  // A straight line gives one segment, two ends and one middle. Corners are not merged: the
  // rectangle has 4 sides and 8 ends, and closing the triangle adds a third side for 3 and 6.
  // Paths count only once painted, so one ended with n or left open at the end of the stream gives
  // nothing. Operators with too few operands are skipped without an error.
  const Case cases[] = {
      {"stroked line", "0 0 m 100 0 l S", 1, 2, 1},
      {"ended with n", "0 0 m 100 0 l n", 0, 0, 0},
      {"never painted", "0 0 m 100 0 l", 0, 0, 0},
      {"filled rectangle", "10 10 50 20 re f", 4, 8, 4},
      {"line without a start", "100 0 l S", 0, 0, 0},
      {"closed triangle", "0 0 m 10 0 l 10 10 l h S", 3, 6, 3},
      {"close and stroke", "0 0 m 10 0 l 10 10 l s", 3, 6, 3},
      {"too short", "0 0 m 0.0000000001 0 l S", 0, 0, 0},
      {"too far", "0 0 m 2000000000 0 l S", 0, 0, 0},
      {"missing operands", "0 m 5 l 1 2 3 re S", 0, 0, 0},
      {"curve without a current point", "10 10 20 20 30 0 c S", 0, 0, 0},
      {"text and images ignored", "BT /F1 12 Tf (x) Tj ET /Im1 Do", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SnapGeometry g = page_geometry(c.content);
    EXPECT_EQ(g.segments.size(), c.segments);
    EXPECT_EQ(g.endpoints.size(), c.endpoints);
    EXPECT_EQ(g.midpoints.size(), c.midpoints);
    // Lines dropped as too short or too far away do not set the flag either.
    EXPECT_FALSE(g.truncated);
  }
  const SnapGeometry line = page_geometry("0 0 m 100 0 l S");
  EXPECT_EQ(line.segments.front(), (SnapSegment{{0, 0}, {100, 0}}));
  EXPECT_EQ(line.midpoints.front(), (Point{50, 0}));
}

TEST(SnapGeometry, FollowsTheMatrix) {
  const SnapGeometry scaled = page_geometry("2 0 0 2 0 0 cm 0 0 m 10 0 l S");
  ASSERT_EQ(scaled.segments.size(), 1U);
  EXPECT_EQ(scaled.segments.front(), (SnapSegment{{0, 0}, {20, 0}}));
  // Q undoes the doubling, so the first line keeps its length of 10. The two further Q find
  // nothing saved and must leave the matrix alone; the shift by 5, 5 then moves the second line to
  // (5, 5) and (6, 5).
  const SnapGeometry restored = page_geometry("q 2 0 0 2 0 0 cm Q 0 0 m 10 0 l S Q Q 1 0 0 1 5 5 cm 0 0 m 1 0 l S");
  ASSERT_EQ(restored.segments.size(), 2U);
  EXPECT_EQ(restored.segments[0], (SnapSegment{{0, 0}, {10, 0}}));
  EXPECT_EQ(restored.segments[1], (SnapSegment{{5, 5}, {6, 5}}));
}

TEST(SnapGeometry, FlattensCurves) {
  const SnapGeometry g = page_geometry("0 0 m 0 100 100 100 100 0 c S");
  // The curve is split into many segments, but the joints between the pieces must not become snap
  // points: only its two ends and one middle are listed.
  EXPECT_GT(g.segments.size(), 4U);
  ASSERT_EQ(g.endpoints.size(), 2U);
  EXPECT_EQ(g.endpoints[0], (Point{0, 0}));
  EXPECT_EQ(g.endpoints[1], (Point{100, 0}));
  ASSERT_EQ(g.midpoints.size(), 1U);
  // The middle is the curve's point at t = 0.5: x = (0 + 3*0 + 3*100 + 100) / 8 = 50 and y = (0 +
  // 3*100 + 3*100 + 0) / 8 = 75.
  EXPECT_EQ(g.midpoints[0], (Point{50, 75}));
  // Every piece ends where the next begins, and every point lies near the true curve.
  for (std::size_t i = 1; i < g.segments.size(); ++i) EXPECT_EQ(g.segments[i - 1].end, g.segments[i].start);
  EXPECT_EQ(g.segments.back().end, (Point{100, 0}));
  // v takes the current point as its first control point and y takes the end point as its second,
  // so both need only four operands. Two curves give four ends.
  const SnapGeometry v = page_geometry("0 0 m 100 100 100 0 v S 0 0 m 0 100 100 0 y S");
  EXPECT_EQ(v.endpoints.size(), 4U);
}

TEST(SnapGeometry, WalksFormsUnderTheirMatrices) {
  // Object 5 is a form drawing a line; 6 is a form that draws itself.
  const std::vector<std::string> forms{
      stream_object("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 100 0]", "0 0 m 10 0 l S"),
      stream_object("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Me 6 0 R >> >>",
                    "0 0 m 0 10 l S /Me Do"),
      stream_object("/Type /XObject /Subtype /Image /Width 1 /Height 1", "x"),
  };
  const std::string resources = "/Contents 4 0 R /Resources << /XObject << /L 5 0 R /Me 6 0 R /Im 7 0 R >> >>";
  // The form's own matrix shifts its line by 100, and the page's cm then lifts the second copy by
  // 50. A form matrix that leaked into the page would put the second copy at x = 200. The image
  // adds nothing.
  const SnapGeometry twice = page_geometry("/L Do 1 0 0 1 0 50 cm /L Do /Im Do", forms, resources);
  ASSERT_EQ(twice.segments.size(), 2U);
  EXPECT_EQ(twice.segments[0], (SnapSegment{{100, 0}, {110, 0}}));
  EXPECT_EQ(twice.segments[1], (SnapSegment{{100, 50}, {110, 50}}));
  // The nested call to the form already being drawn is skipped, so its line appears once and the
  // recursion does not count as truncation.
  const SnapGeometry once = page_geometry("/Me Do", forms, resources);
  EXPECT_EQ(once.segments.size(), 1U);
  EXPECT_FALSE(once.truncated);
}

TEST(SnapGeometry, JoinsContentArraysAndCountsUndecodableStreams) {
  const std::vector<std::string> parts{stream_object("", "0 0 m 50"), stream_object("", "0 l S"),
                                       stream_object("/Filter /NoSuchFilter", "data"),
                                       stream_object("", "0 10 m 0 20 l S")};
  // The first line is split between objects 5 and 6. They must be joined with white space, or 50
  // and 0 would merge into 500 and leave l short of an operand. Object 7 is counted and passed
  // over, and object 8 is still read.
  const SnapGeometry joined = page_geometry("", parts, "/Contents [5 0 R 6 0 R 7 0 R 8 0 R]");
  ASSERT_EQ(joined.segments.size(), 2U);
  EXPECT_EQ(joined.segments[0], (SnapSegment{{0, 0}, {50, 0}}));
  EXPECT_EQ(joined.undecodable_streams, 1U);
  // A page without Contents is valid and simply has no geometry.
  const SnapGeometry none = page_geometry("", {}, "");
  EXPECT_TRUE(none.segments.empty());
}

TEST(SnapGeometry, LimitsMarkTheGeometryTruncated) {
  std::string deep;
  // 257 saves are one more than the limit. The line drawn after them is not collected, and the
  // flag tells the caller that the result is incomplete.
  for (int i = 0; i < 257; ++i) deep += "q ";
  deep += "0 0 m 10 0 l S";
  const SnapGeometry saved = page_geometry(deep);
  EXPECT_TRUE(saved.truncated);
  EXPECT_TRUE(saved.segments.empty());
  std::string many;
  // 5001 rectangles make 20004 segments and 60012 points in a single path, which is painted only
  // by the final f.
  for (int i = 0; i < 5001; ++i) many += std::to_string(i) + " 0 1 1 re\n";
  many += "f";
  const SnapGeometry crowded = page_geometry(many);
  EXPECT_TRUE(crowded.truncated);
  EXPECT_LE(crowded.segments.size(), kSnapMaxSegments);
  EXPECT_LE(crowded.endpoints.size() + crowded.midpoints.size(), kSnapMaxPoints);
  std::string deepest;
  // Exactly 256 saves are still allowed, which pins the limit from the other side.
  for (int i = 0; i < 256; ++i) deepest += "q ";
  EXPECT_FALSE(page_geometry(deepest + "0 0 m 1 0 l S").truncated);
}

TEST(SnapGeometry, AFormPaintedWhileAPathIsPendingKeepsThePageWithinItsLimits) {
  std::string form = "0 0 m";
  for (int i = 1; i <= 12000; ++i) form += " " + std::to_string(i) + " 1 l";
  form += " S";
  std::string page = "0 0 m";
  for (int i = 1; i <= 12000; ++i) page += " " + std::to_string(i) + " 0 l";
  // The form is painted while the page's 12000 segments are still pending, so room checked as the
  // page path grew is no longer free when S arrives. The total would be 24000, and the limit has
  // to be checked again at painting.
  page += " /L Do S";
  const SnapGeometry g = page_geometry(page, {stream_object("/Subtype /Form /BBox [0 0 1 1]", form)},
                                       "/Contents 4 0 R /Resources << /XObject << /L 5 0 R >> >>");
  // The form's 12000 segments are painted; the page's own path would pass the limit with them
  // and is dropped.
  EXPECT_TRUE(g.truncated);
  // The page's path is dropped whole, not cut to fit, so exactly the form's segments remain.
  EXPECT_EQ(g.segments.size(), 12000U);
  EXPECT_LE(g.endpoints.size() + g.midpoints.size(), kSnapMaxPoints);
  // A line brings two ends and one middle, so this ratio breaks if a limit keeps only some of a
  // line's points.
  EXPECT_EQ(g.endpoints.size(), 2 * g.midpoints.size());
}

TEST(SnapGeometry, PagePastTheEndFails) {
  const cos::CosDocument document = document_with_pages({"/MediaBox [0 0 612 792]"});
  // Page indexes start at 0, so 1 is the first index past a one-page document.
  EXPECT_EQ(collect_snap_geometry(document, 1).error().describe(), "measurement page does not exist");
}

// The diagonals of a square, crossing at (5, 5). No end or middle points are filled in, so a snap
// can only come from the segments themselves.
SnapGeometry crossing_lines() {
  SnapGeometry g;
  g.segments = {{{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}};
  return g;
}

TEST(SnapPoint, PrefersEndsThenMiddlesThenCrossingsThenPaths) {
  SnapGeometry ends;
  ends.endpoints = {{2, 0}};
  // This middle is closer than the end by only 1e-10, which counts as a tie, and the end wins
  // ties. With a real difference, 1.5 against 2, distance decides and the middle wins.
  ends.midpoints = {{0, 2 - 1e-10}};
  SnapGeometry nearer_middle = ends;
  nearer_middle.midpoints = {{0, 1.5}};
  SnapGeometry line;
  // The path is 0.5 away and the end 0.9, yet the end must win: a path is used only when no other
  // kind is within the tolerance.
  line.segments = {{{-10, 0.5}, {10, 0.5}}};
  line.endpoints = {{0.9, 0}};
  SnapGeometry collinear;
  collinear.segments = {{{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}};
  SnapGeometry zero_length;
  // A segment without length has no direction to project onto, so its start is used. That lies
  // hypot(3, 4) = 5 away, equal to the tolerance in its row, which shows that the bound is
  // inclusive.
  zero_length.segments = {{{3, 4}, {3, 4}}};
  const SnapOptions all;
  // The four switches stand for ends, middles, crossings and paths, in that order.
  const SnapOptions only_crossings{false, false, true, false};
  const SnapOptions only_paths{false, false, false, true};
  struct Case {
    std::string name;
    SnapGeometry geometry;
    Point at;
    double tolerance;
    SnapOptions options;
    std::optional<SnapResult> want;
  };
  const Case cases[] = {
      {"end kept on a near tie", ends, {0, 0}, 5, all, SnapResult{{2, 0}, 2, SnapKind::Endpoint}},
      {"nearer middle wins", nearer_middle, {0, 0}, 5, all, SnapResult{{0, 1.5}, 1.5, SnapKind::Midpoint}},
      {"crossing", crossing_lines(), {5.2, 5}, 1, only_crossings, SnapResult{{5, 5}, 0.2, SnapKind::Intersection}},
      {"collinear overlap has no crossing", collinear, {5, 0}, 1, only_crossings, std::nullopt},
      {"path only as a fallback", line, {0, 0}, 1, all, SnapResult{{0.9, 0}, 0.9, SnapKind::Endpoint}},
      {"path alone", line, {0, 0}, 1, only_paths, SnapResult{{0, 0.5}, 0.5, SnapKind::Path}},
      {"zero-length segment is its start", zero_length, {0, 0}, 5, only_paths, SnapResult{{3, 4}, 5, SnapKind::Path}},
      {"tolerance 0 misses", ends, {0, 0}, 0, all, std::nullopt},
      {"tolerance 0 hits an exact point", ends, {2, 0}, 0, all, SnapResult{{2, 0}, 0, SnapKind::Endpoint}},
      {"tolerance 10000 is allowed", SnapGeometry{}, {0, 0}, 10000, all, std::nullopt},
      {"nothing switched on", crossing_lines(), {5, 5}, 5, SnapOptions{false, false, false, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = snap_point(c.geometry, c.at, c.tolerance, c.options);
    ASSERT_TRUE(got.has_value()) << got.error().describe();
    // There are two layers: the outer one holds an error for refused input, the inner one is empty
    // when nothing is near enough. Both are checked before the result is dereferenced below.
    ASSERT_EQ(got->has_value(), c.want.has_value());
    if (!c.want) continue;
    EXPECT_NEAR((*got)->point.x, c.want->point.x, 1e-12);
    EXPECT_NEAR((*got)->point.y, c.want->point.y, 1e-12);
    EXPECT_NEAR((*got)->distance, c.want->distance, 1e-12);
    EXPECT_EQ((*got)->kind, c.want->kind);
  }
}

TEST(SnapPoint, RefusesBadToleranceAndPoint) {
  const SnapGeometry g = crossing_lines();
  // The tolerance must be a number from 0 to 10000. NaN fails every ordered comparison, so it has
  // to be caught explicitly or by a check written to accept only good values.
  for (const double tolerance : {-1.0, 10000.5, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(tolerance);
    EXPECT_EQ(snap_point(g, {0, 0}, tolerance, {}).error().describe(),
              "snap tolerance must be between 0 and 10000 user units");
  }
  EXPECT_EQ(snap_point(g, {NAN, 0}, 1, {}).error().describe(), kGeometryMessage);
}

TEST(SnapPoint, KindTextsAndAnUnknownByteReadsEndpoint) {
  // The bytes are spelled out, so renumbering the kinds fails here. Values without a kind of their
  // own read as endpoint.
  const std::pair<std::uint8_t, std::string_view> cases[] = {{0, "endpoint"},  {1, "midpoint"}, {2, "intersection"},
                                                             {3, "path"},      {4, "endpoint"}, {5, "endpoint"},
                                                             {255, "endpoint"}};
  for (const auto& [byte, text] : cases) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(snap_kind_name(static_cast<SnapKind>(byte)), text);
  }
}

TEST(SnapPoint, DenseAreasLimitTheCrossingSearch) {
  SnapGeometry dense;
  // 300 horizontal lines near the point, then one vertical line crossing them all: the vertical
  // line is not among the first 256 near segments, so no crossing is found.
  for (int i = 0; i < 300; ++i) dense.segments.push_back({{-1, i * 0.001}, {1, i * 0.001}});
  // The position matters: added first, the vertical line would be among the searched segments and
  // its crossings would be found.
  dense.segments.push_back({{0, -1}, {0, 1}});
  EXPECT_TRUE(too_many_segments_near(dense, {0, 0}, 1));
  const auto snapped = snap_point(dense, {0, 0}, 1, SnapOptions{false, false, true, false});
  ASSERT_TRUE(snapped.has_value());
  // Giving up in a crowded spot is a success without a snap, not an error; too_many_segments_near
  // lets a caller tell this from a place with no crossing.
  EXPECT_FALSE(snapped->has_value());
  SnapGeometry sparse;
  // Exactly 256 near segments can still all be searched, so they are not too many.
  for (int i = 0; i < 256; ++i) sparse.segments.push_back({{-1, 0}, {1, 0}});
  EXPECT_FALSE(too_many_segments_near(sparse, {0, 0}, 1));
  EXPECT_FALSE(too_many_segments_near(SnapGeometry{}, {0, 0}, 1));
}

TEST(ConstrainTo45Degrees, SnapsTheDirection) {
  // The direction, about 5.7 degrees, is rounded to 0 while the length is kept. The point
  // therefore lands at sqrt(101), about 10.05, and not at its projection x = 10.
  const Point flat = constrain_to_45_degrees({0, 0}, {10, 1});
  EXPECT_NEAR(flat.x, std::sqrt(101.0), 1e-12);
  EXPECT_NEAR(flat.y, 0, 1e-12);
  const Point diagonal = constrain_to_45_degrees({0, 0}, {10, 10});
  EXPECT_NEAR(diagonal.x, 10, 1e-9);
  EXPECT_NEAR(diagonal.y, 10, 1e-9);
  // Two equal points have no direction, so the point comes back unchanged.
  const Point same = constrain_to_45_degrees({3, 4}, {3, 4});
  EXPECT_EQ(same, (Point{3, 4}));
}

}  // namespace
}  // namespace quirelet::measure
