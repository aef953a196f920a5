// The normal road: startxref and the chain of cross-reference tables and streams.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/stream.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "whole_stream.hpp"

namespace quirelet::pdf_syntax {

namespace {

constexpr std::string_view kStartXref = "startxref";
constexpr std::size_t kTableEntrySize = 20;

bool is_accepted_width(std::uint8_t width) noexcept {
  return width <= 4 || width == 8;
}

// One big-endian field of a cross-reference stream entry; values are 32-bit, so an 8-byte
// field with any of its upper four bytes set is refused.
std::optional<std::uint64_t> read_field(SyntaxReader& reader, std::uint8_t width) noexcept {
  const auto rest = reader.rest();
  if (rest.size() < width) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | rest[i];
  if (value > 0xFFFF'FFFFu) return std::nullopt;
  reader.set_position(reader.position() + width);
  return value;
}

// The ten or five decimal digits of one table cell.
std::optional<std::uint64_t> read_digits(std::span<const std::uint8_t> cell) noexcept {
  std::uint64_t value = 0;
  for (const std::uint8_t c : cell) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct SubsectionHeader {
  std::uint32_t first;
  std::uint32_t count;
};

// One section's own entries, kept apart until the older sections it chains to are read: the
// numbers it marks free remove what those said, then its objects in use go in.
struct SectionEntries {
  SyntaxXrefTable table;
  std::unordered_set<std::uint32_t> freed;

  void enter_in_use(SyntaxXrefTable& into) const {
    for (const auto& [id, entry] : table) into.insert_or_assign(id, entry);
  }
};

// "first count" with white space around; the position is restored when there is none.
std::optional<SubsectionHeader> read_subsection_header(SyntaxReader& reader) noexcept {
  const std::size_t start = reader.position();
  reader.skip_white_space();
  const auto first = reader.read_u32();
  reader.skip_white_space();
  const auto count = first ? reader.read_u32() : std::nullopt;
  if (!first || !count) {
    reader.set_position(start);
    return std::nullopt;
  }
  reader.skip_white_space();
  return SubsectionHeader{*first, *count};
}

std::optional<std::uint64_t> chained_offset(const SyntaxDict& dict, std::string_view key) {
  // Widened with the sign: a negative value lands beyond the file and fails there.
  const auto value = dict.get_i32(key);
  if (!value) return std::nullopt;
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(*value));
}

std::optional<std::span<const std::uint8_t>> read_stream_section(std::span<const std::uint8_t> file,
                                                                 SyntaxReader reader, SyntaxXrefTable& table,
                                                                 std::set<std::uint64_t>& visited) {
  const SyntaxContext detached = SyntaxContext::detached(false);
  if (!reader.read_object_header()) return std::nullopt;
  reader.skip_white_space_and_comments();
  const auto stream = reader.read_stream(detached);
  if (!stream) return std::nullopt;
  const SyntaxDict& dict = stream->dict;

  if (const auto prev = chained_offset(dict, "Prev")) {
    if (!read_xref_stream(file, *prev, table, visited)) return std::nullopt;
  }
  const auto size = dict.get_u32("Size");
  if (!size) return std::nullopt;
  auto w_reader = dict.value_reader("W");
  if (!w_reader) return std::nullopt;
  const auto w = w_reader->read_u8_triple(detached);
  if (!w || (*w)[1] > 8) return std::nullopt;

  const auto decoded = decode_whole_stream(*stream);
  if (!decoded) return std::nullopt;
  SyntaxReader entries(*decoded);

  SectionEntries own;
  if (!dict.contains_key("Index")) {
    if (!read_xref_stream_subsection(entries, 0, *size, (*w)[0], (*w)[1], (*w)[2], own.table, &own.freed)) {
      return std::nullopt;
    }
  } else if (const auto index = dict.get_array("Index")) {
    // Pairs are read until one cannot be completed: an odd last element or a reference
    // (which a detached context cannot resolve) ends the list quietly.
    auto pairs = index->iter();
    while (const auto pair = pairs.next_u32_pair()) {
      if (!read_xref_stream_subsection(entries, (*pair)[0], (*pair)[1], (*w)[0], (*w)[1], (*w)[2], own.table,
                                       &own.freed)) {
        return std::nullopt;
      }
    }
  }
  table.erase_numbers(own.freed);
  own.enter_in_use(table);
  return dict.bytes();
}

std::optional<std::span<const std::uint8_t>> read_table_section(std::span<const std::uint8_t> file, SyntaxReader reader,
                                                                SyntaxXrefTable& table,
                                                                std::set<std::uint64_t>& visited) {
  const SyntaxContext detached = SyntaxContext::detached(false);
  reader.skip_white_space();  // comments are not skipped here
  if (!reader.consume("xref")) return std::nullopt;
  const std::size_t after_keyword = reader.position();

  // First pass: step over the entries, taken to be 20 bytes each, to reach the trailer.
  while (const auto header = read_subsection_header(reader)) {
    const std::uint64_t jump = std::uint64_t{header->count} * kTableEntrySize;
    if (jump > file.size() - reader.position()) return std::nullopt;
    reader.set_position(reader.position() + static_cast<std::size_t>(jump));
  }
  reader.skip_white_space();
  if (!reader.consume("trailer")) return std::nullopt;
  reader.skip_white_space();
  const auto trailer = reader.read_dict(detached);
  if (!trailer) return std::nullopt;

  // Older sections first, so that this table's own entries replace theirs.
  if (const auto prev = chained_offset(*trailer, "Prev")) {
    if (!read_xref_stream(file, *prev, table, visited)) return std::nullopt;
  }

  reader.set_position(after_keyword);
  SectionEntries own;
  while (const auto header = read_subsection_header(reader)) {
    if (std::uint64_t{header->first} + header->count > 0xFFFF'FFFFu) return std::nullopt;
    for (std::uint32_t i = 0; i < header->count; ++i) {
      const auto entry = reader.rest();
      if (entry.size() < kTableEntrySize) return std::nullopt;
      // Every digit cell must hold digits, whatever the entry's type.
      const auto offset = read_digits(entry.first(10));
      const auto generation = read_digits(entry.subspan(11, 5));
      if (!offset || *offset > 0xFFFF'FFFFu || !generation) return std::nullopt;
      const std::uint32_t number = header->first + i;
      if (entry[17] == 'n') {
        own.table.insert_or_assign(SyntaxObjectId::from_unsigned(number, static_cast<std::uint32_t>(*generation)),
                                   SyntaxXrefEntry::in_file(*offset));
      } else {
        own.freed.insert(number);
      }
      reader.set_position(reader.position() + kTableEntrySize);
    }
  }
  // What this table frees is gone from the older sections; a hybrid file's stream then fills in
  // the objects the table lists as free for older readers, and the table's own entries win.
  table.erase_numbers(own.freed);
  if (const auto stm = chained_offset(*trailer, "XRefStm")) {
    if (!read_xref_stream(file, *stm, table, visited)) return std::nullopt;
  }
  own.enter_in_use(table);
  return trailer->bytes();
}

}  // namespace

bool read_xref_stream_subsection(SyntaxReader& reader, std::uint32_t first, std::uint32_t count, std::uint8_t w0,
                                 std::uint8_t w1, std::uint8_t w2, SyntaxXrefTable& table,
                                 std::unordered_set<std::uint32_t>* freed) {
  if (count == 0) return true;
  if (!is_accepted_width(w0) || !is_accepted_width(w1) || !is_accepted_width(w2)) return false;
  // Rows of width 0 hold no data: reading them would enter as many made-up entries as the
  // file's count asks for (up to four billion) without consuming a byte.
  const std::size_t row_width = std::size_t{w0} + w1 + w2;
  if (row_width == 0) return false;
  // Room for the rows the data can actually hold; a count far beyond the data reserves no more.
  table.reserve(table.size() + std::min<std::size_t>(count, reader.rest().size() / row_width));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t number = first + i;
    std::uint64_t type = 1;
    if (w0 != 0) {
      const auto field = read_field(reader, w0);
      if (!field) return false;
      type = *field;
    }
    switch (type) {
      case 0: {
        if (reader.rest().size() < std::size_t{w1} + w2) return false;
        reader.set_position(reader.position() + w1 + w2);
        if (freed != nullptr) freed->insert(number);
        break;
      }
      case 1: {
        const auto offset = w1 != 0 ? read_field(reader, w1) : std::optional<std::uint64_t>(0);
        if (!offset) return false;
        const auto generation = w2 != 0 ? read_field(reader, w2) : std::optional<std::uint64_t>(0);
        if (!generation) return false;
        table.insert_or_assign(SyntaxObjectId::from_unsigned(number, static_cast<std::uint32_t>(*generation)),
                               SyntaxXrefEntry::in_file(*offset));
        break;
      }
      case 2: {
        if (w1 == 0) return false;
        const auto stream = read_field(reader, w1);
        if (!stream) return false;
        const auto index = w2 != 0 ? read_field(reader, w2) : std::optional<std::uint64_t>(0);
        if (!index) return false;
        table.insert_or_assign(SyntaxObjectId::from_unsigned(number, 0),
                               SyntaxXrefEntry::in_object_stream(static_cast<std::uint32_t>(*stream), *index));
        break;
      }
      default: return false;
    }
  }
  return true;
}

std::optional<std::span<const std::uint8_t>> read_xref_stream(std::span<const std::uint8_t> file, std::uint64_t offset,
                                                              SyntaxXrefTable& table,
                                                              std::set<std::uint64_t>& visited_offsets) {
  if (!visited_offsets.insert(offset).second) return std::nullopt;  // a /Prev or /XRefStm loop
  if (visited_offsets.size() > kMaxXrefSections) return std::nullopt;
  if (offset > file.size()) return std::nullopt;
  SyntaxReader reader(file, static_cast<std::size_t>(offset));
  reader.skip_white_space_and_comments();
  if (SyntaxReader probe = reader; probe.read_object_header()) {
    return read_stream_section(file, reader, table, visited_offsets);
  }
  return read_table_section(file, reader, table, visited_offsets);
}

std::expected<std::shared_ptr<SyntaxXref>, SyntaxOpenError> find_startxref(const base::SharedBytes& file,
                                                                           std::span<const std::uint8_t> password) {
  const auto bytes = file.span();
  const auto found = std::ranges::find_end(bytes, kStartXref);
  if (found.empty()) return std::unexpected(SyntaxOpenError::Invalid);
  SyntaxReader reader(bytes, static_cast<std::size_t>(found.end() - bytes.begin()));
  reader.skip_white_space_and_comments();
  const auto offset = reader.read_i32();
  if (!offset || *offset < 0) return std::unexpected(SyntaxOpenError::Invalid);

  SyntaxXrefTable table;
  std::set<std::uint64_t> visited_offsets;
  const auto trailer = read_xref_stream(bytes, static_cast<std::uint64_t>(*offset), table, visited_offsets);
  if (!trailer) return std::unexpected(SyntaxOpenError::Invalid);
  return open_pdf_trailer(file, std::move(table), TrailerDictionary{*trailer}, false, password);
}

}  // namespace quirelet::pdf_syntax
