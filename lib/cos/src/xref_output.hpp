#pragma once
// Writes the cross-reference section of a saved file: a classic table, or a compressed
// cross-reference stream object followed by its closing "startxref" lines. Neither fails.
#include <cstdint>
#include <map>
#include <vector>

#include "quirelet/cos/object.hpp"
#include "quirelet/cos/xref_entry.hpp"

namespace quirelet::cos {

// One row of a classic table; a free row carries offset 0.
struct XrefTableRow {
  std::uint64_t offset = 0;
  std::uint16_t generation = 0;
  bool in_use = false;
  friend bool operator==(const XrefTableRow&, const XrefTableRow&) = default;
};

// Rows and entries are keyed by object number, ascending, one value per number.
using XrefTableRows = std::map<std::uint32_t, XrefTableRow>;
using XrefEntries = std::map<std::uint32_t, XrefEntry>;

// Appends "xref", LF and the rows cut into runs of consecutive numbers, each row 20 bytes.
// `with_free_head` puts the free row of object 0 (generation 65535) first, as a full rewrite
// needs; the caller appends the trailer and the closing lines.
void write_xref_table(std::vector<std::uint8_t>& out, const XrefTableRows& rows, bool with_free_head);

// Appends the cross-reference stream object `number` (generation 0) holding `entries` plus its
// own row, with the keys of `trailer` copied into its dictionary, then "startxref", its offset
// and "%%EOF". `base_offset` is the count of bytes that will stand before `out` in the final
// file. Without /Prev in the trailer and without an entry for object 0, object 0 is added as
// free with generation 65535. The stream is never encrypted.
void write_xref(std::vector<std::uint8_t>& out, std::uint64_t base_offset, const CosDictionary& trailer,
                XrefEntries entries, std::uint32_t number);

}  // namespace quirelet::cos
