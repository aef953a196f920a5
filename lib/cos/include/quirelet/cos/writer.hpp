#pragma once
// Turns a document back into the bytes of a PDF file: an incremental update that appends one
// section to the loaded bytes, or a full rewrite holding only what the trailer reaches,
// renumbered from 1. Saving never changes the document and is deterministic: the same document
// and options give the same bytes, file identifier included.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/error.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::cos {

// The seed every caller passes for file identifiers: the bytes of "QUIRELET", most significant
// first.
inline constexpr std::uint64_t kFileIdSeed = 0x5155'4952'454C'4554;

struct SaveOptions {
  // A date text made by `format_pdf_date`; when present it becomes the information
  // dictionary's /ModDate.
  std::optional<std::string> modification_date;
  std::uint64_t file_id_seed = kFileIdSeed;
  // Full rewrite only: plain objects go into object streams and the cross-reference data into
  // a cross-reference stream. Incremental updates always write plain objects.
  bool object_streams = false;
};

// Saves incrementally when the document was loaded from readable cross-reference data with the
// full decode limit and neither its encryption nor its content was reworked; otherwise writes
// it in full. Fails with ReadOnly for a document loaded with a limit below 1 GiB.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, CosError> save(const CosDocument& document,
                                                                      const SaveOptions& options);

// The full rewrite. Objects that cannot be loaded are left out and references to them become
// null; so are objects that are nothing but a reference leading to no object. Fails with
// ReadOnly, with Syntax "too many objects to save", with Syntax "object N read differently
// while saving; nothing was written", or with the error of a failed load; on failure nothing is
// returned.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, CosError> save_document(const CosDocument& document,
                                                                               const SaveOptions& options);

// Sets /ModDate in `document`'s information dictionary (through the change map, creating the
// dictionary when the trailer names none) when the options carry a date.
void set_info_entry(CosDocument& document, const SaveOptions& options);

// What both saves do to the page tree first, through `document`'s change map. Kids that lead to
// no object are what readers skip, but written as null into a file with a clean cross-reference
// table they make strict readers refuse the tree: every node with such kids is replaced by a
// copy without them, and /Count of that node and of its ancestors is set to the leaves that
// remain. A catalog whose /Pages leads to no object gets an empty tree. A sound tree is left
// exactly as it is.
void drop_missing_page_tree_kids(CosDocument& document);

// Seconds since 1970-01-01 00:00:00 UTC as a PDF date in UTC, "D:YYYYMMDDHHmmSSZ"; earlier
// instants count back on the proleptic Gregorian calendar.
[[nodiscard]] std::string format_pdf_date(std::int64_t seconds);

// Gives `trailer` an /ID of two equal 16-byte hexadecimal strings derived from `seed` and
// `bytes`, unless it already has an /ID array of two elements.
void ensure_file_id(CosDictionary& trailer, std::uint64_t seed, std::span<const std::uint8_t> bytes);

struct ObjectIdHash {
  [[nodiscard]] std::size_t operator()(ObjectId id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.number} << 16) | id.generation);
  }
};
// Old (number, generation) as references name it, to the new object number.
using RenumberMap = std::unordered_map<ObjectId, std::uint32_t, ObjectIdHash>;

// A copy of `object` in which every reference in `map` points at its new number, generation
// 0, and every other reference is null. Stream data is shared, not copied.
[[nodiscard]] CosObject renumber_object(const CosObject& object, const RenumberMap& map);

// Loads `id` again for writing and checks it is still what discovery saw: a Null object, or a
// stream where `expect_stream` says otherwise (and the reverse), fails with Syntax at offset 0,
// "object N read differently while saving; nothing was written".
[[nodiscard]] std::expected<ObjectRef, CosError> fetch_for_writing(DocumentSnapshot& snapshot, ObjectId id,
                                                                   bool expect_stream);

}  // namespace quirelet::cos
