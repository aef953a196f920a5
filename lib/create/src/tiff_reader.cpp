// TIFF files decoded page by page to 8-bit samples (1-bit gray pages stay 1-bit).
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "quirelet/create/image_intake.hpp"

namespace quirelet::create {
namespace {

// Decoded pages above this size are refused before their samples are read.
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{512} << 20;

// The client data behind libtiff's callbacks: the read and seek procs move `at` through `bytes`,
// and error_handler leaves its message in `error`. The span owns nothing, so the caller's buffer
// must stay alive until the TIFF is closed.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  std::uint64_t at = 0;
  std::string error;
};

// Copies at most what is left: at 8 of 10 bytes, a request for 4 yields 2 and leaves `at` at 10. A
// position at or past the end reads 0 bytes, which also keeps the subtraction below from wrapping.
tmsize_t read_proc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size <= 0 || file->at >= file->bytes.size()) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), file->bytes.size() - file->at);
  std::memcpy(buffer, file->bytes.data() + file->at, count);
  file->at += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) {
  return -1;
}
// The offset is unsigned, so a step backwards arrives as a huge value and the addition wraps to
// the right place: from 10, an offset of 2^64 - 4 gives 6. A position past the end is accepted and
// shows up as an empty read in read_proc.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file->at;
  if (whence == SEEK_END) base = file->bytes.size();
  file->at = base + offset;
  return file->at;
}
int close_proc(thandle_t) {
  return 0;
}
toff_t size_proc(thandle_t handle) {
  return static_cast<MemoryFile*>(handle)->bytes.size();
}
int map_proc(thandle_t, void**, toff_t*) {
  return 0;
}
void unmap_proc(thandle_t, void*, toff_t) {}

// Keeps the first message until decode_tiff_images clears it after a finished page; later ones are
// dropped. The nonzero return tells libtiff the message has been dealt with, so the global handler
// isn't called as well.
int error_handler(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* file = static_cast<MemoryFile*>(user);
  if (!file->error.empty()) return 1;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  file->error = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : std::string(text);
  return 1;
}
int warning_handler(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffClose {
  void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const noexcept { TIFFOpenOptionsFree(options); }
};

// Gives dots per inch: a stored 100 per centimetre becomes 254, and a result below 1 or not finite
// falls back to 72.
double resolution_tag(TIFF* tiff, ttag_t tag, bool centimetres) {
  double value = 72;
  float stored = 0;
  // libtiff hands every rational resolution out as a float (a zero denominator reads as 0).
  if (TIFFGetField(tiff, tag, &stored) == 1 && stored > 0) value = stored;
  if (centimetres) value *= 2.54;
  if (!std::isfinite(value) || value < 1) value = 72;
  return value;
}

std::string model_name(std::uint16_t photometric, std::uint16_t samples) {
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: return samples >= 2 ? "GrayAlpha" : "Gray";
    case PHOTOMETRIC_RGB: return samples >= 4 ? "RGBA" : "RGB";
    case PHOTOMETRIC_PALETTE: return "Palette";
    case PHOTOMETRIC_SEPARATED: return "CMYK";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    case PHOTOMETRIC_CIELAB: return "Lab";
    default: return "Unknown";
  }
}

struct Failure {
  std::string text;
};

// The page's samples as stored, row after row, read strip by strip or tile by tile through
// libtiff's scanline or tile interface.
std::expected<std::vector<std::uint8_t>, Failure> read_samples(TIFF* tiff, MemoryFile& file, std::uint32_t width,
                                                               std::uint32_t height, std::uint64_t row_bytes) {
  std::vector<std::uint8_t> out;
  // libtiff's own message wins over the fallback. file.error is looked at when the lambda is
  // called, so it includes what the failing read has just reported.
  const auto failure = [&](std::string_view fallback) {
    return Failure{file.error.empty() ? std::string(fallback) : file.error};
  };
  if (TIFFIsTiled(tiff) == 0) {
    // TIFFReadScanline writes a scanline of libtiff's own size, so a difference from the row size
    // that read_page worked out would run past the row or leave part of it unfilled.
    if (static_cast<std::uint64_t>(TIFFScanlineSize64(tiff)) != row_bytes)
      return std::unexpected(failure("a damaged TIFF page"));
    // Rows are added as they are read, so a file that claims more rows than it holds fails
    // before the memory for all of them is taken.
    for (std::uint32_t row = 0; row < height; ++row) {
      out.resize(out.size() + row_bytes);
      // The pointer is taken afresh for each row because the resize may have moved the buffer.
      if (TIFFReadScanline(tiff, out.data() + row * row_bytes, row, 0) < 0)
        return std::unexpected(failure("a damaged TIFF page"));
    }
    return out;
  }
  std::uint32_t tile_w = 0;
  std::uint32_t tile_h = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_w);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_h);
  const std::uint64_t tile_row = static_cast<std::uint64_t>(TIFFTileRowSize64(tiff));
  const std::uint64_t tile_size = static_cast<std::uint64_t>(TIFFTileSize64(tiff));
  if (tile_w == 0 || tile_h == 0 || tile_row == 0 || tile_size > kMaxDecodedBytes) {
    return std::unexpected(failure("a damaged TIFF page"));
  }
  const std::uint64_t pixel_bits = tile_row * 8 / tile_w;
  // Unlike the row path, this takes the whole page at once; read_page has already held row_bytes *
  // height to kMaxDecodedBytes.
  out.resize(row_bytes * height);
  std::vector<std::uint8_t> tile(tile_size);
  for (std::uint32_t y = 0; y < height; y += tile_h) {
    for (std::uint32_t x = 0; x < width; x += tile_w) {
      if (TIFFReadTile(tiff, tile.data(), x, y, 0, 0) < 0) return std::unexpected(failure("a damaged TIFF page"));
      const std::uint64_t offset = std::uint64_t{x} * pixel_bits / 8;
      const std::uint64_t count = std::min(tile_row, row_bytes - offset);
      // Tiles at the bottom may reach below the image, and their extra rows are dropped: with a
      // height of 20 and 16-row tiles, the second round copies rows 0 to 3 of the tile.
      for (std::uint32_t r = 0; r < tile_h && y + r < height; ++r) {
        std::memcpy(out.data() + (y + r) * row_bytes + offset, tile.data() + r * tile_row, count);
      }
    }
  }
  return out;
}

std::expected<PreparedImage, Failure> read_page(TIFF* tiff, MemoryFile& file) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  std::uint16_t unit = RESUNIT_INCH;
  const bool centimetres = TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit) == 1 && unit == RESUNIT_CENTIMETER;
  const double x_dpi = resolution_tag(tiff, TIFFTAG_XRESOLUTION, centimetres);
  const double y_dpi = resolution_tag(tiff, TIFFTAG_YRESOLUTION, centimetres);
  std::uint16_t photometric = 0;
  std::uint16_t bits = 1;
  std::uint16_t samples = 1;
  std::uint16_t format = SAMPLEFORMAT_UINT;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t inkset = INKSET_CMYK;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkset);
  if (format != SAMPLEFORMAT_UINT || bits > 16)
    return std::unexpected(Failure{"this TIFF sample format isn't supported"});
  const std::string model = model_name(photometric, samples);
  const auto unsupported = [&] {
    return Failure{model + "(" + std::to_string(bits) + ") TIFF images aren't supported yet"};
  };
  const bool gray = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  const bool rgb = photometric == PHOTOMETRIC_RGB;
  const bool cmyk = photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK && samples == 4;
  const bool wide = bits == 8 || bits == 16;
  const bool supported = (gray && samples == 1 && (bits == 1 || wide)) || (gray && samples == 2 && wide) ||
                         (rgb && (samples == 3 || samples == 4) && wide) || (cmyk && wide);
  // read_samples asks for plane 0, so a page with several samples must have them interleaved; with
  // one sample the planar setting makes no difference.
  if (!supported || (samples > 1 && planar != PLANARCONFIG_CONTIG)) return std::unexpected(unsupported());
  if (width == 0 || height == 0) return std::unexpected(Failure{"a TIFF page without a size"});
  // Rows are padded to whole bytes: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes.
  const std::uint64_t row_bytes = (std::uint64_t{width} * samples * bits + 7) / 8;
  // Dividing the limit avoids a product that could overflow, and relies on the zero-height check
  // above. Rows of 1 MiB pass when there are 512 of them and are refused at 513.
  if (row_bytes > kMaxDecodedBytes / height) return std::unexpected(Failure{"image too large"});
  auto raw = read_samples(tiff, file, width, height, row_bytes);
  if (!raw) return std::unexpected(raw.error());

  PreparedImage image;
  image.width = width;
  image.height = height;
  image.x_dpi = x_dpi;
  image.y_dpi = y_dpi;
  if (bits == 1) {
    // Gray samples mean 0 is black; a page that stores 0 as white is turned round.
    if (photometric == PHOTOMETRIC_MINISWHITE) {
      for (std::uint8_t& byte : *raw) byte = static_cast<std::uint8_t>(~byte);
    }
    image.dict.set("ColorSpace", cos::CosObject::new_name("DeviceGray"));
    image.dict.set("BitsPerComponent", cos::CosObject(1));
    image.data = std::move(*raw);
    return image;
  }
  std::vector<std::uint8_t> eight;
  if (bits == 16) {
    // The low byte of each 16-bit sample is dropped without rounding, so 0x12FF becomes 0x12.
    eight.resize(raw->size() / 2);
    for (std::size_t i = 0; i < eight.size(); ++i) {
      const std::uint16_t value = static_cast<std::uint16_t>((*raw)[2 * i] | ((*raw)[2 * i + 1] << 8));
      // libtiff delivers 16-bit samples in the machine's byte order.
      eight[i] = static_cast<std::uint8_t>(value >> 8);
    }
  } else {
    eight = std::move(*raw);
  }
  if (photometric == PHOTOMETRIC_MINISWHITE) {
    // The step of `samples` inverts gray and leaves alpha alone: gray 10 with alpha 200 becomes
    // 245 with alpha 200.
    for (std::size_t i = 0; i < eight.size(); i += samples) eight[i] = static_cast<std::uint8_t>(255 - eight[i]);
  }
  // Two samples can only mean gray with alpha by now, and `rgb` keeps CMYK's four samples out.
  // Both alpha layouts become RGBA and leave through from_rgba, so `image` isn't used on this
  // path.
  if (samples == 2 || (rgb && samples == 4)) {
    const std::size_t pixels = std::size_t{width} * height;
    std::vector<std::uint8_t> rgba(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* p = eight.data() + i * samples;
      if (samples == 2) {
        rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = p[0];
        rgba[4 * i + 3] = p[1];
      } else {
        std::memcpy(&rgba[4 * i], p, 4);
      }
    }
    return PreparedImage::from_rgba(rgba, width, height, x_dpi, y_dpi);
  }
  image.dict.set("ColorSpace", cos::CosObject::new_name(gray ? "DeviceGray" : rgb ? "DeviceRGB" : "DeviceCMYK"));
  image.dict.set("BitsPerComponent", cos::CosObject(8));
  image.data = std::move(eight);
  return image;
}

}  // namespace

// Returns every page or none: the first page that can't be read ends the call with an error, and
// the pages decoded before it are discarded.
std::expected<std::vector<PreparedImage>, OpenError> decode_tiff_images(std::string_view name,
                                                                        std::span<const std::uint8_t> bytes) {
  MemoryFile file{bytes, 0, {}};
  // Locals are destroyed in reverse order, so the TIFF is closed while the options and `file`,
  // which its callbacks point to, still exist. Keep this order of declarations.
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), error_handler, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), warning_handler, &file);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxDecodedBytes));
  // The "m" in the mode turns memory mapping off. Opening also loads the first directory, which is
  // why the loop below reads a page before it calls TIFFReadDirectory.
  std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("image", "rm", &file, read_proc, write_proc, seek_proc,
                                                          close_proc, size_proc, map_proc, unmap_proc, options.get()));
  if (!tiff) return std::unexpected(file_error(name, file.error.empty() ? "not a readable TIFF file" : file.error));
  std::vector<PreparedImage> pages;
  do {
    auto page = read_page(tiff.get(), file);
    if (!page) return std::unexpected(file_error(name, page.error().text));
    pages.push_back(std::move(*page));
    // A message left over from a page that was read successfully must not be taken for a directory
    // failure after the loop.
    file.error.clear();
  } while (TIFFReadDirectory(tiff.get()) == 1);
  // TIFFReadDirectory stops the loop both after the last page and on a damaged directory; a
  // recorded message tells the two apart.
  if (!file.error.empty()) return std::unexpected(file_error(name, file.error));
  return pages;
}

}  // namespace quirelet::create
