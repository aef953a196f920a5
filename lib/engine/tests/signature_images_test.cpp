// Signature pictures read within their limits, placed for a click on pages of every rotation, and
// typed signatures drawn upright at the requested height.
#include "quirelet/engine/signature_images.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "quirelet/cos/document.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/engine/signature_drag.hpp"
#include "quirelet/engine/typed_signatures.hpp"
#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A straight-alpha RGBA PNG through libpng itself, independent of the code under test.
Bytes png_file(std::uint32_t width, std::uint32_t height, std::uint8_t alpha = 255) {
  // Transparent black to start with. The loop sets each fourth byte, the alpha, and then the first
  // pixel's red becomes 200, so a decoder that mixed up the channels or scaled colour by alpha
  // would show it. The emptiness check keeps a zero-sized picture from being written out of range.
  Bytes pixels(std::size_t{width} * height * 4, 0);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = alpha;
  if (!pixels.empty()) pixels[0] = 200;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size and stores it in size. The second call
  // writes into a buffer of that size and sets size to the bytes written, to which the file is
  // then cut.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) << image.message;
  Bytes file(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr)) << image.message;
  file.resize(size);
  return file;
}

template <typename Kind>
bool fails_with(const std::expected<SignatureImage, SignatureImageError>& loaded) {
  // Testing for failure first matters: error() may not be called on a result that holds a picture.
  return !loaded && std::holds_alternative<Kind>(loaded.error().kind);
}

TEST(SignatureImages, PngAndJpegAreDecodedToRgbaAndANormalisedPng) {
  const auto png = load_signature_image(png_file(3, 2, 128));
  // The streamed text is evaluated only when the assertion fails, so error() is not reached on a
  // success. The same pattern is used throughout these tests.
  ASSERT_TRUE(png) << png.error().describe();
  EXPECT_EQ(png->width, 3u);
  EXPECT_EQ(png->height, 2u);
  ASSERT_EQ(png->rgba.size(), 3u * 2 * 4);
  EXPECT_EQ(png->rgba.data()[0], 200);
  EXPECT_EQ(png->rgba.data()[3], 128);  // straight alpha survives
  // Loading the normalised PNG again must give the same RGBA bytes, which shows that it was
  // written without loss, alpha of 128 included.
  const auto again = load_signature_image(png->png.span());
  ASSERT_TRUE(again) << again.error().describe();
  EXPECT_EQ(std::vector(again->rgba.span().begin(), again->rgba.span().end()),
            std::vector(png->rgba.span().begin(), png->rgba.span().end()));

  const Bytes rgba(5 * 4 * 4, 255);
  const auto jpeg_file = encode_page_jpeg(5, 4, rgba, 90);
  ASSERT_TRUE(jpeg_file) << jpeg_file.error();
  const auto jpeg = load_signature_image(*jpeg_file);
  ASSERT_TRUE(jpeg) << jpeg.error().describe();
  EXPECT_EQ(jpeg->width, 5u);
  EXPECT_EQ(jpeg->height, 4u);
  // JPEG stores no alpha, so the decoder has to fill in full opacity.
  EXPECT_EQ(jpeg->rgba.data()[3], 255);
  // The first four bytes are PNG's signature: the png field holds a newly encoded PNG even when
  // the input was a JPEG.
  EXPECT_EQ((Bytes(jpeg->png.data(), jpeg->png.data() + 4)), (Bytes{0x89, 'P', 'N', 'G'}));
}

// The normalised copy is deflated at zlib's fastest level (its header says so in FLEVEL 0) and
// filtered row by row: a picture with horizontal and vertical gradients gets more than one
// filter type, which neither an unfiltered writer nor one fixed filter gives.
TEST(SignatureImages, TheNormalisedPngIsFastDeflatedWithAdaptiveRowFilters) {
  constexpr std::uint32_t kSide = 64;
  Bytes pixels(std::size_t{kSide} * kSide * 4, 255);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      std::uint8_t* p = pixels.data() + (std::size_t{y} * kSide + x) * 4;
      // In the upper half red and green repeat the row above, so prediction from above suits them.
      // In the lower half they are constant along a row and green steps by 4 per row (row 40 has
      // 160), so prediction from the left suits them. Multiplying by 4 stays within a byte, as 63
      // * 4 is 252. Blue varies both ways.
      p[0] = static_cast<std::uint8_t>(y < kSide / 2 ? x * 4 : 7);
      p[1] = static_cast<std::uint8_t>(y < kSide / 2 ? 9 : y * 4);
      p[2] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  Bytes file(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr));
  file.resize(size);

  const auto loaded = load_signature_image(file);
  ASSERT_TRUE(loaded) << loaded.error().describe();
  const Bytes png(loaded->png.data(), loaded->png.data() + loaded->png.size());
  Bytes deflated;
  // Walks the PNG's chunks after its 8-byte signature. A chunk is a 4-byte big-endian length, a
  // 4-byte type, the data and a 4-byte checksum, hence 12 + length per step. The loop condition
  // guarantees that the length and type can be read.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length =
        (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) | (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                    png.begin() + static_cast<std::ptrdiff_t>(at) + 8) == "IDAT") {
      // The IDAT chunks together hold one zlib stream that may be split at any byte, so their data
      // is joined before it is inflated.
      deflated.insert(deflated.end(), png.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                      png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  ASSERT_GE(deflated.size(), 2u);
  // FLEVEL is the top two bits of the second header byte: 0x01 >> 6 is 0, while the 0x9C that zlib
  // writes at its default level would give 2.
  EXPECT_EQ(deflated[1] >> 6, 0) << "FLEVEL of the zlib header";

  // An inflated row is one filter-type byte followed by 64 * 4 bytes of pixels, 257 in all, so the
  // whole picture must inflate to 257 * 64 = 16448 bytes.
  const std::size_t row = std::size_t{kSide} * 4 + 1;
  Bytes rows(row * kSide);
  // uncompress reads this as the room available and overwrites it with the bytes produced. The
  // equality check below therefore confirms the assumed row layout before filter bytes are picked
  // out of it.
  uLongf rows_length = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &rows_length, deflated.data(), deflated.size()), Z_OK);
  ASSERT_EQ(rows_length, rows.size());
  std::vector<std::uint8_t> filters;
  for (std::uint32_t y = 0; y < kSide; ++y) filters.push_back(rows[y * row]);
  // unique drops only adjacent repeats, so the list is sorted first. It returns the leftover tail,
  // whose start marks the end of the distinct values: {1, 1, 2, 2} gives a distance of 2, which
  // passes.
  std::ranges::sort(filters);
  EXPECT_GT(std::ranges::unique(filters).begin() - filters.begin(), 1);
  EXPECT_EQ(std::vector(loaded->rgba.span().begin(), loaded->rgba.span().end()), pixels);
}

TEST(SignatureImages, TheFileLimitIsFourMebibytesInclusive) {
  Bytes padded = png_file(2, 2);
  padded.resize(kMaxSignatureFileBytes, 0);  // bytes after IEND are never read
  const auto at_limit = load_signature_image(padded);
  EXPECT_TRUE(at_limit) << at_limit.error().describe();
  // One byte past the limit is enough to be refused, although the picture inside is still 2 by 2
  // pixels: the limit is on the file, not on what is decoded from it.
  padded.push_back(0);
  const auto over = load_signature_image(padded);
  ASSERT_TRUE(fails_with<SignatureImageError::TooLarge>(over));
  EXPECT_EQ(over.error().describe(),
            "Choose an image smaller than 4 MiB and 4 megapixels (at most 4096 pixels per side).");
}

TEST(SignatureImages, OtherFormatsAndBrokenFilesAreRefusedWithTheirTexts) {
  // The size is passed explicitly because the samples contain zero bytes, at which a plain C
  // string would end.
  const auto text = [](const char* bytes, std::size_t size) { return Bytes(bytes, bytes + size); };
  const auto gif = load_signature_image(text("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
  ASSERT_TRUE(fails_with<SignatureImageError::NotPngOrJpeg>(gif));
  EXPECT_EQ(gif.error().describe(), "Choose a PNG or JPEG image.");
  EXPECT_TRUE(fails_with<SignatureImageError::NotPngOrJpeg>(load_signature_image(text("BM\x3a\0\0\0\0\0", 8))));
  EXPECT_TRUE(fails_with<SignatureImageError::NotPngOrJpeg>(load_signature_image(Bytes{})));

  // The opening bytes are JPEG's, so this gets past the format check and fails in the decoder.
  // That is why the kind is Decode here and NotPngOrJpeg for the samples above.
  const auto jpeg = load_signature_image(text("\xff\xd8\xff\xe0 not a real jpeg", 21));
  ASSERT_TRUE(fails_with<SignatureImageError::Decode>(jpeg));
  EXPECT_TRUE(jpeg.error().describe().starts_with("Couldn't decode the signature image: ")) << jpeg.error().describe();
  // The text must be longer than its fixed start, so some reason for the failure follows the
  // colon.
  EXPECT_GT(jpeg.error().describe().size(), std::string("Couldn't decode the signature image: ").size());

  // Half of a PNG still has its signature, so it is taken for a PNG and fails only when decoded.
  Bytes cut = png_file(40, 40);
  cut.resize(cut.size() / 2);
  EXPECT_TRUE(fails_with<SignatureImageError::Decode>(load_signature_image(cut)));

  // Built by hand, because load_signature_image is given bytes and reads no file itself; only the
  // wording is checked.
  const SignatureImageError read{SignatureImageError::Read{"no such file"}};
  EXPECT_EQ(read.describe(), "Couldn't read the signature image: no such file");
}

TEST(SignatureImages, PixelLimitsGoBySideAndByArea) {
  // 4096 * 1024 is 4194304 pixels, exactly 4 megapixels, and is accepted; one more row is refused.
  // Nearly all pixels are equal, so the files deflate to far less than 4 MiB and the refusal comes
  // from the area, not the file size.
  const auto full = load_signature_image(png_file(4096, 1024));
  ASSERT_TRUE(full) << full.error().describe();
  EXPECT_EQ(full->rgba.size(), std::size_t{4096} * 1024 * 4);
  EXPECT_TRUE(fails_with<SignatureImageError::TooLarge>(load_signature_image(png_file(4096, 1025))));
  // A side over 4096 breaks the decoder's own limit.
  EXPECT_TRUE(fails_with<SignatureImageError::Decode>(load_signature_image(png_file(4097, 1))));
}

// Holds a size but no pixels and no PNG, which is enough for placement, since that goes by width
// and height.
SignatureImage picture(std::uint32_t width, std::uint32_t height) {
  return SignatureImage{{}, {}, width, height};
}

render::PageInfo turned(std::uint16_t rotation) {
  render::PageInfo page;
  page.rotation = rotation;
  return page;
}

TEST(SignaturePlacement, TheClickIsTheMiddleOfTheLeftEdgeAsSeen) {
  struct Case {
    std::uint16_t rotation;
    PlacementRect expected;
  };
  // A 600 × 200 picture fits as 96 × 32 points.
  const Case cases[] = {
      {0, {100, 184, 196, 216}},  {90, {84, 200, 116, 296}},  {180, {4, 184, 100, 216}},
      {270, {84, 104, 116, 200}}, {45, {100, 184, 196, 216}},
  };
  // The expected rectangles are in page coordinates. Unturned, the picture runs 96 points right
  // from x = 100 and 16 points to each side of y = 200. At 90 the 96 points run up the page from y
  // = 200, at 180 they run left to x = 4, and at 270 down to y = 104. A rotation of 45 is no
  // quarter turn and is placed as if it were 0.
  for (const Case& c : cases) {
    const auto rect = signature_placement_rect(picture(600, 200), turned(c.rotation), 100, 200, false);
    ASSERT_TRUE(rect) << c.rotation;
    EXPECT_DOUBLE_EQ(rect->x0, c.expected.x0) << c.rotation;
    EXPECT_DOUBLE_EQ(rect->y0, c.expected.y0) << c.rotation;
    EXPECT_DOUBLE_EQ(rect->x1, c.expected.x1) << c.rotation;
    EXPECT_DOUBLE_EQ(rect->y1, c.expected.y1) << c.rotation;
  }
}

TEST(SignaturePlacement, SizesFitTheBoxOfSignatureOrInitials) {
  struct Case {
    std::uint32_t width, height;
    bool initials;
    double w, h;
  };
  // The picture keeps its shape and is scaled to fit 150 by 32 points, or 150 by 24 for initials.
  // 300 by 60 becomes 150 by 30 as a signature, where the width limits it, but 120 by 24 as
  // initials, where the height does. A single zero side still gives a rectangle, of zero width
  // here.
  const Case cases[] = {
      {600, 200, false, 96, 32}, {3000, 100, false, 150, 5}, {600, 200, true, 72, 24}, {3000, 100, true, 150, 5},
      {300, 60, false, 150, 30}, {300, 60, true, 120, 24},   {0, 200, false, 0, 32},
  };
  for (const Case& c : cases) {
    const auto rect = signature_placement_rect(picture(c.width, c.height), turned(0), 0, 0, c.initials);
    ASSERT_TRUE(rect) << c.width << "x" << c.height;
    EXPECT_NEAR(rect->x1 - rect->x0, c.w, 1e-9) << c.width << "x" << c.height;
    EXPECT_NEAR(rect->y1 - rect->y0, c.h, 1e-9) << c.width << "x" << c.height;
  }
  // Without any size there is no scale to work out, and a click that is not a number has no place;
  // both give no rectangle, and the first gives no stamp operation either.
  EXPECT_FALSE(signature_placement_rect(picture(0, 0), turned(0), 0, 0, false));
  EXPECT_FALSE(signature_placement_rect(picture(10, 10), turned(0), std::nan(""), 0, false));
  EXPECT_FALSE(signature_stamp_operation(picture(0, 0), 0, turned(0), 0, 0, false, "me"));
}

TEST(SignaturePlacement, TheStampOperationIsOneLabelledStep) {
  const auto image = load_signature_image(png_file(300, 60));
  ASSERT_TRUE(image) << image.error().describe();
  const auto operation = signature_stamp_operation(*image, 0, turned(0), 100, 200, true, "Ann");
  ASSERT_TRUE(operation);
  const auto* batch = operation->get_if<EditOperation::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->label, "Add initials");
  ASSERT_EQ(batch->operations.size(), 1u);
  const auto* stamp = batch->operations[0].get_if<EditOperation::AddStamp>();
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->name, "Initials");
  EXPECT_EQ(stamp->source.file_name, "signature.png");
  EXPECT_EQ(stamp->source.bytes.data(), image->png.data());  // shared, not copied
  EXPECT_EQ(stamp->text, "Ann");
  // As initials, 300 by 60 pixels become 120 by 24 points. The click at (100, 200) is the middle
  // of the left edge, so y runs from 200 - 12 to 200 + 12 and x from 100 to 220.
  EXPECT_EQ(stamp->from, (PdfPoint{100, 188}));
  EXPECT_EQ(stamp->to, (PdfPoint{220, 212}));

  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  Engine engine;
  const auto id =
      engine.open_bytes("page.pdf", base::SharedBytes(testing::byte_vector(pdf.build("/Root 1 0 R"))), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const auto applied = apply_session_edit(engine, *id, *operation);
  ASSERT_TRUE(applied) << applied.error().describe();
  const DocumentSession& session = *engine.find(*id);
  // The batch leaves a single undo entry that carries the batch's own label, so one undo takes the
  // initials away.
  ASSERT_EQ(session.undo.size(), 1u);
  EXPECT_EQ(session.undo.back().label, "Add initials");
}

// A blank page of 200 by 100 points. The extra text goes inside the page's dictionary, just before
// it closes, so it must be complete entries such as "/Rotate 90".
std::string one_page(std::string_view extra) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] " + std::string(extra) + ">>");
  return pdf.build("/Root 1 0 R");
}

annot::Box bounds(const std::vector<annot::Stroke>& strokes) {
  // Starts inside out so that the first point sets all four sides. With no points at all the box
  // stays inverted.
  annot::Box box{1e300, 1e300, -1e300, -1e300};
  for (const auto& stroke : strokes) {
    for (const annot::Point& point : stroke) {
      box.x0 = std::min(box.x0, point.x);
      box.y0 = std::min(box.y0, point.y);
      box.x1 = std::max(box.x1, point.x);
      box.y1 = std::max(box.y1, point.y);
    }
  }
  return box;
}

TEST(TypedSignatures, StrokesHaveTheHeightAndTurnWithThePage) {
  const auto upright = typed_signature_strokes("Jane Doe", {100, 200}, 32, 0);
  ASSERT_TRUE(upright);
  const annot::Box box = bounds(*upright);
  // The length depends on the letters drawn, so it is measured on the upright signature and reused
  // for the turned ones below.
  const double length = box.x1 - box.x0;
  EXPECT_NEAR(box.y1 - box.y0, 32, 1e-9);
  EXPECT_GT(length, 32);
  EXPECT_NEAR(box.x0, 100, 1e-9);
  EXPECT_NEAR((box.y0 + box.y1) / 2, 200, 1e-9);

  struct Case {
    std::uint32_t rotation;
    annot::Box expected;
  };
  // The height of 32 stays centred on the starting point while the length runs up, left or down
  // from it; a full turn of 360 gives the same box as 0.
  const Case cases[] = {
      {90, {84, 200, 116, 200 + length}},
      {180, {100 - length, 184, 100, 216}},
      {270, {84, 200 - length, 116, 200}},
      {360, {100, 184, 100 + length, 216}},
  };
  for (const Case& c : cases) {
    const auto strokes = typed_signature_strokes("Jane Doe", {100, 200}, 32, c.rotation);
    ASSERT_TRUE(strokes) << c.rotation;
    const annot::Box got = bounds(*strokes);
    EXPECT_NEAR(got.x0, c.expected.x0, 1e-9) << c.rotation;
    EXPECT_NEAR(got.y0, c.expected.y0, 1e-9) << c.rotation;
    EXPECT_NEAR(got.x1, c.expected.x1, 1e-9) << c.rotation;
    EXPECT_NEAR(got.y1, c.expected.y1, 1e-9) << c.rotation;
  }
  // Initials are drawn at their own height.
  const auto initials = typed_signature_strokes("JD", {0, 0}, 24, 0);
  ASSERT_TRUE(initials);
  EXPECT_NEAR(bounds(*initials).y1 - bounds(*initials).y0, 24, 1e-9);
}

TEST(TypedSignatures, TheCommentHoldsItsOutlineInFractionsOfItsRectangleAndDrawsIt) {
  for (const std::uint32_t rotation : {0U, 90U}) {
    SCOPED_TRACE(rotation);
    const auto strokes = typed_signature_strokes("Jane Doe", {100, 200}, 32, rotation);
    const auto placed = typed_signature_comment("Jane Doe", {100, 200}, 32, rotation);
    ASSERT_TRUE(strokes && placed);
    const annot::Box box = bounds(*strokes);
    EXPECT_EQ(placed->corner1, (annot::Point{box.x0, box.y0}));
    EXPECT_EQ(placed->corner2, (annot::Point{box.x1, box.y1}));
    ASSERT_EQ(placed->outline.size(), strokes->size());
    for (std::size_t i = 0; i < strokes->size(); ++i) {
      for (std::size_t j = 0; j < (*strokes)[i].size(); ++j) {
        const annot::Point& f = placed->outline[i][j];
        // Scaling a fraction by the rectangle must lead back to the stroke's own point; the
        // tolerance allows for rounding in the division.
        EXPECT_NEAR(box.x0 + f.x * (box.x1 - box.x0), (*strokes)[i][j].x, 1e-9);
        EXPECT_NEAR(box.y0 + f.y * (box.y1 - box.y0), (*strokes)[i][j].y, 1e-9);
      }
    }
    // The outermost points must come out as exactly 0 and 1, so the outline touches all four sides
    // of its rectangle, turned or not.
    EXPECT_EQ(bounds(placed->outline), (annot::Box{0, 0, 1, 1}));
  }
  EXPECT_FALSE(typed_signature_comment("   ", {0, 0}, 32, 0));

  // Placed through the edit dispatcher, the signature's ink is drawn inside its rectangle.
  Engine engine;
  const auto id = engine.open_bytes("page.pdf", base::SharedBytes(testing::byte_vector(one_page(""))), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  annot::NewComment comment;
  comment.kind = *typed_signature_comment("Jane", {20, 50}, 32, 0);
  const auto applied = apply_session_edit(engine, *id, EditOperation::AddComment{comment});
  ASSERT_TRUE(applied) << applied.error().describe();
  const DocumentSession& session = *engine.find(*id);
  auto document = render::RenderDocument::open(session.render_source, session.render_options);
  render::RenderRequest request;
  request.page = 0;
  request.scale = 1;
  const render::RenderResult drawn = document.run_job(request);
  ASSERT_FALSE(drawn.error) << *drawn.error;
  const auto& rect = std::get<annot::PlacedSignature>(comment.kind);
  std::size_t inside = 0, outside = 0;
  for (std::uint32_t y = 0; y < drawn.height; ++y) {
    for (std::uint32_t x = 0; x < drawn.width; ++x) {
      // Only the lowest byte of the pixel is tested. Values above 100 count as paper, so the faint
      // edges of a stroke are left out of both counts.
      if ((drawn.pixels[std::size_t{y} * drawn.width + x] & 0xFF) > 100) continue;
      // Takes the pixel's centre in page coordinates. At scale 1 a pixel is one point, and image
      // rows run down while the page's y runs up from the bottom: on a page 100 points high, row 0
      // lies at y = 99.5.
      const double px = x + 0.5, py = 100 - (y + 0.5);
      // One point of slack on each side, as a stroke has width and its ink reaches past the line
      // it follows.
      const bool in =
          px >= rect.corner1.x - 1 && px <= rect.corner2.x + 1 && py >= rect.corner1.y - 1 && py <= rect.corner2.y + 1;
      ++(in ? inside : outside);
    }
  }
  EXPECT_GT(inside, 50u);
  EXPECT_EQ(outside, 0u);
}

TEST(TypedSignatures, NothingToDrawOrABadHeightGivesNone) {
  EXPECT_FALSE(typed_signature_strokes("   ", {0, 0}, 32, 0));
  EXPECT_FALSE(typed_signature_strokes("", {0, 0}, 32, 0));
  EXPECT_FALSE(typed_signature_strokes("Jane", {0, 0}, 0, 0));
  EXPECT_FALSE(typed_signature_strokes("Jane", {0, 0}, -3, 0));
  // A NaN compares false with everything, so a test for height <= 0 alone would let it through.
  EXPECT_FALSE(typed_signature_strokes("Jane", {0, 0}, std::nan(""), 0));
}

TEST(SignatureDrag, APlacedPictureIsLiftedWithThePageBehindIt) {
  Engine engine;
  const auto id =
      engine.open_bytes("page.pdf", base::SharedBytes(testing::byte_vector(one_page("/Rotate 90"))), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const auto image = load_signature_image(png_file(300, 60));
  ASSERT_TRUE(image);
  // The rotation given here has to match the page's own /Rotate, because the operation is built
  // without looking at the document.
  const auto operation = signature_stamp_operation(*image, 0, turned(90), 50, 20, false, "Ann");
  ASSERT_TRUE(operation);
  ASSERT_TRUE(apply_session_edit(engine, *id, *operation));
  const DocumentSession& session = *engine.find(*id);

  const auto drag = prepare_signature_drag(session, 0, 0);
  // The result has two layers: an error if the comment could not be looked up, and otherwise a
  // drag that may be absent. Both are checked before the drag is used.
  ASSERT_TRUE(drag) << drag.error();
  ASSERT_TRUE(*drag);
  // These are the pixels of the picture as loaded, not its size on the page.
  EXPECT_EQ((*drag)->image.width, 300u);
  EXPECT_EQ((*drag)->image.height, 60u);
  EXPECT_EQ((*drag)->rotation, 90u);  // turned with its page
  EXPECT_FLOAT_EQ((*drag)->opacity, 1.0f);
  // Turned with its page, it keeps the picture's own 5:1 shape as the page is displayed.
  EXPECT_EQ(signature_stamp_aspect(session, 0, 0), std::optional<float>(5.0f));
  // The background has no comment left on its page.
  const auto behind = engine.open_bytes("behind.pdf", (*drag)->background, std::nullopt);
  ASSERT_TRUE(behind) << behind.error().describe();
  // Asking for comment 0 of the background fails for the same reason as the missing index further
  // down: no such comment exists.
  EXPECT_FALSE(prepare_signature_drag(*engine.find(*behind), 0, 0));
  EXPECT_EQ(engine.find(*id)->undo.size(), 1u);  // the session is left as it was

  const auto drawn = render_preview_at_scale(**drag, 1);
  ASSERT_TRUE(drawn) << drawn.error();
  EXPECT_EQ(drawn->width, 100u);  // the page as displayed, a quarter turn
  EXPECT_EQ(drawn->height, 200u);
  for (const float scale : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    EXPECT_EQ(render_preview_at_scale(**drag, scale).error(), "preview scale must be finite and positive");
  }

  const auto missing = prepare_signature_drag(*engine.find(*id), 0, 3);
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());
}

// The same file with its startxref pointing at the header: it opens only by a rebuild, so every
// save of it is a full rewrite.
std::string with_unreadable_xref(std::string file) {
  // The search for the end marker starts at the last startxref, so it finds the marker belonging
  // to it. Only the text between the two is replaced, and the %%EOF stays. The file must contain a
  // startxref, or replace throws.
  const std::size_t keyword = file.rfind("startxref");
  const std::size_t end = file.find("%%EOF", keyword);
  return file.replace(keyword, end - keyword, "startxref\n0\n");
}

TEST(SignatureDrag, TheBackgroundOfARewrittenFileIsSavedCompactly) {
  Engine engine;
  const auto id = engine.open_bytes(
      "rebuilt.pdf", base::SharedBytes(testing::byte_vector(with_unreadable_xref(one_page("")))), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const auto image = load_signature_image(png_file(40, 20));
  ASSERT_TRUE(image);
  const auto operation = signature_stamp_operation(*image, 0, turned(0), 50, 20, false, "Ann");
  ASSERT_TRUE(operation);
  ASSERT_TRUE(apply_session_edit(engine, *id, *operation));

  const auto drag = prepare_signature_drag(*engine.find(*id), 0, 0);
  ASSERT_TRUE(drag) << drag.error();
  ASSERT_TRUE(*drag);
  // Written as the engine writes every file: objects in object streams, a cross-reference stream.
  const auto behind = cos::load_document((*drag)->background, std::nullopt, 1ULL << 30);
  ASSERT_TRUE(behind) << behind.error().describe();
  ASSERT_FALSE(behind->sections().empty());
  EXPECT_TRUE(behind->sections().back().is_stream);
  // The background opens through its own cross-reference data and needs no rebuild, unlike the
  // file it was made from.
  EXPECT_TRUE(behind->repair_notes().empty());
}

TEST(SignatureDrag, OtherCommentsGiveNone) {
  Engine engine;
  const auto id =
      engine.open_bytes("page.pdf",
                        base::SharedBytes(testing::byte_vector(one_page(
                            "/Annots [<< /Type /Annot /Subtype /Stamp /Name /QZCustomSignature /Rect [0 0 10 10] >> "
                            "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>]"))),
                        std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  // Comment 0 is a stamp with a signature's name but no appearance to take a picture from, and
  // comment 1 is a text note. Both exist, so the call succeeds with an empty result instead of the
  // error given for a missing comment.
  for (const std::uint64_t comment : {0u, 1u}) {
    const auto drag = prepare_signature_drag(*engine.find(*id), 0, comment);
    ASSERT_TRUE(drag) << drag.error();
    EXPECT_FALSE(*drag) << comment;
    EXPECT_FALSE(signature_stamp_aspect(*engine.find(*id), 0, comment)) << comment;
  }
}

}  // namespace
}  // namespace quirelet::engine
