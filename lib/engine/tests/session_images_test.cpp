// The images of an open document as files: one placed image saved, every image of chosen pages,
// and the pictures the DOCX, HTML and RTF export model carries.
#include <gtest/gtest.h>

#include <string>

#include "quirelet/engine/document_export.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/image_files.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// Page 1 draws a 2 × 1 gray image (object 5), a JPEG (6) inside a form (7), an image written
// as a dictionary in its resources (not drawable), and the form itself; page 2 draws the gray image again.
std::string pictures() {
  // Objects are numbered in the order they are added, from 1: catalog 1, page tree 2, pages 3 and
  // 4, images 5 and 6, form 7, contents 8 and 9. The references inside the strings are written by
  // hand, so an object added in the middle shifts every later number, including the 5 and 6 the
  // tests expect.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R "
      "/Resources << /XObject << /Im 5 0 R /Fm 7 0 R /Direct << /Subtype /Image >> >> >> >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 9 0 R "
      "/Resources << /XObject << /Im 5 0 R >> >> >>");
  // Two pixels of one 8-bit component take exactly the two bytes given.
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 "\x10\xf0");
  // Only the first and last two bytes are JPEG markers; the middle can't be decoded. An export
  // that tried to re-encode this image would have nothing to work with, so it has to pass the
  // bytes on.
  pdf.add_stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Filter /DCTDecode",
      "\xff\xd8 not really \xff\xd9");
  // The JPEG is named only in the form's own resources, so it is found only by descending into the
  // form.
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Jp 6 0 R >> >>", "/Jp Do");
  // An image fills the unit square, so the first matrix puts it at x 10 to 110 and y 20 to 70. The
  // form's matrix scales by 30 and moves to 200, 200.
  pdf.add_stream("", "q 100 0 0 50 10 20 cm /Im Do Q q 30 0 0 30 200 200 cm /Fm Do Q /Direct Do");
  pdf.add_stream("", "q 10 0 0 10 0 0 cm /Im Do Q");
  return pdf.build("/Root 1 0 R");
}

struct Fixture {
  Engine engine;
  std::uint64_t id = 0;
  Fixture() {
    // EXPECT is used because the ASSERT macros return from the function, which a constructor
    // doesn't allow. After a failed opening id stays 0.
    auto opened = engine.open_bytes("pictures.pdf", base::SharedBytes(testing::byte_vector(pictures())), std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  const DocumentSession& session() { return *engine.find(id); }
};

TEST(SessionImages, OnePlacedImageIsSavedOrRefusedWithItsReason) {
  Fixture f;
  const auto image = export_page_image(f.session(), 0, 0);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->extension, "png");
  EXPECT_EQ((std::vector<std::uint8_t>(image->data.begin(), image->data.begin() + 4)),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
  // The index counts what the page draws, from 0: the gray image is 0 and the form 1. The direct
  // dictionary is drawn third but not counted, so index 2 is already past the end. Messages count
  // from 1, hence "page 1" and "image 3".
  const std::vector<std::pair<std::uint64_t, std::string>> refusals = {
      {1, "grouped Form artwork is not a bitmap; Save Image As is only available for raster images"},
      {2, "page 1 has no image 3"},
  };
  for (const auto& [index, message] : refusals) {
    const auto refused = export_page_image(f.session(), 0, index);
    ASSERT_FALSE(refused) << index;
    EXPECT_EQ(refused.error(), message);
  }
  // A page that doesn't exist gets the same message as an image that doesn't.
  EXPECT_EQ(export_page_image(f.session(), 5, 0).error(), "page 6 has no image 1");
  // A stream written straight into the resources has no object to export.
  DocumentSession edited;
  edited.document = f.session().document;
  // The page dictionary is copied, changed and put back with replace_object. The new resources are
  // built from the inside out, since each dictionary is moved into the one around it.
  cos::CosDictionary page = *edited.document->get_object(3)->dictionary_of();
  cos::CosDictionary xobjects;
  cos::CosDictionary direct;
  direct.set("Subtype", cos::CosObject::new_name("Image"));
  xobjects.set("Direct", cos::CosObject(cos::CosStream::make(std::move(direct), {})));
  cos::CosDictionary resources;
  resources.set("XObject", cos::CosObject(std::move(xobjects)));
  page.set("Resources", cos::CosObject(std::move(resources)));
  // The content stream is unchanged, but /Im and /Fm no longer name anything, so the direct stream
  // is now the image at index 0.
  edited.document->replace_object(3, cos::CosObject(std::move(page)));
  EXPECT_EQ(export_page_image(edited, 0, 0).error(), "the image has no object");
  DocumentSession without_document;
  EXPECT_EQ(export_page_image(without_document, 0, 0).error(), "the document can't be read");
}

TEST(SessionImages, EveryImageOfThePagesOnceWithJpegAsStored) {
  Fixture f;
  // The second page is asked for first to show that the result follows the request. The gray image
  // is therefore reported for page index 1 and not repeated for page 0, which adds only the JPEG.
  const std::vector<std::uint64_t> pages = {1, 0};
  const auto result = export_document_images(f.session(), pages, 0);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(result->images.size(), 2u);
  EXPECT_EQ(result->images[0].page_index, 1u);
  EXPECT_EQ(result->images[0].object.number, 5u);
  EXPECT_EQ(result->images[1].object.number, 6u);
  EXPECT_EQ(result->images[1].extension, "jpg");
  const std::string stored = "\xff\xd8 not really \xff\xd9";
  EXPECT_EQ(std::string(result->images[1].data.begin(), result->images[1].data.end()), stored);
  EXPECT_TRUE(result->skipped.empty());
}

TEST(SessionImages, ExportFromFileBytesSkipsMissingPagesAndNeedsThePassword) {
  const base::SharedBytes plain(testing::byte_vector(pictures()));
  struct Case {
    std::vector<std::uint64_t> pages;
    std::uint32_t min_side;
    std::vector<std::uint32_t> objects;
  };
  // An empty page list exports nothing; it doesn't stand for all pages. The minimum is inclusive
  // and compared with the smaller side: the 2 × 1 image passes at 1 and fails at 2.
  const std::vector<Case> cases{
      {{}, 0, {}},
      {{7, 1, 99}, 0, {5}},  // only the existing page
      {{0}, 1, {5, 6}},
      {{0}, 2, {}},  // the smaller sides of both images (2 × 1 and 1 × 1) are below it
  };
  for (const Case& c : cases) {
    const auto result = export_page_images(plain, std::nullopt, c.pages, c.min_side);
    ASSERT_TRUE(result) << result.error();
    std::vector<std::uint32_t> objects;
    for (const auto& image : result->images) objects.push_back(image.object.number);
    EXPECT_EQ(objects, c.objects) << ::testing::PrintToString(c.pages) << " min " << c.min_side;
  }

  // The skip leaves the test here, so the cases on the plain file have run even where qpdf is
  // missing.
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const auto locked = testing::run_qpdf("--encrypt user owner 256 --", plain.span());
  ASSERT_EQ(locked.exit_code, 0) << locked.messages;
  const base::SharedBytes encrypted(locked.output);
  const std::vector<std::uint64_t> first{0};
  // A missing password and a wrong one must both be refused with an error that mentions the
  // password.
  for (const std::optional<std::string>& wrong : {std::optional<std::string>(), std::optional<std::string>("nope")}) {
    const auto refused = export_page_images(encrypted, wrong, first, 0);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("password"), std::string::npos) << refused.error();
  }
  const auto opened = export_page_images(encrypted, std::string("user"), first, 0);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->images.size(), 2U);
}

TEST(SessionImages, TheExportModelCarriesThePicturesAtTheirBoxes) {
  Fixture f;
  const std::vector<export_::ExportPage> pages = build_export_model(f.session());
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].images.size(), 2u);
  EXPECT_EQ(pages[0].images[0].format, "png");
  // The box comes from the drawing matrix: 10 + 100 = 110 and 20 + 50 = 70. y0 is the lower edge,
  // as in PDF page space.
  EXPECT_EQ(pages[0].images[0].rect.x0, 10);
  EXPECT_EQ(pages[0].images[0].rect.y0, 20);
  EXPECT_EQ(pages[0].images[0].rect.x1, 110);
  EXPECT_EQ(pages[0].images[0].rect.y1, 70);
  EXPECT_EQ(pages[0].images[1].format, "jpg");
  // The form's matrix applies to the JPEG inside it: 200 + 30 = 230.
  EXPECT_EQ(pages[0].images[1].rect.x0, 200);
  EXPECT_EQ(pages[0].images[1].rect.x1, 230);
  ASSERT_EQ(pages[1].images.size(), 1u);
  // The HTML carries both pictures of page 1 and the one of page 2 inline.
  const std::vector<std::uint8_t> html = export_document(f.session(), ExportFormat::Html);
  const std::string text(html.begin(), html.end());
  std::size_t inline_images = 0;
  // Searching on from at + 1 keeps the same match from being found again. The gray image counts
  // twice because each page carries its own copy.
  for (std::size_t at = text.find("data:image/"); at != std::string::npos; at = text.find("data:image/", at + 1)) {
    ++inline_images;
  }
  EXPECT_EQ(inline_images, 3u);
}

}  // namespace
}  // namespace quirelet::engine
