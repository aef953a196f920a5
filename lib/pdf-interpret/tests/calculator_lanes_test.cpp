/*
 * Runs each calculator program twice, once over a whole row of points with evaluate_many and once
 * point by point with evaluate, and requires the same answers down to the bit. row_points supplies
 * the inputs, and expect_same_as_one_at_a_time does both runs, compares them and returns how many
 * points answered. The tests check that count as well, because two runs that both gave nothing
 * would agree without proving anything. The last test makes the same comparison one level up,
 * through ShadingFunction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/pdf-interpret/calculator_function.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using quirelet::testing::bytes;

// Points along a row, two inputs each: x climbs through zero and y falls through it, both
// landing on whole numbers now and then; a NaN and the infinities sit among them.
std::vector<float> row_points(std::size_t count) {
  std::vector<float> points;
  for (std::size_t k = 0; k < count; ++k) {
    float x = -3.0F + 0.25F * static_cast<float>(k);
    float y = 2.0F - 0.125F * static_cast<float>(k);
    // The special values replace one coordinate and leave the other finite: point 5 is (NaN,
    // 1.375), point 22 is (2.5, infinity) and point 30 is (-infinity, -1.75). A row needs at least
    // 31 points to hold all three.
    if (k == 5) x = std::numeric_limits<float>::quiet_NaN();
    if (k == 22) y = std::numeric_limits<float>::infinity();
    if (k == 30) x = -std::numeric_limits<float>::infinity();
    points.push_back(x);
    points.push_back(y);
  }
  return points;
}

// Comparing with == would reject a NaN that matches itself and accept 0.0 against -0.0; comparing
// the bytes does the opposite on both counts.
bool same_bits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every point's answer from the many-point run matches a run of that point alone, bit for bit;
// the number of points that gave outputs.
std::size_t expect_same_as_one_at_a_time(const PostScriptFunction& f, const std::vector<float>& points,
                                         const std::string& name) {
  const std::size_t count = points.size() / 2;
  // One slot for each point, all empty at the start, so a slot that evaluate_many leaves alone
  // reads as a point without an answer.
  std::vector<std::optional<FunctionOutputs>> many(count);
  f.evaluate_many(points, 2, many);
  std::size_t answered = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::optional<FunctionOutputs> one = f.evaluate(std::span<const float>(points).subspan(2 * k, 2));
    EXPECT_EQ(one.has_value(), many[k].has_value()) << name << " at point " << k;
    // Two missing answers count as agreement. If just one is missing, the check above has already
    // reported it, and there is nothing to dereference here.
    if (!one || !many[k]) continue;
    ++answered;
    EXPECT_EQ(one->size(), many[k]->size()) << name << " at point " << k;
    // The loop below indexes both outputs by the size of one, so unequal sizes must stop here. The
    // point still counts as answered.
    if (one->size() != many[k]->size()) continue;
    for (std::size_t i = 0; i < one->size(); ++i)
      EXPECT_TRUE(same_bits((*one)[i], (*many[k])[i]))
          << name << " at point " << k << " output " << i << ": " << (*one)[i] << " vs " << (*many[k])[i];
  }
  return answered;
}

// `answers` says how many points of the row must give outputs: all of them, none, or some but not
// all.
struct LaneCase {
  std::string name;
  std::string program;
  enum Answers { All, Some, None } answers;
};

TEST(CalculatorLanes, ManyPointsAnswerAsEachPointAlone) {
  // With the two inputs, 63 dups would leave 65 values on the stack; the case expects no point to
  // get that far.
  std::string overflow = "{";
  for (int i = 0; i < 63; ++i) overflow += " dup";
  overflow += " }";
  // In "branch differs along the row", point 12 is (0, 0.5): it takes the else branch, skips the
  // last `if` and leaves two values. Point 13 is (0.25, 0.375): it takes the first branch, then
  // pushes 7 and leaves three. Neighbouring points thus end with stacks of different depth.
  const std::vector<LaneCase> cases = {
      {"arithmetic", "{ 2 copy add 2 div dup mul 1 exch sub 3 1 roll sub neg abs }", LaneCase::All},
      {"angles", "{ exch 3 mul exch 2 copy atan 3 1 roll sin exch cos }", LaneCase::All},
      {"powers", "{ 2 copy exp 3 1 roll abs ln exch abs log sqrt }", LaneCase::All},
      {"rounding", "{ floor exch ceiling 2 copy mod 3 1 roll round exch truncate cvi cvr }", LaneCase::All},
      {"stack", "{ 2 copy 3 1 roll 3 index 5 2 roll 5 copy 2 -1 roll 3 3 roll pop pop exch dup 9 -4 roll }",
       LaneCase::All},
      {"integers", "{ cvi exch cvi 2 copy and 3 1 roll 2 copy or 3 1 roll xor 2 bitshift not -1 bitshift }",
       LaneCase::All},
      {"booleans", "{ 2 copy lt 3 1 roll ge 2 copy and 3 1 roll or not xor true and false or }", LaneCase::All},
      {"compare", "{ 2 copy eq 3 1 roll 2 copy ne 3 1 roll 2 copy le 3 1 roll gt }", LaneCase::All},
      {"branch differs along the row", "{ exch dup 0 gt { 2 mul 0 } { neg 1 } ifelse 3 -1 roll 0.5 lt { 7 } if }",
       LaneCase::All},
      {"nested branches", "{ dup 0 ge { exch dup 1 gt { pop 1 } { 2 { 3 } if } ifelse } { exch } ifelse }",
       LaneCase::All},
      {"copy count from the data", "{ exch pop 1 2 3 4 5 -1 roll abs cvi 5 mod copy }", LaneCase::All},
      {"index count from the data", "{ exch pop 10 20 30 40 5 -1 roll abs cvi 4 mod index }", LaneCase::All},
      {"roll places from the data", "{ exch pop 10 20 30 40 5 -1 roll cvi 4 exch roll }", LaneCase::All},
      {"roll count from the data", "{ 10 20 30 40 6 -1 roll abs cvi 5 mod 1 roll }", LaneCase::All},
      {"idiv by zero on some points", "{ cvi exch cvi exch idiv }", LaneCase::Some},
      {"idiv by zero everywhere", "{ pop 0 idiv }", LaneCase::None},
      {"underflow on some points", "{ exch 0 lt { pop pop } if }", LaneCase::Some},
      {"underflow everywhere", "{ pop pop pop }", LaneCase::None},
      {"count beyond the stack on some points", "{ pop abs cvi copy }", LaneCase::Some},
      {"overflow", overflow, LaneCase::None},
  };
  const std::vector<float> points = row_points(37);  // two groups of lanes and part of a third
  for (const LaneCase& c : cases) {
    const std::optional<PostScriptFunction> f = PostScriptFunction::from_text(bytes(c.program), {}, {});
    ASSERT_TRUE(f.has_value()) << c.name;
    const std::size_t answered = expect_same_as_one_at_a_time(*f, points, c.name);
    // Some has to be strictly between 0 and 37; otherwise the row would not mix points that fail
    // with points that go on.
    const bool expected = c.answers == LaneCase::All    ? answered == 37
                          : c.answers == LaneCase::Some ? answered > 0 && answered < 37
                                                        : answered == 0;
    EXPECT_TRUE(expected) << c.name << ": " << answered << " points answered";
  }
}

TEST(CalculatorLanes, DomainRangeAndShortRows) {
  // One pair each, although the program takes two inputs and leaves two values, x*y and x+y.
  NumberPairList domain;
  domain.push_back({-1, 1});
  NumberPairList range;
  range.push_back({0, 0.5F});
  const std::optional<PostScriptFunction> f =
      PostScriptFunction::from_text(bytes("{ 2 copy mul 3 1 roll add }"), domain, range);
  ASSERT_TRUE(f.has_value());
  // An empty row, a single point, and the lengths just below, at and just above 16. Every point
  // must answer, including the NaN at point 5 in the longer rows.
  for (const std::size_t count : {0, 1, 15, 16, 17}) {
    const std::vector<float> points = row_points(count);
    EXPECT_EQ(expect_same_as_one_at_a_time(*f, points, "clamped"), count);
  }
}

TEST(CalculatorLanes, OperationBudgetEndsTheLanesItEnds) {
  // Past the budget only on the points whose branch runs the extra operations.
  std::string text = "{ 1";
  // Counting each number and operator, the text reaches 1 + 2 * 4997 + 3 = 9998 at `gt`, and `if`
  // makes 9999. Points with y above 0 then run two more, for 10001; the others stop at 9999.
  for (int i = 0; i < 4997; ++i) text += " dup pop";
  text += " pop 0 gt { 1 2 } if }";
  pdf_syntax::SyntaxReader reader(bytes(text));
  // The program is parsed directly because this call accepts a token allowance, here three times
  // the usual constant, to fit the long text.
  std::uint32_t tokens = 3 * kCalculatorTokenBudget;
  std::optional<PostScriptProgram> program = parse_postscript_program(reader, tokens, 0);
  ASSERT_TRUE(program.has_value());
  const PostScriptFunction f{{}, {}, std::move(*program)};
  const std::size_t answered = expect_same_as_one_at_a_time(f, row_points(37), "budget");
  EXPECT_TRUE(answered > 0 && answered < 37) << answered;
}

TEST(CalculatorLanes, ShadingFunctionsOfEveryKindAnswerAsOnePointAtATime) {
  // Swapping when x > y makes the result -|x - y| / 2: point 16 is (1, 0), so it becomes 0 - 1,
  // then -0.5.
  const std::optional<PostScriptFunction> calculator =
      PostScriptFunction::from_text(bytes("{ 2 copy gt { exch } if sub 0.5 mul }"), {}, {});
  ASSERT_TRUE(calculator.has_value());
  NumberPairList domain;
  domain.push_back({-10, 10});
  domain.push_back({-10, 10});
  const auto shared = std::make_shared<const PdfFunction>(
      domain, std::nullopt, PostScript{std::make_shared<const PostScriptFunction>(*calculator)});
  // The same function fills both components, so this form gives two outputs where the single
  // function gives one.
  ShadingFunction::PerComponent per_component;
  per_component.push_back(shared);
  per_component.push_back(shared);
  const std::vector<float> points = row_points(20);
  for (const ShadingFunction& function : {ShadingFunction{shared}, ShadingFunction{per_component}}) {
    std::vector<std::optional<ColorComponents>> many(20);
    function.evaluate_many(points, 2, many);
    for (std::size_t k = 0; k < 20; ++k) {
      // The single-point call takes its inputs as ColorComponents, so each x, y pair is copied out
      // of the interleaved row.
      ColorComponents inputs;
      inputs.push_back(points[2 * k]);
      inputs.push_back(points[2 * k + 1]);
      const std::optional<ColorComponents> one = function.evaluate(inputs);
      ASSERT_EQ(one.has_value(), many[k].has_value()) << k;
      if (!one) continue;
      ASSERT_EQ(one->size(), many[k]->size());
      for (std::size_t i = 0; i < one->size(); ++i) EXPECT_TRUE(same_bits((*one)[i], (*many[k])[i])) << k;
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
