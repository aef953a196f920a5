#pragma once
// The segments of an embedded JBIG2 stream (T.88 7.2) and the parsed image: segment headers
// of the globals and the data, sorted by number, with the page size worked out.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/reader.hpp"

namespace quirelet::jbig2 {

// The recognised segment types with their T.88 numbers; any other number fails the parse.
enum class SegmentType : std::uint8_t {
  SymbolDictionary = 0,
  IntermediateTextRegion = 4,
  ImmediateTextRegion = 6,
  ImmediateLosslessTextRegion = 7,
  PatternDictionary = 16,
  IntermediateHalftoneRegion = 20,
  ImmediateHalftoneRegion = 22,
  ImmediateLosslessHalftoneRegion = 23,
  IntermediateGenericRegion = 36,
  ImmediateGenericRegion = 38,
  ImmediateLosslessGenericRegion = 39,
  IntermediateGenericRefinementRegion = 40,
  ImmediateGenericRefinementRegion = 42,
  ImmediateLosslessGenericRefinementRegion = 43,
  PageInformation = 48,
  EndOfPage = 49,
  EndOfStripe = 50,
  EndOfFile = 51,
  Profiles = 52,
  Tables = 53,
  ColourPalette = 54,
  Extension = 62,
};

// The type for a 6-bit type number, or nothing for a reserved number.
[[nodiscard]] std::optional<SegmentType> segment_type_from_number(std::uint8_t number) noexcept;

inline constexpr std::uint32_t kUnknownDataLength = 0xFFFFFFFF;

// One parsed segment. `data` borrows the input bytes (stream or globals), which must stay
// alive until the page is decoded.
struct Jbig2Segment {
  std::uint32_t number = 0;
  SegmentType type = SegmentType::EndOfFile;
  bool retain = true;                      // kept, steers nothing
  std::uint32_t page_association = 0;      // kept, steers nothing: every segment goes onto the one page
  std::vector<std::uint32_t> referred_to;  // in header order
  std::uint32_t data_length = 0;           // as read; kUnknownDataLength when it was unknown
  bool data_length_known = true;
  std::span<const std::uint8_t> data;
};

// The 19 bytes of a page information segment (T.88 7.4.8).
struct PageInformation {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint32_t> x_resolution;  // absent when 0
  std::optional<std::uint32_t> y_resolution;
  bool eventually_lossless = false;
  bool might_contain_refinements = false;
  bool default_pixel = false;  // the page starts all black when set
  std::uint8_t default_operator = 0;
  bool requires_auxiliary_buffers = false;
  bool operator_overridden = false;
  bool might_contain_coloured_segments = false;
  bool striped = false;
  std::uint16_t maximum_stripe_size = 0;
};

// The result of parsing: segments of the globals, then of the data, stably sorted by number.
struct Jbig2Image {
  std::vector<Jbig2Segment> segments;
  bool has_end_of_stripe = false;          // a usable end-of-stripe segment was seen
  std::uint32_t end_of_stripe_height = 0;  // largest end row + 1 over those segments
  std::uint32_t page_width = 0;
  std::uint32_t page_height = 0;  // the end-of-stripe height when the page gave 0xFFFFFFFF
};

// Parses the segment headers of one span and appends them; stops after an end-of-file
// segment. Short data: UnexpectedEof; bad headers: SegmentError.
[[nodiscard]] Jbig2Result<void> parse_segment_headers(Jbig2Reader& reader, std::vector<Jbig2Segment>& segments);

// The page information of a segment's data; fewer than 19 bytes: UnexpectedEof.
[[nodiscard]] Jbig2Result<PageInformation> parse_page_information(std::span<const std::uint8_t> data) noexcept;

// Parses the globals (when given) and the stream data into an image. Failures in the globals
// fail the whole image. Both spans must outlive the image.
[[nodiscard]] Jbig2Result<Jbig2Image> parse_image(std::span<const std::uint8_t> data,
                                                  std::optional<std::span<const std::uint8_t>> globals = std::nullopt);

}  // namespace quirelet::jbig2
