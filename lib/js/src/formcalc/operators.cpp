// FormCalc's arithmetic and comparison operators with their null rules.
#include <cmath>

#include "quirelet/js/formcalc.hpp"
#include "quirelet/js/script_text.hpp"

namespace quirelet::js {
namespace {

// Evaluates one binary FormCalc operator. formcalc_binary first replaces nodes by their plain
// values, then either does arithmetic on the operands' numeric readings or has compare reduce them
// to an Order, from which the comparison operator takes its 1 or 0. Unordered is the outcome for
// NaN and for a null against a non-null: it makes <> true and the other five comparisons false.
enum class Order : std::uint8_t { Less, Equal, Greater, Unordered };

Order compare_numbers(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return Order::Unordered;
  return a < b ? Order::Less : a > b ? Order::Greater : Order::Equal;
}

Order compare_texts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // byte-wise, the shorter text first
  return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
}

Order compare(const FormCalcContext& context, const FormCalcValue& left, const FormCalcValue& right) {
  const auto kind_l = left.kind;
  const auto kind_r = right.kind;
  // Two nulls are Equal, so ==, <= and >= hold between them; null against 0 is Unordered, not
  // equal.
  if (kind_l == FormCalcValueKind::Null) return kind_r == FormCalcValueKind::Null ? Order::Equal : Order::Unordered;
  if (kind_r == FormCalcValueKind::Null) return Order::Unordered;
  if (kind_l == FormCalcValueKind::Number && kind_r == FormCalcValueKind::Text) {
    // The text decides the mode: 5 against "5.0" compares as numbers and is Equal, while 5 against
    // "5 kg" compares "5" with "5 kg" as texts and is Less.
    if (is_number_text(right.text)) return compare_numbers(left.number, parse_leading_number(right.text).value_or(0));
    return compare_texts(formcalc_to_text(context, left), right.text);
  }
  if (kind_l == FormCalcValueKind::Text && kind_r == FormCalcValueKind::Text) {
    if (is_number_text(left.text) && is_number_text(right.text))
      return compare_numbers(parse_leading_number(left.text).value_or(0), parse_leading_number(right.text).value_or(0));
    return compare_texts(left.text, right.text);
  }
  if (kind_l == FormCalcValueKind::Text && kind_r == FormCalcValueKind::Number) {
    if (is_number_text(left.text)) return compare_numbers(parse_leading_number(left.text).value_or(0), right.number);
    return compare_texts(left.text, formcalc_to_text(context, right));
  }
  return compare_numbers(formcalc_to_number(context, left), formcalc_to_number(context, right));
}

}  // namespace

FormCalcResult<FormCalcValue> formcalc_binary(FormCalcContext& context, std::string_view op, FormCalcValue left,
                                              FormCalcValue right) {
  left = formcalc_resolve(context, std::move(left));
  right = formcalc_resolve(context, std::move(right));
  if (op == "+" || op == "-" || op == "*" || op == "/") {
    // Null results only when both sides are null. A single null reads as 0 below, so null + 5 is
    // 5.
    if (formcalc_is_null(context, left) && formcalc_is_null(context, right)) return FormCalcValue::null();
    const double a = formcalc_to_number(context, left);
    const double b = formcalc_to_number(context, right);
    if (op == "+") return FormCalcValue::of_number(a + b);
    if (op == "-") return FormCalcValue::of_number(a - b);
    if (op == "*") return FormCalcValue::of_number(a * b);
    // A null or non-numeric right side also reads as 0, so 5 / "abc" ends here, whereas null /
    // null has already returned null.
    if (b == 0) return std::unexpected(std::string("division by zero"));
    return FormCalcValue::of_number(a / b);
  }
  const Order order = compare(context, left, right);
  bool truth = false;
  if (op == "==")
    truth = order == Order::Equal;
  else if (op == "<>")
    truth = order != Order::Equal;
  else if (op == "<")
    truth = order == Order::Less;
  else if (op == ">")
    truth = order == Order::Greater;
  else if (op == "<=")
    truth = order == Order::Less || order == Order::Equal;
  else if (op == ">=")
    truth = order == Order::Greater || order == Order::Equal;
  return FormCalcValue::of_number(truth ? 1 : 0);
}

}  // namespace quirelet::js
