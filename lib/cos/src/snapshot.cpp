// Snapshots: document copies whose caches are trimmed after every read so that walking a whole
// document (saving, signature checks) keeps memory bounded.
#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::cos {
namespace {

constexpr std::size_t kMaxSnapshotEntries = 128;
// A snapshot walks a whole document once (a save, a signature check): it keeps few streams, and
// a stream met again after a trim is decoded again. The loader's bound (kMaxHeldStreams) is for
// a document that stays open.
constexpr std::size_t kMaxSnapshotStreams = 128;
constexpr std::uint64_t kMaxSnapshotStreamBytes = 8ULL << 20;
constexpr std::uint64_t kMaxSnapshotBytes = 8ULL << 20;
constexpr unsigned kMaxEstimateDepth = 5;

// Keeps only the stream that holds `number`, so the member just read does not have to decode
// its stream again on the next read of a neighbour.
void trim_streams(DocumentSnapshot& snapshot, std::uint32_t number) {
  const CosDocument& document = snapshot.document;
  const auto holding_stream = [&]() -> std::optional<std::uint32_t> {
    const XrefEntry* entry = document.xref_entry(number);
    if (entry == nullptr) return std::nullopt;
    const auto* compressed = std::get_if<XrefCompressed>(entry);
    return compressed != nullptr ? std::optional(compressed->stream_number) : std::nullopt;
  };
  ObjectStreamCache::Map released;
  const auto trimmed =
      detail::DocumentInternals::object_stream_cache(document).with_map([&](ObjectStreamCache::Map& map) {
        const std::size_t count = map.size();
        if (count == snapshot.trimmed_stream_count) return;
        const auto holding = holding_stream();
        const auto held = holding ? map.find(*holding) : map.end();
        // A read adds at most the stream that holds its object: counting that one alone spares
        // summing a thousand cached streams after each new one. Anything else is summed afresh.
        std::uint64_t bytes =
            count == snapshot.trimmed_stream_count + 1 && held != map.end()
                ? detail::saturating_add(snapshot.trimmed_stream_bytes, detail::held_stream_bytes(*held->second))
                : detail::held_stream_bytes(map);
        if (count >= kMaxSnapshotStreams || bytes > kMaxSnapshotStreamBytes) {
          ObjectStreamCache::Map kept;
          bytes = 0;
          if (held != map.end()) {
            bytes = detail::held_stream_bytes(*held->second);
            kept.emplace(held->first, std::move(held->second));
          }
          released.swap(map);
          map.swap(kept);
        }
        snapshot.trimmed_stream_count = map.size();
        snapshot.trimmed_stream_bytes = bytes;
      });
  (void)trimmed;  // a poisoned cache is left alone: trimming is only an economy
}

// With `by_count`, only the number of objects is looked at: the objects a reader of its own
// copies leaves cached are those read on the way (stream lengths, the object streams themselves).
void trim_objects(const CosDocument& document, bool by_count = false) {
  ObjectCache::Map released;
  const auto trimmed = detail::DocumentInternals::object_cache(document).with_map([&](ObjectCache::Map& map) {
    bool empty_it = map.size() >= kMaxSnapshotEntries;
    if (!empty_it && !by_count) {
      std::uint64_t size = 0;
      for (const auto& [number, object] : map)
        size = detail::saturating_add(size, memory_estimate(*object, document.source()));
      empty_it = size > kMaxSnapshotBytes;
    }
    if (empty_it) released.swap(map);
  });
  (void)trimmed;
}

}  // namespace

namespace detail {

std::uint64_t held_stream_bytes(const ObjectStream& stream) noexcept {
  return saturating_add(16 * static_cast<std::uint64_t>(stream.members.capacity()), stream.data.size());
}

std::uint64_t held_stream_bytes(const ObjectStreamCache::Map& streams) noexcept {
  std::uint64_t size = 0;
  for (const auto& [number, stream] : streams) size = saturating_add(size, held_stream_bytes(*stream));
  return size;
}

}  // namespace detail

DocumentSnapshot CosDocument::snapshot() const {
  CosDocument copy = *this;
  copy.reset_caches();
  return DocumentSnapshot(std::move(copy));
}

DocumentSnapshot CosDocument::snapshot_with_streams() const {
  DocumentSnapshot snapshot = this->snapshot();
  ObjectStreamCache::Map streams;
  if (!object_stream_cache_->with_map([&](const ObjectStreamCache::Map& map) { streams = map; })) return snapshot;
  const std::uint64_t bytes = detail::held_stream_bytes(streams);
  if (streams.size() >= kMaxSnapshotStreams || bytes > kMaxSnapshotStreamBytes) return snapshot;
  snapshot.trimmed_stream_count = streams.size();
  snapshot.trimmed_stream_bytes = bytes;
  (void)snapshot.document.object_stream_cache_->with_map([&](ObjectStreamCache::Map& map) { map.swap(streams); });
  return snapshot;
}

OriginalSnapshot CosDocument::original_snapshot(std::vector<std::uint32_t> numbers) const {
  DocumentSnapshot snapshot = this->snapshot();
  snapshot.document.changes_.clear();
  return OriginalSnapshot{std::move(snapshot), std::move(numbers)};
}

std::expected<ObjectRef, CosError> DocumentSnapshot::get_object(std::uint32_t number) {
  auto result = document.load_object(number);
  trim_streams(*this, number);
  trim_objects(document);
  return result;
}

std::expected<ObjectRef, CosError> DocumentSnapshot::read_object(std::uint32_t number) {
  auto result = document.load_object_uncached(number);
  trim_streams(*this, number);
  trim_objects(document, true);
  return result;
}

void DocumentSnapshot::release_objects() {
  (void)detail::DocumentInternals::object_cache(document).clear();
  ObjectStreamCache::Map streams;
  (void)detail::DocumentInternals::object_stream_cache(document).with_map([&](ObjectStreamCache::Map& map) {
    std::uint64_t bytes = detail::held_stream_bytes(map);
    if (map.size() >= kMaxSnapshotStreams || bytes > kMaxSnapshotStreamBytes) {
      streams.swap(map);
      bytes = 0;
    }
    trimmed_stream_count = map.size();
    trimmed_stream_bytes = bytes;
  });
}

std::uint64_t memory_estimate(const CosObject& object, const SharedBytes& source, unsigned depth) {
  if (depth >= kMaxEstimateDepth) return 0;
  const auto sum_values = [&](const CosDictionary& dict) {
    std::uint64_t sum = 0;
    for (const CosDictEntry& entry : dict.entries())
      sum = detail::saturating_add(sum, memory_estimate(entry.value, source, depth + 1));
    return sum;
  };
  switch (object.kind()) {
    case CosKind::String: return object.as_string()->bytes.size();
    case CosKind::Array: {
      std::uint64_t sum = 0;
      for (const CosObject& element : *object.as_array())
        sum = detail::saturating_add(sum, memory_estimate(element, source, depth + 1));
      return sum;
    }
    case CosKind::Dictionary: return sum_values(*object.as_dictionary());
    case CosKind::Stream: {
      const CosStream& stream = *object.as_stream();
      // The file's own bytes are held once by the document and counted nowhere.
      const std::uint64_t own = stream.data.same_block(source) ? 0 : stream.raw().size();
      return detail::saturating_add(own, sum_values(stream.dict));
    }
    case CosKind::Null:
    case CosKind::Boolean:
    case CosKind::Integer:
    case CosKind::Real:
    case CosKind::Name:
    case CosKind::Reference: return 0;
  }
  return 0;
}

}  // namespace quirelet::cos
