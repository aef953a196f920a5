#pragma once
// The structure collector behind inspect_document: it walks a document through a
// StructureSource and fills a DocumentInspection. Best effort throughout: an unusable value
// drops only the piece that needed it; the only texts it writes are page-label warnings.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/render/inspection.hpp"
#include "structure_source.hpp"

namespace quirelet::render {

struct ObjectIdHash {
  std::size_t operator()(const ObjectId& id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.number} << 16) | id.generation);
  }
};
using ObjectIdSet = std::unordered_set<ObjectId, ObjectIdHash>;

// True when `id` was already in `set` (unchanged); otherwise adds it and returns false.
bool insert_object_id(ObjectIdSet& set, ObjectId id);

// Maps keyed by raw bytes, searched with a span so that a lookup does not copy the key. Keys are
// held as strings: most names fit inside the string itself, so comparing one reads no further
// memory.
struct ByteStringHash {
  using is_transparent = void;
  // Deliberately not noexcept: the standard maps then keep each key's hash beside it, so a
  // lookup among tens of thousands of names neither hashes nor reads the other keys of its bucket.
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  std::size_t operator()(std::span<const std::uint8_t> key) const { return (*this)(base::text_view(key)); }
};
struct ByteStringEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
  bool operator()(std::span<const std::uint8_t> a, std::string_view b) const noexcept {
    return base::text_view(a) == b;
  }
  bool operator()(std::string_view a, std::span<const std::uint8_t> b) const noexcept {
    return a == base::text_view(b);
  }
};
template <typename Value>
using ByteStringMap = std::unordered_map<std::string, Value, ByteStringHash, ByteStringEqual>;

// A destination of the /Names /Dests tree as written (a copy), and what it came to once a link
// or bookmark named it straight: a long manual's index points at the same few thousand names
// tens of thousands of times.
struct NamedDestination {
  TolerantObject value;
  mutable std::optional<std::optional<Destination>> result;
};

struct InspectionContext {
  const StructureSource* source = nullptr;
  std::unordered_map<ObjectId, std::uint64_t, ObjectIdHash> page_index;
  // Keyed by the raw name bytes.
  ByteStringMap<NamedDestination> named_destinations;
  // The same for names the tree does not hold (the catalog's /Dests, or nothing).
  mutable ByteStringMap<std::optional<Destination>> named_results;
  // Each annotation a page's /Annots lists, with the first page that lists it; read on first use.
  mutable std::optional<std::unordered_map<ObjectId, std::uint64_t, ObjectIdHash>> annotation_pages;
};

[[nodiscard]] InspectionContext build_inspection_context(const StructureSource& source);
void collect_structure(const InspectionContext& context, DocumentInspection& inspection, InspectOptions options = {});

// Value readers shared by every step.
[[nodiscard]] const TolerantObject& resolve_or_raw(const StructureSource& source, const TolerantObject& value);
// As resolve_or_raw, but the object a reference names is read for this one use and not kept:
// `read` owns it, so the answer lives as long as `read` does. With `keys`, a dictionary read so
// may hold only the entries under them.
[[nodiscard]] const TolerantObject& read_once_or_raw(const StructureSource& source, const TolerantObject& value,
                                                     OnceRead& read, std::optional<KeyFilter> keys = std::nullopt);
// The dictionary of a Dictionary, or of a Stream, after resolve_or_raw; else none.
[[nodiscard]] const TolerantDictionary* resolve_dictionary(const StructureSource& source, const TolerantObject& value);
[[nodiscard]] const TolerantDictionary* dictionary_of(const TolerantObject& value);
// The entry under `key`, or null when absent.
[[nodiscard]] const TolerantObject* lookup(const TolerantDictionary& dictionary, std::string_view key);
[[nodiscard]] std::optional<std::string> read_text_entry(const StructureSource& source,
                                                         const TolerantDictionary& dictionary, std::string_view key);
// /Contents keeps the white space it begins with (a comment may be indented on purpose); NULs and
// the white space at the end go as for any text entry.
[[nodiscard]] std::optional<std::string> read_contents_entry(const StructureSource& source,
                                                             const TolerantDictionary& dictionary);
[[nodiscard]] std::optional<std::string> read_name_entry(const StructureSource& source,
                                                         const TolerantDictionary& dictionary, std::string_view key);
using ValueLookup = std::function<std::expected<const TolerantObject*, TolerantError>()>;
// The bytes of the String the lookup gives (its fallback when the lookup fails), else none.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> string_value(const ValueLookup& lookup,
                                                                    const TolerantObject& fallback);
[[nodiscard]] std::string tolerant_error_text(TolerantError error);
// Integer or Real as a float; anything else none.
[[nodiscard]] std::optional<float> number_value(const TolerantObject& value);

// Name trees.
using NameEntries = std::vector<std::pair<std::string, const TolerantObject*>>;
// Keys resolved but not converted, for callers that need their kind or raw bytes.
using RawNameEntries = std::vector<std::pair<const TolerantObject*, const TolerantObject*>>;
using NodeSet = std::unordered_set<const TolerantDictionary*>;
// Name -> value, each node read once (its values are copied): `id` is the object `node` came
// from, if any.
using NameMap = ByteStringMap<NamedDestination>;
void collect_name_map(const InspectionContext& context, const TolerantDictionary& node, std::optional<ObjectId> id,
                      NameMap& map);
[[nodiscard]] NameEntries collect_name_entries(const InspectionContext& context, const TolerantDictionary& node,
                                               NodeSet& visited, std::uint32_t depth);
// The same walk keeping each key as the resolved object.
[[nodiscard]] RawNameEntries collect_raw_name_entries(const InspectionContext& context, const TolerantDictionary& node,
                                                      NodeSet& visited, std::uint32_t depth);

// Page labels of the catalog; replaces labels in `inspection.pages`, appends warnings.
void collect_page_labels(const InspectionContext& context, const TolerantDictionary& catalog,
                         DocumentInspection& inspection);

// Outline and destinations.
[[nodiscard]] std::vector<OutlineItem> read_outline_level(const InspectionContext& context, const TolerantObject* first,
                                                          ObjectIdSet& visited, std::uint32_t depth);
[[nodiscard]] std::optional<Destination> decode_destination(const InspectionContext& context,
                                                            const TolerantObject& value, std::uint32_t depth);
[[nodiscard]] std::optional<std::uint64_t> page_index_of(const InspectionContext& context, const TolerantObject& page);

// Annotations of every page: links, comments (sorted), annotation attachments.
void collect_annotations(const InspectionContext& context, DocumentInspection& inspection);
[[nodiscard]] SetOcgState read_ocg_state_action(const StructureSource& source, const TolerantDictionary& action);
[[nodiscard]] AttachmentSummary summarize_file_spec(const StructureSource& source, std::string default_name,
                                                    const TolerantObject& specification, AttachmentOrigin origin);
// Stable sort: page ascending, then the top of the rectangle descending (IEEE total order).
void sort_comments(std::vector<CommentSummary>& comments);

// Fonts of every page, de-duplicated and sorted by name.
void collect_fonts(const InspectionContext& context, DocumentInspection& inspection);

// Form fields.
struct InheritedFieldState {
  std::optional<std::string> field_type;
  std::string parent_name;
  std::optional<std::int64_t> flags;
};
void walk_form_field(const InspectionContext& context, const TolerantObject& field,
                     const InheritedFieldState& inherited, std::vector<FieldSummary>& fields, ObjectIdSet& visited,
                     std::uint32_t depth);

// Optional content.
[[nodiscard]] std::vector<LayerState> collect_layers(const StructureSource& source, const TolerantDictionary& catalog);
[[nodiscard]] std::vector<std::vector<ObjectId>> collect_radio_groups(const StructureSource& source,
                                                                      const TolerantDictionary& catalog);

}  // namespace quirelet::render
