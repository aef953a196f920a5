// Each built-in action run over a folder of files by the action job: results written under the
// files' own names, checked by qpdf and MuPDF, and a file that can't be read reported by
// name while the others are done.
#include "combine/action_job.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>

#include "combine/action_wizard.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/text/language.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

// Objects are numbered in the order they are added: 1 the catalog, 2 the page tree, 3 the font,
// then each page followed by its content stream. The references written into the strings rely on
// that order, so an object added in between would shift them.
std::vector<std::uint8_t> two_pages(const std::string& word) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 2; ++i) {
    // The first page is object 4 with its content in 5, the second is 6 with its content in 7,
    // which is what 5 + 2 * i gives and what Kids lists.
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 20 Tf 40 300 Td (" + word + " " + std::to_string(i + 1) + ") Tj ET\n");
  }
  return testing::byte_vector(pdf.build("/Root 1 0 R"));
}

// MuPDF's text of every page; it keeps a diagonal watermark's words whole.
std::string text_of(const std::filesystem::path& file) {
  return testing::run_program({"/usr/bin/mutool", "draw", "-F", "txt", file.string()}).output;
}

TEST(ActionJob, EveryBuiltInActionWritesCheckedResultsAndNamesTheFilesThatFailed) {
  struct Expect {
    std::string action;
    std::string text_in_results;  // empty: only that the words of the pages remain
  };
  // "Page 2 of 2" also shows that numbering starts afresh in each file: counted across both good
  // files, the last page would read 4 of 4.
  const std::vector<Expect> cases = {
      {"Prepare for Distribution", ""}, {"Add Page Numbers", "Page 2 of 2"}, {"Mark as Confidential", "CONFIDENTIAL"},
      {"Sanitize Documents", ""},       {"Optimize Scanned Documents", ""},
  };
  const auto list = action_list({});
  // A built-in action added without a row in the table stops the test here, so none goes
  // unchecked.
  ASSERT_EQ(list.size(), cases.size());
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.action);
    const auto action = find_action(list, c.action);
    ASSERT_TRUE(action.has_value());
    ui::testing::ScratchFolder out;
    auto progress = std::make_shared<BatchProgress>();
    progress->total = 3;
    // The unreadable file stands between two good ones, so second.pdf comes out only if the run
    // carries on after a failure.
    std::vector<ActionFile> files = {
        {"first.pdf", two_pages("Alpha")}, {"broken.pdf", {'n', 'o', 't'}}, {"second.pdf", two_pages("Beta")}};
    const std::string message = run_action_job({std::move(files), *action, out.path(), nullptr, progress});
    // Only the start is compared, because the reason for the failure follows the file's name and
    // its wording is not fixed here.
    EXPECT_TRUE(message.starts_with(c.action + ": 2 files done; failed: broken.pdf: ")) << message;
    EXPECT_EQ(progress->result, message);
    // The failed file counts as handled too: two done and one failed make 3.
    EXPECT_EQ(progress->current, 3u);
    EXPECT_FALSE(std::filesystem::exists(out.path() / "broken.pdf"));
    for (const auto& [name, word] : {std::pair{"first.pdf", "Alpha"}, std::pair{"second.pdf", "Beta"}}) {
      const auto result = out.path() / name;
      ASSERT_TRUE(std::filesystem::exists(result)) << name;
      EXPECT_EQ(testing::run_program({"/usr/bin/qpdf", "--check", result.string()}).exit_code, 0) << name;
      const std::string text = text_of(result);
      // The page's own word must still be there whatever the action did, so an output that is
      // valid but blank fails.
      EXPECT_NE(text.find(word), std::string::npos) << text;
      if (!c.text_in_results.empty()) {
        EXPECT_NE(text.find(c.text_in_results), std::string::npos) << text;
      }
    }
  }
}

// Two chosen files of one name (from different folders) keep their own results.
TEST(ActionJob, FilesOfOneNameDoNotReplaceEachOthersResult) {
  const auto action = find_action(action_list({}), "Add Page Numbers");
  ASSERT_TRUE(action.has_value());
  ui::testing::ScratchFolder out;
  auto progress = std::make_shared<BatchProgress>();
  progress->total = 2;
  std::vector<ActionFile> files = {{"report.pdf", two_pages("Alpha")}, {"report.pdf", two_pages("Beta")}};
  const std::string message = run_action_job({std::move(files), *action, out.path(), nullptr, progress});
  EXPECT_EQ(message, "Add Page Numbers: 2 files done");
  // The results follow the order of the list: the first file keeps the plain name and the second
  // gets " (2)" before its extension.
  EXPECT_NE(text_of(out.path() / "report.pdf").find("Alpha"), std::string::npos);
  EXPECT_NE(text_of(out.path() / "report (2).pdf").find("Beta"), std::string::npos);
}

// A signed file comes out as its own bytes with an update appended, which keeps its signature's
// byte range; an unsigned one is written afresh.
TEST(ActionJob, ASignedFileKeepsItsBytesAndAnUnsignedOneIsRewritten) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [4 0 R] >>");
  // One object is both the form field and its widget on the page, so the AcroForm's Fields and the
  // page's Annots both name object 4. Its V leads to the signature dictionary in object 5.
  pdf.add("<< /FT /Sig /T (Signature1) /V 5 0 R /Rect [0 0 0 0] /Type /Annot /Subtype /Widget /P 3 0 R >>");
  pdf.add("<< /Type /Sig /Filter /Adobe.PPKLite /Contents <00> /ByteRange [0 0 0 0] >>");
  const std::vector<std::uint8_t> signed_bytes = testing::byte_vector(pdf.build("/Root 1 0 R"));
  const std::vector<std::uint8_t> plain = two_pages("Alpha");
  const auto action = find_action(action_list({}), "Mark as Confidential");
  ASSERT_TRUE(action.has_value());
  ui::testing::ScratchFolder out;
  auto progress = std::make_shared<BatchProgress>();
  progress->total = 2;
  std::vector<ActionFile> files = {{"signed.pdf", signed_bytes}, {"plain.pdf", plain}};
  const std::string message = run_action_job({std::move(files), *action, out.path(), nullptr, progress});
  EXPECT_EQ(message, "Mark as Confidential: 2 files done");
  // A file that can't be opened reads as an empty vector, not as an error.
  const auto read = [&](const std::string& name) {
    std::ifstream in(out.path() / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::vector<std::uint8_t> signed_result = read("signed.pdf");
  // The three-iterator std::equal below reads as many bytes from the result as the input has, so
  // the result must be at least that long.
  ASSERT_GE(signed_result.size(), signed_bytes.size());
  EXPECT_TRUE(std::equal(signed_bytes.begin(), signed_bytes.end(), signed_result.begin()));
  const std::vector<std::uint8_t> plain_result = read("plain.pdf");
  // A result shorter than its input already counts as rewritten, and the size test keeps
  // std::equal inside the buffer. A missing file would pass here as well; the search for its
  // watermark text below rules that out.
  EXPECT_FALSE(plain_result.size() >= plain.size() && std::equal(plain.begin(), plain.end(), plain_result.begin()))
      << "an unsigned file is written out in full";
  EXPECT_NE(text_of(out.path() / "plain.pdf").find("CONFIDENTIAL"), std::string::npos);
}

// The job thread writes its summary in the language the interface had when the run started,
// whatever the starting thread changes to meanwhile; the action's own name stays as stored.
TEST(ActionJob, TheSummaryIsInTheLanguageOfTheRunsStart) {
  const auto action = find_action(action_list({}), "Add Page Numbers");
  ASSERT_TRUE(action.has_value());
  struct Case {
    std::string_view code;
    std::size_t good;
    std::string summary;
  };
  // One and two good files take the singular "Datei" and the plural "Dateien"; the English row
  // shows that the wording follows the language set and is not fixed to German.
  for (const Case& c : {Case{"de", 1, "Add Page Numbers: 1 Datei fertig; fehlgeschlagen: broken.pdf: "},
                        Case{"de", 2, "Add Page Numbers: 2 Dateien fertig; fehlgeschlagen: broken.pdf: "},
                        Case{"en", 2, "Add Page Numbers: 2 files done; failed: broken.pdf: "}}) {
    SCOPED_TRACE(c.summary);
    ui::testing::ScratchFolder out;
    std::vector<ActionFile> files = {{"broken.pdf", {'n', 'o', 't'}}};
    for (std::size_t i = 0; i < c.good; ++i) files.push_back({"f" + std::to_string(i) + ".pdf", two_pages("Gamma")});
    auto progress = std::make_shared<BatchProgress>();
    // The size has to be taken before the list is moved into the job below; with two good files it
    // is 3.
    progress->total = files.size();
    std::promise<void> woken;
    ui::set_current_language(c.code == "en" ? ui::english() : *ui::UiLanguage::find(c.code));
    // The job is given the language current at this point, so the language must be set before this
    // line.
    BatchJob job{std::move(files), *action, out.path(), &ui::current_language(), progress};
    ASSERT_TRUE(launch_action_job(std::move(job), [&woken] { woken.set_value(); }));
    // The job may still be running here. A summary that looked up the current language only when
    // it was written could come out in English and fail the German rows. This also leaves English
    // set for the next case.
    ui::set_current_language(ui::english());
    // The callback fulfils the promise when the job wakes its caller; the time limit makes a job
    // that never does so fail the test instead of hanging it.
    ASSERT_EQ(woken.get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready);
    // The result was written on the job's thread, so it is read under the mutex it shares with
    // this one.
    const std::lock_guard lock(progress->mutex);
    ASSERT_TRUE(progress->result.has_value());
    EXPECT_TRUE(progress->result->starts_with(c.summary)) << *progress->result;
  }
}

}  // namespace
}  // namespace quirelet::gui
