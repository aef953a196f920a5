// The FormCalc evaluator over a small node tree: operators and their null rules, statements,
// user functions, the run's limits, node access and method calls.
#include <gtest/gtest.h>

#include <string>

#include "formcalc_fixture.hpp"

namespace quirelet::js {
namespace {

using testing::result_text;
using testing::run_script;
using testing::RunOptions;

// Runs short FormCalc scripts and compares the final value, written as text, with the expected
// one. Each source goes through run_script, which builds a new host over a node tree, parses,
// evaluates and keeps the outcome, the step count and the recorded effects. result_text turns that
// into one string, with parse and run errors alike prefixed by "error: ". Tests that need effects,
// steps or the bare error call run_script directly. Unless the options say otherwise, names
// resolve from field a on page1.
struct Case {
  std::string_view source;
  std::string_view result;
};

// Each row is a separate run over a fresh tree, so variables, functions and assignments do not
// carry over to the next row. The source is printed on failure because the rows have no names.
void expect_results(std::span<const Case> cases, const RunOptions& options = {}) {
  for (const Case& c : cases) EXPECT_EQ(result_text(c.source, options), c.result) << c.source;
}

TEST(FormCalcEval, OperatorsAndNullRules) {
  // Arithmetic and comparison read strings differently. Arithmetic takes the leading number, so
  // "12abc" * 2 is 24 and "abc" counts as 0. A comparison is numeric only if the whole string is a
  // number: "10" < "9" is false as 10 < 9, while "abc" > 5 compares as text. Null equals nothing
  // but null. In 1 or x and 0 and x the right side must stay unevaluated, since the unknown name x
  // would be an error.
  const Case cases[] = {
      {"null + null", ""},
      {"null + 1", "1"},
      {"null * 5", "0"},
      {"-null", ""},
      {"not null", "1"},
      {"1 + \"abc\"", "1"},
      {"\"12abc\" * 2", "24"},
      {"1 / 0", "error: division by zero"},
      {"0 / 0", "error: division by zero"},
      {"1 / nan", "NaN"},
      {"null == null", "1"},
      {"null == 0", "0"},
      {"null == \"\"", "0"},
      {"null <> 0", "1"},
      {"null < 1", "0"},
      {"\"10\" < \"9\"", "0"},
      {"\"abc\" < \"abd\"", "1"},
      {"\"abc\" > 5", "1"},
      {"\" 5 \" == 5", "1"},
      {"\"5x\" == 5", "0"},
      {"nan == nan", "0"},
      {"nan <> nan", "1"},
      {"0.1 + 0.2", "0.3"},
      {".5 + 5. + 1e+5 + 2E-1", "100005.7"},
      {"-1e-13", "0"},
      {"1e20", "100000000000000000000"},
      {"1 / 3", "0.333333333333"},
      {"2 - 3 - 4", "-5"},
      {"1 or x", "1"},
      {"0 and x", "0"},
      {"0 or \"2\"", "1"},
      {"1 and \"abc\"", "0"},
      {"\"\"", ""},
      {"", ""},
  };
  expect_results(cases);
}

// Numerals beyond a double's range: too large gives infinity and too small gives 0, decided by the
// value the digits spell out, not by the sign written after the exponent.
TEST(FormCalcEval, NumeralsOutOfRangeFollowTheirMagnitude) {
  // With 400 zeros, a 1 after the point is worth 1e-401 and a 1 before them 1e400, both outside a
  // double's range of about 5e-324 to 1.8e308. The exponent can bring a value back: 1e-401 times
  // 1e420 is 1e19, hence the last row's 1.
  const std::string zeros(400, '0');
  struct OwnedCase {
    // The sources are assembled at run time, so the row must own its string. A string_view, as in
    // Case, would point into a destroyed temporary.
    std::string source;
    std::string_view result;
  };
  const OwnedCase cases[] = {
      {"0." + zeros + "1", "0"},
      {"." + zeros + "1e0", "0"},
      {"0." + zeros + "1e+20", "0"},
      {"0." + zeros + "1 * 0", "0"},
      {"1e-400", "0"},
      {"1e-99999999999999999999999", "0"},
      {"1e400", "Infinity"},
      {"1" + zeros, "Infinity"},
      {"1" + zeros + "e-50", "Infinity"},
      {"0." + zeros + "1e800", "Infinity"},
      {"1e99999999999999999999999", "Infinity"},
      {"-1e400", "-Infinity"},
      {"0." + zeros + "1e420 / 1e19", "1"},
  };
  // Only the first 40 characters are printed, as a source can run past 400.
  for (const OwnedCase& c : cases) EXPECT_EQ(result_text(c.source), c.result) << c.source.substr(0, 40);
}

TEST(FormCalcEval, StatementsAndScopes) {
  // The words upto and downto set the direction and the step's sign is ignored, so step -1 still
  // counts 1, 2, 3. The loop keeps its own counter: setting i to 100 in the body still leaves
  // three rounds. A func declaration or a loop that never runs leaves the previous value as the
  // result. An unknown name is an error, yet the indexed zz[0] is merely empty.
  const Case cases[] = {
      {"var s = 0 for i = 1 upto 3 step -1 do s = s * 10 + i endfor s", "123"},
      {"var s = 0 for i = 3 downto 1 step 2 do s = s * 10 + i endfor s", "31"},
      {"for i = 1 upto 3 step 0 do endfor", "error: bad for loop bounds"},
      {"for i = 1 upto infinity do endfor", "error: bad for loop bounds"},
      {"var n = 0 for i = 1 upto 3 do i = 100 n = n + 1 endfor n", "3"},
      {"var s = \"\" foreach v in (\"a\", null, $form..Item) do s = concat(s, v) endfor s", "aitem0item1item2"},
      {"var n = 0 foreach v in (1, null, 2) do n = n + v endfor n", "3"},
      {"var i = 0 while i < 5 do i = i + 1 if i == 3 then break endif endwhile i", "3"},
      {"var s = 0 for i = 1 upto 4 do if i == 2 then continue endif s = s + i endfor s", "8"},
      {"x = 5 x", "error: unknown name x"},
      {"var x = 5 x", "5"},
      {"if 0 then 1 elseif 1 then 2 else 3 endif", "2"},
      {"if 0 then 1 endif", ""},
      {"7 func f() do 1 endfunc", "7"},
      {"3 while 0 do endwhile", "3"},
      {"4 return 5", "4"},
      {"throw \"x\"", "error: x"},
      {"zz[0]", ""},
      {"zz", "error: unknown name zz"},
      {"1 = 2", "error: cannot assign to that"},
  };
  expect_results(cases);
}

TEST(FormCalcEval, UserFunctions) {
  // Surplus arguments are dropped but still evaluated: g runs twice, giving 1 + 2 * 10 = 21. A
  // declaration takes effect when it is reached, so a call placed before it fails, and g() + g()
  // is 1 + 2 because the first call replaces g. exit ends the whole script, not just the function,
  // which is why x = 7 never runs and the result is 5.
  const Case cases[] = {
      {"func f(a) do return a * 2 endfunc f(4)", "8"},
      {"func F(a) do a endfunc f(3)", "3"},
      {"func f(a) do a endfunc f()", ""},
      {"var n = 0 func g() do n = n + 1 endfunc func f(a) do a endfunc f(1, g(), g()) + n * 10", "21"},
      {"var n = 0 func inc() do n = n + 1 endfunc inc() inc() n", "2"},
      {"func f() do var n = 9 n endfunc var n = 1 f() n", "1"},
      {"func f(a, a) do a endfunc f(1, 2)", "2"},
      {"var x = 0 func f() do 5 exit 6 endfunc x = f() x = 7 x", "5"},
      {"f(1) func f(a) do a endfunc", "error: unknown function f"},
      {"func g() do func g() do 2 endfunc 1 endfunc g() + g()", "3"},
  };
  expect_results(cases);
}

TEST(FormCalcEval, LimitsStopEndlessScripts) {
  RunOptions small_budget;
  small_budget.loop_limit = 1000;
  EXPECT_EQ(result_text("while 1 do endwhile", small_budget), "error: the script looped too many times");
  RunOptions big_budget;
  // With room for ten million rounds, the limit on total work is reached before the loop limit, so
  // the message differs from the one above.
  big_budget.loop_limit = 10'000'000;
  EXPECT_EQ(result_text("while 1 do endwhile", big_budget), "error: the script ran too long");
  EXPECT_EQ(result_text("func f(n) do f(n + 1) endfunc f(0)"), "error: the script is nested too deeply");
  RunOptions shallow;
  shallow.nesting_limit = 3;  // clamped to 8
  // run_script gives the bare message, without the prefix result_text adds. At the clamped depth
  // of 8, recursion up to n = 6 is too deep, while the single extra call below still fits.
  const auto run = run_script("func f(n) do if n < 6 then f(n + 1) else n endif endfunc f(0)", shallow);
  // Reading error() from a result that holds a value is undefined behaviour, so the test must stop
  // here if the script succeeded.
  ASSERT_FALSE(run.flow);
  EXPECT_EQ(run.flow.error(), "the script is nested too deeply");
  EXPECT_EQ(result_text("func f(n) do if n < 1 then f(n + 1) else n endif endfunc f(0)", shallow), "1");
  // A long sum is evaluated without nesting.
  std::string sum = "1";
  // A chain of 1,000 additions must not cost a nesting level per operator, or the limit of 8 would
  // stop it long before 1001.
  for (int i = 0; i < 1000; ++i) sum += " + 1";
  RunOptions tight;
  tight.nesting_limit = 8;
  EXPECT_EQ(result_text(sum, tight), "1001");
}

TEST(FormCalcEval, StepsChargeStringWeight) {
  const std::string literal = "\"" + std::string(100'000, 'x') + "\"";
  // The script "1" has the same shape, so subtracting its steps cancels the shared cost and leaves
  // only the charge for the string's length.
  const auto plain = run_script("1");
  const auto heavy = run_script(literal);
  ASSERT_TRUE(plain.flow && heavy.flow);
  // 390 for the literal itself, 390 more for the statement's value.
  EXPECT_EQ(heavy.steps - plain.steps, 390u + 390u);
  const std::string long_throw = "throw \"" + std::string(5000, 'y') + "\"";
  const auto thrown = run_script(long_throw);
  ASSERT_FALSE(thrown.flow);
  // A thrown text is cut after 4,096 characters and marked with an ellipsis.
  EXPECT_EQ(thrown.flow.error(), std::string(4096, 'y') + "\u2026");
}

TEST(FormCalcEval, NodesAndProperties) {
  // Field a sees its siblings on page1 and the children of form1. City and Row lie one level
  // deeper, so they need Address. or Table. in front, or a descendant search with two dots. Field
  // b holds " 12.50 " but is numeric and therefore reads as 12.5. Calling a method on null is an
  // error, whereas Row[*].foo() matches no node and gives an empty result.
  const Case cases[] = {
      {"$form.form1.page1.a", "hello"},
      {"a", "hello"},
      {"b + 1", "13.5"},
      {"b.value", "12.5"},
      {"a.name", "a"},
      {"a.className", "field"},
      {"a.somExpression", "form1[0].page1[0].a[0]"},
      {"a.isNull + total.isNull", "1"},
      {"a.parent.name", "page1"},
      {"a.mandatory", "disabled"},
      {"a.font", ""},
      {"$host.AppType", "Exchange-Pro"},
      {"$host.numPages", "3"},
      {"$host.title", "Doc"},
      {"$event.name", "click"},
      {"$event.newText", "new"},
      {"$event.target.name", "a"},
      {"xfa.host.version", "11"},
      {"xfa.form.name", "form"},
      {"$record.name", "form1"},
      {"null.value", "error: no object to take value from"},
      {"(5).value", "error: 5 has no property value"},
      {"City", "error: unknown name City"},
      {"Address.City", "Paris"},
      {"Row.Item", "error: unknown name Row"},
      {"Table.Row[1].Item", "item1"},
      {"Table..Item", "item0"},
      {"_Nothing", "error: unknown instance manager _Nothing"},
      {"Table._Row.count", "3"},
      {"var Total = 4 Total", "4"},
      {"$FORM.name", "form"},
      {"xfa.layout.page()", "1"},
      {"xfa.layout.pageCount()", "3"},
      {"xfa.layout.whatever()", "0"},
      {"$host.messageBox(\"hi\", \"title\")", "1"},
      {"null.foo()", "error: no object to call foo on"},
      {"(5).foo()", "error: 5 has no method foo"},
      {"Row[*].foo()", ""},
      {"(1)(2)", "error: not a function"},
      {"a.resolveNode(\"parent.b\")", "12.5"},
      {"a.resolveNodes(\"parent.zz\")", ""},
      {"$form.resolveNode(\"..City\").name", "City"},
  };
  expect_results(cases);
}

TEST(FormCalcEval, InstancesByIndex) {
  RunOptions in_table;
  // Starting at Table puts the three rows directly in reach, so Row needs no prefix.
  in_table.node_som = "form1[0].Table[0]";
  // An index that matches no instance gives an empty result instead of an error, and a fraction is
  // cut, so 1.9 picks row 1. A list used as a single value yields its first member: Row[*].Item is
  // item0. The max of -1 stands for a row without an upper limit, which the fixture sets as an
  // empty occur_max.
  const Case cases[] = {
      {"Row.Item", "item0"},
      {"Row[2].Item", "item2"},
      {"Row[5]", ""},
      {"Row[-1 + 0]", ""},
      {"Row[1.9].Item", "item1"},
      {"Row[*].Item", "item0"},
      {"Row[*].Item.name", "Item"},
      {"Row.all.Item", "item0"},
      {"var n = 0 foreach r in (Row[*]) do n = n + 1 endfor n", "3"},
      {"_Row.count", "3"},
      {"_Row.max", "-1"},
      {"_Row.min", "1"},
      {"_Row.className", "instanceManager"},
      {"Row.instanceManager.count", "3"},
      {"Row[2].index", "2"},
      {"Nothing[*]", ""},
  };
  expect_results(cases, in_table);
}

TEST(FormCalcEval, RelativeIndexFromInsideAnInstance) {
  RunOptions inside;
  inside.node_som = "form1[0].Table[0].Row[2].Item[0]";
  // A signed index counts from the instance around the current field: from Row[2], -1 leads to
  // Row[1].
  EXPECT_EQ(result_text("Row[-1].Item", inside), "item1");
  EXPECT_EQ(result_text("Row[+1]", inside), "");
  // Row[3] does not exist, so Row[+1] alone is empty, but taking a member from it is an error.
  EXPECT_EQ(result_text("Row[+1].Item", inside), "error: no object to take Item from");
}

TEST(FormCalcEval, AssignmentsRecordEffects) {
  auto run =
      run_script("a = \"x\" b.value = 3 a.presence = \"hidden\" a.presence = \"Hidden\" a.access = \"readOnly\" a");
  ASSERT_TRUE(run.flow) << run.flow.error();
  // Five assignments leave four effects, because setting "Hidden" after "hidden" records nothing.
  // The test must stop on a wrong count, as the lines below index the vector unchecked.
  ASSERT_EQ(run.host.effects.size(), 4u);
  EXPECT_EQ(run.host.effects[0], (XfaScriptEffect{XfaEffectKind::SetValue, "form1[0].page1[0].a[0]", "x", {}}));
  EXPECT_EQ(run.host.effects[1], (XfaScriptEffect{XfaEffectKind::SetValue, "form1[0].page1[0].b[0]", "3", {}}));
  EXPECT_EQ(run.host.effects[2], (XfaScriptEffect{XfaEffectKind::SetPresence, "form1[0].page1[0].a[0]", "hidden", {}}));
  EXPECT_EQ(run.host.effects[3], (XfaScriptEffect{XfaEffectKind::SetAccess, "form1[0].page1[0].a[0]", "readOnly", {}}));

  EXPECT_EQ(result_text("page1 = 1"), "error: form1[0].page1[0] is not a field");
  EXPECT_EQ(result_text("$form.value = 1"), "error: the form is not a field");
  EXPECT_EQ(result_text("page1.nothing = 1"), "error: form1[0].page1[0] has no nothing to assign to");
  // name can be read, as page1.name, but not assigned.
  EXPECT_EQ(result_text("page1.name = 1"), "error: form1[0].page1[0] has no name to assign to");
  // An assignment is visible to later reads in the same run, besides being recorded for the host.
  EXPECT_EQ(result_text("page1.total = 7 total"), "7");
}

TEST(FormCalcEval, HostMethodsRecordEffects) {
  // The unknown name zz would normally stop the script, but as the second argument of messageBox
  // it does not. setFocus accepts a node or a path: a path that resolves is recorded in its full
  // indexed form, and one that does not is passed on as written.
  auto run = run_script(
      "$host.beep() $host.print() $host.gotoURL(\"http://x\") $host.resetData(\" a , ,b \") "
      "$host.messageBox(\"m\", zz) $host.setFocus(b) $host.setFocus(\"Address.City\") $host.setFocus(\"nowhere\") "
      "a.remerge() xfa.recalculate() xfa.layout.relayout()");
  ASSERT_TRUE(run.flow) << run.flow.error();
  std::vector<XfaScriptEffect> expected{
      {XfaEffectKind::Beep, {}, {}, {}},
      {XfaEffectKind::Print, {}, {}, {}},
      {XfaEffectKind::GotoUrl, "http://x", {}, {}},
      {XfaEffectKind::ResetData, {}, {}, {"a", "b"}},
      {XfaEffectKind::Message, "m", {}, {}},
      {XfaEffectKind::SetFocus, "form1[0].page1[0].b[0]", {}, {}},
      {XfaEffectKind::SetFocus, "form1[0].Address[0].City[0]", {}, {}},
      {XfaEffectKind::SetFocus, "nowhere", {}, {}},
      {XfaEffectKind::Relayout, {}, {}, {}},
      {XfaEffectKind::Recalculate, {}, {}, {}},
      {XfaEffectKind::Relayout, {}, {}, {}},
  };
  // Comparing the whole vector checks the order of the calls too. remerge and relayout both record
  // Relayout.
  EXPECT_EQ(run.host.effects, expected);
}

TEST(FormCalcEval, NestingLimitIsClamped) {
  XfaScriptHost host = new_xfa_script_host(testing::sample_tree(), "", {});
  // The requested depth is held between 8 and 128, and 64 lies inside that range. Nothing is
  // evaluated here, so a loop limit of 0 does no harm.
  EXPECT_EQ(new_formcalc_context(host, {}, 0, 256, std::nullopt).max_depth, 128u);
  EXPECT_EQ(new_formcalc_context(host, {}, 0, 3, std::nullopt).max_depth, 8u);
  EXPECT_EQ(new_formcalc_context(host, {}, 0, 64, std::nullopt).scopes.size(), 1u);
}

TEST(FormCalcEval, DescendantsStopAtTheNearestMatch) {
  using testing::field;
  using testing::subform;
  // inner sits inside outer under the same name. The search must stop at outer and not descend
  // into it, but still find the Total in s, which makes 2 matches and not 3.
  xfa::ScriptNode inner = field("Total", "r[0].Total[0].Total[0]", "inner");
  xfa::ScriptNode outer = testing::node("Total", "r[0].Total[0]", xfa::ScriptNodeClass::ExclGroup, {inner}, "outer");
  xfa::ScriptNode tree =
      subform("r", "r[0]", {outer, subform("s", "r[0].s[0]", {field("Total", "r[0].s[0].Total[0]", "2")})});
  auto run = run_script("var n = 0 foreach t in ($form..Total) do n = n + 1 endfor n", {}, tree);
  ASSERT_TRUE(run.flow) << run.flow.error();
  // The context used for the run ended with run_script, so a new one over the same host is needed
  // to turn the value into text.
  FormCalcContext context = new_formcalc_context(run.host, {}, 0, 8, std::nullopt);
  EXPECT_EQ(formcalc_to_text(context, run.flow->last), "2");
}

TEST(FormCalcEval, ListHelpers) {
  // Blanks around an entry are trimmed and empty entries dropped, including the one after the
  // trailing comma.
  EXPECT_EQ(split_comma_list(" a , ,b ,"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(split_comma_list("").empty());
}

}  // namespace
}  // namespace quirelet::js
