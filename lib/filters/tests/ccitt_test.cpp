// The fax decoder: bitmaps coded by libtiff's independent Group 3 / Group 4 encoder come back
// pixel for pixel, hand-made code sequences decode as the code tables say, and damaged data
// gives the named error with the rows before it intact.
#include "quirelet/filters/ccitt.hpp"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "quirelet/testing/hex.hpp"

namespace quirelet::filters {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects rows as packed bits, 1 = black.
class PackedRows final : public CcittRowSink {
 public:
  explicit PackedRows(std::uint32_t columns, std::uint32_t stop_after = UINT32_MAX)
      : columns_(columns), stop_after_(stop_after) {}
  bool on_row(std::uint32_t row, std::span<const std::uint32_t> changes) override {
    EXPECT_EQ(row, rows);
    const std::size_t stride = (columns_ + 7) / 8;
    bits.resize(bits.size() + stride);
    pack_ccitt_row(changes, columns_, true, std::span(bits).last(stride));
    ++rows;
    return rows < stop_after_;
  }
  Bytes bits;
  std::uint32_t rows = 0;

 private:
  std::uint32_t columns_;
  std::uint32_t stop_after_;
};

// A bitmap with long runs, short runs, edge pixels and rows that repeat the row above, so
// every mode of the two-dimensional coding appears. 1 = black, rows padded to bytes.
Bytes test_bitmap(std::uint32_t width, std::uint32_t height) {
  const std::size_t stride = (width + 7) / 8;
  Bytes bits(stride * height, 0);
  std::uint32_t state = 12345;
  auto set = [&](std::uint32_t x, std::uint32_t y) {
    bits[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  };
  for (std::uint32_t y = 0; y < height; ++y) {
    if (y % 7 == 3 && y > 0) {  // a copy of the row above
      std::copy_n(bits.begin() + (y - 1) * stride, stride, bits.begin() + y * stride);
      continue;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      const bool in_band = (x + y) % 97 < 40;        // long diagonal bands
      const bool noise = ((state >> 16) & 31) == 0;  // short runs
      if (in_band != noise || x == 0 || x + 1 == width) set(x, y);
    }
  }
  return bits;
}

enum class Coding { G4, G3OneD, G3TwoD, G3OneDAligned };

// Codes `bits` with libtiff and returns the raw strip: an encoder we did not write.
Bytes tiff_encode(const Bytes& bits, std::uint32_t width, std::uint32_t height, Coding coding) {
  std::string path = (std::filesystem::temp_directory_path() / "quirelet-ccitt-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  const std::unique_ptr<TIFF, decltype(&TIFFClose)> out(TIFFOpen(path.c_str(), "w"), &TIFFClose);
  if (!out) return {};
  TIFFSetField(out.get(), TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(out.get(), TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(out.get(), TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out.get(), TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(out.get(), TIFFTAG_COMPRESSION, coding == Coding::G4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
  if (coding == Coding::G3TwoD) TIFFSetField(out.get(), TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
  if (coding == Coding::G3OneDAligned) TIFFSetField(out.get(), TIFFTAG_GROUP3OPTIONS, GROUP3OPT_FILLBITS);
  const std::size_t stride = (width + 7) / 8;
  Bytes row(stride);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::copy_n(bits.begin() + y * stride, stride, row.begin());
    if (TIFFWriteScanline(out.get(), row.data(), y, 0) < 0) return {};
  }
  TIFFWriteDirectory(out.get());
  const std::unique_ptr<TIFF, decltype(&TIFFClose)> in(TIFFOpen(path.c_str(), "r"), &TIFFClose);
  std::filesystem::remove(path);
  if (!in) return {};
  Bytes raw(static_cast<std::size_t>(TIFFRawStripSize(in.get(), 0)));
  if (TIFFReadRawStrip(in.get(), 0, raw.data(), static_cast<tmsize_t>(raw.size())) < 0) return {};
  return raw;
}

struct RoundTrip {
  const char* name;
  Coding coding;
  CcittParams params;
  std::uint32_t width;
  std::uint32_t height;
};

TEST(Ccitt, DecodesWhatAnIndependentEncoderWrote) {
  const RoundTrip cases[] = {
      {"group 4", Coding::G4, {.k = -1}, 1728, 120},
      {"group 4, odd width", Coding::G4, {.k = -1}, 203, 77},
      {"group 4, width 1", Coding::G4, {.k = -1}, 1, 9},
      {"group 3 1-D", Coding::G3OneD, {.k = 0, .end_of_line = true}, 1728, 60},
      {"group 3 1-D, wide", Coding::G3OneD, {.k = 0}, 5000, 20},
      {"group 3 2-D", Coding::G3TwoD, {.k = 4, .end_of_line = true}, 640, 90},
      {"group 3 1-D, byte-aligned EOL",
       Coding::G3OneDAligned,
       {.k = 0, .end_of_line = true, .encoded_byte_align = true},
       333,
       40},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bitmap = test_bitmap(c.width, c.height);
    const Bytes coded = tiff_encode(bitmap, c.width, c.height, c.coding);
    ASSERT_FALSE(coded.empty());
    for (const std::uint32_t rows : {c.height, 0u}) {  // with the row count given, and until the data ends
      CcittParams params = c.params;
      params.columns = c.width;
      params.rows = rows;
      PackedRows sink(c.width);
      const auto done = decode_ccitt(coded, params, sink);
      ASSERT_TRUE(done.has_value()) << describe(done.error().error) << " after row " << done.error().rows;
      EXPECT_EQ(done->rows, c.height);
      EXPECT_TRUE(sink.bits == bitmap);
      EXPECT_LE(done->bytes_consumed, coded.size());
    }
  }
}

struct Fixture {
  const char* name;
  CcittParams params;
  std::string hex;
  std::string want_rows;  // packed rows, 1 = black
  CcittEnd want_end;
  std::uint64_t want_bytes;
};

// Codes written by hand from the code tables.
TEST(Ccitt, DecodesHandMadeCodes) {
  const Fixture cases[] = {
      // white 2 (0111), black 3 (10), white 3 (1000): 0111101000, then padding
      {"one-dimensional row", {.k = 0, .columns = 8, .rows = 1}, "7a00", "38", CcittEnd::RowsComplete, 2},
      {"padding ends the data", {.k = 0, .columns = 8}, "7a00", "38", CcittEnd::EndOfData, 2},
      // EOL, the same row, then RTC: six EOLs
      {"EOL before the row, RTC after",
       {.k = 0, .columns = 8},
       "0017a0004004004004004004",
       "38",
       CcittEnd::EndOfBlock,
       12},
      // V0 V0 (two white rows), EOFB, then a byte that is not ours
      {"group 4 EOFB", {.k = -1, .columns = 8}, "c0040040ab", "0000", CcittEnd::EndOfBlock, 4},
      // H, white 0 (00110101), black 8 (000101): a black row; then V0 V0 repeats it
      {"horizontal then vertical", {.k = -1, .columns = 8, .rows = 2}, "26a2e0", "ffff", CcittEnd::RowsComplete, 3},
      // white 1792 (00000001000, a make-up code both colours share) + white 0
      {"extended make-up code",
       {.k = 0, .columns = 1792, .rows = 1},
       "0106a0",
       std::string(448, '0'),
       CcittEnd::RowsComplete,
       3},
  };
  for (const Fixture& c : cases) {
    SCOPED_TRACE(c.name);
    PackedRows sink(c.params.columns);
    const auto done = decode_ccitt(testing::from_hex(c.hex), c.params, sink);
    ASSERT_TRUE(done.has_value()) << describe(done.error().error);
    EXPECT_EQ(testing::to_hex(sink.bits), c.want_rows);
    EXPECT_EQ(done->end, c.want_end);
    EXPECT_EQ(done->bytes_consumed, c.want_bytes);
  }
}

TEST(Ccitt, NamesTheFaultAndKeepsTheRowsBeforeIt) {
  struct Case {
    const char* name;
    CcittParams params;
    std::string hex;
    CcittError want;
    std::uint32_t want_rows;
  };
  const Case cases[] = {
      {"no columns", {.k = -1, .columns = 0}, "ff", CcittError::BadParameters, 0},
      {"horizontal mode cut off", {.k = -1, .columns = 8}, "20", CcittError::TruncatedRow, 0},
      {"no white code starts 000000001", {.k = 0, .columns = 8}, "00ff", CcittError::InvalidCode, 0},
      {"uncompressed mode extension", {.k = -1, .columns = 8}, "03ff", CcittError::InvalidCode, 0},
      // a black row, then VL1 with b1 at column 0: left of the row
      {"vertical mode left of the row", {.k = -1, .columns = 8}, "26a2a0", CcittError::BadChangingElement, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedRows sink(std::max(c.params.columns, 1u));
    const auto done = decode_ccitt(testing::from_hex(c.hex), c.params, sink);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().error, c.want);
    EXPECT_EQ(done.error().rows, c.want_rows);
    EXPECT_EQ(sink.rows, c.want_rows);
  }
}

TEST(Ccitt, DamagedRowsAreReplacedUpToTheAllowance) {
  // EOL, row "38"; EOL, 00ff-style garbage (000000001111...); EOL, row "38" again; RTC.
  // Bits: 000000000001 0111101000 | 000000000001 000000001111 1111 | 000000000001 0111101000
  const Bytes data = testing::from_hex("0017a000403fc005e8");
  CcittParams params{.k = 0, .columns = 8, .end_of_line = true, .damaged_rows_before_error = 1};
  PackedRows tolerant(8);
  const auto done = decode_ccitt(data, params, tolerant);
  ASSERT_TRUE(done.has_value()) << describe(done.error().error);
  EXPECT_EQ(done->damaged_rows, 1u);
  EXPECT_EQ(testing::to_hex(tolerant.bits), "383838");

  params.damaged_rows_before_error = 0;
  PackedRows strict(8);
  const auto failed = decode_ccitt(data, params, strict);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().error, CcittError::InvalidCode);
  EXPECT_EQ(strict.rows, 1u);
}

TEST(Mmr, StopsAtHeightAndCountsTheEofbAsUsed) {
  // Two white rows (V0 V0), EOFB, then the next segment's byte.
  const Bytes data = testing::from_hex("c0040040ab");
  PackedRows sink(8);
  const auto done = decode_mmr(data, 8, 2, sink);
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->end, CcittEnd::RowsComplete);
  EXPECT_EQ(done->bytes_consumed, 4u);

  // Without an EOFB the count ends with the byte that holds the last code bit.
  PackedRows short_sink(8);
  const auto three = decode_mmr(testing::from_hex("e0ab"), 8, 3, short_sink);
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(three->rows, 3u);
  EXPECT_EQ(three->bytes_consumed, 1u);

  // A sink that has enough stops the decoder.
  PackedRows one(8, 1);
  const auto stopped = decode_mmr(data, 8, 2, one);
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->end, CcittEnd::SinkStopped);
  EXPECT_EQ(stopped->rows, 1u);
}

TEST(CcittRows, PackAndExpandFollowTheChangingElements) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> changes;
    std::uint32_t columns;
    std::string packed_black_1;
    std::string packed_black_0;
    std::string expanded;
  };
  const Case cases[] = {
      {"white row", {}, 10, "0000", "ffc0", "ffffffffffffffffffff"},
      {"black from column 0", {0, 3}, 10, "e000", "1fc0", "000000ffffffffffffff"},
      {"open black run to the edge", {7}, 10, "01c0", "fe00", "ffffffffffffff000000"},
      {"equal elements cancel", {2, 2, 4, 5}, 10, "0800", "f7c0", "ffffffff00ffffffffff"},
      {"whole bytes", {8, 24}, 32, "00ffff00", "ff0000ff", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes packed((c.columns + 7) / 8, 0x55);
    pack_ccitt_row(c.changes, c.columns, true, packed);
    EXPECT_EQ(testing::to_hex(packed), c.packed_black_1);
    pack_ccitt_row(c.changes, c.columns, false, packed);
    EXPECT_EQ(testing::to_hex(packed), c.packed_black_0);
    if (!c.expanded.empty()) {
      Bytes expanded(c.columns, 0x55);
      expand_ccitt_row(c.changes, c.columns, 0x00, 0xff, expanded);
      EXPECT_EQ(testing::to_hex(expanded), c.expanded);
    }
  }
}

}  // namespace
}  // namespace quirelet::filters
