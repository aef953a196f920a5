// Reading calculator program text into an operation tree. A procedure is never an operand: it
// waits on a two-slot pending stack until an "if" or "ifelse" of the same procedure takes it.
#include <array>
#include <string_view>
#include <utility>

#include "quirelet/pdf-interpret/calculator_function.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxReader;

struct OperatorName {
  std::string_view name;
  PostScriptOpKind kind;
};

// Numbers have no entry, as the parser recognises them before it looks for a keyword. The size
// must follow the list: one entry too many does not compile, and one too few leaves a blank entry
// at the end.
constexpr std::array<OperatorName, 42> kOperators{{
    {"abs", PostScriptOpKind::Abs},
    {"add", PostScriptOpKind::Add},
    {"atan", PostScriptOpKind::Atan},
    {"ceiling", PostScriptOpKind::Ceiling},
    {"cos", PostScriptOpKind::Cos},
    {"cvi", PostScriptOpKind::Cvi},
    {"cvr", PostScriptOpKind::Cvr},
    {"div", PostScriptOpKind::Div},
    {"exp", PostScriptOpKind::Exp},
    {"floor", PostScriptOpKind::Floor},
    {"idiv", PostScriptOpKind::Idiv},
    {"ln", PostScriptOpKind::Ln},
    {"log", PostScriptOpKind::Log},
    {"mod", PostScriptOpKind::Mod},
    {"mul", PostScriptOpKind::Mul},
    {"neg", PostScriptOpKind::Neg},
    {"round", PostScriptOpKind::Round},
    {"sin", PostScriptOpKind::Sin},
    {"sqrt", PostScriptOpKind::Sqrt},
    {"sub", PostScriptOpKind::Sub},
    {"truncate", PostScriptOpKind::Truncate},
    {"and", PostScriptOpKind::And},
    {"bitshift", PostScriptOpKind::Bitshift},
    {"eq", PostScriptOpKind::Eq},
    {"false", PostScriptOpKind::False},
    {"ge", PostScriptOpKind::Ge},
    {"gt", PostScriptOpKind::Gt},
    {"le", PostScriptOpKind::Le},
    {"lt", PostScriptOpKind::Lt},
    {"ne", PostScriptOpKind::Ne},
    {"not", PostScriptOpKind::Not},
    {"or", PostScriptOpKind::Or},
    {"true", PostScriptOpKind::True},
    {"xor", PostScriptOpKind::Xor},
    {"if", PostScriptOpKind::If},
    {"ifelse", PostScriptOpKind::IfElse},
    {"copy", PostScriptOpKind::Copy},
    {"dup", PostScriptOpKind::Dup},
    {"exch", PostScriptOpKind::Exch},
    {"index", PostScriptOpKind::Index},
    {"pop", PostScriptOpKind::Pop},
    {"roll", PostScriptOpKind::Roll},
}};

std::optional<PostScriptOpKind> operator_kind(const pdf_syntax::SyntaxName& keyword) noexcept {
  for (const OperatorName& op : kOperators) {
    if (keyword == op.name) return op.kind;
  }
  return std::nullopt;
}

// Takes one unit from a budget that nested procedures share. Numbers, operators and the opening
// brace of a nested procedure cost one each; closing braces and the outermost opening brace cost
// nothing. So `{ dup 0 lt { neg } if }` costs 6.
bool take_token(std::uint32_t& tokens) noexcept {
  if (tokens == 0) return false;
  --tokens;
  return true;
}

// Procedures waiting for their "if" or "ifelse"; a third is refused.
using PendingProcedures = FixedStack<PostScriptProgram, 2>;

}  // namespace

// Parses one procedure in braces and calls itself for nested ones. On success the reader stands
// just after the closing brace. An error at any level gives no value, and the callers above pass
// that on, so no partial program is returned.
std::optional<PostScriptProgram> parse_postscript_program(SyntaxReader& reader, std::uint32_t& tokens,
                                                          std::uint32_t depth) {
  // The same limit that LaneMachine::run applies to nested branches; here it also bounds the
  // recursion of the parser.
  if (depth > kCalculatorMaxDepth) return std::nullopt;
  reader.skip_white_space_and_comments();
  if (!reader.consume("{")) return std::nullopt;

  PostScriptProgram ops;
  // Belongs to this call alone, so an `if` can take only procedures written directly in its own
  // procedure.
  PendingProcedures pending;

  for (;;) {
    reader.skip_white_space_and_comments();
    const std::optional<std::uint8_t> next = reader.peek();
    if (!next) return std::nullopt;  // unterminated procedure
    // The brace is only peeked at, because the nested call consumes it itself.
    if (*next == '{') {
      if (!take_token(tokens)) return std::nullopt;
      std::optional<PostScriptProgram> inner = parse_postscript_program(reader, tokens, depth + 1);
      if (!inner) return std::nullopt;
      if (!pending.push(std::move(*inner))) return std::nullopt;
      continue;
    }
    if (*next == '}') {
      reader.consume("}");
      return ops;
    }
    if (!take_token(tokens)) return std::nullopt;
    PostScriptOp op;
    if (std::optional<pdf_syntax::SyntaxNumber> number = reader.read_number()) {
      // The kind is left as PostScriptOp sets it by default, so that default has to be the one
      // that pushes a number.
      op.number = *number;
      ops.push_back(std::move(op));
      continue;
    }
    const std::optional<pdf_syntax::SyntaxName> keyword = reader.read_keyword();
    if (!keyword) return std::nullopt;
    const std::optional<PostScriptOpKind> kind = operator_kind(*keyword);
    if (!kind) return std::nullopt;
    op.kind = *kind;
    if (*kind == PostScriptOpKind::If || *kind == PostScriptOpKind::IfElse) {
      if (*kind == PostScriptOpKind::IfElse) {
        // The branch written last is on top, so the else branch comes off first: in `{1} {2}
        // ifelse`, {2} is the else branch and {1} the then branch.
        std::optional<PostScriptProgram> else_branch = pending.pop();
        if (!else_branch) return std::nullopt;
        op.else_branch = std::move(*else_branch);
      }
      // Shared by both operators. An `if` with no procedure before it, or an `ifelse` with only
      // one, makes the parse fail.
      std::optional<PostScriptProgram> then_branch = pending.pop();
      if (!then_branch) return std::nullopt;
      op.then_branch = std::move(*then_branch);
    }
    ops.push_back(std::move(op));
  }
}

}  // namespace quirelet::pdf_interpret
