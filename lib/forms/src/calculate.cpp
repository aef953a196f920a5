/*
 * Computes the value of a calculated field, either by folding the values of named fields with one
 * operation or by evaluating an arithmetic notation. For notation, the text is first split into
 * tokens with field names already replaced by their numbers, and a recursive descent parser then
 * walks those tokens through a shared cursor. Field values come in through a lookup callback, for
 * which field_value_lookup supplies the matching rule. Both routes end in plain_number_text, but
 * they treat results that are not finite differently.
 */
#include "quirelet/forms/calculate.hpp"

#include <cmath>
#include <limits>

#include "quirelet/base/utf.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::forms {

namespace {

// Limits the recursion that parentheses and unary minus cause: 64 nested levels evaluate, the 65th
// fails.
constexpr unsigned kMaxNotationDepth = 64;

bool is_operator_char(char32_t c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')';
}

bool at_operator(std::span<const CalcToken> tokens, std::size_t cursor, char op) {
  return cursor < tokens.size() && tokens[cursor].kind == CalcToken::Kind::Operator && tokens[cursor].op == op;
}

// Only the first value found counts. A missing field, or text that is not a number, is 0, so it
// does not make the notation fail.
double first_value_number(const FieldValueLookup& lookup, std::string_view name) {
  const std::vector<std::string> values = lookup(name);
  if (values.empty()) return 0;
  return parse_number_text(values.front()).value_or(0);
}

// The notation as tokens, field names looked up; none when a number run is malformed.
std::optional<std::vector<NotationToken>> tokenize_notation(std::string_view text, const FieldValueLookup& lookup) {
  std::vector<char32_t> chars;
  base::for_each_code_point(text, [&](char32_t c) { chars.push_back(c); });
  std::vector<NotationToken> tokens;
  std::size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (detail::is_unicode_white_space(c)) {
      ++i;
    } else if (is_operator_char(c)) {
      tokens.push_back({CalcToken::Kind::Operator, 0, static_cast<char>(c)});
      ++i;
    } else if ((c >= '0' && c <= '9') || c == '.') {
      // A run that starts with a digit or point is a number, so "2x" becomes the number 2 followed
      // by the field x, which the parser later rejects for want of an operator.
      std::string run;
      while (i < chars.size() && ((chars[i] >= '0' && chars[i] <= '9') || chars[i] == '.'))
        run += static_cast<char>(chars[i++]);
      const auto number = detail::read_decimal(run);
      if (!number) return std::nullopt;
      tokens.push_back({CalcToken::Kind::Number, *number, 0});
    } else {
      std::string name;
      while (i < chars.size() && !detail::is_unicode_white_space(chars[i]) && !is_operator_char(chars[i])) {
        // A backslash takes the next character literally, so "net\-total" names the field
        // net-total instead of subtracting. A backslash at the very end of the text stays part of
        // the name.
        if (chars[i] == '\\' && i + 1 < chars.size()) ++i;
        base::append_utf8(name, chars[i++]);
      }
      tokens.push_back({CalcToken::Kind::Number, first_value_number(lookup, name), 0});
    }
  }
  return tokens;
}

// Continues a term whose first factor is already in value. Folding from the left makes 8/4/2 equal
// 1, not 4.
std::optional<double> fold_products(std::span<const CalcToken> tokens, std::size_t& cursor, unsigned depth,
                                    double value) {
  while (at_operator(tokens, cursor, '*') || at_operator(tokens, cursor, '/')) {
    const bool multiply = tokens[cursor].op == '*';
    ++cursor;
    const auto factor = af_eval_factor(tokens, cursor, depth);
    if (!factor) return std::nullopt;
    value = multiply ? value * *factor : value / *factor;
  }
  return value;
}

}  // namespace

// Reads a number, a parenthesised expression or a negated factor. Minus binds tighter than the
// operators between factors, so -2*3 is (-2)*3; there is no unary plus. On success the cursor
// stands on the first token not consumed.
std::optional<double> af_eval_factor(std::span<const CalcToken> tokens, std::size_t& cursor, unsigned depth) {
  if (depth > kMaxNotationDepth || cursor >= tokens.size()) return std::nullopt;
  const CalcToken& token = tokens[cursor];
  if (token.kind == CalcToken::Kind::Number) {
    ++cursor;
    return token.number;
  }
  if (token.op == '(') {
    ++cursor;
    const auto inner = af_eval_expression(tokens, cursor, depth + 1);
    if (!inner || !at_operator(tokens, cursor, ')')) return std::nullopt;
    ++cursor;
    return inner;
  }
  if (token.op == '-') {
    ++cursor;
    const auto inner = af_eval_factor(tokens, cursor, depth + 1);
    if (!inner) return std::nullopt;
    return -*inner;
  }
  return std::nullopt;
}

// Adds and subtracts terms from left to right, each term being folded first: 2+3*4 reads 2, then
// 3, folds that to 12 and gives 14. It stops at the first token it cannot use, so the caller must
// check what follows: a closing parenthesis or the end.
std::optional<double> af_eval_expression(std::span<const CalcToken> tokens, std::size_t& cursor, unsigned depth) {
  const auto first = af_eval_factor(tokens, cursor, depth);
  if (!first) return std::nullopt;
  auto value = fold_products(tokens, cursor, depth, *first);
  if (!value) return std::nullopt;
  while (at_operator(tokens, cursor, '+') || at_operator(tokens, cursor, '-')) {
    const bool add = tokens[cursor].op == '+';
    ++cursor;
    const auto factor = af_eval_factor(tokens, cursor, depth);
    if (!factor) return std::nullopt;
    const auto term = fold_products(tokens, cursor, depth, *factor);
    if (!term) return std::nullopt;
    *value = add ? *value + *term : *value - *term;
  }
  return value;
}

// Yields the values of all names as one sequence, calling the lookup for a name only once the
// texts before it are used up. It loops because a name may give no values at all. Text that is not
// a number yields 0 and still counts as an operand.
std::optional<double> CalculationOperands::next() {
  while (text_ == texts_.size()) {
    if (name_ == names_.size()) return std::nullopt;
    texts_ = (*lookup_)(names_[name_++]);
    text_ = 0;
  }
  return parse_number_text(texts_[text_++]).value_or(0);
}

CalculationOperands calculation_operands(std::span<const std::string> names, const FieldValueLookup& lookup) {
  return CalculationOperands(names, lookup);
}

std::optional<std::string> af_simple_calculate(const FieldCalculation& calculation, const FieldValueLookup& lookup) {
  if (const auto* fields = std::get_if<FieldsCalculation>(&calculation)) {
    CalculationOperands operands = calculation_operands(fields->names, lookup);
    double result = 0;
    std::size_t count = 0;
    switch (fields->operation) {
      case CalcOperation::Sum:
      case CalcOperation::Average:
        while (const auto v = operands.next()) {
          result += *v;
          ++count;
        }
        // Without operands the division is skipped and the average stays 0. Values "4" and "x"
        // average to 2, since the unreadable one counts.
        if (fields->operation == CalcOperation::Average && count > 0) result /= static_cast<double>(count);
        break;
      case CalcOperation::Product:
        result = 1;
        while (const auto v = operands.next()) result *= *v;
        break;
      case CalcOperation::Minimum:
        // Start value that any finite operand replaces. With no operands it stays infinite and
        // becomes "0" below.
        result = std::numeric_limits<double>::infinity();
        while (const auto v = operands.next()) result = *v < result ? *v : result;
        break;
      case CalcOperation::Maximum:
        result = -std::numeric_limits<double>::infinity();
        while (const auto v = operands.next()) result = *v > result ? *v : result;
        break;
    }
    // A field calculation always gives text: an infinite or NaN result turns into "0". Notation
    // instead gives nullopt in that case.
    return std::isfinite(result) ? plain_number_text(result) : std::string("0");
  }
  if (const auto* notation = std::get_if<NotationCalculation>(&calculation)) {
    const auto tokens = tokenize_notation(notation->text, lookup);
    if (!tokens || tokens->empty()) return std::nullopt;
    std::size_t cursor = 0;
    const auto value = af_eval_expression(*tokens, cursor, 0);
    // The cursor test rejects leftover tokens, such as the second parenthesis in "(1))".
    if (!value || cursor != tokens->size() || !std::isfinite(*value)) return std::nullopt;
    return plain_number_text(*value);
  }
  return std::nullopt;
}

// A name matches the field itself and everything beneath it: "item" takes "item" and "item.price"
// but not "items", because the prefix includes the dot. Fields without a value add nothing, so
// they do not lower an average.
std::vector<std::string> field_value_lookup(std::span<const FormField> fields, std::string_view name) {
  const std::string prefix = std::string(name) + ".";
  std::vector<std::string> values;
  for (const FormField& field : fields) {
    if (field.name != name && !field.name.starts_with(prefix)) continue;
    if (!field.values.empty()) values.push_back(field.values.front());
  }
  return values;
}

}  // namespace quirelet::forms
