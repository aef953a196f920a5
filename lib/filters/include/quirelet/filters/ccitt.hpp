#pragma once
// CCITT Group 3 (one- and two-dimensional, ITU-T T.4) and Group 4 (T.6, also the MMR coding
// of JBIG2) fax decoding.
//
// The decoder turns coded rows into changing elements and hands each row to a sink; it never
// holds a page of pixels itself, so the same code serves the PDF CCITTFaxDecode filter (which
// packs rows into bytes) and the JBIG2 MMR decoder (which ORs them into its own bitmap).
//
// Row form: a row of `columns` pixels is given by its changing elements, the columns at which
// the colour changes, in non-decreasing order, every one below `columns`. Colours alternate
// from white: pixels before element 0 are white, from element 0 up to element 1 black, from
// element 1 up to element 2 white again, and so on. An empty list is an all-white row; an
// element of 0 makes the first pixel black. Two equal elements (a run of length 0, which only
// a careless encoder writes) cancel out.
//
// Usage:
//   class MySink final : public quirelet::filters::CcittRowSink {
//     bool on_row(std::uint32_t row, std::span<const std::uint32_t> changes) override;
//   };
//   auto done = quirelet::filters::decode_mmr(data, width, height, sink);
//   if (done) next_segment_offset = done->bytes_consumed;
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

namespace quirelet::filters {

// The CCITTFaxDecode parameters, with the defaults of a missing DecodeParms entry.
struct CcittParams {
  // < 0: pure two-dimensional coding (Group 4, T.6); 0: one-dimensional coding (Group 3,
  // Modified Huffman); > 0: mixed one- and two-dimensional coding (Group 3, T.4 2-D), each row
  // preceded by a tag bit (1: one-dimensional, 0: two-dimensional).
  std::int32_t k = 0;
  // Pixels per row, at least 1.
  std::uint32_t columns = 1728;
  // Rows to decode; 0 decodes until the data, an end-of-block code or `max_rows` ends it.
  std::uint32_t rows = 0;
  // Rows are expected to be preceded by EOL codes. EOL codes are recognised at the start of a
  // row either way (with any number of fill bits before them in Group 3); the flag only
  // enables the damaged-row recovery below.
  bool end_of_line = false;
  // Each row starts on a byte boundary (Group 3 with EOL codes: the fill bits come before the
  // EOL, so that is skipped as fill instead).
  bool encoded_byte_align = false;
  // Two consecutive EOL codes at a row start end the data (Group 4 EOFB, Group 3 RTC). When
  // false, extra EOL codes are skipped and decoding goes on.
  bool end_of_block = true;
  // The polarity of the packing helpers' output is the caller's: the decoder itself reports
  // colours only through changing elements. Kept here so one record carries the whole
  // DecodeParms dictionary.
  bool black_is_1 = false;
  // With `end_of_line` and k >= 0: how many rows that fail to decode are replaced by a copy of
  // the row above (white for the first row) before the failure is reported; decoding resumes
  // at the next EOL code.
  std::uint32_t damaged_rows_before_error = 0;
};

enum class CcittError : std::uint8_t {
  BadParameters,      // columns is 0
  InvalidCode,        // bits that are no code of the current table (uncompressed mode included)
  TruncatedRow,       // the data ends inside a row
  BadChangingElement  // a coded changing element lies left of the current position
};

// "invalid CCITT parameters", "invalid CCITT code", "CCITT data ends inside a row",
// "CCITT changing element out of order".
[[nodiscard]] std::string_view describe(CcittError error) noexcept;

// Receives the decoded rows in order. Called once per row on the decoding thread; `changes`
// is valid only during the call. Returning false stops decoding successfully after this row
// (the caller has all it wants).
class CcittRowSink {
 public:
  virtual ~CcittRowSink() = default;
  [[nodiscard]] virtual bool on_row(std::uint32_t row, std::span<const std::uint32_t> changes) = 0;

 protected:
  CcittRowSink() = default;
  CcittRowSink(const CcittRowSink&) = default;
  CcittRowSink& operator=(const CcittRowSink&) = default;
};

// How a successful decode ended.
enum class CcittEnd : std::uint8_t {
  RowsComplete,  // `rows` rows were decoded (an end-of-block code right after them is consumed)
  EndOfBlock,    // an EOFB / RTC code at a row start
  EndOfData,     // the data ran out at a row start (the rest of the image stays undecoded)
  RowLimit,      // `max_rows` rows were decoded with `rows` 0
  SinkStopped,   // the sink returned false
};

struct CcittDone {
  std::uint32_t rows = 0;            // rows handed to the sink
  std::uint64_t bytes_consumed = 0;  // (bit position + 7) / 8: a partly used last byte counts
  CcittEnd end = CcittEnd::EndOfData;
  std::uint32_t damaged_rows = 0;  // rows replaced by the damaged-row recovery
};

struct CcittFailure {
  CcittError error = CcittError::InvalidCode;
  std::uint32_t rows = 0;            // rows handed to the sink before the failure; they stand
  std::uint64_t bytes_consumed = 0;  // where the failing row's data stopped being readable
};

// Decodes `data` with `params`, handing each row to `sink`. With `params.rows` 0 at most
// `max_rows` rows are decoded (the caller's bound on the output it is willing to build).
// Never reads outside `data`, never throws, and keeps no state between calls; memory is
// bounded by the number of changing elements the data codes, never by `columns` alone.
[[nodiscard]] std::expected<CcittDone, CcittFailure> decode_ccitt(std::span<const std::uint8_t> data,
                                                                  const CcittParams& params, CcittRowSink& sink,
                                                                  std::uint32_t max_rows = UINT32_MAX);

// MMR (T.6) as JBIG2 codes it: two-dimensional only, no EOL codes, no byte alignment, an
// optional EOFB. Stops after `height` rows (consuming an EOFB that follows them), at an EOFB
// at a row start, or when the data ends at a row start. `bytes_consumed` of the result is where
// the data after the MMR data begins.
[[nodiscard]] std::expected<CcittDone, CcittFailure> decode_mmr(std::span<const std::uint8_t> data, std::uint32_t width,
                                                                std::uint32_t height, CcittRowSink& sink);

// Writes one row as packed bits, most significant bit first: ceil(columns / 8) bytes of `out`
// (which must hold them), black pixels as `black_bit`, the unused low bits of the last byte 0.
void pack_ccitt_row(std::span<const std::uint32_t> changes, std::uint32_t columns, bool black_bit,
                    std::span<std::uint8_t> out) noexcept;

// Writes one row as one byte per pixel: `columns` bytes of `out`, `black` or `white` each.
void expand_ccitt_row(std::span<const std::uint32_t> changes, std::uint32_t columns, std::uint8_t black,
                      std::uint8_t white, std::span<std::uint8_t> out) noexcept;

}  // namespace quirelet::filters
