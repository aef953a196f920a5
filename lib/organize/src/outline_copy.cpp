/*
 * Copies a chain of outline items, with their descendants, from a source document into new objects
 * of a destination document. Each item is created, given its mapped destination and linked to its
 * parent and previous sibling, and its children are copied by recursion before it is stored. One
 * budget, passed by reference, limits the items of the whole copy.
 */
#include "cos_access.hpp"
#include "quirelet/organize/combine.hpp"
#include "quirelet/organize/destinations.hpp"

namespace quirelet::organize {

using cos::CosDictionary;
using cos::CosObject;
using cos::ObjectId;

namespace {

// Children at this depth are not copied; their parent is kept as an item without children.
constexpr std::uint8_t kMaxOutlineDepth = 33;

// Dest takes precedence over A, and only a GoTo action yields a destination. An item with another
// kind of action is still copied, but without a destination.
std::optional<CosObject> item_destination(const cos::CosDocument& source, const CosDictionary& item) {
  if (const CosObject* dest = item.get("Dest")) return *dest;
  const CosObject* a = item.get("A");
  if (a == nullptr) return std::nullopt;
  const auto action = source.resolve(*a);
  const CosDictionary* dict = action->dictionary_of();
  if (dict == nullptr || dict->get_name("S") != "GoTo") return std::nullopt;
  if (const CosObject* d = dict->get("D")) return *d;
  return std::nullopt;
}

// Only the sign of the source Count is used.
bool count_is_open(const CosDictionary& item) {
  const auto count = item.get_integer("Count");
  return count && *count > 0;
}

}  // namespace

std::optional<CopiedOutline> copy_outline_items(cos::CosDocument& destination, CopyContext& context,
                                                std::optional<ObjectId> chain, ObjectId parent, std::uint8_t depth,
                                                std::uint64_t& budget) {
  if (depth >= kMaxOutlineDepth || !chain) return std::nullopt;
  const cos::CosDocument& source = context.source;
  // Covers this sibling chain only; a First that leads back to an ancestor is stopped by the depth
  // limit and the budget.
  detail::IdSet visited;
  std::vector<ObjectId> created;
  std::optional<ObjectId> cursor = chain;
  while (cursor) {
    if (detail::insert_seen(visited, *cursor) || budget == 0) break;
    --budget;
    const auto item_object = source.get_object(cursor->number);
    const CosDictionary* item = item_object->dictionary_of();
    if (item == nullptr) break;
    cursor = item->get_reference("Next");
    // Reserves the id with an empty object, because the children need it as their Parent before
    // this item is complete.
    const ObjectId copy = detail::add_object(destination, CosObject());
    CosDictionary out;
    // Stored as resolved values, since a reference would carry an object number of the source.
    for (const std::string_view key : {"Title", "C", "F"}) {
      if (const CosObject* value = item->get(key)) out.set(std::string(key), *source.resolve(*value));
    }
    if (const auto dest = item_destination(source, *item)) {
      if (auto mapped = map_destination(source, context.page_map, *dest, 0)) out.set("Dest", std::move(*mapped));
    }
    out.set("Parent", detail::ref(parent));
    if (!created.empty()) {
      out.set("Prev", detail::ref(created.back()));
      // The previous sibling is already stored, so its Next has to be patched in afterwards.
      if (auto previous = detail::fetch_dictionary(destination, created.back())) {
        previous->set("Next", detail::ref(copy));
        detail::store_object(destination, created.back(), std::move(*previous));
      }
    }
    if (const auto first = item->get_reference("First")) {
      // Depth is at most 33, so this recursion stays shallow.
      const auto children =
          copy_outline_items(destination, context, first, copy, static_cast<std::uint8_t>(depth + 1), budget);
      if (children) {
        out.set("First", detail::ref(children->first));
        out.set("Last", detail::ref(children->last));
        const auto count = static_cast<std::int64_t>(children->count);
        out.set("Count", CosObject(count_is_open(*item) ? count : -count));
      }
    }
    detail::store_object(destination, copy, std::move(out));
    created.push_back(copy);
  }
  if (created.empty()) return std::nullopt;
  return CopiedOutline{created.front(), created.back(), created.size()};
}

}  // namespace quirelet::organize
