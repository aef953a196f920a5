#pragma once
// Finding document time-stamp dictionaries among the objects of a document: among a few given
// numbers, one by one over a whole document, and the search validation runs, which keeps what
// it found in the document's validation cache so that a later run only looks at what changed.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/sign/validation_cache.hpp"

namespace quirelet::sign {

// The time-stamps (dictionaries with /ByteRange) among `numbers`, in their order. None when one
// of them cannot be read, or is anything but a dictionary or an unclaimed Null, in the file as
// loaded or in the current state: then the numbers cannot stand in for a look at the whole file.
[[nodiscard]] std::optional<std::vector<cos::ObjectId>> find_document_timestamps(
    const cos::CosDocument& document, std::span<const std::uint32_t> numbers);

// A walk over `numbers` read through `snapshot`. `complete` belongs to the caller and turns false
// when an object cannot be read.
struct TimestampWalk {
  cos::DocumentSnapshot snapshot;
  std::vector<std::uint32_t> numbers;
  bool& complete;
  std::size_t position = 0;
};

// The next time-stamp of the walk (a dictionary or a stream's dictionary), none at the end.
[[nodiscard]] std::optional<cos::ObjectId> next_document_timestamp(TimestampWalk& walk);

// Most changed numbers and time-stamps the stored scan state is worked with.
inline constexpr std::size_t kMaxScanNumbers = 4096;

// Candidate time-stamps of the current document in ascending object number: the stored state of
// an earlier search of the same loaded file plus the objects changed since, or else a look at
// every live object. Stores what it found unless something makes the shortcut unsafe.
[[nodiscard]] std::vector<cos::ObjectId> search_document_timestamps(const cos::CosDocument& document,
                                                                    ValidationCache& cache);

}  // namespace quirelet::sign
