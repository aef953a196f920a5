#pragma once
// Turns a document back into the bytes of a PDF file: an incremental update that appends one
// section to the loaded bytes, or a full rewrite holding only what the trailer reaches,
// renumbered from 1. Saving never changes the document and is deterministic: the same document
// and options give the same bytes, file identifier included.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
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

// Whether `save` writes `document` as an incremental update rather than in full.
[[nodiscard]] bool saves_incrementally(const CosDocument& document);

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

// Seconds since 1970-01-01 00:00:00 UTC as a PDF date in UTC, "D:YYYYMMDDHHmmSSZ"; earlier
// instants count back on the proleptic Gregorian calendar.
[[nodiscard]] std::string format_pdf_date(std::int64_t seconds);

}  // namespace quirelet::cos
