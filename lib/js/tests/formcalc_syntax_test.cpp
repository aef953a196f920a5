// The FormCalc lexer and parser: tokens with their lines, the grammar's shapes and its error texts.
#include "quirelet/js/formcalc_syntax.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirelet::js {
namespace {

// Tokens as "kind:payload@line" joined by spaces.
std::string token_list(std::string_view source) {
  // A failure is returned as text too, so that one table can hold good and bad sources side by
  // side.
  auto tokens = tokenize_formcalc(source);
  if (!tokens) return "error: " + tokens.error();
  std::string out;
  for (const FormCalcToken& token : *tokens) {
    if (!out.empty()) out += ' ';
    switch (token.kind) {
      // describe_token gives "number 0.5"; cutting the 7 characters of "number " leaves the value
      // in the form used by the error texts.
      case FormCalcTokenKind::Number: out += "N:" + describe_token(token).substr(7); break;
      case FormCalcTokenKind::String: out += "S:" + token.text; break;
      case FormCalcTokenKind::Identifier: out += "I:" + token.text; break;
      case FormCalcTokenKind::Punctuator: out += "P:" + token.text; break;
      case FormCalcTokenKind::LineEnd: out += "EOL"; break;
      case FormCalcTokenKind::End: out += "END"; break;
    }
    out += "@" + std::to_string(token.line);
  }
  return out;
}

// A line end carries the number of the line that follows it, and one is added before the end of
// the script even for an empty source. Inside parentheses line breaks give no token. The case that
// starts with a stray ")" shows that the depth does not fall below zero: if it did, the following
// "(" would only bring it back to zero and the break between b and c would count.
TEST(FormCalcLexer, TokensAndLines) {
  struct Case {
    std::string_view source;
    std::string_view tokens;
  };
  // The number cases settle who owns a dot or an "e": one dot belongs to the number, two dots are
  // an operator, and an "e" without digits starts a name. In strings a doubled quote stands for
  // one quote and a backslash is plain text. A string over several lines takes the line on which
  // it ends. The superscript two may continue a name but not begin one.
  const Case cases[] = {
      {"a = 1\nb = 2", "I:a@1 P:=@1 N:1@1 EOL@2 I:b@2 P:=@2 N:2@2 EOL@2 END@2"},
      {"f(1,\n2)", "I:f@1 P:(@1 N:1@1 P:,@1 N:2@2 P:)@2 EOL@2 END@2"},
      {")\n(b\nc)", "P:)@1 EOL@2 P:(@2 I:b@2 I:c@3 P:)@3 EOL@3 END@3"},
      {"", "EOL@1 END@1"},
      {".5 5. 1e+5 2E-1", "N:0.5@1 N:5@1 N:100000@1 N:0.2@1 EOL@1 END@1"},
      {"3.x", "N:3@1 I:x@1 EOL@1 END@1"},
      {"1..2", "N:1@1 P:..@1 N:2@1 EOL@1 END@1"},
      {"1e", "N:1@1 I:e@1 EOL@1 END@1"},
      {"\"say \"\"hi\"\"\"", "S:say \"hi\"@1 EOL@1 END@1"},
      {"\"a\\n\"", "S:a\\n@1 EOL@1 END@1"},
      {"a ; note\nb", "I:a@1 EOL@2 I:b@2 EOL@2 END@2"},
      {"a // note", "I:a@1 EOL@1 END@1"},
      {"x\xC2\xB2", "I:x\xC2\xB2@1 EOL@1 END@1"},
      {"a != b", "I:a@1 I:!@1 P:=@1 I:b@1 EOL@1 END@1"},
      {"a || b <= c <> d", "I:a@1 P:|@1 P:|@1 I:b@1 P:<=@1 I:c@1 P:<>@1 I:d@1 EOL@1 END@1"},
      {"$form _x1 $", "I:$form@1 I:_x1@1 I:$@1 EOL@1 END@1"},
      {"\"two\nlines\" x", "S:two\nlines@2 I:x@2 EOL@2 END@2"},
      {"1e999", "N:inf@1 EOL@1 END@1"},
      {"1.2.3", "error: line 1: bad number 1.2.3"},
      {"\n#", "error: line 2: unexpected character '#'"},
      {"\xC2\xB2x", "error: line 1: unexpected character '\xC2\xB2'"},
      {"\xEF\xBB\xBF"
       "a",
       "error: line 1: unexpected character '\\u{feff}'"},
      {"a\fb", "error: line 1: unexpected character '\\u{c}'"},
      {"\"open\nstill", "error: line 2: unterminated string"},
  };
  for (const Case& c : cases) EXPECT_EQ(token_list(c.source), c.tokens) << c.source;
}

// The limit is on the content without its quotes: exactly kMaxFormCalcStringBytes passes and one
// byte more fails.
TEST(FormCalcLexer, StringLengthLimit) {
  const std::string fits = "\"" + std::string(kMaxFormCalcStringBytes, 'x') + "\"";
  ASSERT_TRUE(tokenize_formcalc(fits).has_value());
  const std::string over = "\"" + std::string(kMaxFormCalcStringBytes + 1, 'x') + "\"";
  EXPECT_EQ(tokenize_formcalc(over).error(), "line 1: a string is too long");
}

TEST(FormCalcLexer, DescribesTokens) {
  // Quotes and control characters are escaped, so a token stays on one line inside an error
  // message.
  EXPECT_EQ(describe_token({FormCalcTokenKind::String, 0, "a\"b\t", 1}), "string \"a\\\"b\\t\"");
  EXPECT_EQ(describe_token({FormCalcTokenKind::Number, 0.5, {}, 1}), "number 0.5");
  EXPECT_EQ(describe_token({FormCalcTokenKind::Number, 3, {}, 1}), "number 3");
  EXPECT_EQ(describe_token({FormCalcTokenKind::LineEnd, 0, {}, 1}), "end of line");
  EXPECT_EQ(describe_token({FormCalcTokenKind::End, 0, {}, 1}), "end of script");
}

// The tree as a compact S-expression.
std::string show(const FormCalcExpr& e);
// Declared ahead because statements print their bodies through it, while the block printer in turn
// calls the statement printer.
std::string show(const FormCalcBlock& block);

std::string show(const FormCalcExpr& e) {
  switch (e.kind) {
    case FormCalcExprKind::Number: {
      // std::to_string writes six decimals, so 7 arrives as "7.000000". Dropping zeros stops at
      // the point, which then goes too; for that reason 100 keeps its own zeros. "inf" and "nan"
      // pass through untouched.
      std::string text = std::to_string(e.number);
      while (text.ends_with('0')) text.pop_back();
      if (text.ends_with('.')) text.pop_back();
      return text;
    }
    case FormCalcExprKind::String: return "\"" + e.text + "\"";
    case FormCalcExprKind::Null: return "null";
    case FormCalcExprKind::Identifier: return e.text;
    case FormCalcExprKind::Member: return "(. " + show(*e.left) + " " + e.text + ")";
    case FormCalcExprKind::Descendant: return "(.. " + show(*e.left) + " " + e.text + ")";
    case FormCalcExprKind::Index:
      switch (e.selector.kind) {
        case FormCalcSelectorKind::All: return "([*] " + show(*e.left) + ")";
        case FormCalcSelectorKind::Expr: return "([] " + show(*e.left) + " " + show(*e.selector.expr) + ")";
        case FormCalcSelectorKind::Relative:
          return "([rel] " + show(*e.left) + " " + std::to_string(e.selector.offset) + ")";
      }
      // Reached only for a selector kind outside the three above; without it control would run on
      // into the Call case.
      return {};
    case FormCalcExprKind::Call: {
      std::string out = "(call " + show(*e.left);
      for (const FormCalcExpr& a : e.arguments) out += " " + show(a);
      return out + ")";
    }
    case FormCalcExprKind::Negate: return "(neg " + show(*e.left) + ")";
    case FormCalcExprKind::Not: return "(not " + show(*e.left) + ")";
    // The operator comes from the node and not from the source, so the table shows one spelling
    // for both forms: "and" prints as "&" and "eq" as "==".
    case FormCalcExprKind::Infix: return "(" + e.text + " " + show(*e.left) + " " + show(*e.right) + ")";
  }
  return {};
}

std::string show(const FormCalcStmt& s) {
  switch (s.kind) {
    case FormCalcStmtKind::Var: return "{var " + s.name + (s.expr ? " " + show(*s.expr) : "") + "}";
    case FormCalcStmtKind::Assign: return "{= " + show(*s.expr) + " " + show(*s.value) + "}";
    case FormCalcStmtKind::Expr: return show(*s.expr);
    case FormCalcStmtKind::If: {
      std::string out = "{if";
      // Each elseif is one more branch in the same list, printed as condition and body, so a chain
      // does not nest.
      for (const FormCalcBranch& b : s.branches) out += " " + show(b.condition) + " " + show(b.body);
      if (s.else_body) out += " else " + show(*s.else_body);
      return out + "}";
    }
    case FormCalcStmtKind::While: return "{while " + show(*s.expr) + " " + show(s.body) + "}";
    case FormCalcStmtKind::For:
      // For a loop, expr holds the start and value the end; step is null when the script gives
      // none.
      return "{for " + s.name + " " + show(*s.expr) + (s.upward ? " upto " : " downto ") + show(*s.value) +
             (s.step ? " step " + show(*s.step) : "") + " " + show(s.body) + "}";
    case FormCalcStmtKind::Foreach: {
      std::string out = "{foreach " + s.name + " (";
      // The text ends with "(" only before the first item, so this test puts blanks between items
      // and none in front.
      for (const FormCalcExpr& item : s.items) out += (out.ends_with('(') ? "" : " ") + show(item);
      return out + ") " + show(s.body) + "}";
    }
    case FormCalcStmtKind::Func: {
      std::string out = "{func " + s.name + " (";
      for (const std::string& p : s.function->parameters) out += (out.ends_with('(') ? "" : " ") + p;
      return out + ") " + show(s.function->body) + "}";
    }
    case FormCalcStmtKind::Return: return s.expr ? "{return " + show(*s.expr) + "}" : "{return}";
    case FormCalcStmtKind::Break: return "{break}";
    case FormCalcStmtKind::Continue: return "{continue}";
    case FormCalcStmtKind::Exit: return "{exit}";
    case FormCalcStmtKind::Throw: return "{throw " + show(*s.expr) + "}";
  }
  return {};
}

std::string show(const FormCalcBlock& block) {
  std::string out = "[";
  // Size 1 means that only the bracket has been written, so the first statement gets no blank
  // before it.
  for (const FormCalcStmt& s : block) out += (out.size() > 1 ? " " : "") + show(s);
  return out + "]";
}

// Like token_list, this turns a failure into text, so the grammar table covers trees and messages
// alike.
std::string parsed(std::string_view source) {
  auto script = parse_formcalc(source);
  if (!script) return "error: " + script.error();
  return show(script->statements);
}

TEST(FormCalcParser, Grammar) {
  struct Case {
    std::string_view source;
    std::string_view tree;
  };
  // The trees fix the binding order, from loosest: or, and, equality, comparison, sum, product,
  // sign. "not" binds tighter than "==", so "not a == b" negates a alone. Equal operators group to
  // the left. A unary plus leaves no node, TRUE and FALSE become 1 and 0, and a do block becomes
  // an if whose condition is 1.
  const Case cases[] = {
      {"1 + 2 * 3 == 7 and x", "[(& (== (+ 1 (* 2 3)) 7) x)]"},
      {"a - b - c", "[(- (- a b) c)]"},
      {"a < b == c", "[(== (< a b) c)]"},
      {"a or b & c", "[(| a (& b c))]"},
      {"a eq b ne c lt d gt e le f ge g", "[(>= (<= (> (< (<> (== a b) c) d) e) f) g)]"},
      {"not a == b", "[(== (not a) b)]"},
      {"-2 * 3", "[(* (neg 2) 3)]"},
      {"+x", "[x]"},
      {"not !x", "[(not x)]"},
      {"! !x", "[(not (not x))]"},
      {"(a + b) * c", "[(* (+ a b) c)]"},
      {"TRUE FALSE Null NaN Infinity", "[1 0 null nan inf]"},
      {"a = 1 b = 2", "[{= a 1} {= b 2}]"},
      {"if a then b endif", "[{if a [b]}]"},
      {"IF x THEN y ELSE z ENDIF", "[{if x [y] else [z]}]"},
      {"if a then b elseif c then d else e endif", "[{if a [b] c [d] else [e]}]"},
      {"do x = 1 end", "[{if 1 [{= x 1}]}]"},
      {"while i < 3 do i = i + 1 endwhile", "[{while (< i 3) [{= i (+ i 1)}]}]"},
      {"for i = 1 upto 3 step 1 do s = s + i endfor", "[{for i 1 upto 3 step 1 [{= s (+ s i)}]}]"},
      {"for i = 3 downto 1 do endfor", "[{for i 3 downto 1 []}]"},
      {"foreach v in () do endfor", "[{foreach v () []}]"},
      {"foreach v in (a, b) do x endfor", "[{foreach v (a b) [x]}]"},
      {"func f(a, b) do return a + b endfunc", "[{func f (a b) [{return (+ a b)}]}]"},
      {"return\nx", "[{return} x]"},
      {"var x = 5 var y", "[{var x 5} {var y}]"},
      {"break continue exit throw \"x\"", "[{break} {continue} {exit} {throw \"x\"}]"},
      {"a.b[*].c", "[(. ([*] (. a b)) c)]"},
      {"a..b", "[(.. a b)]"},
      {"a[-1] a[+2.7] a[1+1] a[-x] a[1] a[-1000000]",
       "[([rel] a -1) ([rel] a 2) ([] a (+ 1 1)) ([] a (neg x)) ([] a 1) ([] a (neg 1000000))]"},
      {"$form.x.rawValue", "[(. (. $form x) rawValue)]"},
      {"f(1,\n2)", "[(call f 1 2)]"},
      {"a.b(1)", "[(call (. a b) 1)]"},
      {"f(1)(2)", "[(call (call f 1) 2)]"},
      {"step = 2", "[{= step 2}]"},
      {"endif", "[endif]"},
      {"a = b = c", "error: line 1: unexpected ="},
      {"for i = 3 to 1 do endfor", "error: line 1: expected upto or downto"},
      {"func f() do return endfunc", "error: line 1: expected endfunc"},
      {"x = 1 +\n", "error: line 2: unexpected end of line"},
      {"x = 1 +", "error: line 1: unexpected end of line"},
      {"if x then y\n", "error: line 2: expected endif"},
      {"a.\nb", "error: line 2: expected a name after ."},
      {"a..1", "error: line 1: expected a name after .."},
      {"var 5", "error: line 1: expected a name after var"},
      {"for 5 = 1 upto 2 do endfor", "error: line 1: expected a variable after for"},
      {"foreach 5 in () do endfor", "error: line 1: expected a variable after foreach"},
      {"func 5() do endfunc", "error: line 1: expected a name after func"},
      {"func f(a,) do endfunc", "error: line 1: expected a parameter name"},
      {"while x endwhile", "error: line 1: expected do"},
      {"f(1", "error: line 1: expected )"},
      {"a[1", "error: line 1: expected ]"},
      {"foreach v x", "error: line 1: expected in"},
      {"1.2.3", "error: line 1: bad number 1.2.3"},
  };
  // The source is added to the message because the expected tree alone does not tell which
  // spelling failed.
  for (const Case& c : cases) EXPECT_EQ(parsed(c.source), c.tree) << c.source;
}

// In an index, a sign directly before a number makes the position relative, with the fraction cut
// off, so +2.7 becomes 2; an unsigned number or any other expression is absolute. This test turns
// to the bounds that keep recursion and expression size in check.
TEST(FormCalcParser, DepthAndSizeLimits) {
  // Repeats the opening and closing texts n times around a single x; an empty closing text gives a
  // chain of prefix operators.
  auto nested = [](int n, std::string_view open, std::string_view close) {
    std::string text;
    for (int i = 0; i < n; ++i) text += open;
    text += "x";
    for (int i = 0; i < n; ++i) text += close;
    return text;
  };
  // The figures agree with a parenthesis costing two levels and a minus one: 30 pairs make 60 and
  // pass, 31 make 62 and fail, just as 61 signs pass and 62 fail. A change to how the parser
  // recurses moves these numbers.
  EXPECT_TRUE(parse_formcalc(nested(30, "(", ")")).has_value());
  EXPECT_EQ(parse_formcalc(nested(31, "(", ")")).error(), "the script is nested too deeply");
  EXPECT_TRUE(parse_formcalc(nested(61, "-", "")).has_value());
  EXPECT_EQ(parse_formcalc(nested(62, "-", "")).error(), "the script is nested too deeply");
  // A thousand additions pass and one more fails. The nesting limit does not stop this chain,
  // although its tree leans far deeper to the left than 61 levels, so it needs a bound of its own,
  // which reports a line.
  std::string sum = "1";
  for (int i = 0; i < 1000; ++i) sum += " + 1";
  EXPECT_TRUE(parse_formcalc(sum).has_value());
  EXPECT_EQ(parse_formcalc(sum + " + 1").error(), "line 1: an expression is too long");
  // The counter starts again for every statement.
  EXPECT_TRUE(parse_formcalc(sum + "\n" + sum).has_value());
}

}  // namespace
}  // namespace quirelet::js
