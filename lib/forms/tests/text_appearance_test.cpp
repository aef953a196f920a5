// What the variable text of a field's appearance says: default appearance texts read, the font
// the form offers, the frame of the widget, and where single-line, comb, multi-line and list
// texts are placed.
#include <gtest/gtest.h>

#include <sstream>

#include "../src/widget_appearance.hpp"
#include "../src/widget_border.hpp"
#include "form_fixture.hpp"

namespace quirelet::forms {
namespace {

using detail::parse_da_text;

TEST(DefaultAppearance, ReadsFontSizeAndColourAsWritten) {
  struct Case {
    std::string da;
    std::string font;
    double size;
    std::string color;
  };
  // Sizes are clamped to 0 through 300, so 500 and 1e9 both give 300 and -3 gives 0. 1e999 does
  // not fit a double, so it counts as unreadable and gives 0, not 300. A colour operator with a
  // bad operand is passed over and the earlier one stands: after "1 a 0 rg" the result is still "0
  // 0 1 rg". Without a usable font or colour the defaults are Helv and "0 g".
  const Case cases[] = {
      {"/F1 9 Tf 1 0 0 rg", "F1", 9, "1 0 0 rg"},
      {"/Helv 500 Tf", "Helv", 300, "0 g"},
      {"/Helv -3 Tf", "Helv", 0, "0 g"},
      {"/Helv x Tf", "Helv", 0, "0 g"},
      {"9 Tf 0.5 g", "Helv", 0, "0.5 g"},  // a Tf with one token before it is skipped
      {"", "Helv", 0, "0 g"},
      {"0 0 1 rg 1 a 0 rg", "Helv", 0, "0 0 1 rg"},
      {"/Cour 10 Tf 0 0 0 1 k", "Cour", 10, "0 0 0 1 k"},
      {"//F2 7.5 Tf", "F2", 7.5, "0 g"},
      // Sizes are floating-point texts read whole: exponents and a plus sign are numbers,
      // trailing characters, infinities and NaN are not.
      {"/Helv 1e1 Tf", "Helv", 10, "0 g"},
      {"/Helv 2.5E+0 Tf", "Helv", 2.5, "0 g"},
      {"/Helv +8 Tf", "Helv", 8, "0 g"},
      {"/Helv .5 Tf", "Helv", 0.5, "0 g"},
      {"/Helv 1e9 Tf", "Helv", 300, "0 g"},
      {"/Helv 9pt Tf", "Helv", 0, "0 g"},
      {"/Helv inf Tf", "Helv", 0, "0 g"},
      {"/Helv nan Tf", "Helv", 0, "0 g"},
      {"/Helv 1e999 Tf", "Helv", 0, "0 g"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.da);
    const auto read = parse_da_text(c.da);
    EXPECT_EQ(read.font_name, c.font);
    EXPECT_EQ(read.font_size, c.size);
    EXPECT_EQ(read.color_op, c.color);
  }
}

TEST(WidgetBorder, FramesFollowTheColoursWidthAndStyle) {
  struct Case {
    std::string widget;
    std::string content;
    double inset;
  };
  // One, three or four numbers select gray, RGB or CMYK; two draw nothing. Entries that are not
  // numbers are dropped first, so [0 /X 1 1] becomes the RGB colour 0 1 1. A stroke straddles its
  // path, so the rectangle moves in by half the width: width 2 gives 1 1 98 18. The bevel adds a
  // second band inside the stroke, which makes its inset twice the width. PDF names the inset
  // style /I, so /Inset is drawn as a solid frame.
  const Case cases[] = {
      {"/MK << /BG [1] >>", "1 g\n0 0 100 20 re f\n", 0},
      {"/MK << /BG [0.5 0.5] >>", "", 0},
      {"/MK << /BC [1 0 0] >>", "1 0 0 RG\n1 w\n0.5 0.5 99 19 re S\n[] 0 d\n", 1},
      {"/MK << /BC [1 0 0] >> /BS << /W 0 >>", "", 0},
      {"/MK << /BC [1 0 0] >> /BS << /W -2 >>", "", 0},
      {"/MK << /BC [0] >> /BS << /S /D /W 2 >>", "0 G\n2 w\n[3] 0 d\n1 1 98 18 re S\n[] 0 d\n", 2},
      {"/MK << /BC [0 0 0 1] >> /BS << /S /U >>", "0 0 0 1 K\n1 w\n0 0.5 m 100 0.5 l S\n", 1},
      {"/MK << /BC [0 /X 1 1] >> /BS << /S /Inset >>", "0 1 1 RG\n1 w\n0.5 0.5 99 19 re S\n[] 0 d\n", 1},
      {"/MK << /BC [0] >> /BS << /S /B >>",
       "0 G\n1 w\n0.5 0.5 99 19 re S\n[] 0 d\n1 g\n1 1 m 1 19 l 99 19 l 98 18 l 2 18 l 2 2 l f\n0.5 g\n"
       "99 19 m 99 1 l 1 1 l 2 2 l 98 2 l 98 18 l f\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widget);
    // The widget becomes object 5, the first number the fixture gives to these bodies. The form
    // needs no fields, because the border code is handed the dictionary directly.
    auto doc = test::form_document("", "[]", {"<< " + c.widget + " >>"});
    const cos::CosDictionary widget = *doc.get_object(5)->dictionary_of();
    const auto drawn = detail::widget_border_and_background(doc, widget, 100, 20);
    EXPECT_EQ(drawn.content, c.content);
    EXPECT_EQ(drawn.inset, c.inset);
  }
}

std::string content_of(const cos::CosObject& stream) {
  const auto bytes = stream.as_stream()->decode(1 << 20);
  // EXPECT is used because ASSERT macros can only return from void functions. After a failed
  // decode the caller gets an empty string and goes on to its own checks.
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Holds copies, since the document and the stream drawn from it end with the call to draw.
struct Drawn {
  std::string content;
  cos::CosDictionary dict;
};

// The appearance of the form's only field, drawn with `values`.
Drawn draw(const std::string& acroform, const std::string& field, std::vector<std::string> values) {
  // The three empty dictionaries fill numbers 6 to 8 so that the fonts land on 9 and 10, the
  // numbers kHelvForm refers to. Adding or removing a body here would break those references.
  auto doc = test::form_document(acroform, "[5 0 R]",
                                 {field, "<< >>", "<< >>", "<< >>",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>"});
  const auto fields = collect_fields(doc);
  EXPECT_EQ(fields.size(), 1u);
  // A failed EXPECT does not stop the function, so this return keeps fields[0] from being read on
  // an empty list.
  if (fields.empty()) return {};
  const cos::CosObject stream = detail::build_text_appearance(doc, fields[0], fields[0].widgets.at(0), values, true);
  return {content_of(stream), stream.as_stream()->dict};
}

const std::string kHelvForm = "/Fields [5 0 R] /DR << /Font << /Helv 9 0 R /Sym 10 0 R >> >>";

TEST(TextAppearance, SingleLineTextSitsOnTheWorkedBaseline) {
  const Drawn drawn = draw(kHelvForm, "<< /FT /Tx /T (a) /Rect [50 700 150 720] /DA (/Helv 0 Tf 0 g) >>", {"Hello"});
  // Size 0 asks for automatic sizing, which gives 12 here. The baseline centres Helvetica's ascent
  // of 0.718 and descent of -0.207: (20 - 12 * (0.718 - 0.207)) / 2 = 6.934. Text starts 2 points
  // from the edge, and the coordinates count from the widget's own corner, not from 50 700 on the
  // page.
  EXPECT_EQ(drawn.content,
            "/Tx BMC\nq\n0 0 100 20 re W n\nBT\n/Helv 12 Tf\n0 g\n1 0 0 1 2 6.934 Tm (Hello) Tj\nET\nQ\nEMC\n");
  // The form's own font is named by reference, not copied.
  const cos::CosDictionary* fonts = drawn.dict.get("Resources")->as_dictionary()->get("Font")->as_dictionary();
  EXPECT_EQ(*fonts->get("Helv"), cos::CosObject(cos::ObjectId{9, 0}));
}

TEST(TextAppearance, LayoutsByFlagsAndKind) {
  struct Case {
    std::string label;
    std::string field;
    std::vector<std::string> values;
    std::vector<std::string> expected;  // pieces found in this order
    std::vector<std::string> absent;
  };
  // Shared by the single-line cases: with the usual 2 points of padding, text has 96 of the 100
  // points to use.
  const std::string rect = "/Rect [0 0 100 20] ";
  // Comb: five cells of 20 points, and a digit 5.56 wide at size 10, so the first starts at (20 -
  // 5.56) / 2 = 7.22 and the sixth character is dropped. Right aligned: W is 9.44 wide, so 100 - 2
  // - 9.44 = 88.56. List rows are 12 * 1.15 = 13.8 high and start below border and padding at 50 -
  // 1 - 2 = 47; with b on top, c's bar lies at 47 - 2 * 13.8 = 19.4. A 10-point box centres its
  // row at (10 - 13.8) / 2 = -1.9. Multiline: "one two three" is about 54.5 wide at size 9 and
  // fits in 56, but at 10 it would not.
  const Case cases[] = {
      {"border insets clip and text",
       "/FT /Tx /MK << /BC [0] >> /DA (/Helv 0 Tf 0 g) " + rect,
       {"Hi"},
       {"0 G\n1 w\n", "/Tx BMC\nq\n1 1 98 18 re W n", "1 0 0 1 3 "},
       {}},
      {"comb cells",
       "/FT /Tx /Ff 16777216 /MaxLen 5 /DA (/Helv 10 Tf 0 g) " + rect,
       {"123456"},
       {"1 0 0 1 7.22 ", "(1) Tj", "(5) Tj"},
       {"(6) Tj"}},
      {"comb with multiline wraps instead",
       "/FT /Tx /Ff 16781312 /MaxLen 5 /DA (/Helv 10 Tf 0 g) " + rect,
       {"123456"},
       {"(123456) Tj"},
       {}},
      {"comb without length is one line",
       "/FT /Tx /Ff 16777216 /DA (/Helv 10 Tf 0 g) " + rect,
       {"123456"},
       {"(123456) Tj"},
       {}},
      {"password", "/FT /Tx /Ff 8192 /DA (/Helv 10 Tf 0 g) " + rect, {"abc"}, {"(***) Tj"}, {"abc"}},
      {"right aligned", "/FT /Tx /Q 2 /DA (/Helv 10 Tf 0 g) " + rect, {"W"}, {"1 0 0 1 88.56 "}, {}},
      {"symbol font replaced by Helvetica",
       "/FT /Tx /DA (/Sym 9 Tf 1 0 0 rg) " + rect,
       {"x"},
       {"/Helv 9 Tf\n1 0 0 rg\n"},
       {"/Sym"}},
      {"line feed without multiline", "/FT /Tx /DA (/Helv 9 Tf 0 g) " + rect, {"a\nb"}, {"(a?b) Tj"}, {}},
      {"empty value writes an empty string", "/FT /Tx /DA (/Helv 9 Tf 0 g) " + rect, {""}, {"() Tj"}, {}},
      {"combo shows display texts",
       "/FT /Ch /Ff 131072 /Opt [[(FR) (France)] [(DE) (Germany)]] " + rect,
       {"DE", "XX"},
       {"(Germany, XX) Tj"},
       {}},
      {"list rows from the top index",
       "/FT /Ch /TI 1 /Opt [(a) (b) (c) (d)] /Rect [0 0 100 50] /MK << /BC [0] >>",
       {"c"},
       {"0.6 0.75 0.86 rg\n1 19.4 98 13.8 re f\n", "(b) Tj", "(c) Tj", "(d) Tj"},
       {"(a) Tj"}},
      {"one-row list scrolled to its selection",
       "/FT /Ch /Opt [(Honda) (Ford) (Toyota)] /DA (/Helv 12 Tf 0 g) /Rect [0 0 100 18]",
       {"Toyota"},
       {"0.6 0.75 0.86 rg\n0 2.2 100 13.8 re f\n", "(Toyota) Tj"},
       {"(Honda) Tj", "(Ford) Tj"}},
      {"list lower than a row shows its selection centred",
       "/FT /Ch /Opt [(Honda) (Ford) (Toyota)] /DA (/Helv 12 Tf 0 g) /Rect [0 0 100 10]",
       {"Ford"},
       {"0 -1.9 100 13.8 re f\n", "(Ford) Tj"},
       {"(Honda) Tj", "(Toyota) Tj"}},
      {"list scrolled back up to a selection above the top index",
       "/FT /Ch /TI 3 /Opt [(a) (b) (c) (d) (e)] /Rect [0 0 100 50] /MK << /BC [0] >>",
       {"b"},
       {"1 33.2 98 13.8 re f\n", "(b) Tj", "(c) Tj", "(d) Tj"},
       {"(a) Tj", "(e) Tj"}},
      {"list past its options without a selection draws no row",
       "/FT /Ch /TI 99 /Opt [(a) (b) (c)] /Rect [0 0 100 50]",
       {},
       {"BT\n"},
       {"(a) Tj", "(b) Tj", "(c) Tj"}},
      {"multiline shrinks to fit",
       "/FT /Tx /Ff 4096 /DA (/Helv 0 Tf 0 g) /Rect [0 0 60 30]",
       {"one two three four five six"},
       {"/Helv 9 Tf", "1 0 0 1 2 20.35 Tm (one two three) Tj", "(four five six) Tj"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Cases leave out /T because it is added here; the other entries, /Rect included, come from
    // the case.
    const Drawn drawn = draw(kHelvForm, "<< /T (a) " + c.field + " >>", c.values);
    // Each search starts where the previous match ended, so pieces must appear in the listed order
    // and cannot overlap. That is how a row's highlight is shown to be painted before the text on
    // it.
    std::size_t at = 0;
    for (const std::string& piece : c.expected) {
      const std::size_t found = drawn.content.find(piece, at);
      EXPECT_NE(found, std::string::npos) << piece << "\n" << drawn.content;
      // A missing piece leaves the position unchanged, so the remaining pieces are still looked
      // for and reported.
      if (found != std::string::npos) at = found + piece.size();
    }
    // Absent pieces are searched for from the start of the content, whatever the position reached
    // above.
    for (const std::string& piece : c.absent) EXPECT_EQ(drawn.content.find(piece), std::string::npos) << piece;
  }
}

TEST(TextAppearance, RotatedWidgetGetsTurnedForm) {
  const Drawn drawn = draw(kHelvForm, "<< /FT /Tx /T (a) /Rect [0 0 100 20] /MK << /R 90 >> >>", {"x"});
  // A quarter turn swaps the sides: the 100 by 20 widget gets a form 20 wide and 100 high, and the
  // matrix turns it back onto the widget's rectangle.
  EXPECT_EQ(*drawn.dict.get("BBox"), cos::CosObject(cos::CosArray{cos::CosObject(0.0), cos::CosObject(0.0),
                                                                  cos::CosObject(20.0), cos::CosObject(100.0)}));
  EXPECT_NE(drawn.dict.get("Matrix"), nullptr);
}

// Keeps the stored order of the entries, so that comparing the result checks order as well as
// presence.
std::vector<std::string> keys_of(const cos::CosDictionary& dict) {
  std::vector<std::string> keys;
  for (const cos::CosDictEntry& entry : dict.entries()) keys.push_back(entry.key);
  return keys;
}

TEST(TextAppearance, TheFormDictionaryHoldsItsEntriesInOrderWithTheMatrixOnlyWhenTurned) {
  using Keys = std::vector<std::string>;
  const Drawn upright = draw(kHelvForm, "<< /FT /Tx /T (a) /Rect [0 0 100 20] >>", {"x"});
  // The exact list also fails on an extra key, such as a Matrix on an upright widget. Filter shows
  // that the stream is stored encoded, which is why content_of decodes it before comparing text.
  EXPECT_EQ(keys_of(upright.dict), (Keys{"Type", "Subtype", "BBox", "Resources", "Filter"}));
  const Drawn turned = draw(kHelvForm, "<< /FT /Tx /T (a) /Rect [0 0 100 20] /MK << /R 270 >> >>", {"x"});
  EXPECT_EQ(keys_of(turned.dict), (Keys{"Type", "Subtype", "BBox", "Matrix", "Resources", "Filter"}));
}

// The on and off states of the only check box or radio widget of a form with `acroform`.
struct ButtonStates {
  std::string on;
  std::string off;
  cos::CosDictionary on_dict;
  cos::CosDictionary off_dict;
  // Kept with the results because the state streams are objects of this document and are reached
  // through references into it.
  cos::CosDocument doc;
};
ButtonStates draw_states(const std::string& field, FieldKind kind, const std::string& acroform = "/Fields [5 0 R]",
                         const std::vector<std::string>& more = {}) {
  // The field has to come first, since it must become object 5, the number that the default
  // AcroForm text and the page's array refer to. Further bodies follow from 6.
  std::vector<std::string> bodies{field};
  bodies.insert(bodies.end(), more.begin(), more.end());
  ButtonStates drawn{{}, {}, {}, {}, test::form_document(acroform, "[5 0 R]", bodies)};
  const auto fields = collect_fields(drawn.doc);
  if (fields.empty()) return drawn;
  // "Yes" is the name given to the on state; the off state is named Off. The function adds both
  // streams to the document and returns the dictionary that refers to them.
  const cos::CosDictionary ap = detail::build_check_appearance(drawn.doc, fields[0].widgets.at(0), kind, "Yes");
  const cos::CosDictionary* states = ap.get("N")->as_dictionary();
  // Resolves one state's reference to its stream object. The state must be present in /N as a
  // reference.
  const auto stream = [&](std::string_view state) {
    return drawn.doc.get_object(states->get(state)->as_reference()->number);
  };
  drawn.on = content_of(*stream("Yes"));
  drawn.off = content_of(*stream("Off"));
  drawn.on_dict = stream("Yes")->as_stream()->dict;
  drawn.off_dict = stream("Off")->as_stream()->dict;
  return drawn;
}

// Counts matches that do not overlap. The part must not be empty, because the search moves on by
// its length and would otherwise never advance.
std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Every mark is black paths sized from the 20-point box and centred in it, whatever the
// default appearance's font and colour: the appearance names no font at all. A caption that
// is not one of the six style characters (or not one character) falls back to the kind's mark.
TEST(CheckAppearance, EachStyleIsDrawnAsBlackPathsWithoutAFont) {
  struct Case {
    std::string entries;
    FieldKind kind;
    std::string starts;
    std::string ends;
    std::size_t segments;  // of " l " or " c ", by style
  };
  // Points are fractions of the 20-point side, measured from the centre at 10 10: the first lies
  // 0.28 * 20 = 5.6 to the left, at 4.4. The line width is a tenth of the side.
  const std::string tick = "0 G\n2 w 1 J 1 j\n4.4 10 m 8.4 5.6 l 16 15 l S\n";
  // The path starts at the rightmost point, a quarter of the side from the centre: 10 + 5 = 15.
  // Four Bezier curves complete the circle.
  const std::string circle = "0 g\n15 10 m ";
  // A valid caption wins over the kind, so (l) gives a check box the circle. (88) is two
  // characters and (3) is no style, so both fall back to the tick. Segment counts leave out the
  // closing side where h draws it: the diamond has 3 lines for four corners and the star 9 for ten
  // points. The square is a single re and has none.
  const Case cases[] = {
      {"", FieldKind::CheckBox, tick, tick, 2},
      {"/MK << /CA (4) >> /DA (/ZaDb 12 Tf 1 0 0 rg)", FieldKind::CheckBox, tick, tick, 2},
      {"/MK << /CA (88) >>", FieldKind::CheckBox, tick, tick, 2},
      {"/MK << /CA (3) >>", FieldKind::CheckBox, tick, tick, 2},
      {"", FieldKind::Radio, circle, " c f\n", 4},
      {"/MK << /CA (l) >>", FieldKind::Radio, circle, " c f\n", 4},
      {"/MK << /CA (l) >>", FieldKind::CheckBox, circle, " c f\n", 4},
      {"/MK << /CA (8) >>", FieldKind::CheckBox, "0 G\n2 w 1 J\n5 5 m 15 15 l S\n5 15 m 15 5 l S\n", "", 2},
      {"/MK << /CA (u) >>", FieldKind::Radio, "0 g\n10 16 m 16 10 l 10 4 l 4 10 l h f\n", "", 3},
      {"/MK << /CA (n) >>", FieldKind::CheckBox, "0 g\n5.6 5.6 8.8 8.8 re f\n", "", 0},
      // Ten points from straight above the centre (R = 6.4), counter-clockwise.
      {"/MK << /CA (H) >>", FieldKind::CheckBox, "0 g\n10 16.4 m 8.563 11.978 l 3.913 11.978 l ", " l h f\n", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    const ButtonStates drawn = draw_states("<< /FT /Btn /T (a) /Rect [0 0 20 20] " + c.entries + " >>", c.kind);
    EXPECT_TRUE(drawn.on.starts_with(c.starts)) << drawn.on;
    EXPECT_TRUE(drawn.on.ends_with(c.ends)) << drawn.on;
    // Only the circle is made of curves; the other marks are counted by their line operators, with
    // the square expected to have none.
    const bool curves = c.starts == circle;
    EXPECT_EQ(occurrences(drawn.on, curves ? " c " : " l "), c.segments) << drawn.on;
    // These widgets have no background or border colour, so the off state has nothing to draw.
    EXPECT_EQ(drawn.off, "");
    EXPECT_EQ(drawn.on_dict.get("Resources"), nullptr);
    EXPECT_EQ(drawn.off_dict.get("Resources"), nullptr);
    EXPECT_EQ(drawn.on.find("Tf"), std::string::npos) << drawn.on;
  }
}

// The mark is sized from the box's smaller side and centred in the unturned form; a turned
// widget's form is as wide as the box is high. A small box keeps a one-point line.
TEST(CheckAppearance, TheMarkIsCentredAndSizedFromTheBox) {
  struct Case {
    std::string entries;
    std::string mark;
    std::string bbox;
    std::string matrix;
  };
  // In the 40 by 20 box the centre is 20 10, so the tick starts at 20 - 5.6 = 14.4. Turned by 90
  // the form is 20 by 40 with its centre at 10 20, and the matrix sends x y to 40 - y, x, which
  // fills the 40 by 20 box again. For the 6-point box a tenth of the side would be 0.6, so the
  // line width is raised to 1.
  const Case cases[] = {
      {"/Rect [0 0 40 20]", "2 w 1 J 1 j\n14.4 10 m 18.4 5.6 l 26 15 l S\n", "[0 0 40 20]", "none"},
      {"/Rect [0 0 40 20] /MK << /R 90 >>", "2 w 1 J 1 j\n4.4 20 m 8.4 15.6 l 16 25 l S\n", "[0 0 20 40]",
       "[0 1 -1 0 40 0]"},
      {"/Rect [0 0 6 6]", "1 w 1 J 1 j\n1.32 3 m 2.52 1.68 l 4.8 4.5 l S\n", "[0 0 6 6]", "none"},
  };
  // Writes an array of numbers as plain text, or "none" for a missing key, so that one string
  // comparison also covers a Matrix that should not exist.
  const auto text_of = [](const cos::CosDictionary& dict, std::string_view key) {
    const cos::CosObject* value = dict.get(key);
    if (value == nullptr) return std::string("none");
    std::ostringstream out;
    out << "[";
    // After the opening bracket the write position is 1, so the first number gets no space before
    // it and later ones do.
    for (const cos::CosObject& x : *value->as_array()) out << (out.tellp() > 1 ? " " : "") << *x.as_number();
    return out.str() + "]";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    const ButtonStates drawn = draw_states("<< /FT /Btn /T (a) " + c.entries + " >>", FieldKind::CheckBox);
    EXPECT_EQ(drawn.on, "0 G\n" + c.mark);
    EXPECT_EQ(text_of(drawn.on_dict, "BBox"), c.bbox);
    // Both states need the same box, or the frame would shift or change size when the button is
    // switched.
    EXPECT_EQ(text_of(drawn.off_dict, "BBox"), c.bbox);
    EXPECT_EQ(text_of(drawn.on_dict, "Matrix"), c.matrix);
  }
  // The frame shows in both states, the mark only when on, drawn over it.
  const ButtonStates framed =
      draw_states("<< /FT /Btn /T (a) /Rect [0 0 20 20] /MK << /BG [1] >> >>", FieldKind::CheckBox);
  EXPECT_EQ(framed.off, "1 g\n0 0 20 20 re f\n");
  // Building the expected text from the off content checks the painting order too: a background
  // drawn after the mark would cover it.
  EXPECT_EQ(framed.on, framed.off + "0 G\n2 w 1 J 1 j\n4.4 10 m 8.4 5.6 l 16 15 l S\n");
}

}  // namespace
}  // namespace quirelet::forms
