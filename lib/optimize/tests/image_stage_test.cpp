// The image stage and the run around it: what is replaced, what is left exactly as it was, and
// how progress and cancellation behave.
#include "fixtures.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/optimize/images.hpp"
#include "quirelet/optimize/optimize.hpp"

namespace quirelet::optimize {
namespace {

// Returning true lets the run go on; a callback that returns false cancels it.
const auto kGoOn = [](const OptimizeProgress&) { return true; };

// Turns off these document passes so that a change found after a run comes from the image stage.
// The checks on an empty change list need this: many fixtures hold raw, unfiltered image data,
// which the Flate pass could otherwise rewrite.
OptimizeOptions images_only() {
  OptimizeOptions options;
  options.discard_thumbnails = options.discard_alternate_images = false;
  options.flate_unencoded = options.remove_invalid_links = options.remove_unreferenced_dests = false;
  return options;
}

// Returns a copy, so a stream taken before a run can still be compared once the run has replaced
// the object. An object that is not a stream fails the test with its number and gives an empty
// stream, which lets the remaining checks run.
cos::CosStream stream_of(const cos::CosDocument& document, std::uint32_t number) {
  const cos::CosStream* stream = document.get_object(number)->as_stream();
  EXPECT_NE(stream, nullptr) << number;
  return stream != nullptr ? *stream : cos::CosStream{};
}

// Changes the document in place; callers look at the same document afterwards. A failed run is
// recorded as a test failure and yields a default report, so the callers can read its counts
// without a check of their own.
OptimizeReport run(cos::CosDocument& document, const OptimizeOptions& options = images_only()) {
  auto report = optimize_document(document, options, kGoOn);
  EXPECT_TRUE(report.has_value());
  return report.value_or(OptimizeReport{});
}

TEST(ImageStage, DownsamplesAnImageDrawnAboveTheThreshold) {
  // 400 pixels across one inch: 400 ppi, above 225, so it goes to 150 ppi.
  test::ImagePage page{"72 0 0 72 0 0 cm /Im0 Do", {{test::rgb_image_dict(400, 400), test::ramp_pixels(400, 400, 3)}}};
  cos::CosDocument document = test::load(page.build());
  const OptimizeReport report = run(document);
  EXPECT_EQ(report.images, 1u);
  EXPECT_EQ(report.images_resampled, 1u);
  // The image has no filter, so its stored length is the raw sample size, 480,000 bytes.
  EXPECT_EQ(report.image_bytes_before, 400u * 400u * 3u);
  const cos::CosStream image = stream_of(document, 5);
  // One inch at 150 ppi needs 150 pixels: 400 * 150 / 400.
  EXPECT_EQ(image.dict.get_integer("Width"), 150);
  EXPECT_EQ(image.dict.get_integer("Height"), 150);
  EXPECT_EQ(image.dict.get_name("Filter"), "DCTDecode");
  EXPECT_EQ(report.image_bytes_after, stored_data_length(image));
  // The new data decodes back to the declared size.
  const auto pixels = decode_image_pixels(image, 3);
  // Stops here on failure because the next line dereferences the result. The expected size is 150
  // * 150 * 3 = 67,500 bytes.
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->size(), 150u * 150u * 3u);
}

// 225 pixels across 72 points is exactly 225 ppi. The threshold has to be exceeded before an image
// is downsampled, so this one keeps its size and is counted as recompressed, not as resampled.
TEST(ImageStage, AtTheThresholdOnlyRecompresses) {
  test::ImagePage page{"72 0 0 72 0 0 cm /Im0 Do", {{test::rgb_image_dict(225, 225), test::ramp_pixels(225, 225, 3)}}};
  cos::CosDocument document = test::load(page.build());
  const OptimizeReport report = run(document);
  EXPECT_EQ(report.images_recompressed, 1u);
  EXPECT_EQ(report.images_resampled, 0u);
  EXPECT_EQ(stream_of(document, 5).dict.get_integer("Width"), 225);
}

// Images the stage must leave exactly as they are, whatever the settings.
TEST(ImageStage, LeavesUnusableImagesUntouched) {
  // 100 x 100 RGB takes exactly these 30,000 bytes. The case that declares 101 rows needs 30,300
  // and so comes up 300 short, while the damaged Flate case labels the same raw bytes as a
  // compressed stream, which they are not.
  const std::string ramp = test::ramp_pixels(100, 100, 3);
  const std::pair<const char*, std::string> cases[] = {
      {"damaged Flate data", test::rgb_image_dict(100, 100, "/Filter /FlateDecode")},
      {"CMYK", "/Width 100 /Height 100 /ColorSpace /DeviceCMYK /BitsPerComponent 8"},
      {"Decode array", test::rgb_image_dict(100, 100, "/Decode [1 0 1 0 1 0]")},
      {"16 bits", "/Width 100 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 16"},
      {"no BitsPerComponent", "/Width 100 /Height 100 /ColorSpace /DeviceRGB"},
      {"stencil mask", test::rgb_image_dict(100, 100, "/ImageMask true")},
      {"JBIG2", test::rgb_image_dict(100, 100, "/Filter /JBIG2Decode")},
      {"Flate then DCT", test::rgb_image_dict(100, 100, "/Filter [/FlateDecode /DCTDecode]")},
      {"too few samples", test::rgb_image_dict(100, 101)},
      {"missing soft mask", test::rgb_image_dict(100, 100, "/SMask 99 0 R")},
  };
  // Drawn over one inch the images have 100 ppi, below the threshold, so recompression is the
  // change being ruled out here. A fresh document for each case keeps the change lists apart.
  for (const auto& [what, dict] : cases) {
    test::ImagePage page{"72 0 0 72 0 0 cm /Im0 Do", {{dict, ramp}}};
    cos::CosDocument document = test::load(page.build());
    const cos::CosStream before = stream_of(document, 5);
    const OptimizeReport report = run(document);
    // An image that cannot be replaced still counts as seen.
    EXPECT_EQ(report.images, 1u) << what;
    EXPECT_EQ(report.images_resampled + report.images_recompressed, 0u) << what;
    EXPECT_TRUE(stream_of(document, 5) == before) << what;
    // Equal content is not enough: the stage must not even record a rewrite of the object with the
    // same data.
    EXPECT_TRUE(document.changes().empty()) << what;
  }
}

// Runs the same page twice, with and without /Matte on the soft mask. Without it, image and mask
// both go from 400 to 150 pixels. With it, the mask cannot be resampled, and the image stays at
// full size too, so that the pair never ends up half changed.
TEST(ImageStage, SoftMaskFollowsItsImageOrHoldsItBack) {
  for (const bool matte : {false, true}) {
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /XObject << /Im0 5 0 R /Im1 6 0 R >> >> >>");
    // The mask is drawn on the page as well; it is still no work item of its own.
    pdf.add_stream("", "q 72 0 0 72 0 0 cm /Im0 Do Q q 72 0 0 72 0 0 cm /Im1 Do Q");
    // The builder numbers objects in the order they are added, so the image becomes 5 and the mask
    // 6. The /SMask reference and the page resources rely on that order.
    pdf.add_stream("/Type /XObject /Subtype /Image " + test::rgb_image_dict(400, 400, "/SMask 6 0 R"),
                   test::ramp_pixels(400, 400, 3));
    pdf.add_stream(std::string("/Type /XObject /Subtype /Image /Width 400 /Height 400 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8") +
                       (matte ? " /Matte [0 0 0]" : ""),
                   test::ramp_pixels(400, 400, 1));
    cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
    const OptimizeReport report = run(document);
    // Two XObjects are drawn, yet the count is one, because object 6 is handled as part of object
    // 5.
    EXPECT_EQ(report.images, 1u);
    EXPECT_EQ(report.images_resampled, matte ? 0u : 1u);
    const cos::CosStream mask = stream_of(document, 6);
    EXPECT_EQ(mask.dict.get_integer("Width"), matte ? 400 : 150);
    if (!matte) {
      // The mask is stored with lossless Flate, even though its image becomes a JPEG.
      EXPECT_EQ(mask.dict.get_name("Filter"), "FlateDecode");
    }
    // The new mask takes over object number 6, so the image's reference stays valid in both cases.
    EXPECT_EQ(stream_of(document, 5).dict.get_reference("SMask"), (cos::ObjectId{6, 0}));
  }
}

// The size test weighs the image and its new soft mask together, while the report counts the
// images alone: a flat image that compresses to almost nothing may come back larger as JPEG data
// and still be replaced, because its downsampled mask saves more than that.
TEST(ImageStage, ImageAndNewMaskPassTheSizeTestTogether) {
  const std::string flat(400u * 400u * 3u, '\x80');
  // 480,000 equal bytes shrink to very little under Flate, which makes the old image hard to beat
  // on its own.
  const cos::CosStream packed = cos::CosStream::new_flate({}, base::byte_view(flat));
  std::string mask_pixels(400u * 400u, '\0');
  std::uint32_t noise = 12345;
  // Noise hardly compresses, so the mask's size follows its pixel count: 160,000 bytes before,
  // about 22,500 after downsampling to 150 x 150. The fixed seed gives the same bytes on every
  // run, and the unsigned arithmetic wraps around by definition. The top byte is used because the
  // low bits of such a generator repeat after short periods.
  for (char& pixel : mask_pixels) {
    noise = noise * 1103515245u + 12345u;
    pixel = static_cast<char>(noise >> 24);
  }
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R "
      ">> >> >>");
  pdf.add_stream("", "q 72 0 0 72 0 0 cm /Im0 Do Q");
  // The raw bytes of the packed stream are already Flate data, so they are stored as they are
  // beneath a matching /Filter entry.
  pdf.add_stream(
      "/Type /XObject /Subtype /Image /Filter /FlateDecode " + test::rgb_image_dict(400, 400, "/SMask 6 0 R"),
      std::string(packed.raw().begin(), packed.raw().end()));
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 400 /Height 400 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 mask_pixels);
  cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
  // Has to be measured before the run, which replaces object 5.
  const std::uint64_t old_image = stored_data_length(stream_of(document, 5));
  const OptimizeReport report = run(document);
  EXPECT_EQ(report.images_resampled, 1u);
  const cos::CosStream image = stream_of(document, 5);
  const cos::CosStream mask = stream_of(document, 6);
  EXPECT_EQ(image.dict.get_integer("Width"), 150);
  EXPECT_EQ(mask.dict.get_integer("Width"), 150);
  // The mask's 160,000 bytes are left out of the report's figure.
  EXPECT_EQ(report.image_bytes_before, old_image);
  EXPECT_EQ(report.image_bytes_after, stored_data_length(image));
  // Shows that the fixture really reaches the case under test: judged alone, the new image would
  // have lost.
  EXPECT_GT(report.image_bytes_after, report.image_bytes_before);
  // The old mask was unfiltered, so its pixel count is also its stored size.
  EXPECT_LT(stored_data_length(image) + stored_data_length(mask), old_image + mask_pixels.size());
}

// Without downsampling, Jpeg leads to a replacement while Zip and Retain leave the image alone.
// Once the image is downsampled it has to be encoded again, so Retain replaces it too. At 18
// points, a quarter of an inch, 100 pixels make 400 ppi.
TEST(ImageStage, CompressionChoiceDecidesWhatIsTried) {
  struct Case {
    ImageCompression compression;
    const char* content;
    bool replaced;
  };
  // 100 x 100 drawn at 100 ppi (not downsampled) or at 400 ppi (downsampled).
  const Case cases[] = {
      {ImageCompression::Zip, "100 0 0 100 0 0 cm /Im0 Do", false},
      {ImageCompression::Retain, "100 0 0 100 0 0 cm /Im0 Do", false},
      {ImageCompression::Retain, "18 0 0 18 0 0 cm /Im0 Do", true},
      {ImageCompression::Jpeg, "100 0 0 100 0 0 cm /Im0 Do", true},
  };
  for (const Case& c : cases) {
    test::ImagePage page{c.content, {{test::rgb_image_dict(100, 100), test::ramp_pixels(100, 100, 3)}}};
    cos::CosDocument document = test::load(page.build());
    OptimizeOptions options = images_only();
    // The image is DeviceRGB, so the colour settings are the ones that apply to it.
    options.color.compression = c.compression;
    const OptimizeReport report = run(document, options);
    // The two counters are added because a replacement counts as resampled or as recompressed,
    // depending on the resolution in the case.
    EXPECT_EQ(report.images_resampled + report.images_recompressed, c.replaced ? 1u : 0u) << c.content;
  }
}

// The JPEG data holds 64 x 64 pixels while the dictionary declares 80 x 80. Decoding refuses such
// data, so the stage has no pixels to work with and leaves the object alone.
TEST(ImageStage, JpegWhoseOwnSizeDisagreesIsKept) {
  const auto pixels = testing::byte_vector(test::ramp_pixels(64, 64, 3));
  // Serves as a plain encoder here, to obtain valid JPEG data of a known size.
  const auto jpeg = recompress_image(cos::CosStream{}, pixels, 3, 64, 64, ImageCompression::Jpeg, 60, false);
  ASSERT_TRUE(jpeg);
  const std::string data = testing::text_of(jpeg->raw());
  test::ImagePage page{"72 0 0 72 0 0 cm /Im0 Do", {{test::rgb_image_dict(80, 80, "/Filter /DCTDecode"), data}}};
  cos::CosDocument document = test::load(page.build());
  EXPECT_FALSE(decode_image_pixels(stream_of(document, 5), 3));
  (void)run(document);
  EXPECT_TRUE(document.changes().empty());
}

TEST(ImageStage, EncoderLimitsAndQualityClamps) {
  // 70,000 is beyond what the 16-bit size fields of a JPEG can hold (65,535). Flate data has no
  // such limit, so the same row passes as Zip.
  const std::vector<std::uint8_t> wide(70'000, 128);
  EXPECT_FALSE(recompress_image(cos::CosStream{}, wide, 1, 70'000, 1, ImageCompression::Jpeg, 60, false));
  EXPECT_TRUE(recompress_image(cos::CosStream{}, wide, 1, 70'000, 1, ImageCompression::Zip, 60, false));
  // The longest side JPEG readers draw is 65,500.
  const std::vector<std::uint8_t> longest(65'500, 128);
  const std::vector<std::uint8_t> past(65'501, 128);
  // The limit is checked for width and height separately, so each length is tried lying and
  // standing.
  EXPECT_TRUE(recompress_image(cos::CosStream{}, longest, 1, 65'500, 1, ImageCompression::Jpeg, 60, false));
  EXPECT_TRUE(recompress_image(cos::CosStream{}, longest, 1, 1, 65'500, ImageCompression::Jpeg, 60, false));
  EXPECT_FALSE(recompress_image(cos::CosStream{}, past, 1, 65'501, 1, ImageCompression::Jpeg, 60, false));
  EXPECT_FALSE(recompress_image(cos::CosStream{}, past, 1, 1, 65'501, ImageCompression::Jpeg, 60, false));
  const auto pixels = testing::byte_vector(test::ramp_pixels(32, 32, 1));
  // Dereferences the result unchecked, so it suits only input that is sure to encode, such as this
  // 32 x 32 ramp.
  const auto at = [&](std::uint8_t quality) {
    return testing::text_of(
        recompress_image(cos::CosStream{}, pixels, 1, 32, 32, ImageCompression::Jpeg, quality, false)->raw());
  };
  EXPECT_EQ(at(0), at(1));
  EXPECT_EQ(at(255), at(100));
  // Without this, the two equalities above would also hold if the quality were ignored.
  EXPECT_NE(at(1), at(100));
}

// Short filter names count like the long ones, and a missing filter or an empty array is Plain. A
// DCT filter counts as Dct when it stands alone; behind another filter the chain is Other. Entries
// that are not names give Other instead of an error.
TEST(ImageStage, FilterClasses) {
  const std::pair<const char*, ImageFilterClass> cases[] = {
      {"", ImageFilterClass::Plain},
      {"/Filter /Fl", ImageFilterClass::Plain},
      {"/Filter []", ImageFilterClass::Plain},
      {"/Filter [/A85 /FlateDecode]", ImageFilterClass::Plain},
      {"/Filter /DCTDecode", ImageFilterClass::Dct},
      {"/Filter [/DCT]", ImageFilterClass::Dct},
      {"/Filter [/FlateDecode /DCTDecode]", ImageFilterClass::Other},
      {"/Filter /JPXDecode", ImageFilterClass::Other},
      {"/Filter [1]", ImageFilterClass::Other},
      {"/Filter 3", ImageFilterClass::Other},
  };
  // The entries go through the loader, so the classifier sees a parsed dictionary as it would in a
  // real document.
  for (const auto& [entries, expected] : cases) {
    testing::PdfBuilder pdf;
    pdf.add(std::string("<< ") + entries + " >>");
    const cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
    EXPECT_EQ(classify_image_filter(*document.get_object(1)->as_dictionary()), expected) << entries;
  }
}

// The page draws a line and no image. The image step is still reported once, with zero of zero,
// before the clean-up step.
TEST(OptimizerRun, ProgressWithoutImages) {
  test::ImagePage page{"0 0 m 1 1 l S", {}};
  cos::CosDocument document = test::load(page.build());
  std::vector<OptimizeProgress> seen;
  ASSERT_TRUE(optimize_document(document, OptimizeOptions{}, [&](const OptimizeProgress& p) {
    seen.push_back(p);
    return true;
  }));
  EXPECT_EQ(seen, (std::vector<OptimizeProgress>{ImageStep{0, 0}, CleaningUp{}}));
}

// The callback accepts index 0 and refuses index 1 as well as any other kind of progress. An
// image's step is reported before work on it starts, so object 5 is already replaced and object 6
// is untouched. Cancelling does not undo finished work.
TEST(OptimizerRun, CancelledAtTheSecondImageKeepsTheFirstAndRunsNoPass) {
  const std::string ramp = test::ramp_pixels(400, 400, 3);
  test::ImagePage page{"72 0 0 72 0 0 cm /Im0 Do /Im1 Do",
                       {{test::rgb_image_dict(400, 400), ramp}, {test::rgb_image_dict(400, 400), ramp}}};
  cos::CosDocument document = test::load(page.build());
  auto result = optimize_document(document, OptimizeOptions{}, [](const OptimizeProgress& p) {
    const auto* step = std::get_if<ImageStep>(&p);
    return step != nullptr && step->index < 1;
  });
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().cancelled());
  EXPECT_EQ(result.error().message(), "the optimization was cancelled");
  EXPECT_EQ(stream_of(document, 5).dict.get_integer("Width"), 150);
  EXPECT_EQ(stream_of(document, 6).dict.get_integer("Width"), 400);
  // The unencoded page content would have been compressed by a pass: none ran.
  EXPECT_FALSE(stream_of(document, 4).dict.contains("Filter"));
}

TEST(OptimizerRun, NoPageTreeBeforeAnyProgress) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [] /Count 0 >>");
  cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
  // Loading would repair a direct catalog, so the trailer is changed afterwards.
  document.set_trailer_entry("Root", *document.get_object(1));
  bool called = false;
  // The assignment sets the flag and also returns true, so the callback would not itself cancel
  // the run.
  auto result = optimize_document(document, OptimizeOptions{}, [&](const OptimizeProgress&) { return called = true; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "the document has no page tree");
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace quirelet::optimize
