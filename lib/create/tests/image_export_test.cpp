// Image objects exported as files: the refusals by filter, size, depth and colour space, the pixel
// conversions read back from the written PNG with libpng, and the page-wide collection.
#include "quirelet/create/image_export.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::create {
namespace {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosObject;
using cos::CosStream;
using Bytes = std::vector<std::uint8_t>;

CosObject name(std::string_view text) {
  return CosObject::new_name(text);
}

// A null space or depth leaves its key out altogether, which the missing colour space case and the
// stencil masks depend on. The sides are objects rather than integers so that a test can pass a
// real such as 2.0.
CosDictionary image_dict(CosObject width, CosObject height, CosObject space, CosObject bits = CosObject(8)) {
  CosDictionary dict;
  dict.set("Type", name("XObject"));
  dict.set("Subtype", name("Image"));
  dict.set("Width", std::move(width));
  dict.set("Height", std::move(height));
  if (!space.is_null()) dict.set("ColorSpace", std::move(space));
  if (!bits.is_null()) dict.set("BitsPerComponent", std::move(bits));
  return dict;
}

// The default value, with no size and no pixels, also stands for a failed export or an unreadable
// PNG, so a comparison with expected pixels then fails.
struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool alpha = false;
  Bytes pixels;  // RGB or RGBA as written
};

// Reads the PNG back as written: its own colour type decides RGB or RGBA.
Decoded decode_png(const Bytes& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return {};
  Decoded out;
  out.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Setting the format makes libpng convert to 8-bit RGB or RGBA, so the tests can compare the
  // same layout even if the file itself holds gray. It has to come before PNG_IMAGE_SIZE, which is
  // computed from the format.
  image.format = out.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which matches the size reserved above.
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) return {};
  return out;
}

// Failures are recorded with EXPECT because the function returns a value. After a refused export
// it hands back an empty Decoded instead of touching the missing result.
Decoded export_to_pixels(const cos::CosDocument& doc, const CosStream& stream) {
  const ImageExportResult result = export_image(doc, stream);
  EXPECT_TRUE(result) << result.error();
  if (!result) return {};
  EXPECT_EQ(result->extension, "png");
  return decode_png(result->data);
}

// The dictionary is full of entries that would trouble a decoded image: 200000 by 200000 pixels, 3
// bits, a bare Separation name and a soft mask reference to an object this test never adds. The
// export succeeds only if the filter is acted on before any of them.
TEST(ImageExport, JpegDataIsHandedOutUnchangedWhateverElseTheDictionarySays) {
  cos::CosDocument doc = cos::CosDocument::create();
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
  CosDictionary dict = image_dict(CosObject(200000), CosObject(200000), name("Separation"), CosObject(3));
  dict.set("Filter", name("DCTDecode"));
  dict.set("SMask", CosObject(cos::ObjectId{99, 0}));
  const ImageExportResult result = export_image(doc, CosStream::make(std::move(dict), jpeg));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->extension, "jpg");
  EXPECT_EQ(result->data, jpeg);
}

// Runs a table of dictionaries, each with the exact message its refusal must carry. Several cases
// would also fail a later check, so the table pins down the order of the checks as well as the
// wording.
TEST(ImageExport, RefusalsNameTheirReason) {
  cos::CosDocument doc = cos::CosDocument::create();
  const auto filters = [](std::vector<std::string_view> names) {
    CosArray array;
    for (auto n : names) array.push_back(CosObject::new_name(n));
    return CosObject(std::move(array));
  };
  // A stream without /N, used further down as the profile of an ICCBased space.
  const std::uint32_t gray_stream = doc.add_object(CosObject(CosStream::make({}, Bytes(4, 0))));
  struct Case {
    std::string label;
    CosDictionary dict;
    Bytes data;
    std::string message;
  };
  std::vector<Case> cases;
  const auto gray = [](std::int64_t w, std::int64_t h) {
    return image_dict(CosObject(w), CosObject(h), name("DeviceGray"));
  };
  {
    // DCTDecode on its own is handed out as a file, but here the JPEG bytes are still wrapped in
    // Flate data.
    CosDictionary d = gray(1, 1);
    d.set("Filter", filters({"FlateDecode", "DCTDecode"}));
    cases.push_back({"jpeg inside flate", d, {}, "JPEG images inside other filters can't be exported yet"});
  }
  {
    CosDictionary d = gray(1, 1);
    d.set("Filter", name("DCTDecode"));
    cases.push_back({"empty jpeg", d, {}, "the JPEG image has no data"});
  }
  {
    // The JPX filter comes second in the chain and must still be the one the message names.
    CosDictionary d = gray(1, 1);
    d.set("Filter", filters({"FlateDecode", "JPXDecode"}));
    cases.push_back({"jpx", d, {}, "JPEG 2000 images can't be exported yet"});
  }
  {
    CosDictionary d = gray(1, 1);
    d.set("Filter", name("JBIG2Decode"));
    cases.push_back({"jbig2", d, {}, "JBIG2 images can't be exported yet"});
  }
  {
    // CCF is the PDF short name for CCITTFaxDecode, so abbreviated filter names have to be
    // recognised too.
    CosDictionary d = gray(1, 1);
    d.set("Filter", name("CCF"));
    cases.push_back({"ccitt", d, {}, "CCITT fax images can't be exported yet"});
  }
  // This is 100,010,000 pixels, one column more than the 10000 by 10000 image that
  // SizeLimitAndDepthRules lets past the size check.
  cases.push_back({"too large", gray(10001, 10000), {}, "10001 \u00d7 10000 is too large to export"});
  // The product of these sides doesn't fit in 64 bits, so a size check that simply multiplied them
  // could overflow and miss the limit.
  cases.push_back({"huge sides",
                   gray(INT64_MAX, INT64_MAX),
                   {},
                   std::to_string(INT64_MAX) + " \u00d7 " + std::to_string(INT64_MAX) + " is too large to export"});
  cases.push_back({"3 bits",
                   image_dict(CosObject(1), CosObject(1), name("DeviceGray"), CosObject(3)),
                   {1},
                   "3 bits per component isn't supported"});
  cases.push_back(
      {"no space", image_dict(CosObject(1), CosObject(1), CosObject()), {1}, "the image has no colour space"});
  // The message takes its name from the first element of the array; the next case covers a space
  // given as a bare name.
  cases.push_back({"separation",
                   image_dict(CosObject(1), CosObject(1), CosObject(CosArray{name("Separation"), name("All")})),
                   {1},
                   "Separation images can't be exported yet"});
  cases.push_back(
      {"lab name", image_dict(CosObject(1), CosObject(1), name("Lab")), {1}, "Lab images can't be exported yet"});
  cases.push_back(
      {"number space", image_dict(CosObject(1), CosObject(1), CosObject(3)), {1}, "a damaged colour space"});
  cases.push_back(
      {"empty array", image_dict(CosObject(1), CosObject(1), CosObject(CosArray{})), {1}, "a damaged colour space"});
  cases.push_back({"icc without stream",
                   image_dict(CosObject(1), CosObject(1), CosObject(CosArray{name("ICCBased")})),
                   {1},
                   "a damaged ICC colour space"});
  // The reference leads to a real stream, so this gets past the previous case's refusal and fails
  // on the component count.
  cases.push_back({"icc without N",
                   image_dict(CosObject(1), CosObject(1),
                              CosObject(CosArray{name("ICCBased"), CosObject(cos::ObjectId{gray_stream, 0})})),
                   {1},
                   "an ICC colour space with an unusual number of components"});
  // An Indexed array holds the family, the base, the highest index and the table; here the fourth
  // element is left out.
  cases.push_back(
      {"indexed without table",
       image_dict(CosObject(1), CosObject(1), CosObject(CosArray{name("Indexed"), name("DeviceRGB"), CosObject(1)})),
       {1},
       "an indexed colour space without a lookup table"});
  // Base and table are both absent, and the message is the one for a missing colour space, so the
  // base is reported first.
  cases.push_back({"indexed alone",
                   image_dict(CosObject(1), CosObject(1), CosObject(CosArray{name("Indexed")})),
                   {1},
                   "the image has no colour space"});
  cases.push_back(
      {"nested indexed",
       image_dict(CosObject(1), CosObject(1),
                  CosObject(CosArray{
                      name("I"), CosObject(CosArray{name("I"), name("G"), CosObject(0), CosObject::new_string("a")}),
                      CosObject(0), CosObject::new_string("abc")})),
       {1},
       "nested indexed colour spaces aren't valid"});
  // 2 by 2 pixels of 8-bit RGB need 12 bytes, and 11 are given.
  cases.push_back({"short data", image_dict(CosObject(2), CosObject(2), name("DeviceRGB")), Bytes(11, 0),
                   "the image data is shorter than its size says"});
  // There is no data either, but the message must be about the missing pixels.
  cases.push_back({"zero width", gray(0, 5), {}, "the image has no pixels"});
  for (Case& c : cases) {
    const ImageExportResult result = export_image(doc, CosStream::make(std::move(c.dict), c.data));
    // ASSERT ends the test before error() is read from an export that unexpectedly succeeded; the
    // label tells which case it was.
    ASSERT_FALSE(result) << c.label;
    EXPECT_EQ(result.error(), c.message) << c.label;
  }
}

TEST(ImageExport, SizeLimitAndDepthRules) {
  cos::CosDocument doc = cos::CosDocument::create();
  // 10000 × 10000 passes the size check and fails only on its missing data.
  const auto big = export_image(doc, CosStream::make(image_dict(CosObject(10000), CosObject(10000), name("G")), {}));
  ASSERT_FALSE(big);
  // The message shows which check refused the image: the size limit would have given the "too
  // large to export" text.
  EXPECT_EQ(big.error(), "the image data is shorter than its size says");
  // A fractional depth counts as 8; a whole real counts as itself.
  const Decoded fractional =
      export_to_pixels(doc, CosStream::make(image_dict(CosObject(1), CosObject(1), name("G"), CosObject(2.5)), {77}));
  // The sample value tells the depths apart: read as 2 bits, 77 (0b01001101) would start with 01
  // and come out as 85.
  EXPECT_EQ(fractional.pixels, (Bytes{77, 77, 77}));
  const Decoded whole = export_to_pixels(
      doc, CosStream::make(image_dict(CosObject(2.0), CosObject(1), name("G"), CosObject(4.0)), {0xF0}));
  EXPECT_EQ(whole.width, 2u);
  // At 4 bits, the byte 0xF0 holds the samples 15 and 0, which scale to 255 and 0.
  EXPECT_EQ(whole.pixels, (Bytes{255, 255, 255, 0, 0, 0}));
}

TEST(ImageExport, BitDepthsAndColourSpacesBecomeRgb) {
  cos::CosDocument doc = cos::CosDocument::create();
  // Eight bytes make two CMYK entries, white (0, 0, 0, 0) and black (255, 255, 255, 0). The case
  // that uses this table declares a highest index of 2, so its third entry is missing.
  const std::uint32_t lookup = doc.add_object(CosObject(CosStream::make({}, {0, 0, 0, 0, 255, 255, 255, 0})));
  // The profile stream is empty apart from N = 3, so the component count alone has to be enough to
  // treat the samples as RGB.
  const std::uint32_t icc = [&] {
    CosDictionary d;
    d.set("N", CosObject(3));
    return doc.add_object(CosObject(CosStream::make(std::move(d), {})));
  }();
  struct Case {
    std::string label;
    CosDictionary dict;
    Bytes data;
    Bytes rgb;
  };
  // Low depths are stretched to the full range: 2-bit samples step by 85, so 0, 1, 2, 3 become 0,
  // 85, 170, 255. For CMYK, (255, 0, 0, 0) gives (0, 255, 255), and full black gives (0, 0, 0). A
  // palette index without an entry reads as zeros, which is white in CMYK but black in RGB.
  const std::vector<Case> cases = {
      // Rows padded to whole bytes: 3 one-bit samples per row use the top bits of one byte.
      {"1-bit gray",
       image_dict(CosObject(3), CosObject(2), name("DeviceGray"), CosObject(1)),
       {0b1010'0000, 0b0110'0000},
       {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255}},
      {"2-bit gray",
       image_dict(CosObject(4), CosObject(1), name("CalGray"), CosObject(2)),
       {0b00'01'10'11},
       {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}},
      {"16-bit rgb takes high bytes",
       image_dict(CosObject(1), CosObject(1), name("RGB"), CosObject(16)),
       {1, 2, 3, 4, 5, 6},
       {1, 3, 5}},
      {"cmyk",
       image_dict(CosObject(2), CosObject(1), name("DeviceCMYK")),
       {255, 0, 0, 0, 0, 0, 0, 255},
       {0, 255, 255, 0, 0, 0}},
      {"icc rgb",
       image_dict(CosObject(1), CosObject(1), CosObject(CosArray{name("ICCBased"), CosObject(cos::ObjectId{icc, 0})})),
       {9, 8, 7},
       {9, 8, 7}},
      {"calrgb array",
       image_dict(CosObject(1), CosObject(1), CosObject(CosArray{name("CalRGB"), CosObject(CosDictionary{})})),
       {4, 5, 6},
       {4, 5, 6}},
      {"indexed cmyk from a stream, short table is white",
       image_dict(
           CosObject(3), CosObject(1),
           CosObject(CosArray{name("Indexed"), name("DeviceCMYK"), CosObject(2), CosObject(cos::ObjectId{lookup, 0})})),
       {0, 1, 2},
       {255, 255, 255, 0, 0, 0, 255, 255, 255}},
      {"indexed rgb from a string, short table is black",
       image_dict(CosObject(2), CosObject(1),
                  CosObject(CosArray{name("Indexed"), name("DeviceRGB"), CosObject(0),
                                     CosObject::new_string("\x10\x20\x30")})),
       {0, 1},
       {0x10, 0x20, 0x30, 0, 0, 0}},
  };
  // The checks in the loop are EXPECTs, so one wrong conversion doesn't hide the results of the
  // cases after it.
  for (const Case& c : cases) {
    const Decoded decoded = export_to_pixels(doc, CosStream::make(c.dict, c.data));
    EXPECT_FALSE(decoded.alpha) << c.label;
    EXPECT_EQ(decoded.pixels, c.rgb) << c.label;
  }
}

TEST(ImageExport, DecodeArraysAndStencilMasks) {
  cos::CosDocument doc = cos::CosDocument::create();
  const auto with_decode = [](CosDictionary dict, std::optional<CosArray> decode) {
    if (decode) dict.set("Decode", CosObject(std::move(*decode)));
    return dict;
  };
  // Neither a colour space nor a depth is set: a stencil mask must be exported without them, one
  // bit for each pixel.
  const auto stencil = [] {
    CosDictionary d = image_dict(CosObject(2), CosObject(1), CosObject(), CosObject());
    d.set("ImageMask", CosObject(true));
    return d;
  };
  const CosArray one_zero = {CosObject(1), CosObject(0)};
  // One bound is an integer and the other a real, so both kinds of number must be accepted in a
  // Decode array.
  const CosArray zero_one = {CosObject(0), CosObject(1.0)};
  // Samples 0 (paint) then 1: white then black; the opposite samples with Decode 1 0 read the same.
  EXPECT_EQ(export_to_pixels(doc, CosStream::make(stencil(), {0b0100'0000})).pixels, (Bytes{255, 255, 255, 0, 0, 0}));
  EXPECT_EQ(export_to_pixels(doc, CosStream::make(with_decode(stencil(), one_zero), {0b1000'0000})).pixels,
            (Bytes{255, 255, 255, 0, 0, 0}));
  const CosDictionary gray = image_dict(CosObject(2), CosObject(1), name("DeviceGray"));
  // Decode 1 0 turns a sample s into 255 - s: 0 becomes 255 and 200 becomes 55.
  EXPECT_EQ(export_to_pixels(doc, CosStream::make(with_decode(gray, one_zero), {0, 200})).pixels,
            (Bytes{255, 255, 255, 55, 55, 55}));
  // Decode 0 1 is the normal direction, so the samples come through as stored.
  EXPECT_EQ(export_to_pixels(doc, CosStream::make(with_decode(gray, zero_one), {0, 200})).pixels,
            (Bytes{0, 0, 0, 200, 200, 200}));
  // An array without a first pair of numbers is not a Decode array.
  EXPECT_EQ(export_to_pixels(doc, CosStream::make(with_decode(gray, CosArray{CosObject(1)}), {0, 200})).pixels,
            (Bytes{0, 0, 0, 200, 200, 200}));
  // The second element is a name, so the pair is incomplete and the leading 1 must not trigger an
  // inversion.
  EXPECT_EQ(
      export_to_pixels(doc, CosStream::make(with_decode(gray, CosArray{CosObject(1), name("X")}), {0, 200})).pixels,
      (Bytes{0, 0, 0, 200, 200, 200}));
  // Inversion does not touch palette indices.
  const CosDictionary indexed =
      image_dict(CosObject(1), CosObject(1),
                 CosObject(CosArray{name("I"), name("G"), CosObject(0), CosObject::new_string("\x21")}));
  // An inverted index would miss the table's single entry, whereas index 0 reads the gray value
  // 0x21.
  EXPECT_EQ(
      export_to_pixels(doc, CosStream::make(with_decode(indexed, CosArray{CosObject(1), CosObject(0)}), {0})).pixels,
      (Bytes{0x21, 0x21, 0x21}));
}

TEST(ImageExport, SoftMasksBecomeAlphaOnlyWhenTheyFit) {
  cos::CosDocument doc = cos::CosDocument::create();
  // Builds a one-row gray mask and returns its object number; width, filter, depth and data vary,
  // so a case can spoil one of them at a time.
  const auto mask = [&](std::int64_t width, std::optional<std::string_view> filter, std::int64_t bits, Bytes data) {
    CosDictionary d = image_dict(CosObject(width), CosObject(1), name("DeviceGray"), CosObject(bits));
    if (filter) d.set("Filter", name(*filter));
    return doc.add_object(CosObject(CosStream::make(std::move(d), std::move(data))));
  };
  // The image under the mask is fixed at two RGB pixels in one row, so a mask fits when it is 2 by
  // 1.
  const auto image = [](std::uint32_t smask) {
    CosDictionary d = image_dict(CosObject(2), CosObject(1), name("DeviceRGB"));
    d.set("SMask", CosObject(cos::ObjectId{smask, 0}));
    return CosStream::make(std::move(d), {1, 2, 3, 4, 5, 6});
  };
  const Decoded fitting = export_to_pixels(doc, image(mask(2, std::nullopt, 8, {10, 250})));
  EXPECT_TRUE(fitting.alpha);
  // Each mask sample follows its pixel's three colours: 10 after 1, 2, 3 and 250 after 4, 5, 6.
  EXPECT_EQ(fitting.pixels, (Bytes{1, 2, 3, 10, 4, 5, 6, 250}));
  const Decoded four_bit = export_to_pixels(doc, image(mask(2, std::nullopt, 4, {0x0F})));
  // The byte 0x0F holds two 4-bit samples, 0 and 15, which become alpha 0 and 255.
  EXPECT_EQ(four_bit.pixels, (Bytes{1, 2, 3, 0, 4, 5, 6, 255}));
  // The four masks fail in different ways: 3 samples wide instead of 2, DCT compressed, one byte
  // short, and 5 bits deep. An unusable mask must not stop the export; the image comes out opaque
  // with its colours unchanged.
  for (const std::uint32_t unfit : {mask(3, std::nullopt, 8, {1, 2, 3}), mask(2, "DCTDecode", 8, {1, 2}),
                                    mask(2, std::nullopt, 8, {1}), mask(2, std::nullopt, 5, {1, 2})}) {
    const Decoded decoded = export_to_pixels(doc, image(unfit));
    EXPECT_FALSE(decoded.alpha);
    EXPECT_EQ(decoded.pixels, (Bytes{1, 2, 3, 4, 5, 6}));
  }
}

TEST(ImageExport, ExtractRefusesWhatIsNotAnImage) {
  cos::CosDocument doc = cos::CosDocument::create();
  CosDictionary form;
  form.set("Subtype", name("Form"));
  const std::uint32_t form_id = doc.add_object(CosObject(CosStream::make(std::move(form), {})));
  CosDictionary as_dict = image_dict(CosObject(1), CosObject(1), name("G"));
  const std::uint32_t dict_id = doc.add_object(CosObject(std::move(as_dict)));
  const std::uint32_t image_id =
      doc.add_object(CosObject(CosStream::make(image_dict(CosObject(1), CosObject(1), name("G")), {9})));
  // These are a stream of the wrong subtype, an image dictionary that isn't a stream, and a number
  // this test never gave out. The three share one message.
  for (const std::uint32_t number : {form_id, dict_id, 500u}) {
    const auto result = extract_image_object(doc, {number, 0});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "not an image");
  }
  // A real image in the same document is extracted, which shows that the refusals above came from
  // the objects themselves.
  const auto image = extract_image_object(doc, {image_id, 0});
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(decode_png(image->data).pixels, (Bytes{9, 9, 9}));
}

// A document whose pages each carry the given /XObject resources.
struct PageDocument {
  cos::CosDocument doc = cos::CosDocument::create();

  // Every sample is 128 at the default 8 bits, so one byte per pixel is exactly enough data. The
  // clamp keeps a negative product from becoming a huge size.
  std::uint32_t gray_image(std::int64_t width, std::int64_t height) {
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(width * height, 0));
    return doc.add_object(
        CosObject(CosStream::make(image_dict(CosObject(width), CosObject(height), name("G")), Bytes(size, 128))));
  }
  // The content stream stays empty: images inside a form have to be found through its /Resources,
  // not through drawing operators.
  std::uint32_t form(CosDictionary xobjects) {
    CosDictionary resources;
    resources.set("XObject", CosObject(std::move(xobjects)));
    CosDictionary d;
    d.set("Subtype", name("Form"));
    d.set("Resources", CosObject(std::move(resources)));
    return doc.add_object(CosObject(CosStream::make(std::move(d), {})));
  }
  // Builds the whole page tree in one go. A second call would write a new Kids array over the
  // first and drop the earlier pages, so pass all pages together.
  void add_pages(std::vector<CosDictionary> xobjects) {
    CosArray kids;
    for (CosDictionary& x : xobjects) {
      CosDictionary resources;
      resources.set("XObject", CosObject(std::move(x)));
      CosDictionary page;
      page.set("Type", name("Page"));
      page.set("Parent", CosObject(cos::ObjectId{1, 0}));
      page.set("Resources", CosObject(std::move(resources)));
      kids.push_back(CosObject(cos::ObjectId{doc.add_object(CosObject(std::move(page))), 0}));
    }
    CosDictionary pages;
    pages.set("Type", name("Pages"));
    // The count has to be taken before the next line moves `kids` away.
    pages.set("Count", CosObject(static_cast<std::int64_t>(kids.size())));
    pages.set("Kids", CosObject(std::move(kids)));
    // The pages name object 1 as their parent, so the node must go there, and the catalog has to
    // point to that object as its page tree.
    doc.replace_object(1, CosObject(std::move(pages)));
  }
};

// Builds an /XObject dictionary from names and object numbers. The order of the entries matters to
// the tests that compare the order of the exported images.
CosDictionary refs(std::vector<std::pair<std::string, std::uint32_t>> entries) {
  CosDictionary d;
  for (auto& [key, number] : entries) d.set(key, CosObject(cos::ObjectId{number, 0}));
  return d;
}

// Reduces the result to pairs of page index and object number, in the order the images were
// returned, so one comparison covers content and order.
std::vector<std::pair<std::uint32_t, std::uint32_t>> found(const PageImages& result) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const PageImage& image : result.images) out.emplace_back(image.page_index, image.object.number);
  return out;
}

TEST(PageImageExport, EachImageOnceUnderTheFirstPageThatUsesIt) {
  PageDocument d;
  const std::uint32_t shared = d.gray_image(2, 2);
  const std::uint32_t second = d.gray_image(3, 1);
  const std::uint32_t in_form = d.gray_image(1, 1);
  const std::uint32_t form = d.form(refs({{"Deep", in_form}, {"Again", shared}}));
  // The same image appears under two names and again inside the form, and the form itself is
  // listed twice, yet each image may be exported just once.
  CosDictionary page1 = refs({{"A", shared}, {"B", shared}, {"F", form}, {"G", form}, {"C", second}});
  // This entry is an image dictionary placed directly in the resources instead of a reference to a
  // stream. It is neither exported nor reported as skipped.
  page1.set("Direct", CosObject(image_dict(CosObject(1), CosObject(1), name("G"))));
  d.add_pages({page1, refs({}), refs({{"X", shared}, {"Y", second}})});
  using Found = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // Page 0 is asked for twice, and index 3 lies past the document's three pages; neither may add
  // images or cause a failure.
  const std::vector<std::uint64_t> pages = {0, 0, 2, 3};
  const PageImages all = export_page_images(d.doc, pages, 0);
  // The form's image comes before `second` because entries are followed in the order they were
  // added (A, B, F, G, C); sorted names would put C ahead of F. Page 2 adds nothing, since both
  // its images were already found on page 0.
  EXPECT_EQ(found(all), (Found{{0, shared}, {0, in_form}, {0, second}}));
  EXPECT_TRUE(all.skipped.empty());
  // The lines below index into the vector, so a wrong count has to end the test here.
  ASSERT_EQ(all.images.size(), 3u);
  EXPECT_EQ(all.images[0].extension, "png");
  EXPECT_EQ(all.images[0].width, 2u);
  EXPECT_EQ(all.images[2].height, 1u);
  const std::vector<std::uint64_t> third = {2};
  // With page 2 requested alone, both images are listed under it. The first page is thus counted
  // among those requested, and page_index stays the index in the document, not the position in the
  // request.
  EXPECT_EQ(found(export_page_images(d.doc, third, 0)), (Found{{2, shared}, {2, second}}));
}

TEST(PageImageExport, MinimumSideAndRefusedImages) {
  PageDocument d;
  const std::uint32_t wide = d.gray_image(100, 50);
  const std::uint32_t square = d.gray_image(100, 100);
  CosDictionary jpx_dict = image_dict(CosObject(200), CosObject(200), name("DeviceRGB"));
  jpx_dict.set("Filter", name("JPXDecode"));
  const std::uint32_t jpx = d.doc.add_object(CosObject(CosStream::make(std::move(jpx_dict), {})));
  d.add_pages({refs({{"W", wide}, {"S", square}, {"J", jpx}})});
  const std::vector<std::uint64_t> pages = {0};
  // The minimum applies to the shorter side and includes the limit itself: 100 by 100 is kept,
  // while 100 by 50 falls out.
  const PageImages result = export_page_images(d.doc, pages, 100);
  using Found = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(found(result), (Found{{0, square}}));
  // `skipped` holds the JPEG 2000 image, which is large enough but refused by the export. The
  // image below the minimum side is left out without an entry.
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].object.number, jpx);
  EXPECT_EQ(result.skipped[0].page_index, 0u);
  EXPECT_EQ(result.skipped[0].reason, "JPEG 2000 images can't be exported yet");
}

TEST(PageImageExport, FormsAreSearchedTwelveLevelsDeepAndCyclesEnd) {
  PageDocument d;
  // A form that lists itself: its number is the next one to be given out.
  const std::uint32_t self_number = d.doc.next_number();
  const std::uint32_t looping = d.form(refs({{"Me", self_number}}));
  ASSERT_EQ(looping, self_number);
  // 14 nested forms, each holding one image: level k's image is reached at depth k.
  std::vector<std::uint32_t> images;
  // The heights run from 1 to 14, so the images differ in size as well as in object number.
  for (int level = 0; level < 14; ++level) images.push_back(d.gray_image(1, level + 1));
  // The chain is built from the inside out: the innermost form holds images[13], and the loop
  // wraps it in forms for levels 12 down to 1. The outermost form, listed on the page, therefore
  // holds images[1].
  std::uint32_t inner = d.form(refs({{"I", images[13]}}));
  for (int level = 12; level >= 1; --level)
    inner = d.form(refs({{"I", images[static_cast<std::size_t>(level)]}, {"F", inner}}));
  d.add_pages({refs({{"I", images[0]}, {"F", inner}, {"L", looping}})});
  const std::vector<std::uint64_t> pages = {0};
  const PageImages result = export_page_images(d.doc, pages, 0);
  std::vector<std::uint32_t> numbers;
  for (const PageImage& image : result.images) numbers.push_back(image.object.number);
  // Images 0 to 12 are expected: the page's own image and those of twelve nested forms. images[13]
  // lies one level too deep and is left out, and the form that lists itself adds nothing.
  EXPECT_EQ(numbers, std::vector<std::uint32_t>(images.begin(), images.begin() + 13));
}

}  // namespace
}  // namespace quirelet::create
