// Applying marks over images: the pixels under the mark are blank in the saved file and the
// others are as before, seen through pdfimages and through our own decoding, for each kind of
// image, placement, sharing and mask; images that cannot be blanked go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_oracle.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/apply.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The data goes in through iterators, not as a C string, so zero bytes stay in the stream and
// /Length matches what is written.
std::string stream_object(const std::string& entries, const Bytes& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data.begin(), data.end()) + "\nendstream";
}

// Values run from 1 to modulo and are never 0, so a zero sample after redaction can only come from
// blanking. With 250 the data starts 1, 38, 75; with 3 it repeats 1, 2, 3.
Bytes pattern(std::size_t size, std::uint8_t modulo = 250) {
  Bytes data(size);
  for (std::size_t k = 0; k < size; ++k) data[k] = static_cast<std::uint8_t>(1 + (k * 37) % modulo);
  return data;
}

// The page's images through pdfimages, after saving.
std::vector<test::Pnm> images_of(const std::vector<std::uint8_t>& pdf, int page) {
  // pdfimages reads from disk, so the bytes go through a temporary file that is removed once the
  // images are in memory. The page number counts from 1 here.
  const std::string path = test::write_temp(pdf, "redact-images");
  std::vector<test::Pnm> images = test::page_images(path, page);
  std::filesystem::remove(path);
  return images;
}

// Without qpdf this checks nothing and the test carries on, so it adds to the pixel checks and
// doesn't replace them.
void expect_qpdf_check(const std::vector<std::uint8_t>& pdf, std::string_view name) {
  if (!testing::qpdf_available()) return;
  EXPECT_EQ(testing::run_qpdf("--check", pdf, testing::QpdfOutput::None).exit_code, 0) << name;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

// The decoded data of the image the page's resources file under `name`.
Bytes decoded_xobject(const cos::CosDocument& document, std::uint64_t page, std::string_view name) {
  // Here the page counts from 0, unlike in images_of. The page must have a Resources dictionary
  // with an XObject entry, since both are dereferenced unchecked.
  const auto pages = pagetree::flatten_page_tree(document);
  const cos::ObjectRef resources = document.resolve(*pages.at(page).dict.get("Resources"));
  const cos::ObjectRef xobjects = document.resolve(*resources->dictionary_of()->get("XObject"));
  const cos::CosObject* entry = xobjects->dictionary_of()->get(name);
  // An absent name gives empty data, which lets a caller test that an image is no longer filed. A
  // failed decode gives the same result, so a caller expecting an image has to check the size as
  // well.
  if (entry == nullptr) return {};
  return document.resolve(*entry)->as_stream()->decode(1 << 30).value_or(Bytes{});
}

// The image spans x 100 to 180 and y 600 to 640. The mark reaches past it on the left, top and
// bottom, so only its right edge at 140 cuts the image, exactly between column 3 (130 to 140) and
// column 4 (140 to 150).
const std::string kMark = "<< /Type /Annot /Subtype /Redact /Rect [90 590 140 650] /IC [0 0 0] >>";
// An 8 × 4 image drawn 10 points a pixel at (100, 600): the mark covers its columns 0 to 3.
const std::string kDraw = "q 80 0 0 40 100 600 cm /Im1 Do Q";

TEST(ApplyImagesTest, PixelsUnderTheMarkAreBlankForEveryKindOfImage) {
  if (!test::pdfimages_available()) GTEST_SKIP() << "no pdfimages";
  struct Case {
    const char* name;
    std::string space;
    std::size_t components;
    std::uint8_t modulo;              // sample values stay below it (palette size for Indexed)
    std::vector<std::uint8_t> blank;  // the colour pdfimages gives a blank pixel (it writes gray as PPM)
  };
  // A blank sample is zero in the image's own colour space, so its visible colour differs: black
  // for gray and RGB, no ink and so white for CMYK, and palette entry 0 for Indexed. The Indexed
  // samples use entries 1 to 3, which keeps entry 0 for blanked pixels.
  const Case cases[] = {
      {"gray", "/DeviceGray", 1, 250, {0, 0, 0}},
      {"rgb", "/DeviceRGB", 3, 250, {0, 0, 0}},
      {"cmyk", "/DeviceCMYK", 4, 250, {255, 255, 255}},
      {"indexed", "[/Indexed /DeviceRGB 3 <0A141EFF000000FF000000FF>]", 1, 3, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    const Bytes samples = pattern(8 * 4 * c.components, c.modulo);
    const std::string image = stream_object(
        "/Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 8 /ColorSpace " + c.space, samples);
    // Extra objects are numbered from 4, so the single image here is the 4 0 R that the resources
    // name.
    const std::string file = test::build_pdf({{kDraw, {kMark}}}, "/XObject << /Im1 4 0 R >>", {image});
    // Taken from the untouched file, because pdfimages converts colours: the kept pixels have to
    // be compared with its earlier output and not with the raw samples.
    const std::vector<test::Pnm> before = images_of(bytes_of(file), 1);
    cos::CosDocument document = test::load(file);
    const auto applied = apply_redactions(document, std::nullopt);
    ASSERT_TRUE(applied.has_value()) << c.name << ": " << applied.error().describe();
    const std::vector<std::uint8_t> saved = test::save(document);
    expect_qpdf_check(saved, c.name);
    const std::vector<test::Pnm> after = images_of(saved, 1);
    // One image before and one after: a leftover copy of the original beside the blanked one would
    // make the second count 2.
    ASSERT_EQ(before.size(), 1u) << c.name;
    ASSERT_EQ(after.size(), 1u) << c.name;
    ASSERT_EQ(after[0].width, 8u);
    for (std::uint64_t y = 0; y < 4; ++y) {
      for (std::uint64_t x = 0; x < 8; ++x) {
        if (x < 4) {
          EXPECT_EQ(after[0].pixel(x, y), c.blank) << c.name << " " << x << "," << y;
        } else {
          EXPECT_EQ(after[0].pixel(x, y), before[0].pixel(x, y)) << c.name << " " << x << "," << y;
        }
      }
    }
    // Our own reading of the new image: zero samples under the mark, the old ones elsewhere.
    const cos::CosDocument reloaded = test::load(std::string(saved.begin(), saved.end()));
    // The blanked image is filed under a new name, which the page content must now draw in place
    // of Im1.
    const Bytes data = decoded_xobject(reloaded, 0, "QZRedacted1");
    ASSERT_EQ(data.size(), samples.size()) << c.name;
    for (std::size_t k = 0; k < data.size(); ++k) {
      // Dividing by the component count turns a sample index into a pixel index, and the remainder
      // by 8 is the column. In CMYK, sample 19 belongs to pixel 4, column 4, and is kept; sample
      // 35 belongs to pixel 8, column 0 of the second row, and is blanked.
      const bool covered = (k / c.components) % 8 < 4;
      EXPECT_EQ(data[k], covered ? 0 : samples[k]) << c.name << " sample " << k;
    }
    EXPECT_TRUE(decoded_xobject(reloaded, 0, "Im1").empty()) << c.name << ": the old image is still filed";
  }
}

// Where the mark falls in image space depends on the whole placement: rotation, scaling and the
// matrix of a form the image is drawn in.
TEST(ApplyImagesTest, PlacementDecidesWhichPixelsGo) {
  if (!test::pdfimages_available()) GTEST_SKIP() << "no pdfimages";
  struct Case {
    const char* name;
    std::string content;
    std::string resources;
    std::vector<std::string> extra;  // after the image, object 5 on
    std::string mark;
    std::uint64_t width, height;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> blank;  // (x, y)
  };
  // A pixel goes when its centre lies under the mark. In the rotated case columns run up the page
  // with centres at y 605, 615, 625 and 635, so a mark up to 620 takes columns 0 and 1 of both
  // rows. In the uneven case pixels are 75 by 5 points: columns 1 and 2 have centres at 212.5 and
  // 287.5, and only the lower row's centre, 602.5, is below 606. The mark also touches the upper
  // row, whose centre is 607.5, yet that row stays.
  const Case cases[] = {
      {"rotated a quarter turn",
       "q 0 40 -20 0 200 600 cm /Im1 Do Q",
       "/XObject << /Im1 4 0 R >>",
       {},
       "<< /Type /Annot /Subtype /Redact /Rect [0 600 1000 620] >>",
       4,
       2,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"scaled unevenly",
       "q 300 0 0 10 100 600 cm /Im1 Do Q",
       "/XObject << /Im1 4 0 R >>",
       {},
       "<< /Type /Annot /Subtype /Redact /Rect [200 590 300 606] >>",
       4,
       2,
       {{1, 1}, {2, 1}}},
      {"inside a moved form",
       "q 2 0 0 1 0 0 cm /Fm1 Do Q",
       "/XObject << /Fm1 5 0 R >>",
       {stream_object("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 10 600] "
                      "/Resources << /XObject << /Im1 4 0 R >> >>",
                      bytes_of("q 40 0 0 20 0 0 cm /Im1 Do Q"))},
       "<< /Type /Annot /Subtype /Redact /Rect [0 610 60 700] >>",
       4,
       2,
       {{0, 0}, {1, 0}}},
  };
  // In the form case the image matrix, the form's Matrix and the page's cm combine to put the
  // image at x 20 to 100 and y 600 to 620. Columns are 20 points wide, so a mark up to x 60 takes
  // columns 0 and 1, and from y 610 up it takes just the top row. Leaving out either outer matrix
  // would pick other pixels.
  for (const Case& c : cases) {
    const Bytes samples = pattern(c.width * c.height);
    std::vector<std::string> objects = {
        stream_object("/Type /XObject /Subtype /Image /Width " + std::to_string(c.width) + " /Height " +
                          std::to_string(c.height) + " /BitsPerComponent 8 /ColorSpace /DeviceGray",
                      samples)};
    // The image has to stay first: the contents and the form refer to it as object 4 and to the
    // form as object 5.
    objects.insert(objects.end(), c.extra.begin(), c.extra.end());
    const std::string file = test::build_pdf({{c.content, {c.mark}}}, c.resources, objects);
    cos::CosDocument document = test::load(file);
    const auto applied = apply_redactions(document, std::nullopt);
    ASSERT_TRUE(applied.has_value()) << c.name << ": " << applied.error().describe();
    const std::vector<std::uint8_t> saved = test::save(document);
    expect_qpdf_check(saved, c.name);
    const std::vector<test::Pnm> after = images_of(saved, 1);
    ASSERT_EQ(after.size(), 1u) << c.name;
    for (std::uint64_t y = 0; y < c.height; ++y) {
      for (std::uint64_t x = 0; x < c.width; ++x) {
        const bool blank = std::ranges::find(c.blank, std::pair{x, y}) != c.blank.end();
        // For 8-bit gray the first channel equals the stored sample, so the original pattern
        // serves as the reference without a run of pdfimages beforehand.
        EXPECT_EQ(after[0].pixel(x, y)[0], blank ? 0 : samples[y * c.width + x]) << c.name << " " << x << "," << y;
      }
    }
  }
}

TEST(ApplyImagesTest, AnImageSharedByTwoPagesIsBlankedOnlyWhereMarked) {
  if (!test::pdfimages_available()) GTEST_SKIP() << "no pdfimages";
  const Bytes samples = pattern(32);
  const std::string image = stream_object(
      "/Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray", samples);
  // Both pages draw the same object 4, but only the first carries a mark. Blanking that object in
  // place would damage the second page, so the first needs a copy of its own.
  const std::string file = test::build_pdf({{kDraw, {kMark}}, {kDraw, {}}}, "/XObject << /Im1 4 0 R >>", {image});
  cos::CosDocument document = test::load(file);
  ASSERT_TRUE(apply_redactions(document, std::nullopt).has_value());
  const std::vector<std::uint8_t> saved = test::save(document);
  const std::vector<test::Pnm> first = images_of(saved, 1);
  const std::vector<test::Pnm> second = images_of(saved, 2);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].pixel(0, 0)[0], 0);
  // Pixel (7, 3) is sample 3 * 8 + 7 = 31, the last one and well clear of the mark.
  EXPECT_EQ(first[0].pixel(7, 3)[0], samples[31]);
  // Every sample of the second page is compared, since a partly blanked shared image could still
  // match at a few chosen pixels.
  for (std::uint64_t k = 0; k < 32; ++k)
    EXPECT_EQ(second[0].pixel(k % 8, k / 8)[0], samples[k]) << "the other page's image changed at " << k;
}

TEST(ApplyImagesTest, SoftMasksAndStencilMasksAreBlankedWithTheImage) {
  if (!test::pdfimages_available()) GTEST_SKIP() << "no pdfimages";
  // A signature drawn as alpha over black: the shape lives only in the soft mask.
  const std::string image = stream_object(
      "/Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 8 "
      "/ColorSpace /DeviceGray /SMask 5 0 R",
      Bytes(32, 0));
  // The base image is all zero already, so blanking it changes nothing that can be seen; the
  // patterned alpha is what shows whether the mask was handled too.
  const Bytes alpha = pattern(32);
  const std::string mask = stream_object(
      "/Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray", alpha);
  // A stencil has one bit per pixel, so a row of 8 takes one byte and the image 4. Zero bits
  // paint, so a blanked row has its four left bits set: 0x00 becomes 0xF0.
  const std::string stencil =
      stream_object("/Type /XObject /Subtype /Image /Width 8 /Height 4 /ImageMask true", Bytes(4, 0x00));
  // The stencil is drawn at the same place as the image, so the one mark covers columns 0 to 3 of
  // all three.
  const std::string file = test::build_pdf({{kDraw + "\n0 0 1 rg q 80 0 0 40 100 600 cm /St Do Q", {kMark}}},
                                           "/XObject << /Im1 4 0 R /St 6 0 R >>", {image, mask, stencil});
  cos::CosDocument document = test::load(file);
  ASSERT_TRUE(apply_redactions(document, std::nullopt).has_value());
  const std::vector<std::uint8_t> saved = test::save(document);
  expect_qpdf_check(saved, "");
  const std::vector<test::Pnm> after = images_of(saved, 1);
  // The checks below index this list by position, so they rely on the image coming first, its soft
  // mask second and the stencil third.
  ASSERT_EQ(after.size(), 3u) << "image, its soft mask and the stencil mask";
  for (std::uint64_t y = 0; y < 4; ++y) {
    for (std::uint64_t x = 0; x < 8; ++x) {
      EXPECT_EQ(after[1].pixel(x, y)[0], x < 4 ? 0 : alpha[y * 8 + x]) << "soft mask " << x << "," << y;
      // pdfimages writes a stencil mask as a bitmap: a set bit (unpainted) as black.
      EXPECT_EQ(after[2].pixel(x, y)[0], x < 4 ? 0 : 255) << "stencil " << x << "," << y;
    }
  }
}

TEST(ApplyImagesTest, ImagesThatCannotBeBlankedGoAndImagesBetweenCentresStay) {
  // The last field tells whether the page must still draw Im1 once the marks are applied.
  struct Case {
    const char* name;
    std::string image;
    std::string mark;
    bool drawn;
  };
  // The short case holds 31 bytes where 8 by 4 gray pixels need 32. In the last case column 0
  // spans x 100 to 110 with its centre at 105, so a mark ending at 104 touches the image but
  // covers no centre, and the draw stays.
  const Case cases[] = {
      {"jpeg",
       stream_object("/Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 8 "
                     "/ColorSpace /DeviceGray /Filter /DCTDecode",
                     bytes_of("not really a jpeg")),
       kMark, false},
      {"DeviceN",
       stream_object("/Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 8 "
                     "/ColorSpace [/DeviceN [/Spot] /DeviceGray 0 0 R]",
                     pattern(32)),
       kMark, false},
      {"short data",
       stream_object("/Type /XObject /Subtype /Image /Width 8 /Height 4 /BitsPerComponent 8 "
                     "/ColorSpace /DeviceGray",
                     pattern(31)),
       kMark, false},
      {"a mark between pixel centres",
       stream_object("/Type /XObject /Subtype /Image /Width 8 /Height 4 "
                     "/BitsPerComponent 8 /ColorSpace /DeviceGray",
                     pattern(32)),
       "<< /Type /Annot /Subtype /Redact /Rect [90 590 104 650] >>", true},
  };
  for (const Case& c : cases) {
    cos::CosDocument document =
        test::load(test::build_pdf({{kDraw, {c.mark}}}, "/XObject << /Im1 4 0 R >>", {c.image}));
    const auto applied = apply_redactions(document, std::nullopt);
    // An image that can't be blanked is no error: the run must succeed and drop the draw instead.
    ASSERT_TRUE(applied.has_value()) << c.name << ": " << applied.error().describe();
    // The page tree is read again after the run, so the contents fetched here are those of the
    // changed page.
    const auto pages = pagetree::flatten_page_tree(document);
    auto contents = read_page_contents(document, pages.at(0).dict, 0);
    ASSERT_TRUE(contents.has_value());
    const std::string page(contents->parts[0].begin(), contents->parts[0].end());
    EXPECT_EQ(page.find("/Im1 Do") != std::string::npos, c.drawn) << c.name << ": " << page;
    // No case makes a new image: the first three lose the draw altogether, and the last keeps the
    // original under its old name.
    EXPECT_EQ(page.find("QZRedacted"), std::string::npos) << c.name << ": " << page;
    expect_qpdf_check(test::save(document), c.name);
  }
}

}  // namespace
}  // namespace quirelet::redact
