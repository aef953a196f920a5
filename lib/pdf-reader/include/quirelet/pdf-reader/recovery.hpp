#pragma once
// Rebuilding a cross-reference table by scanning a file for object headers, for files whose
// cross-reference data cannot be read. Objects inside object streams get no entries.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-reader/object.hpp"
#include "quirelet/pdf-reader/xref.hpp"
#include "quirelet/pdf-reader/xref_reader.hpp"

namespace quirelet::pdf_reader {

// Object numbers above this are taken for damage, and the scan keeps at most this many
// headers, so a hostile file cannot make the rebuilt table arbitrarily large.
inline constexpr std::uint32_t kMaxRecoveredObjectNumber = 1'000'000;
inline constexpr std::size_t kMaxObjectMarkers = 1'000'000;
inline constexpr std::size_t kMaxTrailerCandidates = 16;

struct ObjectMarker {
  std::uint32_t offset = 0;  // of the header's first digit
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  friend bool operator==(const ObjectMarker&, const ObjectMarker&) = default;
};

// Headers that start a line (after optional tabs and spaces), in file order. Stream data are
// jumped over, so headers quoted inside content streams do not count. `view` must be at most
// 4 GiB long so that every offset fits.
[[nodiscard]] std::vector<ObjectMarker> scan_object_markers(ByteView view);

// The last of the final 16 "trailer" keywords whose dictionary parses and whose Root refers
// to an object number of `table`.
[[nodiscard]] std::optional<TolerantDictionary> find_recovery_trailer(ByteView view, const TolerantXref& table);

// The whole rebuild: a table with one Normal entry per object number (the last header wins)
// and a trailer, or none. On success it logs that the table was rebuilt and why, naming
// `cause`, the error that ended the normal reading. `view` is at most 4 GiB long.
[[nodiscard]] std::optional<XrefSection> recover_xref(ByteView view, const TolerantError& cause);

}  // namespace quirelet::pdf_reader
