// PNG written directly: signature, IHDR, IDAT, IEND. Rows are un-premultiplied one at a time,
// filtered into one buffer, and libdeflate compresses that buffer in a single call.
//
// Each row takes whichever of Sub, Up, Average and Paeth leaves the smallest sum of absolute
// values (the filtered bytes read as signed differences), the usual estimate of what deflate
// compresses best.
#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pixel_conversion.hpp"
#include "quirelet/base/huge_pages.hpp"
#include "quirelet/engine/page_image_encoding.hpp"

namespace quirelet::engine {
namespace {

enum class RowFilter : std::uint8_t { Sub = 1, Up = 2, Average = 3, Paeth = 4 };

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kIhdrChunkSize = 8 + 13 + 4;
constexpr std::size_t kIendChunkSize = 8 + 4;
// Long compressed data is cut into IDAT chunks of this size; decoders handle any split.
constexpr std::size_t kMaxIdatLength = std::size_t{1} << 20;
// The largest width or height the format allows.
constexpr std::uint32_t kMaxSide = 0x7fff'ffff;
// Buffers smaller than two large pages could not hold a whole aligned one anyway.
constexpr std::size_t kLargeBufferBytes = std::size_t{4} << 20;
constexpr int kDeflateLevel = 6;
constexpr std::size_t kBytesPerPixel = 4;

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

Compressor make_compressor(int level) {
  return {libdeflate_alloc_compressor(level), &libdeflate_free_compressor};
}

std::uint8_t paeth_predictor(int left, int above, int upper_left) {
  const int estimate = left + above - upper_left;
  const int to_left = std::abs(estimate - left);
  const int to_above = std::abs(estimate - above);
  const int to_upper_left = std::abs(estimate - upper_left);
  if (to_left <= to_above && to_left <= to_upper_left) return static_cast<std::uint8_t>(left);
  if (to_above <= to_upper_left) return static_cast<std::uint8_t>(above);
  return static_cast<std::uint8_t>(upper_left);
}

// `row` filtered with `filter` against `above` (zeros above the first row) into `out`, and the
// sum of the filtered bytes' absolute values as signed differences. One instance per filter, so
// the loop carries no choice.
template <RowFilter filter>
std::size_t filter_row(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::uint8_t* out) {
  std::size_t sum = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    const int upper_left = i >= kBytesPerPixel ? above[i - kBytesPerPixel] : 0;
    int predicted = 0;
    if constexpr (filter == RowFilter::Sub) {
      predicted = left;
    } else if constexpr (filter == RowFilter::Up) {
      predicted = above[i];
    } else if constexpr (filter == RowFilter::Average) {
      predicted = (left + above[i]) / 2;
    } else {
      predicted = paeth_predictor(left, above[i], upper_left);
    }
    const auto value = static_cast<std::uint8_t>(row[i] - predicted);
    out[i] = value;
    sum += static_cast<std::size_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(value))));
  }
  return sum;
}

// The image data as the file's rows: each a filter type byte and the row's filtered bytes.
class FilteredRows {
 public:
  FilteredRows(std::size_t row_length, std::size_t height)
      : row_length_(row_length),
        height_(height),
        bytes_(std::make_unique_for_overwrite<std::uint8_t[]>((row_length + 1) * height)) {
    // Written once from end to end: on 2 MiB pages that costs a few faults instead of thousands.
    if (size() >= kLargeBufferBytes) base::advise_huge_pages(bytes_.get(), size());
  }

  [[nodiscard]] std::size_t size() const { return (row_length_ + 1) * height_; }
  [[nodiscard]] const std::uint8_t* data() const { return bytes_.get(); }

  // Stores row `y`, given its straight pixels and those of the row above, with its best filter.
  void store(std::size_t y, const std::uint8_t* row, const std::uint8_t* above) {
    std::uint8_t* slot = bytes_.get() + y * (row_length_ + 1);
    best_sum_ = std::numeric_limits<std::size_t>::max();
    try_filter<RowFilter::Sub>(slot, row, above);
    try_filter<RowFilter::Up>(slot, row, above);
    try_filter<RowFilter::Average>(slot, row, above);
    try_filter<RowFilter::Paeth>(slot, row, above);
  }

 private:
  // Keeps `filter`'s row in `slot` when its sum is below the best so far: ties go to the filter
  // tried first.
  template <RowFilter filter>
  void try_filter(std::uint8_t* slot, const std::uint8_t* row, const std::uint8_t* above) {
    const std::size_t sum = filter_row<filter>(row, above, row_length_, candidate_.data());
    if (sum >= best_sum_) return;
    best_sum_ = sum;
    slot[0] = static_cast<std::uint8_t>(filter);
    std::memcpy(slot + 1, candidate_.data(), row_length_);
  }

  std::size_t row_length_;
  std::size_t height_;
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t best_sum_ = 0;
  std::vector<std::uint8_t> candidate_ = std::vector<std::uint8_t>(row_length_);
};

void put_u32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

// Writes the chunk whose data of `length` bytes already sits 8 bytes past `chunk`: the length,
// the type, and after the data the CRC-32 of type and data. Returns the end of the chunk.
std::uint8_t* close_chunk(std::uint8_t* chunk, const char (&type)[5], std::size_t length) {
  put_u32(chunk, static_cast<std::uint32_t>(length));
  std::memcpy(chunk + 4, type, 4);
  put_u32(chunk + 8 + length, libdeflate_crc32(0, chunk + 4, length + 4));
  return chunk + 8 + length + 4;
}

std::string size_error(std::uint32_t width, std::uint32_t height, std::string_view reason) {
  return "Invalid image size (" + std::to_string(width) + " x " + std::to_string(height) +
         ") to encode as PNG: " + std::string(reason);
}

}  // namespace

EncodedImage encode_page_png(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    return std::unexpected(size_error(width, height, "width and height must be >= 1 and <= 2147483647"));
  }
  const std::size_t row_length = std::size_t{width} * kBytesPerPixel;
  if (row_length + 1 > std::numeric_limits<std::size_t>::max() / height) {
    return std::unexpected(size_error(width, height, "the image is too large"));
  }
  if (pixels.size() / row_length < height) {
    return std::unexpected(size_error(width, height, "the pixel buffer is shorter than the image"));
  }

  FilteredRows rows(row_length, height);
  std::vector<std::uint8_t> above(row_length, 0);
  std::vector<std::uint8_t> row(row_length);
  for (std::size_t y = 0; y < height; ++y) {
    unpremultiply_into(pixels.subspan(y * row_length, row_length), row);
    rows.store(y, row.data(), above.data());
    row.swap(above);
  }

  const Compressor compressor = make_compressor(kDeflateLevel);
  if (!compressor) return std::unexpected(std::string("the PNG image data could not be compressed"));
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rows.size());
  const auto deflated = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  const std::size_t deflated_length =
      libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), deflated.get(), bound);
  if (deflated_length == 0) return std::unexpected(std::string("the PNG image data could not be compressed"));

  const std::size_t idat_count = (deflated_length + kMaxIdatLength - 1) / kMaxIdatLength;
  std::vector<std::uint8_t> file(kSignature.size() + kIhdrChunkSize + deflated_length + idat_count * 12 +
                                 kIendChunkSize);
  std::uint8_t* out = std::copy(kSignature.begin(), kSignature.end(), file.data());
  std::uint8_t* header = out + 8;
  put_u32(header, width);
  put_u32(header + 4, height);
  // Bit depth 8, colour type 6 (RGBA), compression 0, filter method 0, no interlace: transparent
  // page areas stay transparent.
  const std::array<std::uint8_t, 5> format = {8, 6, 0, 0, 0};
  std::copy(format.begin(), format.end(), header + 8);
  out = close_chunk(out, "IHDR", 13);
  for (std::size_t offset = 0; offset < deflated_length; offset += kMaxIdatLength) {
    const std::size_t length = std::min(kMaxIdatLength, deflated_length - offset);
    std::memcpy(out + 8, deflated.get() + offset, length);
    out = close_chunk(out, "IDAT", length);
  }
  close_chunk(out, "IEND", 0);
  return file;
}

}  // namespace quirelet::engine
