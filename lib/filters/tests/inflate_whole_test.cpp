// Decoding deflate data in one call, with and without the size the caller expects: the output
// is the same whatever the expectation, and every failure still leaves the decision to the
// streaming decoder.
#include "quirelet/filters/inflate_whole.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fixtures.hpp"

namespace quirelet::filters {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The multiplier alone would repeat every 251 bytes; i / 300 shifts the pattern every 300 bytes,
// so misplaced output is likely to differ. Index 36 gives 252 % 251 = 1.
Bytes sample_rows(std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>((i * 7 + i / 300) % 251);
  return out;
}

TEST(InflateWhole, GivesTheSameBytesWhateverSizeIsExpected) {
  const Bytes plain = sample_rows(200'000);
  const Bytes zlib = fixtures::zlib_compress(plain, 1);
  const Bytes raw = fixtures::raw_deflate(plain);
  struct Case {
    const char* name;
    std::size_t expected;
  };
  // Zero means that no size is known. The other values are hints on both sides of the real size,
  // and none may cut or pad the output.
  for (const Case c : {Case{"unknown", 0}, Case{"exact", plain.size()}, Case{"one short", plain.size() - 1},
                       Case{"far too small", 10}, Case{"larger", plain.size() + 4096}}) {
    SCOPED_TRACE(c.name);
    const auto from_zlib = inflate_whole(zlib, 1U << 30, DeflateWrapping::Zlib, c.expected);
    // ASSERT leaves the test on failure, so the result is not dereferenced when it holds nothing.
    ASSERT_TRUE(from_zlib);
    EXPECT_EQ(*from_zlib, plain);
    const auto from_raw = inflate_whole(raw, 1U << 30, DeflateWrapping::Raw, c.expected);
    ASSERT_TRUE(from_raw);
    EXPECT_EQ(*from_raw, plain);
  }
}

TEST(InflateWhole, RefusesWhatPassesTheLimitOrIsCutShortWithAnySizeExpected) {
  const Bytes plain = sample_rows(50'000);
  const Bytes zlib = fixtures::zlib_compress(plain);
  const Bytes cut(zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(zlib.size() / 2));
  for (const std::size_t expected : {std::size_t{0}, plain.size(), plain.size() / 4}) {
    SCOPED_TRACE(expected);
    // The limit is inclusive: 49,999 refuses the 50,000 bytes, and 50,000 below accepts them.
    EXPECT_FALSE(inflate_whole(zlib, plain.size() - 1, DeflateWrapping::Zlib, expected));
    // The limit is ample here, so the missing half alone causes the refusal; no partial output
    // comes back, unlike with decode_flate.
    EXPECT_FALSE(inflate_whole(cut, 1U << 30, DeflateWrapping::Zlib, expected));
    EXPECT_TRUE(inflate_whole(zlib, plain.size(), DeflateWrapping::Zlib, expected));
  }
}

}  // namespace
}  // namespace quirelet::filters
