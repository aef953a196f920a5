#pragma once
// Calculated values computed without a script engine: sums, products, averages, minima and
// maxima of named fields, and simplified field notation.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/forms/field_model.hpp"

namespace quirelet::forms {

// The value texts of the fields a name refers to.
using FieldValueLookup = std::function<std::vector<std::string>(std::string_view name)>;

struct CalcToken {
  enum class Kind : std::uint8_t { Number, Operator };
  Kind kind = Kind::Number;
  double number = 0;
  char op = 0;
  friend bool operator==(const CalcToken&, const CalcToken&) = default;
};
// The same token as the notation's tokenizer produces it.
using NotationToken = CalcToken;

// Expression and factor of the notation; the cursor is advanced past what was used.
[[nodiscard]] std::optional<double> af_eval_expression(std::span<const CalcToken> tokens, std::size_t& cursor,
                                                       unsigned depth);
[[nodiscard]] std::optional<double> af_eval_factor(std::span<const CalcToken> tokens, std::size_t& cursor,
                                                   unsigned depth);
// The numbers of the named fields in order, read one name at a time as they are asked for, so
// only the value texts of that one name are held; a text that is no number counts 0. The names
// and the lookup must outlive it.
class CalculationOperands {
 public:
  CalculationOperands(std::span<const std::string> names, const FieldValueLookup& lookup)
      : names_(names), lookup_(&lookup) {}
  // The next number, or none after the last.
  [[nodiscard]] std::optional<double> next();

 private:
  std::span<const std::string> names_;
  const FieldValueLookup* lookup_;
  std::size_t name_ = 0;
  std::vector<std::string> texts_;
  std::size_t text_ = 0;
};

[[nodiscard]] CalculationOperands calculation_operands(std::span<const std::string> names,
                                                       const FieldValueLookup& lookup);
// The new value text of a calculated field, or none when it cannot be evaluated.
[[nodiscard]] std::optional<std::string> af_simple_calculate(const FieldCalculation& calculation,
                                                             const FieldValueLookup& lookup);
// The first value of every field whose full name is `name` or starts with `name` and ".".
[[nodiscard]] std::vector<std::string> field_value_lookup(std::span<const FormField> fields, std::string_view name);

}  // namespace quirelet::forms
