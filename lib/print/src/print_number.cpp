#include <cmath>
#include <cstdio>

#include "quirelet/print/page_form.hpp"

namespace quirelet::print {

std::string format_print_number(double value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string text(buffer);
  if (text.find('.') != std::string::npos) {
    while (text.ends_with('0')) text.pop_back();
    if (text.ends_with('.')) text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::optional<std::vector<double>> resolve_number_array(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                        std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef array_object = doc.resolve(*value);
  const cos::CosArray* array = array_object->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::CosObject& element : *array)
    if (const auto number = doc.resolve(element)->as_number()) numbers.push_back(*number);
  return numbers;
}

}  // namespace quirelet::print
