// Reading one cross-reference section: a classic table with its trailer, or a cross-reference
// stream.
#include <algorithm>
#include <limits>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"

namespace quirelet::cos {
namespace {

// Object numbers are 32-bit, so a range may end at 2^32 and no further. valid_range accepts first
// 4294967295 with count 1 and refuses count 2, which is what keeps the later casts to
// std::uint32_t from wrapping.
constexpr std::uint64_t kObjectNumberSpace = 1ULL << 32;
constexpr std::int64_t kMaxSubsectionEntries = 10'000'000;
constexpr std::uint64_t kMaxXrefStreamRows = 8'388'607;
// Eight bytes fill the 64-bit value read_field builds; a wider field would shift its leading bytes
// out.
constexpr unsigned kMaxFieldWidth = 8;

// The sign of `first` is tested before its cast, and with `first` under 2^32 the sum of the two
// cannot overflow 64 bits. A count of 0 is valid and lists nothing.
bool valid_range(std::int64_t first, std::int64_t count) {
  return first >= 0 && static_cast<std::uint64_t>(first) < kObjectNumberSpace && count >= 0 &&
         static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(count) <= kObjectNumberSpace;
}

// An optional single '+' and decimal digits within 64 bits.
std::optional<std::uint64_t> parse_offset(std::span<const std::uint8_t> token) {
  if (!token.empty() && token.front() == '+') token = token.subspan(1);
  return detail::parse_digits(token);
}

// A generation never makes a row fail: what is not a number, or exceeds 32 bits, reads as 0, and
// the rest is capped at 65535. So 70000 gives 65535 but 5000000000 gives 0.
std::uint16_t table_generation(std::span<const std::uint8_t> token) {
  const auto value = detail::parse_digits(token);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(*value, 65'535));
}

// Splits rows at whitespace instead of counting 20 bytes, so rows of another length still read.
// Returns nothing on success; on an error the rows already added stay in `entries`.
std::optional<CosError> read_table_entries(CosCursor& cursor, std::uint32_t start, std::uint32_t count,
                                           XrefIndex& entries) {
  for (std::uint32_t i = 0; i < count; ++i) {
    cursor.skip_whitespace();
    const auto offset = parse_offset(cursor.read_regular());
    cursor.skip_whitespace();
    const std::uint16_t generation = table_generation(cursor.read_regular());
    cursor.skip_whitespace();
    const std::span<const std::uint8_t> type = cursor.read_regular();
    const std::uint32_t number = start + i;
    if (type.size() == 1 && type[0] == 'f') {
      // try_emplace keeps an entry that is already there, so of several sections read into one
      // index the first to name a number wins. The hint at the end only saves time while numbers
      // ascend. A free row is accepted even if its offset is unreadable.
      entries.try_emplace(entries.end(), number, XrefFree{generation});
    } else if (type.size() == 1 && type[0] == 'n' && offset) {
      // An in-use row with offset 0 is skipped without an error, which leaves the number open for
      // another section to fill.
      if (*offset != 0) entries.try_emplace(entries.end(), number, XrefInFile{generation, *offset});
    } else {
      return CosError::syntax("bad xref entry", cursor.position());
    }
  }
  return std::nullopt;
}

// Takes one subsection per round until the keyword "trailer"; a dictionary after it is the only
// successful way out. The start position is left for parse_xref_section to set.
std::expected<ParsedXrefSection, CosError> read_table(CosCursor& cursor, XrefIndex& entries) {
  while (true) {
    cursor.skip_whitespace();
    if (cursor.match_keyword("trailer")) {
      auto trailer = parse_object(cursor, 0);
      if (!trailer) return std::unexpected(std::move(trailer.error()));
      if (CosDictionary* dict = trailer->as_dictionary()) return ParsedXrefSection{std::move(*dict), false};
      return std::unexpected(CosError::syntax("trailer is not a dictionary", cursor.position()));
    }
    // Whatever is not two integers here, unreadable syntax included, means the table is broken.
    const auto start = parse_object(cursor, 0);
    const auto count = parse_object(cursor, 0);
    if (!start || !count || start->as_integer() == nullptr || count->as_integer() == nullptr)
      return std::unexpected(CosError::syntax("bad xref subsection header", cursor.position()));
    const std::int64_t first = *start->as_integer();
    const std::int64_t length = *count->as_integer();
    // Both limits are checked before the casts below, so narrowing to 32 bits loses nothing.
    if (!valid_range(first, length) || length > kMaxSubsectionEntries)
      return std::unexpected(CosError::syntax("invalid xref object range", cursor.position()));
    if (auto failed =
            read_table_entries(cursor, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(length), entries))
      return std::unexpected(std::move(*failed));
  }
}

// Big-endian: the bytes 01 2C with width 2 give 300. Width 0 gives 0 and leaves `pos` alone. The
// caller must pass a row long enough for the width.
std::uint64_t read_field(std::span<const std::uint8_t> row, std::size_t& pos, unsigned width) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < width; ++i) value = (value << 8) | row[pos++];
  return value;
}

// Fields are read in order because `pos` carries over. With widths 1, 2, 1 the row 01 01 2C 00
// becomes an in-file entry at offset 300, generation 0.
void add_stream_row(std::span<const std::uint8_t> row, const std::vector<unsigned>& widths, std::uint32_t number,
                    XrefIndex& entries) {
  std::size_t pos = 0;
  // A type field of width 0 means type 1, an object in the file.
  const std::uint64_t type = widths[0] == 0 ? 1 : read_field(row, pos, widths[0]);
  const std::uint64_t field2 = read_field(row, pos, widths[1]);
  const std::uint64_t field3 = read_field(row, pos, widths[2]);
  const auto generation = static_cast<std::uint16_t>(std::min<std::uint64_t>(field3, 65'535));
  switch (type) {
    case 0: entries.try_emplace(entries.end(), number, XrefFree{generation}); break;
    case 1:
      if (field2 != 0) entries.try_emplace(entries.end(), number, XrefInFile{generation, field2});
      break;
    case 2:
      // Saturating keeps an oversized stream number from wrapping onto a real one: 2^32 + 9 must
      // not turn into 9. The index comes from the uncapped third field, not from `generation`.
      entries.try_emplace(entries.end(), number,
                          XrefCompressed{static_cast<std::uint32_t>(std::min<std::uint64_t>(field2, UINT32_MAX)),
                                         static_cast<std::uint32_t>(std::min<std::uint64_t>(field3, UINT32_MAX))});
      break;
    default: break;  // unknown types are reserved for future use and carry nothing we can read
  }
}

std::expected<ParsedXrefSection, CosError> read_stream(const SharedBytes& file, std::uint64_t decode_limit,
                                                       std::uint64_t offset, XrefIndex& entries) {
  // The index that would locate an indirect /Length is still being read, so the resolver is left
  // at its default.
  auto parsed = parse_indirect_object(file.span(), offset, &file, LengthResolver());
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  const CosStream* stream = parsed->object.as_stream();
  if (stream == nullptr) return std::unexpected(CosError::syntax("expected xref table or stream", offset));
  const CosDictionary& dict = stream->dict;
  if (dict.get_name("Type") != std::optional<std::string_view>("XRef"))
    return std::unexpected(CosError::syntax("stream at startxref is not /Type /XRef", offset));
  const CosObject* w = dict.get("W");
  const std::vector<unsigned> widths =
      w != nullptr && w->as_array() ? xref_stream_widths(*w->as_array()) : std::vector<unsigned>();
  if (widths.size() < 3) return std::unexpected(CosError::syntax("xref stream /W invalid", offset));
  // Elements of /W past the third are ignored and add nothing to the row width.
  const unsigned row_width = widths[0] + widths[1] + widths[2];
  // Also guards the division by `row_width` below.
  if (row_width == 0) return std::unexpected(CosError::syntax("xref stream row width 0", offset));

  const std::int64_t size = std::max<std::int64_t>(dict.get_integer("Size").value_or(0), 0);
  const CosObject* index = dict.get("Index");
  const std::vector<std::int64_t> ranges = index != nullptr && index->as_array()
                                               ? xref_stream_ranges(*index->as_array())
                                               : std::vector<std::int64_t>{0, size};

  // Decoded bytes are limited by the caller or by the row maximum, whichever is lower; for 7-byte
  // rows the latter is 58,720,249 bytes.
  auto decoded = stream->decode(std::min(decode_limit, row_width * kMaxXrefStreamRows));
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  const std::span<const std::uint8_t> data(*decoded);
  // An incomplete last row is dropped: 20 bytes at width 7 make 2 rows.
  const std::size_t rows = data.size() / row_width;

  std::size_t row = 0;
  // `row` runs on across the pairs, so /Index [0 2 10 3] with four rows fills 0, 1, 10 and 11.
  // When rows run out, the remaining numbers are just not listed. A single number left at the end
  // is ignored.
  for (std::size_t pair = 0; pair + 1 < ranges.size(); pair += 2) {
    const std::int64_t first = ranges[pair];
    const std::int64_t count = ranges[pair + 1];
    if (!valid_range(first, count)) return std::unexpected(CosError::syntax("invalid xref object range", offset));
    for (std::int64_t i = 0; i < count && row < rows; ++i, ++row) {
      add_stream_row(data.subspan(row * row_width, row_width), widths, static_cast<std::uint32_t>(first + i), entries);
    }
  }
  return ParsedXrefSection{dict, true};
}

}  // namespace

// An offset past the end is clamped to the file size. On failure `entries` may already hold part
// of the section. The recorded start is the position after leading whitespace.
std::expected<ParsedXrefSection, CosError> parse_xref_section(const SharedBytes& file, std::uint64_t decode_limit,
                                                              std::uint64_t offset, XrefIndex& entries) {
  const std::span<const std::uint8_t> bytes = file.span();
  CosCursor cursor(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size())));
  cursor.skip_whitespace();
  const std::uint64_t start = cursor.position();
  auto section =
      cursor.match_keyword("xref") ? read_table(cursor, entries) : read_stream(file, decode_limit, offset, entries);
  if (section) section->start = start;
  return section;
}

// Unusable elements become 0 instead of being dropped, so each width keeps its position: [1 -2 12]
// gives 1, 0, 8.
std::vector<unsigned> xref_stream_widths(const CosArray& w) {
  std::vector<unsigned> widths;
  widths.reserve(w.size());
  for (const CosObject& element : w) {
    const std::int64_t value = element.integer_value().value_or(0);
    widths.push_back(static_cast<unsigned>(std::clamp<std::int64_t>(value, 0, kMaxFieldWidth)));
  }
  return widths;
}

// Unlike the widths, elements that are no integers are dropped, and the numbers after them move
// up.
std::vector<std::int64_t> xref_stream_ranges(const CosArray& index) {
  std::vector<std::int64_t> ranges;
  ranges.reserve(index.size());
  for (const CosObject& element : index) {
    if (auto value = element.integer_value()) ranges.push_back(*value);
  }
  return ranges;
}

}  // namespace quirelet::cos
