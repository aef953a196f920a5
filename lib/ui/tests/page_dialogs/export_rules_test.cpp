/*
 * Checks the export rules first as plain functions, from file stems and JPEG quality to file names
 * and notices, and then whole export jobs without a window. For the jobs, a fixture builds an
 * ExportJob over a generated PDF and a scratch folder, runs it to its end on the test's own thread
 * and reads the last notice from the progress object they share. Page numbers go in counted from 0
 * and come out in names and notices counted from 1.
 */
#include "page_dialogs/export_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "export_fixtures.hpp"
#include "page_dialogs/export_job.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

// The table fits two passes, first over trailing ".pdf" and then over trailing ".PDF". So
// a.PDF.pdf loses both and becomes a, while Report.pdf.PDF loses just the capital one, as the
// lower-case pass is already over. Mixed case such as .Pdf is not an extension here, and a bare
// .pdf leaves an empty stem.
TEST(ExportDialogRules, StemDropsEveryTrailingPdfSpelledOneOfTwoWays) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"report.pdf.pdf", "report"},
      {"scan.PDF", "scan"},
      {"Scan.Pdf", "Scan.Pdf"},
      {"Report.pdf.PDF", "Report.pdf"},
      {"notes", "notes"},
      {"a.PDF.pdf", "a"},
      {".pdf", ""},
      {"draft.pdf.txt", "draft.pdf.txt"},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(export_stem(name), stem) << name;
}

TEST(ExportDialogRules, JpegQualitySurvivesOnlyWhileJpegStaysChosen) {
  PageImageFormat format;
  EXPECT_EQ(format.kind, ExportImageKind::Png);
  format = choose_image_format(format, ExportImageKind::Jpeg);
  EXPECT_EQ(format, (PageImageFormat{ExportImageKind::Jpeg, 85}));
  format.quality = 40;
  // Choosing JPEG again must not reset the quality the user set to 40. Going through PNG does, and
  // the next JPEG starts at 85.
  format = choose_image_format(format, ExportImageKind::Jpeg);
  EXPECT_EQ(format.quality, 40);
  format = choose_image_format(format, ExportImageKind::Png);
  format = choose_image_format(format, ExportImageKind::Jpeg);
  EXPECT_EQ(format, (PageImageFormat{ExportImageKind::Jpeg, 85}));
}

TEST(ExportDialogRules, NamesAndNoticesOfTheWrittenFiles) {
  EXPECT_EQ(page_image_file_name("Report", 2, ExportImageKind::Png), "Report_page_3.png");
  EXPECT_EQ(page_image_file_name("report.Pdf", 0, ExportImageKind::Jpeg), "report.Pdf_page_1.jpg");
  EXPECT_EQ(page_image_file_name("r", 9, ExportImageKind::Tiff), "r_page_10.tif");
  // The page is an index and gets 1 added, but the image number is used as given: 5 becomes 0005.
  // Four digits are a minimum, so 12345 is not cut.
  EXPECT_EQ(placed_image_file_name("Report", 1, 5, "jpg"), "Report_Page_2_Image_0005.jpg");
  EXPECT_EQ(placed_image_file_name("Report", 0, 12345, "png"), "Report_Page_1_Image_12345.png");

  EXPECT_EQ(exported_images_notice(1, 0, ""), "Exported 1 image");
  // Zero takes the plural, and the bracket with the reason appears when something was skipped.
  EXPECT_EQ(exported_images_notice(0, 0, ""), "Exported 0 images");
  EXPECT_EQ(exported_images_notice(3, 2, "a mask"), "Exported 3 images (2 not exported: a mask)");
  EXPECT_EQ(exported_text_notice(1), "Exported the text of 1 page");
  EXPECT_EQ(exported_text_notice(4), "Exported the text of 4 pages");
  EXPECT_EQ(export_final_notice(export_stopped_notice("disk full"), "/tmp/out"),
            "Export stopped: disk full to /tmp/out");

  EXPECT_EQ(export_running_notice(0, 1), std::nullopt);
  EXPECT_EQ(export_running_notice(2, 5), "Exporting\u2026 2 of 5");
  EXPECT_EQ(resolution_text(150), "150 pixels/inch");
  EXPECT_EQ(resolution_text(72.5), "72.5 pixels/inch");
  EXPECT_EQ(minimum_size_text(0), "No limit");
  EXPECT_EQ(minimum_size_text(64), "64 pixels");
}

class ExportDialogJob : public ::testing::Test {
 protected:
  // A document of `page_count` pages of words, exporting `pages`.
  ExportJob job_of(ExportKind kind, std::uint64_t page_count, std::vector<std::uint64_t> pages) {
    const std::string pdf = fixtures::words_pdf(static_cast<int>(page_count));
    ExportJob job;
    job.kind = kind;
    job.stem = "Doc";
    job.folder = scratch_.path();
    job.source = base::SharedBytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
    job.pages = std::move(pages);
    job.page_count = page_count;
    // The total is taken from job.pages, since the parameter was moved from just above and can no
    // longer be relied on.
    job.progress = std::make_shared<ExportProgress>(job.pages.size());
    return job;
  }
  std::string final_notice(const ExportJob& job) {
    run_export_job(job);
    const ExportProgress::Snapshot end = job.progress->snapshot();
    // Done must reach the total even when a job stops early, as in the write failure below, where
    // two of five pages are written.
    EXPECT_EQ(end.done, end.total);
    return end.message.value_or("");
  }
  ui::testing::ScratchFolder scratch_;
};

TEST_F(ExportDialogJob, AWriteFailureStopsAtThatPageAndKeepsTheEarlierFiles) {
  // A folder where the third image would go makes its write fail.
  fs::create_directory(scratch_.path() / "Doc_page_3.png");
  const ExportJob job = job_of(ExportKind::Image, 5, {0, 1, 2, 3, 4});
  const std::string notice = final_notice(job);
  EXPECT_TRUE(notice.starts_with("Export stopped: Doc_page_3.png: ")) << notice;
  EXPECT_TRUE(notice.ends_with(" to " + scratch_.path().string())) << notice;
  EXPECT_TRUE(fs::is_regular_file(scratch_.path() / "Doc_page_1.png"));
  EXPECT_TRUE(fs::is_regular_file(scratch_.path() / "Doc_page_2.png"));
  EXPECT_FALSE(fs::exists(scratch_.path() / "Doc_page_4.png"));
}

TEST_F(ExportDialogJob, PagesWithoutImagesExportNoneAndTextSeparatesPagesByFormFeeds) {
  EXPECT_EQ(final_notice(job_of(ExportKind::AllImages, 2, {0, 1})), "Exported 0 images to " + scratch_.path().string());
  EXPECT_EQ(final_notice(job_of(ExportKind::Text, 3, {0, 2})),
            "Exported the text of 2 pages to " + scratch_.path().string());
  std::ifstream in(scratch_.path() / "Doc.txt", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Page 1"), std::string::npos) << text;
  EXPECT_NE(text.find("\fPage 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("Page 2"), std::string::npos) << text;
  // Form feeds stand between pages, not after them: two pages give one, and the text ends with a
  // plain newline.
  EXPECT_EQ(std::ranges::count(text, '\f'), 1);
  EXPECT_TRUE(text.ends_with("here\n")) << text;
}

}  // namespace
}  // namespace quirelet::gui
