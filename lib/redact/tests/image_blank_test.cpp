// Blanking image samples under areas, one image at a time: which pixels count as covered, the
// blank value of each kind of image, how the new stream is written, and every image that is
// refused.
#include "quirelet/redact/image_blank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "quirelet/filters/filters.hpp"
#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

using content::Matrix;
using content::Rect;
using Kind = ImageBlankResult::Kind;
using Bytes = std::vector<std::uint8_t>;

// Object 1 is the image, object 2 an RGB profile stream for ICCBased spaces.
cos::CosDocument image_document(const std::string& entries, const Bytes& data) {
  // The image must be added first to become object 1, which is where blank() looks for it. The
  // profile's data is a placeholder word, so the number of components can come only from its /N
  // entry. The page tree is empty, as the image is handed to the code directly.
  testing::PdfBuilder pdf;
  pdf.add_stream(entries, std::string(data.begin(), data.end()));
  pdf.add_stream("/N 3", "profile");
  pdf.add("<< /Type /Catalog /Pages 4 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  return test::load(pdf.build("/Root 3 0 R"));
}

// Works on the image straight from its dictionary and data. Where it is drawn comes from the
// matrix alone, so no page or content stream is needed.
ImageBlankResult blank(const cos::CosDocument& document, const Matrix& matrix, const std::vector<Rect>& areas) {
  const cos::ObjectRef image = document.get_object(1);
  EXPECT_NE(image->as_stream(), nullptr);
  return redact_image_pixels(document, *image->as_stream(), matrix, areas);
}

// Writes the high half of each byte first, so 0x1F becomes "1F", and ends with the ">" that marks
// the end of ASCIIHex data.
std::string hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out + ">";
}

struct Case {
  const char* name;
  std::string entries;  // the image dictionary without /Length
  Bytes data;
  // Image rows run from the top while page y runs up. In an image of W by H, column c and row r
  // have their centre at ((c + 0.5) / W, 1 - (r + 0.5) / H) of the unit square, before this matrix
  // is applied.
  Matrix matrix;  // unit square to page
  // In page coordinates, as left, bottom, right, top. A pixel is covered when its centre lies in
  // one of them, edges included.
  std::vector<Rect> areas;
  // Unchanged means that the image could be blanked but no pixel was covered. CannotBlank means
  // that it is of a kind or shape the code refuses, and it is returned for the JPEG case even when
  // there is no area.
  Kind kind;
  Bytes blanked;  // the new image's decoded data when Blanked
};

// The table runs from images that are blanked, through those that no area touches, to those that
// are refused. The last group matters most to a caller, since such an image still shows everything
// it did before.
TEST(ImageBlankTest, CoveredPixelsAreOverwrittenAndTheRestKept) {
  // Ends with a space so that a case can append its size and filter entries directly.
  const std::string gray8 = "/Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 ";
  // Two pixels of three components at two bytes each, so one pixel is six bytes. The area covers
  // the lower row, which is the second half of the data.
  const Bytes rgb16 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // One row of two samples behind a PNG predictor byte, deflated, then hex-encoded.
  const std::string predicted_text = hex(filters::filters_flate_encode(Bytes{0, 7, 9}));
  // Decoding must undo the hex first and the deflate second, and the parameters go with the second
  // filter. The leading 0 is a row's predictor byte for "no prediction", so the samples are 7 and
  // 9, and blanking the first gives 0 and 9.
  const Bytes predicted(predicted_text.begin(), predicted_text.end());
  // The 1-bit case covers pixel 9, centre 9.5. That is the second bit of the second byte, so 0xFF
  // becomes 0xBF. The rotated matrix sends column centres to y = 605, 615, 625 and 635, so a strip
  // from 600 to 620 takes columns 0 and 1 of both rows. A stencil is blanked to the value that
  // paints nothing: 1 by default, 0 with Decode [1 0]. Among the refusals, 67108865 is one more
  // than 2^26, and 2^32 times 2^32 would wrap to 0 in 64 bits.
  const Case cases[] = {
      {"gray, left half",
       gray8 + "/Width 4 /Height 2",
       {10, 20, 30, 40, 50, 60, 70, 80},
       {4, 0, 0, 2, 0, 0},
       {{0, 0, 2, 2}},
       Kind::Blanked,
       {0, 0, 30, 40, 0, 0, 70, 80}},
      {"rgb, first pixel",
       "/Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8 /Width 2 /Height 1",
       {1, 2, 3, 4, 5, 6},
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::Blanked,
       {0, 0, 0, 4, 5, 6}},
      {"cmyk, second pixel",
       "/Subtype /Image /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Width 2 /Height 1",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {2, 0, 0, 1, 0, 0},
       {{1, 0, 2, 1}},
       Kind::Blanked,
       {1, 2, 3, 4, 0, 0, 0, 0}},
      {"indexed, top row to entry 0",
       "/Subtype /Image /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 8 /Width 2 /Height 2",
       {1, 1, 1, 1},
       {2, 0, 0, 2, 0, 0},
       {{0, 1, 2, 2}},
       Kind::Blanked,
       {0, 0, 1, 1}},
      {"icc profile by reference",
       "/Subtype /Image /ColorSpace [/ICCBased 2 0 R] /BitsPerComponent 8 /Width 2 /Height 1",
       {1, 2, 3, 4, 5, 6},
       {2, 0, 0, 1, 0, 0},
       {{1, 0, 2, 1}},
       Kind::Blanked,
       {1, 2, 3, 0, 0, 0}},
      {"rgb 16 bits clears six bytes",
       "/Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 16 /Width 1 /Height 2",
       rgb16,
       {1, 0, 0, 2, 0, 0},
       {{0, 0, 1, 1}},
       Kind::Blanked,
       {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}},
      {"1 bit, pixel 9 of 10",
       "/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 1 /Width 10 /Height 1",
       {0xFF, 0xFF},
       {10, 0, 0, 1, 0, 0},
       {{9.2, 0, 10, 1}},
       Kind::Blanked,
       {0xFF, 0xBF}},
      {"stencil mask set to unpainted",
       "/Subtype /Image /ImageMask true /Width 8 /Height 1",
       {0x00},
       {8, 0, 0, 1, 0, 0},
       {{0, 0, 4, 1}},
       Kind::Blanked,
       {0xF0}},
      {"stencil mask with Decode [1 0]",
       "/Subtype /Image /ImageMask true /Decode [1.0 0] /Width 8 /Height 1",
       {0xFF},
       {8, 0, 0, 1, 0, 0},
       {{0, 0, 4, 1}},
       Kind::Blanked,
       {0x0F}},
      {"stencil mask ignores its bits per component",
       "/Subtype /Image /ImageMask true /BitsPerComponent 8 /Decode [/x] /Width 8 /Height 1",
       {0x00},
       {8, 0, 0, 1, 0, 0},
       {{4, 0, 8, 1}},
       Kind::Blanked,
       {0x0F}},
      {"a centre on the edge is covered",
       gray8 + "/Width 2 /Height 1",
       {7, 8},
       {2, 0, 0, 1, 0, 0},
       {{0.5, 0, 1.2, 0.5}},
       Kind::Blanked,
       {0, 8}},
      {"hex and flate with a predictor",
       gray8 + "/Width 2 /Height 1 /Filter [/AHx /Fl] "
               "/DecodeParms [null << /Predictor 12 /Columns 2 >>]",
       predicted,
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::Blanked,
       {0, 9}},
      {"longer data is cut to size",
       gray8 + "/Width 2 /Height 1",
       {5, 6, 7},
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 2, 1}},
       Kind::Blanked,
       {0, 0}},
      {"rotated: a strip blanks the same columns of every row",
       gray8 + "/Width 4 /Height 2",
       {1, 2, 3, 4, 5, 6, 7, 8},
       {0, 40, -20, 0, 200, 600},
       {{0, 600, 1000, 620}},
       Kind::Blanked,
       {0, 0, 3, 4, 0, 0, 7, 8}},
      {"no area", gray8 + "/Width 2 /Height 1", {5, 6}, {2, 0, 0, 1, 0, 0}, {}, Kind::Unchanged, {}},
      {"areas between the centres",
       gray8 + "/Width 2 /Height 1",
       {5, 6},
       {2, 0, 0, 1, 0, 0},
       {{0.6, 0, 1.4, 1}, {0, 0.6, 2, 1}},
       Kind::Unchanged,
       {}},
      {"a NaN in the matrix covers nothing",
       gray8 + "/Width 2 /Height 1",
       {5, 6},
       {std::nan(""), 0, 0, 1, 0, 0},
       {{0, 0, 2, 1}},
       Kind::Unchanged,
       {}},
      {"jpeg",
       gray8 + "/Width 2 /Height 1 /Filter /DCTDecode",
       {5, 6},
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"jpeg with no area",
       gray8 + "/Width 2 /Height 1 /Filter /DCTDecode",
       {5, 6},
       {2, 0, 0, 1, 0, 0},
       {},
       Kind::CannotBlank,
       {}},
      {"jpeg 2000 in a filter list",
       gray8 + "/Width 2 /Height 1 /Filter [/FlateDecode /JPXDecode]",
       {5, 6},
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"fax",
       gray8 + "/Width 2 /Height 1 /Filter /CCITTFaxDecode",
       {5, 6},
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"filter that is not a name",
       gray8 + "/Width 2 /Height 1 /Filter (Fl)",
       {5, 6},
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"DeviceN",
       "/Subtype /Image /ColorSpace [/DeviceN [/a /b] /DeviceGray 0 0 R] /BitsPerComponent 8 /Width 1 "
       "/Height 1",
       {5, 6},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"ICCBased as a bare name",
       "/Subtype /Image /ColorSpace /ICCBased /BitsPerComponent 8 /Width 1 /Height 1",
       {5},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"no colour space",
       "/Subtype /Image /BitsPerComponent 8 /Width 1 /Height 1",
       {5},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"3 bits",
       "/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 3 /Width 1 /Height 1",
       {5},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"32 bits",
       "/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 32 /Width 1 /Height 1",
       {5, 5, 5, 5},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"width 0", gray8 + "/Width 0 /Height 1", {5}, {1, 0, 0, 1, 0, 0}, {{0, 0, 1, 1}}, Kind::CannotBlank, {}},
      {"width 10.5",
       gray8 + "/Width 10.5 /Height 1",
       Bytes(11, 5),
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"width by reference",
       gray8 + "/Width 2 0 R /Height 1",
       {5},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"more than 2^26 pixels",
       gray8 + "/Width 67108865 /Height 1",
       {5},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"a product that overflows",
       gray8 + "/Width 4294967296 /Height 4294967296",
       {5},
       {1, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
      {"one byte short",
       gray8 + "/Width 2 /Height 2",
       {1, 2, 3},
       {2, 0, 0, 2, 0, 0},
       {{0, 0, 2, 2}},
       Kind::CannotBlank,
       {}},
      {"data that does not decode",
       gray8 + "/Width 2 /Height 1 /Filter /FlateDecode",
       {5, 6},
       {2, 0, 0, 1, 0, 0},
       {{0, 0, 1, 1}},
       Kind::CannotBlank,
       {}},
  };
  for (const Case& c : cases) {
    const cos::CosDocument document = image_document(c.entries, c.data);
    const ImageBlankResult result = blank(document, c.matrix, c.areas);
    ASSERT_EQ(result.kind, c.kind) << c.name;
    // The other two kinds have no new image to look at.
    if (c.kind != Kind::Blanked) continue;
    const auto decoded = result.image.decode(1 << 20);
    ASSERT_TRUE(decoded.has_value()) << c.name;
    EXPECT_EQ(*decoded, c.blanked) << c.name;
    // The new stream is deflated whatever filters the original had.
    EXPECT_EQ(result.image.dict.get_name("Filter"), "FlateDecode") << c.name;
    // Old parameters would describe a predictor that the new data does not use, and a reader would
    // decode it wrongly.
    EXPECT_FALSE(result.image.dict.contains("DecodeParms")) << c.name;
    const cos::ObjectRef original = document.get_object(1);
    // All entries apart from the three about encoding must carry over with equal values, so that
    // size, colour space and Decode still describe the samples.
    for (const auto& entry : original->as_stream()->dict.entries()) {
      if (entry.key == "Length" || entry.key == "Filter" || entry.key == "DecodeParms") continue;
      const cos::CosObject* kept = result.image.dict.get(entry.key);
      EXPECT_TRUE(kept != nullptr && *kept == entry.value) << c.name << ": " << entry.key;
    }
  }
}

// 8192 by 8192 is exactly 2^26 pixels, the limit that the refused width of 67108865 goes past by
// one. At one bit a pixel the data is 8 MiB.
TEST(ImageBlankTest, TheLargestImageIsAcceptedAndTheOriginalNeverChanges) {
  cos::CosDictionary dict;
  dict.set("Subtype", cos::CosObject::new_name("Image"));
  dict.set("ImageMask", cos::CosObject(true));
  dict.set("Width", cos::CosObject(8192));
  dict.set("Height", cos::CosObject(8192));
  // Zero bits paint in a stencil mask without Decode, so the mask starts fully painted and any
  // blanked pixel shows up as a 1.
  const cos::CosStream mask = cos::CosStream::make(dict, Bytes(8192 * 8192 / 8, 0));
  const cos::CosDocument document = cos::CosDocument::create();
  // Only the top-left pixel: its centre is (0.5, 8191.5) with the image drawn pixel for pixel.
  const ImageBlankResult result = redact_image_pixels(document, mask, {8192, 0, 0, 8192, 0, 0}, {{{0, 8191, 1, 8192}}});
  ASSERT_EQ(result.kind, Kind::Blanked);
  // The limit is raised here because the 8 MiB of decoded data would not fit in the 1 MiB used for
  // the small cases.
  const auto decoded = result.image.decode(1 << 30);
  ASSERT_TRUE(decoded.has_value());
  // The leftmost pixel is the highest bit of its byte, so blanking the top-left pixel sets 0x80 in
  // the first byte. The count below then shows that every other byte is still 0.
  EXPECT_EQ((*decoded)[0], 0x80);
  EXPECT_EQ(std::count(decoded->begin(), decoded->end(), 0), static_cast<std::ptrdiff_t>(decoded->size() - 1));
  // The caller's stream is left alone, and the blanked samples are in the result's own image.
  EXPECT_TRUE(std::ranges::all_of(mask.raw(), [](std::uint8_t b) { return b == 0; }));
}

// Each new name is also added to the issued list. That is why the second call gives 3 although the
// dictionary still holds just the name ending in 1.
TEST(ImageBlankTest, FreshNamesSkipWhatIsTakenAndWhatWasIssued) {
  cos::CosDictionary existing;
  existing.set("QZRedacted1", cos::CosObject(cos::ObjectId{5, 0}));
  std::vector<std::string> issued;
  EXPECT_EQ(next_redacted_name(issued, existing), "QZRedacted2");
  EXPECT_EQ(next_redacted_name(issued, existing), "QZRedacted3");
  EXPECT_EQ(issued, (std::vector<std::string>{"QZRedacted2", "QZRedacted3"}));
  // Abbreviated filter names are accepted as well as full ones. Crypt and JBIG2Decode are not, so
  // an image using either cannot be rewritten.
  EXPECT_TRUE(is_reencodable_filter("RL"));
  EXPECT_FALSE(is_reencodable_filter("JBIG2Decode"));
  EXPECT_FALSE(is_reencodable_filter("Crypt"));
}

}  // namespace
}  // namespace quirelet::redact
