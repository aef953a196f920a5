/*
 * Exercises the PostScript calculator from parsing to clamped outputs. Most checks go through run,
 * which parses a program, evaluates it on the inputs and returns the remaining stack, bottom
 * first. Tests of limits and of the parsed form call parse_postscript_program or
 * eval_postscript_function directly, because those take the token and operation budgets as
 * arguments that the caller can choose and look at afterwards. The limits are tested in pairs, the
 * last value that passes beside the first that fails.
 */
#include "quirelet/pdf-interpret/calculator_function.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using quirelet::testing::bytes;

constexpr float kInf = std::numeric_limits<float>::infinity();

NumberPairList pairs(std::initializer_list<NumberPair> list) {
  NumberPairList out;
  for (const NumberPair& p : list) out.push_back(p);
  return out;
}

// A program that does not parse and one that fails while running both give nullopt, so a case
// expecting none does not tell which happened. The inputs lie on the stack before the first
// operation: 3 1 roll on inputs 1 2 3 sees 1 at the bottom and gives 3 1 2.
std::optional<std::vector<float>> run(std::string_view program, std::vector<float> inputs = {},
                                      NumberPairList domain = {}, std::optional<NumberPairList> range = {}) {
  const std::optional<PostScriptFunction> f = PostScriptFunction::from_text(bytes(program), domain, range);
  if (!f) return std::nullopt;
  const std::optional<FunctionOutputs> out = f->evaluate(inputs);
  if (!out) return std::nullopt;
  return std::vector<float>(out->items().begin(), out->items().end());
}

// An empty want vector differs from none: { {1} } succeeds with no output, since a procedure that
// no if or ifelse takes up leaves nothing on the stack.
struct RunCase {
  std::string_view name;
  std::string_view program;
  std::vector<float> inputs;
  std::optional<std::vector<float>> want;  // none: the evaluation gives nothing
};

// Operands are taken in the order written, so 7 2 div is 3.5. For atan, -1 0 gives -90 degrees,
// brought to 270. idiv and mod round toward zero: -7 2 idiv is -3 and -7 3 mod is -1. Roll counts
// wrap at the number of values: 3 4 roll acts as 3 1 roll, and 3 -4 roll as 3 -1 roll.
TEST(CalculatorFunction, EveryOperatorComputesItsRule) {
  // Bit operations work on a 32-bit view that saturates: 4294967296 becomes 2147483647, whose
  // lowest bit is 1, where wrapping would give 0. Shifting -8 right by one with zeros gives
  // 2147483644, which as a float rounds to 2147483648. In {1} 2 3 add true exch if, the exch puts
  // the 5 on top as the condition; it counts as true, the procedure pushes 1, and the true left
  // below comes out as 1. Two booleans or two numbers keep their kind, while a mix goes by truth:
  // false 2 or is 1.
  const RunCase cases[] = {
      {"add", "{ 1 2 add }", {}, std::vector<float>{3}},
      {"abs of negative zero clears the sign", "{ -0.0 abs }", {}, std::vector<float>{0}},
      {"abs", "{ -2.5 abs }", {}, std::vector<float>{2.5F}},
      {"atan of 0 0", "{ 0 0 atan }", {}, std::vector<float>{0}},
      {"atan half turn", "{ 0 -1 atan }", {}, std::vector<float>{180}},
      {"atan negative wraps", "{ -1 0 atan }", {}, std::vector<float>{270}},
      {"ceiling", "{ -1.5 ceiling 1.2 ceiling }", {}, std::vector<float>{-1, 2}},
      {"cos in degrees", "{ 0 cos }", {}, std::vector<float>{1}},
      {"cvi truncates", "{ -3.7 cvi 3.7 cvi }", {}, std::vector<float>{-3, 3}},
      {"cvr of boolean", "{ true cvr }", {}, std::vector<float>{1}},
      {"div", "{ 7 2 div }", {}, std::vector<float>{3.5F}},
      {"div by zero is infinite", "{ 1 0 div }", {}, std::vector<float>{kInf}},
      {"exp", "{ 2 10 exp }", {}, std::vector<float>{1024}},
      {"floor", "{ -1.5 floor }", {}, std::vector<float>{-2}},
      {"idiv truncates", "{ -7 2 idiv }", {}, std::vector<float>{-3}},
      {"idiv by zero fails", "{ 1 0 idiv }", {}, std::nullopt},
      {"idiv overflow fails", "{ -2147483648 -1 idiv }", {}, std::nullopt},
      {"ln of zero", "{ 0 ln }", {}, std::vector<float>{-kInf}},
      {"log", "{ 1000 log }", {}, std::vector<float>{3}},
      {"mod keeps the sign of a", "{ -7 3 mod 7.5 2 mod }", {}, std::vector<float>{-1, 1.5F}},
      {"mul", "{ 3 4 mul }", {}, std::vector<float>{12}},
      {"neg", "{ 2 neg }", {}, std::vector<float>{-2}},
      {"round halves away from zero", "{ -2.5 round 2.5 round }", {}, std::vector<float>{-3, 3}},
      {"sin in degrees", "{ 90 sin }", {}, std::vector<float>{1}},
      {"sqrt", "{ 16 sqrt }", {}, std::vector<float>{4}},
      {"sub", "{ 5 7 sub }", {}, std::vector<float>{-2}},
      {"truncate", "{ -2.9 truncate }", {}, std::vector<float>{-2}},
      {"lt then not", "{ 1 2 lt not }", {}, std::vector<float>{0}},
      {"boolean and", "{ true true and not }", {}, std::vector<float>{0}},
      {"bitwise and", "{ 12 10 and }", {}, std::vector<float>{8}},
      {"bitwise or and xor", "{ 12 10 or 12 10 xor }", {}, std::vector<float>{14, 6}},
      {"boolean with number uses its truth", "{ true 0 and false 2 or }", {}, std::vector<float>{0, 1}},
      {"bitwise not", "{ 5 not }", {}, std::vector<float>{-6}},
      {"bitshift to the sign bit", "{ 1 31 bitshift }", {}, std::vector<float>{-2147483648.0F}},
      {"bitshift right shifts in zeros", "{ -8 -1 bitshift }", {}, std::vector<float>{2147483648.0F}},
      {"bitshift of 32 gives 0", "{ 1 32 bitshift }", {}, std::vector<float>{0}},
      {"comparisons", "{ 1 1 eq 1 2 ne 2 1 ge 2 1 gt 1 1 le }", {}, std::vector<float>{1, 1, 1, 1, 1}},
      {"NaN equals nothing", "{ -1 sqrt dup eq -1 sqrt dup ne }", {}, std::vector<float>{0, 1}},
      {"true false", "{ true false }", {}, std::vector<float>{1, 0}},
      {"if taken", "{ 1 true { 2 add } if }", {}, std::vector<float>{3}},
      {"if not taken", "{ 1 false { 2 add } if }", {}, std::vector<float>{1}},
      {"ifelse else branch", "{ 0 { 1 } { 2 } ifelse }", {}, std::vector<float>{2}},
      {"NaN counts as true", "{ -1 sqrt { 1 } { 2 } ifelse }", {}, std::vector<float>{1}},
      {"if takes the top value as condition", "{ {1} 2 3 add true exch if }", {}, std::vector<float>{1, 1}},
      {"pending procedure with operations between", "{ {1} 2 3 add pop true if }", {}, std::vector<float>{1}},
      {"copy", "{ 1 2 2 copy }", {}, std::vector<float>{1, 2, 1, 2}},
      {"copy 0 does nothing", "{ 1 0 copy }", {}, std::vector<float>{1}},
      {"copy too many fails", "{ 1 2 copy }", {}, std::nullopt},
      {"dup", "{ 4 dup }", {}, std::vector<float>{4, 4}},
      {"dup on empty fails", "{ dup }", {}, std::nullopt},
      {"exch", "{ 1 2 exch }", {}, std::vector<float>{2, 1}},
      {"index", "{ 1 2 3 2 index }", {}, std::vector<float>{1, 2, 3, 1}},
      {"pop on empty fails", "{ pop }", {}, std::nullopt},
      {"roll up", "{ 3 1 roll }", {1, 2, 3}, std::vector<float>{3, 1, 2}},
      {"roll down", "{ 3 -1 roll }", {1, 2, 3}, std::vector<float>{2, 3, 1}},
      {"roll beyond n wraps", "{ 3 4 roll }", {1, 2, 3}, std::vector<float>{3, 1, 2}},
      {"roll down beyond n wraps", "{ 3 -4 roll }", {1, 2, 3}, std::vector<float>{2, 3, 1}},
      {"roll 0 does nothing", "{ 0 1 roll }", {1, 2}, std::vector<float>{1, 2}},
      {"roll of more than the stack fails", "{ 4 1 roll }", {1, 2, 3}, std::nullopt},
      {"0 index with one input", "{ 0 index }", {7}, std::vector<float>{7, 7}},
      {"negative index counts as 0", "{ -1 index }", {7}, std::vector<float>{7, 7}},
      {"0 index with no input fails", "{ 0 index }", {}, std::nullopt},
      {"no inputs and an empty program", "{ {1} }", {}, std::vector<float>{}},
      {"integer view saturates", "{ 3000000000 1 and }", {}, std::vector<float>{1}},
      {"huge integer view saturates",
       "{ 4294967296 1 and 1000000000000 0 bitshift }",
       {},
       std::vector<float>{1, 2147483648.0F}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::vector<float>> got = run(c.program, c.inputs);
    // ASSERT leaves the test on a mismatch, so got is not dereferenced when empty; the cases after
    // it are then not run.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      // Floats are compared exactly, so sin of 90 degrees must come out as 1 and not merely close
      // to it.
      EXPECT_EQ(*got, *c.want);
    }
  }
}

TEST(CalculatorFunction, StackHoldsSixtyFourValues) {
  std::string fill = "{";
  // 63 values leave room for exactly one more, so each program below decides the outcome by what
  // it adds: dup dup reaches 64 and then fails on the 65th.
  for (int i = 0; i < 63; ++i) fill += " 1";
  EXPECT_EQ(run(fill + " 1 }")->size(), 64U);
  EXPECT_FALSE(run(fill + " 1 1 }").has_value()) << "a 65th value";
  EXPECT_FALSE(run(fill + " dup dup }").has_value());
  // Inputs take up the same 64 places as the values a program pushes.
  EXPECT_FALSE(run("{ 1 }", std::vector<float>(64, 0)).has_value()) << "64 inputs and one more value";
  EXPECT_TRUE(run("{ }", std::vector<float>(64, 0)).has_value());
  EXPECT_FALSE(run("{ }", std::vector<float>(65, 0)).has_value()) << "more than 64 inputs";
  // Here the stack is far from full: copy asks for 64 values and finds one below its count.
  EXPECT_FALSE(run("{ 1 64 copy }").has_value());
}

TEST(CalculatorFunction, OperationBudgetBoundsEveryRun) {
  // The token budget of a parse keeps real programs under the operation budget, so the runs
  // are checked on programs parsed with a larger allowance.
  const auto ops_run = [](const std::string& text) {
    pdf_syntax::SyntaxReader reader(bytes(text));
    // Three times the usual allowance, so that a refusal below comes from the operation budget and
    // not from the parser.
    std::uint32_t tokens = 3 * kCalculatorTokenBudget;
    const std::optional<PostScriptProgram> program = parse_postscript_program(reader, tokens, 0);
    EXPECT_TRUE(program.has_value());
    // Each run gets a new stack and a full budget; eval_postscript_function counts against the
    // variable it is given.
    PostScriptStack stack;
    std::uint32_t operations = kCalculatorOperationBudget;
    return eval_postscript_function(*program, stack, operations, 0);
  };
  std::string ops = "{ 1";
  // Pushing a constant is an operation too: 1 + 2 * 4999 + the last pop = 10,000. Ending in dup
  // pop instead makes 10,001.
  for (int i = 0; i < 4999; ++i) ops += " dup pop";
  EXPECT_TRUE(ops_run(ops + " pop }")) << "10,000 operations";
  EXPECT_FALSE(ops_run(ops + " dup pop }")) << "10,001 operations";
  // Procedures share the budget: "if" counts, and so does every operation inside.
  std::string nested = "{ 1";
  // 1 + 2 * 4998 = 9,997; true, if and the inner 2 bring it to 10,000, and the inner pop to
  // 10,001. The procedure itself costs nothing apart from its operations.
  for (int i = 0; i < 4998; ++i) nested += " dup pop";
  EXPECT_TRUE(ops_run(nested + " true { 2 } if }"));
  EXPECT_FALSE(ops_run(nested + " true { 2 pop } if }"));
}

TEST(CalculatorFunction, ParseLimitsAndMalformedPrograms) {
  struct ParseCase {
    std::string_view name;
    std::string program;
    bool parses;
  };
  std::string deep_ok;
  std::string deep_bad;
  // Opens all levels first, then closes them from the inside. The innermost procedure gets no if,
  // since it holds none; each outer one needs an if for the procedure just closed. With two levels
  // the text would be { true { true } if }. The outermost brace is level 0, so 64 braces nest 63
  // levels and 65 nest 64.
  for (int i = 0; i < 64; ++i) deep_ok += "{ true ";
  for (int i = 0; i < 64; ++i) deep_ok += i == 0 ? "} " : "if } ";
  for (int i = 0; i < 65; ++i) deep_bad += "{ true ";
  for (int i = 0; i < 65; ++i) deep_bad += i == 0 ? "} " : "if } ";
  std::string tokens_ok = "{";
  // 5000 times two tokens is 10,000; the program's own opening brace is not counted.
  for (int i = 0; i < 5000; ++i) tokens_ok += " 1 pop";
  const ParseCase cases[] = {
      {"comments and white space first", "% a comment\n \t{ 1 } trailing ) junk", true},
      {"a byte before the brace", "x{ 1 }", false},
      {"no closing brace", "{ 1 2 add", false},
      {"nothing at all", "", false},
      {"exponent is not a number", "{ 1e5 }", false},
      {"a number glued to letters", "{ 2x }", false},
      {"a lone plus", "{ + }", false},
      {"lone minus is zero", "{ - }", true},
      {"minus after digits ends the number", "{ 12-34 }", true},
      {"unknown operator", "{ 1 2 plus }", false},
      {"operator names are case-sensitive", "{ 1 2 ADD }", false},
      {"a delimiter", "{ (a) }", false},
      {"a name", "{ /add }", false},
      {"if without procedure", "{ true if }", false},
      {"ifelse with one procedure", "{ true {1} ifelse }", false},
      {"third pending procedure", "{ {1} {2} {3} pop pop }", false},
      {"nested 63 levels", deep_ok, true},
      {"nested 64 levels", deep_bad, false},
      {"10,000 tokens", tokens_ok + " }", true},
      {"10,001 tokens", tokens_ok + " 1 }", false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_syntax::SyntaxReader reader(bytes(c.program));
    // The parser counts this down, so each case needs a full budget of its own.
    std::uint32_t tokens = kCalculatorTokenBudget;
    // Only parsing is judged here. Text after the closing brace is left unread, which is why the
    // trailing junk in the first case does no harm.
    EXPECT_EQ(parse_postscript_program(reader, tokens, 0).has_value(), c.parses);
  }
  // What the two odd number forms evaluate to: a lone minus is 0, and 12-34 leaves the single
  // value 12, with nothing from the part after the minus.
  EXPECT_EQ(run("{ - }"), std::vector<float>{0});
  EXPECT_EQ(run("{ 12-34 }"), std::vector<float>{12});
  // Each if takes the true of its level off the stack before the next level pushes its own, so
  // just the innermost true is left, as 1.
  EXPECT_EQ(run(deep_ok), std::vector<float>{1}) << "the deepest procedure also runs";
}

TEST(CalculatorFunction, ProceduresParseIntoTheirIf) {
  pdf_syntax::SyntaxReader reader(bytes("{ {1} 2 3 add if } rest"));
  std::uint32_t tokens = kCalculatorTokenBudget;
  const std::optional<PostScriptProgram> program = parse_postscript_program(reader, tokens, 0);
  ASSERT_TRUE(program.has_value());
  // Four entries: 2, 3, add, if. The procedure has no entry of its own but moves into then_branch
  // of the if, although it is written ahead of 2 3 add.
  ASSERT_EQ(program->size(), 4U);
  EXPECT_EQ((*program)[2].kind, PostScriptOpKind::Add);
  EXPECT_EQ((*program)[3].kind, PostScriptOpKind::If);
  ASSERT_EQ((*program)[3].then_branch.size(), 1U);
  EXPECT_EQ((*program)[3].then_branch[0].number, pdf_syntax::SyntaxNumber::integer(1));
  // The program text up to its closing brace is 18 bytes long, and the rest stays for the caller.
  EXPECT_EQ(reader.position(), 18U) << "just after the closing brace";
  EXPECT_EQ(tokens, kCalculatorTokenBudget - 6) << "nested brace, 1, 2, 3, add, if: the brace counts";
}

TEST(CalculatorFunction, DomainAndRangeClampOnlyThePairsTheyHave) {
  // With one domain pair only the first input is clamped, 1.5 to 1; the 7 has no pair and passes
  // unchanged.
  EXPECT_EQ(run("{ }", {1.5F, 7}, pairs({{0, 1}})), (std::vector<float>{1, 7}));
  EXPECT_EQ(run("{ }", {std::nanf("")}, pairs({{0, 1}})), std::vector<float>{1}) << "NaN takes the upper bound";
  EXPECT_EQ(run("{ 1 0 div }", {}, {}, pairs({{0, 1}})), std::vector<float>{1});
  // Range pairs match outputs from the bottom of the stack, so the 5 is clamped and 6 and 7 are
  // not.
  EXPECT_EQ(run("{ 5 6 7 }", {}, {}, pairs({{0, 1}})), (std::vector<float>{1, 6, 7}));
  // The boolean becomes the number 1 before clamping; otherwise the upper bound 0.5 could not
  // apply.
  EXPECT_EQ(run("{ true }", {}, {}, pairs({{0, 0.5F}})), std::vector<float>{0.5F}) << "a boolean output is 1";
}

TEST(CalculatorFunction, ContinuityFollowsTheOperatorsAndConstantCounts) {
  // The judgment is made from the operators alone, without running anything. Steps such as floor,
  // mod, cvi, comparisons and the wrap of atan break continuity. Operators that move values, copy,
  // index and roll, pass only with constant counts: 3 1 roll is accepted, while in 3 exch roll the
  // count is an input, and a small change in it could pick a different value.
  const struct {
    std::string_view program;
    bool continuous;
  } cases[] = {
      {"{ 25 sub 50 div exch 2 copy mul 3 1 roll 0.5 mul add sqrt sin cos }", true},
      {"{ 2 copy 6 copy pop pop 0 index pop 3 1 roll dup exp ln log neg abs cvr pop }", true},
      {"{ pop 0.5 gt { 1 } { 0 } ifelse }", false},
      {"{ floor }", false},
      {"{ 2 mod }", false},
      {"{ atan }", false},
      {"{ cvi }", false},
      {"{ 1 index 1.9 mul index }", false},  // the count comes from an input
      {"{ 3 exch roll }", false},
  };
  for (const auto& c : cases) {
    // Parsed without domain or range, so the verdict rests on the program's operations alone.
    const auto f = PostScriptFunction::from_text(bytes(c.program), {}, {});
    ASSERT_TRUE(f.has_value()) << c.program;
    EXPECT_EQ(postscript_ops_are_continuous(f->program), c.continuous) << c.program;
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
