/*
 * Edits an indirect object by changing a clone and then swapping it in under the same number, so a
 * missing dictionary is reported before the document is touched.
 */
#include "object_edit.hpp"

namespace quirelet::optimize {

std::expected<void, cos::CosError> edit_dictionary(cos::CosDocument& document, cos::ObjectId id,
                                                   const std::function<void(cos::CosDictionary&)>& edit) {
  cos::CosObject copy = document.get_object(id.number)->clone();
  cos::CosDictionary* dict = copy.as_dictionary();
  if (dict == nullptr) {
    // Cloning the whole stream keeps its data with the edited dictionary.
    if (cos::CosStream* stream = copy.as_stream()) dict = &stream->dict;
  }
  if (dict == nullptr) return std::unexpected(cos::CosError::not_dictionary(id));
  edit(*dict);
  document.replace_object(id.number, std::move(copy));
  return {};
}

}  // namespace quirelet::optimize
