#pragma once
// The working state of one tolerant load and the caller's options for it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/pdf-reader/document.hpp"

namespace quirelet::pdf_reader {

// Called for every object the parallel load produces, with its number, generation and the
// object (which it may change). Nothing drops the object; for an object-stream member a
// returned pair takes the member's place.
using ObjectFilter =
    std::function<std::optional<std::pair<ObjectId, TolerantObject>>(std::uint32_t, std::uint16_t, TolerantObject&)>;

struct TolerantLoadOptions {
  // Largest decoded size of a cross-reference or object stream; none is unlimited.
  std::optional<std::size_t> decode_limit;
  // Tried after the empty password on encrypted files.
  std::optional<std::string> password;
  ObjectFilter object_filter;  // empty: no filter
  // Turns the forgiving steps off.
  bool strict = false;
};

// Ids already being fetched in one resolution; guards against Length reference cycles.
using VisitedSet = std::set<ObjectId>;

// The members of one decoded object stream, or why it could not be used.
using FetchedObjectStream = std::expected<std::map<ObjectId, TolerantObject>, TolerantError>;

// Object streams that fetches of compressed objects have decoded during one load. Without it,
// a file whose many stream Lengths all point into one large object stream would decode that
// stream once per Length: quadratic work from a few kilobytes of hostile input.
class FetchedObjectStreams {
 public:
  [[nodiscard]] std::shared_ptr<const FetchedObjectStream> find(std::uint32_t container) const;
  // Keeps the first result stored for a container; returns the one kept.
  std::shared_ptr<const FetchedObjectStream> store(std::uint32_t container, FetchedObjectStream result);

 private:
  mutable std::mutex lock_;
  std::map<std::uint32_t, std::shared_ptr<const FetchedObjectStream>> streams_;
};

struct TolerantReader {
  TolerantReader() = default;
  TolerantReader(std::span<const std::uint8_t> file_bytes, TolerantLoadOptions load_options)
      : options(std::move(load_options)), bytes(file_bytes) {}

  TolerantLoadOptions options;
  TolerantDocument document;
  // The caller's file bytes, borrowed for the load; after the header step they start at the
  // '%' of "%PDF-" and every offset of the load counts from there.
  std::span<const std::uint8_t> bytes;
  // Ascending, without duplicates: offsets of all Normal cross-reference entries.
  std::vector<std::size_t> object_offsets;
  // Raw bytes of each object, header to just after endobj; encrypted path only.
  std::map<ObjectId, Bytes> raw_objects;
  // Present once the security handler is set up; objects are read unencrypted until then.
  std::shared_ptr<const TolerantCryptContext> crypt_context;
  // Shared by the worker threads of the load; see FetchedObjectStreams.
  std::shared_ptr<FetchedObjectStreams> fetched_object_streams = std::make_shared<FetchedObjectStreams>();

  // Reads one object straight from the file through the cross-reference table without
  // storing it. `visited` belongs to the caller's resolution and is only ever added to.
  [[nodiscard]] std::expected<TolerantObject, TolerantError> fetch_object(ObjectId id, VisitedSet& visited) const;
};

}  // namespace quirelet::pdf_reader
