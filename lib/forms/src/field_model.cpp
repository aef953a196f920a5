/*
 * Fixed text for field kinds, calculation operations and the default appearance, each a literal
 * that stays valid for the whole run.
 */
#include "quirelet/forms/field_model.hpp"

namespace quirelet::forms {

std::string_view field_kind_name(FieldKind kind) noexcept {
  switch (kind) {
    case FieldKind::Text: return "Text";
    case FieldKind::CheckBox: return "CheckBox";
    case FieldKind::Radio: return "Radio";
    case FieldKind::PushButton: return "PushButton";
    case FieldKind::Combo: return "Combo";
    case FieldKind::List: return "List";
    case FieldKind::Signature: return "Signature";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Text";
}

std::string_view calc_operation_code(CalcOperation operation) noexcept {
  switch (operation) {
    case CalcOperation::Sum: return "SUM";
    case CalcOperation::Product: return "PRD";
    case CalcOperation::Average: return "AVG";
    case CalcOperation::Minimum: return "MIN";
    case CalcOperation::Maximum: return "MAX";
  }
  return "SUM";
}

// In a PDF appearance string, size 0 means automatic sizing and "0 g" is black.
std::string_view default_field_appearance() noexcept {
  return "/Helv 0 Tf 0 g";
}

}  // namespace quirelet::forms
