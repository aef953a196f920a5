#pragma once
// Decoding of PDF stream data through a chain of filters, and zlib compression of new data.
// Knows nothing of documents or objects: callers build the chain from a stream dictionary.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirelet::filters {

// The filter of one step. The first five are decoded here; the rest are refused as a whole.
struct FilterKind {
  enum class Id : std::uint8_t {
    FlateDecode,
    LZWDecode,
    ASCIIHexDecode,
    ASCII85Decode,
    RunLengthDecode,
    DCTDecode,
    JPXDecode,
    JBIG2Decode,
    CCITTFaxDecode,
    Crypt,
    Other,
  };
  Id id = Id::FlateDecode;
  std::string other_name;  // the name as read (UTF-8), only for Id::Other

  // Accepts canonical names and their abbreviations, with or without a leading "/".
  [[nodiscard]] static FilterKind from_name(std::span<const std::uint8_t> name);
  [[nodiscard]] static FilterKind from_name(std::string_view name);
  // The canonical name, or the name as read for Other.
  [[nodiscard]] std::string name() const;
  // True for the five filters this library decodes.
  [[nodiscard]] bool decodable() const noexcept { return id <= Id::RunLengthDecode; }

  friend bool operator==(const FilterKind&, const FilterKind&) = default;
};

struct DecodeParams {
  std::int64_t predictor = 1;
  std::int64_t colors = 1;
  std::int64_t bits_per_component = 8;
  std::int64_t columns = 1;
  std::int64_t early_change = 1;

  friend bool operator==(const DecodeParams&, const DecodeParams&) = default;
};

struct FilterSpec {
  FilterKind kind;
  DecodeParams params;

  friend bool operator==(const FilterSpec&, const FilterSpec&) = default;
};

struct FilterError {
  enum class Kind : std::uint8_t { LimitExceeded, Unsupported };
  Kind kind = Kind::LimitExceeded;
  std::uint64_t limit = 0;  // for LimitExceeded
  std::string name;         // for Unsupported

  [[nodiscard]] static FilterError limit_exceeded(std::uint64_t limit) { return {Kind::LimitExceeded, limit, {}}; }
  [[nodiscard]] static FilterError unsupported(std::string name) { return {Kind::Unsupported, 0, std::move(name)}; }
  // "decoded output exceeds the limit of {limit} bytes" or "unsupported filter: {name}".
  [[nodiscard]] std::string describe() const;

  friend bool operator==(const FilterError&, const FilterError&) = default;
};

// Runs the chain over `input`. Damaged data never fails: a step that meets bad data passes on
// what it decoded so far. Fails only when a step's output would pass `limit` bytes, or when
// the chain names a filter this library does not decode (checked before anything runs).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, FilterError> filters_decode(std::span<const FilterSpec> chain,
                                                                                   std::span<const std::uint8_t> input,
                                                                                   std::uint64_t limit);

// A complete zlib stream of `data` at compression level 6.
[[nodiscard]] std::vector<std::uint8_t> filters_flate_encode(std::span<const std::uint8_t> data);

}  // namespace quirelet::filters
