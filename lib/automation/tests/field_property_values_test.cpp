// The four structured properties of form_set_props read from their JSON documents.
#include "quirelet/automation/arguments/field_property_values.hpp"

#include <gtest/gtest.h>

namespace quirelet::automation {
namespace {

// A wrong error kind is recorded as a failure, but the text still comes back, so the caller's
// comparison of the message runs as well.
std::string error_of(const ToolError& error) {
  EXPECT_TRUE(std::holds_alternative<ToolError::InvalidArgument>(error.kind())) << error.text();
  return error.text();
}

// A success turns into the text "accepted", so a row that expects a refusal fails with a readable
// difference and error() is not called on a result that holds a value.
template <class T>
std::string failure(const ArgResult<T>& result) {
  if (result) return "accepted";
  return error_of(result.error());
}

TEST(FormatProperty, ReadsEveryTypeWithItsDefaults) {
  // Counts that are too large are held at a limit: decimals 1000 becomes 255, separator 9 becomes
  // 4 and negative 7 becomes 3. Values of the wrong sort, such as decimals 2.5 or -1 or a pattern
  // of 5, leave the default. The last member of NumberFormat is the reverse of currency_after:
  // true gives false, while "yes" is no boolean and leaves true.
  const std::pair<const char*, forms::FieldFormat> cases[] = {
      {R"("none")", forms::NoFormat{}},
      {R"({"type": "none"})", forms::NoFormat{}},
      {R"({"type": "zip"})", forms::SpecialFormat{0}},
      {R"({"type": "zip4"})", forms::SpecialFormat{1}},
      {R"({"type": "phone"})", forms::SpecialFormat{2}},
      {R"({"type": "ssn", "extra": 1})", forms::SpecialFormat{3}},
      {R"({"type": "number"})", forms::NumberFormat{2, 0, 0, "", true}},
      {R"({"type": "number", "decimals": 1000, "separator": 9, "negative": 7})",
       forms::NumberFormat{255, 4, 3, "", true}},
      {R"({"type": "number", "decimals": 2.5})", forms::NumberFormat{2, 0, 0, "", true}},
      {R"({"type": "number", "decimals": -1, "currency": "€", "currency_after": true})",
       forms::NumberFormat{2, 0, 0, "€", false}},
      {R"({"type": "number", "decimals": 0, "currency_after": "yes"})", forms::NumberFormat{0, 0, 0, "", true}},
      {R"({"type": "percent", "decimals": 1, "separator": 2})", forms::PercentFormat{1, 2}},
      {R"({"type": "date"})", forms::DateFormat{"mm/dd/yyyy"}},
      {R"({"type": "date", "pattern": "d mmm yyyy"})", forms::DateFormat{"d mmm yyyy"}},
      {R"({"type": "time", "pattern": 5})", forms::TimeFormat{"HH:MM"}},
      {R"({"type": "mask", "mask": "999-AAA"})", forms::MaskFormat{"999-AAA"}},
  };
  for (const auto& [text, expected] : cases) {
    const auto parsed = parse_format_property(Json::parse(text));
    // The streamed operands are evaluated only when the assertion fails, so error() is not read
    // from a successful result. ASSERT also leaves the test before the next line dereferences a
    // failed one.
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().text();
    EXPECT_EQ(*parsed, expected) << text;
  }
}

TEST(FormatProperty, RefusesWithTheMessages) {
  // Covers whatever is neither an object nor the string "none". A bare "number" gets this message
  // too, since "none" is the one type that may be written without an object.
  const std::string shape = R"(format must be an object such as {"type": "number", "decimals": 2}, or "none")";
  const std::string types = " (none, number, percent, date, time, zip, zip4, phone, ssn, mask)";
  // Type names match by exact case, so "Number" is unknown, and a missing type is reported as the
  // empty name. In the last row the expected text is a raw literal: the message must show the
  // quote and the line break as the escapes \" and \n, not as the characters themselves.
  const std::pair<const char*, std::string> cases[] = {
      {R"("number")", shape},
      {"3", shape},
      {R"({"type": "mask"})", R"(mask needs "mask")"},
      {R"({"type": "mask", "mask": 4})", R"(mask needs "mask")"},
      {R"({"type": "Number"})", R"(unknown format type "Number")" + types},
      {R"({})", R"(unknown format type "")" + types},
      {R"({"type": "a\"b\n"})", R"(unknown format type "a\"b\n")" + types},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure(parse_format_property(Json::parse(text))), expected);
}

// A successful result holds one of two alternatives: RemoveProperty for "none" and ValueRange for
// bounds. std::get throws on the other one, which fails the test.
TEST(ValidateProperty, ReadsBoundsOrRemoval) {
  EXPECT_TRUE(std::holds_alternative<forms::RemoveProperty>(*parse_validate_property(Json("none"))));
  EXPECT_EQ(std::get<forms::ValueRange>(*parse_validate_property(Json::parse(R"({"max": 10})"))),
            (forms::ValueRange{std::nullopt, 10.0}));
  // The parser keeps the bounds as given, here a minimum of 5 above a maximum of 1.5, and neither
  // swaps nor refuses them.
  EXPECT_EQ(std::get<forms::ValueRange>(*parse_validate_property(Json::parse(R"({"min": 5, "max": 1.5})"))),
            (forms::ValueRange{5.0, 1.5}));
  // A bound that is not a number counts as absent: "9" leaves the maximum empty while -2 is kept.
  // The last case of this test applies the same rule to its only bound, so none is left and the
  // call is refused.
  EXPECT_EQ(std::get<forms::ValueRange>(*parse_validate_property(Json::parse(R"({"min": -2, "max": "9"})"))),
            (forms::ValueRange{-2.0, std::nullopt}));
  const std::string shape = "validate must be {\"min\": \u2026, \"max\": \u2026} or \"none\"";
  EXPECT_EQ(failure(parse_validate_property(Json("None"))), shape);
  EXPECT_EQ(failure(parse_validate_property(Json::parse("[1, 2]"))), shape);
  EXPECT_EQ(failure(parse_validate_property(Json::parse(R"({"min": "0"})"))), "validate needs min, max or both");
}

TEST(CalculateProperty, ReadsNotationOrOperationOverFields) {
  EXPECT_TRUE(std::holds_alternative<forms::RemoveProperty>(*parse_calculate_property(Json("none"))));
  // A string notation decides the result before op is looked at, so the unknown "bogus" does no
  // harm here.
  const auto notation = parse_calculate_property(Json::parse(R"({"notation": "A + B", "op": "bogus"})"));
  EXPECT_EQ(std::get<forms::FieldCalculation>(*notation), forms::FieldCalculation{forms::NotationCalculation{"A + B"}});
  // min and max also have long spellings. The error message further down lists only the short
  // ones, so both forms need a row here.
  const std::pair<const char*, forms::CalcOperation> ops[] = {
      {"sum", forms::CalcOperation::Sum},         {"product", forms::CalcOperation::Product},
      {"average", forms::CalcOperation::Average}, {"min", forms::CalcOperation::Minimum},
      {"minimum", forms::CalcOperation::Minimum}, {"max", forms::CalcOperation::Maximum},
      {"maximum", forms::CalcOperation::Maximum},
  };
  for (const auto& [op, expected] : ops) {
    // The 3 among the field names is dropped without an error, which leaves {"a", "b"}.
    const Json value{{"op", op}, {"fields", Json::parse(R"(["a", 3, "b"])")}};
    const auto parsed = parse_calculate_property(value);
    ASSERT_TRUE(parsed) << op;
    // Built outside the macro because the preprocessor would take the comma between the braces as
    // the end of an argument. Other checks here wrap such values in parentheses for the same
    // reason.
    const forms::FieldCalculation expected_calculation = forms::FieldsCalculation{{"a", "b"}, expected};
    EXPECT_EQ(std::get<forms::FieldCalculation>(*parsed), expected_calculation) << op;
  }
  const std::string ops_list = " (sum, product, average, min, max)";
  // A notation that is not a string is passed over, so the third row goes on to op, finds none and
  // reports the empty name. Fields that hold no string at all, such as [1, 2], end in the same
  // message as fields that are missing or not an array.
  const std::pair<const char*, std::string> cases[] = {
      {R"("sum")", "calculate must be {\"op\": \u2026, \"fields\": [\u2026]}, {\"notation\": \u2026} or \"none\""},
      {R"({"op": "SUM", "fields": ["a"]})", R"(unknown op "SUM")" + ops_list},
      {R"({"notation": 3, "fields": ["a"]})", R"(unknown op "")" + ops_list},
      {R"({"op": "sum", "fields": [1, 2]})", "calculate needs fields"},
      {R"({"op": "sum", "fields": "a"})", "calculate needs fields"},
      {R"({"op": "sum"})", "calculate needs fields"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(failure(parse_calculate_property(Json::parse(text))), expected) << text;
  }
}

TEST(AppearanceProperty, OverwritesOnlyWhatIsGiven) {
  const forms::FieldAppearance current{
      forms::RgbColour{1, 0, 0}, forms::RgbColour{1, 1, 1}, 2,
      forms::RgbColour{0, 0, 1}, forms::FieldFont::Times,   forms::BorderStyle::Dashed};
  // Every call starts again from the same current appearance, so no case sees the change of an
  // earlier one.
  const auto apply = [&](const char* text) { return parse_appearance_property(Json::parse(text), current); };
  EXPECT_EQ(*apply("{}"), current);
  // For width, style and font a null means "not given". Colours differ: a null fill is refused in
  // the table below.
  EXPECT_EQ(*apply(R"({"width": null, "style": null, "font": null})"), current);
  // A style or width of the wrong JSON type is ignored as well, whereas a style string that is not
  // known is an error.
  EXPECT_EQ(*apply(R"({"style": 2, "width": "2"})"), current);
  // The width is held between 0 and 12, so 40 gives 12 and -1 gives 0.
  EXPECT_EQ(apply(R"({"width": 40})")->border_width, 12);
  EXPECT_EQ(apply(R"({"width": -1})")->border_width, 0);
  // "none" takes the border colour away, but text keeps a colour: for text_color the same word
  // gives black.
  EXPECT_EQ(apply(R"({"border": "none"})")->border_color, std::nullopt);
  EXPECT_EQ(apply(R"({"fill": "#00ff00"})")->fill_color, (forms::RgbColour{0, 1, 0}));
  EXPECT_EQ(apply(R"({"text_color": "none"})")->text_color, (forms::RgbColour{0, 0, 0}));
  EXPECT_EQ(apply(R"({"style": "underline", "font": "courier"})")->border_style, forms::BorderStyle::Underline);
  EXPECT_EQ(apply(R"({"font": "courier"})")->font, forms::FieldFont::Courier);

  // Style and font names match only in lower case, so "Solid" and "Helvetica" are refused although
  // the message itself offers helvetica.
  const std::pair<const char*, std::string> cases[] = {
      {"[]", "appearance must be an object"},
      {R"({"fill": 3})", R"(fill must be a colour or "none")"},
      {R"({"fill": null})", R"(fill must be a colour or "none")"},
      {R"({"border": "nope"})", "nope is not a colour (use #RRGGBB or a name)"},
      {R"({"style": "Solid"})", R"(unknown style "Solid")"},
      {R"({"font": "Helvetica"})", R"(unknown font "Helvetica" (helvetica, times, courier))"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure(apply(text)), expected) << text;
}

TEST(CheckStyleNames, MatchWithoutLetterCase) {
  constexpr forms::CheckStyle all[] = {forms::CheckStyle::Check,   forms::CheckStyle::Circle, forms::CheckStyle::Cross,
                                       forms::CheckStyle::Diamond, forms::CheckStyle::Square, forms::CheckStyle::Star};
  // The search covers the styles passed in and compares whole names, ignoring letter case alone. A
  // longer word such as "circles" or a leading space finds nothing.
  EXPECT_EQ(find_check_style(all, "circle"), forms::CheckStyle::Circle);
  EXPECT_EQ(find_check_style(all, "CIRCLE"), forms::CheckStyle::Circle);
  EXPECT_EQ(find_check_style(all, "STAR"), forms::CheckStyle::Star);
  EXPECT_EQ(find_check_style(all, "circles"), std::nullopt);
  EXPECT_EQ(find_check_style(all, " circle"), std::nullopt);
  // match_check_style takes no list of candidates but follows the same rule, so "dIAMOND" matches
  // and "stars" does not.
  EXPECT_EQ(match_check_style("dIAMOND"), forms::CheckStyle::Diamond);
  EXPECT_EQ(match_check_style("Check"), forms::CheckStyle::Check);
  EXPECT_EQ(match_check_style("stars"), std::nullopt);
}

}  // namespace
}  // namespace quirelet::automation
