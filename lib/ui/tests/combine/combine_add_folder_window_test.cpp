// Adding a folder on the combine screen in the real window: from the toolbar's menu with and
// without its subfolders, from the empty screen's own button, a folder without PDFs, one with
// more PDFs than are taken, and a cancelled dialog. The folder dialog is answered by the scripted dialog answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>
#include <utility>

#include "blank_pages.hpp"
#include "quirelet/testing/testing.hpp"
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
  // 4 points of space between the two lines and 12 before the buttons' row, the theme's gap
  // between items included.
  const auto heading = widget_rect("Add the PDFs to combine");
  const auto hint = widget_rect("Drop PDFs or folders here, or choose them.");
  const auto folder = widget_rect("Add folder\u2026");
  ASSERT_TRUE(heading && hint && folder);
  const double first = (*hint)[1].get<double>() - (*heading)[3].get<double>();
  const double second = (*folder)[1].get<double>() - (*hint)[3].get<double>();
  // The heading's 15-point face draws a line up to two points taller than its size.
  EXPECT_GE(first, 4 - 0.6);
  EXPECT_LE(first, 4 + 2.6);
  EXPECT_NEAR(second, 12, 0.6);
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

// The window under a process locale of its own: the bare C locale, and German, whose decimal
// comma and day-first dates a format that followed the process locale would take up. Built for
// the test from the system's locale sources when it is not installed.
struct ProcessLocale {
  const char* name;
  bool german;
};

class CombineAddFolderInAProcessLocale : public CombineAddFolder, public ::testing::WithParamInterface<ProcessLocale> {
 protected:
  void SetUp() override {
    for (const char* name :
         {"\u042f\u0431\u043b\u043e\u043a\u043e.pdf", "Banane.pdf", "\u0430\u0431\u0440\u0438\u043a\u043e\u0441.pdf",
          "\u00e4pfel 10.pdf", "\u00c4pfel 9.pdf"}) {
      const fs::path path = scratch_.path() / "Fruit" / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
    }
    // 3,174 bytes: 3.1 KB, written after the file's end so the PDF still reads; changed on
    // 2024-03-05 at 14:07:30 UTC.
    const fs::path banana = scratch_.path() / "Fruit" / "Banane.pdf";
    const auto size = fs::file_size(banana);
    ASSERT_LT(size, 3174u);
    std::ofstream(banana, std::ios::binary | std::ios::app) << "\n%" << std::string(3174 - size - 2, ' ');
    fs::last_write_time(banana,
                        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1709647650))));
    std::map<std::string, std::string> environment = {{"QUIRELET_DIALOG_ANSWERS", answers().string()}};
    if (GetParam().german) {
      const fs::path locales = scratch_.path() / "locales";
      fs::create_directories(locales);
      const auto built = testing::run_program(
          {"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()});
      if (built.exit_code != 0 || !fs::exists(locales / "de_DE.UTF-8")) {
        GTEST_SKIP() << "no German locale can be built here: " << built.output;
      }
      environment.insert({{"LOCPATH", locales.string()}, {"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}});
    } else {
      environment.insert({{"LANG", "C"}, {"LC_ALL", "C"}});
    }
    start_window(environment);
  }
};

// The order of names is still Unicode's, letters of every script compared without case; the
// sizes, dates and counts read the same in every process locale.
TEST_P(CombineAddFolderInAProcessLocale, NamesComeInTheirNaturalOrderAndFiguresReadTheSame) {
  // The interface language follows the environment's; the figures must not.
  ok({"set", "key=language", "value=en"});
  command("page.combine");
  answer((scratch_.path() / "Fruit").string());
  press("Add folder\u2026");
  EXPECT_EQ(rows_when(5), (std::vector<std::string>{"Banane.pdf", "\u00c4pfel 9.pdf", "\u00e4pfel 10.pdf",
                                                    "\u0430\u0431\u0440\u0438\u043a\u043e\u0441.pdf",
                                                    "\u042f\u0431\u043b\u043e\u043a\u043e.pdf"}));
  const auto shown = [this](const std::string& text) {
    const json found = ok({"inspect", "query=" + text})["widgets"];
    return std::ranges::any_of(found, [&](const json& w) { return w.value("label", "") == text; });
  };
  for (const char* text : {"3.1 KB", "2024-03-05", "1 of 1"}) EXPECT_TRUE(shown(text)) << text;
  EXPECT_FALSE(shown("3,1 KB"));
  const auto date = widget_rect("2024-03-05");
  ASSERT_TRUE(date.has_value());
  ok({"move", "x=" + std::to_string(((*date)[0].get<double>() + (*date)[2].get<double>()) / 2),
      "y=" + std::to_string(((*date)[1].get<double>() + (*date)[3].get<double>()) / 2)});
  (void)state_when([&](const json&) { return shown("2024-03-05 14:07 UTC"); }, "no exact time on hover");
}

// A page of text and a row of small squares, with a note changed on 2024-03-05 at 14:07:30 UTC.
// The squares make the file's parts add up to more than a thousand bytes.
std::string noted_page() {
  std::string squares;
  for (int i = 0; i < 40; ++i) squares += std::to_string(20 + 6 * i) + " 40 4 4 re f\n";
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [5 0 R] "
      "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
  pdf.add_stream("", "BT /F1 14 Tf 20 150 Td (Figures in a locale) Tj ET\n" + squares);
  pdf.add(
      "<< /Type /Annot /Subtype /Text /NM (n1) /T (Alice) /Contents (Old note) /M (D:20240305140730Z) "
      "/Rect [250 170 270 190] >>");
  return pdf.build("/Root 1 0 R");
}

// The space audit's percentages and byte counts, the zoom percentage and the dates on comment
// cards (one read from the file, one the window writes for a new note) keep the decimal point
// and take no thousands separator in every process locale.
TEST_P(CombineAddFolderInAProcessLocale, PercentagesZoomAndCommentDatesReadTheSame) {
  ok({"set", "key=language", "value=en"});
  const fs::path file = scratch_.path() / "noted.pdf";
  std::ofstream(file, std::ios::binary) << noted_page();
  ok({"open", "path=" + file.string()});
  (void)state_with_page();
  const auto labels = [this] {
    std::vector<std::string> out;
    const json tree = ok({"inspect", "limit=5000"})["widgets"];
    for (const json& w : tree) out.push_back(w.value("label", ""));
    return out;
  };
  const auto shown = [&](const std::string& text) {
    const std::vector<std::string> all = labels();
    return std::ranges::find(all, text) != all.end();
  };

  command("optimize.advanced");
  // A dialog's first frame lays it out before placing it: press the button once it stays put.
  std::optional<json> audit_button;
  for (int i = 0; i < 100; ++i) {
    const auto seen = widget_rect("Audit space usage\u2026");
    if (seen && seen == audit_button) break;
    audit_button = seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  press("Audit space usage\u2026");
  const json audit = state_when([](const json& s) { return !s["optimize"]["space_audit"].empty(); },
                                "no audit")["optimize"]["space_audit"];
  std::uint64_t total = 0;
  std::vector<std::string> expected;
  for (const json& row : audit) {
    total += row["bytes"].get<std::uint64_t>();
    if (row["bytes"] == 0) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", row["percent"].get<double>());
    expected.emplace_back(text);
    EXPECT_TRUE(shown(std::to_string(row["bytes"].get<std::uint64_t>()))) << row.dump();
  }
  ASSERT_GT(total, 999u) << "a total of four digits shows a thousands separator";
  EXPECT_TRUE(shown(std::to_string(total)));
  expected.emplace_back("100.00%");
  std::vector<std::string> percentages;
  for (const std::string& label : labels()) {
    if (label.ends_with('%') && label.find_first_of(".,") != std::string::npos) percentages.push_back(label);
  }
  std::ranges::sort(percentages);
  std::ranges::sort(expected);
  EXPECT_EQ(percentages, expected);
  // OK goes back to the optimizer, whose Cancel closes it.
  ok({"click", "label=OK"});
  ok({"click", "label=Cancel"});
  (void)state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialogs stayed open");

  ok({"set", "key=zoom", "value=1250"});
  (void)state_when([](const json& s) { return s["active"]["zoom_percent"] == 1250; }, "the zoom never changed");
  EXPECT_TRUE(shown("1250%"));
  EXPECT_FALSE(shown("1.250%"));
  ok({"set", "key=zoom", "value=100"});
  const json at100 = state_when([](const json& s) { return s["active"]["zoom_percent"] == 100; }, "no 100 %");

  // A new note, written by the window now, and the old one, each dated on its card.
  const json drawn = at100["active"]["pages_on_screen"][0]["rect"];
  ok({"set", "key=quick", "value=note"});
  ok({"click", "x=" + std::to_string((drawn[0].get<double>() + drawn[2].get<double>()) / 2),
      "y=" + std::to_string((drawn[1].get<double>() + drawn[3].get<double>()) / 2)});
  (void)state_when([](const json& s) { return s["comment_tools"]["composer"].is_object(); }, "no composer");
  ok({"type", "text=New note"});
  press("Post");
  command("comment.list");
  (void)state_when([](const json& s) { return s["comments"]["panel"]["cards"].size() == 2; }, "no second card");
  EXPECT_TRUE(shown("2024-03-05 14:07"));
  const std::regex dated(R"(\d{4}-\d\d-\d\d \d\d:\d\d)");
  std::vector<std::string> dates;
  for (const std::string& label : labels()) {
    if (std::regex_match(label, dated)) dates.push_back(label);
  }
  EXPECT_EQ(dates.size(), 2u) << ::testing::PrintToString(dates);
}

INSTANTIATE_TEST_SUITE_P(Locales, CombineAddFolderInAProcessLocale,
                         ::testing::Values(ProcessLocale{"C", false}, ProcessLocale{"German", true}),
                         [](const ::testing::TestParamInfo<ProcessLocale>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quirelet::gui
