// "N G obj" objects, with the stream body that may follow their dictionary.
#include <algorithm>
#include <limits>
#include <string_view>

#include "quirelet/cos/parser.hpp"
#include "syntax.hpp"

namespace quirelet::cos {

// Reads the header, then one value, and only then looks for a stream body, because "stream" counts
// only after a dictionary. The returned id is the one written in the file, so a caller that wants
// a certain object must compare it, as parse_numbered does.
std::expected<IndirectObject, CosError> parse_indirect_object(std::span<const std::uint8_t> bytes, std::uint64_t start,
                                                              const SharedBytes* shared,
                                                              const LengthResolver& resolver) {
  // The minimum is taken in 64 bits before narrowing, so a start past the end becomes the end of
  // the bytes.
  CosCursor cursor(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(start, bytes.size())));
  cursor.skip_whitespace();
  const std::optional<std::uint64_t> number = syntax::parse_header_number(cursor.read_regular());
  cursor.skip_whitespace();
  const std::optional<std::uint64_t> generation = syntax::parse_header_number(cursor.read_regular());
  if (!number || !generation) return std::unexpected(CosError::syntax("expected object header", start));
  if (!cursor.match_keyword("obj")) return std::unexpected(CosError::syntax("expected 'obj'", cursor.position()));
  // Oversized header numbers saturate instead of wrapping: generation 70000 becomes 65535, where a
  // bare cast would give 4464 and could pass for another id.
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
  // No "endobj" is demanded here, so an object whose closing keyword is missing still loads.
  if (dict == nullptr || !cursor.match_keyword("stream")) return IndirectObject{id, std::move(*value)};
  // dict points into value, and its contents are moved out here; value must not be read after this
  // call.
  std::expected<syntax::StreamBody, CosError> body = syntax::read_stream_body(
      bytes, cursor.position(), std::move(*dict), shared, resolver, syntax::StreamEnd::EndstreamOrEndobj);
  if (!body) return std::unexpected(std::move(body.error()));
  return IndirectObject{id, CosObject(std::move(body->stream))};
}

}  // namespace quirelet::cos
