// Every dynamic XFA form of the corpus laid out into real pages: the written document passes
// qpdf's check, and its pages draw alike in our rasteriser, mutool and pdftoppm.
#include <gtest/gtest.h>

#include "page_images.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/xfa/layout_driver.hpp"
#include "quirelet/xfa/template.hpp"
#include "xfa_corpus.hpp"
#include "xfa_writer_fixture.hpp"

namespace quirelet::xfa {
namespace {

constexpr double kRequiredAgreement = 0.98;
constexpr std::uint64_t kComparedPages = 3;

// Renderers round a fractional page size either way: the larger picture is cut to the common
// size when the two differ by at most a pixel on each side.
annot::test::RgbImage cut_to(const annot::test::RgbImage& image, std::uint32_t width, std::uint32_t height) {
  if (image.width < width || image.height < height || image.width > width + 1 || image.height > height + 1) {
    return image;
  }
  annot::test::RgbImage out{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = image.at(0, y);
    out.rgb.insert(out.rgb.end(), row, row + std::size_t{width} * 3);
  }
  return out;
}

TEST(XfaWriteCorpus, EveryDynamicFormLaysOutIntoCheckedPages) {
  QUIRELET_REQUIRE_CORPUS();
  if (!quirelet::testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const auto corpus = *quirelet::testing::corpus_dir();
  std::size_t laid_out = 0;
  for (const std::string& path : testing::xfa_corpus_files()) {
    SCOPED_TRACE(path);
    const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(corpus / path);
    auto loaded = cos::load_document(base::SharedBytes(bytes), std::nullopt, cos::kMaxDocumentDecodeLimit);
    if (!loaded || !needs_xfa_layout(*loaded)) continue;
    auto record = XfaLayoutForm(*loaded);
    if (!record) {
      // Only a form without a readable template may stay as it is.
      EXPECT_TRUE(record.error().is<XfaError::Template>()) << record.error().fmt();
      EXPECT_FALSE(read_xfa_template(*loaded)) << record.error().fmt();
      continue;
    }
    ASSERT_GT(record->pages, 0u);
    ++laid_out;
    auto saved = cos::save(*loaded, {});
    ASSERT_TRUE(saved) << saved.error().describe();
    const auto check = quirelet::testing::run_qpdf("--check", *saved, quirelet::testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
    const cos::CosDocument reread = testing::load(std::string(saved->begin(), saved->end()));
    // The stored record keeps the writer's warnings; the counts are the layout's.
    const auto stored = read_xfa_layout_record(reread);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pages, record->pages);
    EXPECT_EQ(stored->fields, record->fields);
    // The first pages drawn by our rasteriser agree with the other renderers at 72 dpi.
    for (std::size_t page = 0; page < std::min<std::uint64_t>(record->pages, kComparedPages); ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      const auto ours = annot::test::render_ours(*saved, page);
      ASSERT_TRUE(ours);
      for (const std::string tool : {"pdftoppm", "mutool"}) {
        const auto drawn = annot::test::render_with(tool, *saved, static_cast<int>(page + 1));
        if (!drawn) continue;  // the tool is not installed
        const std::uint32_t width = std::min(ours->width, drawn->width);
        const std::uint32_t height = std::min(ours->height, drawn->height);
        const auto mine = cut_to(*ours, width, height);
        const auto theirs = cut_to(*drawn, width, height);
        EXPECT_GE(annot::test::agreement(mine, theirs, 0, 0, width, height), kRequiredAgreement) << tool;
      }
    }
  }
  EXPECT_GT(laid_out, 0u);
}

}  // namespace
}  // namespace quirelet::xfa
