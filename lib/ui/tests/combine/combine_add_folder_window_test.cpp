// Adding a folder on the combine screen in the real window: from the toolbar's menu with and
// without its subfolders, from the empty screen's own button, a folder without PDFs, one with
// more PDFs than are taken, and a cancelled dialog. The folder dialog is answered by the scripted dialog answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <utility>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class CombineAddFolder : public WindowSession {
 protected:
  void SetUp() override {
    for (const char* name : {"Scans/scan 10.pdf", "Scans/Scan 2.pdf", "Scans/scan 1.pdf", "Scans/notes.pdf.bak",
                             "Scans/inner/deeper.pdf", "Scans/.git/hidden.pdf"}) {
      const fs::path path = scratch_.path() / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
    }
    fs::create_directories(scratch_.path() / "Empty");
    std::ofstream(scratch_.path() / "Empty" / "readme.txt") << "no PDF here";
    start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}});
  }
  fs::path answers() const { return scratch_.path() / "answers.txt"; }
  void answer(const std::string& line) { std::ofstream(answers()) << line << "\n"; }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // The state is kept while the loop runs: the rows live inside it.
    const json state = ok({"state"});
    for (const json& row : state["combine"]["rows"]) out.push_back(row["name"]);
    return out;
  }
  std::vector<std::string> rows_when(std::size_t count) {
    (void)state_when([count](const json& s) { return s["combine"]["rows"].size() == count; }, "the rows never came");
    return names();
  }
  std::string last_question() {
    std::ifstream asked(answers().string() + ".asked");
    std::string line;
    for (std::string next; std::getline(asked, next);) line = next;
    return line;
  }
};

TEST_F(CombineAddFolder, TheAddMenuTakesAFolderWithOrWithoutItsSubfolders) {
  command("page.combine");
  answer((scratch_.path() / "Scans").string());
  press("More ways to add files");
  press("Add folder\u2026", "More ways to add files");
  EXPECT_EQ(rows_when(3), (std::vector<std::string>{"scan 1.pdf", "Scan 2.pdf", "scan 10.pdf"}));
  EXPECT_TRUE(last_question().starts_with("choose_folder\tAdd folder\t")) << last_question();
  // The whole folder was one step.
  press("Undo");
  EXPECT_TRUE(names().empty());

  answer((scratch_.path() / "Scans").string());
  press("More ways to add files");
  press("Add folder and subfolders\u2026", "More ways to add files");
  EXPECT_EQ(rows_when(4), (std::vector<std::string>{"deeper.pdf", "scan 1.pdf", "Scan 2.pdf", "scan 10.pdf"}));
  EXPECT_TRUE(last_question().starts_with("choose_folder\tAdd folder and subfolders\t")) << last_question();
}

TEST_F(CombineAddFolder, TheEmptyScreenAsksForAFolderAndSaysWhenItHoldsNoPdf) {
  command("page.combine");
  // The heading is a 15-point line above the 13-point invitation.
  for (const auto& [text, size] : {std::pair<std::string, double>{"Add the PDFs to combine", 15},
                                   std::pair<std::string, double>{"Drop PDFs or folders here, or choose them.", 13}}) {
    // A face drawn for the first time is there from a later frame on.
    const auto height = [&] {
      const auto rect = widget_rect(text);
      return rect ? (*rect)[3].get<double>() - (*rect)[1].get<double>() : 0.0;
    };
    double shown = height();
    for (int i = 0; i < 40 && std::abs(shown - size) > 0.3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = height();
    }
    EXPECT_NEAR(shown, size, 0.3) << text;
  }
  // A cancelled dialog changes nothing and says nothing.
  answer("");
  const std::string before = ok({"state"})["notice"].dump();
  press("Add folder\u2026");
  (void)state_when([this](const json&) { return !last_question().empty(); }, "no dialog was asked for");
  EXPECT_TRUE(last_question().starts_with("choose_folder\tAdd folder\t")) << last_question();
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(ok({"state"})["notice"].dump(), before);

  answer((scratch_.path() / "Empty").string());
  press("Add folder\u2026");
  const json state =
      state_when([](const json& s) { return s["notice"] == "No PDFs found in Empty"; }, "no notice came");
  EXPECT_TRUE(state["combine"]["rows"].empty());
  EXPECT_EQ(state["combine"]["shown"], true);

  answer((scratch_.path() / "Scans").string());
  press("Add folder\u2026");
  EXPECT_EQ(rows_when(3), (std::vector<std::string>{"scan 1.pdf", "Scan 2.pdf", "scan 10.pdf"}));
  // With rows on the list the empty screen's invitation is gone.
  EXPECT_TRUE(ok({"inspect", "query=Add the PDFs to combine"})["widgets"].empty());
}

TEST_F(CombineAddFolder, AFolderOverTheLimitAddsTheFirstThousandAndSaysSoForTheNoticesFullTime) {
  const fs::path big = scratch_.path() / "Big";
  fs::create_directories(big);
  const std::string pdf = testing_pages::blank_pages_pdf(1, 200, 300);
  for (int i = 1; i <= 1001; ++i) std::ofstream(big / ("f" + std::to_string(i) + ".pdf"), std::ios::binary) << pdf;
  command("page.combine");
  answer(big.string());
  press("Add folder\u2026");
  // Reading a thousand files holds up one frame for a long while; the notice posted at its end
  // is still there once the rows have come.
  const json state = state_when(
      [](const json& s) {
        return s["combine"]["rows"].size() == 1000 && s["notice"] == "Added the first 1000 PDFs in Big";
      },
      "the rows and the notice were never seen together");
  EXPECT_EQ(state["combine"]["rows"].size(), 1000u);
}

// The C locale of a bare environment: the order of names is still Unicode's, letters of every
// script compared without case.
class CombineAddFolderInTheCLocale : public CombineAddFolder {
 protected:
  void SetUp() override {
    for (const char* name :
         {"\u042f\u0431\u043b\u043e\u043a\u043e.pdf", "Banane.pdf", "\u0430\u0431\u0440\u0438\u043a\u043e\u0441.pdf",
          "\u00e4pfel 10.pdf", "\u00c4pfel 9.pdf"}) {
      const fs::path path = scratch_.path() / "Fruit" / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
    }
    start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}, {"LANG", "C"}, {"LC_ALL", "C"}});
  }
};

TEST_F(CombineAddFolderInTheCLocale, AFolderOfNamesInSeveralScriptsComesInTheirNaturalOrder) {
  command("page.combine");
  answer((scratch_.path() / "Fruit").string());
  press("Add folder\u2026");
  EXPECT_EQ(rows_when(5), (std::vector<std::string>{"Banane.pdf", "\u00c4pfel 9.pdf", "\u00e4pfel 10.pdf",
                                                    "\u0430\u0431\u0440\u0438\u043a\u043e\u0441.pdf",
                                                    "\u042f\u0431\u043b\u043e\u043a\u043e.pdf"}));
}

}  // namespace
}  // namespace quirelet::gui
