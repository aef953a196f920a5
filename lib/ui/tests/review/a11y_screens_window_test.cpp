// The accessibility screens in the real window: the checker started from its options dialog on a
// small untagged file and on a corpus file gives the check tool's results; the issue list skips,
// fixes and reports as the tools do; alternate text set in its dialog saves the file the
// alternate-text tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Two pages of text, no structure tree, no title and no language.
std::string untagged_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  for (int page = 0; page < 2; ++page) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(5 + page) +
            " 0 R /Resources << /Font << /F1 7 0 R >> >> >>");
  }
  pdf.add_stream("", "BT /F1 24 Tf 72 700 Td (Minutes of the meeting) Tj ET");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Second page) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

// Page 1 is text; page 2 draws three tagged figures (elements 8, 9 and 10, the second without
// alternate text).
std::string figures_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R /MarkInfo << /Marked true >> /Lang (en-US) >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << /Font << /F1 11 0 R "
      ">> >> >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R /Resources << >> /StructParents 0 >>");
  pdf.add("<< /Type /StructTreeRoot /K [8 0 R 9 0 R 10 0 R] /ParentTree << /Nums [0 [8 0 R 9 0 R 10 0 R]] >> >>");
  pdf.add_stream("", "BT /F1 24 Tf 72 700 Td (Figures follow) Tj ET");
  pdf.add_stream("",
                 "/Figure << /MCID 0 >> BDC 1 0 0 rg 72 600 100 100 re f EMC "
                 "/Figure << /MCID 1 >> BDC 0 0 1 rg 300 600 50 50 re f EMC "
                 "/Figure << /MCID 2 >> BDC 0 0.6 0 rg 72 300 200 100 re f EMC");
  pdf.add("<< /Type /StructElem /S /Figure /P 5 0 R /Pg 4 0 R /K 0 /Alt (A red square) >>");
  pdf.add("<< /Type /StructElem /S /Figure /P 5 0 R /Pg 4 0 R /K 1 >>");
  pdf.add("<< /Type /StructElem /S /Figure /P 5 0 R /Pg 4 0 R /K 2 /Alt (Logo) >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

class A11yScreensWindow : public WindowSession {
 protected:
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", path("answers.txt").string()}}); }

  fs::path path(const std::string& name) const { return scratch_.path() / name; }
  fs::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
  void answer(const fs::path& file) { std::ofstream(path("answers.txt"), std::ios::app) << file.string() << "\n"; }
  void open(const fs::path& file) { EXPECT_EQ(ok({"open", "path=" + file.string()})["opened"], file.string()); }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  json a11y() { return ok({"state"})["accessibility"]; }

  // The widgets whose label is exactly `text`.
  std::vector<json> labelled(const std::string& text) {
    std::vector<json> found;
    const json inspected = ok({"inspect", "query=" + text, "limit=500"});
    for (const json& widget : inspected["widgets"]) {
      if (widget.value("label", "") == text) found.push_back(widget);
    }
    return found;
  }
  json only(const std::string& text) {
    const std::vector<json> found = labelled(text);
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? json() : found.front();
  }
  // The one widget named `text` that takes clicks (a field rather than its label).
  json control(const std::string& text) {
    std::vector<json> found = labelled(text);
    std::erase_if(found, [](const json& w) { return !w.value("clickable", false); });
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? json() : found.front();
  }
  void right_click(const std::string& label) {
    const json rect = only(label)["rect"];
    ASSERT_TRUE(rect.is_array()) << label;
    const double x = (rect[0].get<double>() + rect[2].get<double>()) / 2;
    const double y = (rect[1].get<double>() + rect[3].get<double>()) / 2;
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=right"});
  }

  json dialog_is(const json& name) {
    return state_when([&](const json& s) { return s["dialog"] == name; }, "the dialog never showed");
  }

  // What the check tool answers for `file`, after the fixes named, in the window's own form.
  json tool_check(const fs::path& file, const std::vector<std::string>& fixes = {}) {
    json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", file.string()}}}}});
    for (const std::string& rule : fixes) {
      script.push_back({{"tool", "accessibility_fix"}, {"args", {{"doc", 1}, {"rule", rule}}}});
    }
    script.push_back({{"tool", "accessibility_check"}, {"args", {{"doc", 1}}}});
    const std::vector<json> outputs = run_cli_script(script);
    EXPECT_EQ(outputs.size(), script.size());
    if (outputs.size() != script.size()) return json();
    json results = json::array();
    for (const json& r : outputs.back()["results"]) {
      results.push_back({{"rule", r["rule"]}, {"status", r["status"]}, {"findings", r["findings"]}});
    }
    return {{"failed", outputs.back()["failed"]}, {"results", std::move(results)}};
  }

  static std::string problems_notice(std::uint64_t n) {
    if (n == 0) return "The checker found no problems in this document.";
    if (n == 1) return "The checker found 1 problem which may prevent the document from being fully accessible.";
    return "The checker found " + std::to_string(n) +
           " problems which may prevent the document from being fully accessible.";
  }

  // Runs the checker from a11y.check through its dialog and gives the window's results.
  json check_through_dialog() {
    command("a11y.check");
    dialog_is("AccessibilityOptions");
    click("Start Checking");
    return state_when([](const json& s) { return s["dialog"].is_null() && s["accessibility"]["check"].is_object(); },
                      "the check never finished")["accessibility"]["check"]["results"];
  }

  static std::string status_of(const json& results, const std::string& rule) {
    for (const json& r : results) {
      if (r["rule"] == rule) return r["status"];
    }
    return "absent";
  }
};

TEST_F(A11yScreensWindow, OptionsDialogStartsTheToolsCheck) {
  const fs::path file = write("minutes.pdf", untagged_pdf());
  open(file);
  command("a11y.check");
  dialog_is("AccessibilityOptions");
  EXPECT_EQ(labelled("Checking Options (31 of 32 in all categories)").size(), 1u);
  // The Document category's eight boxes, only the contrast one clear.
  const std::vector<std::string> document = {"Accessibility permission flag is set",
                                             "Document is not image-only PDF",
                                             "Document is tagged PDF",
                                             "Document structure provides a logical reading order",
                                             "Text language is specified",
                                             "Document title is showing in title bar",
                                             "Bookmarks are present in large documents",
                                             "Document has appropriate color contrast"};
  for (const std::string& box : document) {
    EXPECT_EQ(only(box).value("toggled", ""), box.ends_with("contrast") ? "false" : "true") << box;
  }
  // With all pages chosen the page fields are there but disabled.
  EXPECT_EQ(only("From page")["enabled"], false);
  EXPECT_EQ(only("To page")["enabled"], false);
  // Both choices and the two fields stand on one row, inside the dialog.
  {
    const auto middle = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
    const json all = only("All pages in document")["rect"];
    const json from = only("Pages from")["rect"];
    const json first = only("From page")["rect"];
    const json last = only("To page")["rect"];
    json dialog = json::array({0, 0, 0, 0});
    for (const json& w : labelled("Accessibility Checker Options")) {
      if (w.value("role", "") == "Dialog") dialog = w["rect"];
    }
    EXPECT_NEAR(middle(all), middle(from), 2);
    EXPECT_NEAR(middle(from), middle(first), 4);
    EXPECT_NEAR(middle(first), middle(last), 1);
    EXPECT_LT(all[2].get<double>(), from[0].get<double>());
    EXPECT_LT(from[2].get<double>(), first[0].get<double>());
    EXPECT_LT(last[2].get<double>(), dialog[2].get<double>());
  }

  // Clear All in Tables drops five rules and no others; switching categories changes nothing.
  click("Category:");
  click("Tables");
  EXPECT_EQ(a11y()["options"]["category"], "Tables");
  click("Clear All");
  EXPECT_EQ(labelled("Checking Options (26 of 32 in all categories)").size(), 1u);
  click("Category:");
  click("Headings");
  EXPECT_EQ(labelled("Checking Options (26 of 32 in all categories)").size(), 1u);
  // Cancel keeps the changes for the next check; the tool is given the same rules.
  click("Cancel");
  dialog_is(nullptr);
  const json rules = a11y()["options"]["rules"];
  EXPECT_EQ(rules.size(), 26u);
  const json results = check_through_dialog();
  std::vector<std::string> names;
  for (const json& rule : rules) names.push_back(rule);
  const auto outputs =
      run_cli_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file.string()}}}},
                                  {{"tool", "accessibility_check"}, {"args", {{"doc", 1}, {"rules", names}}}}}));
  ASSERT_EQ(outputs.size(), 2u);
  ASSERT_EQ(results.size(), outputs[1]["results"].size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i]["rule"], outputs[1]["results"][i]["rule"]);
    EXPECT_EQ(results[i]["status"], outputs[1]["results"][i]["status"]);
    EXPECT_EQ(results[i]["findings"], outputs[1]["results"][i]["findings"]) << results[i]["rule"];
  }
  EXPECT_EQ(status_of(results, "table-rows"), "absent");
  EXPECT_EQ(ok({"state"})["notice"], problems_notice(outputs[1]["failed"].get<std::uint64_t>()));
  EXPECT_EQ(ok({"state"})["panels"]["side_panel"], "AccessibilityChecker");
  // The Tables header has no rows and shows its bare name.
  EXPECT_EQ(labelled("Tables").size(), 1u);
  EXPECT_EQ(labelled("Rows - Passed").size() + labelled("Rows - Failed").size(), 0u);

  // A page range: lowering the last page below the first pulls the first down with it, and the
  // run checks that one page as the tool's pages argument does.
  command("a11y.check");
  dialog_is("AccessibilityOptions");
  click("Select All");  // Headings
  click("Category:");
  click("Tables");
  click("Select All");
  press("Pages from");
  EXPECT_EQ(only("From page")["enabled"], true);
  // The range starts as page 1 to 1 and keeps what it was given for the rest of the run.
  EXPECT_EQ(a11y()["options"]["first_page"], 1);
  EXPECT_EQ(a11y()["options"]["last_page"], 1);
  click("To page");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=\"2\""});
  ok({"key", "key=Enter"});
  click("From page");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=\"2\""});
  ok({"key", "key=Enter"});
  click("To page");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=\"1\""});
  ok({"key", "key=Enter"});
  const json options = state_when([](const json& s) { return s["accessibility"]["options"]["first_page"] == 1; },
                                  "the first page never followed the last")["accessibility"]["options"];
  EXPECT_EQ(options["last_page"], 1);
  click("Start Checking");
  const json paged = state_when([](const json& s) { return s["dialog"].is_null(); },
                                "the dialog stayed")["accessibility"]["check"]["results"];
  const auto one_page =
      run_cli_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file.string()}}}},
                                  {{"tool", "accessibility_check"}, {"args", {{"doc", 1}, {"pages", {1}}}}}}));
  ASSERT_EQ(one_page.size(), 2u);
  ASSERT_EQ(paged.size(), one_page[1]["results"].size());
  for (std::size_t i = 0; i < paged.size(); ++i) {
    EXPECT_EQ(paged[i]["findings"], one_page[1]["results"][i]["findings"]) << paged[i]["rule"];
  }

  // Without the dialog at start the command checks at once; the panel's Options… still opens it.
  command("a11y.check");
  dialog_is("AccessibilityOptions");
  click("Show this dialog when the Checker starts");
  click("Cancel");
  dialog_is(nullptr);
  command("a11y.check");
  EXPECT_TRUE(ok({"state"})["dialog"].is_null());
  // The stored options are used as they stand: 31 rules.
  EXPECT_EQ(ok({"state"})["accessibility"]["check"]["results"].size(), 31u);
  right_click("Title - Failed");
  click("Options…");
  dialog_is("AccessibilityOptions");
  EXPECT_EQ(only("Show this dialog when the Checker starts").value("toggled", ""), "false");
  click("Cancel");
  dialog_is(nullptr);

  // An untagged document has no figures to describe.
  command("a11y.alt_text");
  dialog_is("AltText");
  EXPECT_EQ(labelled("This document has no tagged figures.").size(), 1u);
  click("Close");
  dialog_is(nullptr);
}

// The rail offers the checker's panel only on the document that was checked.
TEST_F(A11yScreensWindow, TheRailOffersTheCheckerOnlyOnTheCheckedDocument) {
  const fs::path unchecked = write("unchecked.pdf", untagged_pdf());
  const fs::path checked = write("checked.pdf", untagged_pdf());
  open(unchecked);
  open(checked);
  // The panel's heading has the same words: the rail's is the button.
  const auto button_shown = [&] { return rect_of_role("Accessibility Checker", "Button").is_array(); };
  EXPECT_FALSE(button_shown());
  (void)check_through_dialog();
  state_when([&](const json&) { return button_shown(); }, "no checker button");
  struct Step {
    const char* tab;
    bool button;
  };
  for (const Step& step : {Step{"unchecked.pdf", false}, Step{"checked.pdf", true}}) {
    SCOPED_TRACE(step.tab);
    click(step.tab);
    state_when(
        [&](const json& s) {
          for (const json& d : s["documents"]) {
            if (d["active"] == true) return d["name"] == step.tab;
          }
          return false;
        },
        "the tab never came forward");
    EXPECT_EQ(button_shown(), step.button);
  }
}

TEST_F(A11yScreensWindow, IssueListSkipsFixesAndSavesTheToolsReport) {
  const fs::path file = write("minutes.pdf", untagged_pdf());
  open(file);
  const json results = check_through_dialog();
  const json tool = tool_check(file);
  EXPECT_EQ(results, tool["results"]);
  ASSERT_EQ(status_of(results, "tagged-pdf"), "failed");
  ASSERT_EQ(status_of(results, "title"), "failed");
  const std::uint64_t failed = tool["failed"];
  EXPECT_EQ(labelled(std::to_string(failed) + " issues").size(), 1u);
  // The header row's buttons stand 6 points above the first category's row.
  {
    const json again = labelled("Check again").at(0)["rect"];
    const json chevron = labelled("Collapse").at(0)["rect"];
    EXPECT_NEAR(chevron[1].get<double>() - again[3].get<double>(), 6, 0.5) << again << chevron;
  }

  // Skip Rule: the row reads Skipped at once, and Check again keeps it so.
  right_click("Tagged PDF - Failed");
  click("Skip Rule");
  EXPECT_EQ(a11y()["skipped"], json::array({"tagged-pdf"}));
  EXPECT_EQ(status_of(a11y()["check"]["results"], "tagged-pdf"), "skipped");
  EXPECT_EQ(labelled("Tagged PDF - Skipped").size(), 1u);
  EXPECT_EQ(labelled(std::to_string(failed - 1) + " issues").size(), 1u);
  click("Check again");
  EXPECT_EQ(status_of(a11y()["check"]["results"], "tagged-pdf"), "skipped");
  EXPECT_EQ(ok({"state"})["notice"], problems_notice(failed - 1));

  // Explain shows the rule's help under the row, and again hides it.
  right_click("Bookmarks - Passed");
  click("Explain");
  EXPECT_EQ(a11y()["panel"]["explained"], "bookmarks");
  EXPECT_EQ(labelled("Documents of more than 20 pages need bookmarks for navigation. Add bookmarks for the main "
                     "sections.")
                .size(),
            1u);
  right_click("Bookmarks - Passed");
  // Fix is offered for a failed title only, never for a rule that passed.
  EXPECT_EQ(only("Fix")["enabled"], false);
  click("Explain");
  EXPECT_TRUE(a11y()["panel"]["explained"].is_null());

  // The language has no fix of its own: Fix opens the tab where it is set and changes nothing.
  right_click("Primary language - Failed");
  click("Fix");
  dialog_is("Properties(Advanced)");
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  ok({"key", "key=Escape"});
  dialog_is(nullptr);

  // Fix on the title: the tool's fix, a new check, and the Description tab to show it.
  right_click("Title - Failed");
  EXPECT_EQ(only("Fix")["enabled"], true);
  click("Fix");
  dialog_is("Properties(Description)");
  EXPECT_EQ(status_of(a11y()["check"]["results"], "title"), "passed");
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], true);
  ok({"key", "key=Escape"});
  dialog_is(nullptr);

  // Starting from the options dialog brings the skipped rule back; the report then is the
  // tool's report of the fixed document, byte for byte.
  const json fresh = check_through_dialog();
  EXPECT_EQ(a11y()["skipped"], json::array());
  EXPECT_EQ(fresh, tool_check(file, {"title"})["results"]);
  const fs::path ours = path("minutes Accessibility Report.html");
  answer(ours);
  command("a11y.report");
  ASSERT_TRUE(ui::testing::wait_for_file(ours));
  const auto outputs = run_cli_script(
      json::array({{{"tool", "doc_open"}, {"args", {{"path", file.string()}}}},
                   {{"tool", "accessibility_fix"}, {"args", {{"doc", 1}, {"rule", "title"}}}},
                   {{"tool", "accessibility_report"}, {"args", {{"doc", 1}, {"path", path("tool.html").string()}}}}}));
  ASSERT_EQ(outputs.size(), 3u);
  const auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  state_when([&](const json&) { return fs::file_size(ours) > 0; }, "the report stayed empty");
  EXPECT_EQ(read(ours), read(path("tool.html")));
  std::ifstream asked(path("answers.txt.asked"));
  const std::string request((std::istreambuf_iterator<char>(asked)), std::istreambuf_iterator<char>());
  EXPECT_NE(request.find("minutes Accessibility Report.html"), std::string::npos) << request;

  // Another document has not been checked: the panel offers the check, whose options open.
  open(write("other.pdf", untagged_pdf()));
  EXPECT_EQ(labelled("This document hasn't been checked yet.").size(), 1u);
  click("Check for accessibility");
  dialog_is("AccessibilityOptions");
  // With the report asked for after every check, a report of an unchecked document checks it
  // and offers the report once.
  click("Create accessibility report");
  click("Cancel");
  EXPECT_EQ(labelled("This document hasn't been checked yet.").size(), 1u);
  answer(path("other Accessibility Report.html"));
  command("a11y.report");
  ASSERT_TRUE(ui::testing::wait_for_file(path("other Accessibility Report.html")));
  EXPECT_EQ(a11y()["check"]["doc"], ok({"state"})["documents"][1]["doc"]);
  std::ifstream asked_again(path("answers.txt.asked"));
  const std::string requests((std::istreambuf_iterator<char>(asked_again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::ranges::count(requests, '\n'), 2) << requests;
}

// The header's Report saves as every single file is saved: a path that cannot be written is
// reported as any failed save is, and nothing is left behind.
// A rule's explanation is read in the interface language, also once the language changes under it.
TEST_F(A11yScreensWindow, TheExplanationFollowsTheInterfaceLanguage) {
  const fs::path file = write("minutes.pdf", untagged_pdf());
  open(file);
  (void)check_through_dialog();
  right_click("Bookmarks - Passed");
  click("Explain");
  const std::vector<std::pair<std::string, std::string>> explained = {
      {"uk", "Документам понад 20 сторінок потрібні закладки для навігації. Додайте закладки для основних розділів."},
      {"ja", "20 ページを超える文書には、移動のためのしおりが必要です。主な章にしおりを追加してください。"},
  };
  for (const auto& [code, text] : explained) {
    SCOPED_TRACE(code);
    ok({"set", "key=language", "value=" + code});
    // The panel is drawn in the new language from the next frame on.
    std::size_t shown = 0;
    for (int i = 0; i < 100 && shown == 0; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = labelled(text).size();
    }
    EXPECT_EQ(shown, 1u);
  }
}

TEST_F(A11yScreensWindow, ReportThatCannotBeWrittenIsAFailedSave) {
  open(write("minutes.pdf", untagged_pdf()));
  check_through_dialog();
  const fs::path unwritable = path("no such folder") / "minutes Accessibility Report.html";
  answer(unwritable);
  click("Report");
  const json state = state_when(
      [](const json& s) { return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't "); },
      "no notice about the report");
  EXPECT_TRUE(state["notice"].get<std::string>().starts_with("Couldn't save: ")) << state["notice"];
  EXPECT_FALSE(fs::exists(unwritable));
}

// A row's menu checks again and offers the report, as the header's buttons do.
TEST_F(A11yScreensWindow, IssueMenuChecksAgainAndOffersTheReport) {
  const fs::path file = write("minutes.pdf", untagged_pdf());
  open(file);
  check_through_dialog();
  const std::uint64_t failed = tool_check(file)["failed"];
  // A skip leaves the notice as it was; the menu's Check Again counts without the skipped rule.
  right_click("Tagged PDF - Failed");
  click("Skip Rule");
  EXPECT_EQ(ok({"state"})["notice"], problems_notice(failed));
  right_click("Title - Failed");
  // By its id: the header's "Check again" answers to the same words.
  ok({"click", "id=" + only("Check Again")["id"].get<std::string>()});
  state_when([&](const json& s) { return s["notice"] == problems_notice(failed - 1); }, "the menu never checked again");
  const fs::path report = path("minutes Accessibility Report.html");
  answer(report);
  right_click("Title - Failed");
  click("Show Report");
  ASSERT_TRUE(ui::testing::wait_for_file(report));
}

TEST_F(A11yScreensWindow, CorpusFileChecksAsTheToolDoes) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path source = *testing::corpus_dir() / "annots" / "verapdf_A-4_6-3-2-t01-fail-u.pdf";
  if (!fs::exists(source)) GTEST_SKIP() << "the corpus has no " << source;
  // The tools work inside the scratch folder.
  const fs::path file = path("corpus.pdf");
  fs::copy_file(source, file);
  open(file);
  EXPECT_EQ(check_through_dialog(), tool_check(file)["results"]);
}

TEST_F(A11yScreensWindow, AltTextDialogSavesWhatTheToolWrites) {
  const fs::path file = write("figures.pdf", figures_pdf());
  open(file);
  // The missing description is a finding on page 2; its link shows that page.
  const json results = check_through_dialog();
  EXPECT_EQ(status_of(results, "figures-alt-text"), "failed");
  click("Figures alternate text - Failed");
  EXPECT_EQ(a11y()["panel"]["expanded"], json::array({"figures-alt-text"}));
  EXPECT_EQ(ok({"state"})["active"]["page"], 1);
  // The finding's line is what takes the click, with a hover text that says where it goes.
  const std::string finding = "Figure element on page 2: no alternate text";
  std::vector<json> link;
  for (const json& w : labelled(finding)) {
    if (w.value("clickable", false)) link.push_back(w);
  }
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(hover_text_of(finding), "Go to the page");
  const json& r = link[0]["rect"];
  ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
      "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  EXPECT_EQ(ok({"state"})["active"]["page"], 2);
  // The chevron before a category's name folds it and opens it again under the pointer, and
  // its hover text says which it does.
  EXPECT_EQ(hover_text_of("Collapse"), "Collapse");
  press("Collapse");
  EXPECT_EQ(a11y()["panel"]["collapsed"], json::array({0}));
  EXPECT_EQ(hover_text_of("Expand"), "Expand");
  press("Expand");
  EXPECT_EQ(a11y()["panel"]["collapsed"], json::array());
  // A folded category hides its rows and keeps its header.
  EXPECT_EQ(labelled("Tagged form fields - Passed").size(), 1u);
  click("Forms");
  EXPECT_EQ(a11y()["panel"]["collapsed"], json::array({2}));
  EXPECT_EQ(labelled("Tagged form fields - Passed").size(), 0u);
  EXPECT_EQ(labelled("Forms").size(), 1u);

  command("a11y.alt_text");
  dialog_is("AltText");
  json alt = a11y()["alt_text"];
  EXPECT_EQ(alt["figures"], 3);
  EXPECT_EQ(alt["drafts"], json::array({"A red square", "", "Logo"}));
  EXPECT_EQ(labelled("Figure 1 of 3 on page 2").size(), 1u);
  EXPECT_EQ(only("Previous figure")["enabled"], false);
  // The figure steps open the closing row, level with its buttons.
  const json save_button = only("Save & Close");
  for (const char* step : {"Previous figure", "Next figure"}) {
    const json button = only(step);
    EXPECT_NEAR(button["rect"][1].get<double>(), save_button["rect"][1].get<double>(), 1.0) << step;
    EXPECT_LT(button["rect"][2].get<double>(), save_button["rect"][0].get<double>() - 60) << step;
  }
  // The 100 point square is drawn at the preview's 220 point height.
  ASSERT_TRUE(alt["preview"].is_object());
  EXPECT_EQ(alt["preview"]["width"], alt["preview"]["height"]);
  EXPECT_GE(alt["preview"]["width"].get<int>(), 219);
  // The text box is three lines high: more than two one-line controls, less than three (the
  // toolkit's own default is eight lines).
  const auto height = [](const json& widget) {
    return widget["rect"][3].get<double>() - widget["rect"][1].get<double>();
  };
  const double box = height(control("Alternate text"));
  const double line = height(control("Decorative figure"));
  EXPECT_GT(box, 2 * line);
  EXPECT_LT(box, 3 * line);

  // Decorative disables the text and keeps it; drafts survive moving between figures.
  const auto edit_drafts = [&] {
    click("Decorative figure");
    EXPECT_EQ(control("Alternate text")["enabled"], false);
    click("Next figure");
    EXPECT_EQ(labelled("Figure 2 of 3 on page 2").size(), 1u);
    EXPECT_EQ(control("Alternate text")["enabled"], true);
    click("Alternate text");
    ok({"type", "text=\"  A blue square \""});
    click("Next figure");
    EXPECT_EQ(only("Next figure")["enabled"], false);
    click("Previous figure");
    click("Previous figure");
  };
  edit_drafts();
  alt = a11y()["alt_text"];
  EXPECT_EQ(alt["drafts"], json::array({"A red square", "  A blue square ", "Logo"}));
  EXPECT_EQ(alt["decorative"], json::array({true, false, false}));
  EXPECT_EQ(alt["current"], 0);

  // Cancel writes nothing, and the dialog starts again from the document's texts.
  click("Cancel");
  dialog_is(nullptr);
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  command("a11y.alt_text");
  dialog_is("AltText");
  EXPECT_EQ(a11y()["alt_text"]["drafts"], json::array({"A red square", "", "Logo"}));
  EXPECT_EQ(a11y()["alt_text"]["decorative"], json::array({false, false, false}));

  edit_drafts();
  click("Save & Close");
  dialog_is(nullptr);
  EXPECT_TRUE(a11y()["alt_text"].is_null());
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], true);
  const fs::path ours = path("ours.pdf");
  answer(ours);
  command("file.save_as");
  ASSERT_TRUE(ui::testing::wait_for_file(ours));
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "the file was never saved");

  const fs::path theirs = path("theirs.pdf");
  (void)run_cli_script(
      json::array({{{"tool", "doc_open"}, {"args", {{"path", file.string()}}}},
                   {{"tool", "accessibility_set_alt"}, {"args", {{"doc", 1}, {"figure", 8}, {"decorative", true}}}},
                   {{"tool", "accessibility_set_alt"}, {"args", {{"doc", 1}, {"figure", 9}, {"alt", "A blue square"}}}},
                   {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", theirs.string()}}}}}));
  const auto figures_of = [&](const fs::path& saved) {
    const auto outputs = run_cli_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", saved.string()}}}},
                                                     {{"tool", "accessibility_figures"}, {"args", {{"doc", 1}}}},
                                                     {{"tool", "accessibility_check"}, {"args", {{"doc", 1}}}}}));
    if (outputs.size() != 3) return json();
    // A figure's number follows the object numbering of the saved file, which a save that appends
    // an update and one that rewrites the file give differently.
    json figures = outputs[1];
    for (json& figure : figures["figures"]) figure.erase("figure");
    return json::array({figures, outputs[2]});
  };
  const json mine = figures_of(ours);
  EXPECT_EQ(mine, figures_of(theirs));
  ASSERT_TRUE(mine.is_array());
  bool described = false;
  for (const json& figure : mine[0]["figures"]) described = described || figure["alt"] == "A blue square";
  EXPECT_TRUE(described) << mine[0].dump();
  const auto check = testing::run_program({"/usr/bin/qpdf", "--check", ours.string()});
  EXPECT_EQ(check.exit_code, 0) << check.output;
}

}  // namespace
}  // namespace quirelet::gui
