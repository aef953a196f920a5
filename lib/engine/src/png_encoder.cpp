// PNG written directly: signature, IHDR, IDAT, IEND. Rows are un-premultiplied into one buffer
// that libdeflate compresses in a single call.
//
// One filter serves every row, and only two are worth having. A page of text, lines and flat
// colour compresses best unfiltered: deflate finds the repeated glyphs and runs as they are, and
// any predictor turns each glyph into differences with the row above that no longer repeat
// (choosing per row by the smallest sum of differences made such pages 10-20 % larger). A photo
// or a gradient compresses best with Up, the cheapest predictor. Which kind a page is shows in a
// sample of its rows compressed both ways, which costs a few per cent of the whole compression and,
// unlike a per-row estimate, sees what deflate actually does with the rows.
#include <libdeflate.h>

#include <algorithm>
#include <array>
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

enum class RowFilter : std::uint8_t { None = 0, Up = 2 };

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kIhdrChunkSize = 8 + 13 + 4;
constexpr std::size_t kIendChunkSize = 8 + 4;
// Long compressed data is cut into IDAT chunks of this size; decoders handle any split.
constexpr std::size_t kMaxIdatLength = std::size_t{1} << 20;
// The largest width or height the format allows.
constexpr std::uint32_t kMaxSide = 0x7fff'ffff;
// Buffers smaller than two large pages could not hold a whole aligned one anyway.
constexpr std::size_t kLargeBufferBytes = std::size_t{4} << 20;
// Unfiltered text pages at level 6 come out a little smaller than zlib's level 6 makes them, at
// less than half its time; Up-filtered photos and gradients are already far smaller than
// unfiltered ones at level 4, where libdeflate spends a third less than at 6 on them.
constexpr int kUnfilteredLevel = 6;
constexpr int kUpLevel = 4;
// The sample: runs of consecutive rows (so deflate sees a row's neighbours as it will in the
// whole image) spread evenly, about one row in sixteen and never fewer than a small image needs
// to show its kind; compressed at libdeflate's quick level 2. Up has to save a twelfth of the
// sample to be chosen: the full level gains more on unfiltered rows than the quick one shows (a
// slide whose sample came out even was a seventh larger in full with Up), while a photo's sample
// shrinks by a third or more.
constexpr std::size_t kSampleRunRows = 4;
constexpr std::size_t kSampleRowFraction = 16;
constexpr std::size_t kMinSampleRuns = 16;
constexpr int kSampleLevel = 2;
constexpr std::size_t kUpGainDenominator = 12;

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

Compressor make_compressor(int level) {
  return {libdeflate_alloc_compressor(level), &libdeflate_free_compressor};
}

bool every_pixel_opaque(std::span<const std::uint8_t> pixels) {
  std::uint8_t all = 0xff;
  for (std::size_t i = 3; i < pixels.size(); i += 4) all &= pixels[i];
  return all == 0xff;
}

// The straight-alpha row of `width` source pixels in the file's layout: RGBA, or RGB when the
// page is opaque (premultiplication changes nothing at alpha 255, so the colours are copied).
void straight_row(std::span<const std::uint8_t> source, bool opaque, std::span<std::uint8_t> out) {
  if (!opaque) return unpremultiply_into(source, out);
  for (std::size_t i = 0, o = 0; i < source.size(); i += 4, o += 3) {
    out[o] = source[i];
    out[o + 1] = source[i + 1];
    out[o + 2] = source[i + 2];
  }
}

// `out` = `row` − `above`, byte by byte: the Up filter.
void subtract_row(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::uint8_t* out) {
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

// The image data as the file's rows: each a filter type byte and the row's bytes.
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
  [[nodiscard]] std::uint8_t* type(std::size_t y) { return bytes_.get() + y * (row_length_ + 1); }
  [[nodiscard]] std::uint8_t* row(std::size_t y) { return type(y) + 1; }

  // The rows [first, end) unfiltered and Up-filtered, appended to the two buffers.
  void append_both_ways(std::size_t first, std::size_t end, std::vector<std::uint8_t>& none,
                        std::vector<std::uint8_t>& up) {
    for (std::size_t y = first; y < end; ++y) {
      none.push_back(static_cast<std::uint8_t>(RowFilter::None));
      none.insert(none.end(), row(y), row(y) + row_length_);
      up.push_back(static_cast<std::uint8_t>(RowFilter::Up));
      const std::size_t at = up.size();
      up.resize(at + row_length_);
      if (y == 0) {
        std::memcpy(up.data() + at, row(y), row_length_);
      } else {
        subtract_row(row(y), row(y - 1), row_length_, up.data() + at);
      }
    }
  }

  // Turns the unfiltered rows into Up-filtered ones, from the bottom so every row still sees the
  // unfiltered row above it. The first row's "row above" is zero, so its bytes stay.
  void apply_up() {
    for (std::size_t y = height_; y-- > 0;) {
      *type(y) = static_cast<std::uint8_t>(RowFilter::Up);
      if (y > 0) subtract_row(row(y), row(y - 1), row_length_, row(y));
    }
  }

  [[nodiscard]] std::size_t height() const { return height_; }

 private:
  std::size_t row_length_;
  std::size_t height_;
  std::unique_ptr<std::uint8_t[]> bytes_;
};

std::size_t deflated_size(libdeflate_compressor* compressor, const std::vector<std::uint8_t>& data,
                          std::vector<std::uint8_t>& scratch) {
  scratch.resize(libdeflate_deflate_compress_bound(compressor, data.size()));
  const std::size_t size =
      libdeflate_deflate_compress(compressor, data.data(), data.size(), scratch.data(), scratch.size());
  return size == 0 ? std::numeric_limits<std::size_t>::max() : size;
}

// Up when the sample compresses clearly smaller with it; otherwise, or when a trial fails, the
// rows stay as they are.
RowFilter choose_filter(FilteredRows& rows) {
  const std::size_t height = rows.height();
  const std::size_t runs = std::min((height + kSampleRunRows - 1) / kSampleRunRows,
                                    std::max(kMinSampleRuns, height / (kSampleRunRows * kSampleRowFraction)));
  std::vector<std::uint8_t> none;
  std::vector<std::uint8_t> up;
  for (std::size_t run = 0; run < runs; ++run) {
    const std::size_t first = height * run / runs;
    rows.append_both_ways(first, std::min(height, first + kSampleRunRows), none, up);
  }
  const Compressor trial = make_compressor(kSampleLevel);
  if (!trial) return RowFilter::None;
  std::vector<std::uint8_t> scratch;
  const std::size_t unfiltered = deflated_size(trial.get(), none, scratch);
  const std::size_t filtered = deflated_size(trial.get(), up, scratch);
  if (unfiltered == std::numeric_limits<std::size_t>::max() || filtered == std::numeric_limits<std::size_t>::max()) {
    return RowFilter::None;
  }
  return filtered < unfiltered - unfiltered / kUpGainDenominator ? RowFilter::Up : RowFilter::None;
}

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
  // The limits are those of RGBA rows, whichever layout the file takes.
  const std::size_t source_row_length = std::size_t{width} * 4;
  if (source_row_length + 1 > std::numeric_limits<std::size_t>::max() / height) {
    return std::unexpected(size_error(width, height, "the image is too large"));
  }
  if (pixels.size() / source_row_length < height) {
    return std::unexpected(size_error(width, height, "the pixel buffer is shorter than the image"));
  }
  // An opaque page is written without its alpha channel, as a reader expects of a page image.
  const bool opaque = every_pixel_opaque(pixels.first(source_row_length * height));
  const std::size_t row_length = std::size_t{width} * (opaque ? 3 : 4);

  FilteredRows rows(row_length, height);
  for (std::size_t y = 0; y < height; ++y) {
    *rows.type(y) = static_cast<std::uint8_t>(RowFilter::None);
    straight_row(pixels.subspan(y * source_row_length, source_row_length), opaque, {rows.row(y), row_length});
  }
  const RowFilter filter = choose_filter(rows);
  if (filter == RowFilter::Up) rows.apply_up();

  const Compressor compressor = make_compressor(filter == RowFilter::Up ? kUpLevel : kUnfilteredLevel);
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
  // Bit depth 8, colour type 2 (RGB) or 6 (RGBA), compression 0, filter method 0, no interlace.
  const std::array<std::uint8_t, 5> format = {8, static_cast<std::uint8_t>(opaque ? 2 : 6), 0, 0, 0};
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
