// The Recognize Text dialog and the recognition runs in the real window, on scanned fixtures
// whose pages are pictures of text: the words the window adds are those the ocr tools find in
// the same files, and pdftotext reads them back from what the window saves.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "quirelet/ocr/recognizer.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "review_window.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

class OcrScreens : public ReviewWindow {
 protected:
  void SetUp() override {
    if (!ocr::locate_ocr_models()) GTEST_SKIP() << "no recognition models on this machine";
    ReviewWindow::SetUp();
  }
  json ocr_state() { return ok({"state"})["ocr"]; }
};

// Each page of a run is followed by a wait, so that the test acts while the run goes on, on a
// fast machine as on a slow one.
class PacedOcrScreens : public OcrScreens {
 protected:
  void SetUp() override {
    if (!ocr::locate_ocr_models()) GTEST_SKIP() << "no recognition models on this machine";
    start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()},
                  {"QUIRELET_JOB_STEP_SECONDS", "0.5"}});
  }
};

// Recognize Text ends as the host's dialogs do, its primary button at the right edge with Cancel
// to its left; Compare Files keeps the review row from the left edge: the primary button, then
// Cancel. The Output list's only entry carries the hover text that says what the output is. (No
// models are needed: the dialog is drawn without them.)
class ReviewDialogRows : public ReviewWindow {};

TEST_F(ReviewDialogRows, RecognizeTextEndsAtTheRightCompareFromTheLeftAndTheOutputEntryExplainsItself) {
  open(write("one.pdf", fixtures::text_pdf({{"One"}})));
  struct Row {
    const char* id;
    const char* primary;
    bool from_the_right;
  };
  const Row dialogs[] = {{"ocr.recognize", "Recognize text", true}, {"doc.compare", "Compare", false}};
  for (const auto& [id, primary, from_the_right] : dialogs) {
    SCOPED_TRACE(id);
    command(id);
    // The buttons of that name inside the dialog (the tools panel may list a row of the same name).
    // Once the dialog has taken its size (its first frame is laid out small).
    json all;
    json frame;
    for (int i = 0; i < 40 && (frame.is_null() || frame[2].get<double>() - frame[0].get<double>() < 300); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      all = ok({"inspect", "limit=5000"})["widgets"];
      for (const json& w : all) {
        if (w.value("role", "") == "Dialog") frame = w["rect"];
      }
    }
    ASSERT_FALSE(frame.is_null());
    const auto in_dialog = [&](const std::string& label) {
      for (const json& w : all) {
        if (w.value("label", "") != label || !w.contains("rect")) continue;
        const json& r = w["rect"];
        if (r[1].get<double>() >= frame[1].get<double>() && r[3].get<double>() <= frame[3].get<double>()) return r;
      }
      return json();
    };
    const json r = in_dialog(primary);
    const json c = in_dialog("Cancel");
    ASSERT_FALSE(r.is_null()) << frame;
    ASSERT_FALSE(c.is_null());
    EXPECT_NEAR(r[1].get<double>(), c[1].get<double>(), 0.5) << "not one row";
    if (from_the_right) {
      EXPECT_NEAR(r[2].get<double>(), frame[2].get<double>() - 8, 1) << primary << " is not at the right edge";
      EXPECT_GT(r[0].get<double>(), c[2].get<double>()) << "Cancel is not to the left of " << primary;
      EXPECT_LT(r[0].get<double>() - c[2].get<double>(), 12);
    } else {
      EXPECT_NEAR(r[0].get<double>(), frame[0].get<double>() + 8, 1) << "the row does not start at the left edge";
      EXPECT_GT(c[0].get<double>(), r[2].get<double>()) << "Cancel is not after " << primary;
      EXPECT_LT(c[0].get<double>() - r[2].get<double>(), 12);
    }
    click("Cancel");
    dialog_is(nullptr);
  }
  command("ocr.recognize");
  EXPECT_EQ(hover_text_of("Output"), "") << "the closed box is not the entry";
  click("Output");
  EXPECT_EQ(hover_text_of("Searchable Image (Exact)"),
            "Adds invisible text over each word; the page image is not changed");
}

// The Recognize Text dialog's "Pages" and "Settings" groups are filled as the accessibility
// checker's are, with the palette's hover fill, beside their choices.
TEST_F(ReviewDialogRows, TheRecognitionSectionsAreFilledAsTheCheckersGroups) {
  open(write("one.pdf", fixtures::text_pdf({{"One"}})));
  command("ocr.recognize");
  dialog_is("RecognizeText");
  const ui::Rgba fill = ui::light_palette().hover;
  const auto filled_beside = [&](const std::string& label) {
    const json r = rect_of_role(label, "Button");
    EXPECT_TRUE(r.is_array()) << label;
    if (!r.is_array()) return false;
    const ui::testing::Picture shot = take_screenshot("ocr-sections.png");
    const auto p = shot.at(static_cast<int>(r[2].get<double>()) + 30,
                           static_cast<int>((r[1].get<double>() + r[3].get<double>()) / 2));
    return std::abs(int(p[0]) - fill.r) + std::abs(int(p[1]) - fill.g) + std::abs(int(p[2]) - fill.b) <= 6;
  };
  bool filled = false;
  // The dialog takes its size over its first frames.
  for (int i = 0; i < 40 && !filled; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    filled = filled_beside("All pages");
  }
  EXPECT_TRUE(filled) << "the Pages group is not filled";
  EXPECT_TRUE(filled_beside("Current page"));
  click("Cancel");
}

TEST_F(OcrScreens, RecognisesTheScannedPagesAsTheToolDoes) {
  const fs::path scan =
      write("scan.pdf", fixtures::scanned_pdf({{"Quiet harbour lights", "glow over boats"}, {"Seven red kites"}}));
  open(scan);
  command("ocr.recognize");
  dialog_is("RecognizeText");
  // The defaults of a first start, and the models found.
  EXPECT_EQ(value_of("Downsample to"), "300 dpi");
  EXPECT_EQ(value_of("Document language"), "English");
  EXPECT_EQ(value_of("Output"), "Searchable Image (Exact)");
  EXPECT_TRUE(labelled("Text recognition isn't installed: its model files are missing. Reinstall Vellumor, or set "
                       "QUIRELET_MODELS to the folder that holds them.")
                  .empty());
  EXPECT_TRUE(enabled("Recognize text"));
  click("Recognize text");
  const std::string notice = notice_starting("Recognized");
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);

  const auto tool = run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", scan.string()}}}},
                                           {{"tool", "ocr_recognize"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(tool.size(), 2u);
  const json& pages = tool[1]["pages"];
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(notice, "Recognized " + std::to_string(tool[1]["words"].get<int>()) + " words on 2 pages");
  EXPECT_EQ(pages[0]["text"], "Quiet harbour lights glow over boats");

  // The document now carries the text; saved, pdftotext reads the tool's words.
  const fs::path saved = scratch_.path() / "saved.pdf";
  answer({saved});
  command("file.save_as");
  state_when([&](const json&) { return fs::exists(saved); }, "the document was never saved");
  state_when([&](const json& s) { return s["documents"][0]["dirty"] == false; }, "the save never finished");
  EXPECT_EQ(words_of(saved), pages[0]["text"].get<std::string>() + " " + pages[1]["text"].get<std::string>());

  // Run again: every page has text now, so nothing is added and both are counted as such.
  command("ocr.recognize");
  dialog_is("RecognizeText");
  click("Recognize text");
  EXPECT_EQ(notice_starting("Recognized 0"), "Recognized 0 words on 0 pages; 2 pages already had text");
}

TEST_F(OcrScreens, TheRangeFollowsTheDocumentAndItsFieldsFollowTheChoice) {
  std::vector<std::vector<std::string>> ten;
  for (int i = 1; i <= 10; ++i) ten.push_back({"Page " + std::to_string(i)});
  open(write("ten.pdf", fixtures::text_pdf(ten)));
  command("ocr.recognize");
  dialog_is("RecognizeText");
  EXPECT_FALSE(enabled("First page")) << "the fields wait for the From choice";
  click("From");
  EXPECT_TRUE(enabled("First page"));
  click("Last page");
  ok({"type", "text=\"9\""});
  ok({"key", "key=Enter"});
  click("First page");
  ok({"type", "text=\"5\""});
  ok({"key", "key=Enter"});
  state_when([](const json& s) { return s["ocr"]["first_page"] == 5 && s["ocr"]["last_page"] == 9; },
             "the range was never typed");
  click("Downsample to");
  click("72 dpi");
  click("Cancel");
  dialog_is(nullptr);
  EXPECT_EQ(ocr_state()["resolution"], 72) << "a cancelled dialog keeps its choices";

  open(write("three.pdf", fixtures::text_pdf({{"One"}, {"Two"}, {"Three"}})));
  command("ocr.recognize");
  // The range chosen on the other document is pulled inside this one's three pages.
  const json state = state_when([](const json& s) { return s["ocr"]["last_page"] == 3; }, "the range never followed");
  EXPECT_EQ(state["ocr"]["first_page"], 3);
  EXPECT_EQ(state["ocr"]["pages"], "range");
  EXPECT_EQ(value_of("Downsample to"), "72 dpi");
  click("All pages");
  EXPECT_FALSE(enabled("First page"));
  EXPECT_EQ(ocr_state()["first_page"], 3) << "a disabled field keeps its value";
  click("Cancel");
}

TEST_F(OcrScreens, ABatchWritesTheSearchableFilesTheToolWrites) {
  const fs::path a = write("a.pdf", fixtures::scanned_pdf({{"Amber lanterns glow"}}));
  const fs::path b = write("b.pdf", fixtures::scanned_pdf({{"Copper kettles"}, {"Silver spoons"}}));
  const fs::path ours = scratch_.path() / "ours";
  const fs::path theirs = scratch_.path() / "theirs";
  fs::create_directories(ours);
  answer({a, b});
  answer({ours});
  command("ocr.recognize_batch");
  const std::string notice = notice_starting("Recognized");
  std::ifstream asked_in(scratch_.path() / "answers.txt.asked");
  const std::string asked((std::istreambuf_iterator<char>(asked_in)), std::istreambuf_iterator<char>());
  EXPECT_NE(asked.find("Choose a folder for the searchable files"), std::string::npos) << asked;
  // Text is recognised in PDFs only: the files are offered under that one filter.
  EXPECT_EQ(asked.substr(0, asked.find('\n')), "open_files\t\tPDF: pdf\t");

  const auto tool = run_tools(
      json::array({{{"tool", "ocr_recognize_files"},
                    {"args", {{"paths", json::array({a.string(), b.string()})}, {"folder", theirs.string()}}}}}));
  ASSERT_EQ(tool.size(), 1u);
  int words = 0;
  for (const json& file : tool[0]["files"]) words += file["words"].get<int>();
  EXPECT_EQ(notice, "Recognized " + std::to_string(words) + " words in 2 files");
  for (const char* name : {"a.pdf", "b.pdf"}) {
    ASSERT_TRUE(fs::exists(ours / name)) << name;
    EXPECT_EQ(words_of(ours / name), words_of(theirs / name)) << name;
  }
  EXPECT_EQ(words_of(ours / "a.pdf"), "Amber lanterns glow");
  EXPECT_EQ(ocr_state()["file_run"], false);
}

TEST_F(PacedOcrScreens, ASecondRunIsRefusedAndCancelStopsTheFirst) {
  constexpr int kPages = 12;
  std::vector<std::vector<std::string>> pages;
  for (int i = 0; i < kPages; ++i) pages.push_back({"Lantern number " + std::to_string(i + 1), "glows over the bay"});
  open(write("long.pdf", fixtures::scanned_pdf(pages)));
  command("ocr.recognize");
  click("Recognize text");
  state_when([](const json& s) { return s["progress"].is_object(); }, "the run never showed its progress");
  command("ocr.recognize");
  click("Recognize text");
  // The refusal changes nothing: the first run goes on, and its progress takes the status line back
  // from the refusal's notice.
  state_when(
      [](const json& s) {
        return s["ocr"]["page_run"] == false ||
               (s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Recognizing text\u2026 page"));
      },
      "the progress never came back after the refused start");
  // The progress card's Cancel; the run stops before its next page and applies what it has.
  ASSERT_EQ(ok({"state"})["ocr"]["page_run"], true) << "the paced run ended before it could be cancelled";
  ok({"click", "label=Cancel"});
  const std::string notice = notice_starting("Recognized");
  EXPECT_EQ(ok({"state"})["progress"], nullptr);
  EXPECT_EQ(ocr_state()["page_run"], false);
  const std::size_t on = notice.find(" on ");
  ASSERT_NE(on, std::string::npos) << notice;
  const int recognised = std::stoi(notice.substr(on + 4));
  EXPECT_LT(recognised, kPages) << notice;
}

}  // namespace
}  // namespace quirelet::gui
