#include "quirelet/pdf-reader/stream_filters.hpp"

#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/log.hpp"
#include "stream_decoders.hpp"

namespace quirelet::pdf_reader {
namespace {

constexpr std::string_view kObjectTarget = "Kavine::object";

bool name_is(ByteView name, std::string_view text) noexcept {
  return base::text_view(name) == text;
}

void log_warnings(const detail::Warnings& warnings) {
  for (const std::string& warning : warnings) base::log(base::LogLevel::Warn, kObjectTarget, warning);
}

TolerantError limit_error(std::size_t limit) {
  return errors::Decompress{DecompressError::memory_limit_exceeded(limit)};
}

std::expected<Bytes, TolerantError> raw_copy(const TolerantStream& stream, DecodeLimit limit) {
  if (detail::exceeds(limit, stream.content.size())) return std::unexpected(limit_error(*limit));
  return stream.content;
}

// EarlyChange 0 turns early change off; anything else, or nothing, leaves it on.
bool early_change(const TolerantDictionary* params) {
  if (params == nullptr) return true;
  const auto value = params->get("EarlyChange");
  if (!value) return true;
  const auto number = (*value)->as_integer();
  return !number || *number != 0;
}

// One filter of the chain over `input`. Reader-style decoders keep what they produced and
// log what went wrong; the limit is then checked before the predictor runs.
std::expected<Bytes, TolerantError> run_filter(ByteView name, ByteView input, const TolerantDictionary* params,
                                               DecodeLimit limit) {
  detail::Warnings warnings;
  if (name_is(name, "FlateDecode") || name_is(name, "LZWDecode")) {
    Bytes out = name_is(name, "FlateDecode") ? detail::decode_flate(input, limit, warnings)
                                             : detail::decode_lzw(input, early_change(params), limit, warnings);
    log_warnings(warnings);
    if (detail::exceeds(limit, out.size())) return std::unexpected(limit_error(*limit));
    return apply_predictor(std::move(out), params);
  }
  if (name_is(name, "BrotliDecode")) {
    auto out = detail::decode_brotli(input, limit);
    if (!out) return std::unexpected(errors::InvalidStream{"Brotli decompression failed: " + out.error()});
    return std::move(*out);
  }
  std::expected<Bytes, DecompressError> out;
  if (name_is(name, "ASCII85Decode")) {
    out = detail::decode_ascii85(input, limit, warnings);
    log_warnings(warnings);
  } else if (name_is(name, "ASCIIHexDecode")) {
    out = detail::decode_ascii_hex(input, limit);
  } else {
    out = detail::decode_run_length(input, limit);
  }
  if (!out) return std::unexpected(errors::Decompress{out.error()});
  return std::move(*out);
}

bool is_decoded_here(ByteView name) noexcept {
  for (const std::string_view known :
       {"FlateDecode", "LZWDecode", "BrotliDecode", "ASCII85Decode", "ASCIIHexDecode", "RunLengthDecode"}) {
    if (name_is(name, known)) return true;
  }
  return false;
}

}  // namespace

std::expected<std::vector<ByteView>, TolerantError> TolerantStream::filters() const {
  const auto filter = dictionary.get("Filter");
  if (!filter) return std::unexpected(filter.error());
  const TolerantObject& value = **filter;
  if (const auto name = value.as_name()) return std::vector<ByteView>{*name};
  const auto array = value.as_array();
  if (!array) return std::unexpected(object_type_error("Name or Array", value.type_name()));
  std::vector<ByteView> names;
  names.reserve((*array)->size());
  for (const TolerantObject& element : **array) {
    const auto name = element.as_name();
    if (!name) return std::unexpected(name.error());
    names.push_back(*name);
  }
  return names;
}

std::expected<Bytes, TolerantError> decompress_stream(const TolerantStream& stream, DecodeLimit limit) {
  // One parameter dictionary serves the whole chain; an array of them means none.
  const TolerantDictionary* params = nullptr;
  if (const auto entry = stream.dictionary.get("DecodeParms")) {
    if (const auto dictionary = (*entry)->as_dictionary()) params = *dictionary;
  }
  const auto names = stream.filters();
  if (!names || names->empty()) return raw_copy(stream, limit);
  Bytes current;
  ByteView input = stream.content;
  for (const ByteView name : *names) {
    if (!is_decoded_here(name)) return std::unexpected(errors::Unimplemented{"decompression algorithms"});
    auto out = run_filter(name, input, params, limit);
    if (!out) return std::unexpected(std::move(out.error()));
    if (detail::exceeds(limit, out->size())) return std::unexpected(limit_error(*limit));
    current = std::move(*out);
    input = current;
  }
  return current;
}

std::expected<Bytes, TolerantError> TolerantStream::decompressed_content() const {
  const auto names = filters();
  if (!names || names->empty()) return content;
  return decompress_stream(*this, std::nullopt);
}

std::expected<Bytes, TolerantError> TolerantStream::decompressed_content_limited(std::size_t limit) const {
  const auto names = filters();
  if (!names || names->empty()) return raw_copy(*this, limit);
  return decompress_stream(*this, limit);
}

namespace {

std::expected<void, TolerantError> decompress_in_place(TolerantStream& stream, DecodeLimit limit) {
  auto decoded = decompress_stream(stream, limit);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  stream.dictionary.remove("DecodeParms");
  stream.dictionary.remove("Filter");
  stream.set_content(std::move(*decoded));
  return {};
}

}  // namespace

std::expected<void, TolerantError> TolerantStream::decompress() {
  return decompress_in_place(*this, std::nullopt);
}

std::expected<void, TolerantError> TolerantStream::decompress_limited(std::size_t limit) {
  return decompress_in_place(*this, limit);
}

}  // namespace quirelet::pdf_reader
