#pragma once
// The one way the renderer gets stream data: a stream's raw bytes (decrypted when the
// document asks for it) run through its Filter / DecodeParms chain.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/predictor.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_syntax {

// The filters the chain knows, in dispatch order.
enum class FilterKind : std::uint8_t { ASCIIHex, ASCII85, LZW, Flate, RunLength, CCITTFax, JBIG2, DCT, JPX, Crypt };

// The kind whose full name or abbreviation equals `name` exactly (case matters); nothing for
// any other name.
[[nodiscard]] std::optional<FilterKind> filter_kind_from_name(std::span<const std::uint8_t> name) noexcept;
[[nodiscard]] std::optional<FilterKind> filter_kind_from_name(std::string_view name) noexcept;

// What an image caller tells the chain about the image it expects; everyone else leaves it
// as constructed.
struct ImageDecodeParams {
  // The fewest samples wanted along each axis: the JPEG 2000 decoder may then decode a lower
  // resolution level and the JPEG decoder a reduced scale (1/2, 1/4, 1/8) no smaller than it;
  // the result's ImageInfo gives the size delivered.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> target_size;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint8_t> bits_per_component;
  std::optional<std::uint8_t> components;
  bool is_indexed = false;
  // Bilevel codecs (CCITT, JBIG2) deliver 1-bit samples packed in rows, as indexed images always
  // get them, instead of a byte of 0 or 255 per sample: eight times less to hold and to read
  // for a reader that unpacks samples of any width itself.
  bool packed_bits = false;
};

struct ImageColorSpace {
  enum class Kind : std::uint8_t { Gray, RGB, CMYK, Other };
  Kind kind = Kind::Gray;
  std::uint8_t channels = 0;  // Other only

  friend bool operator==(const ImageColorSpace&, const ImageColorSpace&) = default;
};

// The image an image codec filter decoded, when it was the last filter of the chain.
struct ImageInfo {
  std::optional<std::vector<std::uint8_t>> alpha;  // one sample per pixel at bits_per_component
  std::optional<ImageColorSpace> color_space;
  std::uint8_t bits_per_component = 8;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Image: an image codec failed or its parameters were unusable. Data: the data of a
// byte-oriented filter was malformed, the predictor stage failed, or the chain holds a Crypt
// filter. Callers treat both as "no data".
enum class FilterError : std::uint8_t { Image, Data };

// Stream bytes that are either a view of the buffer the stream was read from (no filter ran
// and nothing was decrypted) or a buffer of their own.
class StreamBytes {
 public:
  StreamBytes() noexcept = default;
  [[nodiscard]] static StreamBytes view(std::span<const std::uint8_t> bytes) noexcept {
    StreamBytes result;
    result.bytes_ = bytes;
    return result;
  }
  [[nodiscard]] static StreamBytes owned(std::vector<std::uint8_t> bytes) noexcept {
    StreamBytes result;
    result.bytes_ = std::move(bytes);
    return result;
  }

  [[nodiscard]] bool is_view() const noexcept { return bytes_.index() == 0; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept {
    return is_view() ? std::get<0>(bytes_) : std::span<const std::uint8_t>(std::get<1>(bytes_));
  }
  [[nodiscard]] std::size_t size() const noexcept { return bytes().size(); }
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }
  // The bytes as a vector of their own: moved out when owned, copied from a view.
  [[nodiscard]] std::vector<std::uint8_t> into_vector() &&;

 private:
  std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> bytes_;
};

struct FilterResult {
  StreamBytes data;
  std::optional<ImageInfo> image;  // only when the last filter was an image codec
};

// The largest caller limit: no limit of the caller's own. The chain still caps each filter.
inline constexpr std::uint64_t kNoDecodeLimit = UINT64_MAX;

// Decodes `stream` through its filters, each filter's output capped as the chain derives it
// from `limit` and `image`. Only reads; reentrant; no partial output on failure. A Filter that
// names no known kind, or no Filter at all, gives the raw bytes.
[[nodiscard]] std::expected<FilterResult, FilterError> decode_filter_chain(const SyntaxStream& stream,
                                                                           const ImageDecodeParams& image,
                                                                           std::uint64_t limit);

// The stream's bytes before any filter (also SyntaxStream::raw_data), decrypted with the key of the context's current
// object when the document encrypts streams (never for content-stream or object-stream
// contexts, nor for a cross-reference stream). A decryption failure gives empty bytes.
[[nodiscard]] StreamBytes stream_raw_data(const SyntaxStream& stream);

// decode_filter_chain without image parameters or caller limit, keeping only the bytes (also
// SyntaxStream::decoded_bytes).
[[nodiscard]] std::expected<StreamBytes, FilterError> stream_decoded_bytes(const SyntaxStream& stream);

// The decoding parameters of one FlateDecode or LZWDecode filter; every value read directly or
// through a reference, and one that is missing, of another kind or out of range takes its
// default. Without a dictionary, all defaults.
[[nodiscard]] PredictorParams read_predictor_params(const std::optional<SyntaxDict>& params);

}  // namespace quirelet::pdf_syntax
