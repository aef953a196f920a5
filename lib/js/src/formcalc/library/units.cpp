// Measurements with units, as unittype and unitvalue read them.
#include <string>

#include "arithmetic.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/js/script_text.hpp"

namespace quirelet::js::formcalc {
namespace {

bool is_number_character(char c) noexcept {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The part of the measurement from its first character that cannot belong to a number.
std::string_view unit_part(std::string_view measurement) noexcept {
  const std::string_view trimmed = base::trim_unicode_white_space(measurement);
  std::size_t at = 0;
  while (at < trimmed.size() && is_number_character(trimmed[at])) ++at;
  return trimmed.substr(at);
}

std::string folded_unit(std::string_view unit) {
  std::string folded(base::trim_unicode_white_space(unit));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// Only the two-letter names count here; longer ones are taken for inches.
double units_per_inch(std::string_view unit) {
  const std::string folded = folded_unit(unit);
  if (folded == "mm") return 25.4;
  if (folded == "cm") return 2.54;
  if (folded == "pt") return 72;
  if (folded == "pc") return 6;
  return 1;
}

}  // namespace

std::string_view unit_type(std::string_view measurement) {
  const std::string unit = folded_unit(unit_part(measurement));
  if (unit == "mm" || unit == "millimeter" || unit == "millimeters") return "mm";
  if (unit == "cm" || unit == "centimeter" || unit == "centimeters") return "cm";
  if (unit == "pt" || unit == "point" || unit == "points") return "pt";
  if (unit == "pc" || unit == "pica") return "pc";
  return "in";
}

double unit_value(std::string_view measurement, std::optional<std::string_view> target) {
  const double magnitude = parse_leading_number(measurement).value_or(0);
  const std::string_view source = unit_part(measurement);
  return magnitude / units_per_inch(source) * units_per_inch(target.value_or(source));
}

}  // namespace quirelet::js::formcalc
