#pragma once
// Deleting a whole form field (its node in the field tree and every widget on every page), so a
// field one of whose widgets lay under a mark leaves neither its value nor its other widgets.
#include <expected>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/redact/redact_error.hpp"

namespace quirelet::redact::detail {

// A name no longer present is passed over.
[[nodiscard]] std::expected<void, RedactError> delete_field(cos::CosDocument& document, std::string_view full_name);

}  // namespace quirelet::redact::detail
