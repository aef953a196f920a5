// Uncompressed RGB TIFF through libtiff, written to a memory file of our own.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "quirelet/engine/page_image_encoding.hpp"

namespace quirelet::engine {
namespace {

// Target size of a strip; encode_page_tiff rounds up to whole rows, so a strip can be slightly
// larger.
constexpr std::uint64_t kStripBytes = 1'000'000;

// The file libtiff writes into: a growable buffer with a position, plus the first error text.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
  std::string error;
};

MemoryFile& file_of(thandle_t handle) {
  return *static_cast<MemoryFile*>(handle);
}

// Returns a short count near the end of the buffer and 0 at or past it, as a file read would.
tmsize_t read_proc(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = file_of(handle);
  if (size <= 0 || file.position >= file.bytes.size()) return 0;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), file.bytes.size() - file.position);
  std::memcpy(data, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t write_proc(thandle_t handle, void* data, tmsize_t size) {
  MemoryFile& file = file_of(handle);
  if (size <= 0) return 0;
  const auto count = static_cast<std::size_t>(size);
  // Grows the buffer only when the write passes its end, because libtiff also seeks back to patch
  // offsets in bytes already written. If the position lies beyond the end, the resize fills the
  // gap with zeros.
  if (file.bytes.size() < file.position + count) file.bytes.resize(file.position + count);
  std::memcpy(file.bytes.data() + file.position, data, count);
  file.position += count;
  return size;
}

// SEEK_SET leaves the base at 0. The offset type is unsigned, so a negative offset arrives wrapped
// and the addition wraps it back to the intended position. Seeking past the end does not grow the
// buffer.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& file = file_of(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file.position;
  if (whence == SEEK_END) base = file.bytes.size();
  file.position = static_cast<std::size_t>(base + offset);
  return file.position;
}

// Nothing to release: the MemoryFile belongs to encode_page_tiff, which still reads it after the
// close.
int close_proc(thandle_t) {
  return 0;
}
toff_t size_proc(thandle_t handle) {
  return file_of(handle).bytes.size();
}
// Returning 0 tells libtiff that the file cannot be mapped, so it goes through read_proc instead.
int map_proc(thandle_t, void**, toff_t*) {
  return 0;
}
void unmap_proc(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  MemoryFile& file = *static_cast<MemoryFile*>(user_data);
  // Keeps the first message, since later ones are often just consequences of it. Text beyond 511
  // characters is cut off.
  if (file.error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    file.error = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
  }
  // A nonzero result marks the error as handled, so libtiff does not also call its global handler;
  // on_warning uses the same rule to drop warnings.
  return 1;
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const noexcept { TIFFOpenOptionsFree(options); }
};
struct TiffClose {
  void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};

}  // namespace

EncodedImage encode_page_tiff(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> rgb = flatten_onto_white(pixels);
  // Declared before the TIFF handle so that it is destroyed after it: on an early return TIFFClose
  // may still write through the pointer to this object.
  MemoryFile file;
  const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return std::unexpected(std::string("cannot allocate the TIFF writer"));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, &file);
  // "l": little-endian ("II"); "w": a new file.
  std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("page.tif", "wl", &file, read_proc, write_proc, seek_proc,
                                                          close_proc, size_proc, map_proc, unmap_proc, options.get()));
  // Prefers the message libtiff reported and uses the fallback when there was none.
  const auto failed = [&](const char* fallback) {
    return std::unexpected(file.error.empty() ? std::string(fallback) : file.error);
  };
  if (!tiff) return failed("cannot open the TIFF writer");

  const std::uint64_t row_bytes = std::uint64_t{width} * 3;
  // Rounds up to whole rows: a width of 1000 gives 3000 bytes a row and 1002999 / 3000 = 334 rows.
  // Rows longer than the target get a strip each, and the zero check avoids dividing by zero for
  // an empty width.
  const auto rows_per_strip = static_cast<std::uint32_t>(
      row_bytes == 0 || row_bytes > kStripBytes ? 1 : (kStripBytes + row_bytes - 1) / row_bytes);
  TIFF* t = tiff.get();
  // libtiff knows the Predictor tag only through the codecs that use it; uncompressed files
  // still carry it (as "no prediction"), so it is declared on this file by hand.
  static const TIFFFieldInfo kPredictorField = {TIFFTAG_PREDICTOR, 1,    1,     TIFF_SHORT,
                                                FIELD_CUSTOM,      true, false, const_cast<char*>("Predictor")};
  // Must come before the tags are set, or TIFFSetField would reject the Predictor tag as unknown.
  if (TIFFMergeFieldInfo(t, &kPredictorField, 1) != 0) return failed("cannot declare the TIFF Predictor tag");
  const bool tagged =
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) &&
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
      TIFFSetField(t, TIFFTAG_PREDICTOR, static_cast<std::uint16_t>(PREDICTOR_NONE)) &&
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows_per_strip) &&
      TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) && TIFFSetField(t, TIFFTAG_XRESOLUTION, 1.0) &&
      TIFFSetField(t, TIFFTAG_YRESOLUTION, 1.0) && TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE) &&
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) &&
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (!tagged) return failed("cannot set the TIFF tags");
  // Rounds up so that leftover rows get a strip: 1000 rows at 334 per strip make 3 strips, the
  // last with 332 rows.
  const std::uint32_t strips = height == 0 ? 0 : (height + rows_per_strip - 1) / rows_per_strip;
  for (std::uint32_t strip = 0; strip < strips; ++strip) {
    const std::uint64_t first_row = std::uint64_t{strip} * rows_per_strip;
    const std::uint64_t rows = std::min<std::uint64_t>(rows_per_strip, height - first_row);
    const auto bytes = static_cast<tmsize_t>(rows * row_bytes);
    // Raw strips bypass the codec, which fits because the pixels are stored uncompressed. Anything
    // but the full byte count is treated as a failure.
    if (TIFFWriteRawStrip(t, strip, rgb.data() + first_row * row_bytes, bytes) != bytes) {
      return failed("cannot write a TIFF strip");
    }
  }
  if (!TIFFWriteDirectory(t)) return failed("cannot write the TIFF directory");
  // Closes the file before its bytes are taken, because closing can still write to the buffer.
  // TIFFClose returns nothing, so an error during it shows up only in the recorded message, which
  // is why that is checked next.
  tiff.reset();
  if (!file.error.empty()) return std::unexpected(file.error);
  return std::move(file.bytes);
}

}  // namespace quirelet::engine
