#pragma once
#include <string>
#include <string_view>

#include "quirelet/sign/certificate.hpp"

namespace quirelet::sign::detail {

// The value of the first attribute of type `oid_text` in stored order, or null.
const std::string* first_attribute(const DistinguishedName& name, std::string_view oid_text);

}  // namespace quirelet::sign::detail
