#pragma once
// Objects of any kind stored into a new document under the next number.
#include <cstdint>

#include "quirelet/cos/document.hpp"

namespace quirelet::create::detail {

// Stores `object` under the next number, generation 0, and returns the number.
std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object);

}  // namespace quirelet::create::detail
