// Fuzz target for the fax decoder: Group 3 and Group 4 under every parameter combination, and
// the MMR entry JBIG2 uses. Invariants: every row handed to the sink has its changing elements
// in order and inside the row, no more rows arrive than asked for, and the bytes reported as
// used never pass the end of the data.
//
// Input layout:
//   byte 0   bits 0-1: K (-1, 0, 1, 4), bit 2: EndOfLine, bit 3: EncodedByteAlign,
//            bit 4: EndOfBlock, bit 5: damaged rows allowed, bit 6: MMR entry, bit 7: rows given
//   byte 1   columns - 1 (1 to 256), or with bit 7 of byte 2 set, (byte 1 + 1) * 16
//   byte 2   bits 0-6: rows when given
//   the rest the coded data
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/filters/ccitt.hpp"

namespace {

using namespace quirelet::filters;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

class CheckingSink final : public CcittRowSink {
 public:
  explicit CheckingSink(std::uint32_t columns) : columns_(columns), row_bytes_((columns + 7) / 8) {}
  bool on_row(std::uint32_t row, std::span<const std::uint32_t> changes) override {
    check(row == rows);
    check(std::is_sorted(changes.begin(), changes.end()));
    check(changes.empty() || changes.back() < columns_);
    pack_ccitt_row(changes, columns_, true, row_bytes_);
    if (columns_ % 8 != 0) check((row_bytes_.back() & (0xFF >> (columns_ % 8))) == 0);
    ++rows;
    return true;
  }
  std::uint32_t rows = 0;

 private:
  std::uint32_t columns_;
  std::vector<std::uint8_t> row_bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static constexpr std::int32_t kKs[] = {-1, 0, 1, 4};
  const std::uint8_t flags = data[0];
  const std::uint32_t columns = (data[2] & 0x80) != 0 ? (data[1] + 1u) * 16 : data[1] + 1u;
  const std::uint32_t rows = (flags & 0x80) != 0 ? data[2] & 0x7F : 0;
  const std::span<const std::uint8_t> payload(data + 3, size - 3);
  constexpr std::uint32_t kMaxRows = 4096;

  CheckingSink sink(columns);
  if ((flags & 0x40) != 0) {
    const auto done = decode_mmr(payload, columns, rows, sink);
    if (done) {
      check(done->bytes_consumed <= payload.size());
      check(done->rows <= rows);
    }
    return 0;
  }
  CcittParams params;
  params.k = kKs[flags & 3];
  params.columns = columns;
  params.rows = rows;
  params.end_of_line = (flags & 0x04) != 0;
  params.encoded_byte_align = (flags & 0x08) != 0;
  params.end_of_block = (flags & 0x10) != 0;
  params.damaged_rows_before_error = (flags & 0x20) != 0 ? 3 : 0;
  const auto done = decode_ccitt(payload, params, sink, kMaxRows);
  if (done) {
    check(done->bytes_consumed <= payload.size());
    check(done->rows == sink.rows);
    check(done->rows <= (rows != 0 ? rows : kMaxRows));
  } else {
    check(done.error().rows == sink.rows);
  }
  return 0;
}
