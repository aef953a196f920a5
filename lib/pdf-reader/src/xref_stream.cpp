// Cross-reference streams: rows of big-endian binary fields after the stream is decoded.
#include <array>
#include <limits>

#include "quirelet/pdf-reader/xref_reader.hpp"

namespace quirelet::pdf_reader {
namespace {

// Turns the stream form of a cross-reference section into a table of object locations and a
// trailer dictionary. The data is decompressed first, then the field widths and object ranges are
// taken from the dictionary, and the number of rows they call for is checked against the data
// before a row is read. The row loop relies on that check, since it reads bytes without testing
// bounds. Malformed fields end in an InvalidXref error, while a failed decompression passes on its
// own error.
TolerantError invalid_xref() {
  return errors::Parse{ParseErrorKind::InvalidXref};
}

struct IndexRange {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

// Moves pos past the bytes it reads, so calls must follow the order of the fields in the row, and
// the caller must make sure that width bytes remain. The bytes 01 2C give 1 * 256 + 44 = 300;
// width 0 reads nothing and gives 0.
std::uint64_t read_field(ByteView row, std::size_t& pos, std::int64_t width) noexcept {
  std::uint64_t value = 0;
  for (std::int64_t i = 0; i < width; ++i) value = (value << 8) | row[pos++];
  return value;
}

std::optional<std::array<std::int64_t, 3>> read_widths(const TolerantDictionary& dictionary) {
  const auto w = dictionary.get("W");
  if (!w) return std::nullopt;
  const auto values = integer_array(**w);
  if (!values || values->size() < 3) return std::nullopt;
  std::array<std::int64_t, 3> widths{(*values)[0], (*values)[1], (*values)[2]};
  // Eight bytes is the most read_field can shift into its 64-bit value without pushing the first
  // ones out.
  for (const std::int64_t width : widths)
    if (width < 0 || width > 8) return std::nullopt;
  if (widths[0] + widths[1] + widths[2] == 0) return std::nullopt;
  return widths;
}

// Index pairs, or the single pair (0, Size) when Index is missing or not an integer array.
std::vector<IndexRange> read_index(const TolerantDictionary& dictionary, std::int64_t size) {
  std::vector<IndexRange> ranges;
  if (const auto index = dictionary.get("Index")) {
    if (const auto values = integer_array(**index)) {
      // [0 3 7] gives the single pair (0, 3): a leftover last number is dropped. An empty array
      // gives no ranges, and so an empty table.
      for (std::size_t i = 0; i + 1 < values->size(); i += 2) ranges.push_back({(*values)[i], (*values)[i + 1]});
      return ranges;
    }
  }
  ranges.push_back({0, size});
  return ranges;
}

}  // namespace

std::expected<std::vector<std::int64_t>, TolerantError> integer_array(const TolerantObject& object) {
  const auto array = object.as_array();
  if (!array) return std::unexpected(array.error());
  std::vector<std::int64_t> values;
  values.reserve((*array)->size());
  for (const TolerantObject& element : **array) {
    const auto value = element.as_integer();
    // One element of another kind fails the whole array, so callers get all the numbers or none.
    if (!value) return std::unexpected(value.error());
    values.push_back(*value);
  }
  return values;
}

std::expected<XrefSection, TolerantError> decode_xref_stream(TolerantStream stream, DecodeLimit decode_limit) {
  if (stream.dictionary.has("Filter")) {
    auto decoded = decode_limit ? stream.decompress_limited(*decode_limit) : stream.decompress();
    if (!decoded) return std::unexpected(decoded.error());
  }
  const auto size_object = stream.dictionary.get("Size");
  if (!size_object) return std::unexpected(invalid_xref());
  const auto size = (*size_object)->as_integer();
  if (!size) return std::unexpected(invalid_xref());
  const auto widths = read_widths(stream.dictionary);
  if (!widths) return std::unexpected(invalid_xref());
  const std::vector<IndexRange> ranges = read_index(stream.dictionary, *size);

  std::uint64_t total = 0;
  for (const IndexRange& range : ranges) {
    if (range.count < 0) return std::unexpected(invalid_xref());
    // Compared by subtraction, because a sum that wrapped round would look small and pass the size
    // check below.
    if (static_cast<std::uint64_t>(range.count) > std::numeric_limits<std::uint64_t>::max() - total)
      return std::unexpected(invalid_xref());
    total += static_cast<std::uint64_t>(range.count);
  }
  // With widths 1, 2 and 1 a row takes 4 bytes, so 40 bytes of content hold 10 rows and a total of
  // 11 is refused.
  const std::int64_t row_width = (*widths)[0] + (*widths)[1] + (*widths)[2];
  // Rows narrower than three bytes are still charged three, as writers of such streams expect.
  if (stream.content.size() / static_cast<std::uint64_t>(std::max<std::int64_t>(row_width, 3)) < total)
    return std::unexpected(invalid_xref());

  XrefSection section;
  section.xref.size = static_cast<std::uint32_t>(*size);
  section.xref.kind = TolerantXrefKind::Stream;
  const ByteView rows = stream.content;
  std::size_t pos = 0;
  for (const IndexRange& range : ranges) {
    for (std::int64_t n = 0; n < range.count; ++n) {
      // A type width of 0 means the rows carry no type, and each then counts as type 1, an object
      // at a plain offset.
      const std::uint64_t type = (*widths)[0] == 0 ? 1 : read_field(rows, pos, (*widths)[0]);
      const auto field2 = static_cast<std::uint32_t>(read_field(rows, pos, (*widths)[1]));
      const auto field3 = static_cast<std::uint16_t>(read_field(rows, pos, (*widths)[2]));
      const auto number =
          static_cast<std::uint32_t>(static_cast<std::uint64_t>(range.first) + static_cast<std::uint64_t>(n));
      // Rows of other types add nothing, but their fields have been read already, so pos still
      // stands at the start of the next row.
      if (type == 0)
        section.xref.free(number);
      else if (type == 1)
        section.xref.insert(number, TolerantXrefNormal{field2, field3});
      else if (type == 2)
        section.xref.insert(number, TolerantXrefCompressed{field2, field3});
    }
  }
  // These keys describe the stream's own data and have been used by now; what is left of the
  // dictionary serves as the trailer.
  stream.dictionary.remove("Length");
  stream.dictionary.remove("W");
  stream.dictionary.remove("Index");
  section.trailer = std::move(stream.dictionary);
  return section;
}

}  // namespace quirelet::pdf_reader
