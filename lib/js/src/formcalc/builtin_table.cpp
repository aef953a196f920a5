// The names of the built-in function library and the entries that run them.
#include <array>
#include <string_view>
#include <utility>

#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {
namespace {

struct BuiltinRow {
  std::string_view name;  // lower case
  FormCalcBuiltin run;
};

// Kept sorted by name.
constexpr std::array<BuiltinRow, 0> kBuiltins{};

}  // namespace

FormCalcBuiltin find_formcalc_builtin(std::string_view lower_name) noexcept {
  for (const BuiltinRow& row : kBuiltins)
    if (row.name == lower_name) return row.run;
  return nullptr;
}

}  // namespace quirelet::js
