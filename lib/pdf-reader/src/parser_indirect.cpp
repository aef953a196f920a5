// Indirect objects and the delimiting of stream content.
#include <string>

#include "parser_input.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader {
namespace {

using detail::starts_with;

constexpr std::string_view kEndstream = "endstream";
constexpr std::string_view kEndobj = "endobj";

// Where stream content was found to end, and what follows its "endstream".
struct StreamEnd {
  std::size_t length = 0;
  ParseInput after_endstream;
};

// The Length the dictionary declares, or none when it cannot be taken now (missing, not an
// integer, or an indirect value whose fetch fails); the fetch error is deliberately dropped
// because the loader fills such streams later.
std::optional<std::int64_t> declared_length(const TolerantDictionary& dictionary, const TolerantReader& reader,
                                            VisitedSet& visited) {
  const auto length = dictionary.get("Length");
  if (!length) return std::nullopt;
  if (const auto* id = std::get_if<ObjectId>(&(*length)->value())) {
    auto fetched = reader.fetch_object(*id, visited);
    if (!fetched) return std::nullopt;
    const auto value = std::move(*fetched).into_integer();
    return value ? std::optional(*value) : std::nullopt;
  }
  const auto value = (*length)->as_integer();
  return value ? std::optional(*value) : std::nullopt;
}

// The single place in `window` where the content can end: a line end, "endstream", a gap
// and "endobj" ending the window or followed by white space. None when there is no such
// place or more than one.
std::optional<StreamEnd> scan_for_stream_end(ParseInput window) {
  if (window.size() < kEndstream.size()) return std::nullopt;
  const std::string_view text = base::text_view(window);
  std::optional<StreamEnd> found;
  for (std::size_t i = text.find(kEndstream); i != std::string_view::npos; i = text.find(kEndstream, i + 1)) {
    std::size_t content_end = 0;
    if (i >= 2 && window[i - 2] == '\r' && window[i - 1] == '\n') {
      content_end = i - 2;
    } else if (i >= 1 && (window[i - 1] == '\r' || window[i - 1] == '\n')) {
      content_end = i - 1;
    } else {
      continue;
    }
    const ParseInput after = window.subspan(i + kEndstream.size());
    const ParseInput tail = skip_gap(after);
    if (!starts_with(tail, kEndobj)) continue;
    if (tail.size() > kEndobj.size() && !is_pdf_whitespace(tail[kEndobj.size()])) continue;
    if (found) return std::nullopt;  // two candidates: the end is ambiguous
    found = StreamEnd{content_end, after};
  }
  return found;
}

void log_recovered_length(std::int64_t declared, std::size_t found) {
  constexpr std::string_view kTarget = "Kavine::parser";
  if (!base::log_enabled(base::LogLevel::Warn, kTarget)) return;
  base::log(base::LogLevel::Warn, kTarget,
            "Stream Length is " + std::to_string(declared) + ", but the unambiguous object boundary gives " +
                std::to_string(found) + " bytes; using the recovered length.");
}

// The stream that starts at `data` (just after the line end following "stream"), and the
// input after it; none when its content cannot be delimited.
std::optional<Parsed<TolerantObject>> parse_stream_content(TolerantDictionary dictionary, ParseInput input,
                                                           ParseInput data, const TolerantReader& reader,
                                                           VisitedSet& visited, const IndirectObjectRequest& request) {
  const std::size_t position = static_cast<std::size_t>(data.data() - input.data());
  const auto length = declared_length(dictionary, reader, visited);
  if (!length) {
    TolerantStream deferred{std::move(dictionary), {}, position, true};
    return Parsed<TolerantObject>{TolerantObject::stream(std::move(deferred)), data};
  }
  if (*length < 0) return std::nullopt;
  const auto wanted = static_cast<std::uint64_t>(*length);
  if (wanted <= data.size()) {
    const ParseInput after = data.subspan(static_cast<std::size_t>(wanted));
    const ParseInput marker = parse_eol(after).value_or(after);
    if (starts_with(marker, kEndstream)) {
      Bytes content(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(wanted));
      return Parsed<TolerantObject>{
          TolerantObject::stream(TolerantStream::create(std::move(dictionary), std::move(content))),
          marker.subspan(kEndstream.size())};
    }
  }
  if (!request.recovery_allowed || reader.options.strict) return std::nullopt;
  std::size_t bound = request.object_end_bound.value_or(input.size());
  if (bound > input.size()) bound = input.size();
  const ParseInput window = bound <= position ? ParseInput() : input.subspan(position, bound - position);
  const auto end = scan_for_stream_end(window);
  if (!end) return std::nullopt;
  log_recovered_length(*length, end->length);
  Bytes content(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(end->length));
  return Parsed<TolerantObject>{
      TolerantObject::stream(TolerantStream::create(std::move(dictionary), std::move(content))), end->after_endstream};
}

// «<<…>> stream EOL»; none (a soft failure) sends the caller to the direct-object form.
struct StreamHeader {
  TolerantDictionary dictionary;
  ParseInput data;
};
std::expected<std::optional<StreamHeader>, ParseFailure> parse_stream_header(ParseInput body) {
  auto dictionary = parse_dictionary(body, kObjectNestingBudget);
  if (!dictionary) {
    if (dictionary.error() == ParseFailure::Hard) return std::unexpected(ParseFailure::Hard);
    return std::nullopt;
  }
  ParseInput rest = skip_gap(dictionary->rest);
  if (!starts_with(rest, "stream")) return std::nullopt;
  rest = rest.subspan(6);
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest = rest.subspan(1);
  const auto data = parse_eol(rest);
  if (!data) return std::nullopt;
  return StreamHeader{std::move(dictionary->value), *data};
}

}  // namespace

std::expected<std::pair<ObjectId, TolerantObject>, TolerantError> parse_indirect_object(
    const TolerantReader& reader, VisitedSet& visited, const IndirectObjectRequest& request) {
  const TolerantError failed = errors::IndirectObject{request.base_offset};
  const ParseInput input = request.input;
  const auto id = parse_object_id(skip_gap(input));
  if (!id || !starts_with(id->rest, "obj")) return std::unexpected(failed);
  if (request.expected_id && *request.expected_id != id->value) {
    return std::unexpected(TolerantError(errors::ObjectIdMismatch{}));
  }
  const ParseInput body = skip_gap(id->rest.subspan(3));

  std::optional<Parsed<TolerantObject>> object;
  auto header = parse_stream_header(body);
  if (!header) return std::unexpected(failed);
  if (*header) {
    object = parse_stream_content(std::move((*header)->dictionary), input, (*header)->data, reader, visited, request);
    if (!object) return std::unexpected(failed);
  } else {
    auto direct = parse_direct_object(body, kObjectNestingBudget);
    if (!direct) return std::unexpected(failed);
    object = std::move(*direct);
  }
  // Whatever follows the body is not examined: stray tokens and a missing endobj are fine.
  return std::pair{id->value, std::move(object->value)};
}

std::expected<std::pair<ObjectId, TolerantObject>, TolerantError> parse_object_slice(const TolerantReader& reader,
                                                                                     ParseInput slice) {
  VisitedSet visited;
  IndirectObjectRequest request;
  request.input = slice;
  return parse_indirect_object(reader, visited, request);
}

}  // namespace quirelet::pdf_reader
