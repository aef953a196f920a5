#pragma once
// Small pictures made in the test: PNG files through libpng's own encoder, and JPEG and GIF
// headers written byte by byte.
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quirelet::xfa::testing {

// A PNG of `channels` 8-bit channels (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA).
inline std::vector<std::uint8_t> png_file(std::uint32_t width, std::uint32_t height, int channels,
                                          const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = channels == 1   ? PNG_FORMAT_GRAY
                 : channels == 2 ? PNG_FORMAT_GA
                 : channels == 3 ? PNG_FORMAT_RGB
                                 : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// The start of a JPEG file: an optional Adobe APP14 segment and a baseline frame header.
inline std::vector<std::uint8_t> jpeg_header_bytes(std::uint16_t width, std::uint16_t height, std::uint8_t components,
                                                   bool adobe) {
  std::vector<std::uint8_t> out{0xFF, 0xD8};
  if (adobe) {
    const std::string app14 = "Adobe\x00\x64\x00\x00\x00\x00\x02";
    out.insert(out.end(), {0xFF, 0xEE, 0x00, static_cast<std::uint8_t>(app14.size() + 2)});
    out.insert(out.end(), app14.begin(), app14.end());
  }
  out.insert(out.end(),
             {0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
              static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), components});
  out.insert(out.end(), 12, 0x11);
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// A 2 x 1 GIF with a two-colour palette.
inline std::vector<std::uint8_t> gif_file(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {'G', 'I', 'F',  '8',  '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, r, g, b,  // palette: black, the colour
          ',', 0,   0,    0,    0,   2,   0, 1, 0, 0,                                // image descriptor
          2,   2,   0x44, 0x0A, 0,   ';'};                                           // LZW: codes clear, 0, 1, end
}

}  // namespace quirelet::xfa::testing
