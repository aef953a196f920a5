/*
 * Turns a stream's stored bytes into decoded ones by running the filters its dictionary names, in
 * order. decode_filter_chain takes the raw data, decrypted where the context calls for it, builds
 * the filter list once, then feeds each step's output to the next. Image filters go to the codec
 * dispatch and bring image info; the others run here, LZW and Flate with their predictor undone
 * afterwards. The first failing step ends the chain with its error and drops the partial output.
 * StreamBytes holds either a view or an owned buffer, so unfiltered, unencrypted data is not
 * copied.
 */
#include "quirelet/pdf-syntax/filter_chain.hpp"

#include <algorithm>

#include "flate_chain.hpp"
#include "image_filter.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/byte_filters.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_syntax {
namespace {

constexpr std::uint64_t kFilterCap = std::uint64_t{256} * 1024 * 1024;
constexpr std::uint64_t kImageCap = std::uint64_t{1} << 30;

struct FilterStep {
  FilterKind kind;
  std::optional<SyntaxDict> params;
};

bool is_image_filter(FilterKind kind) noexcept {
  return kind == FilterKind::CCITTFax || kind == FilterKind::JBIG2 || kind == FilterKind::DCT ||
         kind == FilterKind::JPX;
}

// The next element of a DecodeParms array as a dictionary, direct or by reference; anything
// else gives nothing. An element that cannot be read at all ends the parameter array.
std::optional<SyntaxDict> next_params(std::optional<SyntaxArrayIter>& params) {
  if (!params || params->at_end()) return std::nullopt;
  std::optional<MaybeRef<SyntaxObject>> element = params->next_maybe_ref();
  if (!element) {
    params.reset();
    return std::nullopt;
  }
  if (element->is_ref()) return params->context().resolve_dict(element->ref());
  if (const SyntaxDict* dict = element->value().as_dict()) return *dict;
  return std::nullopt;
}

std::vector<FilterStep> filter_list(const SyntaxDict& dict) {
  // F wins over Filter; an F of another kind (a file specification) counts as absent.
  std::optional<SyntaxName> name = dict.get_name("F");
  if (!name) name = dict.get_name("Filter");
  // A known name makes a chain of one step. An unknown one falls through to the array look-ups; if
  // they find no array either, the list is empty and the data passes through undecoded.
  if (name) {
    if (const std::optional<FilterKind> kind = filter_kind_from_name(name->bytes())) {
      std::optional<SyntaxDict> params = dict.get_dict("DP");
      if (!params) params = dict.get_dict("DecodeParms");
      return {{*kind, std::move(params)}};
    }
  }
  std::optional<SyntaxArray> filters = dict.get_array("F");
  if (!filters) filters = dict.get_array("Filter");
  if (!filters) return {};
  std::optional<SyntaxArray> params_array = dict.get_array("DP");
  if (!params_array) params_array = dict.get_array("DecodeParms");
  std::optional<SyntaxArrayIter> params;
  if (params_array) params = params_array->iter();

  std::vector<FilterStep> steps;
  SyntaxArrayIter it = filters->iter();
  while (std::optional<SyntaxName> filter = it.next_name()) {
    // The parameters advance for an unknown name too, which keeps the two arrays in step: with
    // filters [Foo, Fl], Fl still gets the second parameter element.
    std::optional<SyntaxDict> step_params = next_params(params);
    // An unknown name is skipped together with its parameter element.
    if (const std::optional<FilterKind> kind = filter_kind_from_name(filter->bytes())) {
      steps.push_back({*kind, std::move(step_params)});
    }
  }
  return steps;
}

// The cap of one filter: an image's last filter may give twice the image's packed size (at
// most 1 GiB); every other filter at most 256 MiB. Never more than the caller allows.
// The bytes of an image's rows when the last filter delivers them as they are; 0 when unknown.
std::size_t image_bytes(bool last, const ImageDecodeParams& image, std::uint64_t limit) noexcept {
  if (!last || image.width == 0 || image.height == 0 || !image.bits_per_component || !image.components) return 0;
  std::uint64_t bits = 0;
  if (__builtin_mul_overflow(std::uint64_t{image.width} * *image.components, std::uint64_t{*image.bits_per_component},
                             &bits)) {
    return 0;
  }
  const std::uint64_t row_bytes = bits / 8 + (bits % 8 != 0 ? 1 : 0);
  std::uint64_t total = 0;
  if (__builtin_mul_overflow(row_bytes, std::uint64_t{image.height}, &total) || total > limit) return 0;
  return static_cast<std::size_t>(total);
}

// The same 10 by 5 image gives its last filter a cap of 40 bytes. The doubling leaves room for the
// tag byte a PNG predictor puts before each row, even a row of one byte. When the doubled size
// does not fit in 63 bits, kImageCap stands in for it.
std::uint64_t filter_limit(bool last, const ImageDecodeParams& image, std::uint64_t limit) noexcept {
  if (!last || image.width == 0 || image.height == 0 || !image.bits_per_component || !image.components) {
    return std::min(limit, kFilterCap);
  }
  std::uint64_t bits = 0;
  std::uint64_t bound = kImageCap;
  if (!__builtin_mul_overflow(std::uint64_t{image.width} * *image.components, std::uint64_t{*image.bits_per_component},
                              &bits)) {
    const std::uint64_t row_bytes = bits / 8 + (bits % 8 != 0 ? 1 : 0);
    std::uint64_t total = 0;
    if (!__builtin_mul_overflow(row_bytes, std::uint64_t{image.height} * 2, &total) && (total >> 63) == 0) {
      bound = std::min(total, kImageCap);
    }
  }
  return std::min(bound, limit);
}

// This is the only way a Flate step can fail, because inflate_for_chain always returns some
// output.
std::expected<std::vector<std::uint8_t>, FilterError> undo_predictor(std::vector<std::uint8_t> data,
                                                                     const PredictorParams& params) {
  auto predicted = apply_predictor(std::move(data), params);
  if (!predicted) return std::unexpected(FilterError::Data);
  return std::move(*predicted);
}

std::expected<std::vector<std::uint8_t>, FilterError> from_optional(std::optional<std::vector<std::uint8_t>> out) {
  if (!out) return std::unexpected(FilterError::Data);
  return std::move(*out);
}

// One byte-oriented filter.
std::expected<std::vector<std::uint8_t>, FilterError> run_byte_filter(const FilterStep& step,
                                                                      std::span<const std::uint8_t> input,
                                                                      std::uint64_t limit, std::size_t expected) {
  switch (step.kind) {
    case FilterKind::ASCIIHex: return from_optional(decode_ascii_hex(input));
    case FilterKind::ASCII85: return from_optional(decode_ascii85(input));
    case FilterKind::RunLength: return from_optional(decode_run_length(input, limit));
    case FilterKind::LZW: {
      const PredictorParams params = read_predictor_params(step.params);
      std::optional<std::vector<std::uint8_t>> out = decode_lzw(input, params.early_change != 0, limit);
      if (!out) return std::unexpected(FilterError::Data);
      return undo_predictor(std::move(*out), params);
    }
    case FilterKind::Flate: {
      const PredictorParams params = read_predictor_params(step.params);
      // A predictor's rows carry more bytes than the image's: the size is known only without one.
      const std::size_t size = params.predictor <= 1 ? expected : 0;
      return undo_predictor(detail::inflate_for_chain(input, limit, size), params);
    }
    case FilterKind::Crypt:  // never applied: its key would have to come from somewhere else
    // decode_filter_chain hands the image kinds to the codec dispatch, so they do not reach this
    // switch from there.
    case FilterKind::CCITTFax:
    case FilterKind::JBIG2:
    case FilterKind::DCT:
    case FilterKind::JPX: return std::unexpected(FilterError::Data);
  }
  return std::unexpected(FilterError::Data);
}

}  // namespace

// A view is copied because its bytes belong to someone else; an owned buffer is moved out, so this
// object must not be read for its data afterwards.
std::vector<std::uint8_t> StreamBytes::into_vector() && {
  if (is_view()) {
    const std::span<const std::uint8_t> view = std::get<0>(bytes_);
    return {view.begin(), view.end()};
  }
  return std::move(std::get<1>(bytes_));
}

// A key the getter gives nothing for keeps the PredictorParams default. Flate ignores
// early_change; only LZW reads it.
PredictorParams read_predictor_params(const std::optional<SyntaxDict>& params) {
  PredictorParams result;
  if (!params) return result;
  if (const auto value = params->get_u8("Predictor")) result.predictor = *value;
  if (const auto value = params->get_u8("Colors")) result.colors = *value;
  if (const auto value = params->get_u8("BitsPerComponent")) result.bits_per_component = *value;
  if (const auto value = params->get_usize("Columns")) result.columns = *value;
  if (const auto value = params->get_u8("EarlyChange")) result.early_change = *value;
  return result;
}

// The view results borrow stream.data, so those bytes must outlive the returned object; only the
// decrypted result owns its storage.
StreamBytes stream_raw_data(const SyntaxStream& stream) {
  const SyntaxContext& context = stream.dict.context();
  const SyntaxXref* xref = context.xref();
  // Objects in an object stream were decrypted together with the stream that contains them, and a
  // second pass would garble them.
  if (xref == nullptr || !xref_decrypts(*xref) || context.in_content_stream() || context.in_object_stream()) {
    return StreamBytes::view(stream.data);
  }
  // A cross-reference stream is never encrypted: it holds what decryption needs.
  if (const std::optional<SyntaxName> type = stream.dict.get_name("Type"); type && *type == "XRef") {
    return StreamBytes::view(stream.data);
  }
  const SyntaxObjectId id = context.current_id().value_or(SyntaxObjectId{});
  std::optional<std::vector<std::uint8_t>> plain = decrypt_bytes(xref, id, stream.data, CryptTarget::StreamData);
  // A failed decryption becomes empty data, not an error, so the filters run on empty input and
  // the caller cannot tell this from an empty stream.
  return StreamBytes::owned(plain ? std::move(*plain) : std::vector<std::uint8_t>{});
}

std::expected<FilterResult, FilterError> decode_filter_chain(const SyntaxStream& stream, const ImageDecodeParams& image,
                                                             std::uint64_t limit) {
  FilterResult result{stream_raw_data(stream), std::nullopt};
  const std::vector<FilterStep> steps = filter_list(stream.dict);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const FilterStep& step = steps[i];
    // Only the last filter is measured against the image: in [LZW, Fl], LZW gets at most
    // kFilterCap while Fl gets the cap computed from the rows.
    const std::uint64_t step_limit = filter_limit(i + 1 == steps.size(), image, limit);
    if (is_image_filter(step.kind)) {
      // The input is a span into result.data, so the step must finish in a buffer of its own
      // before result.data is replaced.
      auto decoded = detail::decode_image_filter(step.kind, result.data.bytes(), step.params, image, step_limit);
      if (!decoded) return std::unexpected(decoded.error());
      result.data = StreamBytes::owned(std::move(decoded->samples));
      result.image = std::move(decoded->info);
      continue;
    }
    auto decoded =
        run_byte_filter(step, result.data.bytes(), step_limit, image_bytes(i + 1 == steps.size(), image, step_limit));
    if (!decoded) return std::unexpected(decoded.error());
    result.data = StreamBytes::owned(std::move(*decoded));
    // A byte filter that follows an image codec changes the samples, so the codec's info no longer
    // describes them.
    result.image.reset();
  }
  return result;
}

std::expected<StreamBytes, FilterError> stream_decoded_bytes(const SyntaxStream& stream) {
  // The caps in filter_limit still apply although the caller sets no limit. The image info is
  // dropped here; code that needs it must call decode_filter_chain.
  auto result = decode_filter_chain(stream, ImageDecodeParams{}, kNoDecodeLimit);
  if (!result) return std::unexpected(result.error());
  return std::move(result->data);
}

StreamBytes SyntaxStream::raw_data() const {
  return stream_raw_data(*this);
}

std::expected<StreamBytes, FilterError> SyntaxStream::decoded_bytes() const {
  return stream_decoded_bytes(*this);
}

}  // namespace quirelet::pdf_syntax
