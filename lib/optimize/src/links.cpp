// Links and bookmark targets that point nowhere, and Flate for streams stored without a filter.
#include <string>
#include <unordered_set>

#include "object_edit.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/optimize/passes.hpp"

namespace quirelet::optimize {
namespace {

// Drops link annotations and clears bookmarks whose internal target does not exist, and compresses
// streams that are stored raw. remove_invalid_links first gathers the existing pages and
// destination names, then tests the links on the given pages and the outline items against that
// one set. Gathering once is enough, because the edits touch Annots, Dest and A and neither add
// nor remove a page or a name. A link or bookmark without an internal destination is kept as it
// is. flate_unencoded is a separate pass that shares no state with the link cleanup.
constexpr std::size_t kMaxOutlineItems = 100'000;
constexpr std::uint64_t kMinCompressedStream = 64;

struct Destinations {
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> pages;
  // Needed beside the set because a destination may give its page as an index instead of a
  // reference.
  std::uint64_t page_count = 0;
  std::unordered_set<std::string> names;
};

// The name /Chap1 and the string (Chap1) both give Chap1, so the two forms of named destination
// are looked up in one set.
std::optional<std::string> destination_name(const cos::CosObject& value) {
  if (const auto* name = value.as_name()) return name->bytes;
  if (const auto* string = value.as_string()) return std::string(string->view());
  return std::nullopt;
}

// Where a link annotation or bookmark points: its /Dest, or the /D of a GoTo action.
std::optional<cos::CosObject> link_destination(const cos::CosDocument& document, const cos::CosDictionary& dict) {
  // Dest wins over A: when both are present, the action is not looked at.
  if (const cos::CosObject* dest = dict.get("Dest")) return resolve_owned(document, *dest);
  const cos::CosObject* action = dict.get("A");
  if (action == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*action);
  const cos::CosDictionary* action_dict = resolved->dictionary_of();
  // Other actions, such as URI, give nothing, which the callers read as no internal target and so
  // leave alone.
  if (action_dict == nullptr || action_dict->get_name("S") != "GoTo") return std::nullopt;
  const cos::CosObject* target = action_dict->get("D");
  if (target == nullptr) return std::nullopt;
  return resolve_owned(document, *target);
}

bool destination_is_valid(const cos::CosObject& destination, const Destinations& known) {
  if (const cos::CosArray* array = destination.as_array()) {
    if (array->empty()) return false;
    if (const cos::ObjectId* page = array->front().as_reference()) return known.pages.contains(*page);
    // With 4 pages, indexes 0 to 3 are valid and 4 is not; a negative index is ruled out before
    // the cast could turn it into a huge number.
    if (const std::int64_t* index = array->front().as_integer())
      return *index >= 0 && static_cast<std::uint64_t>(*index) < known.page_count;
    return false;
  }
  const auto name = destination_name(destination);
  // A value that is neither an array, a name nor a string has no name to look up and counts as
  // invalid.
  return name && known.names.contains(*name);
}

Destinations known_destinations(const cos::CosDocument& document, const PageIds& pages) {
  Destinations known;
  known.pages.insert(pages.begin(), pages.end());
  known.page_count = pages.size();
  const auto root = document.root_id();
  if (!root) return known;
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* dict = catalog->dictionary_of();
  if (dict == nullptr) return known;
  // Names can be defined in two places, the catalog's own Dests dictionary and the name tree found
  // by names_dests_root; both feed the same set.
  if (const cos::CosObject* dests = dict->get("Dests")) {
    const cos::ObjectRef resolved = document.resolve(*dests);
    if (const cos::CosDictionary* entries = resolved->dictionary_of())
      for (const auto& entry : entries->entries()) known.names.insert(entry.key);
  }
  if (const auto tree = names_dests_root(document, *dict))
    for (auto& entry : flatten_name_tree(document, *tree)) known.names.insert(std::move(entry.key));
  return known;
}

bool keeps_annotation(const cos::CosDocument& document, const cos::CosObject& element, const Destinations& known) {
  const cos::ObjectRef resolved = document.resolve(element);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr || dict->get_name("Subtype") != "Link") return true;
  const auto destination = link_destination(document, *dict);
  return !destination || destination_is_valid(*destination, known);
}

std::expected<std::uint64_t, cos::CosError> clean_page_links(cos::CosDocument& document, cos::ObjectId page,
                                                             const Destinations& known) {
  const cos::ObjectRef object = document.get_object(page.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  const cos::CosObject* annots = dict != nullptr ? dict->get("Annots") : nullptr;
  if (annots == nullptr) return 0;
  const cos::ObjectRef list = document.resolve(*annots);
  const cos::CosArray* array = list->as_array();
  if (array == nullptr) return 0;
  cos::CosArray kept;
  for (const cos::CosObject& element : *array)
    if (keeps_annotation(document, element, known)) kept.push_back(element);
  const std::uint64_t dropped = array->size() - kept.size();
  if (dropped == 0) return 0;
  // The new list is written directly into the page even when the old one was an object of its own,
  // and that object is left unchanged.
  auto stored =
      edit_dictionary(document, page, [&](cos::CosDictionary& page_dict) { page_dict.set("Annots", std::move(kept)); });
  if (!stored) return std::unexpected(stored.error());
  return dropped;
}

std::expected<std::uint64_t, cos::CosError> clean_bookmarks(cos::CosDocument& document, const Destinations& known) {
  const auto root = document.root_id();
  if (!root) return 0;
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* dict = catalog->dictionary_of();
  const cos::CosObject* outlines = dict != nullptr ? dict->get("Outlines") : nullptr;
  if (outlines == nullptr) return 0;
  const cos::ObjectRef outline_root = document.resolve(*outlines);
  const cos::CosDictionary* outline_dict = outline_root->dictionary_of();
  const auto first = outline_dict != nullptr ? outline_dict->get_reference("First") : std::nullopt;
  if (!first) return 0;
  std::uint64_t cleared = 0;
  std::vector<cos::ObjectId> stack{*first};
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited;
  while (!stack.empty()) {
    const cos::ObjectId id = stack.back();
    stack.pop_back();
    // The visited set ends loops in the First and Next links, and past 100,000 distinct items the
    // rest are popped without being read.
    if (!visited.insert(id).second || visited.size() > kMaxOutlineItems) continue;
    const cos::ObjectRef item = document.get_object(id.number);
    const cos::CosDictionary* item_dict = item->dictionary_of();
    if (item_dict == nullptr) continue;
    // Children before the next sibling.
    if (const auto next = item_dict->get_reference("Next")) stack.push_back(*next);
    // Pushed last and so popped first: an item with child B and next sibling C is followed by B,
    // then by C.
    if (const auto child = item_dict->get_reference("First")) stack.push_back(*child);
    const auto destination = link_destination(document, *item_dict);
    if (!destination || destination_is_valid(*destination, known)) continue;
    // The item stays in the outline with its title and its children; only its target goes.
    auto stored = edit_dictionary(document, id, [](cos::CosDictionary& d) {
      (void)d.remove("Dest");
      (void)d.remove("A");
    });
    if (!stored) return std::unexpected(stored.error());
    ++cleared;
  }
  return cleared;
}

// A reader needs the cross-reference stream to find other objects, and metadata left uncompressed
// can be read by tools that scan the raw file.
bool never_compressed(const cos::CosDictionary& dict) {
  const auto type = dict.get_name("Type");
  return type == "Metadata" || type == "XRef";
}

}  // namespace

// The page list must be complete and current, since a link to a page missing from it counts as
// dead.
std::expected<LinkCleanup, cos::CosError> remove_invalid_links(cos::CosDocument& document, const PageIds& pages) {
  const Destinations known = known_destinations(document, pages);
  LinkCleanup cleanup;
  for (const cos::ObjectId page : pages) {
    auto dropped = clean_page_links(document, page, known);
    if (!dropped) return std::unexpected(dropped.error());
    cleanup.links += *dropped;
  }
  auto cleared = clean_bookmarks(document, known);
  if (!cleared) return std::unexpected(cleared.error());
  cleanup.bookmarks = *cleared;
  return cleanup;
}

std::uint64_t flate_unencoded(cos::CosDocument& document) {
  std::uint64_t compressed = 0;
  for (const std::uint32_t number : document.object_numbers()) {
    const cos::ObjectRef object = document.get_object(number);
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr || stream->dict.contains("Filter") || never_compressed(stream->dict)) continue;
    const std::uint64_t stored = stored_data_length(*stream);
    if (stored < kMinCompressedStream) continue;
    cos::CosDictionary dict = stream->dict.clone();
    (void)dict.remove("Length");
    // With no Filter, the raw bytes are the data itself and can be encoded directly. The old
    // Length was dropped above because it gives the unencoded size.
    cos::CosStream flate = cos::CosStream::new_flate(std::move(dict), stream->raw());
    // Data that does not shrink stays as it was: 100 bytes that come out as 108, or as 100, are
    // not replaced.
    if (stored_data_length(flate) >= stored) continue;
    document.replace_object(number, cos::CosObject(std::move(flate)));
    ++compressed;
  }
  return compressed;
}

}  // namespace quirelet::optimize
