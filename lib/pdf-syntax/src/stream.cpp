// Stream objects: a dictionary, "stream", the data and "endstream". /Length is trusted only
// when "endstream" really follows it, or the object's "endobj" where the writer left the
// "endstream" out; otherwise the data ends at the first "endstream", or, with none in the rest of
// the file, before the first "endobj", as the object layer reads such streams.
#include <algorithm>
#include <string_view>

#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "reader_internal.hpp"

namespace quirelet::pdf_syntax {

namespace {

constexpr std::string_view kEndStream = "endstream";
constexpr std::string_view kEndObj = "endobj";

// "stream" and its line end (LF, CR LF or a lone CR) after white space and comments; the
// reader ends at the first data byte. Spaces and tabs that some writers put before the line end
// belong to the keyword's line, as other readers take them.
bool enter_stream_data(SyntaxReader& reader) noexcept {
  reader.skip_white_space_and_comments();
  if (!reader.consume("stream")) return false;
  for (auto byte = reader.peek(); byte == ' ' || byte == '\t'; byte = reader.peek())
    reader.set_position(reader.position() + 1);
  return reader.consume("\r\n") || reader.consume("\n") || reader.consume("\r");
}

std::optional<std::uint32_t> stream_length(const SyntaxDict& dict) {
  std::optional<SyntaxReader> value = dict.value_reader("Length");
  if (!value) return std::nullopt;
  const std::optional<MaybeRef<std::uint32_t>> length = value->read_maybe_ref_u32();
  if (!length) return std::nullopt;
  if (!length->is_ref()) return length->value();
  const SyntaxContext& context = dict.context();
  if (!context.is_document_bound()) return std::nullopt;
  return context.resolve_u32(length->ref());
}

// The data by /Length, accepted only when white space and "endstream" follow it, or "endobj",
// which the cursor is left at for the object's reader.
std::optional<std::span<const std::uint8_t>> data_by_length(SyntaxReader& reader, std::uint32_t length) noexcept {
  if (!enter_stream_data(reader)) return std::nullopt;
  const std::size_t data_start = reader.position();
  if (reader.size() - data_start < length) return std::nullopt;
  reader.set_position(data_start + length);
  reader.skip_white_space();
  const std::size_t after_data = reader.position();
  if (!reader.consume(kEndStream)) {
    if (!reader.consume(kEndObj)) return std::nullopt;
    reader.set_position(after_data);
  }
  return reader.data().subspan(data_start, length);
}

// The data up to the first "endstream" (the cursor after it), or, where the rest holds none, up
// to the first "endobj" (the cursor at it); the white space before either is not data.
std::optional<std::span<const std::uint8_t>> data_by_search(SyntaxReader& reader) noexcept {
  if (!enter_stream_data(reader)) return std::nullopt;
  const std::size_t data_start = reader.position();
  const std::span<const std::uint8_t> rest = reader.rest();
  auto found = std::ranges::search(rest, kEndStream);
  std::size_t keyword_length = kEndStream.size();
  if (found.empty()) {
    found = std::ranges::search(rest, kEndObj);
    keyword_length = 0;
  }
  if (found.empty()) return std::nullopt;
  auto end = static_cast<std::size_t>(found.begin() - rest.begin());
  reader.set_position(data_start + end + keyword_length);
  while (end > 0 && is_white_space(rest[end - 1])) --end;
  return rest.first(end);
}

}  // namespace

std::optional<SyntaxStream> SyntaxReader::read_stream(const SyntaxContext& context) {
  return detail::read_stream(*this, context, 0);
}

namespace detail {

std::optional<SyntaxStream> read_stream(SyntaxReader& reader, const SyntaxContext& context, int depth) {
  const std::size_t start = reader.position();
  std::optional<SyntaxDict> dict = read_dict(reader, context, "<<", ">>", depth);
  if (!dict) {
    reader.set_position(start);
    return std::nullopt;
  }
  return finish_stream(reader, std::move(*dict));
}

std::optional<SyntaxStream> finish_stream(SyntaxReader& reader, SyntaxDict dict) {
  if (dict.lookup_offset("F")) return std::nullopt;  // data in an external file: not ours to read

  const std::size_t dict_end = reader.position();
  if (const std::optional<std::uint32_t> length = stream_length(dict)) {
    if (const std::optional<std::span<const std::uint8_t>> data = data_by_length(reader, *length)) {
      return SyntaxStream{std::move(dict), *data};
    }
  }
  reader.set_position(dict_end);
  const std::optional<std::span<const std::uint8_t>> data = data_by_search(reader);
  if (!data) return std::nullopt;
  return SyntaxStream{std::move(dict), *data};
}

}  // namespace detail

}  // namespace quirelet::pdf_syntax
