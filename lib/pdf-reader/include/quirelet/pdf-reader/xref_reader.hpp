#pragma once
// Reading one cross-reference section at a byte offset: a classic "xref" table with its
// trailer, or a cross-reference stream whose dictionary serves as the trailer.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/reader.hpp"
#include "quirelet/pdf-reader/stream_filters.hpp"
#include "quirelet/pdf-reader/xref.hpp"

namespace quirelet::pdf_reader {

struct XrefSection {
  TolerantXref xref;
  TolerantDictionary trailer;
};

// One line of a classic table as written; the 32-bit generation is narrowed when stored.
struct XrefEntryLine {
  std::uint32_t offset = 0;
  std::uint32_t generation = 0;
  bool in_use = false;
};

struct XrefEntryLines {
  std::vector<XrefEntryLine> lines;
  ByteView rest;  // at the start of the first line that is not an entry
};

// The id of the «N G obj» header the bytes begin with (HT, LF, CR and SP between the parts;
// "obj" not followed by a letter or digit), or none.
[[nodiscard]] std::optional<ObjectId> looks_like_object_header(ByteView bytes) noexcept;

// A claimed section offset that misses "xref" by up to 64 bytes is moved to the nearest
// "xref" (never the one inside "startxref"), with a warning. Left alone when strict, at or
// past the end, or already at "xref" or an object header.
[[nodiscard]] std::size_t correct_xref_offset(const TolerantReader& reader, std::size_t offset);

// Reads the section at `offset` (at most the length of the reader's bytes), classic form
// first, then the stream form at the same place.
[[nodiscard]] std::expected<XrefSection, TolerantError> read_xref_section(const TolerantReader& reader,
                                                                          std::size_t offset);

// Turns a cross-reference stream into its table; the dictionary, without Length, W and
// Index, becomes the trailer. Bad Size, W, Index or too little data: Parse(InvalidXref).
[[nodiscard]] std::expected<XrefSection, TolerantError> decode_xref_stream(TolerantStream stream,
                                                                           DecodeLimit decode_limit);

// Reads entry lines until one does not parse. Outside strict mode a lone CR or LF also ends
// an entry.
[[nodiscard]] XrefEntryLines parse_xref_entries(ByteView input, bool strict);

// Stores the in-use entries of a subsection starting at object `start`; free entries and
// generations above 65535 are passed over, numbers beyond 32 bits skipped with a warning.
void add_xref_subsection(TolerantXref& table, std::uint64_t start, std::span<const XrefEntryLine> entries);

// The values of an Array of Integers (not dereferenced); ObjectType otherwise.
[[nodiscard]] std::expected<std::vector<std::int64_t>, TolerantError> integer_array(const TolerantObject& object);

}  // namespace quirelet::pdf_reader
