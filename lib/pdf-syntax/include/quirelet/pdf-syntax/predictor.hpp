#pragma once
// Undoing the TIFF and PNG predictors of LZW and Flate data, and the row step they share.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-syntax/packed_samples.hpp"

namespace quirelet::pdf_syntax {

// The decoding parameters of one FlateDecode or LZWDecode step, with the defaults of a
// missing DecodeParms entry.
struct PredictorParams {
  std::size_t columns = 1;
  std::uint8_t predictor = 1;
  std::uint8_t colors = 1;
  std::uint8_t bits_per_component = 8;
  std::uint8_t early_change = 1;  // LZW only; any non-zero value counts as set

  friend bool operator==(const PredictorParams&, const PredictorParams&) = default;
};

enum class PredictorError : std::uint8_t {
  EmptyRow,             // Colors, BitsPerComponent or Columns is 0
  BadBitsPerComponent,  // not 1, 2, 4, 8 or 16
  UnknownPredictor,     // 0 or 3 to 9
};

// Undoes the predictor `params` names. Predictor 1 hands `data` back untouched whatever the
// other values; an input shorter than one row (with its PNG filter-type byte) gives an empty
// result, not an error; bytes after the last whole row are dropped. PNG rows of a filter type
// above 4 are copied as type 0.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, PredictorError> apply_predictor(std::vector<std::uint8_t> data,
                                                                                       const PredictorParams& params);

// Where the next sample of a row is written: most significant bit first, `width` bits.
struct SampleWriter {
  std::span<std::uint8_t> data;
  std::uint64_t bit_position = 0;
  std::uint8_t width = 8;
};

// Writes the low `writer.width` bits of `value` and moves on; bits that would fall past the
// end of the data are not written.
void write_sample(SampleWriter& writer, std::uint32_t value) noexcept;

// One pixel of `count` values of `width` bits at `bit_position`, moving it on. Nothing when
// the width is 0 or above 16, when the count is 0, or when the data ends inside the pixel.
[[nodiscard]] std::optional<SampleList> read_pixel_components(std::span<const std::uint8_t> data,
                                                              std::uint64_t& bit_position, std::uint8_t width,
                                                              std::size_t count);

// A pixel of `samples` zero samples: the left and above-left pixels of a row's first pixel.
[[nodiscard]] SampleList zero_pixel(std::size_t samples);

// The running sum of PNG Sub and the TIFF predictor over one row: each pixel of `raw`
// (`samples_per_pixel` samples of `width` bits) has the pixel to its left added, sample by sample
// modulo 2^width, and is written at `output`; `left` is the pixel before the first (zeros at a
// row's start) and each pixel written becomes the next one's left pixel. `above` walks the row
// above in step, `above_left` the pixel before it; a pixel has as many samples as the shortest of
// the four. Stops at the first pixel that `raw` or `above` does not hold whole.
void predict_row_left(PackedSampleReader& raw, PackedSampleReader& above, SampleList left, SampleList above_left,
                      SampleWriter& output, std::size_t samples_per_pixel, std::uint8_t width);

enum class PackSamplesError : std::uint8_t {
  BadParameters,  // BitsPerComponent outside 1..32, or no components, width or height
  TooLarge,       // the packed size does not fit 64 bits
  TooManyRows,    // more whole rows of samples than `height`
};

// Packs 8-bit samples (component after component, row after row) into rows of
// `bits_per_component` bits, each sample scaled to the new range with rounding and every row
// starting on a byte boundary. A trailing partial row is dropped; fewer samples than one row
// give an empty result; with fewer rows than `height` the result holds just the rows made.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, PackSamplesError> pack_samples(
    std::span<const std::uint8_t> samples, std::uint8_t bits_per_component, std::uint8_t components,
    std::uint32_t width, std::uint32_t height);

}  // namespace quirelet::pdf_syntax
