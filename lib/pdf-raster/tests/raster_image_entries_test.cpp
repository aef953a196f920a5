// What an image dictionary's entries and the graphics state do to the pixels drawn: transfer
// functions, colour-key arrays, short data, unusual bit depths, Decode arrays, SMaskInData, a
// codec's own grid, and the warning for an image that cannot be decoded. Every image covers the
// page over a blue fill, so a pixel that shows blue was left transparent or not drawn. Where
// pdftoppm is installed it judges the cases it is named for.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image_codec_fixtures.hpp"
#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

using Rgb = std::array<int, 3>;

// Must match the "0 0 1 rg" fill that page_with and the codestream test write into the page
// content, since probes read this colour as "no image here".
constexpr Rgb kBlueRgb{0, 0, 255};
constexpr Rgb kBlackRgb{0, 0, 0};
constexpr Rgb kWhiteRgb{255, 255, 255};
constexpr Rgb kRedRgb{255, 0, 0};
constexpr Rgb kGreenRgb{0, 255, 0};

// A pixel of the page, x and y from the top left.
struct Probe {
  int x;
  int y;
  Rgb rgb;
};

// The members are filled by position in the case tables, so a new one belongs at the end with a
// default value, or every table below shifts.
struct EntryCase {
  const char* name;
  std::string entries;  // of the image dictionary, beside its type, size and length
  // Raw bytes, which may hold zeros. A literal with a zero byte needs the constructor that takes a
  // length, otherwise the string ends at that zero.
  std::string data;
  // Compared exactly, with no tolerance. An empty list still renders the page and checks its
  // width, which is enough for cases that must merely finish.
  std::vector<Probe> probes;
  // When set, pdftoppm's pixel has to equal the same expected colour, so set it just where both
  // renderers agree to the last level.
  bool judged_by_pdftoppm = false;
  std::string state{};                 // operators before the image is drawn
  std::string resources{};             // further entries of the page's resources
  // The order here fixes the numbers: the first body becomes object 6, the second object 7, and
  // entries or resources refer to them as "6 0 R" and "7 0 R".
  std::vector<std::string> objects{};  // objects 6 and on
};

// Length counts the bytes of data alone; the newline before endstream lies outside it. Short data
// therefore reaches the decoder as a well-formed stream that is too small for its image.
std::string stream_object(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string page_with(const EntryCase& c) {
  TestPage page;
  // The blue fill comes before the case's state operators. A transfer function set by them would
  // otherwise alter the background as well, and blue would no longer mark an undrawn pixel.
  page.content = "0 0 1 rg 0 0 50 50 re f " + c.state + " q 50 0 0 50 0 0 cm /Im0 Do Q";
  page.resources = "/XObject << /Im0 5 0 R >> " + c.resources;
  // The image has to be the first object pushed, because the resources name it as 5 0 R; the
  // case's own objects follow from 6.
  page.objects.push_back(stream_object("/Type /XObject /Subtype /Image " + c.entries, c.data));
  for (const std::string& body : c.objects) page.objects.push_back(body);
  return build_pdf(page);
}

Rgb rgb_at(const Rendered& page, int x, int y) {
  const auto px = page.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
  return {px[0], px[1], px[2]};
}

// The peer's buffer is packed RGB, three bytes a pixel, in rows of kSide pixels from the top, with
// no alpha byte as in the page rendered here.
Rgb peer_at(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Builds the page, renders it and compares every probe. It returns void because ASSERT_EQ leaves
// the function with a bare return, which ends this case while the caller's loop goes on to the
// next.
void expect_case(const EntryCase& c) {
  SCOPED_TRACE(c.name);
  const std::string file = page_with(c);
  const Rendered ours = render_document(file);
  // Probe positions, and the row length peer_at uses, assume a page kSide pixels wide, so a wrong
  // width stops the case before any pixel is read.
  ASSERT_EQ(ours.width, static_cast<std::uint32_t>(kSide));
  // Empty when the case does not ask for pdftoppm or no result came back from it; the probes then
  // check our own rendering alone.
  const auto peer = c.judged_by_pdftoppm ? peer_rgb("pdftoppm", file) : std::nullopt;
  for (const Probe& p : c.probes) {
    EXPECT_EQ(rgb_at(ours, p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
    if (peer) {
      EXPECT_EQ(peer_at(*peer, p.x, p.y), p.rgb) << "pdftoppm at " << p.x << "," << p.y;
    }
  }
}

// A type 4 function has its program as the stream's body. Domain and Range give it one input and
// one output, both clipped to 0 to 1.
std::string function_object(const std::string& program) {
  return stream_object("/FunctionType 4 /Domain [0 1] /Range [0 1]", program);
}

// With x on the stack, 1 is pushed, exch puts x back on top and sub leaves 1 - x. A sample of 64
// becomes 255 - 64 = 191.
const std::string kInvert = function_object("{ 1 exch sub }");
const std::string kZero = function_object("{ pop 0 }");
const std::string kTransferState = "/GS0 gs";
const std::string kOneTransfer = "/ExtGState << /GS0 << /TR 6 0 R >> >>";
// Object 6 is the first function and object 7 serves for the other three, so a case using this
// state has to list its two functions in that order.
const std::string kFourTransfers = "/ExtGState << /GS0 << /TR [6 0 R 7 0 R 7 0 R 7 0 R] >> >>";

// The functions act on colours, after any palette lookup. In the Indexed case 0x40 holds samples 0
// and 1, which are red and black; inverted they show cyan and white. With four functions, grey 64
// is spread over three channels that each take their own function, giving 191, 0, 0.
TEST(RasterImageEntries, TransferFunctionsReachImageSamples) {
  const std::vector<EntryCase> cases = {
      {"one function, grey",
       "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
       "\x40",
       {{25, 25, {191, 191, 191}}},
       true,
       kTransferState,
       kOneTransfer,
       {kInvert}},
      {"one function, RGB",
       "/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
       "\x40\x80\xff",
       {{25, 25, {191, 127, 0}}},
       true,
       kTransferState,
       kOneTransfer,
       {kInvert}},
      {"four functions make a grey image colour",
       "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
       "\x40",
       {{25, 25, {191, 0, 0}}},
       true,
       kTransferState,
       kFourTransfers,
       {kInvert, kZero}},
      {"one function, 1-bit Indexed",
       "/Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 000000>] "
       "/BitsPerComponent 1",
       "\x40",
       {{10, 25, {0, 255, 255}}, {40, 25, kWhiteRgb}},
       true,
       kTransferState,
       kOneTransfer,
       {kInvert}},
  };
  for (const EntryCase& c : cases) expect_case(c);
}

// A pixel is hidden when every component that has a pair lies within it. Under [0 100] the left
// pixel's red, 10, is inside and the pixel vanishes; adding a second 0 to 100 pair keeps it, as
// its green is 255. With no pairs nothing can fail the comparison, so all pixels go. 70000 does
// not fit 16 bits, which leaves the first pair in force.
TEST(RasterImageEntries, ColourKeyArraysCompareTheComponentsTheyHavePairsFor) {
  // Two RGB pixels: (10, 255, 255) on the left, red on the right.
  const std::string entries = "/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask ";
  const std::string data("\x0a\xff\xff\xff\x00\x00", 6);
  const std::vector<EntryCase> cases = {
      {"an empty array hides every pixel", entries + "[]", data, {{10, 25, kBlueRgb}, {40, 25, kBlueRgb}}},
      {"one pair compares red only", entries + "[0 100]", data, {{10, 25, kBlueRgb}, {40, 25, kRedRgb}}},
      {"an odd element is no pair", entries + "[0 100 0]", data, {{10, 25, kBlueRgb}, {40, 25, kRedRgb}}},
      {"two pairs compare red and green",
       entries + "[0 100 0 100]",
       data,
       {{10, 25, {10, 255, 255}}, {40, 25, kRedRgb}},
       true},
      {"a value outside 16 bits ends the array",
       entries + "[0 100 70000 70000]",
       data,
       {{10, 25, kBlueRgb}, {40, 25, kRedRgb}}},
  };
  for (const EntryCase& c : cases) expect_case(c);
}

// A row with no data at all is dropped at 8 and 16 bits and blue shows in its place, while a row
// begun is filled up with zeros. At 1 bit the missing row is kept and reads as 0, which is black.
// The probes sit near the middle of each sample's cell: three rows on the page are centred near y
// 8, 25 and 42.
TEST(RasterImageEntries, ShortDataLosesRowsAtWholeByteDepthsOnly) {
  const std::vector<EntryCase> cases = {
      // Three rows of two: the data fills the first row and half the second, whose rest is 0.
      {"8 bits",
       "/Width 2 /Height 3 /ColorSpace /DeviceGray /BitsPerComponent 8",
       "\xff\xff\xff",
       {{12, 8, kWhiteRgb},
        {37, 8, kWhiteRgb},
        {12, 25, kWhiteRgb},
        {37, 25, kBlackRgb},
        {12, 42, kBlueRgb},
        {37, 42, kBlueRgb}}},
      {"16 bits",
       "/Width 1 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 16",
       "\xff\xff",
       {{25, 12, kWhiteRgb}, {25, 37, kBlueRgb}}},
      {"8-bit RGB",
       "/Width 1 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
       std::string("\xff\x00", 2),
       {{25, 12, kRedRgb}, {25, 37, kBlueRgb}}},
      {"1 bit keeps its height",
       "/Width 1 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1",
       "\x80",
       {{25, 12, kWhiteRgb}, {25, 37, kBlackRgb}}},
  };
  for (const EntryCase& c : cases) expect_case(c);
}

// A sample v of n bits is scaled to v * 255 / (2^n - 1) and rounded: 4 of 7 gives 146, 10 of 31
// gives 82, and 2048 of 4095 gives 128. Depths of 0 and 17 lie outside the accepted range, and the
// image is left out.
TEST(RasterImageEntries, EveryDepthFromOneToSixteenBitsIsUnpacked) {
  const std::string grey = "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent ";
  const std::vector<EntryCase> cases = {
      // Samples 7 and 4: 111 100, then padding.
      {"3 bits", grey + "3", "\xf0", {{12, 25, kWhiteRgb}, {37, 25, {146, 146, 146}}}, true},
      // Samples 31 and 10: 11111 01010, then padding.
      {"5 bits", grey + "5", "\xfa\x80", {{12, 25, kWhiteRgb}, {37, 25, {82, 82, 82}}}, true},
      // Samples 0xFFF and 0x800.
      {"12 bits", grey + "12", std::string("\xff\xf8\x00", 3), {{12, 25, kWhiteRgb}, {37, 25, {128, 128, 128}}}},
      {"0 bits draws nothing", grey + "0", "\xff", {{12, 25, kBlueRgb}, {37, 25, kBlueRgb}}},
      {"17 bits draws nothing", grey + "17", std::string(6, '\xff'), {{12, 25, kBlueRgb}, {37, 25, kBlueRgb}}},
  };
  for (const EntryCase& c : cases) expect_case(c);
}

// For an Indexed image Decode yields palette indices: [1 0] turns samples 0 and 1 into 1 and 0,
// swapping red and green. When both keys are present, D wins over Decode.
TEST(RasterImageEntries, DecodeArraysApplyToIndexedImagesAndShortOnesDropComponents) {
  const std::string palette = "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00FF00>] /BitsPerComponent 1";
  const std::vector<EntryCase> cases = {
      {"indexed, default", "/Width 2 /Height 1 " + palette, "\x40", {{12, 25, kRedRgb}, {37, 25, kGreenRgb}}, true},
      {"indexed, reversed",
       "/Width 2 /Height 1 " + palette + " /Decode [1 0]",
       "\x40",
       {{12, 25, kGreenRgb}, {37, 25, kRedRgb}},
       true},
      {"indexed, abbreviated key first",
       "/Width 2 /Height 1 " + palette + " /D [1 0] /Decode [0 1]",
       "\x40",
       {{12, 25, kGreenRgb}, {37, 25, kRedRgb}}},
      // Red, green, blue rows; one pair keeps only each pixel's red, which fills one RGB pixel.
      {"RGB with one pair",
       "/Width 1 /Height 3 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [0 1]",
       std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9),
       {{25, 8, kRedRgb}, {25, 25, kBlueRgb}, {25, 42, kBlueRgb}}},
      {"an empty array leaves nothing",
       "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Decode []",
       std::string(1, '\0'),
       {{25, 25, kBlueRgb}}},
  };
  for (const EntryCase& c : cases) expect_case(c);
}

// The explicit SMask counts when SMaskInData is absent or 0. At 1 or 2 it is passed over in favour
// of the codec's alpha, which raw samples do not have, so the black pixel shows.
TEST(RasterImageEntries, SMaskInDataOneOrTwoTakesTheCodecsAlphaOrNone) {
  // A black pixel whose soft mask hides it; without a codec channel, SMaskInData 1 or 2 (the
  // channel premultiplied) leaves it opaque.
  const std::string entries = "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 6 0 R";
  const std::string smask =
      stream_object("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                    std::string(1, '\0'));
  const std::vector<std::pair<std::string, Rgb>> cases = {
      {"", kBlueRgb}, {" /SMaskInData 0", kBlueRgb}, {" /SMaskInData 2", kBlackRgb}, {" /SMaskInData 1", kBlackRgb}};
  for (const auto& [value, shown] : cases) {
    // The name is a pointer into the strings of cases, which outlive the call. The case without an
    // SMaskInData entry has an empty name in the trace.
    expect_case({value.c_str(), entries + value, std::string(1, '\0'), {{25, 25, shown}}, false, "", "", {smask}});
  }
}

// The component count includes the alpha channel, so grey with alpha is 2 and samples holds side *
// side * components interleaved bytes. The tests treat an empty result as a failed encoding.
std::string jpx_data(std::span<const std::uint8_t> samples, std::uint32_t side, std::uint32_t components, bool alpha) {
  const auto bytes = pdf_syntax::fixtures::encode_jpx(samples, side, side, components, 8, true, alpha);
  return {bytes.begin(), bytes.end()};
}

TEST(RasterImageEntries, CodecAlphaNeedsSMaskInDataAndACodecGridSpansTheImage) {
  // 2 x 2 black pixels whose alpha hides the right column.
  const std::vector<std::uint8_t> grey_alpha = {0, 255, 0, 0, 0, 255, 0, 0};
  const std::string with_alpha = jpx_data(grey_alpha, 2, 2, true);
  ASSERT_FALSE(with_alpha.empty());
  // Neither ColorSpace nor BitsPerComponent is given, so both have to come from the codestream.
  const std::string entries = "/Width 2 /Height 2 /Filter /JPXDecode";
  const std::vector<EntryCase> cases = {
      {"SMaskInData 1", entries + " /SMaskInData 1", with_alpha, {{12, 25, kBlackRgb}, {37, 25, kBlueRgb}}},
      {"no SMaskInData: opaque", entries, with_alpha, {{12, 25, kBlackRgb}, {37, 25, kBlackRgb}}},
  };
  for (const EntryCase& c : cases) expect_case(c);

  // A 4 x 4 codestream in an image that says 2 x 2, drawn into the page's lower left quarter.
  const std::vector<std::uint8_t> black(16, 0);
  // Width and Height in the entries still say 2. The probe at 24, 26 lies just inside the
  // quarter's far corner and shows that the 4 x 4 grid fills it; those at 30, 40 and 40, 10 show
  // that it does not spill out at twice the size.
  EntryCase larger{"a larger codestream",
                   entries,
                   jpx_data(black, 4, 1, false),
                   {{10, 40, kBlackRgb}, {24, 26, kBlackRgb}, {40, 10, kBlueRgb}, {30, 40, kBlueRgb}}};
  ASSERT_FALSE(larger.data.empty());
  // Built by hand instead of through expect_case, because page_with stretches the image over the
  // whole page and would leave nowhere for an overflow to show.
  TestPage page;
  page.content = "0 0 1 rg 0 0 50 50 re f q 25 0 0 25 0 0 cm /Im0 Do Q";
  page.resources = "/XObject << /Im0 5 0 R >>";
  page.objects.push_back(stream_object("/Type /XObject /Subtype /Image " + larger.entries, larger.data));
  const Rendered ours = render_test_page(page);
  for (const Probe& p : larger.probes) EXPECT_EQ(rgb_at(ours, p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
}

// Counts are exact: an image that fails gives one warning, not several. The area limit is 16384 *
// 16384 = 268435456 pixels, and a width of 268435457 by 1 is the first above it. The size stated
// in the dictionary is what counts, since both cases carry a single byte of data.
TEST(RasterImageEntries, UndecodableImagesReachTheWarningSink) {
  struct WarningCase {
    const char* name;
    std::string entries;
    std::string data;
    std::size_t warnings;
  };
  const std::vector<WarningCase> cases = {
      {"decodable", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x40", 0},
      {"broken JPEG data", "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
       "not a JPEG", 1},
      {"exactly the largest area", "/Width 16384 /Height 16384 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x40", 0},
      {"one pixel more", "/Width 268435457 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x40", 1},
      {"a soft mask that cannot be decoded",
       "/Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
       "/SMask 6 0 R",
       "\x40", 1},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page;
    page.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
    page.resources = "/XObject << /Im0 5 0 R >>";
    page.objects.push_back(stream_object("/Type /XObject /Subtype /Image " + c.entries, c.data));
    // Added as object 6 in every case, but harmless unless the image names it as its SMask, which
    // the last case does.
    page.objects.push_back(stream_object("/Width 1 /Height 1 /BitsPerComponent 8 /Filter /DCTDecode", "broken"));
    auto warnings = std::make_shared<std::vector<std::string>>();
    auto settings = pdf_interpret::InterpreterSettings::make_default();
    // The sink keeps its own share of the vector, so it stays valid for as long as any copy of the
    // settings does.
    settings.warning_sink = std::make_shared<const pdf_interpret::WarningSink>(
        [warnings](std::string_view text) { warnings->emplace_back(text); });
    (void)render_document(build_pdf(page), {}, settings);
    EXPECT_EQ(warnings->size(), c.warnings);
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster::test

namespace quirelet::pdf_raster::test {
namespace {

// Cases without probes ask just for a page of the right width. Elsewhere the outcome is fixed: no
// value is at once at least 255 and at most 0, so reversed bounds hide nothing, and an array
// without numbers acts like an empty one and hides everything. A mask of zero width is ignored.
// The huge image has 3-bit samples, so it keeps its full height and its missing samples read as
// black.
TEST(RasterImageEntries, HostileValuesGiveAPageAndNoFault) {
  const std::string grey = "/Width 3 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent ";
  const std::string palette = "/ColorSpace [/Indexed /DeviceRGB 255 <FF0000>] /BitsPerComponent 8";
  const std::vector<EntryCase> cases = {
      {"a Decode pair overflowing its difference",
       grey + "8 /Decode [340000000000000000000000000000000000000 -340000000000000000000000000000000000000]",
       std::string(6, '\0'),
       {{8, 12, kBlackRgb}}},
      {"an infinite Decode pair on 15 bits",
       grey + "15 /Decode [0 1000000000000000000000000000000000000000]",
       std::string(12, '\x7f'),
       {}},
      {"a palette shorter than its highest index", "/Width 3 /Height 2 " + palette, "\xff\x01\x00", {}},
      {"a palette Decode far outside the palette",
       "/Width 3 /Height 2 " + palette + " /Decode [-1000000000000000000000000000000 1000000000000000000000000000000]",
       "\xff\x01\x00",
       {}},
      {"colour-key bounds reversed", grey + "8 /Mask [255 0]", std::string(6, '\0'), {{8, 12, kBlackRgb}}},
      {"a colour-key array of other objects", grey + "8 /Mask [/A (b) [0]]", std::string(6, '\0'), {{8, 12, kBlueRgb}}},
      {"a soft mask of zero width",
       grey + "8 /SMask 6 0 R",
       std::string(6, '\0'),
       {{8, 12, kBlackRgb}},
       false,
       "",
       "",
       {stream_object("/Width 0 /Height 1 /BitsPerComponent 8", "\xff")}},
      {"a short image over a taller soft mask with a Matte",
       grey + "8 /SMask 6 0 R",
       "\x10",
       {{8, 12, {16, 16, 16}}},
       false,
       "",
       "",
       {stream_object("/Width 3 /Height 2 /BitsPerComponent 8 /Matte [0.5]", std::string(6, '\xff'))}},
      {"a huge image of one row of data",
       "/Width 16384 /Height 16384 /ColorSpace /DeviceGray /BitsPerComponent 3",
       "\xff",
       {{25, 25, kBlackRgb}}},
  };
  for (const EntryCase& c : cases) expect_case(c);
}

}  // namespace
}  // namespace quirelet::pdf_raster::test

namespace quirelet::pdf_raster::test {
namespace {

// Lab samples are in L, a and b units through their Decode pairs; a Lab colour converts with
// its own rounding and gamut mapping, so each pixel is judged within a few levels of pdftoppm's.
TEST(RasterImageEntries, LabSamplesAreTakenInTheirOwnUnits) {
  // The default Decode maps a byte to 0 to 100 for L and to the Range for a and b. 0x80 gives an a
  // of -128 + 128 = 0, so ff 80 80 is L 100 and white, and 80 80 80 is L 50.2, a mid grey. The red
  // is 88 d0 c0: L 53.3, a 80, b 64.
  const std::string lab =
      "/Width 2 /Height 1 /ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] "
      "/BitsPerComponent 8";
  struct LabCase {
    const char* name;
    std::string entries;
    std::string data;
    Rgb left;
    Rgb right;
  };
  const std::vector<LabCase> cases = {
      {"default Decode", lab, "\xff\x80\x80\x80\x80\x80", kWhiteRgb, {119, 119, 119}},
      {"the default Decode given",
       lab + " /Decode [0 100 -128 127 -128 127]",
       "\xff\x80\x80\x80\x80\x80",
       kWhiteRgb,
       {119, 119, 119}},
      {"a red", lab, "\x88\xd0\xc0\x80\x80\x80", {255, 3, 13}, {119, 119, 119}},
  };
  for (const LabCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The probes are left empty because expect_case compares exactly; the loop below compares each
    // channel with a tolerance of 6 levels.
    const Rendered ours = render_document(page_with({c.name, c.entries, c.data, {}}));
    ASSERT_EQ(ours.width, static_cast<std::uint32_t>(kSide));
    // The two columns are each half the page wide, so x 12 and 37 fall near their middles, away
    // from the edge between them.
    for (const auto& [x, expected] : {std::pair{12, c.left}, std::pair{37, c.right}}) {
      const Rgb got = rgb_at(ours, x, 25);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 6) << "at " << x << ", channel " << k;
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
