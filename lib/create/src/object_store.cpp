#include "object_store.hpp"

#include <memory>

namespace quirelet::create::detail {

std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object) {
  const std::uint32_t number = document.next_number++;
  auto handle = std::make_shared<const cos::CosObject>(document.adopt_object(std::move(object)));
  document.insert_change(number, cos::ObjectChange::replaced(0, std::move(handle)));
  return number;
}

}  // namespace quirelet::create::detail
