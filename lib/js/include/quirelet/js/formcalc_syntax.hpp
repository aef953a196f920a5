#pragma once
// FormCalc scripts as tokens and as a syntax tree.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::js {

// Errors of the FormCalc stages are the texts a script's author reads.
template <typename T>
using FormCalcResult = std::expected<T, std::string>;

// Longest string literal, in UTF-8 bytes.
inline constexpr std::size_t kMaxFormCalcStringBytes = 1'048'576;

enum class FormCalcTokenKind : std::uint8_t {
  Number = 0,
  String = 1,
  Identifier = 2,
  Punctuator = 3,
  LineEnd = 4,
  End = 5
};

struct FormCalcToken {
  FormCalcTokenKind kind = FormCalcTokenKind::End;
  double number = 0;
  std::string text;  // String, Identifier and Punctuator
  std::uint64_t line = 0;
};

[[nodiscard]] FormCalcResult<std::vector<FormCalcToken>> tokenize_formcalc(std::string_view source);
[[nodiscard]] std::string describe_token(const FormCalcToken& token);

struct FormCalcExpr;
using FormCalcExprPtr = std::unique_ptr<FormCalcExpr>;

enum class FormCalcSelectorKind : std::uint8_t { All = 0, Expr = 1, Relative = 2 };

struct FormCalcIndexSelector {
  FormCalcSelectorKind kind = FormCalcSelectorKind::All;
  FormCalcExprPtr expr;     // Expr
  std::int64_t offset = 0;  // Relative
};

enum class FormCalcExprKind : std::uint8_t {
  Number = 0,
  String = 1,
  Null = 2,
  Identifier = 3,
  Member = 4,
  Index = 5,
  Descendant = 6,
  Call = 7,
  Negate = 8,
  Not = 9,
  Infix = 10,
};

struct FormCalcExpr {
  FormCalcExprKind kind = FormCalcExprKind::Null;
  double number = 0;
  // String: the literal; Identifier, Member, Descendant: the name; Infix: the operator text
  // ("|", "&", "==", "<>", "<", ">", "<=", ">=", "+", "-", "*", "/").
  std::string text;
  // Member, Index, Descendant: the object; Call: the callee; Negate, Not: the operand; Infix:
  // the left operand.
  FormCalcExprPtr left;
  FormCalcExprPtr right;                // Infix
  FormCalcIndexSelector selector;       // Index
  std::vector<FormCalcExpr> arguments;  // Call
};

struct FormCalcStmt;
using FormCalcBlock = std::vector<FormCalcStmt>;

struct FormCalcFunctionDef {
  std::vector<std::string> parameters;
  FormCalcBlock body;
};

struct FormCalcBranch {
  FormCalcExpr condition;
  FormCalcBlock body;
};

enum class FormCalcStmtKind : std::uint8_t {
  Var = 0,
  Assign = 1,
  Expr = 2,
  If = 3,
  While = 4,
  For = 5,
  Foreach = 6,
  Func = 7,
  Return = 8,
  Break = 9,
  Continue = 10,
  Exit = 11,
  Throw = 12,
};

struct FormCalcStmt {
  FormCalcStmtKind kind = FormCalcStmtKind::Break;
  std::string name;  // Var, For, Foreach: the variable; Func: the function
  // Var: the initial value; Assign: the target; Expr, While, Return, Throw: the expression;
  // For: the start.
  FormCalcExprPtr expr;
  FormCalcExprPtr value;                     // Assign: the value; For: the end
  FormCalcExprPtr step;                      // For
  bool upward = true;                        // For
  std::vector<FormCalcBranch> branches;      // If
  std::unique_ptr<FormCalcBlock> else_body;  // If
  FormCalcBlock body;                        // While, For, Foreach
  std::vector<FormCalcExpr> items;           // Foreach
  // Func; shared with the run's table of functions, never across threads.
  std::shared_ptr<const FormCalcFunctionDef> function;
};

struct FormCalcScript {
  FormCalcBlock statements;
};

[[nodiscard]] FormCalcResult<FormCalcScript> parse_formcalc(std::string_view source);

}  // namespace quirelet::js
