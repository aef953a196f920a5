/*
 * Checks how image files become PDF pages or a single image object, using small files made in
 * memory. Helpers build a bare JPEG header, a PNG or a multi-page TIFF, the tests pass them to
 * build_image_pages_document or add_image_file_xobject, and the resulting objects are read back
 * through the probe functions. Page geometry, file order, titles, soft masks and error texts are
 * compared with exact values. The last test goes further: it saves a document and lets qpdf and
 * pdfimages judge it from outside. The tests share no state, so they can run in any order.
 */
#include "quirelet/create/image_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "document_probe.hpp"
#include "image_fixtures.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::create {
namespace {

using fixtures::Bytes;
using probe::object_dict;
using probe::page_ids;

// A JPEG of just its markers, enough for the header reader: JFIF at `dpi` and a frame header.
Bytes jpeg_header_only(std::uint16_t width, std::uint16_t height, std::uint16_t dpi) {
  // Both segment lengths count their own two bytes: 16 covers the JFIF block up to the empty
  // thumbnail, 11 the frame header with one component. The density unit 1 means dots per inch,
  // numbers are big-endian, and the frame header holds height before width. No tables or scan
  // follow, so the result suits only code that doesn't decode pixels.
  return {0xFF,
          0xD8,
          0xFF,
          0xE0,
          0,
          16,
          'J',
          'F',
          'I',
          'F',
          0,
          1,
          2,
          1,
          static_cast<std::uint8_t>(dpi >> 8),
          static_cast<std::uint8_t>(dpi),
          static_cast<std::uint8_t>(dpi >> 8),
          static_cast<std::uint8_t>(dpi),
          0,
          0,
          0xFF,
          0xC0,
          0,
          11,
          8,
          static_cast<std::uint8_t>(height >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(width),
          1,
          1,
          0x11,
          0};
}

// The 4 by 3 RGBA samples take 48 bytes, with alpha at indexes 3, 7 and so on up to 47. For a
// translucent picture alpha is index times 5, so it runs from 15 to 235: it fits a byte and no
// pixel is fully opaque. Otherwise each alpha is 255, and the file still has an alpha channel.
Bytes small_png(bool translucent) {
  Bytes rgba = pdf_syntax::fixtures::gradient_samples(4, 3, 4);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = translucent ? static_cast<std::uint8_t>(i * 5) : 255;
  return fixtures::encode_png(rgba, 4, 3, PNG_FORMAT_RGBA);
}

// The three pages are identical 2 by 2 gray pictures, so tests can count them but can't tell them
// apart by content.
Bytes three_page_tiff() {
  const auto page = fixtures::tiff_page(2, 2, PHOTOMETRIC_MINISBLACK, 1, 8, {1, 2, 3, 4});
  return fixtures::encode_tiff({page, page, page});
}

// Takes the box's upper right corner as the size, which holds only while the lower left corner is
// 0 0. A box with fewer than four numbers makes at() throw.
std::pair<double, double> page_size(const cos::CosDocument& doc, cos::ObjectId page) {
  const auto box = probe::numbers(object_dict(doc, page.number).get("MediaBox"));
  return {box.at(2), box.at(3)};
}

// Needs a trailer with /Info and a /Title string in it; neither is checked before it is
// dereferenced.
std::string title(const cos::CosDocument& doc) {
  const cos::CosDictionary info = object_dict(doc, doc.trailer().get_reference("Info")->number);
  return cos::decode_text_string(*info.get("Title")->as_string());
}

// Each bad resolution is tried with an empty list too, and the resolution error must win over "no
// images". NaN is among them because every ordered comparison with it is false, so a check written
// as "below 1 or above 1200" would let it through.
TEST(ImagePages, ResolutionAndListChecksComeFirst) {
  const std::vector<ImageInput> one = {{"a.jpg", jpeg_header_only(10, 10, 72)}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double dpi : {0.5, 1200.5, nan}) {
    for (const auto& files : {std::vector<ImageInput>{}, one}) {
      auto doc = build_image_pages_document(files, dpi);
      ASSERT_FALSE(doc);
      EXPECT_EQ(doc.error().describe(), "image DPI must be finite and between 1 and 1200");
    }
  }
  // Both ends of the range are accepted.
  EXPECT_TRUE(build_image_pages_document(one, 1.0));
  EXPECT_TRUE(build_image_pages_document(one, 1200.0));
  auto empty = build_image_pages_document({}, std::nullopt);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().describe(), "no images");
}

// A side in points is pixels * 72 / dpi: 2550 pixels at 300 dpi give 612. At 72 dpi 30000 pixels
// would give 30000 points, so the long side is cut to 14400 and the short one shrinks by the same
// factor 0.48, from 1000 to 480. In the last two cases the given resolution replaces the file's
// own: 100 pixels at 100 dpi are 72 points, although the file says 300.
TEST(ImagePages, PageSizesFollowTheResolutionWithTheLongSideCapped) {
  struct Case {
    std::uint16_t width, height, file_dpi;
    std::optional<double> dpi;
    double page_w, page_h;
  };
  for (const Case& c : {Case{2550, 3300, 300, std::nullopt, 612, 792}, Case{30000, 1000, 72, std::nullopt, 14400, 480},
                        Case{30000, 1000, 72, 1200.0, 1800, 60}, Case{100, 50, 300, 100.0, 72, 36}}) {
    auto doc = build_image_pages_document({{"a.jpg", jpeg_header_only(c.width, c.height, c.file_dpi)}}, c.dpi);
    ASSERT_TRUE(doc);
    const auto [w, h] = page_size(*doc, page_ids(*doc).at(0));
    EXPECT_NEAR(w, c.page_w, 1e-9) << c.width;
    EXPECT_NEAR(h, c.page_h, 1e-9) << c.width;
  }
  auto letter = build_image_pages_document({{"scan.jpg", jpeg_header_only(2550, 3300, 300)}}, std::nullopt);
  ASSERT_TRUE(letter);
  // An image fills the unit square in PDF, so the matrix has to scale it to the page's width and
  // height; q and Q keep that scaling local.
  EXPECT_EQ(probe::page_content(*letter, page_ids(*letter).at(0)), "q 612.000 0 0 792.000 0 0 cm /Im0 Do Q\n");
}

// Three TIFF pages and one PNG make four pages. The gray TIFF and the RGB PNG differ in colour
// space, which shows that pages[0] comes from the first file and pages[3] from the second.
TEST(ImagePages, EveryPictureOfEveryFileInOrderTitledAfterTheFirst) {
  auto doc = build_image_pages_document({{"scan.tiff", three_page_tiff()}, {"b.png", small_png(false)}}, std::nullopt);
  ASSERT_TRUE(doc) << doc.error().describe();
  const auto pages = page_ids(*doc);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(title(*doc), "scan");
  const auto image_of = [&](cos::ObjectId page) {
    const cos::CosDictionary p = object_dict(*doc, page.number);
    return object_dict(
        *doc, p.get("Resources")->as_dictionary()->get("XObject")->as_dictionary()->get_reference("Im0")->number);
  };
  EXPECT_EQ(image_of(pages[0]).get_name("ColorSpace"), "DeviceGray");
  EXPECT_EQ(image_of(pages[3]).get_name("ColorSpace"), "DeviceRGB");
  EXPECT_EQ(image_of(pages[3]).get_integer("Width"), 4);

  // The title is the name up to its last dot: "a.b.jpg" keeps "a.b", a name without a dot stays
  // whole, and ".hidden" has nothing before its dot, so its title is empty.
  for (const auto& [name, expected] :
       std::vector<std::pair<std::string, std::string>>{{"README", "README"}, {".hidden", ""}, {"a.b.jpg", "a.b"}}) {
    auto named = build_image_pages_document({{name, jpeg_header_only(8, 8, 72)}}, std::nullopt);
    ASSERT_TRUE(named);
    EXPECT_EQ(title(*named), expected);
  }
}

// The second and third files are both unusable, and the message names the second, so files are
// reported in list order. The good first file doesn't lead to a partial document.
TEST(ImagePages, TheFirstUnreadableFileStopsEverything) {
  auto doc = build_image_pages_document(
      {{"a.png", small_png(false)}, {"b.pdf", testing::byte_vector("%PDF-1.7\n%%EOF\n")}, {"c.jpg", Bytes{0xFF, 0xD8}}},
      std::nullopt);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().describe(), "b.pdf: use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image");
}

TEST(ImagePages, ASoftMaskIsStoredJustBeforeItsImage) {
  auto doc = build_image_pages_document({{"t.png", small_png(true)}}, std::nullopt);
  ASSERT_TRUE(doc);
  const cos::CosDictionary page = object_dict(*doc, page_ids(*doc).at(0).number);
  const std::uint32_t image =
      page.get("Resources")->as_dictionary()->get("XObject")->as_dictionary()->get_reference("Im0")->number;
  const cos::CosDictionary dict = object_dict(*doc, image);
  ASSERT_TRUE(dict.get_reference("SMask"));
  // Consecutive numbers pin the order of creation: the mask gets its number first, so the image
  // dictionary can refer to it.
  EXPECT_EQ(dict.get_reference("SMask")->number + 1, image);
  // Pins the order of the keys as well: /SMask has to be entered before /Filter.
  EXPECT_EQ(dict.entries().back().key, "Filter");
  const cos::CosDictionary mask = object_dict(*doc, image - 1);
  EXPECT_EQ(mask.get_name("ColorSpace"), "DeviceGray");
  EXPECT_EQ(mask.get_name("Filter"), "FlateDecode");
}

// Three pictures in the TIFF must still add a single object. The natural size is in points from
// the file's own resolution: 600 by 300 pixels at 300 dpi give 144 by 72.
TEST(ImageXObject, FirstPictureOnlyAtItsNaturalSize) {
  cos::CosDocument doc = cos::CosDocument::create();
  auto tiff = add_image_file_xobject(doc, "s.tif", three_page_tiff());
  ASSERT_TRUE(tiff);
  const auto next = doc.next_number();
  EXPECT_EQ(tiff->id.number + 1, next);  // one object: the first page's picture
  auto jpeg = add_image_file_xobject(doc, "p.jpg", jpeg_header_only(600, 300, 300));
  ASSERT_TRUE(jpeg);
  EXPECT_DOUBLE_EQ(jpeg->width, 144);
  EXPECT_DOUBLE_EQ(jpeg->height, 72);
  const auto before = doc.next_number();
  // Six signature bytes look like a GIF but hold no picture. The failed call must leave the next
  // object number as it was, so that nothing half-made stays in the document.
  auto bad = add_image_file_xobject(doc, "x.gif", testing::byte_vector("GIF89a"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(doc.next_number(), before);
}

// The RGB or gray samples of a PNG file.
Bytes png_pixels(const Bytes& file, bool& color) {
  // Uses libpng's simplified API, whose order matters: the begin call fills in the file's format,
  // which decides `color`, and the output format must be set before PNG_IMAGE_SIZE computes the
  // buffer from it. A failure at either step returns no bytes, which can't equal the expected
  // samples.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return {};
  color = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  image.format = color ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  Bytes out(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) == 0) return {};
  return out;
}

// Every format of the intake as a page, checked by qpdf and taken apart again by pdfimages:
// the JPEG and JPEG 2000 files come back byte for byte, the decoded ones with the same pixels.
TEST(ImagePagesOracle, QpdfAcceptsAndPdfimagesGivesTheImagesBack) {
  QUIRELET_REQUIRE_QPDF();
  if (!std::filesystem::exists("/usr/bin/pdfimages")) GTEST_SKIP() << "pdfimages is not installed";
  const Bytes rgb = pdf_syntax::fixtures::gradient_samples(24, 16, 3);
  fixtures::JpegSpec spec;
  spec.width = 24;
  spec.height = 16;
  const Bytes jpeg = fixtures::encode_jpeg(rgb, spec);
  const Bytes jp2 = fixtures::encode_jpx(rgb, 24, 16, 3, 8, true, false);
  const Bytes png = fixtures::encode_png(rgb, 24, 16, PNG_FORMAT_RGB);
  const Bytes tiff = fixtures::encode_tiff({fixtures::tiff_page(24, 16, PHOTOMETRIC_RGB, 3, 8, rgb)});
  const Bytes bmp = fixtures::encode_bmp(rgb, 24, 16);
  const Bytes gif = fixtures::one_pixel_gif(200, 10, 30);
  auto doc = build_image_pages_document(
      {{"a.jpg", jpeg}, {"b.jp2", jp2}, {"c.png", png}, {"d.tif", tiff}, {"e.bmp", bmp}, {"f.gif", gif}}, std::nullopt);
  ASSERT_TRUE(doc) << doc.error().describe();
  const Bytes file = probe::saved(*doc);
  const auto check = testing::run_qpdf("--check", file, testing::QpdfOutput::None);
  EXPECT_EQ(check.exit_code, 0) << check.messages;

  std::string folder = (std::filesystem::temp_directory_path() / "quirelet-images-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in `folder` itself, so `dir` can be built only
  // afterwards.
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::filesystem::path dir(folder);
  {
    // The inner block closes the stream, which flushes the file before pdfimages opens it.
    std::ofstream out(dir / "in.pdf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  const auto run =
      testing::run_program({"/usr/bin/pdfimages", "-all", (dir / "in.pdf").string(), (dir / "img").string()}, true);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::vector<std::filesystem::path> images;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("img-")) images.push_back(entry.path());
  }
  // A directory is listed in no fixed order. pdfimages numbers its output with leading zeros, so
  // sorting by name restores the order of the pages and lets the indexes below stand for a.jpg to
  // f.gif.
  std::sort(images.begin(), images.end());
  ASSERT_EQ(images.size(), 6u);
  EXPECT_EQ(images[0].extension(), ".jpg");
  EXPECT_EQ(testing::read_file(images[0]), jpeg);
  EXPECT_EQ(images[1].extension(), ".jp2");
  EXPECT_EQ(testing::read_file(images[1]), jp2);
  for (std::size_t i = 2; i < 5; ++i) {
    bool color = false;
    EXPECT_EQ(png_pixels(testing::read_file(images[i]), color), rgb) << images[i];
    EXPECT_TRUE(color);
  }
  bool color = false;
  // A single colour pixel gives three bytes, so the comparison also fails if the image comes back
  // gray.
  EXPECT_EQ(png_pixels(testing::read_file(images[5]), color), (Bytes{200, 10, 30}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quirelet::create
