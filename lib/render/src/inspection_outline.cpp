// Bookmarks and the destinations they and links point at. Both walk data that may loop or nest
// without end, so chains remember the references they followed and every walk has a depth cap.
#include "inspection_collect.hpp"

namespace quirelet::render {
namespace {

// Builds the bookmark tree and turns destination objects into a page index and a view.
// read_outline_level follows /Next along one level, recurses through /First, and hands a node's
// target to decode_destination. That function unwraps names and dictionaries with /D until it
// meets an explicit array, which decode_explicit reads. Names go through decode_named, which tries
// the name tree held in the context before the catalog's /Dests. Results for names looked up at
// depth 0 are stored in the context for later lookups.
constexpr std::uint32_t kMaxOutlineDepth = 32;
constexpr std::size_t kMaxOutlineChainIndex = 100'000;
// Named destinations may point at further names; eight nested lookups are enough for real files.
constexpr std::uint32_t kMaxDestinationDepth = 9;

std::optional<std::span<const std::uint8_t>> raw_name_or_string(const TolerantObject& value) {
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&value.value())) return name->bytes;
  if (const auto* string = std::get_if<pdf_reader::TolerantString>(&value.value())) return string->bytes;
  return std::nullopt;
}

// A name found in the name tree is settled there, even if its value decodes to nothing; /Dests is
// asked only for names the tree lacks. Both paths pass depth + 1, which is what ends names that
// point at each other.
std::optional<Destination> decode_named_uncached(const InspectionContext& context, std::span<const std::uint8_t> name,
                                                 std::uint32_t depth) {
  const auto catalog = context.source->catalog();
  if (!catalog) return std::nullopt;
  if (!context.named_destinations.empty()) {
    const auto found = context.named_destinations.find(name);
    if (found != context.named_destinations.end()) return decode_destination(context, found->second.value, depth + 1);
  }
  const TolerantObject* dests_entry = lookup(**catalog, "Dests");
  if (dests_entry == nullptr) return std::nullopt;
  const TolerantDictionary* dests = resolve_dictionary(*context.source, *dests_entry);
  if (dests == nullptr) return std::nullopt;
  const auto entry = dests->get(name);
  if (!entry) return std::nullopt;
  return decode_destination(context, **entry, depth + 1);
}

// Only first lookups are remembered: deeper in a chain of names the depth cap can decide.
std::optional<Destination> decode_named(const InspectionContext& context, std::span<const std::uint8_t> name,
                                        std::uint32_t depth) {
  if (depth != 0) return decode_named_uncached(context, name, depth);
  if (const auto found = context.named_destinations.find(name); found != context.named_destinations.end()) {
    const NamedDestination& named = found->second;
    if (!named.result) named.result = decode_destination(context, named.value, depth + 1);
    return *named.result;
  }
  // Names from the tree keep their result beside their value; this second map serves the rest.
  // Failed lookups are stored too, so an unknown name shared by many links is searched for once.
  if (const auto found = context.named_results.find(name); found != context.named_results.end()) return found->second;
  auto destination = decode_named_uncached(context, name, depth);
  context.named_results.emplace(base::text_view(name), destination);
  return destination;
}

// The array must not be empty, which decode_destination checks before the call. For [page /XYZ 72
// 700 0] the fit is XYZ and the numbers are 72, 700 and 0. Each operand takes one slot, so one
// that is no number does not shift those after it, and operands past the fourth are ignored.
std::optional<Destination> decode_explicit(const InspectionContext& context, const pdf_reader::TolerantArray& array) {
  const auto page = page_index_of(context, array[0]);
  if (!page) return std::nullopt;
  if (array.size() == 1) return Destination{*page, decode_dest_view(std::nullopt, {})};
  const TolerantObject& fit_value = resolve_or_raw(*context.source, array[1]);
  std::optional<std::span<const std::uint8_t>> fit;
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&fit_value.value())) fit = name->bytes;
  std::vector<std::optional<float>> numbers;
  for (std::size_t i = 2; i < array.size() && numbers.size() < 4; ++i)
    numbers.push_back(number_value(resolve_or_raw(*context.source, array[i])));
  return Destination{*page, decode_dest_view(fit, numbers)};
}

}  // namespace

// A reference must be a page known to the context; a non-negative integer is taken as the
// zero-based index itself.
std::optional<std::uint64_t> page_index_of(const InspectionContext& context, const TolerantObject& page) {
  if (const auto* id = std::get_if<ObjectId>(&page.value())) {
    const auto found = context.page_index.find(*id);
    if (found == context.page_index.end()) return std::nullopt;
    return found->second;
  }
  if (const auto* integer = std::get_if<std::int64_t>(&page.value()); integer && *integer >= 0)
    return static_cast<std::uint64_t>(*integer);
  return std::nullopt;
}

std::optional<Destination> decode_destination(const InspectionContext& context, const TolerantObject& value,
                                              std::uint32_t depth) {
  // Names and /D wrappers both use up depth: a name at 0 whose value is a dictionary at 1 has its
  // /D array decoded at 2. Anything reached at depth 9 gives no destination.
  if (depth >= kMaxDestinationDepth) return std::nullopt;
  // Named destinations are remembered by their result, so the object is not kept.
  OnceRead read;
  // The result may live inside `read`, and the name and array used below point into it, so `read`
  // has to outlive those calls.
  const TolerantObject& resolved = read_once_or_raw(*context.source, value, read);
  if (const auto name = raw_name_or_string(resolved)) return decode_named(context, *name, depth);
  if (const auto* array = std::get_if<pdf_reader::TolerantArray>(&resolved.value())) {
    if (array->empty()) return std::nullopt;
    return decode_explicit(context, *array);
  }
  if (const auto* dictionary = std::get_if<TolerantDictionary>(&resolved.value())) {
    if (const TolerantObject* d = lookup(*dictionary, "D")) return decode_destination(context, *d, depth + 1);
  }
  return std::nullopt;
}

std::vector<OutlineItem> read_outline_level(const InspectionContext& context, const TolerantObject* first,
                                            ObjectIdSet& visited, std::uint32_t depth) {
  const StructureSource& source = *context.source;
  std::vector<OutlineItem> items;
  const TolerantObject* current = first;
  while (current != nullptr) {
    // The set is shared by all levels, so a bookmark referenced a second time anywhere in the tree
    // ends the chain there. The items gathered before it stay.
    if (const auto* id = std::get_if<ObjectId>(&current->value()); id && insert_object_id(visited, *id)) break;
    const TolerantDictionary* node = resolve_dictionary(source, *current);
    if (node == nullptr) break;

    OutlineItem item;
    if (const TolerantObject* dest = lookup(*node, "Dest")) item.destination = decode_destination(context, *dest, 0);
    // The action is consulted when /Dest is missing and also when it does not decode.
    if (!item.destination) {
      if (const TolerantObject* action_entry = lookup(*node, "A")) {
        const TolerantObject& action = resolve_or_raw(source, *action_entry);
        if (const auto* dictionary = std::get_if<TolerantDictionary>(&action.value())) {
          if (const TolerantObject* d = lookup(*dictionary, "D")) item.destination = decode_destination(context, *d, 0);
        }
      }
    }
    // At the cap the item itself is kept and only its children are left out.
    if (const TolerantObject* child = lookup(*node, "First"); child && depth < kMaxOutlineDepth)
      item.children = read_outline_level(context, child, visited, depth + 1);
    // Only a positive integer means open: 3 is open, while 0 and -3 are closed.
    if (const TolerantObject* count = lookup(*node, "Count")) {
      const auto* value = std::get_if<std::int64_t>(&count->value());
      item.open = value != nullptr && *value > 0;
    }
    item.title = read_text_entry(source, *node, "Title").value_or(std::string());
    items.push_back(std::move(item));
    // The length cap counts the items of this level alone and stops the chain at 100,001.
    if (items.size() == kMaxOutlineChainIndex + 1) break;
    current = lookup(*node, "Next");
  }
  return items;
}

}  // namespace quirelet::render
