#include "quirelet/pdf-syntax/object_stream.hpp"

#include <algorithm>
#include <cstdint>

#include "quirelet/pdf-syntax/stream.hpp"
#include "quirelet/pdf-syntax/typed_access.hpp"
#include "quirelet/pdf-syntax/xref.hpp"
#include "whole_stream.hpp"

namespace quirelet::pdf_syntax {

std::optional<SyntaxReader> object_stream_member_reader(std::span<const std::uint8_t> data,
                                                        std::size_t offset) noexcept {
  if (offset > data.size()) return std::nullopt;
  SyntaxReader reader(data, offset);
  reader.skip_white_space_and_comments();
  return reader;
}

SyntaxContext object_stream_member_context(const SyntaxContext& context) {
  SyntaxContext member = context;
  if (member.is_document_bound()) member.make_mut().in_object_stream = true;
  return member;
}

std::optional<SyntaxReader> ObjectStreamIndex::member_reader(std::size_t i) const noexcept {
  if (i >= entries.size()) return std::nullopt;
  return object_stream_member_reader(data, entries[i].offset);
}

std::optional<ObjectStreamIndex> read_object_stream_index(const SyntaxDict& dict, std::span<const std::uint8_t> data,
                                                          const SyntaxContext& context) {
  const auto n = dict.get_usize("N");
  if (!n) return std::nullopt;
  const auto first = dict.get_usize("First");
  if (!first) return std::nullopt;

  ObjectStreamIndex index;
  SyntaxReader reader(data);
  // Each pair needs at least four bytes ("1 0 "), so a larger /N cannot be satisfied and must
  // not size the list.
  index.entries.reserve(std::min(*n, data.size() / 4 + 1));
  for (std::size_t i = 0; i < *n; ++i) {
    reader.skip_white_space_and_comments();
    const auto number = reader.read_u32();
    if (!number) return std::nullopt;
    reader.skip_white_space_and_comments();
    const auto offset = reader.read_usize();
    if (!offset) return std::nullopt;
    // An offset that overflows with /First lies outside any data: keep it out of reach.
    const std::size_t absolute = *offset > SIZE_MAX - *first ? SIZE_MAX : *offset + *first;
    index.entries.push_back({*number, absolute});
  }
  index.context = object_stream_member_context(context);
  index.data = data;
  return index;
}

std::optional<std::size_t> object_stream_member_offset(SyntaxObjectId id, const SyntaxDict& dict,
                                                       std::span<const std::uint8_t> data, std::uint64_t i,
                                                       const SyntaxContext& context) {
  const SyntaxXref* xref = context.xref();
  ObjectStreamOffsets* kept = xref != nullptr ? xref->object_stream_offsets.get() : nullptr;
  ObjectStreamOffsets::Offsets offsets = kept != nullptr ? kept->find(id.unsigned_num()) : nullptr;
  if (!offsets) {
    // Read outside any lock: the pair list may name /N or /First through references, whose
    // resolving can read other object streams. A list that cannot be read is not kept, so
    // every later request fails the same way.
    const std::optional<ObjectStreamIndex> index = read_object_stream_index(dict, data, context);
    if (!index) return std::nullopt;
    std::vector<std::size_t> read;
    read.reserve(index->entries.size());
    for (const ObjectStreamEntry& entry : index->entries) read.push_back(entry.offset);
    if (kept == nullptr) return i < read.size() ? std::optional(read[static_cast<std::size_t>(i)]) : std::nullopt;
    offsets = kept->keep(id.unsigned_num(), std::move(read));
  }
  if (i >= offsets->size()) return std::nullopt;
  return (*offsets)[static_cast<std::size_t>(i)];
}

std::optional<std::span<const std::uint8_t>> object_stream_data(SyntaxObjectId id, const SyntaxContext& context) {
  const SyntaxXref* xref = context.xref();
  if (xref == nullptr || !xref->object_cache) return std::nullopt;
  return xref->object_cache->get_or_insert(id, [&]() -> ObjectCache::FillResult {
    const auto stream =
        resolve_as(context, id, [](SyntaxReader& r, const SyntaxContext& c) { return r.read_stream(c); });
    if (!stream) return std::nullopt;
    return decode_whole_stream(*stream);
  });
}

}  // namespace quirelet::pdf_syntax
