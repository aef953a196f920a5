// The comments panel in the real window, driven through the control channel: the cards are the
// comments comment_list gives, in the chosen order and under the filters and search; a reply
// typed in a card and a note typed in "Add a comment" are saved; the properties dialog saves what
// comment_edit and comment_lock save; the summary is written to a file of its own; the comments
// go out to a data file and come back in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "glyph_ink.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Two pages: a note (n1) with a plain reply and an "Accepted" state reply, a square (s1) and on
// the second page a highlight (h1).
std::string comments_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [9 0 R] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Text /NM (n1) /T (Alice) /Contents (First note) /C [1 0.94 0] "
      "/M (D:20240102100000Z) /Rect [100 700 120 720] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Square /NM (s1) /T (Bob) /Contents (Box here) /C [1 0 0] /BS << /W 2 >> "
      "/M (D:20240301090000Z) /Rect [100 400 300 600] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /NM (r1) /IRT 5 0 R /T (Bob) /Contents (Agreed) /Rect [0 0 10 10] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Text /NM (r2) /IRT 5 0 R /T (Bob) /State (Accepted) /StateModel (Review) "
      "/Rect [0 0 10 10] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Highlight /NM (h1) /T (Alice) /Contents (Check this) /C [0 0 1] "
      "/QuadPoints [72 720 200 720 72 700 200 700] /Rect [72 700 200 720] >>");
  return pdf.build("/Root 1 0 R");
}

class CommentsPanelWindow : public WindowSession {
 protected:
  void SetUp() override {
    start_window({{"QUIRELET_DIALOG_ANSWERS", path("answers.txt").string()}, {"USER", "Reviewer"}});
    std::ofstream(path("doc.pdf"), std::ios::binary) << comments_pdf();
  }

  fs::path path(const std::string& name) const { return scratch_.path() / name; }

  void open(const fs::path& file) {
    ok({"open", "path=" + file.string()});
    command("comment.list");
  }

  // The tools' outputs, one JSON value each, of a script run by the command-line program.
  std::vector<json> run_tools(const json& script) { return run_cli_script(script); }

  json comment_list(const std::string& file) {
    const auto outputs = run_tools(json::array(
        {{{"tool", "doc_open"}, {"args", {{"path", file}}}}, {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
    return outputs.size() == 2 ? outputs[1]["comments"] : json();
  }

  json panel() { return ok({"state"})["comments"]["panel"]; }

  template <typename Done>
  json panel_when(Done done, const char* what) {
    return state_when([&](const json& s) { return done(s["comments"]["panel"]); }, what)["comments"]["panel"];
  }

  // The id of the clickable widget whose label starts with `prefix`.
  std::string widget_id(const std::string& prefix) {
    const json found = ok({"inspect", "query=" + prefix});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "").starts_with(prefix) && w.value("clickable", false)) {
        return w["id"].is_string() ? w["id"].get<std::string>() : w["id"].dump();
      }
    }
    ADD_FAILURE() << "no widget " << prefix;
    return {};
  }

  void click(const std::string& label) { ok({"click", "label=" + label}); }
  void click_id(const std::string& id) { ok({"click", "id=" + id}); }
};

// Page, index and contents of each card (the panel) or listed comment (comment_list).
std::vector<std::string> card_keys(const json& cards) {
  std::vector<std::string> keys;
  for (const json& c : cards) {
    keys.push_back(std::to_string(c["page"].get<int>()) + ":" + c["contents"].get<std::string>());
  }
  return keys;
}

TEST_F(CommentsPanelWindow, ListsSortsFiltersSearchesAndTakesRepliesAndNotes) {
  open(path("doc.pdf"));
  const json listed = comment_list("doc.pdf");
  ASSERT_EQ(listed.size(), 3u);
  json cards = panel()["cards"];
  ASSERT_EQ(cards.size(), listed.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(cards[i]["page"], listed[i]["page"]);
    EXPECT_EQ(cards[i]["index"].get<int>() + 1, listed[i]["index"]);
    EXPECT_EQ(cards[i]["contents"], listed[i]["contents"]);
    EXPECT_EQ(cards[i]["author"], listed[i]["author"]);
    EXPECT_EQ(cards[i]["marked"], listed[i]["marked"]);
    EXPECT_EQ(cards[i]["status"], listed[i]["status"].is_null() ? json("None") : listed[i]["status"]);
    json replies = json::array();
    for (const json& r : listed[i]["replies"]) replies.push_back(r["contents"]);
    EXPECT_EQ(cards[i]["replies"], replies);
  }
  ok({"screenshot", "--out", "/tmp/comments_panel_list.png"});
  // Each card's date stands in its header row, right of its author.
  {
    const json shown = ok({"inspect", "limit=5000"});
    std::vector<json> authors;
    std::vector<json> dates;
    for (const json& w : shown["widgets"]) {
      const std::string label = w.value("label", "");
      if (!w.contains("rect") || w.value("clickable", false)) continue;
      if (label == "Alice" || label == "Bob") authors.push_back(w["rect"]);
      if (label.find("2024") != std::string::npos) dates.push_back(w["rect"]);
    }
    EXPECT_FALSE(dates.empty());
    const auto middle = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
    for (const json& date : dates) {
      const bool beside = std::ranges::any_of(authors, [&](const json& author) {
        return std::abs(middle(author) - middle(date)) < 4 && author[2].get<double>() < date[0].get<double>();
      });
      EXPECT_TRUE(beside) << date.dump();
    }
  }

  // Orders chosen in "More options".
  const struct {
    std::string key;
    std::vector<std::string> order;
  } orders[] = {
      {"Type", {"2:Check this", "1:First note", "1:Box here"}},
      {"Date", {"1:Box here", "1:First note", "2:Check this"}},
      {"Author", {"1:First note", "2:Check this", "1:Box here"}},
      {"Page", {"1:First note", "1:Box here", "2:Check this"}},
  };
  for (const auto& o : orders) {
    click("More options");
    click(o.key);
    const json p = panel();
    EXPECT_EQ(p["sort"], o.key);
    EXPECT_EQ(card_keys(p["cards"]), o.order) << o.key;
  }

  // Filters stay set while the menu is open; "Show all" clears them.
  click("Filter comments");
  click("Note");
  EXPECT_EQ(card_keys(panel()["cards"]), (std::vector<std::string>{"1:Box here", "2:Check this"}));
  click("Accepted");
  click("Bob");
  EXPECT_EQ(card_keys(panel()["cards"]), (std::vector<std::string>{"2:Check this"}));
  ok({"screenshot", "--out", "/tmp/comments_panel_filters.png"});
  click("Show all");
  EXPECT_EQ(panel()["cards"].size(), 3u);
  EXPECT_EQ(panel()["filters"]["types"], json::array());
  ok({"key", "key=Escape"});

  // A reply's text lists its parent; the reply has no card of its own.
  click("Search comments");
  ok({"type", "text=AGREED"});
  EXPECT_EQ(card_keys(panel_when([](const json& p) { return p["search"] == "AGREED"; }, "search typed")["cards"]),
            (std::vector<std::string>{"1:First note"}));
  click("Search comments");
  EXPECT_EQ(panel()["search"], nullptr);

  // A reply typed in the selected card, posted with its button.
  click_id(widget_id("Rectangle by Bob"));
  EXPECT_EQ(panel()["selected"], json({{"page", 1}, {"index", 1}}));
  click("Add a reply");
  ok({"type", "text=  Will fix  "});
  click("Post");
  panel_when(
      [](const json& p) { return p["cards"].size() == 3 && p["cards"][1]["replies"] == json::array({"Will fix"}); },
      "reply posted");
  ok({"screenshot", "--out", "/tmp/comments_panel_reply.png"});

  // A note typed in "Add a comment" lands on the current page.
  click("Add a comment");
  ok({"type", "text=New note"});
  ok({"key", "key=Enter"});
  panel_when([](const json& p) { return p["cards"].size() == 4; }, "note added");

  command("file.save");
  const json saved = comment_list("doc.pdf");
  ASSERT_EQ(saved.size(), 4u);
  const auto find = [&](const std::string& contents) {
    for (const json& c : saved) {
      if (c["contents"] == contents) return c;
    }
    return json();
  };
  const json square = find("Box here");
  ASSERT_EQ(square["replies"].size(), 1u);
  EXPECT_EQ(square["replies"][0]["contents"], "Will fix");
  EXPECT_EQ(square["replies"][0]["author"], "Reviewer");
  const json note = find("New note");
  EXPECT_EQ(note["type"], "Text");
  EXPECT_EQ(note["page"], 1);
  EXPECT_EQ(note["author"], "Reviewer");
}

// Each header button's menu drops down under that button, however the pointer reached it.
// A note the file gave no name: a reply posted in its card stays in that card, and after saving
// the note carries the name its reply answers.
TEST_F(CommentsPanelWindow, AReplyToANoteWithoutANameStaysInItsCard) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /T (Alice) /Contents (Unnamed note) /Rect [100 700 120 720] >>");
  std::ofstream(path("unnamed.pdf"), std::ios::binary) << pdf.build("/Root 1 0 R");
  open(path("unnamed.pdf"));
  ASSERT_EQ(panel()["cards"].size(), 1u);
  click_id(widget_id("Note by Alice"));
  click("Add a reply");
  ok({"type", "text=Answered"});
  click("Post");
  const json cards = panel_when(
      [](const json& p) { return p["cards"].size() == 1 && p["cards"][0]["replies"] == json::array({"Answered"}); },
      "reply posted in the note's card")["cards"];
  EXPECT_EQ(cards[0]["contents"], "Unnamed note");
  command("file.save");
  const json saved = comment_list("unnamed.pdf");
  ASSERT_EQ(saved.size(), 1u) << saved.dump();
  EXPECT_TRUE(saved[0]["id"].is_string()) << saved.dump();
  ASSERT_EQ(saved[0]["replies"].size(), 1u) << saved.dump();
  EXPECT_EQ(saved[0]["replies"][0]["contents"], "Answered");
}

TEST_F(CommentsPanelWindow, TheHeaderMenusOpenUnderTheirButtons) {
  open(path("doc.pdf"));
  const struct {
    std::string button;
    std::string menu;
  } menus[] = {{"More options", "comments-more-options"}, {"Filter comments", "comments-filter"}};
  for (const auto& m : menus) {
    const auto button = widget_rect(m.button);
    ASSERT_TRUE(button.has_value()) << m.button;
    // Clicked by its node, with the pointer left elsewhere.
    ok({"move", "x=5", "y=5"});
    click(m.button);
    const auto menu = widget_rect(m.menu);
    ASSERT_TRUE(menu.has_value()) << m.menu;
    EXPECT_GE((*menu)[1].get<double>(), (*button)[3].get<double>()) << m.menu;
    EXPECT_LT((*menu)[1].get<double>(), (*button)[3].get<double>() + 12) << m.menu;
    EXPECT_LT((*menu)[0].get<double>(), (*button)[2].get<double>()) << m.menu;
    EXPECT_GT((*menu)[2].get<double>(), (*button)[0].get<double>()) << m.menu;
    ok({"key", "key=Escape"});
  }
}

TEST_F(CommentsPanelWindow, CardMenuSetsStatusChecksEditsAndDeletes) {
  open(path("doc.pdf"));
  click_id(widget_id("Rectangle by Bob"));
  const auto square = [&] {
    const json cards = panel()["cards"];
    for (const json& c : cards) {
      if (c["index"] == 1 && c["page"] == 1) return c;
    }
    return json();
  };
  click("More");
  click("Set status");
  click("Accepted");
  EXPECT_EQ(square()["status"], "Accepted");
  click("More");
  click("Mark with checkmark");
  EXPECT_EQ(square()["marked"], true);
  // The workspace bar has an "Edit" of its own; the menu's is the other one.
  const auto edits = [&] {
    std::vector<std::string> ids;
    const json found = ok({"inspect", "query=Edit"});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == "Edit")
        ids.push_back(w["id"].is_string() ? w["id"].get<std::string>() : w["id"].dump());
    }
    return ids;
  };
  const auto start_edit = [&] {
    const auto before = edits();
    click("More");
    EXPECT_FALSE(widget_id("Remove checkmark").empty());
    for (const std::string& id : edits()) {
      if (std::ranges::find(before, id) == before.end()) click_id(id);
    }
    EXPECT_EQ(panel()["editing"], json({{"page", 1}, {"index", 1}}));
    click("Edit comment");
  };
  // Escape while typing gives up the edit: the comment keeps its text.
  const json unedited = square()["contents"];
  start_edit();
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Thrown away"});
  ok({"key", "key=Escape"});
  EXPECT_EQ(panel()["editing"], nullptr);
  EXPECT_EQ(square()["contents"], unedited);
  start_edit();
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Changed"});
  ok({"screenshot", "--out", "/tmp/comments_panel_edit.png"});
  click("Save");
  EXPECT_EQ(square()["contents"], "Changed");
  EXPECT_EQ(panel()["editing"], nullptr);
  command("file.save");
  const json saved = comment_list("doc.pdf");
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1]["contents"], "Changed");
  EXPECT_EQ(saved[1]["status"], "Accepted");
  EXPECT_EQ(saved[1]["marked"], true);
  // Spaces typed in front of the text are kept by the file and shown by the card.
  start_edit();
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=  Indented"});
  click("Save");
  EXPECT_EQ(square()["contents"], "  Indented");
  command("file.save");
  EXPECT_EQ(comment_list("doc.pdf")[1]["contents"], "  Indented");

  // Empty contents show the kind's name in its place, leaning like italics: the same word typed
  // as the contents stands upright.
  const auto body_lean = [&](const std::string& contents) {
    start_edit();
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    if (contents.empty()) {
      ok({"key", "key=Backspace"});
    } else {
      ok({"type", "text=" + contents});
    }
    click("Save");
    const json kept = square()["contents"];
    EXPECT_TRUE(kept == contents || (contents.empty() && kept.is_null())) << kept.dump();
    const json body = rect_of_role("Rectangle", "Label");
    EXPECT_TRUE(body.is_array());
    if (!body.is_array()) return 0.0;
    const ui::testing::Picture shot = take_screenshot("lean.png");
    const auto at = [&](std::size_t i) { return static_cast<int>(body[i].get<double>()); };
    // The slant carries the tops a little past the word's upright end.
    const ui::testing::GlyphInk word = ui::testing::text_ink(shot, at(0) - 1, at(1), at(2) + 5, at(3));
    EXPECT_GT(word.ink, 0);
    return word.lean;
  };
  const double upright = body_lean("Rectangle");
  const double slanted = body_lean("");
  // The same word drawn upright at the same place leans exactly as much; the light theme's text
  // gamma inks the faint edges of both, which narrows the measured difference.
  EXPECT_GT(slanted - upright, 0.3) << "the kind's name leans " << slanted << " px, the typed word " << upright;

  click("More");
  click("Make Current Properties Default");
  EXPECT_EQ(ok({"state"})["notice"], "New rectangle comments will look like this one");

  click("More");
  click("Delete");
  EXPECT_EQ(panel()["cards"].size(), 2u);
  EXPECT_EQ(panel()["selected"], nullptr);
  EXPECT_EQ(square(), json());
}

// The square's annotation dictionary as qpdf shows it.
json square_of(const fs::path& file) {
  const auto shown = testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=qpdf", file.string()}, true);
  const json parsed = json::parse(shown.output, nullptr, false);
  if (!parsed.is_object() || parsed["qpdf"].size() < 2) return json::object();
  for (const auto& [key, object] : parsed["qpdf"][1].items()) {
    const json& value = object.contains("value") ? object["value"] : object;
    if (value.is_object() && value.value("/Subtype", "") == "/Square") return value;
  }
  return json::object();
}

TEST_F(CommentsPanelWindow, PropertiesDialogSavesWhatCommentEditSaves) {
  QUIRELET_REQUIRE_QPDF();
  fs::copy_file(path("doc.pdf"), path("tool.pdf"));
  open(path("doc.pdf"));
  click_id(widget_id("Rectangle by Bob"));
  click("More");
  click("Properties…");
  EXPECT_EQ(ok({"state"})["dialog"], "CommentProps");
  ok({"screenshot", "--out", "/tmp/comments_properties.png"});
  click("Black");
  click("Opacity");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=\"40\""});
  ok({"key", "key=Enter"});
  click("Thickness");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=\"3\""});
  ok({"key", "key=Enter"});
  click("Locked");
  // The author is the dialog's own (comment_edit has none): checked on its own below.
  press("General");
  // The labels' column is as wide as its widest label, and the fields start 12 points past it.
  {
    double widest = 0;
    for (const char* label : {"Author", "Subject", "Modified"}) {
      const json r = rect_of_role(label, "Label");
      ASSERT_TRUE(r.is_array()) << label;
      widest = std::max(widest, r[2].get<double>());
    }
    for (const char* field : {"Author", "Subject"}) {
      const json r = rect_of_role(field, "TextInput");
      ASSERT_TRUE(r.is_array()) << field;
      EXPECT_GE(r[0].get<double>() - widest, 11) << field;
      EXPECT_LE(r[0].get<double>() - widest, 15) << field;
    }
    // 10 points between the rows.
    const json author = rect_of_role("Author", "TextInput");
    const json subject = rect_of_role("Subject", "TextInput");
    EXPECT_NEAR(subject[1].get<double>() - author[3].get<double>(), 10, 1.5) << author.dump() << subject.dump();
  }
  click("Author");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Carol"});
  const json shown = ok({"state"})["comments"]["properties"];
  EXPECT_EQ(shown["author"], "Carol");
  EXPECT_DOUBLE_EQ(shown["opacity"].get<double>(), 0.4);
  EXPECT_DOUBLE_EQ(shown["border_width"].get<double>(), 3);
  click("OK");
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  command("file.save");

  run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", "tool.pdf"}}}},
                         {{"tool", "comment_edit"},
                          {"args", {{"doc", 1}, {"id", "s1"}, {"color", "#000000"}, {"opacity", 0.4}, {"width", 3}}}},
                         {{"tool", "comment_lock"}, {"args", {{"doc", 1}, {"id", "s1"}}}},
                         {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", "tool.pdf"}}}}}));
  json window = comment_list("doc.pdf");
  json tool = comment_list("tool.pdf");
  ASSERT_EQ(window.size(), tool.size());
  for (std::size_t i = 0; i < window.size(); ++i) {
    window[i].erase("modified");
    tool[i].erase("modified");
  }
  EXPECT_EQ(window[1]["author"], "Carol");
  window[1]["author"] = tool[1]["author"];
  EXPECT_EQ(window, tool);
  EXPECT_EQ(window[1]["color"], "#000000");
  EXPECT_EQ(window[1]["locked"], true);
  const json ours = square_of(path("doc.pdf"));
  const json theirs = square_of(path("tool.pdf"));
  for (const char* key : {"/C", "/CA", "/BS", "/F"}) EXPECT_EQ(ours[key], theirs[key]) << key;
  EXPECT_EQ(ours["/CA"], 0.4);
}

// Changing only the author through the dialog leaves the comment's look as it was: a width off
// the slider's half-point steps stays, and a look the engine cannot draw again (a cloudy border)
// does not make the author's change fail.
TEST_F(CommentsPanelWindow, PropertiesDialogChangesOnlyWhatWasChanged) {
  QUIRELET_REQUIRE_QPDF();
  const struct {
    const char* file;
    const char* style;
    double width;
  } cases[] = {{"thin.pdf", "/BS << /W 0.3 >>", 0.3}, {"cloud-wide.pdf", "/BS << /W 20 >> /BE << /S /C /I 1 >>", 20}};
  for (const auto& c : cases) {
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
    pdf.add(std::string("<< /Type /Annot /Subtype /Square /NM (q1) /T (Bob) /Contents (Box) /C [1 0 0] ") + c.style +
            " /Rect [100 400 300 600] >>");
    std::ofstream(path(c.file), std::ios::binary) << pdf.build("/Root 1 0 R");
    open(path(c.file));
    click_id(widget_id("Rectangle by Bob"));
    click("More");
    click("Properties…");
    ASSERT_EQ(ok({"state"})["dialog"], "CommentProps") << c.file;
    press("General");
    click("Author");
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=Carol"});
    click("OK");
    EXPECT_EQ(ok({"state"})["notice"], nullptr) << c.file;
    command("file.save");
    const json square = square_of(path(c.file));
    EXPECT_EQ(square["/T"], "u:Carol") << c.file << square.dump();
    ASSERT_TRUE(square["/BS"].is_object()) << c.file << square.dump();
    EXPECT_DOUBLE_EQ(square["/BS"]["/W"].get<double>(), c.width) << c.file;
    command("file.close");
  }
}

TEST_F(CommentsPanelWindow, SummaryOpensInATabAndIsSavedAsAFile) {
  open(path("doc.pdf"));
  click("More options");
  click("Create PDF comment summary…");
  EXPECT_EQ(ok({"state"})["dialog"], "SummarizeComments");
  // The one layout is a radio button under its question, always chosen: its ring is filled.
  const json layouts = ok({"inspect", "query=Comments only"})["widgets"];
  ASSERT_EQ(layouts.size(), 1u);
  EXPECT_EQ(layouts[0].value("selected", false), true);
  const auto question = widget_rect("Choose a layout:");
  ASSERT_TRUE(question.has_value());
  const json option = layouts[0]["rect"];
  EXPECT_LE((*question)[3].get<double>(), option[1].get<double>() + 1);
  EXPECT_NEAR((*question)[0].get<double>(), option[0].get<double>(), 2);
  {
    const ui::testing::Picture shot = take_screenshot("layout-radio.png");
    const auto ring = shot.at(static_cast<int>(option[0].get<double>()) + 4,
                              static_cast<int>((option[1].get<double>() + option[3].get<double>()) / 2));
    const ui::Rgba accent = ui::light_palette().accent;
    EXPECT_LE(std::abs(int(ring[0]) - accent.r) + std::abs(int(ring[1]) - accent.g) + std::abs(int(ring[2]) - accent.b),
              24);
  }
  click("Sort comments by:");
  click("Author");
  EXPECT_EQ(ok({"state"})["comments"]["summary_sort"], "Author");
  click("Create PDF Comment Summary");
  const json state = documents_when(2);
  EXPECT_EQ(state[1]["name"], "Summary of comments on doc.pdf");
  EXPECT_EQ(ok({"state"})["notice"], "Created a comment summary");
  std::ofstream(path("answers.txt")) << path("summary.pdf").string() << "\n";
  command("file.save_as");
  ASSERT_TRUE(ui::testing::wait_for_file(path("summary.pdf")));
  state_when([](const json& s) { return s["documents"][1]["dirty"] == false; }, "summary saved");

  // The same summary as the automation tool makes, by pdftotext.
  run_tools(json::array(
      {{{"tool", "doc_open"}, {"args", {{"path", "doc.pdf"}}}},
       {{"tool", "comments_summarize"}, {"args", {{"doc", 1}, {"sort", "author"}, {"out", "tool-summary.pdf"}}}}}));
  const auto text = [](const fs::path& file) {
    return testing::run_program({"/usr/bin/pdftotext", "-layout", file.string(), "-"}, true).output;
  };
  const std::string ours = text(path("summary.pdf"));
  EXPECT_NE(ours.find("Summary of Comments on doc.pdf"), std::string::npos) << ours;
  EXPECT_NE(ours.find("First note"), std::string::npos) << ours;
  EXPECT_EQ(ours, text(path("tool-summary.pdf")));

  // The choice outlives the dialog.
  command("file.close");
  documents_when(1);
  command("comment.summarize");
  EXPECT_EQ(ok({"state"})["dialog"], "SummarizeComments");
  EXPECT_EQ(ok({"state"})["comments"]["summary_sort"], "Author");
}

// The middle of the widget labelled `label` whose role is `role`, where a pointer click lands on it.
std::optional<std::array<double, 4>> widget_rect_with_role(const json& widgets, const std::string& label,
                                                           const std::string& role) {
  for (const json& w : widgets) {
    if (w.value("label", "") == label && w.value("role", "") == role && w.contains("rect")) {
      return std::array<double, 4>{w["rect"][0].get<double>(), w["rect"][1].get<double>(), w["rect"][2].get<double>(),
                                   w["rect"][3].get<double>()};
    }
  }
  return std::nullopt;
}

// The ten named colours on screen as swatches of 22 points, five to a row, 6 points apart.
void expect_swatch_grid(const json& widgets) {
  const auto rect = [&](const std::string& name) {
    const auto found = widget_rect_with_role(widgets, name, "Button");
    EXPECT_TRUE(found.has_value()) << "no swatch " << name;
    return found.value_or(std::array<double, 4>{});
  };
  const std::array<double, 4> first = rect("Yellow");
  EXPECT_NEAR(first[2] - first[0], 22, 0.5);
  EXPECT_NEAR(first[3] - first[1], 22, 0.5);
  // Each name with the row and column it stands in.
  const struct {
    const char* name;
    int row;
    int column;
  } cells[] = {{"Orange", 0, 1}, {"Purple", 0, 4}, {"Blue", 1, 0}, {"Light blue", 1, 1}, {"Black", 1, 4}};
  for (const auto& cell : cells) {
    const std::array<double, 4> at = rect(cell.name);
    EXPECT_NEAR(at[0] - first[0], cell.column * 28.0, 0.5) << cell.name;
    EXPECT_NEAR(at[1] - first[1], cell.row * 28.0, 0.5) << cell.name;
  }
}

// The properties dialog offers the ten named colours, and a click takes the named colour itself.
TEST_F(CommentsPanelWindow, PropertiesSwatchesStandInTwoRowsOfFiveAndGiveTheirNamedColour) {
  open(path("doc.pdf"));
  click_id(widget_id("Rectangle by Bob"));
  click("More");
  click("Properties…");
  ASSERT_EQ(ok({"state"})["dialog"], "CommentProps");
  expect_swatch_grid(ok({"inspect"})["widgets"]);
  click("Light blue");
  EXPECT_EQ(ok({"state"})["comments"]["properties"]["colour"], json::array({0.36, 0.75, 0.98}));
}

// For a comment whose look cannot be drawn again (a cloudy rectangle) the swatches are off: they
// say so to assistive technology, show faded and a click on one keeps the colour.
TEST_F(CommentsPanelWindow, PropertiesSwatchesAreOffAndFadedWhereTheLookCannotBeRedrawn) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Square /NM (c1) /T (Bob) /Contents (Cloud) /C [0 0 1] /BE << /S /C /I 1 >> "
      "/Rect [100 400 300 600] >>");
  std::ofstream(path("cloud.pdf"), std::ios::binary) << pdf.build("/Root 1 0 R");
  open(path("cloud.pdf"));
  click_id(widget_id("Rectangle by Bob"));
  click("More");
  click("Properties…");
  ASSERT_EQ(ok({"state"})["dialog"], "CommentProps");
  ASSERT_FALSE(ok({"inspect", "query=This comment's appearance can't be changed yet."})["widgets"].empty());
  const json red = rect_of_role("Red", "Button");
  ASSERT_TRUE(red.is_array());
  const json shown = ok({"inspect", "query=Red"})["widgets"];
  for (const json& w : shown) {
    if (w.value("label", "") == "Red") {
      EXPECT_EQ(w.value("enabled", true), false);
    }
  }
  const ui::testing::Picture shot = take_screenshot("faded-swatches.png");
  const auto middle = shot.at(static_cast<int>((red[0].get<double>() + red[2].get<double>()) / 2),
                              static_cast<int>((red[1].get<double>() + red[3].get<double>()) / 2));
  // Red (227, 33, 33) drawn at full strength; faded it leans toward the dialog's light fill.
  EXPECT_GT(int(middle[1]), 90) << "the swatch is drawn at full strength";
  press("Red");
  EXPECT_EQ(ok({"state"})["comments"]["properties"]["colour"], json::array({0, 0, 1}));
}

// A comment tool's bar offers the same swatches as the properties dialog, in the same grid.
TEST_F(CommentsPanelWindow, ToolBarSwatchesAreThePropertiesSwatches) {
  open(path("doc.pdf"));
  command("comment.note");
  press("Colour");
  expect_swatch_grid(ok({"inspect"})["widgets"]);
  press("Light blue");
  EXPECT_EQ(ok({"state"})["comment_tools"]["styles"]["comment.note"]["colour"], json::array({0.36, 0.75, 0.98}));
  // A click between two swatches closes the pop-up as well, and picks nothing.
  press("Colour");
  const auto yellow = widget_rect("Yellow");
  ASSERT_TRUE(yellow.has_value());
  ok({"click", "x=" + std::to_string((*yellow)[2].get<double>() + 3),
      "y=" + std::to_string(((*yellow)[1].get<double>() + (*yellow)[3].get<double>()) / 2)});
  EXPECT_FALSE(widget_rect("Yellow").has_value());
  EXPECT_EQ(ok({"state"})["comment_tools"]["styles"]["comment.note"]["colour"], json::array({0.36, 0.75, 0.98}));
}

// The sticky note tool's bar sets the look of the notes it makes, and a note typed in "Add a
// comment" takes the same look: blue at 10 % here, picked with pointer clicks on the bar.
TEST_F(CommentsPanelWindow, NotesTypedInAddACommentTakeTheStickyNoteToolsLook) {
  open(path("doc.pdf"));
  command("comment.note");
  ASSERT_EQ(ok({"state"})["active"]["tool"], "comment.note");
  press("Colour");
  press("Blue");
  json tools = ok({"state"})["comment_tools"]["styles"];
  const json blue = json::array({0.0, 0.47, 0.84});
  EXPECT_EQ(tools["comment.note"]["colour"], blue);
  // Another tool keeps its own colour.
  EXPECT_NE(tools["comment.highlight"]["colour"], blue);

  press("Opacity");
  const auto track = widget_rect_with_role(ok({"inspect"})["widgets"], "Opacity", "TextInput");
  ASSERT_TRUE(track.has_value()) << "no opacity slider";
  // The slider's left end is its lowest value.
  ok({"click", "x=" + std::to_string((*track)[0] + 1), "y=" + std::to_string(((*track)[1] + (*track)[3]) / 2)});
  tools = ok({"state"})["comment_tools"]["styles"];
  EXPECT_DOUBLE_EQ(tools["comment.note"]["opacity"].get<double>(), 0.1);
  EXPECT_EQ(tools["comment.note"]["colour"], blue);
  ok({"key", "key=Escape"});

  click("Add a comment");
  ok({"type", "text=Blue note"});
  ok({"key", "key=Enter"});
  panel_when([](const json& p) { return p["cards"].size() == 4; }, "note added");
  command("file.save");
  const json saved = comment_list("doc.pdf");
  const auto note = std::ranges::find_if(saved, [](const json& c) { return c["contents"] == "Blue note"; });
  ASSERT_NE(note, saved.end());
  EXPECT_EQ((*note)["color"], "#0078D6");
}

// The name typed under "Name on new comments" in Preferences is the author of what is added
// afterwards, as the note typed in "Add a comment".
TEST_F(CommentsPanelWindow, TheNameSetInPreferencesIsTheAuthorOfTheNextNote) {
  open(path("doc.pdf"));
  command("app.preferences");
  const auto name_field = [&]() -> json {
    const json found = ok({"inspect", "query=Name on new comments"});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == "Name on new comments" && w.value("role", "") == "TextInput") return w;
    }
    return nullptr;
  };
  json field = name_field();
  ASSERT_TRUE(field.is_object()) << "no name field";
  EXPECT_EQ(field.value("value", ""), "Reviewer") << "the user's name to start with";
  click_id(field["id"].is_string() ? field["id"].get<std::string>() : field["id"].dump());
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Grace Hopper"});
  field = name_field();
  ASSERT_TRUE(field.is_object());
  EXPECT_EQ(field.value("value", ""), "Grace Hopper");
  // Enter ends the typing (Escape in the field would take the typing back), Escape the dialog.
  ok({"key", "key=Enter"});
  ok({"key", "key=Escape"});
  state_when([](const json& s) { return s["dialog"].is_null(); }, "preferences closed");

  click("Add a comment");
  ok({"type", "text=Named note"});
  ok({"key", "key=Enter"});
  panel_when([](const json& p) { return p["cards"].size() == 4; }, "note added");
  command("file.save");
  const json saved = comment_list("doc.pdf");
  const auto note = std::ranges::find_if(saved, [](const json& c) { return c["contents"] == "Named note"; });
  ASSERT_NE(note, saved.end());
  EXPECT_EQ((*note)["author"], "Grace Hopper");
  const auto first = std::ranges::find_if(saved, [](const json& c) { return c["contents"] == "Box here"; });
  ASSERT_NE(first, saved.end());
  EXPECT_EQ((*first)["author"], "Bob") << "the file's own authors stay";
}

// Pointer clicks on the cards: a click shows the comment's page, a click on the selected card's
// header row shows it again, and a double click opens the card's edit field.
TEST_F(CommentsPanelWindow, CardClicksShowTheCommentAndADoubleClickEditsIt) {
  open(path("doc.pdf"));
  const std::string highlight = "Highlight by Alice: Check this";
  const auto page = [&] { return ok({"state"})["active"]["page"].get<int>(); };
  const auto card = widget_rect(highlight);
  ASSERT_TRUE(card.has_value());
  press(highlight);
  EXPECT_EQ(panel()["selected"], json({{"page", 2}, {"index", 0}}));
  // The selected card is tinted, with a 4-point bar of one blue down its left edge.
  {
    const ui::testing::Picture shot = take_screenshot("selected-card.png");
    const int y = static_cast<int>(((*card)[1].get<double>() + (*card)[3].get<double>()) / 2);
    const int left = static_cast<int>((*card)[0].get<double>());
    for (int dx = 1; dx <= 3; ++dx) {
      const auto p = shot.at(left + dx, y);
      EXPECT_LE(std::abs(int(p[0]) - 1) + std::abs(int(p[1]) - 101) + std::abs(int(p[2]) - 221), 12)
          << "no blue bar at the card's left edge, " << dx;
    }
    const auto inside = shot.at(left + 8, y);
    EXPECT_LT(int(inside[2]) - int(inside[0]), 20) << "the bar is wider than 4 points";
    EXPECT_LT(int(inside[0]), 251) << "the selected card is not tinted";
  }
  EXPECT_EQ(page(), 2);
  ok({"key", "key=Home"});
  ASSERT_EQ(page(), 1);
  // Now only the header row senses clicks.
  press(highlight);
  EXPECT_EQ(page(), 2);

  const auto square = widget_rect("Rectangle by Bob: Box here");
  ASSERT_TRUE(square.has_value());
  // On the card's header row, which stays the click area once the first click has selected it.
  const std::string x = std::to_string((*square)[0].get<double>() + 40);
  const std::string y = std::to_string((*square)[1].get<double>() + 22);
  ok({"click", "x=" + x, "y=" + y, "count=2"});
  const json p = panel();
  EXPECT_EQ(p["selected"], json({{"page", 1}, {"index", 1}}));
  EXPECT_EQ(p["editing"], json({{"page", 1}, {"index", 1}}));
  // The edit field is two lines of the card's 13-point text high.
  json field = nullptr;
  for (int i = 0; i < 40 && field.is_null(); ++i) field = rect_of_role("Edit comment", "MultilineTextInput");
  ASSERT_TRUE(field.is_array()) << "no edit field";
  const double height = field[3].get<double>() - field[1].get<double>();
  EXPECT_GT(height, 2 * 13);
  EXPECT_LT(height, 3 * 13 + 10);

  // Assistive technology reads the cards' names in the window's language.
  ok({"set", "key=language", "value=de"});
  EXPECT_FALSE(widget_id("Rechteck von Bob: Box here").empty());
}

// A double click on the body of a card not yet selected edits it too: its first click selects the
// card (which then senses clicks on its header only) and the second, below the header, completes it.
TEST_F(CommentsPanelWindow, ADoubleClickOnAnUnselectedCardsBodyEditsIt) {
  open(path("doc.pdf"));
  const auto card = widget_rect("Highlight by Alice: Check this");
  ASSERT_TRUE(card.has_value());
  const std::string x = std::to_string((*card)[0].get<double>() + 60);
  const std::string y = std::to_string((*card)[3].get<double>() - 10);
  ok({"click", "x=" + x, "y=" + y, "count=2"});
  const json p = panel_when([](const json& p) { return !p["editing"].is_null(); }, "the card never went into editing");
  EXPECT_EQ(p["selected"], json({{"page", 2}, {"index", 0}}));
  EXPECT_EQ(p["editing"], json({{"page", 2}, {"index", 0}}));
}

// A card's frame keeps 10 points between its edge and what it holds: its header row begins 10
// points in from the top and the left, and its last line ends 10 points above its bottom.
TEST_F(CommentsPanelWindow, ACardsFrameKeepsTenPointsAroundWhatItHolds) {
  open(path("doc.pdf"));
  const std::string square = "Rectangle by Bob: Box here";
  // The card is as tall as it was drawn on the frame before: read it once it stays put.
  std::optional<json> card = widget_rect(square);
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto again = widget_rect(square);
    if (again == card) break;
    card = again;
  }
  const auto contents = widget_rect("Box here");
  ASSERT_TRUE(card.has_value() && contents.has_value());
  EXPECT_NEAR((*card)[3].get<double>() - (*contents)[3].get<double>(), 10, 1.5) << *card << *contents;
  // Once selected, the card senses clicks on its header row alone, which shows where that row is.
  press(square);
  std::optional<json> row;
  for (int i = 0; i < 100 && !(row && (*row)[0].get<double>() > (*card)[0].get<double>()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    row = widget_rect(square);
  }
  ASSERT_TRUE(row.has_value());
  EXPECT_NEAR((*row)[0].get<double>() - (*card)[0].get<double>(), 10, 1) << *row << *card;
  EXPECT_NEAR((*row)[1].get<double>() - (*card)[1].get<double>(), 10, 1) << *row << *card;
}

// The panel's stated spaces run from the foot of the item above to the top of the item below.
TEST_F(CommentsPanelWindow, ThePanelsItemsKeepTheirStatedSpacesBetweenThem) {
  open(path("doc.pdf"));
  // Cards are as tall as they were drawn on the frame before: read the panel once it stays put.
  json shown = ok({"inspect", "limit=5000"})["widgets"];
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    json again = ok({"inspect", "limit=5000"})["widgets"];
    if (again == shown) break;
    shown = std::move(again);
  }
  // The rectangle of the first widget labelled `label` whose top lies at or below `from`.
  const auto rect = [&](const std::string& label, double from = -1e9) -> std::optional<json> {
    for (const json& w : shown) {
      if (w.value("label", "") == label && w.contains("rect") && w["rect"][1].get<double>() >= from) return w["rect"];
    }
    return std::nullopt;
  };
  struct Gap {
    const char* above;
    const char* below;
    double points;
    // A row whose icon stands taller than its text ends at the icon's foot.
    double icon = 0;
  };
  const Gap gaps[] = {
      // The field's 8 points, then the heading's own 6.
      {"Add a comment", "Page 1", 14},
      {"Page 1", "Note by Alice: First note", 2, 14},
      {"Note by Alice: First note", "Rectangle by Bob: Box here", 5},
      // The card's 5 points, then the heading's 6.
      {"Rectangle by Bob: Box here", "Page 2", 11},
      // Inside the note's card: its text, its review state, its first reply's author.
      {"First note", "Accepted", 4},
      {"Accepted", "Bob", 8, 13},
  };
  for (const Gap& gap : gaps) {
    SCOPED_TRACE(std::string(gap.above) + " / " + gap.below);
    const auto above = rect(gap.above);
    ASSERT_TRUE(above.has_value());
    const double foot = std::max((*above)[3].get<double>(), (*above)[1].get<double>() + gap.icon);
    const auto below = rect(gap.below, foot - 0.5);
    ASSERT_TRUE(below.has_value());
    EXPECT_NEAR((*below)[1].get<double>() - foot, gap.points, 0.5) << *above << *below;
  }
}

TEST_F(CommentsPanelWindow, HideAllTogglesTheDocumentsCommentsAndItsEntry) {
  open(path("doc.pdf"));
  click("More options");
  click("Hide all comments");
  EXPECT_EQ(panel()["comments_hidden"], true);
  click("More options");
  click("Show all comments");
  EXPECT_EQ(panel()["comments_hidden"], false);
}

// "Export all to data file…" writes the document's comments to the file picked; "Import
// comments…" brings them into a document without comments as one step that undo takes back.
TEST_F(CommentsPanelWindow, CommentsGoOutToADataFileAndComeBackInAsOneStep) {
  open(path("doc.pdf"));
  const fs::path exported = path("notes.xfdf");
  std::ofstream(path("answers.txt")) << exported.string() << "\n";
  click("More options");
  click("Export all to data file…");
  state_when([&](const json& s) { return s["notice"] == "Exported to " + exported.string(); }, "nothing exported");
  std::ifstream asked(path("answers.txt.asked"));
  std::string first;
  std::getline(asked, first);
  EXPECT_EQ(first, "save_file\tExport comments\tXFDF: xfdf; FDF: fdf\tdoc.xfdf");
  std::stringstream written;
  written << std::ifstream(exported).rdbuf();
  for (const char* text : {"First note", "Box here", "Check this"}) {
    EXPECT_NE(written.str().find(text), std::string::npos) << text << " in " << written.str();
  }

  // A blank document of the same pages takes them in.
  testing::PdfBuilder blank;
  blank.add("<< /Type /Catalog /Pages 2 0 R >>");
  blank.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  blank.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  blank.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  std::ofstream(path("blank.pdf"), std::ios::binary) << blank.build("/Root 1 0 R");
  open(path("blank.pdf"));
  documents_when(2);
  EXPECT_TRUE(panel()["cards"].empty());
  std::ofstream(path("answers.txt"), std::ios::app) << exported.string() << "\n";
  click("More options");
  click("Import comments…");
  const json cards = panel_when([](const json& p) { return p["cards"].size() == 3; }, "no comments came in")["cards"];
  std::vector<std::string> keys = card_keys(cards);
  std::ranges::sort(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"1:Box here", "1:First note", "2:Check this"}));
  ok({"key", "key=Z", "modifiers=[\"ctrl\"]"});
  panel_when([](const json& p) { return p["cards"].empty(); }, "one undo left imported comments");
}

}  // namespace
}  // namespace quirelet::gui
