/*
 * Searches a list of objects for the first dictionary whose /TransformMethod is /DocMDP and
 * returns a copy of its entries. Items are resolved through the document, and a stream counts by
 * its dictionary. The list is used up as the search proceeds.
 */
#include "quirelet/sign/docmdp.hpp"

namespace quirelet::sign {
namespace {

bool names_docmdp(const std::vector<cos::CosDictEntry>& entries) {
  for (const cos::CosDictEntry& entry : entries) {
    if (entry.key != "TransformMethod") continue;
    const cos::CosName* name = entry.value.as_name();
    // The first /TransformMethod entry decides, even when its value is not a name.
    return name != nullptr && name->bytes == "DocMDP";
  }
  return false;
}

}  // namespace

std::optional<std::vector<cos::CosDictEntry>> find_docmdp_reference(std::vector<cos::CosObject>& items,
                                                                    const cos::CosDocument& document) {
  std::size_t consumed = 0;
  std::optional<std::vector<cos::CosDictEntry>> found;
  while (consumed < items.size() && !found) {
    std::optional<std::vector<cos::CosDictEntry>> entries;
    {
      const cos::ObjectRef object = document.resolve(items[consumed]);
      if (const cos::CosDictionary* dict = object->as_dictionary()) {
        entries = dict->clone().entries();
      } else if (const cos::CosStream* stream = object->as_stream()) {
        entries = stream->dict.clone().entries();
      }
    }
    ++consumed;
    if (entries && names_docmdp(*entries)) found = std::move(entries);
  }
  // The match is removed too: [a, match, b] leaves [b], and no match leaves the list empty.
  items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(consumed));
  return found;
}

}  // namespace quirelet::sign
