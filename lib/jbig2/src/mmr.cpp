// MMR-coded bitmaps: the CCITT fax decoder of the filters library reads the T.6 codes and hands
// every row over as changing elements; the writer ORs the black runs into the bitmap, whole
// bytes and words at a time where it can.
#include "quirelet/jbig2/mmr.hpp"

namespace quirelet::jbig2 {
namespace {

constexpr std::uint32_t kByteMasks[4] = {0xFF000000U, 0x00FF0000U, 0x0000FF00U, 0x000000FFU};

// Turns the changing elements of each row into runs for the writer.
class RowsToWriter final : public filters::CcittRowSink {
 public:
  RowsToWriter(MmrBitmapWriter& writer, std::uint32_t width) noexcept : writer_(writer), width_(width) {}

  bool on_row(std::uint32_t /*row*/, std::span<const std::uint32_t> changes) override {
    std::uint32_t x = 0;
    bool black = false;
    for (const std::uint32_t change : changes) {
      const std::uint32_t end = change < width_ ? change : width_;
      if (end > x) write_run(x, end - x, black);
      if (end > x) x = end;
      black = !black;
    }
    if (width_ > x) write_run(x, width_ - x, black);
    writer_.next_row();
    return true;
  }

 private:
  void write_run(std::uint32_t x, std::uint32_t n, bool black) noexcept {
    while (n > 0 && (x & 7) != 0) {
      writer_.push_pixel(black);
      ++x;
      --n;
    }
    if (n >= 8) {
      writer_.push_bytes(black, n / 8);
      x += n / 8 * 8;
      n %= 8;
    }
    for (; n > 0; --n) writer_.push_pixel(black);
  }

  MmrBitmapWriter& writer_;
  std::uint32_t width_;
};

}  // namespace

void MmrBitmapWriter::push_pixel(bool black) noexcept {
  pending_ = static_cast<std::uint8_t>((pending_ << 1) | (black ? 1U : 0U));
  ++x_;
  if (pending_count_ + 1 == 8) {
    const std::uint32_t c = x_ - 8;
    if (c < bitmap_.width) {
      bitmap_.words[row_start_ + c / 32] |= std::uint32_t{pending_} << (24 - (c % 32));
    }
    pending_ = 0;
    pending_count_ = 0;
  } else {
    ++pending_count_;
  }
}

void MmrBitmapWriter::push_bytes(bool black, std::uint32_t count) noexcept {
  const std::uint64_t wanted = std::uint64_t{x_} + std::uint64_t{count} * 8;
  const auto end = static_cast<std::uint32_t>(wanted < bitmap_.width ? wanted : bitmap_.width);
  if (black) {
    std::uint32_t column = x_;
    // Bytes up to the first word boundary, whole words, then the bytes of the last word. Only
    // whole bytes before the end are written, so nothing lands past the width.
    while (column + 8 <= end && (column & 31) != 0) {
      bitmap_.words[row_start_ + column / 32] |= kByteMasks[(column & 31) / 8];
      column += 8;
    }
    while (column + 32 <= end) {
      bitmap_.words[row_start_ + column / 32] = 0xFFFFFFFFU;
      column += 32;
    }
    while (column + 8 <= end) {
      bitmap_.words[row_start_ + column / 32] |= kByteMasks[(column & 31) / 8];
      column += 8;
    }
  }
  x_ = end;
}

void MmrBitmapWriter::next_row() noexcept {
  if (pending_count_ > 0 && x_ - pending_count_ < bitmap_.width) {
    const std::uint32_t first = x_ - pending_count_;
    bitmap_.words[row_start_ + first / 32] |= std::uint32_t{pending_} << ((32 - x_ % 32) % 32);
  }
  pending_ = 0;
  pending_count_ = 0;
  x_ = 0;
  ++row_;
  row_start_ = std::uint64_t{row_} * bitmap_.stride;
}

std::expected<std::uint64_t, filters::CcittFailure> decode_mmr_into_bitmap(std::span<const std::uint8_t> data,
                                                                           Jbig2Bitmap& bitmap) {
  MmrBitmapWriter writer(bitmap);
  RowsToWriter sink(writer, bitmap.width);
  const auto done = filters::decode_mmr(data, bitmap.width, bitmap.height, sink);
  if (!done) return std::unexpected(done.error());
  return done->bytes_consumed;
}

Jbig2Result<std::uint64_t> decode_mmr_bitmap(Jbig2Bitmap& bitmap, std::span<const std::uint8_t> data) {
  if (bitmap.height == 0) {
    // No row to decode; an end-of-block code at the start is still consumed.
    const bool eofb = data.size() >= 3 && data[0] == 0x00 && data[1] == 0x10 && data[2] == 0x01;
    return eofb ? 3 : 0;
  }
  const auto used = decode_mmr_into_bitmap(data, bitmap);
  if (!used) return fail(Jbig2ErrorKind::RegionError, RegionDetail::MmrFailed);
  return *used;
}

}  // namespace quirelet::jbig2
