/*
 * Turns the two kinds of measurement error into text: a plain message as it stands, an annotation
 * error by its inner description.
 */
#include "quirelet/measure/measure_error.hpp"

namespace quirelet::measure {

MeasureError MeasureError::from_cos_error(const cos::CosError& error) {
  return message(error.describe());
}

std::string MeasureError::describe() const {
  if (const auto* plain = std::get_if<Message>(&kind)) return plain->text;
  return std::get<Annot>(kind).error.describe();
}

}  // namespace quirelet::measure
