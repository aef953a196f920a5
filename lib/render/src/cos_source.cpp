// The back-end over the object layer: object-layer values become tolerant values the first time
// the collector asks for them, so well-formed files are inspected through the loader the rest
// of the program uses while the collector sees one object model.
#include <algorithm>
#include <limits>

#include "inspection_collect.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "structure_source.hpp"

namespace quirelet::render {
namespace {

namespace errors = pdf_reader::errors;
// The limit counts steps, not levels of nesting. An array item lies one step below its array, but
// a dictionary value lies two below the object holding the dictionary: one for the dictionary, one
// for the value. From depth 0, nested dictionaries sit at 0, 2, 4 and so on, so 50 of them with a
// scalar innermost still convert (the scalar is at 100), while a 51st, at depth 100, puts its
// entries at 101 and fails.
constexpr std::uint32_t kMaxConversionDepth = 100;
// Ancestors the resources walk visits before it gives up.
constexpr std::size_t kMaxResourceAncestors = 100;

ObjectId tolerant_id(cos::ObjectId id) {
  return {id.number, id.generation};
}

// Declared ahead because it and converts call each other.
bool dictionary_converts(const cos::CosDictionary& value, std::uint32_t depth);

// Whether convert_object(value, depth) succeeds, found without converting anything: its only
// failure is the depth limit.
bool converts(const cos::CosObject& value, std::uint32_t depth) {
  // The depth steps here must match those of convert_object exactly; a difference would make a
  // filtered read and a full read of the same object disagree on whether it fails.
  if (depth > kMaxConversionDepth) return false;
  switch (value.kind()) {
    case cos::CosKind::Array:
      return std::ranges::all_of(*value.as_array(),
                                 [&](const cos::CosObject& item) { return converts(item, depth + 1); });
    case cos::CosKind::Dictionary: return dictionary_converts(*value.as_dictionary(), depth + 1);
    case cos::CosKind::Stream: return dictionary_converts(value.as_stream()->dict, depth + 1);
    // Scalars and references hold nothing nested, so reaching them within the limit is enough.
    default: return true;
  }
}

bool dictionary_converts(const cos::CosDictionary& value, std::uint32_t depth) {
  if (depth > kMaxConversionDepth) return false;
  return std::ranges::all_of(value.entries(),
                             [&](const cos::CosDictEntry& entry) { return converts(entry.value, depth + 1); });
}

}  // namespace

// Here `depth` is that of the dictionary, so the value is converted one step deeper. On failure
// the result is empty and the reason is in `error_slot`; on success the slot is left untouched.
std::optional<TolerantDictionary::Entry> convert_dictionary_entry(const cos::CosDictEntry& entry, std::uint32_t depth,
                                                                  std::optional<TolerantError>& error_slot) {
  auto value = convert_object(entry.value, depth + 1);
  if (!value) {
    error_slot = std::move(value.error());
    return std::nullopt;
  }
  return TolerantDictionary::Entry{pdf_reader::Bytes(entry.key.begin(), entry.key.end()), std::move(*value)};
}

namespace {

// The entries of a dictionary at `depth`, or with `keys` only those under them; the others are
// still checked, so that leaving them out never turns a failure into a success.
std::expected<TolerantDictionary, TolerantError> convert_entries_of(const cos::CosDictionary& value,
                                                                    std::uint32_t depth,
                                                                    std::optional<KeyFilter> keys) {
  if (depth > kMaxConversionDepth) return std::unexpected(TolerantError(errors::RecursionLimit{}));
  TolerantDictionary out;
  // The result can hold no more entries than the smaller of the filter and the source, so this is
  // an upper bound; absent or repeated keys leave it partly unused.
  out.reserve(keys ? std::min(keys->size(), value.entries().size()) : value.entries().size());
  std::optional<TolerantError> error_slot;
  for (const cos::CosDictEntry& entry : value.entries()) {
    if (keys && std::ranges::find(*keys, std::string_view(entry.key)) == keys->end()) {
      // A skipped value that is nested too deeply fails the whole dictionary, just as it would
      // without a filter.
      if (!converts(entry.value, depth + 1)) return std::unexpected(TolerantError(errors::RecursionLimit{}));
      continue;
    }
    // A repeated key is converted before it is found to be a duplicate, so a too deeply nested
    // duplicate still fails the dictionary although its value would be dropped.
    auto converted = convert_dictionary_entry(entry, depth, error_slot);
    if (!converted) return std::unexpected(std::move(*error_slot));
    // The object layer lets the first of repeated keys decide; keep that.
    if (!out.has(base::text_view(converted->key))) out.set(std::move(converted->key), std::move(converted->value));
  }
  return out;
}

}  // namespace

std::expected<TolerantDictionary, TolerantError> convert_cos_dictionary(const cos::CosDictionary& value,
                                                                        std::uint32_t depth) {
  return convert_entries_of(value, depth, std::nullopt);
}

// The filter applies only to the top dictionary; the values under the chosen keys are converted
// whole.
std::expected<TolerantObject, TolerantError> convert_entries(const cos::CosObject& value, KeyFilter keys) {
  const cos::CosDictionary* dictionary = value.as_dictionary();
  // Anything that is not a plain dictionary, a stream included, is converted in full and the
  // filter is ignored.
  if (dictionary == nullptr) return convert_object(value, 0);
  // At the depth convert_object(value, 0) gives its dictionary.
  auto converted = convert_entries_of(*dictionary, 1, keys);
  if (!converted) return std::unexpected(std::move(converted.error()));
  return TolerantObject::dictionary(std::move(*converted));
}

// Copies one object with all that is nested in it. References become ids and are not followed, so
// objects that refer to each other in a circle cannot make this recurse without end; the depth
// limit concerns nesting inside one object only. A failure at any level fails the whole object,
// and no partial value is returned.
std::expected<TolerantObject, TolerantError> convert_object(const cos::CosObject& value, std::uint32_t depth) {
  if (depth > kMaxConversionDepth) return std::unexpected(TolerantError(errors::RecursionLimit{}));
  switch (value.kind()) {
    case cos::CosKind::Null: return TolerantObject::null();
    case cos::CosKind::Boolean: return TolerantObject::boolean(*value.as_bool());
    case cos::CosKind::Integer: return TolerantObject::integer(*value.as_integer());
    case cos::CosKind::Real: return TolerantObject::real(static_cast<float>(*value.as_real()));
    case cos::CosKind::String: {
      const cos::CosString& string = *value.as_string();
      // The written form travels with the bytes, so a hexadecimal string can still be told from a
      // literal one.
      return TolerantObject::string(
          string.bytes, string.hex ? pdf_reader::StringFormat::Hexadecimal : pdf_reader::StringFormat::Literal);
    }
    case cos::CosKind::Name: {
      const std::string& name = value.as_name()->bytes;
      return TolerantObject::name(pdf_reader::Bytes(name.begin(), name.end()));
    }
    case cos::CosKind::Array: {
      pdf_reader::TolerantArray items;
      items.reserve(value.as_array()->size());
      for (const cos::CosObject& item : *value.as_array()) {
        auto converted = convert_object(item, depth + 1);
        if (!converted) return std::unexpected(std::move(converted.error()));
        items.push_back(std::move(*converted));
      }
      return TolerantObject::array(std::move(items));
    }
    case cos::CosKind::Dictionary: {
      auto dictionary = convert_cos_dictionary(*value.as_dictionary(), depth + 1);
      if (!dictionary) return std::unexpected(std::move(dictionary.error()));
      return TolerantObject::dictionary(std::move(*dictionary));
    }
    case cos::CosKind::Stream: {
      const cos::CosStream& stream = *value.as_stream();
      // The stream's dictionary gets the same depth as a plain one would, which converts relies
      // on.
      auto dictionary = convert_cos_dictionary(stream.dict, depth + 1);
      if (!dictionary) return std::unexpected(std::move(dictionary.error()));
      const auto raw = stream.raw();  // empty when the range lies outside the buffer
      pdf_reader::TolerantStream converted;
      converted.dictionary = std::move(*dictionary);
      converted.content.assign(raw.begin(), raw.end());
      return TolerantObject::stream(std::move(converted));
    }
    case cos::CosKind::Reference: return TolerantObject::reference(tolerant_id(*value.as_reference()));
  }
  // Reached only if the kind is none of the enumerators; every case above returns.
  return TolerantObject::null();
}

// Sets up one slot per object number without converting any object. The slots are neither added to
// nor moved afterwards, so find_slot can search them without a lock.
CosSource::CosSource(cos::CosDocument document, TolerantDictionary trailer)
    : snapshot_(document.snapshot_with_streams()), trailer_(std::move(trailer)) {
  const std::vector<std::uint32_t> numbers = snapshot_.document.object_numbers();
  slot_count_ = numbers.size();
  slots_ = std::make_unique<Slot[]>(slot_count_);
  for (std::size_t i = 0; i < slot_count_; ++i) {
    // find_slot searches by halving, so the numbers must arrive in ascending order.
    slots_[i].number = numbers[i];
    slots_[i].generation = snapshot_.document.generation_of(numbers[i]);
  }
}

// An unconvertible trailer fails the whole source here, whereas an unconvertible object only fails
// the calls that ask for it.
std::expected<std::unique_ptr<CosSource>, TolerantError> CosSource::create(cos::CosDocument document) {
  // The trailer has to be read before the document is moved into the constructor below.
  auto trailer = convert_cos_dictionary(document.trailer(), 0);
  if (!trailer) return std::unexpected(std::move(trailer.error()));
  return std::unique_ptr<CosSource>(new CosSource(std::move(document), std::move(*trailer)));
}

CosSource::Slot* CosSource::find_slot(std::uint32_t number) const {
  Slot* begin = slots_.get();
  Slot* end = begin + slot_count_;
  Slot* found = std::lower_bound(begin, end, number, [](const Slot& slot, std::uint32_t n) { return slot.number < n; });
  // The search stops at the first number not below the wanted one, which may be a different
  // object: with slots 1, 4 and 9, asking for 5 lands on 9 and gives null.
  return found != end && found->number == number ? found : nullptr;
}

// Reads and converts an object without storing it in its slot. Empty means that reading or
// conversion failed; the reason is dropped, and `failed_` records that it happened.
std::optional<TolerantObject> CosSource::load_converted(std::uint32_t number, std::optional<KeyFilter> keys) const {
  auto loaded = [&] {
    // The lock covers only the read from the shared snapshot. Conversion runs after its release,
    // so threads can convert different objects at the same time.
    const std::lock_guard lock(loader_mutex_);
    return snapshot_.read_object(number);
  }();
  if (!loaded) {
    failed_ = true;
    return std::nullopt;
  }
  auto converted = keys ? convert_entries(**loaded, *keys) : convert_object(**loaded, 0);
  loaded->reset();  // the converted copy is all we keep
  if (!converted) {
    failed_ = true;
    return std::nullopt;
  }
  return std::move(*converted);
}

// Converts on first use and keeps the result in the slot, so the pointer stays good as long as the
// source does. Null means an unknown number or a failed load.
const TolerantObject* CosSource::converted_object(std::uint32_t number) const {
  Slot* slot = find_slot(number);
  if (slot == nullptr) return nullptr;
  std::call_once(slot->once, [&] {
    auto converted = load_converted(number);
    // Returning normally still completes the once flag, so a failed object is not tried again here
    // and later calls get null at once.
    if (!converted) return;
    slot->object = std::make_unique<const TolerantObject>(std::move(*converted));
    // Publishes the finished object to read_once_as, which looks at `kept` without going through
    // the once flag; release here pairs with acquire there, so the reader sees a fully built
    // object.
    slot->kept.store(slot->object.get(), std::memory_order_release);
  });
  return slot->object.get();
}

std::expected<const TolerantObject*, TolerantError> CosSource::get_object(ObjectId id) const {
  const auto not_found = [&] { return std::unexpected(TolerantError(errors::ObjectNotFound{id})); };
  const Slot* slot = find_slot(id.number);
  // The generation must match too: an id of 7 with generation 1 is not found when the slot has 7
  // with generation 0. Checking before loading keeps such an id from setting `failed_`.
  if (slot == nullptr || slot->generation != id.generation) return not_found();
  const TolerantObject* object = converted_object(id.number);
  // A load failure is reported as not found as well, whatever its cause.
  if (object == nullptr) return not_found();
  return object;
}

std::expected<OnceRead, TolerantError> CosSource::read_once(ObjectId id) const {
  return read_once_as(id, std::nullopt);
}

std::expected<OnceRead, TolerantError> CosSource::read_once(ObjectId id, KeyFilter keys) const {
  return read_once_as(id, keys);
}

// Gives an object without adding it to the slots, so memory does not grow with the objects
// visited. The cost is that each call for an object not kept converts it again.
std::expected<OnceRead, TolerantError> CosSource::read_once_as(ObjectId id, std::optional<KeyFilter> keys) const {
  const auto not_found = [&] { return std::unexpected(TolerantError(errors::ObjectNotFound{id})); };
  const Slot* slot = find_slot(id.number);
  if (slot == nullptr || slot->generation != id.generation) return not_found();
  // A kept object is lent, with no owner in the result. It is the full object even when `keys` is
  // given, so callers may see entries they did not ask for.
  if (const TolerantObject* kept = slot->kept.load(std::memory_order_acquire)) return OnceRead{kept, nullptr};
  auto converted = load_converted(id.number, keys);
  if (!converted) return not_found();
  auto owned = std::make_unique<const TolerantObject>(std::move(*converted));
  const TolerantObject* object = owned.get();
  // The pointer stays valid when the result is moved, because the object lives on the heap and
  // only its ownership changes hands.
  return OnceRead{object, std::move(owned)};
}

bool CosSource::is_encrypted() const {
  // Either sign is enough: a trailer with an Encrypt entry counts even when the document has no
  // security object.
  return document().security() != nullptr || trailer_.has("Encrypt");
}

std::expected<const TolerantDictionary*, TolerantError> CosSource::catalog() const {
  const TolerantObject* root = lookup(trailer_, "Root");
  if (root == nullptr) return std::unexpected(TolerantError(errors::DictKey{"Root"}));
  const auto id = root->as_reference();
  // The root entry has to be a reference; a dictionary written directly in the trailer gives an
  // error.
  if (!id) return std::unexpected(id.error());
  return as_dictionary(*id);
}

pdf_reader::PageMap CosSource::page_ids() const {
  // The object layer's own walk, so that inspection numbers the pages of a damaged tree as the
  // engine's edits and the drawing do.
  pdf_reader::PageMap pages;
  // The walk's objects are read again, converted, when used: they go afterwards, while the
  // object streams it decoded stay for the annotations that usually share them.
  const std::lock_guard lock(loader_mutex_);
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(document())) {
    // Page numbers start at 1, so one more page after 4294967295 would wrap to number 0; the list
    // is cut there instead.
    if (pages.size() == std::numeric_limits<std::uint32_t>::max()) break;
    pages.emplace_hint(pages.end(), static_cast<std::uint32_t>(pages.size() + 1), tolerant_id(page.id));
  }
  snapshot_.release_objects();
  return pages;
}

// Walks from the page up through its parents, gathering resource dictionaries nearest first, then
// merges their fonts in that order. If the page and an ancestor both define F1, the page's is
// inserted first and the later emplace leaves it in place.
std::expected<pdf_reader::FontMap, TolerantError> CosSource::font_ids(ObjectId page) const {
  std::vector<const TolerantDictionary*> resources;
  ObjectIdSet visited;
  std::optional<ObjectId> node_id = page;
  while (node_id) {
    // A parent chain that returns to a visited node is an error rather than the end of the walk.
    if (insert_object_id(visited, *node_id)) return std::unexpected(TolerantError(errors::ReferenceCycle{*node_id}));
    // The page itself counts, so the 101st node fails.
    if (visited.size() > kMaxResourceAncestors) return std::unexpected(TolerantError(errors::RecursionLimit{}));
    const auto node = as_dictionary(*node_id);
    // A node that cannot be read fails the call, while resources or fonts that cannot be read are
    // merely left out.
    if (!node) return std::unexpected(node.error());
    if (const TolerantObject* entry = lookup(**node, "Resources")) {
      if (const auto* id = std::get_if<ObjectId>(&entry->value())) {
        if (const auto dictionary = as_dictionary(*id)) resources.push_back(*dictionary);
      } else if (const auto* direct = std::get_if<TolerantDictionary>(&entry->value()); direct && *node_id == page) {
        resources.push_back(direct);
      }
    }
    const TolerantObject* parent = lookup(**node, "Parent");
    // Cleared before the parent is examined, so a missing parent or one that is not a reference
    // ends the loop.
    node_id.reset();
    if (parent != nullptr) {
      if (const auto* id = std::get_if<ObjectId>(&parent->value())) node_id = *id;
    }
  }

  pdf_reader::FontMap fonts;
  for (const TolerantDictionary* dictionary : resources) {
    const TolerantObject* font_entry = lookup(*dictionary, "Font");
    if (font_entry == nullptr) continue;
    const auto font_resources = resolve(*font_entry);
    if (!font_resources) continue;
    const auto* font_dictionary = std::get_if<TolerantDictionary>(&font_resources->object->value());
    if (font_dictionary == nullptr) continue;
    for (const auto& entry : font_dictionary->entries()) {
      const auto value = resolve(entry.value);
      if (!value) continue;
      const auto* font = std::get_if<TolerantDictionary>(&value->object->value());
      if (font != nullptr) fonts.emplace(entry.key, font);  // a nearer definition stays
    }
  }
  return fonts;
}

}  // namespace quirelet::render
