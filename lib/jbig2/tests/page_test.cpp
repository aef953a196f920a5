// Stream parsing and page decoding: segment headers, ordering, page size, and the placing of
// generic and refinement regions, on streams written in the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "quirelet/jbig2/decoder.hpp"
#include "quirelet/jbig2/generic_region.hpp"

namespace quirelet::jbig2 {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A segment with a short-form header and a 1-byte page association.
Bytes segment(std::uint32_t number, std::uint8_t type, const Bytes& data, const Bytes& refs = {},
              std::optional<std::uint32_t> length = std::nullopt) {
  Bytes out;
  put32(out, number);
  out.push_back(type);
  out.push_back(static_cast<std::uint8_t>(refs.size() << 5));
  out.insert(out.end(), refs.begin(), refs.end());
  out.push_back(1);
  put32(out, length.value_or(static_cast<std::uint32_t>(data.size())));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes page_info(std::uint32_t w, std::uint32_t h, std::uint8_t flags = 0) {
  Bytes out;
  put32(out, w);
  put32(out, h);
  put32(out, 0);
  put32(out, 0);
  out.push_back(flags);
  out.push_back(0);
  out.push_back(0);
  return out;
}

// An MMR generic region whose rows are all white (V0 per row) except what `rows` codes.
Bytes mmr_region(std::uint32_t w, std::uint32_t h, std::uint32_t x, std::uint32_t y, std::uint8_t op,
                 const Bytes& coded) {
  Bytes out;
  put32(out, w);
  put32(out, h);
  put32(out, x);
  put32(out, y);
  out.push_back(op);
  out.push_back(1);  // MMR
  out.insert(out.end(), coded.begin(), coded.end());
  return out;
}

// 10 pixels wide, 3 rows with only the last pixel black (see the MMR tests).
const Bytes kLastColumn = {0x5F};
// 3 white rows.
const Bytes kWhite = {0xE0};

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ParseImage, SortsSegmentsAndFindsThePage) {
  const Bytes stream =
      concat({segment(2, 38, mmr_region(10, 3, 0, 0, 0, kLastColumn)), segment(1, 48, page_info(10, 3))});
  const auto image = parse_image(stream);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->segments.size(), 2U);
  EXPECT_EQ(image->segments[0].number, 1U);
  EXPECT_EQ(image->page_width, 10U);
  EXPECT_EQ(image->page_height, 3U);
  const auto page = decode_jbig2(stream, std::nullopt);
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->pixel(9, 2));
  EXPECT_FALSE(page->pixel(8, 2));
}

TEST(ParseImage, GlobalsGoFirstAmongEqualNumbers) {
  const Bytes globals = segment(1, 48, page_info(10, 3));
  const Bytes data = segment(1, 48, page_info(20, 5));
  const auto image = parse_image(data, std::span<const std::uint8_t>(globals));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->page_width, 10U);
}

TEST(ParseImage, RefusesMalformedHeaders) {
  struct Case {
    const char* name;
    Bytes data;
    Jbig2Error error;
  };
  Bytes forward = segment(3, 48, page_info(1, 1), {3});
  Bytes five_refs = segment(3, 48, page_info(1, 1));
  five_refs[5] = 5 << 5;
  const Case cases[] = {
      {"reserved type 1", segment(0, 1, {}), {Jbig2ErrorKind::SegmentError, 0}},
      {"referred-to count 5", five_refs, {Jbig2ErrorKind::SegmentError, 1}},
      {"refers to itself", forward, {Jbig2ErrorKind::SegmentError, 2}},
      {"no page information", segment(0, 50, {0, 0, 0, 1}), {Jbig2ErrorKind::PageError, 2}},
      {"zero width", segment(0, 48, page_info(0, 5)), {Jbig2ErrorKind::PageError, 4}},
      {"unknown height without end of stripe",
       segment(0, 48, page_info(5, 0xFFFFFFFF)),
       {Jbig2ErrorKind::PageError, 3}},
      {"data shorter than its length", segment(0, 48, page_info(5, 5), {}, 40), {Jbig2ErrorKind::UnexpectedEof, 0}},
      {"unknown length without an end marker",
       segment(0, 38, mmr_region(10, 3, 0, 0, 0, {1, 2, 3}), {}, 0xFFFFFFFF),
       {Jbig2ErrorKind::SegmentError, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto image = parse_image(c.data);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error(), c.error);
  }
}

TEST(ParseImage, EndOfStripeGivesTheUnknownHeight) {
  const Bytes stream =
      concat({segment(0, 48, page_info(5, 0xFFFFFFFF)), segment(1, 50, {0, 0, 0, 99}), segment(2, 50, {0, 0, 0, 199})});
  const auto image = parse_image(stream);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->page_height, 200U);
}

TEST(ParseImage, UnknownLengthEndsAfterTheMarkerAndRowCount) {
  // MMR region of unknown length: the data runs to 0x00 0x00 plus a 4-byte row count of 2.
  Bytes region = mmr_region(10, 3, 0, 0, 0, {0x5F, 0x00, 0x00});
  put32(region, 2);
  const Bytes stream =
      concat({segment(0, 48, page_info(10, 3)), segment(1, 38, region, {}, 0xFFFFFFFF), segment(2, 49, {})});
  const auto image = parse_image(stream);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->segments.size(), 3U);
  EXPECT_EQ(image->segments[1].data.size(), region.size());
  const auto page = decode_jbig2(stream, std::nullopt);
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->pixel(9, 1));
  EXPECT_FALSE(page->pixel(9, 2));  // the row count cut the region to two rows
}

TEST(DecodePage, DefaultPixelOneWithoutRegionsIsBlack) {
  const auto page = decode_jbig2(segment(0, 48, page_info(40, 3, 0x04)), std::nullopt);
  ASSERT_TRUE(page.has_value());
  for (std::uint32_t x = 0; x < 40; ++x) EXPECT_TRUE(page->pixel(x, 2));
}

TEST(DecodePage, PageSizeLimits) {
  EXPECT_EQ(decode_jbig2(segment(0, 48, page_info(65536, 1)), std::nullopt).error(),
            (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
  Jbig2Context context;
  const Bytes big = segment(0, 48, page_info(16384, 16384));
  const auto image = parse_image(big);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(decode_page(*image, context).has_value());
  EXPECT_EQ(context.page.height, 16384U);
}

TEST(DecodePage, PlacesRegionsWithTheirOperators) {
  // Two regions over a black page: XOR flips the last column of the left one, AND keeps only
  // the last column of the right one.
  const Bytes stream =
      concat({segment(0, 48, page_info(20, 3, 0x04)), segment(1, 38, mmr_region(10, 3, 0, 0, 2, kLastColumn)),
              segment(2, 38, mmr_region(10, 3, 10, 0, 1, kLastColumn))});
  const auto page = decode_jbig2(stream, std::nullopt);
  ASSERT_TRUE(page.has_value());
  for (std::uint32_t x = 0; x < 20; ++x) {
    const bool want = x < 10 ? x != 9 : x == 19;
    EXPECT_EQ(page->pixel(x, 1), want) << x;
  }
}

TEST(DecodePage, SegmentsAfterEndOfPageAreNotDecoded) {
  // The region after the end of page has MMR data that fails; its header is still parsed.
  const Bytes stream = concat({segment(0, 48, page_info(10, 3)), segment(1, 49, {}),
                               segment(2, 38, mmr_region(10, 3, 0, 0, 0, {0x00, 0x00, 0x00, 0x00}))});
  EXPECT_TRUE(decode_jbig2(stream, std::nullopt).has_value());
  const Bytes broken_header = concat({segment(0, 48, page_info(10, 3)), segment(1, 49, {}), segment(2, 1, {})});
  EXPECT_EQ(decode_jbig2(broken_header, std::nullopt).error(), (Jbig2Error{Jbig2ErrorKind::SegmentError, 0}));
}

TEST(DecodePage, IntermediateRegionsAreKeptForRefinement) {
  // An intermediate region is stored, not drawn; a refinement that refers to it (data of 0
  // bytes decodes as something, but only its placement is checked) lands on the page, and a
  // refinement referring to nothing refines the page itself.
  const Bytes refinement_data = [] {
    Bytes out;
    put32(out, 10);
    put32(out, 3);
    put32(out, 0);
    put32(out, 0);
    out.push_back(4);  // Replace
    out.push_back(1);  // template 1, TPGRON off
    return out;
  }();
  const Bytes stored =
      concat({segment(0, 48, page_info(10, 3)), segment(1, 36, mmr_region(10, 3, 0, 0, 0, kLastColumn))});
  Jbig2Context context;
  const auto image = parse_image(stored);
  ASSERT_TRUE(image.has_value());
  ASSERT_TRUE(decode_page(*image, context).has_value());
  ASSERT_EQ(context.regions.size(), 1U);
  EXPECT_TRUE(context.regions[0].bitmap.pixel(9, 0));
  EXPECT_FALSE(context.page.pixel(9, 0));

  const Bytes refined = concat({stored, segment(2, 42, refinement_data, {1})});
  const Bytes page_refined = concat({segment(0, 48, page_info(10, 3)), segment(2, 42, refinement_data, {0})});
  for (const Bytes* stream : {&refined, &page_refined}) {
    const auto page = decode_jbig2(*stream, std::nullopt);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->width, 10U);
  }
}

}  // namespace
}  // namespace quirelet::jbig2

namespace quirelet::jbig2 {
namespace {

TEST(DecodePage, PageRefinementLargerThanThePageIsRefused) {
  Bytes data;
  for (const std::uint32_t v : {11U, 3U, 0U, 0U}) put32(data, v);
  data.push_back(0);
  data.push_back(1);
  const Bytes stream = concat({segment(0, 48, page_info(10, 3)), segment(1, 42, data)});
  EXPECT_EQ(decode_jbig2(stream, std::nullopt).error(), (Jbig2Error{Jbig2ErrorKind::RegionError, 1}));
}

TEST(DecodePage, RegionsReachingPastThePageDrawWhatLandsOnIt) {
  // An arithmetic region partly below the page and one far beside it: the page equals the
  // whole region decoded and combined, and the far one costs nothing.
  Bytes region;
  for (const std::uint32_t v : {64U, 64U, 0U, 40U}) put32(region, v);
  region.push_back(0);     // Or
  region.push_back(0x08);  // template 0, TPGDON
  region.insert(region.end(), {3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE});
  for (int i = 0; i < 300; ++i) region.push_back(static_cast<std::uint8_t>(i * 73 + 5));
  Bytes far = region;
  far[8] = 0x55;  // x = 0x55000000
  far[4] = 0;
  far[5] = 0;
  far[6] = 0x7F;  // height 32767 × 64: large, but beside the page
  const Bytes stream = concat({segment(0, 48, page_info(64, 48)), segment(1, 38, region), segment(2, 38, far)});
  const auto page = decode_jbig2(stream, std::nullopt);
  ASSERT_TRUE(page.has_value());

  const auto header = parse_generic_region_header(region, false);
  ASSERT_TRUE(header.has_value());
  std::vector<std::uint8_t> buffer;
  const auto whole = decode_generic_region_segment(*header, buffer);
  ASSERT_TRUE(whole.has_value());
  Jbig2Bitmap want = *Jbig2Bitmap::create(64, 48);
  want.combine(whole->bitmap, 0, 40, CombinationOperator::Or);
  EXPECT_EQ(page->words, want.words);
}

}  // namespace
}  // namespace quirelet::jbig2
