/*
 * Holds the shared steps by which edits store objects, copy dictionaries out and rewrite pages.
 * Both content setters are thin callbacks around rewrite_page, which edits a clone and stores it
 * only after the change has run, so a refused page leaves the document as it was. Dictionaries
 * from dictionary_copy are detached, and a change to one takes effect only when it is stored back.
 */
#include "object_store.hpp"

#include <limits>
#include <memory>

namespace quirelet::edit::detail {

std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object) {
  return document.add_object(std::move(object));
}

void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object) {
  document.set_object(id, std::move(object));
}

cos::CosDictionary dictionary_copy(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return {};
  // Declared outside the `if` so that the fetched object stays held while `value` points to it.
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
  // `dict` points into `copy`, so the change has to be finished before `copy` is moved into the
  // document.
  change(*dict);
  set_object(document, page, std::move(copy));
  return {};
}

std::expected<void, EditError> set_page_content(cos::CosDocument& document, cos::ObjectId page,
                                                const cos::CosDictionary& resources, cos::CosObject contents,
                                                bool write_resources) {
  return rewrite_page(document, page, [&](cos::CosDictionary& dict) {
    dict.set("Contents", std::move(contents));
    if (write_resources) dict.set("Resources", cos::CosObject(resources.clone()));
  });
}

std::expected<void, EditError> set_page_content_list(cos::CosDocument& document, cos::ObjectId page,
                                                     std::vector<cos::CosObject> contents,
                                                     std::optional<cos::CosDictionary> resources) {
  // The callback moves `contents` and `resources` out, so it can run only once; rewrite_page calls
  // it at most once, and not at all for a refused page.
  return rewrite_page(document, page, [&](cos::CosDictionary& dict) {
    dict.set("Contents", contents.size() == 1 ? std::move(contents.front()) : cos::CosObject(std::move(contents)));
    if (resources) dict.set("Resources", cos::CosObject(std::move(*resources)));
  });
}

}  // namespace quirelet::edit::detail
