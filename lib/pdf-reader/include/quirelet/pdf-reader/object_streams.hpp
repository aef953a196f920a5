#pragma once
// Object streams, and the loading of every object of an unencrypted file at once on the
// data-parallel worker pool (`base::parallel_for`). The calling thread joins the pool's work and has it all
// finished before `load_objects` returns; nothing of the load keeps running afterwards.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/reader.hpp"
#include "quirelet/pdf-reader/stream_filters.hpp"
#include "quirelet/pdf-reader/xref.hpp"

namespace quirelet::pdf_reader {

// The members of one object stream; every member has generation 0.
using ObjectStreamMembers = std::map<ObjectId, TolerantObject>;
using LoadedObject = std::pair<ObjectId, TolerantObject>;

// Decodes the stream (within `decode_limit` when given) and parses the members its header
// lists. Damaged members are skipped (some with a warning); only an undecodable stream or a
// First/N that cannot be used fails the whole stream. When a number occurs twice, the later
// pair of the header wins.
[[nodiscard]] std::expected<ObjectStreamMembers, TolerantError> parse_object_stream(const TolerantStream& stream,
                                                                                    DecodeLimit decode_limit);

// Where the object at `offset` must end: at the next known object start, and, for an object
// before the cross-reference data, no later than that data (`xref_position` 0 bounds
// nothing); never past the file. A result below `offset` means the offset is unusable
// (InvalidOffset). `object_offsets` is ascending and duplicate-free.
[[nodiscard]] std::size_t object_end_bound(std::span<const std::size_t> object_offsets, std::size_t offset,
                                           std::size_t xref_position, std::size_t file_length) noexcept;

// One cross-reference entry to load.
struct ObjectLoadItem {
  std::uint32_t number = 0;
  TolerantXrefEntry entry;
};

// Every entry of the table, ascending by object number.
[[nodiscard]] std::vector<ObjectLoadItem> object_load_items(const TolerantXref& xref);
// Object number -> number of the object stream its Compressed entry names.
[[nodiscard]] std::map<std::uint32_t, std::uint32_t> compressed_members(const TolerantXref& xref);

// Read-only state shared by all threads of one `load_objects` call.
struct ObjectLoadContext {
  // File bytes, the document's cross-reference position, `strict` and `decode_limit`; also
  // used to fetch an indirect stream Length.
  const TolerantReader& reader;
  // Ascending, duplicate-free offsets of all Normal entries.
  std::span<const std::size_t> object_offsets;
  const std::map<std::uint32_t, std::uint32_t>& compressed_members;
  // Empty: no filter.
  const ObjectFilter& object_filter;
  bool encrypted = false;
};

// The side results of a load, each behind its own lock, held for one append or store only.
// Workers write them; the loading thread reads them once `load_objects` has returned.
class ObjectLoadCollectors {
 public:
  // Stores `error` unless an earlier one is there; from then on no new work items start.
  void store_first_error(TolerantError error);
  // One object stream's members as one batch, kept together.
  void append_stream_members(std::vector<LoadedObject> batch);
  void append_pending_length(ObjectId id);

  [[nodiscard]] bool failed() const noexcept { return failed_.load(std::memory_order_acquire); }

  // For the loading thread after the load.
  [[nodiscard]] std::optional<TolerantError> take_first_error();
  [[nodiscard]] std::vector<LoadedObject> take_stream_members();
  [[nodiscard]] std::vector<ObjectId> take_pending_lengths();

 private:
  std::mutex first_error_lock_;
  std::optional<TolerantError> first_error_;
  std::atomic<bool> failed_{false};
  std::mutex stream_members_lock_;
  std::vector<LoadedObject> stream_members_;
  std::mutex pending_lengths_lock_;
  std::vector<ObjectId> pending_lengths_;
};

// Parses every Normal entry at its offset in parallel; object streams met on the way are
// opened and their members go to `collectors` (not into the result). Returns the loaded
// objects in work-item order whatever thread produced them; an object keeps the id of its
// own header, so two items may give the same id (the caller's merge keeps the later one).
// Unreadable objects are logged and skipped unless the reader is strict; in strict mode the
// first fatal error lands in `collectors` and the returned list is to be discarded.
// A caller that wants fewer threads holds a `base::ParallelismLimit` around the call.
[[nodiscard]] std::vector<LoadedObject> load_objects(std::span<const ObjectLoadItem> items,
                                                     const ObjectLoadContext& context,
                                                     ObjectLoadCollectors& collectors);

}  // namespace quirelet::pdf_reader
