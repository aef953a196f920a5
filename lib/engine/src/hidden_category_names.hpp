#pragma once
// Naming the categories of hidden information a request asked for, in messages that say which
// of them held nothing.
#include <string>
#include <vector>

#include "quirelet/engine/edit_payloads.hpp"

namespace quirelet::engine {

// "comments, form-fields": each category named once by its identifier, in the order asked for.
[[nodiscard]] std::string hidden_category_names(const std::vector<HiddenInfoCategory>& hidden);

}  // namespace quirelet::engine
