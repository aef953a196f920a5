#pragma once
// Test fixtures for lib/filters: compressed data made with zlib directly, and small
// independent encoders (LZW, run length, PNG rows) whose output the decoders must undo.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/filters/filters.hpp"
#include "quirelet/testing/bit_writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::filters::fixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes to_bytes(std::string_view text) {
  return testing::byte_vector(text);
}

// A zlib stream (RFC 1950) of `data`.
inline Bytes zlib_compress(std::span<const std::uint8_t> data, int level = 6) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}
inline Bytes zlib_compress(std::string_view text, int level = 6) {
  return zlib_compress(testing::bytes(text), level);
}

// Raw deflate data (RFC 1951) of `data`, no header and no trailer.
inline Bytes raw_deflate(std::span<const std::uint8_t> data) {
  z_stream zs{};
  if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}
inline Bytes raw_deflate(std::string_view text) {
  return raw_deflate(testing::bytes(text));
}

// Compressible text that looks like a page content stream.
inline std::string content_stream_text(std::size_t size) {
  std::string text;
  text.reserve(size + 128);
  std::uint32_t state = 12345;
  while (text.size() < size) {
    state = state * 1103515245u + 12345u;
    const unsigned x = (state >> 16) % 500;
    const unsigned y = (state >> 8) % 700;
    text += "BT /F1 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (Line " + std::to_string(state % 997) +
            ") Tj ET\n";
    text += "q 1 0 0 1 " + std::to_string(y) + " " + std::to_string(x) + " cm 0 0 10 10 re f Q\n";
  }
  text.resize(size);
  return text;
}

// Codes written at fixed widths, e.g. {{256, 9}, {45, 9}}.
struct Code {
  std::uint32_t value;
  unsigned width;
};
inline Bytes pack_codes(std::initializer_list<Code> codes) {
  testing::BitWriter writer;
  for (const Code& c : codes) writer.put(c.value, c.width);
  return writer.bytes();
}

// A straightforward LZW encoder of the PDF variant: clear code first, a clear code whenever
// the table fills, the end code last. The code width follows the decoder's table size, which
// lags the encoder's by one entry.
inline Bytes lzw_encode(std::span<const std::uint8_t> data, bool early) {
  // children[code * 256 + byte]: the entry extending `code` by `byte`, 0 when there is none.
  std::vector<std::uint16_t> children(4096 * 256, 0);
  std::vector<std::uint32_t> added;  // the slots of `children` filled since the last clear
  std::uint32_t next_entry = 258;
  auto find = [&](std::uint32_t prefix, std::uint8_t byte) -> std::int64_t {
    const std::uint16_t child = children[prefix * 256 + byte];
    return child == 0 ? -1 : child;
  };
  auto width_for = [](std::uint32_t n) -> unsigned { return n < 512 ? 9 : n < 1024 ? 10 : n < 2048 ? 11 : 12; };
  const std::uint32_t e = early ? 1 : 0;
  testing::BitWriter writer;
  std::uint32_t decoder_next = 258;  // the decoder's next free entry after the codes so far
  bool decoder_has_previous = false;
  unsigned width = 9;
  auto emit = [&](std::uint32_t code) {
    writer.put(code, width);
    if (code == 256) {
      decoder_next = 258;
      decoder_has_previous = false;
      width = 9;
      return;
    }
    if (decoder_has_previous && decoder_next < 4096) ++decoder_next;
    decoder_has_previous = true;
    width = width_for(decoder_next + e);
  };
  emit(256);
  std::int64_t current = -1;
  for (const std::uint8_t b : data) {
    if (current < 0) {
      current = b;
      continue;
    }
    const std::int64_t extended = find(static_cast<std::uint32_t>(current), b);
    if (extended >= 0) {
      current = extended;
      continue;
    }
    emit(static_cast<std::uint32_t>(current));
    const std::uint32_t slot = static_cast<std::uint32_t>(current) * 256 + b;
    children[slot] = static_cast<std::uint16_t>(next_entry++);
    added.push_back(slot);
    if (next_entry == 4096) {
      emit(256);
      for (const std::uint32_t s : added) children[s] = 0;
      added.clear();
      next_entry = 258;
    }
    current = b;
  }
  if (current >= 0) emit(static_cast<std::uint32_t>(current));
  emit(257);
  return writer.bytes();
}

// Applies PNG filter `type` (0-4) to each row of `raw` (rows of `row_length` bytes, the last
// one possibly shorter) and prefixes the type byte, as a PNG encoder would.
inline Bytes png_encode(std::span<const std::uint8_t> raw, std::size_t row_length, std::size_t bpp,
                        std::span<const std::uint8_t> types) {
  Bytes out;
  std::size_t row = 0;
  for (std::size_t start = 0; start < raw.size(); start += row_length, ++row) {
    const std::size_t n = std::min(row_length, raw.size() - start);
    const std::uint8_t type = types[row % types.size()];
    out.push_back(type);
    auto at = [&](std::size_t r_start, std::size_t i) -> int { return raw[r_start + i]; };
    for (std::size_t i = 0; i < n; ++i) {
      const int x = at(start, i);
      const int a = i >= bpp ? at(start, i - bpp) : 0;
      const int b = start >= row_length ? at(start - row_length, i) : 0;
      const int c = (i >= bpp && start >= row_length) ? at(start - row_length, i - bpp) : 0;
      int predicted = 0;
      switch (type) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        default: {
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        }
      }
      out.push_back(static_cast<std::uint8_t>(x - predicted));
    }
  }
  return out;
}

inline FilterSpec spec(std::string_view name, DecodeParams params = {}) {
  return FilterSpec{FilterKind::from_name(name), params};
}

}  // namespace quirelet::filters::fixtures
