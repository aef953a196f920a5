// Name trees (named destinations, embedded files) and the context every inspection step reads:
// the page index of each page object and the named destinations of the catalog.
#include "inspection_collect.hpp"

namespace quirelet::render {
namespace {

constexpr std::uint32_t kMaxNameTreeDepth = 32;

// Walks the tree below `node` in tree order (own /Names pairs, then each kid), calling
// `visit(resolved key, value as written)` for every complete pair.
template <typename Visit>
void walk_name_tree(const InspectionContext& context, const TolerantDictionary& node, NodeSet& visited,
                    std::uint32_t depth, Visit& visit) {
  if (depth > kMaxNameTreeDepth || !visited.insert(&node).second) return;
  const StructureSource& source = *context.source;
  if (const TolerantObject* names_entry = lookup(node, "Names")) {
    if (const auto* names = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *names_entry).value())) {
      for (std::size_t i = 0; i + 1 < names->size(); i += 2) {
        visit(resolve_or_raw(source, (*names)[i]), (*names)[i + 1]);
      }
    }
  }
  if (const TolerantObject* kids_entry = lookup(node, "Kids")) {
    if (const auto* kids = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *kids_entry).value())) {
      for (const TolerantObject& kid : *kids) {
        if (const TolerantDictionary* child = resolve_dictionary(source, kid))
          walk_name_tree(context, *child, visited, depth + 1, visit);
      }
    }
  }
}

// The raw bytes of a String or Name key.
std::optional<std::vector<std::uint8_t>> key_bytes(const TolerantObject& key) {
  if (const auto* string = std::get_if<pdf_reader::TolerantString>(&key.value())) return string->bytes;
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&key.value())) return name->bytes;
  return std::nullopt;
}

}  // namespace

void collect_name_map(const InspectionContext& context, const TolerantDictionary& node, NodeSet& visited,
                      std::uint32_t depth,
                      std::unordered_map<std::vector<std::uint8_t>, const TolerantObject*, ByteStringHash>& map) {
  auto visit = [&](const TolerantObject& key, const TolerantObject& value) {
    if (auto bytes = key_bytes(key)) map.try_emplace(std::move(*bytes), &value);  // the first value stays
  };
  walk_name_tree(context, node, visited, depth, visit);
}

NameEntries collect_name_entries(const InspectionContext& context, const TolerantDictionary& node, NodeSet& visited,
                                 std::uint32_t depth) {
  NameEntries entries;
  auto visit = [&](const TolerantObject& key, const TolerantObject& value) {
    const auto* string = std::get_if<pdf_reader::TolerantString>(&key.value());
    entries.emplace_back(string != nullptr ? decode_text_bytes(string->bytes) : std::string(), &value);
  };
  walk_name_tree(context, node, visited, depth, visit);
  return entries;
}

RawNameEntries collect_raw_name_entries(const InspectionContext& context, const TolerantDictionary& node,
                                        NodeSet& visited, std::uint32_t depth) {
  RawNameEntries entries;
  auto visit = [&](const TolerantObject& key, const TolerantObject& value) { entries.emplace_back(&key, &value); };
  walk_name_tree(context, node, visited, depth, visit);
  return entries;
}

InspectionContext build_inspection_context(const StructureSource& source) {
  InspectionContext context;
  context.source = &source;
  for (const auto& [number, id] : source.page_ids()) context.page_index[id] = std::uint64_t{number} - 1;
  const auto catalog = source.catalog();
  if (!catalog) return context;
  const TolerantObject* names_entry = lookup(**catalog, "Names");
  if (names_entry == nullptr) return context;
  const auto* names = std::get_if<TolerantDictionary>(&resolve_or_raw(source, *names_entry).value());
  if (names == nullptr) return context;
  const TolerantObject* dests_entry = lookup(*names, "Dests");
  if (dests_entry == nullptr) return context;
  const auto* dests = std::get_if<TolerantDictionary>(&resolve_or_raw(source, *dests_entry).value());
  if (dests == nullptr) return context;
  NodeSet visited;
  collect_name_map(context, *dests, visited, 0, context.named_destinations);
  return context;
}

}  // namespace quirelet::render
