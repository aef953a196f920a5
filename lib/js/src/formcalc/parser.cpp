// FormCalc tokens to a syntax tree: recursive descent with a depth and an expression-size limit.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {
namespace {

// Turns FormCalc source into statement blocks and expression trees. parse_formcalc tokenizes the
// whole text first, then a FormCalcParser returns either the complete block or the first error,
// with no partial tree. Statement methods parse their bodies through parse_block, which calls
// parse_statement again; expressions descend through one method per precedence level to
// parse_primary and parse_postfix. The methods share a token position, a nesting depth and an
// operator count, so each one must leave the position just past what it consumed.
constexpr std::uint64_t kMaxParseDepth = 64;
// Counts infix operators, member steps, indexes and calls. The 1000th is accepted and the 1001st
// refused; signs and "not" are held by the depth limit instead.
constexpr std::uint64_t kMaxOperators = 1000;

// Only `text` is folded, and only for ASCII letters, so `word` must be given in lower case:
// "EndIf" matches "endif", but nothing would match "EndIf" passed as the word.
bool equals_word(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

std::string at_line(std::uint64_t line, std::string_view message) {
  return "line " + std::to_string(line) + ": " + std::string(message);
}

FormCalcExpr leaf(FormCalcExprKind kind) {
  FormCalcExpr expr;
  expr.kind = kind;
  return expr;
}

FormCalcExpr number_expr(double value) {
  FormCalcExpr expr = leaf(FormCalcExprKind::Number);
  expr.number = value;
  return expr;
}

// Takes the node by value and moves it to the heap, so callers hand over a whole subtree with
// std::move and must not read the old one afterwards.
FormCalcExprPtr boxed(FormCalcExpr expr) {
  return std::make_unique<FormCalcExpr>(std::move(expr));
}

// Recursive-descent parser for one token list. Every parse method returns an error instead of
// throwing, and callers pass it up at once, so the position after a failure has no meaning.
class FormCalcParser {
 public:
  explicit FormCalcParser(std::vector<FormCalcToken> tokens) : tokens_(std::move(tokens)) {}

  // With no terminator words, the outermost block runs until the End token.
  FormCalcResult<FormCalcBlock> parse_script() { return parse_block({}); }

 private:
  // Keeps the depth counter right on every way out.
  class DepthGuard {
   public:
    // Counts the level even when it is refused, because the destructor takes one off in either
    // case. The caller must test ok() and leave before going deeper.
    explicit DepthGuard(FormCalcParser& parser) : parser_(parser) { ok_ = ++parser_.depth_ <= kMaxParseDepth; }
    ~DepthGuard() {
      if (parser_.depth_ > 0) --parser_.depth_;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    [[nodiscard]] bool ok() const { return ok_; }

   private:
    FormCalcParser& parser_;
    bool ok_ = true;
  };

  // Shared by the three guarded methods: parse_block, parse_expression and parse_unary.
  static std::unexpected<std::string> too_deep() {
    return std::unexpected(std::string("the script is nested too deeply"));
  }

  const FormCalcToken& current() const { return peek(0); }
  // Past the last token this yields a static End token, so lookahead such as peek(2) needs no
  // bounds check. References into tokens_ stay valid across advance(), since the list isn't
  // changed while parsing.
  const FormCalcToken& peek(std::size_t ahead) const {
    static const FormCalcToken kEnd{FormCalcTokenKind::End, 0, {}, 0};
    return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : kEnd;
  }
  void advance() { ++pos_; }
  bool is_punct(std::string_view text, std::size_t ahead = 0) const {
    const FormCalcToken& token = peek(ahead);
    return token.kind == FormCalcTokenKind::Punctuator && token.text == text;
  }
  // Keywords arrive as plain identifiers, so the place in the grammar decides whether a word is a
  // keyword or a name.
  bool is_word(std::string_view word) const {
    return current().kind == FormCalcTokenKind::Identifier && equals_word(current().text, word);
  }
  bool eat_keyword(std::string_view word) {
    if (!is_word(word)) return false;
    advance();
    return true;
  }
  // On a mismatch nothing is consumed, and the message carries the line of the token found
  // instead.
  FormCalcResult<void> expect_keyword(std::string_view word) {
    if (eat_keyword(word)) return {};
    return std::unexpected(at_line(current().line, "expected " + std::string(word)));
  }
  FormCalcResult<void> expect_punct(std::string_view text) {
    if (is_punct(text)) {
      advance();
      return {};
    }
    return std::unexpected(at_line(current().line, "expected " + std::string(text)));
  }
  FormCalcResult<void> expect_close_paren() { return expect_punct(")"); }
  // Line ends matter wherever this isn't called: one after an infix operator reaches parse_primary
  // and is reported as unexpected.
  void skip_line_ends() {
    while (current().kind == FormCalcTokenKind::LineEnd) advance();
  }
  // Called once per tree node that grows a chain. Such nodes are built in loops, so the depth
  // counter doesn't see them, and this count is what bounds the height of a chain like a + b + c.
  FormCalcResult<void> count_operator() {
    if (++operators_ > kMaxOperators) return std::unexpected(at_line(current().line, "an expression is too long"));
    return {};
  }
  // Starts a fresh operator budget for each expression that belongs directly to a statement, so
  // both sides of an assignment get 1000. Nested expressions must use parse_expression instead: a
  // reset inside parentheses or arguments would wipe the count of the expression around them.
  FormCalcResult<FormCalcExpr> statement_expression() {
    operators_ = 0;
    return parse_expression();
  }

  // Stops in front of a terminator without consuming it, so the caller can tell "else" from
  // "endif" and must eat the word itself. Reaching End also returns normally; the caller's
  // expect_keyword then reports the missing word.
  FormCalcResult<FormCalcBlock> parse_block(std::initializer_list<std::string_view> terminators) {
    const DepthGuard guard(*this);
    if (!guard.ok()) return too_deep();
    FormCalcBlock block;
    while (true) {
      skip_line_ends();
      if (current().kind == FormCalcTokenKind::End) break;
      bool ends = false;
      // Terminators are tested only where a statement could start, so the same word after a dot is
      // still a member name.
      for (std::string_view word : terminators) ends = ends || is_word(word);
      if (ends) break;
      // No line end is required between statements, which lets "if a then x = 1 endif" stand on
      // one line.
      auto statement = parse_statement();
      if (!statement) return std::unexpected(std::move(statement.error()));
      block.push_back(std::move(*statement));
    }
    return block;
  }

  // Chooses by the first word. The keyword tests come before the expression parse, so a statement
  // starting with one of these words can't be read as an expression.
  FormCalcResult<FormCalcStmt> parse_statement() {
    const std::uint64_t line = current().line;
    FormCalcStmt stmt;
    if (current().kind == FormCalcTokenKind::Identifier) {
      // A copy, because the lambda is still asked about this word after advance() has moved
      // current() on.
      const std::string word = current().text;
      auto is = [&](std::string_view keyword) { return equals_word(word, keyword); };
      if (is("var")) return parse_var(line);
      if (is("if")) return parse_if();
      if (is("do")) return parse_do();
      if (is("while")) return parse_while();
      if (is("for")) return parse_for(line);
      if (is("foreach")) return parse_foreach(line);
      if (is("func")) return parse_func(line);
      if (is("return")) {
        advance();
        stmt.kind = FormCalcStmtKind::Return;
        // A bare return leaves stmt.expr null, which keeps it distinct from a return with a value.
        if (current().kind != FormCalcTokenKind::LineEnd && current().kind != FormCalcTokenKind::End) {
          auto value = statement_expression();
          if (!value) return std::unexpected(std::move(value.error()));
          stmt.expr = boxed(std::move(*value));
        }
        return stmt;
      }
      if (is("break") || is("continue") || is("exit")) {
        advance();
        stmt.kind = is("break")      ? FormCalcStmtKind::Break
                    : is("continue") ? FormCalcStmtKind::Continue
                                     : FormCalcStmtKind::Exit;
        return stmt;
      }
      if (is("throw")) {
        advance();
        auto value = statement_expression();
        if (!value) return std::unexpected(std::move(value.error()));
        stmt.kind = FormCalcStmtKind::Throw;
        stmt.expr = boxed(std::move(*value));
        return stmt;
      }
    }
    auto expr = statement_expression();
    if (!expr) return std::unexpected(std::move(expr.error()));
    // "=" isn't an infix operator, so the expression parse stops in front of it, and only here
    // does the statement turn into an assignment. An "=" deeper inside an expression is an error.
    // The target can be any expression at this stage, for instance a.b[2].
    if (is_punct("=")) {
      advance();
      auto value = statement_expression();
      if (!value) return std::unexpected(std::move(value.error()));
      stmt.kind = FormCalcStmtKind::Assign;
      stmt.expr = boxed(std::move(*expr));
      stmt.value = boxed(std::move(*value));
      return stmt;
    }
    stmt.kind = FormCalcStmtKind::Expr;
    stmt.expr = boxed(std::move(*expr));
    return stmt;
  }

  FormCalcResult<FormCalcStmt> parse_var(std::uint64_t line) {
    advance();
    if (current().kind != FormCalcTokenKind::Identifier)
      return std::unexpected(at_line(line, "expected a name after var"));
    FormCalcStmt stmt;
    stmt.kind = FormCalcStmtKind::Var;
    stmt.name = current().text;
    advance();
    // Without an initialiser stmt.expr stays null, so a reader of the tree must test it first.
    if (is_punct("=")) {
      advance();
      auto value = statement_expression();
      if (!value) return std::unexpected(std::move(value.error()));
      stmt.expr = boxed(std::move(*value));
    }
    return stmt;
  }

  // Each pass of the loop reads one condition, "then" and a body. "if a then x elseif b then y
  // else z endif" gives two branches, in source order, plus else_body.
  FormCalcResult<FormCalcStmt> parse_if() {
    advance();
    FormCalcStmt stmt;
    stmt.kind = FormCalcStmtKind::If;
    while (true) {
      auto condition = statement_expression();
      if (!condition) return std::unexpected(std::move(condition.error()));
      if (auto ok = expect_keyword("then"); !ok) return std::unexpected(std::move(ok.error()));
      auto body = parse_block({"elseif", "else", "endif"});
      if (!body) return std::unexpected(std::move(body.error()));
      stmt.branches.push_back(FormCalcBranch{std::move(*condition), std::move(*body)});
      // Eating "elseif" leaves the position at the next condition, just as the advance over "if"
      // did for the first.
      if (!eat_keyword("elseif")) break;
    }
    if (eat_keyword("else")) {
      auto body = parse_block({"endif"});
      if (!body) return std::unexpected(std::move(body.error()));
      // Allocated only when "else" is written, so null means no else part, while "else endif"
      // gives an empty block.
      stmt.else_body = std::make_unique<FormCalcBlock>(std::move(*body));
    }
    if (auto ok = expect_keyword("endif"); !ok) return std::unexpected(std::move(ok.error()));
    return stmt;
  }

  // A do block has no statement kind of its own: it becomes an If with one branch whose condition
  // is the constant 1, so its body is chosen each time.
  FormCalcResult<FormCalcStmt> parse_do() {
    advance();
    auto body = parse_block({"end"});
    if (!body) return std::unexpected(std::move(body.error()));
    if (auto ok = expect_keyword("end"); !ok) return std::unexpected(std::move(ok.error()));
    FormCalcStmt stmt;
    stmt.kind = FormCalcStmtKind::If;
    stmt.branches.push_back(FormCalcBranch{number_expr(1), std::move(*body)});
    return stmt;
  }

  FormCalcResult<FormCalcStmt> parse_while() {
    advance();
    auto condition = statement_expression();
    if (!condition) return std::unexpected(std::move(condition.error()));
    if (auto ok = expect_keyword("do"); !ok) return std::unexpected(std::move(ok.error()));
    // The body has its own closing word, so an inner loop or if consumes its own terminator before
    // this block looks for "endwhile".
    auto body = parse_block({"endwhile"});
    if (!body) return std::unexpected(std::move(body.error()));
    if (auto ok = expect_keyword("endwhile"); !ok) return std::unexpected(std::move(ok.error()));
    FormCalcStmt stmt;
    stmt.kind = FormCalcStmtKind::While;
    stmt.expr = boxed(std::move(*condition));
    stmt.body = std::move(*body);
    return stmt;
  }

  // Reads "for name = start upto|downto end [step s] do ... endfor". The start goes to stmt.expr
  // and the limit to stmt.value, the two slots an assignment uses for its target and value.
  FormCalcResult<FormCalcStmt> parse_for(std::uint64_t line) {
    advance();
    if (current().kind != FormCalcTokenKind::Identifier)
      return std::unexpected(at_line(line, "expected a variable after for"));
    FormCalcStmt stmt;
    stmt.kind = FormCalcStmtKind::For;
    stmt.name = current().text;
    advance();
    if (auto ok = expect_punct("="); !ok) return std::unexpected(std::move(ok.error()));
    auto start = statement_expression();
    if (!start) return std::unexpected(std::move(start.error()));
    // The direction comes from the keyword alone; the start, limit and step are expressions whose
    // values aren't known yet.
    if (eat_keyword("upto")) {
      stmt.upward = true;
    } else if (eat_keyword("downto")) {
      stmt.upward = false;
    } else {
      return std::unexpected(at_line(line, "expected upto or downto"));
    }
    auto end = statement_expression();
    if (!end) return std::unexpected(std::move(end.error()));
    // Without "step" the pointer stays null, and no default is filled in here.
    if (eat_keyword("step")) {
      auto step = statement_expression();
      if (!step) return std::unexpected(std::move(step.error()));
      stmt.step = boxed(std::move(*step));
    }
    if (auto ok = expect_keyword("do"); !ok) return std::unexpected(std::move(ok.error()));
    auto body = parse_block({"endfor"});
    if (!body) return std::unexpected(std::move(body.error()));
    if (auto ok = expect_keyword("endfor"); !ok) return std::unexpected(std::move(ok.error()));
    stmt.expr = boxed(std::move(*start));
    stmt.value = boxed(std::move(*end));
    stmt.body = std::move(*body);
    return stmt;
  }

  // Shares the closing word "endfor" with the counting loop. That is unambiguous because the
  // innermost open loop takes it first.
  FormCalcResult<FormCalcStmt> parse_foreach(std::uint64_t line) {
    advance();
    if (current().kind != FormCalcTokenKind::Identifier)
      return std::unexpected(at_line(line, "expected a variable after foreach"));
    FormCalcStmt stmt;
    stmt.kind = FormCalcStmtKind::Foreach;
    stmt.name = current().text;
    advance();
    if (auto ok = expect_keyword("in"); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = expect_punct("("); !ok) return std::unexpected(std::move(ok.error()));
    // An empty list "()" is accepted and leaves items empty. After a comma another item must
    // follow, so "(a, )" fails at the closing parenthesis.
    if (!is_punct(")")) {
      while (true) {
        auto item = statement_expression();
        if (!item) return std::unexpected(std::move(item.error()));
        stmt.items.push_back(std::move(*item));
        if (!is_punct(",")) break;
        advance();
      }
    }
    if (auto ok = expect_close_paren(); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = expect_keyword("do"); !ok) return std::unexpected(std::move(ok.error()));
    auto body = parse_block({"endfor"});
    if (!body) return std::unexpected(std::move(body.error()));
    if (auto ok = expect_keyword("endfor"); !ok) return std::unexpected(std::move(ok.error()));
    stmt.body = std::move(*body);
    return stmt;
  }

  FormCalcResult<FormCalcStmt> parse_func(std::uint64_t line) {
    advance();
    if (current().kind != FormCalcTokenKind::Identifier)
      return std::unexpected(at_line(line, "expected a name after func"));
    FormCalcStmt stmt;
    stmt.kind = FormCalcStmtKind::Func;
    stmt.name = current().text;
    advance();
    if (auto ok = expect_punct("("); !ok) return std::unexpected(std::move(ok.error()));
    FormCalcFunctionDef def;
    // Parameters are bare names, with no defaults; "()" gives an empty list. Their order in the
    // vector is the source order.
    if (!is_punct(")")) {
      while (true) {
        if (current().kind != FormCalcTokenKind::Identifier)
          return std::unexpected(at_line(line, "expected a parameter name"));
        def.parameters.push_back(current().text);
        advance();
        if (!is_punct(",")) break;
        advance();
      }
    }
    if (auto ok = expect_close_paren(); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = expect_keyword("do"); !ok) return std::unexpected(std::move(ok.error()));
    auto body = parse_block({"endfunc"});
    if (!body) return std::unexpected(std::move(body.error()));
    if (auto ok = expect_keyword("endfunc"); !ok) return std::unexpected(std::move(ok.error()));
    def.body = std::move(*body);
    // Built last, once the body is complete, and const from then on. Shared ownership lets a
    // holder of the pointer keep the function after the statement is gone.
    stmt.function = std::make_shared<const FormCalcFunctionDef>(std::move(def));
    return stmt;
  }

  // One infix level: `next` parses the operands; `match` gives the normalised operator or "".
  template <typename Next, typename Match>
  FormCalcResult<FormCalcExpr> parse_infix(Next next, Match match) {
    // Folds from left to right, which makes operators of one level left-associative: 8 - 3 - 2
    // becomes (8 - 3) - 2, that is 3 and not 7.
    auto left = (this->*next)();
    if (!left) return left;
    while (true) {
      const std::string op = match();
      if (op.empty()) break;
      advance();
      // Counted before the right operand is parsed, so an overlong chain stops without building
      // another node.
      if (auto ok = count_operator(); !ok) return std::unexpected(std::move(ok.error()));
      auto right = (this->*next)();
      if (!right) return right;
      // The tree so far becomes the left child of a new node, which then takes its place. Both
      // operands must be moved into the node before it overwrites *left.
      FormCalcExpr combined = leaf(FormCalcExprKind::Infix);
      combined.text = op;
      combined.left = boxed(std::move(*left));
      combined.right = boxed(std::move(*right));
      *left = std::move(combined);
    }
    return left;
  }

  // The operator the current token stands for among the given (token or word, normalised) pairs.
  std::string match_operator(std::initializer_list<std::pair<std::string_view, std::string_view>> table) const {
    // Entries need a non-empty spelling, as written[0] is read, and a non-empty normal form, as
    // parse_infix takes an empty result for "no operator". The letter test keeps identifier tokens
    // from being compared with symbol spellings.
    const FormCalcToken& token = current();
    for (const auto& [written, normal] : table) {
      if (token.kind == FormCalcTokenKind::Punctuator && token.text == written) return std::string(normal);
      if (token.kind == FormCalcTokenKind::Identifier && written[0] >= 'a' && written[0] <= 'z' &&
          equals_word(token.text, written))
        return std::string(normal);
    }
    return {};
  }

  // Entry point for a nested expression and the loosest level. The levels below bind ever tighter,
  // so 1 + 2 * 3 > 6 & x groups as ((1 + (2 * 3)) > 6) & x.
  FormCalcResult<FormCalcExpr> parse_expression() {
    const DepthGuard guard(*this);
    if (!guard.ok()) return too_deep();
    return parse_infix(&FormCalcParser::parse_and, [&] { return match_operator({{"|", "|"}, {"or", "|"}}); });
  }
  FormCalcResult<FormCalcExpr> parse_and() {
    return parse_infix(&FormCalcParser::parse_comparison, [&] { return match_operator({{"&", "&"}, {"and", "&"}}); });
  }
  // Equality and ordering share one level, so 3 > 2 > 1 groups as (3 > 2) > 1; with
  // formcalc_binary that is 1 > 1, which gives 0. Words and symbols are reduced to the symbol form
  // that formcalc_binary tests for.
  FormCalcResult<FormCalcExpr> parse_comparison() {
    return parse_infix(&FormCalcParser::parse_additive, [&] {
      return match_operator({{"==", "=="},
                             {"eq", "=="},
                             {"<>", "<>"},
                             {"ne", "<>"},
                             {"<", "<"},
                             {"lt", "<"},
                             {">", ">"},
                             {"gt", ">"},
                             {"<=", "<="},
                             {"le", "<="},
                             {">=", ">="},
                             {"ge", ">="}});
    });
  }
  FormCalcResult<FormCalcExpr> parse_additive() {
    return parse_infix(&FormCalcParser::parse_multiplicative, [&] { return match_operator({{"+", "+"}, {"-", "-"}}); });
  }
  FormCalcResult<FormCalcExpr> parse_multiplicative() {
    return parse_infix(&FormCalcParser::parse_unary, [&] { return match_operator({{"*", "*"}, {"/", "/"}}); });
  }

  // Prefix operators bind tighter than any infix one and looser than postfix steps: -a.b negates
  // the member, and "not a == b" compares "not a" with b. Each prefix recurses and takes a depth
  // level, so a long run of signs ends in the nesting error.
  FormCalcResult<FormCalcExpr> parse_unary() {
    const DepthGuard guard(*this);
    if (!guard.ok()) return too_deep();
    // A leading plus leaves no node, so +x and x give the same tree.
    if (is_punct("+")) {
      advance();
      return parse_unary();
    }
    if (is_punct("-") || is_word("not") || is_word("!")) {
      // Must be read before advance(), while the operator is still the current token.
      const bool negate = is_punct("-");
      const bool was_not_word = is_word("not");
      advance();
      if (was_not_word && is_word("!")) advance();
      auto operand = parse_unary();
      if (!operand) return operand;
      FormCalcExpr expr = leaf(negate ? FormCalcExprKind::Negate : FormCalcExprKind::Not);
      expr.left = boxed(std::move(*operand));
      return expr;
    }
    auto primary = parse_primary();
    if (!primary) return primary;
    return parse_postfix(std::move(*primary));
  }

  // Takes one operand and nothing after it; parse_unary passes the result to parse_postfix for
  // dots, indexes and calls.
  FormCalcResult<FormCalcExpr> parse_primary() {
    const FormCalcToken& token = current();
    switch (token.kind) {
      case FormCalcTokenKind::Number: {
        FormCalcExpr expr = number_expr(token.number);
        advance();
        return expr;
      }
      case FormCalcTokenKind::String: {
        FormCalcExpr expr = leaf(FormCalcExprKind::String);
        expr.text = token.text;
        advance();
        return expr;
      }
      case FormCalcTokenKind::Identifier: {
        FormCalcExpr expr = leaf(FormCalcExprKind::Identifier);
        // The constant words, in any letter case, become constants right here, so a variable with
        // such a name can't be read through an expression. After a dot they are ordinary names,
        // because parse_postfix takes the token text as it stands.
        if (equals_word(token.text, "true"))
          expr = number_expr(1);
        else if (equals_word(token.text, "false"))
          expr = number_expr(0);
        else if (equals_word(token.text, "nan"))
          expr = number_expr(std::numeric_limits<double>::quiet_NaN());
        else if (equals_word(token.text, "infinity"))
          expr = number_expr(std::numeric_limits<double>::infinity());
        else if (equals_word(token.text, "null"))
          expr = leaf(FormCalcExprKind::Null);
        else
          expr.text = token.text;
        advance();
        return expr;
      }
      case FormCalcTokenKind::Punctuator:
        if (token.text == "(") {
          // Parentheses leave no node, since the tree shape already holds the grouping. Line ends
          // are skipped just inside both parentheses only, so one between an operand and the next
          // operator makes ")" the expected token. Each pair costs two depth levels, one here and
          // one in parse_unary: as a plain top-level statement 30 nested pairs fit in the limit of
          // 64, and the 31st fails.
          advance();
          skip_line_ends();
          auto inner = parse_expression();
          if (!inner) return inner;
          skip_line_ends();
          if (auto ok = expect_close_paren(); !ok) return std::unexpected(std::move(ok.error()));
          return inner;
        }
        break;
      case FormCalcTokenKind::LineEnd:
      case FormCalcTokenKind::End: break;
    }
    return std::unexpected(at_line(token.line, "unexpected " + describe_token(token)));
  }

  // Wraps the expression once per step, so the last step is the outermost node: a.b[2](c) becomes
  // a call whose left is the index, whose left is the member b of a.
  FormCalcResult<FormCalcExpr> parse_postfix(FormCalcExpr expr) {
    while (true) {
      if (is_punct(".") || is_punct("..")) {
        const bool descendant = is_punct("..");
        advance();
        if (auto ok = count_operator(); !ok) return std::unexpected(std::move(ok.error()));
        // Any identifier will do, keywords included, so a.end is a member access.
        if (current().kind != FormCalcTokenKind::Identifier)
          return std::unexpected(
              at_line(current().line, descendant ? "expected a name after .." : "expected a name after ."));
        FormCalcExpr access = leaf(descendant ? FormCalcExprKind::Descendant : FormCalcExprKind::Member);
        access.text = current().text;
        advance();
        access.left = boxed(std::move(expr));
        expr = std::move(access);
      } else if (is_punct("[")) {
        advance();
        if (auto ok = count_operator(); !ok) return std::unexpected(std::move(ok.error()));
        FormCalcExpr index = leaf(FormCalcExprKind::Index);
        if (is_punct("*")) {
          advance();
          index.selector.kind = FormCalcSelectorKind::All;
        } else if ((is_punct("+") || is_punct("-")) && peek(1).kind == FormCalcTokenKind::Number && is_punct("]", 2) &&
                   std::isfinite(peek(1).number) && peek(1).number >= 0 && peek(1).number < 1'000'000) {
          // Taken only for a sign, a number literal and "]" in a row: [-2] is Relative with offset
          // -2, while [2], [-n] and [+1 + n] are parsed as expressions. The range check comes
          // before the cast because converting an out-of-range double to an integer is undefined.
          // The cast drops a fraction, so [+1.9] has offset 1.
          const auto magnitude = static_cast<std::int64_t>(peek(1).number);
          index.selector.kind = FormCalcSelectorKind::Relative;
          // The sign is still the current token here; the two advances then pass the sign and the
          // number, leaving "]" for the shared check below.
          index.selector.offset = is_punct("-") ? -magnitude : magnitude;
          advance();
          advance();
        } else {
          auto selector = parse_expression();
          if (!selector) return selector;
          index.selector.kind = FormCalcSelectorKind::Expr;
          index.selector.expr = boxed(std::move(*selector));
        }
        if (auto ok = expect_punct("]"); !ok) return std::unexpected(std::move(ok.error()));
        index.left = boxed(std::move(expr));
        expr = std::move(index);
      } else if (is_punct("(")) {
        // The parenthesis must follow on the same line: a line end stops the postfix loop, so "("
        // on the next line begins a new statement.
        advance();
        if (auto ok = count_operator(); !ok) return std::unexpected(std::move(ok.error()));
        FormCalcExpr call = leaf(FormCalcExprKind::Call);
        skip_line_ends();
        if (!is_punct(")")) {
          while (true) {
            // Arguments share the operator budget of the expression around the call, and each one
            // adds a depth level. As in a foreach list, a comma must be followed by another
            // argument.
            auto argument = parse_expression();
            if (!argument) return argument;
            call.arguments.push_back(std::move(*argument));
            skip_line_ends();
            if (!is_punct(",")) break;
            advance();
            skip_line_ends();
          }
        }
        if (auto ok = expect_close_paren(); !ok) return std::unexpected(std::move(ok.error()));
        // The callee can be any postfix expression, so a.b(x) holds the member access a.b in left
        // and x in arguments.
        call.left = boxed(std::move(expr));
        expr = std::move(call);
      } else {
        return expr;
      }
    }
  }

  std::vector<FormCalcToken> tokens_;
  // Only moves forward; choices are made by looking ahead with peek, never by going back.
  std::size_t pos_ = 0;
  // One counter for blocks and expressions together, so an expression inside five nested ifs has
  // that much less depth left.
  std::uint64_t depth_ = 0;
  std::uint64_t operators_ = 0;
};

}  // namespace

// The tokens are moved into the parser, which lives only for this call. A tokenizer error is
// returned before any parsing starts.
FormCalcResult<FormCalcScript> parse_formcalc(std::string_view source) {
  auto tokens = tokenize_formcalc(source);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  FormCalcParser parser(std::move(*tokens));
  auto statements = parser.parse_script();
  if (!statements) return std::unexpected(std::move(statements.error()));
  return FormCalcScript{std::move(*statements)};
}

}  // namespace quirelet::js
