#pragma once
// The entry point of the tolerant reader: from the bytes of a file to a TolerantDocument.
// Damaged cross-reference data, wrong Size entries, junk before the header and broken single
// objects do not stop a load unless the options ask for strictness.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "quirelet/pdf-reader/document.hpp"
#include "quirelet/pdf-reader/reader.hpp"

namespace quirelet::pdf_reader {

// Borrows `bytes` for the call only; the document holds copies. Runs on the calling thread,
// which joins the worker pool while the objects of an unencrypted file load.
[[nodiscard]] std::expected<TolerantDocument, TolerantError> load_tolerant_document(std::span<const std::uint8_t> bytes,
                                                                                    TolerantLoadOptions options);

// The load itself, for callers that build the reader themselves (`reader.bytes` the whole
// file, an empty document). `object_filter` is handed to the parallel object load.
[[nodiscard]] std::expected<TolerantDocument, TolerantError> load_document_recovering(
    TolerantReader reader, const ObjectFilter& object_filter);

// Gives the streams listed in `pending` the content their Length (resolved now that every
// object is known) cuts out of `file` at their data position. Streams whose Length still
// cannot be resolved are logged and left as they are; anything else unusable is passed over.
void resolve_pending_lengths(TolerantDocument& document, std::span<const ObjectId> pending,
                             std::span<const std::uint8_t> file);

}  // namespace quirelet::pdf_reader
