// The data after a stream dictionary's keyword stream, up to endstream: by /Length when that
// is borne out, else by searching.
#include <algorithm>
#include <string_view>

#include "syntax.hpp"

namespace quirelet::cos::syntax {
namespace {

constexpr std::string_view kEndstream = "endstream";
constexpr std::string_view kEndobj = "endobj";

// Where the data starts after the keyword stream: past its line end (CR LF, LF or CR). Some
// writers put spaces or tabs before that line end; they belong to the keyword's line, as other
// readers take them. Without a line end the data starts right after the keyword.
[[nodiscard]] std::size_t data_start_after(std::span<const std::uint8_t> bytes, std::size_t keyword_end) noexcept {
  std::size_t pos = keyword_end;
  while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t')) ++pos;
  if (pos < bytes.size() && bytes[pos] == '\r') {
    ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    return pos;
  }
  if (pos < bytes.size() && bytes[pos] == '\n') return pos + 1;
  return keyword_end;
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

struct DataEnd {
  std::size_t data_end = 0;
  std::size_t body_end = 0;  // after endstream; at endobj when the keyword is missing
};

// The declared length counts only when endstream (after optional white space) follows it, or
// endobj where the writer left the endstream keyword out.
[[nodiscard]] std::optional<DataEnd> checked_length(std::span<const std::uint8_t> bytes, std::size_t data_start,
                                                    std::optional<std::int64_t> length) noexcept {
  if (!length || *length < 0) return std::nullopt;
  const auto wanted = static_cast<std::uint64_t>(*length);
  if (wanted > bytes.size() - data_start) return std::nullopt;
  const std::size_t data_end = data_start + static_cast<std::size_t>(wanted);
  CosCursor after(bytes, data_end);
  if (after.match_keyword(kEndstream)) return DataEnd{data_end, after.position()};
  if (!after.match_keyword(kEndobj)) return std::nullopt;
  return DataEnd{data_end, after.position() - kEndobj.size()};
}

// Without a usable length the data runs to the first "endstream", less the one line end before
// it; a file with no endstream after the data left the keyword out, and the data ends before the
// object's "endobj" instead, where that may end it.
[[nodiscard]] std::optional<DataEnd> searched_end(std::span<const std::uint8_t> bytes, std::size_t data_start,
                                                  StreamEnd ends) noexcept {
  const auto first = [&](std::string_view word) {
    return static_cast<std::size_t>(
        std::search(bytes.begin() + static_cast<std::ptrdiff_t>(data_start), bytes.end(), word.begin(), word.end()) -
        bytes.begin());
  };
  std::size_t end = first(kEndstream);
  std::size_t body_end = end + kEndstream.size();
  if (end >= bytes.size() && ends == StreamEnd::EndstreamOrEndobj) body_end = end = first(kEndobj);
  if (end >= bytes.size()) return std::nullopt;
  std::size_t data_end = end;
  if (data_end > data_start && bytes[data_end - 1] == '\n') --data_end;
  if (data_end > data_start && bytes[data_end - 1] == '\r') --data_end;
  return DataEnd{data_end, body_end};
}

}  // namespace

std::expected<StreamBody, CosError> read_stream_body(std::span<const std::uint8_t> bytes, std::size_t keyword_end,
                                                     CosDictionary dict, const SharedBytes* shared,
                                                     const LengthResolver& resolver, StreamEnd ends) {
  const std::size_t data_start = data_start_after(bytes, keyword_end);
  std::optional<DataEnd> end = checked_length(bytes, data_start, declared_length(dict, resolver));
  if (!end) end = searched_end(bytes, data_start, ends);
  if (!end) return std::unexpected(CosError::syntax("stream without endstream", data_start));

  const std::size_t buffer_size = shared != nullptr ? shared->size() : bytes.size();
  if (end->data_end > buffer_size) {
    return std::unexpected(CosError::syntax("stream data past the end of the file", data_start));
  }
  const std::size_t length = end->data_end - data_start;
  // The stored /Length is made true, in the place of the first one, whatever it said before.
  dict.set("Length", CosObject(static_cast<std::int64_t>(length)));
  if (shared != nullptr)
    return StreamBody{CosStream{std::move(dict), *shared, data_start, end->data_end}, end->body_end};
  const std::span<const std::uint8_t> data = bytes.subspan(data_start, length);
  return StreamBody{CosStream::make(std::move(dict), Bytes(data.begin(), data.end())), end->body_end};
}

// A dictionary with /Length followed by the keyword stream, inside an array or dictionary, is a
// stream written in place of a reference to one. (A dictionary without /Length before the keyword
// is more likely the last value of a stream dictionary whose ">>" is missing; that dictionary
// then ends at the keyword.) Its data must end at endstream, which the object's own endobj cannot
// stand for. When none follows, nothing after the keyword can be read as part of the object, and
// the cursor goes to the end of the data: reading on would search the rest of it again for every
// such stream.
std::optional<CosStream> held_stream(CosCursor& cursor, const CosDictionary& dict) {
  if (!dict.contains("Length") || !cursor.match_keyword("stream")) return std::nullopt;
  std::expected<StreamBody, CosError> body =
      read_stream_body(cursor.data(), cursor.position(), dict, nullptr, {}, StreamEnd::Endstream);
  if (!body) {
    cursor.set_position(cursor.data().size());
    return std::nullopt;
  }
  cursor.set_position(body->end);
  return std::move(body->stream);
}

}  // namespace quirelet::cos::syntax
