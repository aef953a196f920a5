// Native calculations over a value lookup, and the notation evaluator.
#include "quirelet/forms/calculate.hpp"

#include <gtest/gtest.h>

#include <map>

namespace quirelet::forms {
namespace {

// The map is moved into the returned function, which then owns it, so a lookup stays valid after
// the call that built it. An unknown name gives an empty list, not an error.
FieldValueLookup lookup_of(std::map<std::string, std::vector<std::string>> values) {
  return [values = std::move(values)](std::string_view name) {
    const auto it = values.find(std::string(name));
    return it == values.end() ? std::vector<std::string>{} : it->second;
  };
}

std::optional<std::string> fields(CalcOperation operation, std::vector<std::string> names,
                                  const FieldValueLookup& lookup) {
  return af_simple_calculate(FieldsCalculation{std::move(names), operation}, lookup);
}

std::optional<std::string> notation(std::string text, const FieldValueLookup& lookup) {
  return af_simple_calculate(NotationCalculation{std::move(text)}, lookup);
}

TEST(AfSimpleCalculate, FieldOperations) {
  const auto lookup = lookup_of({{"A", {"1"}},
                                 {"B", {"2.5"}},
                                 {"C", {"abc"}},
                                 {"X", {"0.1"}},
                                 {"Y", {"0.2"}},
                                 {"N1", {"-1"}},
                                 {"N4", {"-4"}},
                                 {"Big", {"1e15"}},
                                 {"One", {"1"}},
                                 {"Two", {"2"}},
                                 {"Three", {"3"}}});
  // Text that is not a number counts as 0 in a sum: 1 + 2.5 + 0 = 3.5.
  EXPECT_EQ(fields(CalcOperation::Sum, {"A", "B", "C"}, lookup), "3.5");
  // The result is not rounded for display: the digits are those of the double nearest to the sum,
  // so the usual binary error of 0.1 + 0.2 stays visible.
  EXPECT_EQ(fields(CalcOperation::Sum, {"X", "Y"}, lookup), "0.30000000000000004");
  // With no operands a product gives 1, its neutral element, while the other four operations give
  // 0.
  EXPECT_EQ(fields(CalcOperation::Product, {}, lookup), "1");
  for (const auto op : {CalcOperation::Sum, CalcOperation::Average, CalcOperation::Minimum, CalcOperation::Maximum})
    EXPECT_EQ(fields(op, {}, lookup), "0");
  EXPECT_EQ(fields(CalcOperation::Average, {"Two", "Three"}, lookup), "2.5");
  // A name without values is left out of the count as well as the sum: (2 + 3) / 2 = 2.5, where
  // counting it would give 5 / 3.
  EXPECT_EQ(fields(CalcOperation::Average, {"Two", "Three", "Missing"}, lookup), "2.5");
  // Both numbers are below zero, so a maximum that started from 0 instead of the first operand
  // would wrongly give 0.
  EXPECT_EQ(fields(CalcOperation::Maximum, {"N1", "N4"}, lookup), "-1");
  EXPECT_EQ(fields(CalcOperation::Minimum, {"N1", "N4"}, lookup), "-4");
  // Large results are written out in full, without an exponent, even when an operand was given as
  // 1e15.
  EXPECT_EQ(fields(CalcOperation::Sum, {"Big", "One"}, lookup), "1000000000000001");
  EXPECT_EQ(fields(CalcOperation::Product, {"Two", "Three", "B"}, lookup), "15");
}

// The operands ask for each name's values only when the numbers before them have been read,
// and go on past names that have none.
TEST(CalculationOperands, ReadOneNameAtATimeInOrder) {
  std::vector<std::string> asked;
  const std::map<std::string, std::vector<std::string>> values = {{"a", {"1", "x"}}, {"c", {"-2.5"}}};
  // The lookup notes each name it is asked for, so the test can see when a name is read and not
  // only what comes out. It captures by reference, so the list and the map must outlive the
  // operands.
  const FieldValueLookup lookup = [&](std::string_view name) {
    asked.emplace_back(name);
    const auto it = values.find(std::string(name));
    return it == values.end() ? std::vector<std::string>{} : it->second;
  };
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  CalculationOperands operands = calculation_operands(names, lookup);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(operands.next(), 1.0);
  // The second value of "a" is the text "x", which reads as 0. It comes from the values already
  // fetched, so "b" has not been asked for yet.
  EXPECT_EQ(operands.next(), 0.0);
  EXPECT_EQ(asked, std::vector<std::string>{"a"});
  // One call may ask for several names: "b" has no values, so the reader goes straight on to "c"
  // and returns its -2.5.
  EXPECT_EQ(operands.next(), -2.5);
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(operands.next(), std::nullopt);
  // Calling again after the end is allowed: it gives nothing once more and asks for no name a
  // second time.
  EXPECT_EQ(operands.next(), std::nullopt);
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(AfSimpleCalculate, NotationCases) {
  const auto lookup =
      lookup_of({{"A", {"1"}}, {"B", {"3"}}, {"Total.1", {"4"}}, {"Unit Price", {"5"}}, {"Rate-2", {"6"}}});
  struct Case {
    const char* text;
    std::optional<std::string> result;
  };
  // An empty result means the notation is refused. Division and subtraction group from the left: 8
  // / 2 / 2 is 2 and 2 - 3 - 4 is -5. A minus sign may be repeated, but a leading plus is refused.
  // Names take a plain dot, while a space or hyphen inside one needs a backslash. An unknown name
  // counts as 0, so Nobody + 2 is 2.
  const Case cases[] = {
      {"A + B * 2", "7"},
      {"(A + B) * 2", "8"},
      {"-A", "-1"},
      {"--A", "1"},
      {"+A", std::nullopt},
      {"A / 0", std::nullopt},
      {"A B", std::nullopt},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"Total.1 * 2", "8"},
      {"Unit\\ Price + 1", "6"},
      {"Rate\\-2", "6"},
      {"Nobody + 2", "2"},
      {"3rdQuarter", std::nullopt},
      {"8 / 2 / 2", "2"},
      {"2 - 3 - 4", "-5"},
      {"-(-3)", "3"},
      {"(2", std::nullopt},
      {"2 )", std::nullopt},
      {".", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(notation(c.text, lookup), c.result) << c.text;
  // These two lines pin the nesting limit from both sides: 64 open brackets are evaluated and 65
  // are refused.
  EXPECT_EQ(notation(std::string(64, '(') + "1" + std::string(64, ')'), lookup), "1");
  EXPECT_EQ(notation(std::string(65, '(') + "1" + std::string(65, ')'), lookup), std::nullopt);
  EXPECT_EQ(af_simple_calculate(NoCalculation{}, lookup), std::nullopt);
}

TEST(FieldValueLookup, ParentNamesReadTheirTerminalFields) {
  // A parent name matches only at a dot, so "amount" takes in "amount.1" but not "amountX",
  // although that begins with the same letters. "amount.2" has no values and adds nothing, not
  // even an empty string.
  std::vector<FormField> fields(3);
  fields[0].name = "amount.1";
  fields[0].values = {"2"};
  fields[1].name = "amount.2";
  fields[2].name = "amountX";
  fields[2].values = {"5"};
  EXPECT_EQ(field_value_lookup(fields, "amount"), std::vector<std::string>{"2"});
  EXPECT_EQ(field_value_lookup(fields, "amountX"), std::vector<std::string>{"5"});
  EXPECT_TRUE(field_value_lookup(fields, "nothing").empty());
}

}  // namespace
}  // namespace quirelet::forms
