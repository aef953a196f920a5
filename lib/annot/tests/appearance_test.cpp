/*
 * Checks the appearance code on small dictionaries written in PDF syntax, mostly against the exact
 * operators it writes, so a change in number format or operator order fails here just as a changed
 * shape does. The first tests call the building blocks directly: colours, widths, dashes, default
 * appearance, line endings, icons and paths. The Generator tests go through generate_appearance,
 * mostly by way of generated_text, where "none" means that no appearance came back, which is
 * different from an appearance without content. The tests share no state and can run in any order.
 */
#include "quirelet/annot/appearance.hpp"

#include <gtest/gtest.h>

#include "annot_fixture.hpp"

namespace quirelet::annot {
namespace {

using test::generated_text;
using test::parse_dict;

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(AppearanceBlocks, ColoursWidthsAndDashes) {
  using State = ColorRead::State;
  // The number of components decides: none is absent, one is grey, three are RGB, four are CMYK,
  // and two are invalid. Values are not clamped, so the 2 comes back as 2. A reference is not
  // followed here and counts as invalid, unlike a missing key.
  const struct {
    std::string_view dict;
    State state;
    RgbColor color;
  } colors[] = {
      {"<< /C [] >>", State::Absent, {}},
      {"<< /C [0.5] >>", State::Color, {0.5, 0.5, 0.5}},
      {"<< /C [1 0] >>", State::Invalid, {}},
      {"<< /C [0 0 0 1] >>", State::Color, {0, 0, 0}},
      {"<< /C [2 0 0] >>", State::Color, {2, 0, 0}},
      {"<< /C 4 0 R >>", State::Invalid, {}},
      {"<< >>", State::Absent, {}},
  };
  for (const auto& c : colors) {
    SCOPED_TRACE(c.dict);
    const auto read = read_comment_color(parse_dict(c.dict), "C");
    EXPECT_EQ(read.state, c.state);
    // In the other states the colour in the table is only a filler.
    if (c.state == State::Color) {
      EXPECT_EQ(read.color, c.color);
    }
  }
  // /BS wins over /Border, and a negative width becomes 0. /Border gives its third number when it
  // has three entries; with two, or with a dash array as a fourth, the width is the default 1.
  const struct {
    std::string_view dict;
    double width;
  } widths[] = {
      {"<< /BS << /W -2 >> >>", 0}, {"<< /BS << /W 3 >> /Border [0 0 5] >>", 3}, {"<< /Border [0 0 5] >>", 5},
      {"<< /Border [0 0] >>", 1},   {"<< /Border [0 0 2 [3 2]] >>", 1},
  };
  for (const auto& w : widths) {
    SCOPED_TRACE(w.dict);
    EXPECT_EQ(border_width(parse_dict(w.dict)), w.width);
  }
  // Dashes need the style D in /BS. A missing array or one with a negative length falls back to
  // [3], and a dash array in /Border has no effect.
  EXPECT_EQ(dash_op(parse_dict("<< /BS << /S /D >> >>")), "[3] 0 d\n");
  EXPECT_EQ(dash_op(parse_dict("<< /BS << /S /D /D [2 -1] >> >>")), "[3] 0 d\n");
  EXPECT_EQ(dash_op(parse_dict("<< /BS << /S /D /D [0.5 1] >> >>")), "[0.5 1] 0 d\n");
  EXPECT_EQ(dash_op(parse_dict("<< /BS << /S /S /D [2] >> >>")), "");
  EXPECT_EQ(dash_op(parse_dict("<< /Border [0 0 1 [2]] >>")), "");
}

TEST(AppearanceBlocks, DefaultAppearanceAndRotation) {
  // Size 0 or no usable size gives 12, and sizes stop at 400, even for 1e999, which overflows a
  // double. Hexadecimal, inf and nan are not numbers in PDF, though C++ parsing functions may take
  // them, so they leave the defaults. Colour components are clamped here, 1.5 to 1, unlike those
  // of /C. An operator with too few operands, such as k with three, is ignored.
  const struct {
    std::string_view dict;
    RgbColor color;
    double size;
  } cases[] = {
      {"<< /DA (/Helv 9 Tf 1 0 0 rg) >>", {1, 0, 0}, 9},
      {"<< /DA (0 g /Helv 0 Tf) >>", {0, 0, 0}, 12},
      {"<< /DA (/Helv 1000 Tf) >>", {0, 0, 0}, 400},
      {"<< /DA (1.5 0 0 rg) >>", {1, 0, 0}, 12},
      {"<< /DA (0 0 1 k) >>", {0, 0, 0}, 12},
      {"<< /DA (Tf) >>", {0, 0, 0}, 12},
      {"<< /DA (/Helv 1.5e1 Tf .5 g) >>", {0.5, 0.5, 0.5}, 15},
      {"<< /DA (/Helv 1e999 Tf) >>", {0, 0, 0}, 400},
      {"<< /DA (/Helv 0x10 Tf 0x1p-1 g) >>", {0, 0, 0}, 12},
      {"<< /DA (/Helv inf Tf nan g -inf 0 0 rg) >>", {0, 0, 0}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dict);
    const auto da = parse_default_appearance(parse_dict(c.dict));
    EXPECT_EQ(da.color, c.color);
    EXPECT_EQ(da.font_size, c.size);
  }
  // Only whole degrees count, so 90.5 gives 0. The result is a quarter turn from 0 to 270: -180 is
  // the same turn as 180, and -45 is the same as 315, which goes down to 270.
  EXPECT_EQ(picture_rotation(parse_dict("<< /QZPictureRotate 90.0 >>")), 90);
  EXPECT_EQ(picture_rotation(parse_dict("<< /QZPictureRotate 90.5 >>")), 0);
  EXPECT_EQ(picture_rotation(parse_dict("<< /QZPictureRotate -180 >>")), 180);
  EXPECT_EQ(picture_rotation(parse_dict("<< /QZPictureRotate -45 >>")), 270);
  // Names must match exactly, in case and without a trailing space.
  EXPECT_FALSE(LineEnding::from_name("openarrow"));
  EXPECT_FALSE(LineEnding::from_name("OpenArrow "));
  // The centre is (10, 5) and the radii are 10 and 5. The path starts at the rightmost point and
  // goes counterclockwise; its control points lie 0.5523 of a radius along: 5 + 2.761 = 7.761 and
  // 10 + 5.523 = 15.523.
  const std::string ellipse = ellipse_path(0, 0, 20, 10);
  EXPECT_TRUE(ellipse.starts_with("20 5 m\n20 7.761 15.523 10 10 10 c\n"));
  EXPECT_TRUE(ellipse.ends_with("h\n"));
}

TEST(LineEndings, ShapesAtTheTip) {
  // The tip is at the origin and the line runs from it towards (10, 0) with width 1, which gives a
  // size of 9. Squares and diamonds reach 4.5 each way. Arrow arms are 9 long at 30 degrees, so
  // they end at 9 cos 30 = 7.794 and 9 sin 30 = 4.5; the R form points its arms away from the
  // line. The slash reaches 4.5 at 45 degrees, or 3.182 on each axis.
  const struct {
    std::string_view style;
    std::string_view text;
  } cases[] = {
      {"Square", "-4.5 -4.5 9 9 re h B\n"},
      {"Butt", "0 -4.5 m 0 4.5 l S\n"},
      {"OpenArrow", "7.794 4.5 m 0 0 l 7.794 -4.5 l S\n"},
      {"ClosedArrow", "7.794 4.5 m 0 0 l 7.794 -4.5 l h B\n"},
      {"ROpenArrow", "-7.794 -4.5 m 0 0 l -7.794 4.5 l S\n"},
      {"Diamond", "4.5 0 m 0 4.5 l -4.5 0 l 0 -4.5 l h B\n"},
      {"Slash", "-3.182 3.182 m 3.182 -3.182 l S\n"},
      {"None", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    std::string out;
    // The result tells whether the name is known, not whether something was drawn: None succeeds
    // and writes nothing.
    EXPECT_TRUE(draw_line_ending(out, c.style, 0, 0, 10, 0, 1));
    EXPECT_EQ(out, c.text);
  }
  std::string out;
  EXPECT_FALSE(draw_line_ending(out, "none", 0, 0, 10, 0, 1));
  EXPECT_FALSE(draw_line_ending(out, "Arrow", 0, 0, 10, 0, 1));
  // When tip and neighbour coincide there is no direction to draw in, so a known name succeeds
  // without output. The check below also shows that the two unknown names wrote nothing.
  EXPECT_TRUE(draw_line_ending(out, "Square", 3, 3, 3, 3, 1));
  EXPECT_TRUE(out.empty());
  // A negative width counts as 0, where the size is still 6, so endings of the thinnest lines stay
  // visible.
  std::string thin, negative;
  EXPECT_TRUE(draw_line_ending(thin, "Square", 0, 0, 10, 0, 0));
  EXPECT_TRUE(draw_line_ending(negative, "Square", 0, 0, 10, 0, -3));
  EXPECT_EQ(thin, "-3 -3 6 6 re h B\n");
  EXPECT_EQ(negative, thin);
}

TEST(Icons, NoteAndAttachmentDrawings) {
  EXPECT_TRUE(note_icon("Comment", {1, 0.82, 0}).starts_with("1 0.82 0 rg\n0.25 0.25 0.25 RG 0.8 w 1 j 1 J\n3 18.5 m"));
  EXPECT_TRUE(contains(note_icon("Key", {1, 1, 0}), "3 19 m 13 19 l"));
  // Icon names are case-sensitive, yet an unknown one still gets a drawing.
  EXPECT_TRUE(contains(note_icon("comment", {1, 1, 0}), "3 19 m 13 19 l"));
  EXPECT_TRUE(file_attachment_icon("Graph", {0, 0.47, 0.84})
                  .starts_with("0 0.47 0.84 rg\n0 0.47 0.84 RG\n1.2 w 1 j 1 J\n3 3 m"));
  EXPECT_TRUE(contains(file_attachment_icon("", {0, 0, 0}), "10 2 m 10 9 l S\n"));
}

TEST(CloudAndInk, PathsFollowTheWorkedExamples) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Radius 2.5 makes a bump 5 wide, so an edge of 10 takes two. The control points lie 4/3 of the
  // radius outside, 3.333, which on this counterclockwise square means below the first edge.
  const std::string cloud = cloud_path(square, 2.5);
  EXPECT_TRUE(cloud.starts_with("0 0 m\n0 -3.333 5 -3.333 5 0 c\n5 -3.333 10 -3.333 10 0 c\n")) << cloud;
  const std::vector<Point> clockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // The first edge runs up the left side; outward is to the left (negative x).
  EXPECT_TRUE(cloud_path(clockwise, 2.5).starts_with("0 0 m\n-3.333 0 -3.333 5 0 5 c\n"));
  // Without points only the closing operator is left.
  EXPECT_EQ(cloud_path({}, 2), "h\n");
  const std::vector<Point> seven{{0, 0}, {7, 0}};
  const std::vector<Point> twelve{{0, 0}, {12.5, 0}};
  // The curve operator is the only place where the letter c occurs in a path, so counting letters
  // counts bumps. The number per edge is rounded: 7 / 5 = 1.4 gives 1 and 12.5 / 5 = 2.5 gives 3.
  // Two points make a closed path that runs out and back, which doubles it.
  auto count_curves = [](const std::string& s) { return std::count(s.begin(), s.end(), 'c'); };
  EXPECT_EQ(count_curves(cloud_path(seven, 2.5)), 2);   // one bump each way along the doubled edge
  EXPECT_EQ(count_curves(cloud_path(twelve, 2.5)), 6);  // three bumps each way
  // Each control point lies a sixth of the distance between the neighbouring points away, and an
  // end point stands in for its own missing neighbour. The first is (3, 3) / 6 = (0.5, 0.5), the
  // second (3, 3) - (6, 0) / 6 = (2, 3).
  const std::vector<Point> points{{0, 0}, {3, 3}, {6, 0}};
  const auto segments = catmull_rom_segments(points);
  ASSERT_EQ(segments.size(), 2U);
  EXPECT_EQ(segments[0], (CurveSegment{{0.5, 0.5}, {2, 3}, {3, 3}}));
  EXPECT_EQ(segments[1], (CurveSegment{{4, 3}, {5.5, 0.5}, {6, 0}}));
  EXPECT_TRUE(catmull_rom_segments(std::vector<Point>{{1, 1}}).empty());
}

TEST(Generator, SharedChecksAndGraphicsState) {
  // One reason for refusal at a time: a short /Rect, no subtype, a colour of two components, a
  // cloudy border on a square, a popup, and a measured line without its value.
  EXPECT_EQ(generated_text("<< /Subtype /Square /Rect [0 0 10] /C [1 0 0] >>"), "none");
  EXPECT_EQ(generated_text("<< /Rect [0 0 10 10] /C [1 0 0] >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /Square /Rect [0 0 10 10] /C [1 0] >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /Square /Rect [0 0 10 10] /BE << /S /C >> >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /Popup /Rect [0 0 10 10] >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /Line /Rect [0 0 10 10] /C [1 0 0] /L [0 0 10 10] /Measure << >> >>"), "none");
  const auto square =
      generate_appearance(parse_dict("<< /Subtype /Square /Rect [100 200 50 150] /CA 1.5 /C [1 0 0] >>"));
  ASSERT_TRUE(square);
  // The corners of /Rect may come in any order, and the box is written lower left first. An
  // opacity of 1.5 counts as opaque, so no graphics state is needed.
  EXPECT_EQ(test::numbers_of(square->as_stream()->dict.get("BBox")), (std::vector<double>{50, 150, 100, 200}));
  EXPECT_FALSE(square->as_stream()->dict.get("Resources")->as_dictionary()->contains("ExtGState"));
  EXPECT_FALSE(contains(test::stream_text(*square), "/GS0 gs"));
  const auto faint = generate_appearance(parse_dict("<< /Subtype /Square /Rect [0 0 10 10] /CA -0.2 /C [1 0 0] >>"));
  ASSERT_TRUE(faint);
  EXPECT_TRUE(test::stream_text(*faint).starts_with("/GS0 gs\n"));
  const auto highlight = generate_appearance(
      parse_dict("<< /Subtype /Highlight /Rect [10 20 110 30] /C [1 1 0] /QuadPoints [10 30 110 30 10 20 110 20] >>"));
  ASSERT_TRUE(highlight);
  // /QuadPoints names the lower left corner before the lower right one, so the path has to swap
  // the last two; drawn in the given order the outline would cross itself.
  EXPECT_EQ(test::stream_text(*highlight), "/GS0 gs\n1 1 0 rg\n10 30 m 110 30 l 110 20 l 10 20 l h f\n");
  const auto* states = highlight->as_stream()->dict.get("Resources")->as_dictionary()->get("ExtGState");
  ASSERT_NE(states, nullptr);
  // Multiply lets the text below show through the colour. It is set in the graphics state, so a
  // highlight needs one even without /CA.
  EXPECT_EQ(states->as_dictionary()->get("GS0")->as_dictionary()->get_name("BM"), "Multiply");
}

TEST(Generator, ShapesLinesAndInk) {
  // The stroke lies half on each side of its path, so the rectangle moves in by half of the width
  // 2: from 1, 1 with size 98 by 48. This keeps the border within /Rect.
  EXPECT_EQ(generated_text("<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >> >>"),
            "0 0 1 rg\n1 0 0 RG\n2 w\n1 1 98 48 re\nB\n");
  // The last operator follows from what is to be painted: n for nothing, f for a fill alone, and B
  // for fill and stroke.
  EXPECT_TRUE(generated_text("<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /BS << /W 0 >> >>").ends_with("n\n"));
  EXPECT_TRUE(generated_text("<< /Subtype /Square /Rect [0 0 10 10] /IC [1 0 0] >>").ends_with("f\n"));
  EXPECT_EQ(generated_text("<< /Subtype /Circle /Rect [0 0 10 10] >>"), "");
  // A line without a colour is refused, where the circle above merely comes out without content.
  EXPECT_EQ(generated_text("<< /Subtype /Line /Rect [0 0 10 10] /L [0 0 10 10] >>"), "none");
  // /LE on a line needs two names, both of them known.
  EXPECT_EQ(generated_text("<< /Subtype /Line /Rect [0 0 10 10] /C [0 0 0] /L [0 0 10 10] /LE [/OpenArrow] >>"),
            "none");
  EXPECT_EQ(generated_text("<< /Subtype /Line /Rect [0 0 10 10] /C [0 0 0] /L [0 0 10 10] /LE [/Foo /None] >>"),
            "none");
  EXPECT_TRUE(contains(generated_text("<< /Subtype /Polygon /Rect [0 0 10 10] /C [0 0 0] /IC [1 0 0] "
                                      "/Vertices [0 0 10 0 5 10] >>"),
                       "0 0 m\n10 0 l\n5 10 l\nh\nB\n"));
  // A polyline without a colour is refused when it has an ending to draw; without one it gives a
  // path that paints nothing.
  EXPECT_EQ(generated_text("<< /Subtype /PolyLine /Rect [0 0 10 10] /LE [/None /ClosedArrow] /Vertices [0 0 10 10] >>"),
            "none");
  EXPECT_TRUE(generated_text("<< /Subtype /PolyLine /Rect [0 0 10 10] /Vertices [0 0 10 10] >>").ends_with("n\n"));
  // Three numbers are less than two points, and five leave a coordinate without its partner.
  EXPECT_EQ(generated_text("<< /Subtype /PolyLine /Rect [0 0 10 10] /Vertices [0 0 10] >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /PolyLine /Rect [0 0 10 10] /Vertices [0 0 10 10 20] >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /Ink /Rect [0 0 10 10] /C [0 0 0] /InkList [[5 5] []] >>"),
            "0 0 0 RG\n1 w 1 J 1 j\n5 5 m\n5.01 5 l\nS\n");
  EXPECT_EQ(generated_text("<< /Subtype /Ink /Rect [0 0 10 10] /C [0 0 0] /InkList [[5 /X]] >>"), "none");
  // A cloudy polygon with intensity 5 (clamped to 2) and width 1 uses bumps of radius 15.
  const std::string cloudy = generated_text(
      "<< /Subtype /Polygon /Rect [0 0 300 300] /C [0 0 0] /BE << /S /C /I 5 >> /Vertices [0 0 120 0 120 120] >>");
  // Each bump is 30 wide and its control points lie 15 * 4 / 3 = 20 outside the edge, so the edge
  // of 120 takes four.
  EXPECT_TRUE(contains(cloudy, "0 -20 30 -20 30 0 c\n")) << cloudy;
}

TEST(Generator, TextMarkupAndRedaction) {
  // A quad 100 wide and 10 high from y = 20. The underline comes 0.8 above its bottom and the
  // strike-out 4.2 above it.
  const std::string quad = "/QuadPoints [10 30 110 30 10 20 110 20]";
  EXPECT_TRUE(generated_text("<< /Subtype /Underline /Rect [10 20 110 30] /C [0 0 0] " + quad + " >>")
                  .ends_with("0.7 w\n10 20.8 m 110 20.8 l S\n"));
  EXPECT_TRUE(generated_text("<< /Subtype /StrikeOut /Rect [10 20 110 30] /C [0 0 0] " + quad + " >>")
                  .ends_with("0.7 w\n10 24.2 m 110 24.2 l S\n"));
  const std::string squiggly = generated_text(
      "<< /Subtype /Squiggly /Rect [0 0 100 10] /C [0 0 0] "
      "/QuadPoints [0 10 100 10 0 0 100 0] >>");
  // Steps of 2.5 over a width of 100 make 40 segments and so 41 points, one to a line; the colour
  // and the width come before them and the stroke operator after.
  EXPECT_EQ(std::count(squiggly.begin(), squiggly.end(), '\n'), 2 + 41 + 1);
  EXPECT_TRUE(contains(squiggly, "0 1.5 m\n2.5 0 l\n5 1.5 l\n"));
  EXPECT_EQ(generated_text("<< /Subtype /Highlight /Rect [0 0 10 10] " + quad + " >>"), "none");
  // Each quad takes eight numbers, so twelve are refused as a whole instead of drawing the first
  // quad.
  EXPECT_EQ(
      generated_text("<< /Subtype /Highlight /Rect [0 0 10 10] /C [1 1 0] /QuadPoints [1 2 3 4 5 6 7 8 9 10 11 12] >>"),
      "none");
  // Unlike a highlight, a redaction without a colour is drawn, with a red outline of its own.
  EXPECT_EQ(generated_text("<< /Subtype /Redact /Rect [10 20 110 30] " + quad + " >>"),
            "0.89 0.13 0.13 RG\n1 w\n10 30 m 110 30 l 110 20 l 10 20 l h S\n");
}

TEST(Generator, Stamps) {
  // Outline points are fractions of /Rect, so 1 becomes 200 across and 100 up. A contour of two
  // points stays open, without h.
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [0 0 200 100] /QZOutline [[0 0 1 0 1 1 0 1]] >>"),
            "0 0 0 rg\n0 0 m\n200 0 l\n200 100 l\n0 100 l\nh\nf*\n");
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [0 0 200 100] /QZOutline [[0 0 1 1]] >>"),
            "0 0 0 rg\n0 0 m\n200 100 l\nf*\n");
  // An image fills the unit square, so it is scaled by the full size of /Rect, 100 by 50, and
  // moved to its lower left corner.
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [10 20 110 70] /QZPicture 9 0 R /QZPictureImage true >>"),
            "q 100 0 0 50 10 20 cm /Pic Do Q\n");
  const auto rotated = generate_appearance(parse_dict(
      "<< /Subtype /Stamp /Rect [10 20 110 70] /QZPicture 9 0 R /QZPictureImage true /QZPictureRotate 450 >>"));
  ASSERT_TRUE(rotated);
  // 450 degrees is one full turn and a quarter, so the matrix is that of 90.
  EXPECT_EQ(test::numbers_of(rotated->as_stream()->dict.get("Matrix")), (std::vector<double>{0, 1, -1, 0, 0, 0}));
  // A picture that is not an image is scaled from its own size: 100 / 200 and 50 / 100 both give
  // 0.5. A size of 0 would mean dividing by zero and is refused.
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [10 20 110 70] /QZPicture 9 0 R /QZPictureSize [200 100] >>"),
            "q 0.5 0 0 0.5 10 20 cm /Pic Do Q\n");
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [10 20 110 70] /QZPicture 9 0 R /QZPictureSize [200 0] >>"),
            "none");
  EXPECT_TRUE(contains(generated_text("<< /Subtype /Stamp /Rect [0 0 20 10] /Name /QZCheck >>"), "1.2 w 1 J 1 j\n"));
  // On a stamp only 0.2 high the line keeps a width of 0.5.
  EXPECT_TRUE(contains(generated_text("<< /Subtype /Stamp /Rect [0 0 20 0.2] /Name /QZLine >>"), "0.5 w 1 J\n"));
  // A named stamp is drawn only when /QZStamp is true, and its name is case-sensitive.
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [0 0 20 10] /Name /Draft >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [0 0 20 10] /Name /Draft /QZStamp false >>"), "none");
  EXPECT_EQ(generated_text("<< /Subtype /Stamp /Rect [0 0 20 10] /Name /draft /QZStamp true >>"), "none");
  const std::string dynamic =
      generated_text("<< /Subtype /Stamp /Rect [0 0 200 50] /Name /QZDynApproved /QZStamp true /QZByLine (by Ann) >>");
  EXPECT_TRUE(contains(dynamic, "0.13 0.55 0.13 RG\n3 w\n")) << dynamic;
  EXPECT_TRUE(contains(dynamic, "(by Ann) Tj\n"));
  const std::string sign = generated_text("<< /Subtype /Stamp /Rect [0 0 200 30] /Name /QZSignHere /QZStamp true >>");
  EXPECT_TRUE(contains(sign, "0.85 0.35 0.05 rg\n0.85 0.35 0.05 RG\n"));
  EXPECT_TRUE(contains(sign, "BT\n1 1 1 rg\n/HelvB "));
  // An empty by-line on a stamp too small for any text keeps a finite font size.
  const std::string cramped =
      generated_text("<< /Subtype /Stamp /Rect [0 0 10 10] /Name /Draft /QZStamp true /QZByLine () >>");
  EXPECT_FALSE(contains(cramped, "inf")) << cramped;
  EXPECT_FALSE(contains(cramped, "NaN")) << cramped;
  const std::string tinted = generated_text(
      "<< /Subtype /Stamp /Rect [0 0 200 10] /Name /Confidential /QZStamp true /C [0.8 0.1 0.1] /CA 0.5 >>");
  // The background is the colour mixed with white at 12 percent: 1 - 0.12 * 0.2 = 0.976 and 1 -
  // 0.12 * 0.9 = 0.892.
  EXPECT_TRUE(tinted.starts_with("/GS0 gs\n0.976 0.892 0.892 rg\n0.8 0.1 0.1 RG\n1 w\n")) << tinted;
}

TEST(Generator, NotesCaretsAndFreeText) {
  const auto note = generate_appearance(parse_dict("<< /Subtype /Text /Rect [0 0 30 30] >>"));
  ASSERT_TRUE(note);
  // The icon is drawn in a box of 20 by 20 whatever the /Rect; a viewer scales that box to fit.
  EXPECT_EQ(test::numbers_of(note->as_stream()->dict.get("BBox")), (std::vector<double>{0, 0, 20, 20}));
  EXPECT_TRUE(test::stream_text(*note).starts_with("1 0.82 0 rg\n"));
  EXPECT_TRUE(contains(generated_text("<< /Subtype /FileAttachment /Rect [0 0 30 30] >>"), "0 0.47 0.84 rg\n"));
  EXPECT_EQ(generated_text("<< /Subtype /Caret /Rect [0 0 20 10] >>"),
            "0 0.47 0.84 rg\n0 0 m 8 2 10 7.5 10 10 c 10 7.5 12 2 20 0 c h f\n");
  const std::string text =
      generated_text("<< /Subtype /FreeText /Rect [0 0 200 50] /Contents (one\\ntwo\\nthree\\nfour\\nfive\\nsix) >>");
  EXPECT_TRUE(text.starts_with("0 0 200 50 re W n\nBT\n/Helv 12 Tf\n0 0 0 rg\n")) << text;
  // Lines are 1.2 times the font size apart, 14.4, so the baselines fall at 37.2, 22.8, 8.4 and
  // -6. The fourth still reaches into the box and is cut by the clip; the fifth, at -20.4, would
  // lie wholly below and is left out.
  EXPECT_TRUE(contains(text, "1 0 0 1 2 37.2 Tm (one) Tj\n"));
  EXPECT_TRUE(contains(text, "1 0 0 1 2 -6 Tm (four) Tj\n"));
  EXPECT_FALSE(contains(text, "(five)"));
  // A callout line needs /RD to tell where the text box lies within /Rect.
  EXPECT_EQ(generated_text("<< /Subtype /FreeText /Rect [0 0 200 50] /CL [10 10 50 40] >>"), "none");
  const std::string callout =
      generated_text("<< /Subtype /FreeText /Rect [0 0 200 50] /CL [10 10 50 40] /RD [0 0 0 0] /LE /OpenArrow >>");
  EXPECT_TRUE(contains(callout, "10 10 m\n50 40 l\nS\n")) << callout;
  // Taking 199.5 off a width of 200 leaves half a point, too little for a text box.
  EXPECT_EQ(generated_text("<< /Subtype /FreeText /Rect [0 0 200 50] /CL [10 10 50 40] /RD [0 0 199.5 0] >>"), "none");
  EXPECT_EQ(NoteIcon::from_name("Key"), NoteIcon::Key);
  EXPECT_FALSE(NoteIcon::from_name("key"));
}

TEST(Generator, MeasurementLabel) {
  const std::string labelled = generated_text(
      "<< /Subtype /Line /Rect [0 0 100 40] /C [0 0 0] /L [0 10 100 10] /Measure << >> /QZMeasureValue (12.5 cm) >>");
  EXPECT_TRUE(contains(labelled, "BT /Helv 10 Tf ")) << labelled;
  // The search starts after the x position, so it does not depend on the measured width of the
  // text.
  EXPECT_TRUE(contains(labelled, " 28 Td (12.5 cm) Tj ET\n"));
  // A value of 257 characters is too long for a label. The line is still drawn without it, whereas
  // a missing value refuses the whole appearance.
  const std::string long_value(257, 'x');
  const std::string unlabelled = generated_text(
      "<< /Subtype /Line /Rect [0 0 100 40] /C [0 0 0] /L [0 10 100 10] "
      "/Measure << >> /QZMeasureValue (" +
      long_value + ") >>");
  EXPECT_NE(unlabelled, "none");
  EXPECT_FALSE(contains(unlabelled, "BT"));
}

}  // namespace
}  // namespace quirelet::annot
