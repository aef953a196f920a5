// Name trees (named destinations, embedded files) and the context every inspection step reads:
// the page index of each page object and the named destinations of the catalog.
#include "inspection_collect.hpp"

namespace quirelet::render {
namespace {

constexpr std::uint32_t kMaxNameTreeDepth = 32;

// How a walk reads its nodes. Kept nodes stay converted and are told apart by address, so what
// a visit is given may be held on to.
struct KeptNodes {
  NodeSet& visited;
  struct Held {};
  static const TolerantObject& open(const StructureSource& source, const TolerantObject& value, Held&) {
    return resolve_or_raw(source, value);
  }
  static std::pair<const TolerantDictionary*, std::optional<ObjectId>> enter(const StructureSource& source,
                                                                             const TolerantObject& kid, Held&) {
    return {resolve_dictionary(source, kid), std::nullopt};
  }
  bool first_visit(const TolerantDictionary& node, std::optional<ObjectId>) { return visited.insert(&node).second; }
};

// Nodes read once are gone after their walk and their addresses may come back, so they are told
// apart by the object they were read from; a direct node cannot be reached twice. What a visit is
// given lives only for the visit. A named-destination tree of a long manual is megabytes of
// converted nodes that nothing reads again.
struct OnceNodes {
  ObjectIdSet visited;
  using Held = OnceRead;
  static const TolerantObject& open(const StructureSource& source, const TolerantObject& value, Held& held) {
    return read_once_or_raw(source, value, held);
  }
  static std::pair<const TolerantDictionary*, std::optional<ObjectId>> enter(const StructureSource& source,
                                                                             const TolerantObject& kid, Held& held) {
    const auto* id = std::get_if<ObjectId>(&kid.value());
    if (id == nullptr) return {dictionary_of(kid), std::nullopt};
    auto once = source.read_once(*id);
    if (!once) return {nullptr, std::nullopt};
    if (std::get_if<ObjectId>(&once->object->value()) == nullptr) {
      held = std::move(*once);
      return {dictionary_of(*held.object), *id};
    }
    // A reference to a reference: the chain is followed as everywhere else.
    const auto resolved = source.resolve(kid);
    if (!resolved) return {nullptr, std::nullopt};
    return {dictionary_of(*resolved->object), resolved->id};
  }
  bool first_visit(const TolerantDictionary&, std::optional<ObjectId> id) {
    return !id || !insert_object_id(visited, *id);
  }
};

// Walks the tree below `node` in tree order (own /Names pairs, then each kid), calling
// `visit(resolved key, value as written)` for every complete pair.
template <typename Nodes, typename Visit>
void walk_name_tree(const InspectionContext& context, const TolerantDictionary& node, std::optional<ObjectId> id,
                    Nodes& nodes, std::uint32_t depth, Visit& visit) {
  if (depth > kMaxNameTreeDepth || !nodes.first_visit(node, id)) return;
  const StructureSource& source = *context.source;
  if (const TolerantObject* names_entry = lookup(node, "Names")) {
    typename Nodes::Held held;
    if (const auto* names = std::get_if<pdf_reader::TolerantArray>(&Nodes::open(source, *names_entry, held).value())) {
      for (std::size_t i = 0; i + 1 < names->size(); i += 2) {
        visit(resolve_or_raw(source, (*names)[i]), (*names)[i + 1]);
      }
    }
  }
  if (const TolerantObject* kids_entry = lookup(node, "Kids")) {
    typename Nodes::Held held;
    if (const auto* kids = std::get_if<pdf_reader::TolerantArray>(&Nodes::open(source, *kids_entry, held).value())) {
      for (const TolerantObject& kid : *kids) {
        typename Nodes::Held kid_held;
        const auto [child, child_id] = Nodes::enter(source, kid, kid_held);
        if (child != nullptr) walk_name_tree(context, *child, child_id, nodes, depth + 1, visit);
      }
    }
  }
}

template <typename Visit>
void walk_kept_name_tree(const InspectionContext& context, const TolerantDictionary& node, NodeSet& visited,
                         std::uint32_t depth, Visit& visit) {
  KeptNodes nodes{visited};
  walk_name_tree(context, node, std::nullopt, nodes, depth, visit);
}

// The raw bytes of a String or Name key.
std::optional<std::string_view> key_bytes(const TolerantObject& key) {
  if (const auto* string = std::get_if<pdf_reader::TolerantString>(&key.value())) return base::text_view(string->bytes);
  if (const auto* name = std::get_if<pdf_reader::TolerantName>(&key.value())) return base::text_view(name->bytes);
  return std::nullopt;
}

}  // namespace

void collect_name_map(const InspectionContext& context, const TolerantDictionary& node, std::optional<ObjectId> id,
                      NameMap& map) {
  auto visit = [&](const TolerantObject& key, const TolerantObject& value) {
    if (const auto bytes = key_bytes(key))  // the first value stays
      map.try_emplace(std::string(*bytes), NamedDestination{value.clone(), std::nullopt});
  };
  OnceNodes nodes;
  walk_name_tree(context, node, id, nodes, 0, visit);
}

NameEntries collect_name_entries(const InspectionContext& context, const TolerantDictionary& node, NodeSet& visited,
                                 std::uint32_t depth) {
  NameEntries entries;
  auto visit = [&](const TolerantObject& key, const TolerantObject& value) {
    const auto* string = std::get_if<pdf_reader::TolerantString>(&key.value());
    entries.emplace_back(string != nullptr ? decode_text_bytes(string->bytes) : std::string(), &value);
  };
  walk_kept_name_tree(context, node, visited, depth, visit);
  return entries;
}

RawNameEntries collect_raw_name_entries(const InspectionContext& context, const TolerantDictionary& node,
                                        NodeSet& visited, std::uint32_t depth) {
  RawNameEntries entries;
  auto visit = [&](const TolerantObject& key, const TolerantObject& value) { entries.emplace_back(&key, &value); };
  walk_kept_name_tree(context, node, visited, depth, visit);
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
  const TolerantDictionary* names = resolve_dictionary(source, *names_entry);
  if (names == nullptr) return context;
  const TolerantObject* dests_entry = lookup(*names, "Dests");
  if (dests_entry == nullptr) return context;
  const auto resolved = source.resolve(*dests_entry);
  const TolerantObject& dests_value = resolved ? *resolved->object : *dests_entry;
  const TolerantDictionary* dests = dictionary_of(dests_value);
  if (dests == nullptr) return context;
  collect_name_map(context, *dests, resolved ? resolved->id : std::nullopt, context.named_destinations);
  return context;
}

}  // namespace quirelet::render
