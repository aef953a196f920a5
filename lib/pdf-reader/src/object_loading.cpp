#include <algorithm>
#include <string>
#include <variant>

#include "load_log.hpp"
#include "quirelet/base/parallel_for.hpp"
#include "quirelet/pdf-reader/object_streams.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader {
namespace {

using detail::kReaderTarget;
using detail::log_lazily;

// One work item's outcome; a fatal error has already gone to the collectors.
using ItemResult = std::optional<LoadedObject>;

ItemResult fail_item(const ObjectLoadContext& context, ObjectLoadCollectors& collectors, std::size_t offset,
                     TolerantError error) {
  // Objects of an encrypted file may fail for reasons decryption would explain later, so they
  // never count against a strict load.
  if (context.encrypted) {
    log_lazily(base::LogLevel::Warn, kReaderTarget,
               [&] { return "Skipping encrypted object at offset " + std::to_string(offset) + ": " + error.debug(); });
    return std::nullopt;
  }
  log_lazily(base::LogLevel::Error, kReaderTarget,
             [&] { return "Object load error at offset " + std::to_string(offset) + ": " + error.debug(); });
  if (context.reader.options.strict) collectors.store_first_error(std::move(error));
  return std::nullopt;
}

// Members that the cross-reference data places in another object stream are not taken from
// this one; the filter may drop the rest or replace one in its place. In ascending id order.
std::vector<LoadedObject> kept_members(ObjectStreamMembers members, std::uint32_t container,
                                       const ObjectLoadContext& context) {
  std::vector<LoadedObject> kept;
  kept.reserve(members.size());
  for (auto& [id, object] : members) {
    const auto assigned = context.compressed_members.find(id.number);
    if (assigned != context.compressed_members.end() && assigned->second != container) continue;
    if (context.object_filter) {
      auto replacement = context.object_filter(id.number, id.generation, object);
      if (!replacement) continue;
      kept.push_back(std::move(*replacement));
    } else {
      kept.emplace_back(id, std::move(object));
    }
  }
  return kept;
}

ItemResult open_object_stream(LoadedObject loaded, const ObjectLoadContext& context, ObjectLoadCollectors& collectors) {
  const auto& stream = std::get<TolerantStream>(loaded.second.value());
  auto members = parse_object_stream(stream, context.reader.options.decode_limit);
  if (!members) {
    log_lazily(base::LogLevel::Error, kReaderTarget, [&] {
      return "Object stream load error for (" + std::to_string(loaded.first.number) + ", " +
             std::to_string(loaded.first.generation) + "): " + members.error().debug();
    });
    if (context.reader.options.strict) collectors.store_first_error(std::move(members.error()));
    return std::nullopt;
  }
  collectors.append_stream_members(kept_members(std::move(*members), loaded.first.number, context));
  return loaded;
}

ItemResult load_item(const ObjectLoadItem& item, const ObjectLoadContext& context, ObjectLoadCollectors& collectors) {
  const auto* normal = std::get_if<XrefNormal>(&item.entry);
  if (normal == nullptr) return std::nullopt;
  const std::size_t offset = normal->offset;
  const ByteView bytes = context.reader.bytes;
  const std::size_t bound =
      object_end_bound(context.object_offsets, offset, context.reader.document.xref_position, bytes.size());
  if (offset > bound) return fail_item(context, collectors, offset, errors::InvalidOffset{offset});

  VisitedSet visited;
  const IndirectObjectRequest request{.input = bytes.subspan(offset),
                                      .base_offset = offset,
                                      .expected_id = std::nullopt,
                                      .recovery_allowed = true,
                                      .object_end_bound = bound - offset};
  auto parsed = parse_indirect_object(context.reader, visited, request);
  if (!parsed) return fail_item(context, collectors, offset, std::move(parsed.error()));
  LoadedObject loaded = std::move(*parsed);

  if (auto* stream = std::get_if<TolerantStream>(&loaded.second.value()); stream && stream->data_position) {
    const std::size_t relative = *stream->data_position;
    stream->data_position.reset();
    if (relative <= SIZE_MAX - offset) stream->data_position = relative + offset;
  }

  if (context.object_filter) {
    // The filter sees the object and may change it in place; what it returns only says
    // whether the object stays.
    if (!context.object_filter(loaded.first.number, loaded.first.generation, loaded.second)) return std::nullopt;
  }

  const auto* stream = std::get_if<TolerantStream>(&loaded.second.value());
  if (stream == nullptr) return loaded;
  if (stream->dictionary.has_type("ObjStm") && !context.encrypted) {
    return open_object_stream(std::move(loaded), context, collectors);
  }
  if (stream->content.empty()) collectors.append_pending_length(loaded.first);
  return loaded;
}

}  // namespace

std::size_t object_end_bound(std::span<const std::size_t> object_offsets, std::size_t offset, std::size_t xref_position,
                             std::size_t file_length) noexcept {
  const auto next = std::ranges::upper_bound(object_offsets, offset);
  std::size_t bound = 0;
  if (offset < xref_position) {
    bound = next == object_offsets.end() ? xref_position : std::min(*next, xref_position);
  } else {
    bound = next == object_offsets.end() ? file_length : *next;
  }
  return std::min(bound, file_length);
}

std::vector<ObjectLoadItem> object_load_items(const TolerantXref& xref) {
  std::vector<ObjectLoadItem> items;
  items.reserve(xref.entries.size());
  for (const auto& [number, entry] : xref.entries) items.push_back({number, entry});
  return items;
}

std::map<std::uint32_t, std::uint32_t> compressed_members(const TolerantXref& xref) {
  std::map<std::uint32_t, std::uint32_t> members;
  for (const auto& [number, entry] : xref.entries) {
    if (const auto* compressed = std::get_if<XrefCompressed>(&entry)) members.emplace(number, compressed->container);
  }
  return members;
}

void ObjectLoadCollectors::store_first_error(TolerantError error) {
  const std::scoped_lock lock(first_error_lock_);
  if (first_error_) return;
  first_error_ = std::move(error);
  failed_.store(true, std::memory_order_release);
}

void ObjectLoadCollectors::append_stream_members(std::vector<LoadedObject> batch) {
  const std::scoped_lock lock(stream_members_lock_);
  if (stream_members_.empty()) {
    stream_members_ = std::move(batch);
    return;
  }
  std::ranges::move(batch, std::back_inserter(stream_members_));
}

void ObjectLoadCollectors::append_pending_length(ObjectId id) {
  const std::scoped_lock lock(pending_lengths_lock_);
  pending_lengths_.push_back(id);
}

std::optional<TolerantError> ObjectLoadCollectors::take_first_error() {
  const std::scoped_lock lock(first_error_lock_);
  return std::exchange(first_error_, std::nullopt);
}

std::vector<LoadedObject> ObjectLoadCollectors::take_stream_members() {
  const std::scoped_lock lock(stream_members_lock_);
  return std::exchange(stream_members_, {});
}

std::vector<ObjectId> ObjectLoadCollectors::take_pending_lengths() {
  const std::scoped_lock lock(pending_lengths_lock_);
  return std::exchange(pending_lengths_, {});
}

std::vector<LoadedObject> load_objects(std::span<const ObjectLoadItem> items, const ObjectLoadContext& context,
                                       ObjectLoadCollectors& collectors) {
  // Each slot belongs to one item, so threads never share a slot and the result keeps the
  // order of the items whatever thread filled what.
  std::vector<ItemResult> slots(items.size());
  base::parallel_for(items.size(), [&](std::size_t i) {
    if (!collectors.failed()) slots[i] = load_item(items[i], context, collectors);
  });
  std::vector<LoadedObject> loaded;
  loaded.reserve(items.size());
  for (ItemResult& slot : slots) {
    if (slot) loaded.push_back(std::move(*slot));
  }
  return loaded;
}

}  // namespace quirelet::pdf_reader
