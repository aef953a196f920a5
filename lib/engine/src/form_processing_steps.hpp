#pragma once
// The steps of bringing an XFA form up to date while it opens, shared between their files.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/engine/opening_stages.hpp"
#include "quirelet/forms/field_model.hpp"

namespace quirelet::engine {

// The copy saved, inspected with the view password and loaded with the password as given; the
// warnings shown so far stay with the new inspection.
[[nodiscard]] std::expected<OpenState, std::string> reopen_with_notices(const cos::CosDocument& copy,
                                                                        const FormProcessing& forms);

// The export value of the option a combo box or list value names by its export value or its
// display text (the first option that matches either), else the value itself.
[[nodiscard]] std::string choice_export_value(const std::vector<forms::FieldOption>& options, std::string_view value);

// Values another viewer filled into the form's XFA data but not into its fields are set on a
// copy, which replaces the open's state with a warning naming them.
void take_over_xfa_data(FormProcessing& forms, const cos::CosDocument& document);

}  // namespace quirelet::engine
