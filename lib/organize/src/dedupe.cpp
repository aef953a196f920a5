/*
 * Merges equal objects of a document so that one of them is left, and trims dictionaries to a set
 * of keys. `dedupe_resources` gathers candidates, drops those that neither look like resources nor
 * are named by a resources dictionary, then groups the rest by hash and confirms a match by a full
 * comparison. Hashing and comparing both look references up in the map of merges made so far, so
 * merging two parts can make their holders equal later. The document is changed after the last
 * pass: surviving listed objects get their references rewritten, then the merged ones are freed.
 */
#include "quirelet/organize/dedupe.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "cos_access.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/organize/copy.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

// Merging two objects may make their holders equal in the next pass, so this caps how many such
// rounds are run; the loop ends sooner when a pass merges nothing.
constexpr int kMaxPasses = 16;
constexpr std::array<std::string_view, 6> kResourceCategories{"ExtGState", "ColorSpace", "Pattern",
                                                              "Shading",   "XObject",    "Font"};

// Every object that a resources dictionary names by reference: such objects take part in merging
// whatever their shape.
void collect_resource_references(const CosDocument& doc, const CosObject& object, detail::IdSet& out) {
  if (const CosArray* array = object.as_array()) {
    for (const CosObject& element : *array) collect_resource_references(doc, element, out);
    return;
  }
  const CosDictionary* dict = object.dictionary_of();
  if (dict == nullptr) return;
  for (const cos::CosDictEntry& entry : dict->entries()) {
    if (entry.key != "Resources") {
      // Outside /Resources only direct arrays and dictionaries are entered. References are not
      // followed here, so the recursion stays inside one object and cannot run in a circle.
      if (entry.value.as_array() != nullptr || entry.value.as_dictionary() != nullptr) {
        collect_resource_references(doc, entry.value, out);
      }
      continue;
    }
    if (const ObjectId* id = entry.value.as_reference()) out.insert(*id);
    const auto resources = doc.resolve(entry.value);
    const CosDictionary* resources_dict = resources->dictionary_of();
    if (resources_dict == nullptr) continue;
    for (const std::string_view category : kResourceCategories) {
      const CosObject* value = resources_dict->get(category);
      if (value == nullptr) continue;
      // The category dictionary may be direct or referenced, but its own id is not collected here.
      // With /Font 7 0 R and object 7 holding /F1 9 0 R, this step adds 9 and not 7.
      const auto category_object = doc.resolve(*value);
      const CosDictionary* names = category_object->dictionary_of();
      if (names == nullptr) continue;
      for (const cos::CosDictEntry& named : names->entries()) {
        if (const ObjectId* id = named.value.as_reference()) out.insert(*id);
      }
    }
  }
}

bool first_type_is(const CosDictionary& dict, std::initializer_list<std::string_view> names) {
  const CosObject* type = dict.get("Type");
  const auto type_name = type != nullptr ? type->name() : std::nullopt;
  if (!type_name) return false;
  return std::find(names.begin(), names.end(), *type_name) != names.end();
}

bool kept_for_merging(ObjectId id, const CosObject& object, const detail::IdSet& referenced) {
  if (const cos::CosStream* stream = object.as_stream()) {
    // Object streams and cross-reference streams fall through to the last line, so they count only
    // if a resources dictionary refers to them.
    if (!first_type_is(stream->dict, {"ObjStm", "XRef"})) return true;
  } else if (const CosDictionary* dict = object.as_dictionary()) {
    if (first_type_is(*dict, {"Font", "CMap", "Pattern", "Encoding", "Halftone", "ExtGState", "FontDescriptor"}) ||
        dict->contains("ShadingType") || dict->contains("FunctionType")) {
      return true;
    }
  } else if (const CosArray* array = object.as_array()) {
    static constexpr std::array<std::string_view, 8> kColourSpaces{"Lab",     "CalRGB",  "Indexed",  "DeviceN",
                                                                   "CalGray", "Pattern", "ICCBased", "Separation"};
    // The first element decides: [/ICCBased 8 0 R] is kept by its shape, while [/DeviceRGB] is
    // kept only if its id is in `referenced`.
    if (!array->empty()) {
      const auto family = array->front().name();
      if (family && std::find(kColourSpaces.begin(), kColourSpaces.end(), *family) != kColourSpaces.end()) return true;
    }
  }
  // Null objects are left out even when referenced; they all compare equal and would otherwise
  // merge with one another.
  return referenced.contains(id) && !object.is_null();
}

// Follows merges to the object that remains: with 9 to 4 and 4 to 2 in the map, 9 gives 2, and an
// id that was not merged gives itself. Two entries need at most three rounds, two hops and the
// lookup that finds nothing.
ObjectId final_survivor(const IdMap& map, ObjectId id) {
  // Every merge points at a candidate that was not merged in that pass, so chains end; the
  // bound only guards against a map we did not build.
  for (std::size_t steps = 0; steps <= map.size(); ++steps) {
    const auto it = map.find(id);
    if (it == map.end()) break;
    id = it->second;
  }
  return id;
}

// A 64-bit hash with fixed keys; equal inputs give equal values, which is all grouping needs.
class Hasher {
 public:
  void bytes(std::span<const std::uint8_t> data) {
    // The length goes in first because the tail is padded with zeros; without it the bytes 61 and
    // 61 00 would give the same words.
    word(data.size());
    std::size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, data.data() + i, 8);
      word(w);
    }
    std::uint64_t tail = 0;
    if (i < data.size()) std::memcpy(&tail, data.data() + i, data.size() - i);
    word(tail);
  }
  void text(std::string_view data) { bytes(base::byte_view(data)); }
  void word(std::uint64_t w) {
    state_ ^= w + 0x9E3779B97F4A7C15ULL + (state_ << 6) + (state_ >> 2);
    state_ = mix(state_);
  }
  [[nodiscard]] std::uint64_t value() const { return mix(state_ ^ 0xD6E8FEB86659FD93ULL); }

 private:
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_ = 0;
};

// Must agree with `objects_equal_remapped`: two objects that compare equal under the same map have
// to hash alike, or they land in different groups and are not compared. A change to one function
// needs the matching change in the other.
void hash_object(Hasher& h, const CosObject& object, const IdMap& map) {
  h.word(static_cast<std::uint64_t>(object.kind()));
  switch (object.kind()) {
    case cos::CosKind::Null: return;
    case cos::CosKind::Boolean: h.word(*object.as_bool() ? 1 : 0); return;
    case cos::CosKind::Integer: h.word(static_cast<std::uint64_t>(*object.as_integer())); return;
    case cos::CosKind::Real: h.word(std::bit_cast<std::uint64_t>(*object.as_real())); return;
    case cos::CosKind::String: h.bytes(object.as_string()->bytes); return;
    case cos::CosKind::Name: h.text(object.as_name()->bytes); return;
    case cos::CosKind::Array:
      h.word(object.as_array()->size());
      for (const CosObject& element : *object.as_array()) hash_object(h, element, map);
      return;
    case cos::CosKind::Dictionary:
    case cos::CosKind::Stream: {
      const CosDictionary& dict = *object.dictionary_of();
      h.word(dict.size());
      // Entries are hashed separately and added up, so << /A 1 /B 2 >> and << /B 2 /A 1 >> give
      // the same sum. One running hash would depend on entry order, which `dictionaries_equal`
      // ignores.
      std::uint64_t sum = 0;
      for (const cos::CosDictEntry& entry : dict.entries()) {
        Hasher each;
        each.text(entry.key);
        hash_object(each, entry.value, map);
        sum += each.value();
      }
      h.word(sum);
      if (const cos::CosStream* stream = object.as_stream()) h.bytes(stream->raw());
      return;
    }
    case cos::CosKind::Reference: {
      // The survivor stands in for the reference, so holders of 12 0 R and 22 0 R hash alike once
      // 22 is merged into 12. The shift leaves the low 16 bits to the generation, so the two
      // numbers cannot overlap.
      const ObjectId survivor = final_survivor(map, *object.as_reference());
      h.word((std::uint64_t{survivor.number} << 16) | survivor.generation);
      return;
    }
  }
}

std::uint64_t resource_hash(const CosObject& object, const IdMap& map) {
  Hasher hasher;
  hash_object(hasher, object, map);
  return hasher.value();
}

bool objects_equal_remapped(const CosObject& a, const CosObject& b, const IdMap& map);

bool dictionaries_equal(const CosDictionary& a, const CosDictionary& b, const IdMap& map) {
  // With equal sizes it is enough to look up the keys of `a` in `b`; no second search the other
  // way is made.
  if (a.size() != b.size()) return false;
  for (const cos::CosDictEntry& entry : a.entries()) {
    const CosObject* other = b.get(entry.key);
    if (other == nullptr || !objects_equal_remapped(entry.value, *other, map)) return false;
  }
  return true;
}

bool objects_equal_remapped(const CosObject& a, const CosObject& b, const IdMap& map) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case cos::CosKind::Real:
      // Compares bit patterns, as the hash does: 0.0 and -0.0 stay different, and a NaN equals
      // another with the same bits.
      return std::bit_cast<std::uint64_t>(*a.as_real()) == std::bit_cast<std::uint64_t>(*b.as_real());
    case cos::CosKind::String: return a.as_string()->bytes == b.as_string()->bytes;
    case cos::CosKind::Array: {
      const CosArray& x = *a.as_array();
      const CosArray& y = *b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (!objects_equal_remapped(x[i], y[i], map)) return false;
      }
      return true;
    }
    case cos::CosKind::Dictionary: return dictionaries_equal(*a.as_dictionary(), *b.as_dictionary(), map);
    case cos::CosKind::Stream: {
      const cos::CosStream& x = *a.as_stream();
      const cos::CosStream& y = *b.as_stream();
      return cos::shared_bytes_range_eq(x.data, x.start, x.end, y.data, y.start, y.end) &&
             dictionaries_equal(x.dict, y.dict, map);
    }
    case cos::CosKind::Reference:
      return final_survivor(map, *a.as_reference()) == final_survivor(map, *b.as_reference());
    default: return a == b;
  }
}

// Tells whether rewriting would change the object, so that untouched objects are not stored again.
// It looks at nested direct values but does not follow references.
bool has_remapped_reference(const CosObject& object, const IdMap& map) {
  switch (object.kind()) {
    case cos::CosKind::Reference: return map.contains(*object.as_reference());
    case cos::CosKind::Array:
      return std::any_of(object.as_array()->begin(), object.as_array()->end(),
                         [&](const CosObject& element) { return has_remapped_reference(element, map); });
    case cos::CosKind::Dictionary:
    case cos::CosKind::Stream:
      return std::any_of(object.dictionary_of()->entries().begin(), object.dictionary_of()->entries().end(),
                         [&](const cos::CosDictEntry& entry) { return has_remapped_reference(entry.value, map); });
    default: return false;
  }
}

CosObject rewrite_references(const CosObject& object, const IdMap& map) {
  switch (object.kind()) {
    case cos::CosKind::Reference: return CosObject(final_survivor(map, *object.as_reference()));
    case cos::CosKind::Array: {
      CosArray out;
      out.reserve(object.as_array()->size());
      for (const CosObject& element : *object.as_array()) out.push_back(rewrite_references(element, map));
      return out;
    }
    case cos::CosKind::Dictionary:
    case cos::CosKind::Stream: {
      CosDictionary dict;
      for (const cos::CosDictEntry& entry : object.dictionary_of()->entries()) {
        dict.set(entry.key, rewrite_references(entry.value, map));
      }
      if (const cos::CosStream* stream = object.as_stream()) {
        // The data and its range carry over as they are, since references to other objects sit in
        // the dictionary alone.
        return cos::CosStream{std::move(dict), stream->data, stream->start, stream->end};
      }
      return dict;
    }
    default: return object;
  }
}

// An object considered for merging. `listed` marks ids given by the caller: only these may be
// merged away, while the others can serve as survivors.
struct Candidate {
  ObjectId id;
  cos::ObjectRef object;
  bool listed = false;
};

}  // namespace

std::uint64_t dedupe_resources(CosDocument& doc, const std::vector<ObjectId>& ids, bool scan_all) {
  const detail::IdSet listed(ids.begin(), ids.end());
  std::vector<ObjectId> sorted = ids;
  // Sorting makes the choice of survivor independent of the caller's order: among equal listed
  // objects the lowest number comes first and is kept.
  std::stable_sort(sorted.begin(), sorted.end(), [](ObjectId a, ObjectId b) { return a.number < b.number; });

  std::vector<Candidate> candidates;
  // Unlisted objects go in ahead of the listed ones, so a listed object finds an equal unlisted
  // one already in its group and is merged into it.
  if (scan_all) {
    for (const std::uint32_t number : doc.object_numbers()) {
      const ObjectId id{number, doc.generation_of(number)};
      if (!listed.contains(id)) candidates.push_back({id, doc.get_object(number), false});
    }
  }
  for (const ObjectId id : sorted) candidates.push_back({id, doc.get_object(id.number), true});

  detail::IdSet referenced;
  // Has to run before the filter below, which drops many objects that hold resources dictionaries,
  // such as ordinary pages.
  for (const Candidate& candidate : candidates) collect_resource_references(doc, *candidate.object, referenced);
  std::erase_if(candidates, [&](const Candidate& c) { return !kept_for_merging(c.id, *c.object, referenced); });

  IdMap map;
  // Take fonts 10 and 20, their descriptors 11 and 21, and font files 12 and 22, equal in pairs.
  // The first pass merges 22 into 12, the second 21 into 11, the third 20 into 10, and the fourth
  // finds nothing and stops.
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // Groups are rebuilt in each pass because hashes change as the map grows. They point into
    // `candidates`, which must not be resized during the loop.
    std::unordered_map<std::uint64_t, std::vector<const Candidate*>> groups;
    std::size_t merged = 0;
    for (const Candidate& candidate : candidates) {
      if (map.contains(candidate.id)) continue;
      std::vector<const Candidate*>& group = groups[resource_hash(*candidate.object, map)];
      const Candidate* match = nullptr;
      for (const Candidate* member : group) {
        // An equal hash only suggests a match; the full comparison rules out collisions before
        // anything is merged.
        if (objects_equal_remapped(*candidate.object, *member->object, map)) {
          match = member;
          break;
        }
      }
      if (match != nullptr && !ids.empty() && candidate.listed) {
        map.emplace(candidate.id, match->id);
        ++merged;
      } else {
        group.push_back(&candidate);
      }
    }
    if (merged == 0) break;
  }
  // Nothing has been written to the document up to here, so a run without merges leaves it as it
  // was.
  if (map.empty()) return 0;

  for (const ObjectId id : sorted) {
    // Merged objects are about to be freed, so rewriting them would be wasted work. Unlisted
    // objects are not rewritten either.
    if (map.contains(id)) continue;
    const auto object = doc.get_object(id.number);
    if (has_remapped_reference(*object, map)) detail::store_object(doc, id, rewrite_references(*object, map));
  }
  for (const auto& [merged_away, survivor] : map) detail::free_object(doc, merged_away.number);
  return map.size();
}

std::uint64_t retain_keys(CosDictionary& dict, const std::set<std::string, std::less<>>& kept) {
  std::vector<std::string> removed;
  // Keys are collected first and removed afterwards, because removing an entry while walking
  // `entries()` would disturb the iteration.
  for (const cos::CosDictEntry& entry : dict.entries()) {
    if (!kept.contains(entry.key)) removed.push_back(entry.key);
  }
  for (const std::string& key : removed) dict.remove(key);
  return removed.size();
}

}  // namespace quirelet::organize
