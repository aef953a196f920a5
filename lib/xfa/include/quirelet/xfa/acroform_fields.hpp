#pragma once
// The few AcroForm reads and writes that keeping XFA data and fields in step needs: the terminal
// fields with their values, and a value set on a field and its widgets.
#include <expected>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/field_data.hpp"

namespace quirelet::xfa {

// One state per terminal field of the interactive form, in field-tree order.
[[nodiscard]] std::vector<XfaFieldState> read_xfa_field_states(const cos::CosDocument& document);
// Sets the update's value on the terminal field of that full name (its /V and its widgets'
// /AS); false when no such field exists.
bool set_acroform_field_value(cos::CosDocument& document, const std::vector<XfaFieldState>& fields,
                              const XfaFieldUpdate& update);

}  // namespace quirelet::xfa
