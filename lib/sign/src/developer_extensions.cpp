/*
 * Checks whether a PDF developer extensions value has the expected shape, without changing it. The
 * outer value must resolve to a dictionary, and each of its entries to one declaration or an array
 * of them. Every declaration goes through the same check, and the first one that fails makes the
 * whole value malformed.
 */
#include "developer_extensions.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace quirelet::sign {
namespace {

using cos::CosDictionary;
using cos::CosObject;

bool well_formed_declaration(const CosDictionary& dict) {
  constexpr std::array<std::string_view, 5> kKeys = {"Type", "BaseVersion", "ExtensionLevel", "URL",
                                                     "ExtensionRevision"};
  for (const cos::CosDictEntry& entry : dict.entries()) {
    // An unlisted key is enough to reject the declaration.
    if (std::ranges::find(kKeys, std::string_view(entry.key)) == kKeys.end()) return false;
  }
  // Type may be absent, but a present one must have this name.
  if (dict.contains("Type") && dict.get_name("Type") != "DeveloperExtensions") return false;
  const CosObject* level = dict.get("ExtensionLevel");
  if (!dict.get_name("BaseVersion") || level == nullptr || level->as_integer() == nullptr) return false;
  return std::ranges::all_of(std::array<std::string_view, 2>{"URL", "ExtensionRevision"}, [&](std::string_view key) {
    const CosObject* text = dict.get(key);
    // These two keys are optional; only a present value that is not a string fails.
    return text == nullptr || text->as_string() != nullptr;
  });
}

}  // namespace

// An empty dictionary passes, and so does an empty array under an entry, as there is no
// declaration to reject.
bool well_formed_extensions(const cos::CosDocument& document, const CosObject& value) {
  const cos::ObjectRef resolved = document.resolve(value);
  const CosDictionary* prefixes = resolved->as_dictionary();
  if (prefixes == nullptr) return false;
  for (const cos::CosDictEntry& entry : prefixes->entries()) {
    const cos::ObjectRef item = document.resolve(entry.value);
    if (const CosDictionary* dict = item->as_dictionary()) {
      if (!well_formed_declaration(*dict)) return false;
      continue;
    }
    const cos::CosArray* list = item->as_array();
    if (list == nullptr) return false;
    for (const CosObject& element : *list) {
      const cos::ObjectRef declaration = document.resolve(element);
      const CosDictionary* dict = declaration->as_dictionary();
      if (dict == nullptr || !well_formed_declaration(*dict)) return false;
    }
  }
  return true;
}

}  // namespace quirelet::sign
