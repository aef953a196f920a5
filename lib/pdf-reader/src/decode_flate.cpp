#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

#include "stream_decoders.hpp"

namespace quirelet::pdf_reader::detail {
namespace {

// zlib counts in unsigned int; feeding and draining in slices keeps huge inputs correct.
constexpr std::size_t kInputSlice = 32 * 1024;
constexpr std::size_t kOutputSlice = 64 * 1024;

// Inflates `input` into `out` until the data ends, the cap is reached or zlib fails.
// Returns the error text, or an empty text when decoding ended cleanly or at the cap.
std::string inflate_into(ByteView input, int window_bits, std::size_t cap, Bytes& out) {
  z_stream z{};
  if (inflateInit2(&z, window_bits) != Z_OK) return "cannot start the deflate decoder";
  std::array<std::uint8_t, kOutputSlice> slice{};
  std::size_t fed = 0;
  std::string error;
  while (out.size() < cap) {
    if (z.avail_in == 0 && fed < input.size()) {
      const std::size_t n = std::min(kInputSlice, input.size() - fed);
      z.next_in = const_cast<Bytef*>(input.data() + fed);
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    z.next_out = slice.data();
    z.avail_out = static_cast<uInt>(slice.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = slice.size() - z.avail_out;
    out.insert(out.end(), slice.begin(),
               slice.begin() + static_cast<std::ptrdiff_t>(std::min(produced, cap - out.size())));
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR || (rc == Z_OK && produced == 0 && z.avail_in == 0 && fed == input.size())) {
      error = "incomplete deflate stream";
      break;
    }
    if (rc != Z_OK) {
      error = std::string("corrupt deflate stream");
      if (z.msg != nullptr) error += std::string(": ") + z.msg;
      break;
    }
  }
  inflateEnd(&z);
  return error;
}

}  // namespace

Bytes decode_flate(ByteView input, DecodeLimit limit, Warnings& warnings) {
  Bytes out;
  if (input.empty()) return out;
  const std::size_t cap = read_cap(limit);
  const std::size_t reserve = input.size() > SIZE_MAX / 2 ? SIZE_MAX : input.size() * 2;
  out.reserve(std::min(reserve, cap));
  const std::string error = inflate_into(input, MAX_WBITS, cap, out);
  if (error.empty()) return out;
  warnings.push_back(error);
  // Some writers leave out the zlib header's promise or store raw deflate behind two bytes of
  // something else; only an attempt that produced nothing is worth a second reading.
  if (input.size() >= 3 && out.empty()) {
    const std::string second = inflate_into(input.subspan(2), -MAX_WBITS, cap, out);
    if (!second.empty()) warnings.push_back("raw deflate fallback also failed: " + second);
  }
  return out;
}

}  // namespace quirelet::pdf_reader::detail
