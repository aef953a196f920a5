// PNG written directly: signature, IHDR, IDAT, IEND. Rows are un-premultiplied and filtered in one
// pass, with loops the compiler vectorises, into a single buffer; a row-by-row writer spends most
// of a page's time in per-byte filter code. The image data is one zlib stream at level 6 made of
// bands of rows compressed side by side: each band is a run of deflate blocks primed with the 32 KiB
// before it and ended on a byte boundary, so the bands join into one stream that compresses
// almost as well as a single pass. Band edges depend only on the image size, so the file is the
// same whatever the number of processors.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pixel_conversion.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/platform/processor_count.hpp"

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
constexpr int kCompressionLevel = 6;
// Filtered bytes per band: large enough that priming and flushing cost little, small enough that
// a page splits over the processors.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
constexpr std::size_t kWindowBytes = std::size_t{1} << 15;
constexpr std::size_t kMaxWorkers = 8;

// Every intermediate fits 16 bits; saying so lets the vectoriser use 16-bit lanes.
constexpr std::uint8_t paeth_predictor(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const auto distance = [](std::int16_t x, std::int16_t y) { return static_cast<std::int16_t>(x > y ? x - y : y - x); };
  const std::int16_t pa = distance(b, c);
  const std::int16_t pb = distance(a, c);
  const std::int16_t pc = distance(static_cast<std::int16_t>(a + b), static_cast<std::int16_t>(2 * c));
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The filtered byte for x with left neighbour a, upper neighbour b and upper-left neighbour c.
template <RowFilter filter>
constexpr std::uint8_t filter_byte(std::uint8_t x, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  if constexpr (filter == RowFilter::Sub) return static_cast<std::uint8_t>(x - a);
  if constexpr (filter == RowFilter::Up) return static_cast<std::uint8_t>(x - b);
  if constexpr (filter == RowFilter::Average) return static_cast<std::uint8_t>(x - ((a + b) >> 1));
  if constexpr (filter == RowFilter::Paeth) return static_cast<std::uint8_t>(x - paeth_predictor(a, b, c));
}

// The filter heuristic's cost of one byte: its magnitude taken as a signed value (0 to 128).
constexpr std::uint8_t cost(std::uint8_t filtered) {
  const auto negated = static_cast<std::uint8_t>(-filtered);
  return filtered < negated ? filtered : negated;
}

// Costs are summed in 16-bit lanes over blocks short enough not to overflow them (at most
// 128 x 256), which the vectoriser handles in half the lanes' width of a 32-bit sum.
constexpr std::size_t kCostBlock = 256;

// Rows hold pixels of `bpp` bytes (4 RGBA, 3 RGB), so the left neighbours of the first pixel are
// zero and every later byte's are `bpp` back; each loop below handles the first pixel apart so its
// long part has no test and vectorises.
template <RowFilter filter, std::size_t bpp>
void write_filtered(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::uint8_t* out) {
  for (std::size_t i = 0; i < bpp; ++i) out[i] = filter_byte<filter>(row[i], 0, above[i], 0);
  for (std::size_t i = bpp; i < length; ++i) {
    out[i] = filter_byte<filter>(row[i], row[i - bpp], above[i], above[i - bpp]);
  }
}

// The costs of Sub, Up and Average in one pass over the row.
template <std::size_t bpp>
std::array<std::uint32_t, 3> cheap_filter_costs(const std::uint8_t* row, const std::uint8_t* above,
                                                std::size_t length) {
  std::array<std::uint32_t, 3> costs{};
  for (std::size_t i = 0; i < bpp; ++i) {
    costs[0] += cost(filter_byte<RowFilter::Sub>(row[i], 0, above[i], 0));
    costs[1] += cost(filter_byte<RowFilter::Up>(row[i], 0, above[i], 0));
    costs[2] += cost(filter_byte<RowFilter::Average>(row[i], 0, above[i], 0));
  }
  for (std::size_t start = bpp; start < length; start += kCostBlock) {
    const std::size_t end = std::min(length, start + kCostBlock);
    std::uint16_t sub = 0;
    std::uint16_t up = 0;
    std::uint16_t average = 0;
    for (std::size_t i = start; i < end; ++i) {
      sub += cost(filter_byte<RowFilter::Sub>(row[i], row[i - bpp], above[i], 0));
      up += cost(filter_byte<RowFilter::Up>(row[i], row[i - bpp], above[i], 0));
      average += cost(filter_byte<RowFilter::Average>(row[i], row[i - bpp], above[i], 0));
    }
    costs[0] += sub;
    costs[1] += up;
    costs[2] += average;
  }
  return costs;
}

// Writes the Paeth-filtered row and returns its cost, so a row that takes Paeth is not filtered twice.
template <std::size_t bpp>
std::uint32_t write_paeth(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::uint8_t* out) {
  write_filtered<RowFilter::Paeth, bpp>(row, above, length, out);
  std::uint32_t total = 0;
  for (std::size_t start = 0; start < length; start += kCostBlock) {
    const std::size_t end = std::min(length, start + kCostBlock);
    std::uint16_t sum = 0;
    for (std::size_t i = start; i < end; ++i) sum += cost(out[i]);
    total += sum;
  }
  return total;
}

// Writes the filter type byte and the row filtered with the cheapest of Sub, Up, Average and
// Paeth; a tie goes to the earlier one in that order, so Paeth is only tried when none of the
// others costs nothing.
template <std::size_t bpp>
void filter_row(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::uint8_t* out) {
  const std::array<std::uint32_t, 3> costs = cheap_filter_costs<bpp>(row, above, length);
  const std::size_t cheapest = static_cast<std::size_t>(std::ranges::min_element(costs) - costs.begin());
  auto best = static_cast<RowFilter>(cheapest + 1);
  if (costs[cheapest] != 0 && write_paeth<bpp>(row, above, length, out + 1) < costs[cheapest]) best = RowFilter::Paeth;
  out[0] = static_cast<std::uint8_t>(best);
  switch (best) {
    case RowFilter::Sub: return write_filtered<RowFilter::Sub, bpp>(row, above, length, out + 1);
    case RowFilter::Up: return write_filtered<RowFilter::Up, bpp>(row, above, length, out + 1);
    case RowFilter::Average: return write_filtered<RowFilter::Average, bpp>(row, above, length, out + 1);
    case RowFilter::Paeth: return;
  }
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
  put_u32(chunk + 8 + length, static_cast<std::uint32_t>(crc32(0, chunk + 4, static_cast<uInt>(length + 4))));
  return chunk + 8 + length + 4;
}

// Runs job(i) for every i below count, spread over up to kMaxWorkers threads that take the next
// index as they finish; with one processor everything runs on the calling thread.
template <typename Job>
void run_bands(std::size_t count, const Job& job) {
  const std::size_t workers = std::min({count, kMaxWorkers, std::size_t{platform::logical_processor_count()}});
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) job(i);
  };
  std::vector<std::jthread> helpers;
  for (std::size_t i = 1; i < workers; ++i) helpers.emplace_back(work);
  work();
}

// One band's compressed bytes, a raw deflate run; `ok` is false when zlib failed.
struct DeflatedBand {
  // Sized by zlib's bound and never zero-filled, so only the bytes written become resident.
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::uint32_t adler = 1;
  bool ok = false;
};

// Compresses `band` at level 6 as the continuation of `before` (its last 32 KiB prime the window),
// ending with a sync flush, or with the stream's end for the last band.
DeflatedBand deflate_band(std::span<const std::uint8_t> before, std::span<const std::uint8_t> band, bool last) {
  DeflatedBand out;
  out.adler = static_cast<std::uint32_t>(adler32(1, band.data(), static_cast<uInt>(band.size())));
  z_stream stream{};
  if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  const std::span<const std::uint8_t> window = before.last(std::min(before.size(), kWindowBytes));
  bool ok = window.empty() || deflateSetDictionary(&stream, window.data(), static_cast<uInt>(window.size())) == Z_OK;
  // A sync flush adds an empty stored block; room for it and a little slack beyond the bound.
  const std::size_t capacity = deflateBound(&stream, static_cast<uLong>(band.size())) + 16;
  out.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  stream.next_in = const_cast<Bytef*>(band.data());
  stream.avail_in = static_cast<uInt>(band.size());
  stream.next_out = out.bytes.get();
  stream.avail_out = static_cast<uInt>(capacity);
  const int result = ok ? deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH) : Z_STREAM_ERROR;
  ok = last ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0);
  out.size = stream.total_out;
  deflateEnd(&stream);
  out.ok = ok;
  return out;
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
  // zlib takes each band's length as a 32-bit count.
  if (source_row_length + 1 > std::numeric_limits<uInt>::max() / 2) {
    return std::unexpected(size_error(width, height, "the image is too wide"));
  }
  if (pixels.size() / source_row_length < height) {
    return std::unexpected(size_error(width, height, "the pixel buffer is shorter than the image"));
  }
  // An opaque page is written without its alpha channel, as a reader expects of a page image.
  const bool opaque = every_pixel_opaque(pixels.first(source_row_length * height));
  const std::size_t row_length = std::size_t{width} * (opaque ? 3 : 4);
  const std::size_t filtered_row_length = row_length + 1;
  const std::size_t filtered_length = filtered_row_length * height;

  // Each band un-premultiplies the row above its first row for itself, so bands filter
  // independently; the first row's "previous row" is all zero, as the format defines.
  const std::size_t band_rows = std::max<std::size_t>(1, kBandBytes / filtered_row_length);
  const std::size_t band_count = (height + band_rows - 1) / band_rows;
  auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(filtered_length);
  run_bands(band_count, [&](std::size_t band) {
    const std::size_t first = band * band_rows;
    const std::size_t end = std::min<std::size_t>(height, first + band_rows);
    std::vector<std::uint8_t> above(row_length, 0);
    std::vector<std::uint8_t> row(row_length);
    const auto source_row = [&](std::size_t y) { return pixels.subspan(y * source_row_length, source_row_length); };
    if (first > 0) straight_row(source_row(first - 1), opaque, above);
    for (std::size_t y = first; y < end; ++y) {
      straight_row(source_row(y), opaque, row);
      std::uint8_t* out = filtered.get() + y * filtered_row_length;
      if (opaque) {
        filter_row<3>(row.data(), above.data(), row_length, out);
      } else {
        filter_row<4>(row.data(), above.data(), row_length, out);
      }
      row.swap(above);
    }
  });

  const std::span<const std::uint8_t> data(filtered.get(), filtered_length);
  const std::size_t band_length = band_rows * filtered_row_length;
  std::vector<DeflatedBand> bands(band_count);
  run_bands(band_count, [&](std::size_t band) {
    const std::size_t start = band * band_length;
    const std::size_t length = std::min(band_length, filtered_length - start);
    bands[band] = deflate_band(data.first(start), data.subspan(start, length), band + 1 == band_count);
  });
  filtered.reset();

  // The zlib stream: header for level 6 with a 32 KiB window, the bands, the Adler-32 of all.
  std::size_t total = 2 + 4;
  for (const DeflatedBand& band : bands) total += band.size;
  std::vector<std::uint8_t> deflated = {0x78, 0x9c};
  deflated.reserve(total);
  uLong adler = 1;
  for (std::size_t band = 0; band < band_count; ++band) {
    if (!bands[band].ok) return std::unexpected(std::string("the PNG image data could not be compressed"));
    deflated.insert(deflated.end(), bands[band].bytes.get(), bands[band].bytes.get() + bands[band].size);
    const std::size_t length = std::min(band_length, filtered_length - band * band_length);
    adler = adler32_combine(adler, bands[band].adler, static_cast<z_off_t>(length));
    bands[band].bytes.reset();
  }
  deflated.resize(deflated.size() + 4);
  put_u32(deflated.data() + deflated.size() - 4, static_cast<std::uint32_t>(adler));
  const std::size_t deflated_length = deflated.size();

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
    std::memcpy(out + 8, deflated.data() + offset, length);
    out = close_chunk(out, "IDAT", length);
  }
  close_chunk(out, "IEND", 0);
  return file;
}

}  // namespace quirelet::engine
