// The Compare Files dialog and the comparison in the real window: the differences it lists and
// marks on the new document are those the compare tool finds between the same two files.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "review_window.hpp"

namespace quirelet::gui {
namespace {

namespace fs = std::filesystem;

class CompareScreens : public ReviewWindow {
 protected:
  json compare_state() { return ok({"state"})["compare"]; }
  // What the side panel shows right after its title "Compare": the header's count, when it has one.
  std::string after_compare_title() {
    const json all = ok({"inspect"})["widgets"];
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
      if (all[i].value("label", "") == "Compare") return all[i + 1].value("label", "");
    }
    return {};
  }
};

TEST_F(CompareScreens, WithOneDocumentThereIsNothingToCompareWith) {
  open(write("only.pdf", fixtures::text_pdf({{"Alone"}})));
  command("doc.compare");
  dialog_is("CompareFiles");
  EXPECT_EQ(value_of("Old file:"), "Open the older version first");
  EXPECT_FALSE(enabled("Compare"));
  click("Cancel");
  dialog_is(nullptr);
  EXPECT_EQ(compare_state()["results"], nullptr);
}

TEST_F(CompareScreens, TheDifferencesAreTheToolsAndShowOnTheNewFile) {
  const fs::path older =
      write("older.pdf", fixtures::text_pdf({{"The quick brown fox", "jumps over the dog"}, {"Second page stays"}}));
  const fs::path newer = write("newer.pdf", fixtures::text_pdf({{"The quick red fox", "jumps over the dog"},
                                                                {"Second page stays", "with a new line"}}));
  const fs::path third = write("third.pdf", fixtures::text_pdf({{"Unrelated"}}));
  open(third);
  open(older);
  open(newer);
  command("doc.compare");
  dialog_is("CompareFiles");
  // The other two, in tab order, the first proposed.
  const json docs = ok({"state"})["documents"];
  EXPECT_EQ(compare_state()["old_document"], docs[0]["doc"]);
  EXPECT_EQ(value_of("Old file:"), "third.pdf");
  click("Old file:");
  EXPECT_FALSE(labelled("third.pdf").empty());
  EXPECT_FALSE(labelled("older.pdf").empty());
  click("older.pdf");
  EXPECT_EQ(value_of("Old file:"), "older.pdf");
  EXPECT_EQ(compare_state()["old_document"], docs[1]["doc"]);
  EXPECT_TRUE(enabled("Compare"));
  click("Compare");
  dialog_is(nullptr);

  const auto tool =
      run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", older.string()}}}},
                             {{"tool", "doc_open"}, {"args", {{"path", newer.string()}}}},
                             {{"tool", "doc_compare"}, {"args", {{"doc", 2}, {"other", 1}, {"visual", true}}}}}));
  ASSERT_EQ(tool.size(), 3u);
  const json& theirs = tool[2]["changes"];
  ASSERT_EQ(theirs.size(), 2u) << tool[2].dump();
  const json state = ok({"state"});
  EXPECT_EQ(state["notice"], "2 differences found");
  EXPECT_EQ(state["panels"]["side_panel"], "Compare");
  EXPECT_EQ(after_compare_title(), "2") << "the header counts the differences";
  const json& results = state["compare"]["results"];
  EXPECT_EQ(results["new_document"], docs[2]["doc"]);
  ASSERT_EQ(results["changes"].size(), theirs.size());
  // The tool names kinds in lower case; the window's highlights follow the changes' new rectangles.
  std::size_t h = 0;
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const json& ours = results["changes"][i];
    std::string kind = ours["kind"];
    kind[0] = static_cast<char>(std::tolower(kind[0]));
    EXPECT_EQ(kind, theirs[i]["kind"]);
    EXPECT_EQ(ours["page"], theirs[i]["new"]["page"]);
    EXPECT_EQ(ours["old"], theirs[i]["old"]["text"]);
    EXPECT_EQ(ours["new"], theirs[i]["new"]["text"]);
    for (const json& rect : theirs[i]["new"]["rects"]) {
      ASSERT_LT(h, results["highlights"].size());
      const json& mark = results["highlights"][h++];
      EXPECT_EQ(mark["page"], theirs[i]["new"]["page"]);
      EXPECT_EQ(mark["colour"], kind == "replaced" ? "3372F2" : kind == "inserted" ? "33BF4C" : "E53F3F");
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(mark["rect"][c].get<double>(), rect[c].get<double>(), 0.01);
    }
  }
  // Whatever areas are left over are orange ones the tool reports too.
  for (; h < results["highlights"].size(); ++h) {
    const json& mark = results["highlights"][h];
    EXPECT_EQ(mark["colour"], "F08C1A");
    bool reported = false;
    for (const json& area : tool[2]["visual"]) {
      reported = reported || (area["page"] == mark["page"] &&
                              std::abs(area["rect"][0].get<double>() - mark["rect"][0].get<double>()) < 0.01);
    }
    EXPECT_TRUE(reported) << mark.dump();
  }

  // The legend counts each kind, and the areas that differ in their look as the tool finds them.
  for (const std::string& entry : {std::string("1 Replaced"), std::string("1 Inserted"), std::string("0 Deleted"),
                                   std::to_string(tool[2]["visual"].size()) + " Visual"}) {
    EXPECT_FALSE(labelled(entry).empty()) << entry;
  }
  // The cards: the replaced words on page 1, the inserted line on page 2.
  EXPECT_FALSE(labelled("Replaced \u00b7 page 1").empty());
  EXPECT_FALSE(labelled("\"brown\" \u2192 \"red\"").empty());
  click("+ \"with a new line\"");
  const json selected = state_when([](const json& s) { return s["compare"]["results"]["selected"] == 1; },
                                   "the change was never selected");
  EXPECT_EQ(selected["active"]["page"], 2);

  // Another tab hides the results; back again they are there with the same selection.
  click_tab("older.pdf");
  state_when([&](const json& s) { return s["documents"][1]["active"] == true; }, "the tab never changed");
  EXPECT_TRUE(labelled("Mark as comments").empty());
  EXPECT_EQ(after_compare_title(), "Close") << "another document's differences are not counted";
  click_tab("newer.pdf");
  state_when([&](const json& s) { return s["documents"][2]["active"] == true; }, "the tab never came back");
  EXPECT_FALSE(labelled("Mark as comments").empty());
  EXPECT_EQ(compare_state()["results"]["selected"], 1);
  // A card's heading line selects it as its text does.
  const std::vector<json> heading = labelled("Replaced \u00b7 page 1");
  ASSERT_EQ(heading.size(), 1u);
  const json& at = heading[0]["rect"];
  ok({"click", "x=" + std::to_string((at[0].get<double>() + at[2].get<double>()) / 2),
      "y=" + std::to_string((at[1].get<double>() + at[3].get<double>()) / 2)});
  const json first = state_when([](const json& s) { return s["compare"]["results"]["selected"] == 0; },
                                "the heading line never selected its change");
  EXPECT_EQ(first["active"]["page"], 1);

  click("Mark as comments");
  EXPECT_EQ(notice_starting("Added"), "Added 2 comments");
  // The report opens in a tab of its own, which becomes the active one.
  click("Report\u2026");
  const json with_report = documents_when(4);
  EXPECT_EQ(with_report[3]["name"], "Compare Report.pdf");
  EXPECT_EQ(with_report[3]["active"], true);
  click_tab("newer.pdf");
  state_when([&](const json& s) { return s["documents"][2]["active"] == true; }, "the tab never came back");
  click("Clear");
  const json cleared = state_when([](const json& s) { return s["compare"]["results"].is_null(); }, "never cleared");
  EXPECT_EQ(cleared["panels"]["side_panel"], nullptr);

  // A second opening proposes the document compared last.
  command("doc.compare");
  dialog_is("CompareFiles");
  EXPECT_EQ(compare_state()["old_document"], docs[1]["doc"]);
  click("Cancel");
}

// Inserted text that runs over two pages, its lines standing where the other page's lines stand:
// each line is marked on the page it is on, once, in a tint that leaves the words readable.
TEST_F(CompareScreens, AnInsertionOverSeveralPagesIsMarkedOnEachOfThem) {
  const fs::path older = write("older.pdf", fixtures::text_pdf({{"Start here"}, {"Finish here"}}));
  const fs::path newer = write(
      "newer.pdf",
      fixtures::text_pdf(
          {{"Start here"}, {"Added words one", "More of them"}, {"Added words two", "More of them"}, {"Finish here"}}));
  open(older);
  open(newer);
  command("doc.compare");
  dialog_is("CompareFiles");
  click("Compare");
  dialog_is(nullptr);
  const json results = ok({"state"})["compare"]["results"];
  ASSERT_EQ(results["changes"].size(), 1u) << results.dump();
  EXPECT_EQ(results["changes"][0]["kind"], "Inserted");
  std::map<int, int> per_page;
  for (const json& h : results["highlights"]) {
    if (h["colour"] == "33BF4C") ++per_page[h["page"].get<int>()];
  }
  EXPECT_EQ(per_page, (std::map<int, int>{{2, 2}, {3, 2}})) << results["highlights"].dump();
}

TEST_F(CompareScreens, TheSameTextStillOpensThePanel) {
  const std::string text = fixtures::text_pdf({{"Nothing changes here"}});
  open(write("one.pdf", text));
  open(write("two.pdf", text));
  command("doc.compare");
  click("Compare");
  const json state = notice_starting("The text") == "The text is the same" ? ok({"state"}) : json();
  EXPECT_EQ(state["panels"]["side_panel"], "Compare");
  EXPECT_TRUE(state["compare"]["results"]["changes"].empty());
  EXPECT_FALSE(labelled("No differences in the text.").empty());
  EXPECT_FALSE(labelled("0 Replaced").empty());
  EXPECT_FALSE(labelled("Mark as comments").empty());
}

}  // namespace
}  // namespace quirelet::gui
