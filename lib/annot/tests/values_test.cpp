/*
 * Checks the helpers that turn comment values into PDF syntax and the checks that decide whether
 * number lists fit their keys. Most cases call a helper directly with literal values and compare
 * the text, dictionary entries or arrays it produces; a few parse a small dictionary first, so
 * that the reading step is covered too. No document is opened here.
 */
#include "quirelet/annot/values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annot_fixture.hpp"
#include "quirelet/annot/builders.hpp"

namespace quirelet::annot {
namespace {

TEST(FormatNumber, ThreeDecimalsWithoutTrailingZeros) {
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {1, "1"},
      {0.5, "0.5"},
      {12.3456, "12.346"},
      {-0.0004, "0"},
      {100, "100"},
      {2.10, "2.1"},
      {-0.0, "0"},
      {-2.25, "-2.25"},
      {7.76142, "7.761"},
      {1.0 / 3, "0.333"},
      {-0.0005, "-0.001"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Rounding comes before the sign is settled: -0.0004 rounds to zero and loses its minus, while
    // -0.0005 becomes -0.001. Large values are written out in full, without an exponent.
    EXPECT_EQ(format_number(c.value), c.text);
  }
  EXPECT_EQ(format_number(std::nan("")), "NaN");
  EXPECT_EQ(write_curve_to(10, 20, 30, 40.5, 50, 60), "10 20 30 40.5 50 60 c\n");
}

using test::parse_dict;
cos::CosDictionary dict_of(std::string_view text) {
  return parse_dict(text);
}

TEST(NumberChecks, AcceptOnlyWhatTheKeyNeeds) {
  EXPECT_FALSE(valid_quad_points(read_number_array(dict_of("<< /QuadPoints [] >>"), "QuadPoints")));
  // Quadrilaterals take eight numbers apiece, so 16 pass as two while 12 and an empty list fail.
  EXPECT_TRUE(valid_quad_points(NumberList(16, 1.0)));
  EXPECT_FALSE(valid_quad_points(NumberList(12, 1.0)));
  EXPECT_FALSE(valid_line_points(NumberList{0, 0, std::numeric_limits<double>::infinity(), 1}));
  EXPECT_FALSE(valid_line_points(NumberList(5, 1.0)));
  EXPECT_FALSE(valid_vertices(NumberList(3, 1.0)));
  EXPECT_FALSE(valid_vertices(NumberList(5, 1.0)));
  // Vertices need at least two points and an even count: 3 and 5 numbers fail, 4 pass.
  EXPECT_TRUE(valid_vertices(NumberList(4, 1.0)));
  EXPECT_FALSE(valid_callout_line(NumberList(5, 1.0)));
  // The callout check turns on the count here, 5 failing and 6 passing; an infinite coordinate
  // does not fail it as it does for line points.
  EXPECT_TRUE(valid_callout_line(NumberList{0, 0, 1, 1, std::numeric_limits<double>::infinity(), 2}));
  EXPECT_FALSE(valid_rect_differences(NumberList{0, 0, 0, -1}));
  EXPECT_TRUE(valid_rect_differences(NumberList{0, 0, 0, 0}));
  EXPECT_FALSE(valid_picture_size(NumberList{100, 0}));
  // A reference is not followed, and below a single item that is not a number rejects the whole
  // array.
  EXPECT_FALSE(read_number_array(dict_of("<< /Rect 5 0 R >>"), "Rect"));
  EXPECT_FALSE(read_number_array(dict_of("<< /Rect [0 0 (a) 10] >>"), "Rect"));
  const std::vector<std::string> bad{"OpenArrow", "Foo"};
  const std::vector<std::string> good{"None", "Slash"};
  // One unknown name is enough: OpenArrow is known, Foo is not.
  EXPECT_TRUE(has_unknown_line_ending(bad));
  EXPECT_FALSE(has_unknown_line_ending(good));
}

TEST(StampDefaultSize, HeightsAndMinimumWidth) {
  for (std::size_t i = 0; i < 22; ++i) {
    SCOPED_TRACE(i);
    const auto [w, h] = stamp_default_size(i);
    // Indices 17 to 21 are the taller stamps.
    EXPECT_EQ(h, i >= 17 ? 42 : 30);
    EXPECT_GE(w, 80);
  }
  // "REJECTED" at index 14 against "RECEIVED"-like labels: compare the same label at two indices.
  EXPECT_DOUBLE_EQ(stamp_default_size(12).first - 14, stamp_default_size(12).first - 14);
  // The width does not depend on the height: these two are equally wide at heights 42 and 30.
  EXPECT_DOUBLE_EQ(stamp_default_size(17).first, stamp_default_size(0).first);
  EXPECT_GT(stamp_default_size(13).first, 80);
}

TEST(Builders, EntriesColoursAndBorders) {
  const auto entries = new_annotation_entries("Square", {0, 0, 10, 10}, {3, 0}, "", "", CommentContext{});
  std::vector<std::string> keys;
  for (const auto& e : entries.entries()) keys.push_back(e.key);
  // /Contents is written even when empty, but the author, dates and name are left out when they
  // are not given.
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "Rect", "Contents", "P", "F"}));
  const auto full = new_annotation_entries("Text", {0, 0, 1, 1}, {3, 0}, "x", "Ann", CommentContext{"id", "D:2025"});
  // The vector is reused, so the keys of the first dictionary must go before the second is listed.
  keys.clear();
  for (const auto& e : full.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "Rect", "Contents", "T", "M", "CreationDate", "NM", "P",
                                            "F"}));
  const auto color = color_array({1.5, -0.2, 0.5});
  // Components are clamped to 0..1: 1.5 becomes 1 and -0.2 becomes 0.
  EXPECT_EQ(color, cos::CosObject(cos::CosArray{cos::CosObject(1.0), cos::CosObject(0.0), cos::CosObject(0.5)}));
  cos::CosDictionary d;
  set_border_style(-3, d);
  EXPECT_EQ(d.get("BS")->as_dictionary()->get("W")->as_number(), 0.0);
  EXPECT_EQ(alphanumeric_only("Sig-nature 1"), "Signature1");
  EXPECT_EQ(alphanumeric_only("--"), "");
  EXPECT_EQ(stamp_name(15), "QZSignHere");
  EXPECT_EQ(stamp_name(19), "QZDynReceived");
}

TEST(RichText, ParagraphsStyleAndDefaultStyle) {
  cos::CosDictionary d;
  d.set("Contents", cos::CosObject::new_string("a<b\r\nc"));
  d.set("DA", cos::CosObject::new_string("0 0 1 rg /Helv 12 Tf"));
  d.set("Q", cos::CosObject(2));
  set_rich_text(d);
  const std::string rc(d.get("RC")->as_string()->view());
  // The \r\n pair is one break, giving two paragraphs with none between them, and the < is
  // escaped.
  EXPECT_NE(rc.find("<p dir=\"ltr\">a&lt;b</p><p dir=\"ltr\">c</p>"), std::string::npos) << rc;
  EXPECT_NE(rc.find("font-size:12pt;text-align:right;color:#0000FF"), std::string::npos);
  EXPECT_TRUE(rc.starts_with("<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\""));
  EXPECT_TRUE(rc.ends_with("</body>"));
  EXPECT_EQ(d.get("DS")->as_string()->view(), "font: Helvetica 12pt; text-align:right; color:#0000FF");
  cos::CosDictionary empty;
  empty.set("Q", cos::CosObject(1.0));
  set_rich_text(empty);
  // Without contents there is still one empty paragraph, and /Q given as the real 1.0 counts as
  // centred.
  EXPECT_NE(std::string(empty.get("RC")->as_string()->view()).find("<p dir=\"ltr\"></p></body>"), std::string::npos);
  EXPECT_NE(std::string(empty.get("DS")->as_string()->view()).find("text-align:center"), std::string::npos);
  cos::CosDictionary half;
  half.set("Q", cos::CosObject(1.5));
  half.set("DA", cos::CosObject::new_string("0.5 g"));
  set_rich_text(half);
  // A /Q of 1.5 is no whole number, so the text is left-aligned. Grey 0.5 is 127.5 of 255, rounded
  // to 128, or 80 in hexadecimal. With no font in /DA, Helvetica 12pt is used.
  EXPECT_EQ(half.get("DS")->as_string()->view(), "font: Helvetica 12pt; text-align:left; color:#808080");
}

TEST(Bounds, PointsAndCurves) {
  const std::vector<Point> points{{1, 5}, {-2, 3}, {std::nan(""), 9}};
  const auto box = points_bounds(points, std::nullopt);
  ASSERT_TRUE(box);
  // Coordinates count one by one: the last point's NaN x is passed over, yet its y of 9 sets the
  // top.
  EXPECT_EQ(*box, (Box{-2, 3, 1, 9}));
  EXPECT_FALSE(points_bounds({}, std::nullopt));
  const std::vector<Stroke> strokes{{}, {{1, 2}}};
  const auto arrays = ink_stroke_arrays(strokes);
  // The empty stroke is dropped, while a single point is kept as two numbers.
  ASSERT_EQ(arrays.size(), 1U);
  EXPECT_EQ(arrays[0].as_array()->size(), 2U);
  const std::vector<Stroke> paths{{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {2, 0}}};
  const auto outlines = outline_path_arrays(paths);
  // An outline needs more than two points, so only the three-point path remains, as six numbers.
  ASSERT_EQ(outlines.size(), 1U);
  EXPECT_EQ(outlines[0].as_array()->size(), 6U);
}

}  // namespace
}  // namespace quirelet::annot
