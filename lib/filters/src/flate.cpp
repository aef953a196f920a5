// FlateDecode: raw inflate through libdeflate and zlib, the zlib header logic of the step, and
// zlib compression at level 6.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "quirelet/filters/inflate_whole.hpp"
#include "steps.hpp"

namespace quirelet::filters {
namespace {

constexpr std::uint64_t kMaxZlibChunk = UINT_MAX;  // avail_in / avail_out are 32-bit
// What one inflate call may write: small enough that zero-filling it ahead costs nothing much.
constexpr std::uint64_t kOutputSlice = std::uint64_t{4} << 20;

class Inflater {
 public:
  Inflater() { ok_ = inflateInit2(&stream_, -15) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  [[nodiscard]] bool ok() const noexcept { return ok_; }
  z_stream& stream() noexcept { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

}  // namespace

StepResult filters_flate_decode(std::span<const std::uint8_t> data, std::uint64_t limit) {
  if (auto whole = inflate_whole(data, limit, DeflateWrapping::Raw)) return StepResult::finished(std::move(*whole));
  Inflater inflater;
  if (!inflater.ok()) return StepResult::stopped({});
  z_stream& zs = inflater.stream();

  const std::uint64_t max_capacity = limit == UINT64_MAX ? UINT64_MAX : limit + 1;
  const std::uint64_t input_growth = std::max<std::uint64_t>(saturating_double(data.size()), 4096);
  // The buffer's capacity grows by doubling, but its size only ever covers what zlib has written
  // plus the slice it is offered next: a reallocation then copies (and touches) only the bytes
  // already decoded, never a zero-filled new buffer beside the old one.
  std::vector<std::uint8_t> out;
  std::uint64_t capacity = 0;
  std::uint64_t length = 0;
  std::size_t consumed = 0;

  for (;;) {
    if (length == capacity) {
      if (capacity >= max_capacity) return StepResult::limit_exceeded();
      capacity += std::min(max_capacity - capacity, std::max(capacity, input_growth));
      // A reallocation holds the old buffer beside the new one, so the step to the limit starts
      // from at most half of it: output that runs into the limit then peaks at the limit.
      const std::uint64_t half = max_capacity / 2 + max_capacity % 2;
      if (capacity < max_capacity && capacity > half) capacity = half;
      out.reserve(static_cast<std::size_t>(capacity));  // exact: never more than limit + 1 bytes of buffer
    }

    const std::size_t remaining = data.size() - consumed;
    const auto in_offer = static_cast<uInt>(std::min<std::uint64_t>(remaining, kMaxZlibChunk));
    const auto out_offer = static_cast<uInt>(std::min(capacity - length, kOutputSlice));
    out.resize(static_cast<std::size_t>(length + out_offer));
    zs.next_in = const_cast<Bytef*>(data.data() + consumed);
    zs.avail_in = in_offer;
    zs.next_out = out.data() + length;
    zs.avail_out = out_offer;

    const int rc = inflate(&zs, Z_NO_FLUSH);
    const std::size_t used = in_offer - zs.avail_in;
    const std::size_t written = out_offer - zs.avail_out;
    consumed += used;
    length += written;
    out.resize(static_cast<std::size_t>(length));
    if (length > limit) return StepResult::limit_exceeded();

    if (rc == Z_STREAM_END) return StepResult::finished(std::move(out));
    // Z_BUF_ERROR only means "no progress possible"; everything else but Z_OK is bad data.
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    // avail_out reaching 0 is "the slice is full".
    const bool full = zs.avail_out == 0;
    if (full || (consumed < data.size() && (used > 0 || written > 0))) continue;
    break;  // the data ended before the final block
  }
  return StepResult::stopped(std::move(out));
}

StepResult decode_flate(std::span<const std::uint8_t> data, std::uint64_t limit) {
  if (data.size() >= 2) {
    const unsigned cmf = data[0];
    const unsigned flg = data[1];
    if ((cmf & 0x8Fu) == 0x08u && (cmf * 256u + flg) % 31u == 0) {
      if ((flg & 0x20u) != 0) return StepResult::stopped({});  // preset dictionary
      StepResult first = filters_flate_decode(data.subspan(2), limit);
      if (first.end == StepEnd::Stopped && first.output.empty()) {
        // Perhaps raw deflate data whose first two bytes merely look like a zlib header.
        StepResult second = filters_flate_decode(data, limit);
        if (second.end == StepEnd::Finished) return second;
      }
      return first;
    }
  }
  return filters_flate_decode(data, limit);
}

std::vector<std::uint8_t> filters_flate_encode(std::span<const std::uint8_t> data) {
  z_stream zs{};
  if (deflateInit(&zs, 6) != Z_OK) throw std::bad_alloc();
  std::vector<std::uint8_t> out(data.size() / 2 + 64);
  std::size_t length = 0;
  std::size_t consumed = 0;
  for (;;) {
    if (length == out.size()) {
      // deflateBound is the worst case for what is left; grow to it at once.
      const std::uint64_t bound = deflateBound(&zs, static_cast<uLong>(data.size() - consumed));
      out.resize(length + static_cast<std::size_t>(std::max<std::uint64_t>(bound, out.size() / 2 + 64)));
    }
    const std::size_t remaining = data.size() - consumed;
    const auto in_offer = static_cast<uInt>(std::min<std::uint64_t>(remaining, kMaxZlibChunk));
    const auto out_offer = static_cast<uInt>(std::min<std::uint64_t>(out.size() - length, kMaxZlibChunk));
    zs.next_in = const_cast<Bytef*>(data.data() + consumed);
    zs.avail_in = in_offer;
    zs.next_out = out.data() + length;
    zs.avail_out = out_offer;
    const bool last_input = in_offer == remaining;
    const int rc = deflate(&zs, last_input ? Z_FINISH : Z_NO_FLUSH);
    consumed += in_offer - zs.avail_in;
    length += out_offer - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {  // cannot happen with a valid stream
      deflateEnd(&zs);
      throw std::bad_alloc();
    }
  }
  deflateEnd(&zs);
  out.resize(length);
  return out;
}

}  // namespace quirelet::filters
