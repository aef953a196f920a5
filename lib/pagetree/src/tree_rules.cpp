#include "tree_rules.hpp"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>
#include <variant>

#include "resolved.hpp"

namespace quirelet::pagetree::detail {

using cos::CosDictionary;
using cos::CosDocument;
using cos::ObjectId;

bool is_intermediate(const CosDocument& doc, const CosDictionary& node) {
  if (node.get_name("Type") == "Pages") return true;
  const cos::CosObject* kids_value = node.get("Kids");
  if (kids_value == nullptr) return false;
  const Resolved kids(doc, *kids_value);
  return kids->as_array() != nullptr && !kids->as_array()->empty();
}

std::optional<ObjectId> pages_root(const CosDocument& doc) {
  const auto root = doc.root_id();
  if (!root) return std::nullopt;
  const cos::ObjectRef catalog = doc.get_object(root->number);
  const CosDictionary* catalog_dict = catalog->dictionary_of();
  if (catalog_dict == nullptr) return std::nullopt;
  return catalog_dict->get_reference("Pages");
}

std::size_t entry_limit(const CosDocument& doc) {
  constexpr std::size_t kFloor = 4096;  // a small document may still share a node or two
  constexpr std::size_t kMaxEntries = 1'000'000;
  const std::size_t objects = std::max<std::size_t>(doc.source().size(), doc.next_number());
  return std::min(kMaxEntries, std::max(kFloor, objects));
}

namespace {

// Where an object's bytes begin: its own offset, or its object stream's offset and its index
// there; a member of a stream that has no offset of its own comes after the rest.
using FilePosition = std::pair<std::uint64_t, std::uint64_t>;

std::optional<FilePosition> file_position(const CosDocument& doc, const cos::XrefEntry& entry) {
  if (const auto* in_file = std::get_if<cos::XrefInFile>(&entry)) return FilePosition{in_file->offset, 0};
  const auto* packed = std::get_if<cos::XrefCompressed>(&entry);
  if (packed == nullptr) return std::nullopt;
  const cos::XrefEntry* container = doc.xref_entry(packed->stream_number);
  const auto* stream_in_file = container != nullptr ? std::get_if<cos::XrefInFile>(container) : nullptr;
  const std::uint64_t offset =
      stream_in_file != nullptr ? stream_in_file->offset : std::numeric_limits<std::uint64_t>::max();
  return FilePosition{offset, packed->index};
}

std::uint16_t entry_generation(const cos::XrefEntry& entry) {
  const auto* in_file = std::get_if<cos::XrefInFile>(&entry);
  return in_file != nullptr ? in_file->generation : 0;
}

bool may_be_page(const CosDictionary& dict) {
  if (!dict.contains("Contents") || dict.contains("Subtype")) return false;
  const auto type = dict.get_name("Type");
  return !type || *type == "Page";
}

}  // namespace

std::vector<ObjectId> scanned_page_ids(const CosDocument& doc) {
  std::vector<std::tuple<FilePosition, std::uint32_t, std::uint16_t>> placed;
  for (const auto& [number, entry] : doc.xref()) {
    if (const auto position = file_position(doc, entry))
      placed.emplace_back(*position, number, entry_generation(entry));
  }
  std::ranges::sort(placed);
  std::vector<ObjectId> pages;
  for (const auto& [position, number, generation] : placed) {
    const cos::ObjectRef object = doc.get_object(number);
    // A stream's dictionary is no page to a reader that scans: only plain dictionaries count.
    const CosDictionary* dict = object->as_dictionary();
    if (dict != nullptr && may_be_page(*dict)) pages.push_back({number, generation});
  }
  return pages;
}

}  // namespace quirelet::pagetree::detail
