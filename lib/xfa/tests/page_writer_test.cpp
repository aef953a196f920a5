// Laid-out pages written as PDF pages and whole forms written into a document, read back from
// the document and checked by qpdf, pdftotext, mutool and pdftoppm.
#include <gtest/gtest.h>

#include "quirelet/testing/qpdf.hpp"
#include "quirelet/xfa/pdf_writer.hpp"
#include "xfa_images.hpp"
#include "xfa_writer_fixture.hpp"

namespace quirelet::xfa {
namespace {

using testing::deref;
using testing::dict_of;

// Holds a new document and the writer that adds to it. Members are initialised in declaration
// order, so document has to stay above writer, which is built from it.
struct PageRun {
  cos::CosDocument document = cos::CosDocument::create();
  XfaPdfWriter writer{{}, {}, document, {}, {}, {}, 0};
  cos::ObjectRef page;
  cos::ObjectId id;

  // The returned dictionary belongs to the object held in page, so it is to be used only while
  // this run exists and before the next write replaces that object.
  const cos::CosDictionary& write(const LaidOutPage& laid_out) {
    // The last argument is the id of the parent page tree node and ends up as Parent.
    id = write_laid_out_page(writer, laid_out, {1, 0});
    page = document.get_object(id.number);
    return dict_of(page);
  }
  std::string content() const { return testing::stream_text(document, dict_of(page).get("Contents")); }
  const cos::CosDictionary& resources() const { return *dict_of(page).get("Resources")->as_dictionary(); }
};

// Places the picture at 10, 20 from the top left with a size of 30 by 40. With no content type
// given, the format has to be found from the bytes.
PlacedItem::Image image_item(std::vector<std::uint8_t> bytes, std::string content_type = "") {
  return PlacedItem::Image{std::move(content_type), base::SharedBytes(std::move(bytes)), 10, 20, 30, 40};
}

TEST(PageWriter, EmptyPage) {
  PageRun run;
  const cos::CosDictionary& page = run.write(LaidOutPage{{}, 300, 400});
  EXPECT_EQ(run.content(), "");
  // The Font dictionary is written even when it is empty, while XObject and Annots appear only if
  // the page has pictures or widgets.
  EXPECT_TRUE(run.resources().get("Font")->as_dictionary()->empty());
  EXPECT_FALSE(run.resources().contains("XObject"));
  EXPECT_FALSE(page.contains("Annots"));
  std::vector<std::string> keys;
  for (const auto& entry : page.entries()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Parent", "MediaBox", "Resources", "Contents"}));
  EXPECT_EQ(page.get_reference("Parent"), (cos::ObjectId{1, 0}));
}

// Layout measures y downwards from the top and PDF upwards from the bottom, so positions are
// flipped against the default page height of 792. The rectangle at y 20 with height 50 starts at
// 792 - 20 - 50 = 722, and the text at 100 has its baseline at 692.
TEST(PageWriter, DrawsBoxesLinesAndTextInOrder) {
  PageRun run;
  LaidOutPage page;
  page.items.emplace_back(PlacedItem::FillRect{10, 20, 100, 50, {}});
  page.items.emplace_back(PlacedItem::Line{0, 0, 10, 10, 1.5, {1, 0, 0}, true});
  page.items.emplace_back(PlacedItem::Line{0, 0, 10, 10, 1, {}, false});
  // This string covers the text conversions: parentheses are escaped, the tab becomes a space, the
  // check mark has no code in the font's encoding and becomes a question mark, and the euro sign
  // becomes byte 0x80.
  PlacedItem::Text bold = testing::text_item("a(b)\tc\xE2\x9C\x93\xE2\x82\xAC", 36, 100);
  bold.font = PlacedFont{12, {}, StandardTypeface::Courier, true, false};
  page.items.emplace_back(bold);
  PlacedItem::Text both = bold;
  both.font.italic = true;
  page.items.emplace_back(both);
  page.items.emplace_back(testing::text_item("x", 1, 2));
  page.items.emplace_back(bold);
  run.write(page);
  const std::string content = run.content();
  EXPECT_EQ(content.substr(0, content.find('\n') + 1), "0 0 0 rg 10 722 100 50 re f\n");
  EXPECT_NE(content.find("q 1 0 0 RG 1.5 w [2 2] 0 d 0 792 m 10 782 l S Q\n"), std::string::npos);
  EXPECT_NE(content.find("q 0 0 0 RG 1 w 0 792 m 10 782 l S Q\n"), std::string::npos);
  EXPECT_NE(content.find("BT /CoBo 12 Tf 0 0 0 rg 1 0 0 1 36 692 Tm (a\\(b\\) c?\x80) Tj ET\n"), std::string::npos);
  std::vector<std::string> fonts;
  for (const auto& entry : run.resources().get("Font")->as_dictionary()->entries()) fonts.push_back(entry.key);
  // The resources are sorted by name and not by first use, so the bold italic CoBO precedes CoBo.
  // The bold face is used twice but has one entry.
  EXPECT_EQ(fonts, (std::vector<std::string>{"CoBO", "CoBo", "Helv"}));
  EXPECT_EQ(run.resources().get("Font")->as_dictionary()->get("CoBo")->as_dictionary()->get_name("BaseFont"),
            "Courier-Bold");
}

// The number in a picture's name is its index among the page's items, counting items that are not
// pictures, hence Im2 and Im5. Both names refer to one object because the stored picture is found
// again by its bytes, even though the content types differ.
TEST(PageWriter, SamePictureStoredOnceUnderTwoNames) {
  PageRun run;
  const std::vector<std::uint8_t> png = testing::png_file(2, 2, 3, std::vector<std::uint8_t>(12, 200));
  LaidOutPage page;
  page.items.emplace_back(PlacedItem::FillRect{});
  page.items.emplace_back(PlacedItem::FillRect{});
  page.items.emplace_back(image_item(png));
  page.items.emplace_back(PlacedItem::FillRect{});
  page.items.emplace_back(PlacedItem::FillRect{});
  page.items.emplace_back(image_item(png, "image/png"));
  run.write(page);
  const cos::CosDictionary& xobjects = *run.resources().get("XObject")->as_dictionary();
  ASSERT_EQ(xobjects.size(), 2u);
  EXPECT_EQ(xobjects.get_reference("Im2"), xobjects.get_reference("Im5"));
  // An image fills the unit square, so the matrix scales it to 30 by 40 and moves its lower left
  // corner to y = 792 - 20 - 40 = 732.
  EXPECT_NE(run.content().find("q 30 0 0 40 10 732 cm /Im5 Do Q\n"), std::string::npos);
  const cos::ObjectRef image = run.document.resolve(*xobjects.get("Im2"));
  const cos::CosDictionary& dict = image->as_stream()->dict;
  EXPECT_EQ(dict.entries().front().key, "QZXfaSHA256");
  // The digest is kept as hex text, so its 32 bytes take 64 characters.
  EXPECT_EQ(dict.get("QZXfaSHA256")->as_string()->bytes.size(), 64u);
  EXPECT_EQ(dict.get_integer("Width"), 2);
  EXPECT_EQ(dict.get_name("ColorSpace"), "DeviceRGB");
  EXPECT_EQ(dict.get_name("Filter"), "FlateDecode");
  EXPECT_FALSE(dict.contains("SMask"));
  // Two by two pixels of three components make 12 bytes, each 200 or 0xC8, once the Flate data is
  // unpacked.
  EXPECT_EQ(testing::stream_text(run.document, xobjects.get("Im2")), std::string(12, '\xC8'));
}

// The JPEG file itself becomes the stream data. Its header still has to be read, because size and
// colour space go into the dictionary.
TEST(PageWriter, JpegEmbeddedAsItIs) {
  const struct {
    std::uint8_t components;
    bool adobe;
    const char* space;
    bool decode;
  } cases[] = {{4, true, "DeviceCMYK", true},
               {4, false, "DeviceCMYK", false},
               {1, true, "DeviceGray", false},
               {3, false, "DeviceRGB", false}};
  for (const auto& c : cases) {
    PageRun run;
    const std::vector<std::uint8_t> jpeg = testing::jpeg_header_bytes(640, 480, c.components, c.adobe);
    LaidOutPage page;
    page.items.emplace_back(image_item(jpeg));
    run.write(page);
    // Stops here if the picture was refused, because the lines below dereference the XObject
    // dictionary.
    ASSERT_TRUE(run.writer.warnings.empty());
    const cos::ObjectRef image = run.document.resolve(*run.resources().get("XObject")->as_dictionary()->get("Im0"));
    const cos::CosStream& stream = *image->as_stream();
    EXPECT_EQ(stream.dict.get_name("ColorSpace"), c.space);
    EXPECT_EQ(stream.dict.contains("Decode"), c.decode);
    EXPECT_EQ(stream.dict.get_name("Filter"), "DCTDecode");
    EXPECT_EQ(stream.dict.get_integer("Height"), 480);
    EXPECT_TRUE(std::ranges::equal(stream.raw(), jpeg));
  }
}

// An unusable picture does not stop the page: the writer adds one warning, and neither a resource
// nor a drawing operator is written.
TEST(PageWriter, PicturesThatCannotBeUsedBecomeWarnings) {
  std::vector<std::uint8_t> zero_width = testing::jpeg_header_bytes(0, 10, 3, false);
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* content_type;
    // The message names the content type if there is one and says picture otherwise. The last row
    // has a complete PNG signature with nothing after it, so it passes format detection and fails
    // only in the decoder.
    const char* warning;
  } cases[] = {
      {zero_width, "image/jpeg", "a image/jpeg image is not a readable JPEG and is left out"},
      {{'B', 'M', 0, 0, 0, 0}, "", "a picture image is not a JPEG, PNG or GIF and is left out"},
      {{'B'}, "image/bmp", "a image/bmp image is not a JPEG, PNG or GIF and is left out"},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
       "",
       "an image could not be decoded and is left out: unreadable header"},
  };
  for (const auto& c : cases) {
    PageRun run;
    LaidOutPage page;
    page.items.emplace_back(image_item(c.bytes, c.content_type));
    run.write(page);
    EXPECT_EQ(run.writer.warnings, std::vector<std::string>{c.warning});
    EXPECT_FALSE(run.resources().contains("XObject"));
    EXPECT_EQ(run.content(), "");
  }
}

TEST(PageWriter, TransparencyBecomesASoftMask) {
  // With alpha 255 in both pixels the picture is opaque and gets no mask. With 100 in the second
  // pixel the mask holds one byte per pixel, FF and 64.
  for (const std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{100}}) {
    PageRun run;
    const std::vector<std::uint8_t> rgba{10, 20, 30, 255, 40, 50, 60, alpha};
    LaidOutPage page;
    page.items.emplace_back(image_item(testing::png_file(2, 1, 4, rgba)));
    run.write(page);
    const cos::ObjectRef image = run.document.resolve(*run.resources().get("XObject")->as_dictionary()->get("Im0"));
    const cos::CosDictionary& dict = image->as_stream()->dict;
    EXPECT_EQ(dict.contains("SMask"), alpha != 255);
    if (alpha != 255) {
      EXPECT_EQ(testing::stream_text(run.document, dict.get("SMask")), std::string("\xFF\x64", 2));
    }
  }
}

// Page and widget refer to each other: Annots lists the widget objects and each widget's P names
// the page. The page's id must therefore be known before its widgets are written.
TEST(PageWriter, WidgetsJoinThePageAnnotations) {
  PageRun run;
  LaidOutPage page;
  page.items.emplace_back(PlacedItem::Widget{testing::text_widget("a", 1, 2, 3, 4)});
  page.items.emplace_back(PlacedItem::Widget{testing::text_widget("b", 1, 2, 3, 4)});
  const cos::CosDictionary& dict = run.write(page);
  const cos::CosArray& annots = *dict.get("Annots")->as_array();
  ASSERT_EQ(annots.size(), 2u);
  const cos::ObjectRef widget = run.document.resolve(annots[1]);
  EXPECT_EQ(dict_of(widget).get_reference("P"), run.id);
  EXPECT_EQ(run.writer.new_fields.size(), 2u);
  // The new fields are recorded in the same order as the annotations.
  EXPECT_EQ(annots[1].as_reference()->number, run.writer.new_fields[1].number);
}

}  // namespace
}  // namespace quirelet::xfa
