// The Recognize Text dialog's rules, the texts of the recognition runs, and the two jobs run on
// the test's own thread over real files with the real models (skipped when the models are absent).
#include "review/ocr_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quirelet/engine/engine.hpp"
#include "quirelet/ocr/recognizer.hpp"
#include "review/ocr_job.hpp"
#include "scanned_pages.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

TEST(OcrScreensRules, TheRangeFollowsTheDocument) {
  struct Case {
    std::uint64_t first, last, pages, want_first, want_last;
  };
  // The expected values follow from limiting the last page to 1 through the page count first, then
  // the first page to 1 through that last page. So 5-9 of 3 becomes 3-3, and 4-2 of 10 becomes 2-2
  // because the start gives way to the end. A document of 0 pages is treated as having one.
  for (const Case c : {Case{5, 9, 3, 3, 3}, Case{0, 0, 5, 1, 1}, Case{2, 7, 5, 2, 5}, Case{4, 2, 10, 2, 2},
                       Case{3, 3, 0, 1, 1}, Case{1, 1, 1, 1, 1}}) {
    OcrOptions options;
    options.first_page = c.first;
    options.last_page = c.last;
    clamp_ocr_range(options, c.pages);
    EXPECT_EQ(options.first_page, c.want_first) << c.first << "-" << c.last << " of " << c.pages;
    EXPECT_EQ(options.last_page, c.want_last) << c.first << "-" << c.last << " of " << c.pages;
  }
}

TEST(OcrScreensRules, PageListsAndOptions) {
  struct Case {
    OcrPageChoice choice;
    std::uint64_t first, last;
    std::vector<std::uint64_t> want;
  };
  // The range ends count from 1 but the list holds indexes from 0, so 2-4 gives 1, 2, 3. The
  // current page is passed as an index already, so 6 comes back unchanged. All pages is expressed
  // as an empty list, not as every index written out.
  const std::vector<Case> cases = {{OcrPageChoice::AllPages, 2, 4, {}},
                                   {OcrPageChoice::CurrentPage, 2, 4, {6}},
                                   {OcrPageChoice::Range, 2, 4, {1, 2, 3}},
                                   {OcrPageChoice::Range, 3, 3, {2}},
                                   // Ending before it starts asks for nothing, which means every page.
                                   {OcrPageChoice::Range, 5, 3, {}}};
  for (const Case& c : cases) {
    OcrOptions options;
    options.page_choice = c.choice;
    options.first_page = c.first;
    options.last_page = c.last;
    EXPECT_EQ(ocr_page_list(options, 6), c.want) << static_cast<int>(c.choice) << " " << c.first << "-" << c.last;
  }
  // Untouched options give the 300 dpi label. Only the resolution is changed before the request is
  // built, so skipping pages with text and the language "en" are what the defaults yield.
  OcrOptions options;
  EXPECT_EQ(resolution_label(options.resolution), "300 dpi");
  options.resolution = 72;
  const engine::OcrOptions request = recognition_options(options);
  EXPECT_EQ(request.dpi, 72.0F);
  EXPECT_TRUE(request.skip_text_pages);
  EXPECT_EQ(request.language, "en");
}

TEST(OcrScreensRules, Texts) {
  // The first number counts finished items and the text names the one in hand, one higher and
  // capped at the total: 1 of 4 done reads "file 2 of 4", 7 of 3 reads "page 3 of 3". A total of 0
  // reads as 1.
  EXPECT_EQ(recognition_progress_text(false, 0, 0), "Recognizing text\u2026 page 1 of 1");
  EXPECT_EQ(recognition_progress_text(false, 7, 3), "Recognizing text\u2026 page 3 of 3");
  EXPECT_EQ(recognition_progress_text(true, 1, 4), "Recognizing text\u2026 file 2 of 4");
  struct Summary {
    std::uint64_t words, pages, noted;
    const char* want;
  };
  // Words, pages and noted pages each choose singular or plural by their own count, and the clause
  // about existing text is dropped when none were noted.
  for (const Summary& s : {Summary{12, 3, 2, "Recognized 12 words on 3 pages; 2 pages already had text"},
                           Summary{1, 1, 0, "Recognized 1 word on 1 page"},
                           Summary{0, 0, 5, "Recognized 0 words on 0 pages; 5 pages already had text"},
                           Summary{4, 2, 1, "Recognized 4 words on 2 pages; 1 page already had text"}}) {
    EXPECT_EQ(page_run_summary(s.words, s.pages, s.noted), s.want);
  }
  // Here only "file" has a singular form; the word count keeps "words" even for 1. Failures are
  // joined with semicolons in the order given.
  EXPECT_EQ(files_run_notice(1, 1, {}), "Recognized 1 words in 1 file");
  EXPECT_EQ(files_run_notice(9, 2, {"c.pdf: the document is protected by a password", "d.pdf: x"}),
            "Recognized 9 words in 2 files; failed: c.pdf: the document is protected by a password; d.pdf: x");
  EXPECT_EQ(files_run_notice(0, 0, {"no models"}), "Recognized 0 words in 0 files; failed: no models");
}

TEST(OcrScreensRules, ProgressTakesTheStatusLineUnlessItIsAlreadyOnShow) {
  const std::string progress = recognition_progress_text(false, 1, 4);
  struct Case {
    std::string on_show;
    bool replaces;
  };
  // Only the identical text counts as already on show. Progress for another page, or for files
  // instead of pages, is still replaced.
  for (const Case& c :
       {Case{progress, false}, Case{"Text recognition is already running", true}, Case{"", true},
        Case{recognition_progress_text(false, 0, 4), true}, Case{recognition_progress_text(true, 1, 4), true}}) {
    EXPECT_EQ(progress_replaces_notice(progress, c.on_show), c.replaces) << "on show: '" << c.on_show << "'";
  }
}

TEST(OcrScreensRules, ProgressReports) {
  OcrPagesProgress progress;
  EXPECT_TRUE(progress.report(2, 5));
  EXPECT_EQ(progress.done, 2u);
  // A cancelled report returns false to stop the run but still stores its count, which is why done
  // moves on to 3.
  progress.cancel = true;
  EXPECT_FALSE(progress.report(3, 5));
  EXPECT_EQ(progress.done, 3u);
  progress.broken = true;
  EXPECT_FALSE(progress.report(4, 5));
  EXPECT_EQ(progress.done, 3u) << "a broken record stores nothing";
}

// The recognition job of every page of `pdf`, as the window prepares it.
std::optional<engine::OcrJob> page_job(engine::Engine& engine, const std::string& pdf) {
  auto id =
      engine::open_session_guarded(engine, "scan.pdf", std::nullopt,
                                   base::SharedBytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), std::nullopt);
  if (!id) return std::nullopt;
  // The empty page list asks for every page. A session that fails to open gives no job, which the
  // caller has to check before dereferencing.
  return engine::prepare_ocr_job(engine, *id, {}, recognition_options(OcrOptions{}));
}

TEST(OcrScreensJobs, APageJobRecognisesAndACancelledOneStopsBeforeItsNextPage) {
  if (!ocr::load_text_recognizer()) GTEST_SKIP() << "no recognition models";
  engine::Engine engine;
  const auto job = page_job(engine, fixtures::scanned_pdf({{"Amber lanterns"}, {"Copper kettles"}, {"Silver"}}));
  ASSERT_TRUE(job);

  OcrPagesProgress finished;
  // The job runs on this thread and has finished when the call returns, so the record can be read
  // without waiting. The job is const and serves again for the cancelled run below.
  run_ocr_pages_job(*job, finished);
  ASSERT_EQ(finished.state, RecognitionState::Done);
  ASSERT_EQ(finished.pages.size(), 3u);
  std::string first;
  for (const auto& word : finished.pages[0].words) first += (first.empty() ? "" : " ") + word.text;
  EXPECT_EQ(first, "Amber lanterns");
  EXPECT_EQ(finished.done, 3u);
  EXPECT_EQ(finished.total, 3u);

  OcrPagesProgress cancelled;
  // Cancel is set before the run starts, so no page is recognised, yet the state is still Done:
  // cancelling is not reported as a failure.
  cancelled.cancel = true;
  run_ocr_pages_job(*job, cancelled);
  EXPECT_EQ(cancelled.state, RecognitionState::Done);
  EXPECT_TRUE(cancelled.pages.empty());
  EXPECT_EQ(cancelled.done, 3u) << "the end is reported as (total, total)";
  EXPECT_EQ(cancelled.total, 3u);
}

TEST(OcrScreensJobs, ABatchWritesEachFileAndListsTheFailures) {
  if (!ocr::load_text_recognizer()) GTEST_SKIP() << "no recognition models";
  const fs::path folder = fs::temp_directory_path() / ("quirelet-ocr-batch-" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart. A failed ASSERT returns before the cleanup at the
  // end, so a folder left under a reused id is cleared first.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto bytes = [](const std::string& text) {
    return base::SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  const std::string typed = fixtures::text_pdf({{"Typed words"}});
  // A file that needs a password to open, encrypted by qpdf.
  const fs::path plain = folder / "plain-input.pdf";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before qpdf reads it.
  std::ofstream(plain, std::ios::binary) << typed;
  const fs::path encrypted = folder / "locked-input.pdf";
  const auto run = quirelet::testing::run_program(
      {"/usr/bin/qpdf", "--encrypt", "secret", "owner", "256", "--", plain.string(), encrypted.string()}, true);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::ifstream locked_in(encrypted, std::ios::binary);
  const std::string locked((std::istreambuf_iterator<char>(locked_in)), std::istreambuf_iterator<char>());
  // The encrypted bytes are in memory by now and the job takes bytes, not paths, so neither input
  // is needed on disk.
  fs::remove(plain);
  fs::remove(encrypted);
  OcrBatchJob job;
  // One file for each outcome: recognised and written, refused at opening, written without new
  // words, and failed at writing. The 2 words in the notice come from the scan alone, while the 2
  // files also count the typed one.
  job.files = {{"scan.pdf", bytes(fixtures::scanned_pdf({{"Harbour lights"}}))},
               {"locked.pdf", bytes(locked)},
               {"typed.pdf", bytes(typed)},
               {"blocked.pdf", bytes(typed)}};
  // A folder where the output would go: that file cannot be written.
  fs::create_directories(folder / "blocked.pdf");
  job.options = recognition_options(OcrOptions{});
  job.folder = folder;
  OcrFilesProgress progress;
  progress.total = 4;
  const std::string notice = run_ocr_files_job(std::move(job), progress);
  EXPECT_EQ(progress.notice, notice);
  // Files that failed count as processed too, so the run ends at 4 although only two were written.
  EXPECT_EQ(progress.current, 4u);
  const std::string head =
      "Recognized 2 words in 2 files; failed: locked.pdf: the document is protected by a password; blocked.pdf: ";
  // This has to be an ASSERT: substr below throws if the notice is shorter than the expected head.
  ASSERT_TRUE(notice.starts_with(head)) << notice;
  // The system's reason alone follows the name, not the path again.
  EXPECT_FALSE(notice.substr(head.size()).empty());
  EXPECT_EQ(notice.find(folder.string()), std::string::npos) << notice;
  EXPECT_TRUE(fs::exists(folder / "scan.pdf"));
  EXPECT_FALSE(fs::exists(folder / "locked.pdf"));
  // A file whose pages have text already is written as it was read.
  std::ifstream in(folder / "typed.pdf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), typed);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quirelet::gui
