// "N G obj" objects and the stream bodies that follow their dictionaries.
#include <algorithm>
#include <limits>
#include <string_view>

#include "quirelet/cos/parser.hpp"
#include "syntax.hpp"

namespace quirelet::cos {
namespace {

constexpr std::string_view kEndstream = "endstream";
constexpr std::string_view kEndobj = "endobj";

// Where the data starts after the keyword stream: one CR LF, LF or CR is the keyword's line end.
// Anything else (a space before the line end, say) already belongs to the data.
[[nodiscard]] std::size_t data_start_after(std::span<const std::uint8_t> bytes, std::size_t pos) noexcept {
  if (pos < bytes.size() && bytes[pos] == '\r') {
    ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
  } else if (pos < bytes.size() && bytes[pos] == '\n') {
    ++pos;
  }
  return pos;
}

// The /Length the dictionary claims: a direct Integer, or an indirect one the resolver answers.
[[nodiscard]] std::optional<std::int64_t> declared_length(const CosDictionary& dict, const LengthResolver& resolver) {
  const CosObject* length = dict.get("Length");
  if (length == nullptr) return std::nullopt;
  if (const std::int64_t* value = length->as_integer()) return *value;
  if (const ObjectId* id = length->as_reference(); id != nullptr && resolver)
    return resolver(id->number, id->generation);
  return std::nullopt;
}

// The declared length counts only when endstream (after optional white space) follows it, or
// endobj where the writer left the endstream keyword out.
[[nodiscard]] std::optional<std::size_t> checked_length(std::span<const std::uint8_t> bytes, std::size_t data_start,
                                                        std::optional<std::int64_t> length) noexcept {
  if (!length || *length < 0) return std::nullopt;
  const auto wanted = static_cast<std::uint64_t>(*length);
  if (wanted > bytes.size() - data_start) return std::nullopt;
  const std::size_t data_end = data_start + static_cast<std::size_t>(wanted);
  CosCursor after(bytes, data_end);
  if (!after.match_keyword(kEndstream) && !after.match_keyword(kEndobj)) return std::nullopt;
  return data_end;
}

// Without a usable length the data runs to the first "endstream", less the one line end before
// it; a file with no endstream after the data left the keyword out, and the data ends before the
// object's "endobj" instead.
[[nodiscard]] std::optional<std::size_t> searched_end(std::span<const std::uint8_t> bytes,
                                                      std::size_t data_start) noexcept {
  const auto first = [&](std::string_view word) {
    return static_cast<std::size_t>(
        std::search(bytes.begin() + static_cast<std::ptrdiff_t>(data_start), bytes.end(), word.begin(), word.end()) -
        bytes.begin());
  };
  std::size_t end = first(kEndstream);
  if (end >= bytes.size()) end = first(kEndobj);
  if (end >= bytes.size()) return std::nullopt;
  std::size_t data_end = end;
  if (data_end > data_start && bytes[data_end - 1] == '\n') --data_end;
  if (data_end > data_start && bytes[data_end - 1] == '\r') --data_end;
  return data_end;
}

std::expected<CosStream, CosError> read_stream_body(std::span<const std::uint8_t> bytes, std::size_t after_keyword,
                                                    CosDictionary dict, const SharedBytes* shared,
                                                    const LengthResolver& resolver) {
  const std::size_t data_start = data_start_after(bytes, after_keyword);
  std::optional<std::size_t> data_end = checked_length(bytes, data_start, declared_length(dict, resolver));
  if (!data_end) data_end = searched_end(bytes, data_start);
  if (!data_end) return std::unexpected(CosError::syntax("stream without endstream", data_start));

  const std::size_t buffer_size = shared != nullptr ? shared->size() : bytes.size();
  if (*data_end > buffer_size) {
    return std::unexpected(CosError::syntax("stream data past the end of the file", data_start));
  }
  const std::size_t length = *data_end - data_start;
  // The stored /Length is made true, in the place of the first one, whatever it said before.
  dict.set("Length", CosObject(static_cast<std::int64_t>(length)));
  if (shared != nullptr) return CosStream{std::move(dict), *shared, data_start, *data_end};
  const std::span<const std::uint8_t> data = bytes.subspan(data_start, length);
  return CosStream::make(std::move(dict), Bytes(data.begin(), data.end()));
}

}  // namespace

std::expected<IndirectObject, CosError> parse_indirect_object(std::span<const std::uint8_t> bytes, std::uint64_t start,
                                                              const SharedBytes* shared,
                                                              const LengthResolver& resolver) {
  CosCursor cursor(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(start, bytes.size())));
  cursor.skip_whitespace();
  const std::optional<std::uint64_t> number = syntax::parse_header_number(cursor.read_regular());
  cursor.skip_whitespace();
  const std::optional<std::uint64_t> generation = syntax::parse_header_number(cursor.read_regular());
  if (!number || !generation) return std::unexpected(CosError::syntax("expected object header", start));
  if (!cursor.match_keyword("obj")) return std::unexpected(CosError::syntax("expected 'obj'", cursor.position()));
  const ObjectId id{
      static_cast<std::uint32_t>(std::min<std::uint64_t>(*number, std::numeric_limits<std::uint32_t>::max())),
      static_cast<std::uint16_t>(std::min<std::uint64_t>(*generation, std::numeric_limits<std::uint16_t>::max()))};

  std::expected<CosObject, CosError> value = parse_object(cursor, 0);
  if (!value) {
    // "N G obj ) endobj" and the like: an unreadable body that is properly closed reads as null.
    if (cursor.match_keyword("endobj")) return IndirectObject{id, CosObject()};
    return std::unexpected(std::move(value.error()));
  }
  cursor.skip_whitespace();
  CosDictionary* dict = value->as_dictionary();
  if (dict == nullptr || !cursor.match_keyword("stream")) return IndirectObject{id, std::move(*value)};
  std::expected<CosStream, CosError> stream =
      read_stream_body(bytes, cursor.position(), std::move(*dict), shared, resolver);
  if (!stream) return std::unexpected(std::move(stream.error()));
  return IndirectObject{id, CosObject(std::move(*stream))};
}

}  // namespace quirelet::cos
