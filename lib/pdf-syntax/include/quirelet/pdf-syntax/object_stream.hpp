#pragma once
// Opening a decoded object stream: its header of (object number, offset) pairs, from which each
// member is read under a context marked as inside an object stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_syntax {

struct ObjectStreamEntry {
  std::uint32_t number;
  std::size_t offset;  // absolute within the decoded data: the pair's offset plus /First
};

// One opened object stream. `data` is a view of the decoded bytes, owned by the document's
// object cache (or by whoever decoded them), which must outlive the index.
struct ObjectStreamIndex {
  std::vector<ObjectStreamEntry> entries;
  // The caller's context with the in-object-stream flag set (a detached one unchanged):
  // strings of members are not decrypted again, the whole stream was decrypted already.
  SyntaxContext context;
  std::span<const std::uint8_t> data;

  // A reader at member `i`'s offset, white space and comments skipped; nothing when `i` is
  // past the pair list or the offset lies outside the data.
  [[nodiscard]] std::optional<SyntaxReader> member_reader(std::size_t i) const noexcept;
};

// Reads /N and /First of `dict` (each direct or through a reference, non-negative) and then N
// pairs from the start of `data`, white space and comments skipped before each number. Nothing
// when /N or /First is missing or any of the 2N numbers cannot be read; offsets are not checked
// against the data here (a member outside it fails when read).
[[nodiscard]] std::optional<ObjectStreamIndex> read_object_stream_index(const SyntaxDict& dict,
                                                                        std::span<const std::uint8_t> data,
                                                                        const SyntaxContext& context);

// The absolute offset of member `i` of object stream `id`, whose dictionary is `dict` and whose
// decoded bytes are `data`. The pair list is read as read_object_stream_index reads it and kept
// in the document's ObjectStreamOffsets (a detached context reads it on every call), so that
// reading every member of a stream does not read its whole pair list each time. Nothing when
// the list cannot be read or has no member `i`.
[[nodiscard]] std::optional<std::size_t> object_stream_member_offset(SyntaxObjectId id, const SyntaxDict& dict,
                                                                     std::span<const std::uint8_t> data,
                                                                     std::uint64_t i, const SyntaxContext& context);

// A reader at `offset` of `data`, white space and comments skipped; nothing when the offset
// lies outside the data.
[[nodiscard]] std::optional<SyntaxReader> object_stream_member_reader(std::span<const std::uint8_t> data,
                                                                      std::size_t offset) noexcept;

// The context members of an object stream are read under: `context` with the in-object-stream
// flag set (a detached one unchanged).
[[nodiscard]] SyntaxContext object_stream_member_context(const SyntaxContext& context);

// The decoded bytes of object stream `id` of the document `context` is bound to, decoded once
// per document through its object cache: the first request resolves the stream through the
// context and decodes its whole filter chain without a limit; a failure is kept too. Nothing
// for a detached context or when the stream cannot be resolved or decoded.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> object_stream_data(SyntaxObjectId id,
                                                                              const SyntaxContext& context);

}  // namespace quirelet::pdf_syntax
