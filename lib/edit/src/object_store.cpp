#include "object_store.hpp"

#include <limits>
#include <memory>

namespace quirelet::edit::detail {

std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object) {
  const std::uint32_t number = document.next_number++;
  auto handle = std::make_shared<const cos::CosObject>(document.adopt_object(std::move(object)));
  document.insert_change(number, cos::ObjectChange::replaced(0, std::move(handle)));
  return number;
}

void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object) {
  auto handle = std::make_shared<const cos::CosObject>(document.adopt_object(std::move(object)));
  document.insert_change(id.number, cos::ObjectChange::replaced(id.generation, std::move(handle)));
  if (id.number != std::numeric_limits<std::uint32_t>::max() && document.next_number <= id.number)
    document.next_number = id.number + 1;
}

cos::CosDictionary dictionary_copy(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return {};
  cos::ObjectRef held;
  if (const cos::ObjectId* ref = value->as_reference()) {
    held = document.get_object(ref->number);
    value = held.get();
  }
  if (const cos::CosDictionary* dict = value->dictionary_of()) return dict->clone();
  return {};
}

std::expected<void, EditError> rewrite_page(cos::CosDocument& document, cos::ObjectId page,
                                            const std::function<void(cos::CosDictionary&)>& change) {
  cos::CosObject copy = document.get_object(page.number)->clone();
  cos::CosDictionary* dict = copy.as_dictionary();
  if (dict == nullptr) {
    if (cos::CosStream* stream = copy.as_stream()) dict = &stream->dict;
  }
  if (dict == nullptr) return std::unexpected(EditError::not_dictionary(page));
  change(*dict);
  set_object(document, page, std::move(copy));
  return {};
}

}  // namespace quirelet::edit::detail
