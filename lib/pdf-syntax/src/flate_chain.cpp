#include "flate_chain.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "quirelet/filters/inflate_whole.hpp"
#include "quirelet/pdf-syntax/inflate.hpp"

namespace quirelet::pdf_syntax::detail {
namespace {

constexpr std::size_t kChunk = std::size_t{64} * 1024;

enum class ZlibFormat : std::uint8_t { Zlib, RawDeflate };

// One attempt through zlib; nothing on any error zlib reports, a truncated stream included.
// Reaching `limit` ends the attempt successfully with the output cut there.
std::optional<std::vector<std::uint8_t>> inflate_with_zlib(std::span<const std::uint8_t> data, ZlibFormat format,
                                                           std::uint64_t limit) {
  z_stream zs{};
  if (inflateInit2(&zs, format == ZlibFormat::Zlib ? 15 : -15) != Z_OK) return std::nullopt;
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};

  std::vector<std::uint8_t> out;
  std::size_t consumed = 0;
  for (;;) {
    if (out.size() >= limit) {
      out.resize(static_cast<std::size_t>(limit));
      return out;
    }
    const std::size_t length = out.size();
    out.resize(length + kChunk);
    const std::size_t in_offer = std::min<std::size_t>(data.size() - consumed, UINT_MAX);
    zs.next_in = const_cast<Bytef*>(data.data() + consumed);
    zs.avail_in = static_cast<uInt>(in_offer);
    zs.next_out = out.data() + length;
    zs.avail_out = static_cast<uInt>(kChunk);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    consumed += in_offer - zs.avail_in;
    out.resize(length + (kChunk - zs.avail_out));
    if (rc == Z_STREAM_END) {
      if (out.size() > limit) out.resize(static_cast<std::size_t>(limit));
      return out;
    }
    if (rc == Z_OK) continue;
    // Everything else is an error, Z_BUF_ERROR included: with a fresh output chunk it means
    // the input ended inside the stream.
    return std::nullopt;
  }
}

// Compression method 8, no preset dictionary, and the check bits right.
bool is_zlib_header(std::span<const std::uint8_t> data) noexcept {
  if (data.size() < 2) return false;
  const unsigned cmf = data[0];
  const unsigned flg = data[1];
  return (cmf & 0x0F) == 8 && (flg & 0x20) == 0 && (cmf * 256 + flg) % 31 == 0;
}

}  // namespace

std::vector<std::uint8_t> inflate_for_chain(std::span<const std::uint8_t> data, std::uint64_t limit,
                                            std::size_t expected) {
  if (limit > 0 && is_zlib_header(data)) {
    if (auto out = filters::inflate_whole(data, limit, filters::DeflateWrapping::Zlib, expected)) {
      return std::move(*out);
    }
  }
  if (auto out = inflate_with_zlib(data, ZlibFormat::Zlib, limit)) return std::move(*out);
  if (auto out = inflate_with_zlib(data, ZlibFormat::RawDeflate, limit)) return std::move(*out);
  return inflate_tolerant(is_zlib_header(data) ? data.subspan(2) : data, limit);
}

}  // namespace quirelet::pdf_syntax::detail
