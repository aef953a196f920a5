// Decoders of colours, page geometry, point lists, quads, strokes, line endings, action steps
// and page-range lists.
#include "quirelet/automation/arguments/argument_decoders.hpp"

#include <gtest/gtest.h>

namespace quirelet::automation {
namespace {

// Feeds JSON and text to the argument decoders and compares either the decoded value or the exact
// error sentence. Most page coordinates go through this unrotated page of 612 by 792, where input
// counts y down from the top and PDF space counts it up from the bottom, so an input y of 0
// becomes 792. Failures are read through error_of, successes through value(), which throws and so
// fails the test when a decoder refuses its input.
const render::PageGeometry kLetter{{0, 0, 612, 792}, {612, 792}, 0};

// Gives "ok" for a success, so a decoder that wrongly accepts its input shows up as a readable
// text mismatch.
template <class T>
std::string error_of(const ArgResult<T>& result) {
  return result ? std::string("ok") : result.error().text();
}

TEST(ArgumentDecoders, Colours) {
  const Colour red{0xE3 / 255.0, 0x22 / 255.0, 0x22 / 255.0};
  // Letter case does not matter, and the hash may be missing or doubled.
  for (const char* text : {"Red", "RED", "red", "#E32222", "e32222", "##e32222"}) {
    EXPECT_EQ(parse_colour(text).value(), red) << text;
  }
  EXPECT_EQ(parse_colour("Grey").value(), parse_colour("gray").value());
  // Five digits, eight digits, functional notation and letters beyond F are all refused, and the
  // message repeats the text as it was given.
  for (const char* text : {"#E3222", "#E32222FF", "rgb(1,2,3)", "", "#GG0000"}) {
    EXPECT_EQ(error_of(parse_colour(text)), std::string(text) + " is not a colour (use #RRGGBB or a name)");
  }
}

TEST(ArgumentDecoders, PageGeometryAcrossRotations) {
  EXPECT_EQ(kLetter.to_pdf_point({0, 0}), (Point{0, 792}));
  // The box starts at (10, 20) so that a conversion which forgets the page origin fails. At 90
  // degrees the displayed size is the box's 612 by 792 with its sides swapped, and the top left of
  // the display is the lower left corner of the box.
  const render::PageGeometry turned{{10, 20, 622, 812}, {792, 612}, 90};
  EXPECT_EQ(turned.to_pdf_point({0, 0}), (Point{10, 20}));
  EXPECT_EQ(turned.to_pdf_point({792, 612}), (Point{622, 812}));
  for (const std::uint16_t rotation : {0, 90, 180, 270}) {
    // 90 and 270 leave a remainder of 90 and swap width and height; 0 and 180 leave none.
    const bool quarter = rotation % 180 != 0;
    const render::PageGeometry geometry{{0, 0, 600, 800}, {quarter ? 800.f : 600.f, quarter ? 600.f : 800.f}, rotation};
    const auto shown = geometry.to_display_rect({0, 0, 600, 800});
    // Whatever the rotation, the whole page has to cover the display exactly, starting at its
    // origin.
    EXPECT_EQ(shown, (std::array<float, 4>{0, 0, geometry.display_size[0], geometry.display_size[1]})) << rotation;
  }
  EXPECT_EQ(icon_corner_to_pdf(kLetter, {100, 100}), (Point{100, 692}));
}

TEST(ArgumentDecoders, PointQuadAndStrokeLists) {
  EXPECT_EQ(decode_points(Json::parse("[[0, 0], [612, 792]]"), kLetter, "a polygon").value(),
            (std::vector<Point>{{0, 792}, {612, 0}}));
  // One short point refuses the whole list, and the message begins with the noun the caller passed
  // in.
  EXPECT_EQ(error_of(decode_points(Json::parse("[[0, 0], [1]]"), kLetter, "a polygon")),
            "a polygon needs `points`: an array of [x, y] points");
  EXPECT_TRUE(decode_points(Json::array(), kLetter, "a polygon").value().empty());
  const auto quads = decode_quads(Json::parse("[[0, 0, 10, 0, 0, 10, 10, 10]]"), kLetter);
  ASSERT_EQ(quads.value().size(), 1u);
  // Each x stays and each y is taken from 792, so 10 becomes 782. The order of the four corners is
  // kept.
  const Quad expected{0, 792, 10, 792, 0, 782, 10, 782};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(quads.value()[0][i], expected[i], 1e-3) << i;
  // One number too few, one too many, a digit inside a string, and an entry that is no array all
  // give the same sentence.
  for (const char* bad : {"[[1,2,3,4,5,6,7]]", "[[1,2,3,4,5,6,7,8,9]]", R"([[1,2,3,4,5,6,7,"8"]])", "[5]"}) {
    EXPECT_EQ(error_of(decode_quads(Json::parse(bad), kLetter)), "quads must be arrays of 8 numbers") << bad;
  }
  // The empty stroke is kept, so the count stays at two.
  EXPECT_EQ(decode_strokes(Json::parse("[[[0, 0], [1, 1]], []]"), kLetter).value().size(), 2u);
  for (const char* bad : {"[[[0, 0], [1]]]", "[5]", "[[[0, \"a\"]]]"}) {
    EXPECT_EQ(error_of(decode_strokes(Json::parse(bad), kLetter)),
              "strokes must be an array of arrays of [x, y] points");
  }
}

TEST(ArgumentDecoders, LineEndings) {
  using annot::LineEnding;
  using Endings = std::pair<LineEnding, LineEnding>;
  EXPECT_EQ(decode_line_endings(Json::parse(R"(["None", "ClosedArrow"])")).value(),
            (std::vector<LineEnding>{LineEnding::None, LineEnding::ClosedArrow}));
  // Names must match in letter case, unlike colours. An unknown name is answered with the full
  // list, while an entry that is not a string gets the shorter sentence below.
  EXPECT_EQ(error_of(decode_line_endings(Json::parse(R"(["closedarrow"])"))),
            "unknown line ending closedarrow (None, Square, Circle, Diamond, OpenArrow, ClosedArrow, Butt, "
            "ROpenArrow, RClosedArrow, Slash)");
  EXPECT_EQ(error_of(decode_line_endings(Json::parse("[1]"))), "endings must be line-ending names");
  // Without given endings the kind decides: an arrow gets its head at the second end, a line gets
  // none.
  EXPECT_EQ(line_endings_for_kind("arrow", std::nullopt).value(), Endings(LineEnding::None, LineEnding::OpenArrow));
  EXPECT_EQ(line_endings_for_kind("line", std::nullopt).value(), Endings(LineEnding::None, LineEnding::None));
  // One and three lie on either side of the two endings that are required.
  for (const std::size_t count : {1u, 3u}) {
    EXPECT_EQ(error_of(line_endings_for_kind("line", std::vector<LineEnding>(count, LineEnding::Slash))),
              "a line or polyline needs two endings, the start and the end");
  }
}

TEST(ArgumentDecoders, ActionStepsRangesAndOptions) {
  const auto steps = decode_action_steps(
      Json::parse(R"([{"step": "set_title", "arg": "T"}, {"step": "sanitize", "arg": "ignored"}])"));
  // The step sanitize takes no argument, so the text given with it is dropped and does not cause
  // an error.
  EXPECT_EQ(steps.value(), (std::vector<ActionStep>{{ActionStepKind::SetTitle, "T"}, {ActionStepKind::Sanitize, ""}}));
  // A step without a name, or one that is no object, counts as an empty name, which is why the
  // message ends in a blank.
  EXPECT_EQ(error_of(decode_action_steps(Json::parse(R"([{"arg": "x"}])"))), "unknown step ");
  EXPECT_EQ(error_of(decode_action_steps(Json::parse("[7]"))), "unknown step ");
  EXPECT_EQ(error_of(decode_action_steps(Json::parse(R"([{"step": "Sanitize"}])"))), "unknown step Sanitize");
  const auto ranges = decode_range_list(Json::parse(R"(["1-3, 6", null])"));
  // A null keeps its place in the list as an empty optional, and the range text itself is passed
  // on unparsed.
  EXPECT_EQ(ranges.value(), (std::vector<std::optional<std::string>>{"1-3, 6", std::nullopt}));
  // The position in the message counts from 0, so the second entry is pages[1].
  EXPECT_EQ(error_of(decode_range_list(Json::parse(R"(["1", 2])"))), "pages[1] must be a range string or null");
  EXPECT_EQ(error_of(decode_printer_options(Json::parse(R"({"a": "x", "b": 1})"))),
            "options.b must be a string (a choice from printer_options)");
  EXPECT_EQ(error_of(decode_paths(Json::parse(R"(["a", null])"))), "paths must be strings");
  // Quotes, backslashes and tabs get short escapes; another control character is written as its
  // hexadecimal code in braces.
  EXPECT_EQ(quote_text("a\"b\\\t\x01"), R"("a\"b\\\t\u{1}")");
}

}  // namespace
}  // namespace quirelet::automation
