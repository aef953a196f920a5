#pragma once
// The steps of bringing an XFA form up to date while it opens, shared between their files.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/engine/opening_stages.hpp"
#include "quirelet/forms/field_model.hpp"
#include "saved_copy_reopen.hpp"

namespace quirelet::engine {

// A reopened copy becomes the open's state; the warnings shown so far stay with it.
void take_reopened_copy(FormProcessing& forms, ReopenedCopy reopened);

// The export value of the option a combo box or list value names by its export value or its
// display text (the first option that matches either), else the value itself.
[[nodiscard]] std::string choice_export_value(const std::vector<forms::FieldOption>& options, std::string_view value);

// Values another viewer filled into the form's XFA data but not into its fields are set on a
// copy, which replaces the open's state with a warning naming them.
void take_over_xfa_data(FormProcessing& forms, const cos::CosDocument& document);

}  // namespace quirelet::engine
