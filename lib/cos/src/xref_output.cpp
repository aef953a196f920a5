/*
 * Writes the cross-reference data of a file in its two forms, a classic table and a compressed
 * stream. Both split their entries into runs of consecutive numbers with the same helper, which
 * relies on the maps being ordered by number. The stream form turns entries into rows of three
 * fields, sizes the columns to the largest values, applies a predictor and compresses the result.
 * It also closes the file with startxref and the end marker, while the table form leaves the
 * trailer to its caller.
 */
#include "xref_output.hpp"

#include <algorithm>
#include <string_view>

#include "byte_output.hpp"
#include "quirelet/cos/serialize.hpp"

namespace quirelet::cos {
namespace {

using Out = std::vector<std::uint8_t>;

using output::append;
using output::append_decimal;
using output::append_padded;

// Each row has a fixed size so that readers can seek to a number.
void append_row(Out& out, const XrefTableRow& row) {
  // 10 digits, a space, 5 digits and a 4-byte ending make 20 bytes.
  append_padded(out, row.offset, 10);
  out.push_back(' ');
  append_padded(out, row.generation, 5);
  append(out, row.in_use ? " n \n" : " f \n");
}

// Calls `run(first, count)` for each run of consecutive numbers among the keys of `map`.
template <typename Map, typename Run>
void for_each_run(const Map& map, Run&& run) {
  // Keys 0, 1, 2, 5 give the runs (0, 3) and (5, 1). The sum below is taken in 64 bits, so a run
  // that reaches the largest 32-bit number does not wrap round to 0.
  auto it = map.begin();
  while (it != map.end()) {
    const std::uint32_t first = it->first;
    std::uint64_t count = 0;
    auto end = it;
    while (end != map.end() && static_cast<std::uint64_t>(end->first) == first + count) {
      ++end;
      ++count;
    }
    run(first, count, it, end);
    it = end;
  }
}

struct StreamRow {
  std::uint8_t type = 0;
  std::uint64_t field2 = 0;
  std::uint64_t field3 = 0;
};

// The meaning of the fields depends on the type: 0 is free, 1 lies at a file offset, 2 sits in an
// object stream at an index.
StreamRow stream_row(const XrefEntry& entry) {
  if (const auto* free = std::get_if<XrefFree>(&entry)) return {0, 0, free->generation};
  if (const auto* in_file = std::get_if<XrefInFile>(&entry)) return {1, in_file->offset, in_file->generation};
  const auto& compressed = std::get<XrefCompressed>(entry);
  return {2, compressed.stream_number, compressed.index};
}

// Bytes a big-endian field needs for `value`: 8 minus its leading zero bytes, at least 1.
std::size_t byte_width(std::uint64_t value) {
  // 300 needs 2 bytes: 300 >> 8 is 1, 300 >> 16 is 0. The bound of 8 also keeps the shift below 64
  // bits, where it would be undefined.
  std::size_t width = 1;
  while (width < 8 && (value >> (8 * width)) != 0) ++width;
  return width;
}

// Bytes of `value` above `width` are dropped, so the width has to come from the largest value of
// the column.
void put_big_endian(Out& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = width; i > 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * (i - 1))));
}

// Rows of the stream with the PNG Up predictor applied: readers undo it, and it turns the
// slowly growing offsets into mostly zero bytes that deflate compresses well.
Out predicted_rows(const std::vector<StreamRow>& rows, std::size_t w2, std::size_t w3) {
  const std::size_t width = 1 + w2 + w3;
  Out plain;
  plain.reserve(rows.size() * width);
  for (const StreamRow& row : rows) {
    plain.push_back(row.type);
    put_big_endian(plain, row.field2, w2);
    put_big_endian(plain, row.field3, w3);
  }
  Out predicted;
  predicted.reserve(rows.size() * (width + 1));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The PNG filter type of the row, Up; it comes before every row and is not counted in Columns.
    predicted.push_back(2);
    for (std::size_t c = 0; c < width; ++c) {
      const std::uint8_t above = r == 0 ? 0 : plain[(r - 1) * width + c];
      // Differences wrap modulo 256: 5 below 250 is stored as 11, and 250 + 11 gives 5 again.
      predicted.push_back(static_cast<std::uint8_t>(plain[r * width + c] - above));
    }
  }
  return predicted;
}

CosObject integer_array(std::initializer_list<std::int64_t> values) {
  CosArray array;
  for (std::int64_t value : values) array.emplace_back(value);
  return array;
}

}  // namespace

void write_xref_table(Out& out, const XrefTableRows& rows, bool with_free_head) {
  append(out, "xref\n");
  XrefTableRows with_head;
  const XrefTableRows* table = &rows;
  if (with_free_head) {
    with_head = rows;
    // Number 0 heads the free list; a row already there is replaced, in a copy that leaves the
    // caller's rows alone.
    with_head[0] = XrefTableRow{0, 65535, false};
    table = &with_head;
  }
  for_each_run(*table, [&](std::uint32_t first, std::uint64_t count, auto begin, auto end) {
    append_decimal(out, first);
    out.push_back(' ');
    append_decimal(out, count);
    out.push_back('\n');
    for (auto it = begin; it != end; ++it) append_row(out, it->second);
  });
}

void write_xref(Out& out, std::uint64_t base_offset, const CosDictionary& trailer, XrefEntries entries,
                std::uint32_t number) {
  // The stream object starts here, so nothing may be appended to `out` before it is written. With
  // a base of 1000 and 250 bytes in `out` the offset is 1250.
  const std::uint64_t offset = base_offset + out.size();
  // The stream lists itself, and has to be added before the widths and the index are worked out.
  entries[number] = XrefInFile{0, offset};
  // Without Prev no earlier section can supply the head of the free list.
  if (!trailer.contains("Prev") && !entries.contains(0)) entries[0] = XrefFree{65535};

  std::vector<StreamRow> rows;
  rows.reserve(entries.size());
  std::size_t w2 = 1;
  std::size_t w3 = 1;
  for (const auto& [_, entry] : entries) {
    rows.push_back(stream_row(entry));
    w2 = std::max(w2, byte_width(rows.back().field2));
    w3 = std::max(w3, byte_width(rows.back().field3));
  }

  // Pairs of first number and count; they follow the same map order as the rows, which carry no
  // numbers of their own.
  CosArray index;
  for_each_run(entries, [&](std::uint32_t first, std::uint64_t count, auto, auto) {
    index.emplace_back(std::int64_t{first});
    index.emplace_back(static_cast<std::int64_t>(count));
  });

  CosDictionary dict = trailer.clone();
  dict.set("Type", CosObject::new_name("XRef"));
  // Size is one above the highest object number, which `number` therefore has to be.
  dict.set("Size", CosObject(static_cast<std::int64_t>(number) + 1));
  dict.set("W", integer_array({1, static_cast<std::int64_t>(w2), static_cast<std::int64_t>(w3)}));
  dict.set("Index", CosObject(std::move(index)));
  CosStream stream = CosStream::new_flate(std::move(dict), predicted_rows(rows, w2, w3));
  CosDictionary parms;
  parms.set("Predictor", CosObject(12));
  // With widths 1, 3 and 1 this is 5, though each stored row takes 6 bytes.
  parms.set("Columns", CosObject(static_cast<std::int64_t>(1 + w2 + w3)));
  stream.dict.set("DecodeParms", CosObject(std::move(parms)));

  write_indirect_object(number, 0, CosObject(std::move(stream)), out);
  append(out, "startxref\n");
  append_decimal(out, offset);
  append(out, "\n%%EOF\n");
}

}  // namespace quirelet::cos
