/*
 * Hands the object over to the document by move, without copying it.
 */
#include "object_store.hpp"

#include <memory>

namespace quirelet::create::detail {

std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object) {
  return document.add_object(std::move(object));
}

}  // namespace quirelet::create::detail
