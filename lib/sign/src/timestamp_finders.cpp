// Reading given object numbers for document time-stamps: a checked list for the search's
// shortcut, and a walk over every live object that never stops at an unreadable one.
#include <variant>

#include "quirelet/sign/pdf_signature_fields.hpp"
#include "quirelet/sign/timestamp_search.hpp"

namespace quirelet::sign {
namespace {

bool is_timestamp_with_range(const cos::CosDictionary& dict) {
  return is_document_timestamp(dict) && dict.contains("ByteRange");
}

// The file's index claims the number for an object, which then must not read as Null.
bool claimed_by_index(const cos::CosDocument& document, std::uint32_t number) {
  const auto entry = document.xref().find(number);
  return entry != document.xref().end() && !std::holds_alternative<cos::XrefFree>(entry->second);
}

// In the file as loaded every number must be a dictionary or absent.
bool loaded_objects_fit(const cos::CosDocument& document, std::span<const std::uint32_t> numbers) {
  cos::OriginalSnapshot original = document.original_snapshot({});
  for (const std::uint32_t number : numbers) {
    auto object = original.snapshot.get_object(number);
    if (!object) return false;
    if ((*object)->is_null()) {
      if (claimed_by_index(document, number)) return false;
      continue;
    }
    if ((*object)->as_dictionary() == nullptr) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<cos::ObjectId>> find_document_timestamps(const cos::CosDocument& document,
                                                                   std::span<const std::uint32_t> numbers) {
  if (!loaded_objects_fit(document, numbers)) return std::nullopt;
  cos::DocumentSnapshot current = document.snapshot();
  std::vector<cos::ObjectId> found;
  for (const std::uint32_t number : numbers) {
    auto object = current.get_object(number);
    if (!object) return std::nullopt;
    if ((*object)->is_null()) continue;
    const cos::CosDictionary* dict = (*object)->as_dictionary();
    if (dict == nullptr) return std::nullopt;
    if (is_timestamp_with_range(*dict)) found.push_back({number, document.generation_of(number)});
  }
  return found;
}

std::optional<cos::ObjectId> next_document_timestamp(TimestampWalk& walk) {
  while (walk.position < walk.numbers.size()) {
    const std::uint32_t number = walk.numbers[walk.position++];
    auto object = walk.snapshot.get_object(number);
    if (!object) {
      walk.complete = false;
      continue;
    }
    const cos::CosDictionary* dict = dictionary_of(**object);
    if (dict != nullptr && is_timestamp_with_range(*dict)) {
      return cos::ObjectId{number, walk.snapshot.document.generation_of(number)};
    }
  }
  return std::nullopt;
}

}  // namespace quirelet::sign
