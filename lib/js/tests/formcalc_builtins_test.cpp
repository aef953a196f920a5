// The built-in functions as scripts call them: names in any letter case, optional arguments
// counted as written, arguments read only when needed, null results and the errors scripts see.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "quirelet/js/formcalc.hpp"
#include "quirelet/js/script_text.hpp"

namespace quirelet::js {
namespace {

// A form with an empty field a, a numeric field b holding 5, a field c holding "x" and a draw d.
xfa::ScriptNode sample_form() {
  xfa::ScriptNode form;
  form.name = "form1";
  form.som = "form1";
  const auto field = [](std::string name, std::string value, bool numeric, xfa::ScriptNodeClass node_class) {
    xfa::ScriptNode node;
    // The path has to be built before the next line moves the name away.
    node.som = "form1." + name;
    node.name = std::move(name);
    node.value = std::move(value);
    node.numeric = numeric;
    node.node_class = node_class;
    return node;
  };
  form.children.push_back(field("a", "", false, xfa::ScriptNodeClass::Field));
  form.children.push_back(field("b", "5", true, xfa::ScriptNodeClass::Field));
  form.children.push_back(field("c", "x", false, xfa::ScriptNodeClass::Field));
  // An empty draw is not null the way an empty field is: Count(a, c, d) below gives 2, for c and
  // d, while Count(a, b) gives 1.
  form.children.push_back(field("d", "", false, xfa::ScriptNodeClass::Draw));
  return form;
}

// The result of one run: the last value or the error text, and the context's step counter at the
// end. The counter includes the steps the run was started with, and is 0 when the source did not
// parse.
struct Outcome {
  FormCalcResult<FormCalcValue> last;
  std::uint64_t steps = 0;
};

// `steps_used` starts the run as if that much work had been done already.
Outcome run(std::string_view source, std::uint64_t steps_used = 0) {
  // Each run gets its own form, host and context, so variables and functions defined by one case
  // cannot reach the next.
  XfaScriptHost host = new_xfa_script_host(sample_form(), "form1", XfaPageInfo{});
  FormCalcContext context = new_formcalc_context(host, XfaEventTexts{}, 100'000, 64, std::nullopt);
  // This has to be set before evaluation starts. The counter runs up towards kMaxFormCalcSteps, so
  // starting at that limit minus 100 leaves the script 100 steps.
  context.steps = steps_used;
  const auto script = parse_formcalc(source);
  // The prefix keeps a source that does not parse apart from an error raised while running, so a
  // mistyped case cannot pass as an expected run-time error.
  if (!script) return {std::unexpected("parse: " + script.error()), 0};
  auto flow = formcalc_eval(context, script->statements);
  if (!flow) return {std::unexpected(flow.error()), context.steps};
  return {std::move(flow->last), context.steps};
}

// What a script's last value should be: null, a number (compared through its text), a text, or
// an error.
struct Want {
  FormCalcValueKind kind = FormCalcValueKind::Null;
  // What this holds depends on the other two fields: the printed form of a number, the text
  // itself, or the whole error message. It is not looked at for null.
  std::string text;
  bool error = false;
};
Want null() {
  return {};
}
Want number(double n) {
  return {FormCalcValueKind::Number, number_to_text(n)};
}
Want text(std::string t) {
  return {FormCalcValueKind::Text, std::move(t)};
}
Want error(std::string t) {
  return {FormCalcValueKind::Null, std::move(t), true};
}

// The source is a borrowed pointer, so the text behind it must live until check() returns.
struct Case {
  const char* source;
  Want want;
};

// Runs one case and compares the outcome. A failed ASSERT leaves only this function, so the
// caller's loop still goes on to the remaining cases, and the trace names the script that failed.
void check(const Case& c) {
  SCOPED_TRACE(c.source);
  const Outcome outcome = run(c.source);
  if (c.want.error) {
    // This must stop the check, because error() may only be read when the result holds no value.
    ASSERT_FALSE(outcome.last.has_value());
    EXPECT_EQ(outcome.last.error(), c.want.text);
    return;
  }
  ASSERT_TRUE(outcome.last.has_value()) << outcome.last.error();
  EXPECT_EQ(outcome.last->kind, c.want.kind);
  if (c.want.kind == FormCalcValueKind::Number) {
    // Both sides go through number_to_text, so two numbers match when they print alike, not when
    // their bits are equal.
    EXPECT_EQ(number_to_text(outcome.last->number), c.want.text);
  } else if (c.want.kind == FormCalcValueKind::Text) {
    EXPECT_EQ(outcome.last->text, c.want.text);
  }
}

// Counts the calls of bump() in n, so that a case can tell whether an argument was evaluated.
constexpr std::string_view kCounter = "var n = 0\nfunc bump() do n = n + 1 return n endfunc\n";

// The closing n makes the counter the last value of the run, in place of the result of the body.
// Sum(bump(), bump()) is itself 1 + 2 = 3, but the counted script yields 2, the number of calls.
std::string counted(std::string_view body) {
  return std::string(kCounter) + std::string(body) + "\nn";
}

TEST(FormCalcBuiltins, NamesAndArithmetic) {
  // Null arguments are skipped and texts are read as numbers: Sum(null, "2", 3) is 5, and Sum(a,
  // b, b) is 0 + 5 + 5 because the empty field a adds nothing. With no arguments Sum gives 0,
  // while Avg, Max and Min give null. An unknown function is reported in the spelling of the
  // script.
  const Case cases[] = {
      {"Sum(1, 2, 3)", number(6)},
      {"SUM()", number(0)},
      {"sum(null, \"2\", 3)", number(5)},
      {"Sum(a, b, b)", number(10)},
      {"Avg()", null()},
      {"Max()", null()},
      {"Min()", null()},
      {"Avg(1, 2)", number(1.5)},
      {"Max(3, \"7\", 5)", number(7)},
      {"Min(3, 1, 2)", number(1)},
      {"Abs(-3)", number(3)},
      {"Ceil(1.2)", number(2)},
      {"Floor(-1.2)", number(-2)},
      {"Mod(-7, 3)", number(-1)},
      {"Mod(7, -3)", number(1)},
      {"Mod(1, 0)", error("division by zero")},
      {"Round(12.5)", number(13)},
      {"Round(-0.5)", number(-1)},
      {"Round(3.14159, 2)", number(3.14)},
      {"Round(2.5, null)", number(3)},
      {"Count(1, \"x\", null)", number(2)},
      {"Count(a, b)", number(1)},
      {"Count(a, c, d)", number(2)},
      {"Nosuch(1)", error("unknown function Nosuch")},
      {"abcdefghijklm()", error("unknown function abcdefghijklm")},
  };
  for (const Case& c : cases) check(c);
}

// Every name of the library is found, and no name one letter away from one is, unless it is
// another name of the library.
TEST(FormCalcBuiltins, EveryLibraryNameAndNoNeighbourIsFound) {
  const std::set<std::string> library = {
      "at",        "fv",         "pv",          "abs",         "apr",          "avg",          "len",      "max",
      "min",       "mod",        "npv",         "pmt",         "ref",          "str",          "sum",      "ceil",
      "date",      "eval",       "ipmt",        "left",        "ppmt",         "rate",         "term",     "time",
      "uuid",      "count",      "cterm",       "floor",       "lower",        "ltrim",        "oneof",    "parse",
      "right",     "round",      "rtrim",       "space",       "stuff",        "upper",        "choose",   "concat",
      "decode",    "encode",     "exists",      "format",      "substr",       "within",       "datefmt",  "replace",
      "timefmt",   "wordnum",    "date2num",    "hasvalue",    "num2date",     "num2time",     "time2num", "unittype",
      "unitvalue", "num2gmtime", "isodate2num", "isotime2num", "localdatefmt", "localtimefmt",
  };
  for (const std::string& name : library) {
    EXPECT_NE(find_formcalc_builtin(name), nullptr) << name;
    std::string longer = name + "s";
    std::string shorter = name.substr(0, name.size() - 1);
    std::string last = name;
    ++last.back();
    std::string first = name;
    ++first.front();
    std::string with_nul = name;
    // The length stays the same here, so a lookup that stops at a NUL or pads short names with
    // zeros could mistake this for a shorter name.
    with_nul.back() = '\0';
    for (const std::string& near : {longer, shorter, last, first, with_nul}) {
      EXPECT_EQ(find_formcalc_builtin(near) != nullptr, library.contains(near)) << name << " -> " << near;
    }
  }
  // These two lie outside the lengths the library uses, which run from 2 letters to the 12 of
  // localdatefmt: one has no letters, the other 13.
  EXPECT_EQ(find_formcalc_builtin(""), nullptr);
  EXPECT_EQ(find_formcalc_builtin("localdatefmtx"), nullptr);
}

TEST(FormCalcBuiltins, Logical) {
  // The index of Choose counts from 1 and drops its fraction, so 1.9 picks the first choice; an
  // index outside the list gives null. Exists answers 0 for an unknown name instead of failing.
  // For HasValue, blanks alone are no value but the number 0 is one. Both bounds of Within are
  // inclusive, as b, holding 5, lies within 5 to 5.
  const Case cases[] = {
      {"Choose(2, \"a\", \"b\", \"c\")", text("b")},
      {"Choose(1.9, \"a\", \"b\")", text("a")},
      {"Choose(0, \"a\")", null()},
      {"Choose(5, \"a\")", null()},
      {"Exists(nosuch)", number(0)},
      {"Exists()", number(0)},
      {"Exists(b)", number(1)},
      {"HasValue(\"   \")", number(0)},
      {"HasValue(0)", number(1)},
      {"HasValue()", number(0)},
      {"HasValue(a)", number(0)},
      {"HasValue(c)", number(1)},
      {"Oneof(2, 1, 2, 3)", number(1)},
      {"Oneof(4, 1, 2)", number(0)},
      {"Oneof(\"x\", c)", number(1)},
      {"Within(\"b\", \"a\", \"c\")", number(1)},
      {"Within(5, 1, 3)", number(0)},
      {"Within(b, 5, 5)", number(1)},
  };
  for (const Case& c : cases) check(c);
}

TEST(FormCalcBuiltins, ExistsPassesOnlyTheRunsLimits) {
  // An ordinary error in the argument, here a division by zero, is swallowed and becomes 0.
  EXPECT_EQ(run("Exists(Mod(1, 0))").last, FormCalcValue::of_number(0));
  // A megabyte of spaces costs 4096 steps, more than the run has left.
  const Outcome limited = run("Exists(Space(1048576))", kMaxFormCalcSteps - 100);
  ASSERT_FALSE(limited.last.has_value());
  EXPECT_EQ(limited.last.error(), "the script ran too long");
  // With 10,000 steps left the 4096 are affordable, so the same script completes, and the answer
  // is 0 because a plain text is not a form object.
  EXPECT_EQ(run("Exists(Space(1048576))", kMaxFormCalcSteps - 10'000).last, FormCalcValue::of_number(0));
}

TEST(FormCalcBuiltins, ArgumentsAreReadOnlyWhenNeeded) {
  // The empty body is the baseline: defining bump() calls nothing. Choose evaluates only the
  // choice it picks, so Choose(2, bump(), bump()) counts 1 and an index of 0 counts none. Within
  // and Sum evaluate every argument.
  const Case cases[] = {
      {"", number(0)},
      {"Choose(1, 5, bump())", number(0)},
      {"Choose(0, bump())", number(0)},
      {"Choose(2, bump(), bump())", number(1)},
      {"TimeFmt(bump())", number(0)},
      {"LocalTimeFmt(bump())", number(0)},
      {"Uuid(bump())", number(0)},
      {"DateFmt(1, bump())", number(0)},
      {"IsoDate2Num(\"2024-01-15\", bump())", number(0)},
      {"Num2Time(1, bump(), bump())", number(0)},
      {"Within(bump(), bump(), bump())", number(3)},
      {"Sum(bump(), bump())", number(2)},
  };
  // The string made by counted() is a temporary that lives until the end of this statement, which
  // covers the call. Keeping the Case in a variable would leave its pointer dangling.
  for (const Case& c : cases) check({counted(c.source).c_str(), c.want});
  // The error ends the run before the closing n is reached, so this case pins the message and not
  // the count.
  check({counted("Post(bump())").c_str(), error("Post: network access is not available to form scripts")});
  check({"GET()", error("GET: network access is not available to form scripts")});
  // An argument that would fail shows that none is evaluated.
  check({"POST(Mod(1, 0))", error("POST: network access is not available to form scripts")});
  check({"put(1)", error("put: network access is not available to form scripts")});
}

TEST(FormCalcBuiltins, MiscellaneousFunctions) {
  // Eval shares the scope of the script around it: it sees x, and the function it defines can be
  // called afterwards. 72pt is one inch. The names feet and millimeters both act as inches here,
  // so 1in asked for in millimeters stays 1.
  const Case cases[] = {
      {"Eval(\"1 + 2\")", number(3)},
      {"var x = 4\nEval(\"x * 2\")", number(8)},
      {"Eval(\"func twice(v) do return v * 2 endfunc\")\ntwice(21)", number(42)},
      {"Ref()", null()},
      {"UnitType(\"12.5 Points\")", text("pt")},
      {"UnitType(\"2 feet\")", text("in")},
      {"UnitValue(\"72pt\", \"in\")", number(1)},
      {"UnitValue(\"1in\", \"millimeters\")", number(1)},
      {"UnitValue(\"25.4mm\")", number(25.4)},
      {"Len(Uuid())", number(32)},
      {"Uuid() <> Uuid()", number(1)},
  };
  for (const Case& c : cases) check(c);
  // The source is paid for by its length: a step per 16 bytes, nothing below 16.
  const std::string padded = "Eval(\"1 + 2" + std::string(27, ' ') + "\")";
  const Outcome short_source = run("Eval(\"1 + 2\")");
  const Outcome long_source = run(padded);
  ASSERT_TRUE(long_source.last.has_value());
  EXPECT_EQ(long_source.steps - short_source.steps, 2u);
  const Outcome bad = run("Eval(\"1 +\")");
  ASSERT_FALSE(bad.last.has_value());
  // A source that Eval cannot parse is an error of the run and starts with its line. Had the outer
  // script failed to parse, the text would start with "parse: " instead.
  EXPECT_TRUE(bad.last.error().starts_with("line ")) << bad.last.error();
}

TEST(FormCalcBuiltins, DatesAndTimes) {
  // Day 1 is January 1, 1900. Times are milliseconds since midnight: 12:30:15 is (12 * 3600 + 30 *
  // 60 + 15) * 1000 = 45015000. A time past one day wraps, so 90000000 - 86400000 leaves one hour.
  // Text that does not fit its date pattern gives 0, whereas a number out of range gives null.
  // Date() and Time() read the clock, so they are only checked against bounds.
  const Case cases[] = {
      {"Date2Num(\"2024-01-15\")", number(45305)},
      {"Date2Num(\"Jan 15, 2024\", \"MMM D, YYYY\")", number(45305)},
      {"Date2Num(\"Foo 15, 2024\", \"MMM D, YYYY\")", number(0)},
      {"IsoDate2Num(\"20240115\")", number(45305)},
      {"Num2Date(1)", text("Jan 1, 1900")},
      {"Num2Date(45305, \"DD.MM.YYYY\")", text("15.01.2024")},
      {"Num2Date(45305, DateFmt(4))", text("EEEE, January 15, 2024")},
      {"Num2Date(1e8)", null()},
      {"DateFmt()", text("MMM D, YYYY")},
      {"DateFmt(1)", text("M/D/YY")},
      {"LocalDateFmt(3, \"de_DE\")", text("MMMM D, YYYY")},
      {"TimeFmt()", text("HH:MM:SS")},
      {"Time2Num(\"12:30:15\")", number(45'015'000)},
      {"IsoTime2Num(\"1:2\")", number(3'720'000)},
      {"Num2Time(45015000)", text("12:30:15")},
      {"Num2GMTime(90000000)", text("01:00:00")},
      {"Num2Time(-1)", null()},
      {"Date() > 45305", number(1)},
      {"var t = Time()\nt >= 0 & t < 86400000", number(1)},
  };
  for (const Case& c : cases) check(c);
}

TEST(FormCalcBuiltins, Financial) {
  // A rate of 0 needs its own path, as the annuity formulas divide by the rate: Pmt is then 1200 /
  // 12 and FV 100 * 10. NPV takes the rate first: 110 / 1.1 + 121 / 1.21 = 200. IPmt and PPmt
  // split the same payments: 10 interest and 90 principal, then 9.10 on the remaining 910 and
  // 90.90, giving 19.1 and 180.9. By period 20 that loan is paid off, so the interest is 0.
  // Argument errors use the library's spelling, even for a script that wrote rate.
  const Case cases[] = {
      {"Round(Pmt(30000, 0.085 / 12, 12 * 5), 2)", number(615.5)},
      {"Pmt(1200, 0, 12)", number(100)},
      {"Pmt(1000, 0.1, 0)", error("Pmt needs a positive number of periods")},
      {"Round(FV(100, 0.05, 10), 2)", number(1257.79)},
      {"FV(100, 0, 10)", number(1000)},
      {"Round(PV(100, 0.05, 10), 2)", number(772.17)},
      {"Round(Rate(110, 100, 1), 10)", number(0.1)},
      {"rate(0, 100, 1)", error("Rate needs positive arguments")},
      {"TERM(10, 0.1, 0)", error("Term needs positive arguments")},
      {"Round(Term(475, 0.05, 1500), 4)", number(3.0048)},
      {"Round(CTerm(0.1, 121, 100), 6)", number(2)},
      {"cterm(0, 121, 100)", error("CTerm needs positive arguments")},
      {"Round(NPV(0.1, 110, 121), 6)", number(200)},
      {"NPV(0.1)", number(0)},
      {"Round(Apr(35000, 269.50, 360), 4)", number(0.0852)},
      {"Apr(35000, -269.50, 360)", error("Apr needs positive arguments")},
      {"Round(IPmt(1000, 0.01, 100, 1, 2), 6)", number(19.1)},
      {"Round(PPmt(1000, 0.01, 100, 1, 2), 6)", number(180.9)},
      {"IPmt(1000, 0.01, 100, 20, 5)", number(0)},
  };
  for (const Case& c : cases) check(c);
  // A loan whose payment never covers the interest is walked to the cap, a step per month.
  const Outcome cheap = run("IPmt(1000, 0.01, 100, 1, 1)");
  // The interest of the first month is 1000 * 0.1 = 100 against a payment of 50, so the balance
  // grows and never ends the walk early.
  const Outcome long_walk = run("IPmt(1000, 0.1, 50, 1, 10000)");
  // The cheap run walks 1 month and this one 10,000, hence at least 9,999 more steps.
  EXPECT_GE(long_walk.steps, cheap.steps + 9'999);
}

// Results may hold up to 1,048,576 characters. Concat of 1,048,575 spaces and "x" just fits, and
// one more space fails. Replace is also held to the limit for its result: 600,000 spaces turned
// into "ab" would make 1,200,000.
TEST(FormCalcBuiltins, Texts) {
  // Lengths count characters, not bytes, so the three bytes here are 2. The literal is split
  // because B is a hexadecimal digit and would be read as part of the escape before it. Positions
  // start at 1, and ranges are clipped to the text. Str defaults to width 10 without decimals and
  // prints asterisks when the number does not fit, as with 11 digits. Decode makes a single pass,
  // so "&amp;lt;" stops at "&lt;", and malformed percent sequences stay as they are.
  const Case cases[] = {
      {"Len(\"\xC3\x80"
       "B\")",
       number(2)},
      {"At(\"abcabc\", \"c\")", number(3)},
      {"At(\"abc\", \"\")", number(0)},
      {"Left(\"abc\", -1)", text("")},
      {"Right(\"abc\", 2)", text("bc")},
      {"Substr(\"abcdef\", 0, 2)", text("ab")},
      {"Substr(\"abcdef\", 3, 100)", text("cdef")},
      {"Stuff(\"abcdef\", 2, 3, \"XYZ\")", text("aXYZef")},
      {"Stuff(\"abcdef\", 2, 3)", text("aef")},
      {"Space(3)", text("   ")},
      {"Replace(\"aaa\", \"a\", \"bb\")", text("bbbbbb")},
      {"Replace(\"aaa\", \"a\")", text("")},
      {"Str(3.14159)", text("         3")},
      {"Str(3.14159, 4, 2)", text("3.14")},
      {"Str(12345678901)", text("**********")},
      {"Format(\"9,999.99\", 1234.5)", text("1,234.50")},
      {"Format(\"$9.99\", -5)", text("-$5.00")},
      {"Format(\"MMM D, YYYY\", 45305)", text("Jan 15, 2024")},
      {"Format(\"DD/MM/YYYY\", \"2024-01-15\")", text("15/01/2024")},
      {"Format(\"DD/MM/YYYY\", \"hello\")", text("hello")},
      {"Parse(\"$9,999.99\", \"$1,234.50\")", number(1234.5)},
      {"Parse(\"9.99\", \"abc\")", null()},
      {"Parse(\"MM/DD/YYYY\", \"01/15/2024\")", text("2024-01-15")},
      {"Parse(\"MM/DD/YYYY\", \"13/15/2024\")", null()},
      {"Encode(\"a b/\xC3\xA9\")", text("a%20b%2F%C3%A9")},
      {"Encode(\"a<b\", \"HTML\")", text("a&lt;b")},
      {"Decode(\"&amp;lt;\", \"xml\")", text("&lt;")},
      {"Decode(\"%41%zz%4\")", text("A%zz%4")},
      {"WordNum(123)", text("One Hundred Twenty-Three")},
      {"WordNum(12.75, 2)", text("Twelve Dollars And 75 Cents")},
      {"WordNum(12.75, 1)", text("Twelve")},
      {"WordNum(-1)", text("")},
      {"Upper(\"stra\xC3\x9F"
       "e\")",
       text("STRASSE")},
      {"Lower(\"ABC\")", text("abc")},
      {"LTrim(\"  a \")", text("a ")},
      {"RTrim(\"  a \")", text("  a")},
      {"Concat(\"a\", 1, null, b)", text("a15")},
      {"Concat()", text("")},
      {"Concat(Space(1048576), \"x\")", error("a string is too long")},
      {"Len(Concat(Space(1048575), \"x\"))", number(1'048'576)},
      {"Replace(Space(600000), \" \", \"ab\")", error("a string is too long")},
      {"Stuff(Space(1048576), 1, 0, \"x\")", error("a string is too long")},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace quirelet::js
