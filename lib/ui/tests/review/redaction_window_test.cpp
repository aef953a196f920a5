// The redaction dialogs, the whole-document link and form commands and the Attachments panel in
// the real window: the saved files are compared with what the automation tools make of the same
// choices, the text under applied marks is gone for pdftotext, and saved attachments are the
// bytes qpdf finds in the file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One page per text, Helvetica at 14 points on a 300 x 200 page.
std::string pages_pdf(const std::vector<std::string>& texts, const std::string& extra_page_entries = "",
                      const std::string& catalog_entries = "", const std::vector<std::string>& extra_objects = {}) {
  testing::PdfBuilder pdf;
  const int count = static_cast<int>(texts.size());
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_entries + " >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R " + (i == 0 ? extra_page_entries : "") + " >>");
    pdf.add_stream("", "BT /F1 14 Tf 20 120 Td (" + texts[static_cast<std::size_t>(i)] + ") Tj ET\n");
  }
  for (const std::string& object : extra_objects) pdf.add(object);
  return pdf.build("/Root 1 0 R");
}

class ReviewWindow : public WindowSession {
 protected:
  void SetUp() override {
    start_window({{"QUIRELET_DIALOG_ANSWERS", path("answers.txt").string()}, {"USER", "Reviewer"}});
  }

  fs::path path(const std::string& name) const { return scratch_.path() / name; }

  fs::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

  void open(const fs::path& file) {
    ok({"open", "path=" + file.string()});
    state_with_page();
  }

  void click(const std::string& label) { ok({"click", "label=" + label}); }
  void type(const std::string& text) { ok({"type", "text=" + json(text).dump()}); }
  std::string dialog() {
    const json shown = ok({"state"})["dialog"];
    return shown.is_string() ? shown.get<std::string>() : std::string();
  }
  json notice() { return ok({"state"})["notice"]; }
  json redaction() { return ok({"state"})["redaction"]; }
  bool shows(const std::string& text) { return !ok({"inspect", "query=" + text})["widgets"].empty(); }

  // Saves the active document under `name` through the scripted save dialog.
  void save_as(const std::string& name) {
    std::ofstream(path("answers.txt"), std::ios::app) << path(name).string() << "\n";
    command("file.save_as");
    state_when([&](const json& s) { return fs::exists(path(name)) && s["documents"][0]["dirty"] == false; },
               "the document was never saved");
  }

  // The outputs of a tool script run by the command-line program, one JSON value per tool.
  std::vector<json> run_tools(const json& script) { return run_cli_script(script); }

  // `steps` applied by the tools to `source`, saved as `target`.
  void tools_make(const std::string& source, json steps, const std::string& target) {
    json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", source}}}}});
    for (json& step : steps) {
      step["args"]["doc"] = 1;
      script.push_back(std::move(step));
    }
    script.push_back({{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", target}}}});
    const auto outputs = run_tools(script);
    EXPECT_EQ(outputs.size(), script.size());
  }

  // One tool's output on a saved file.
  json read_with(const std::string& tool, const std::string& file) {
    const auto outputs = run_tools(
        json::array({{{"tool", "doc_open"}, {"args", {{"path", file}}}}, {{"tool", tool}, {"args", {{"doc", 1}}}}}));
    return outputs.size() == 2 ? outputs[1] : json();
  }

  // The redaction marks of a saved file: page and rectangle, in list order.
  json marks_of(const std::string& file) {
    json marks = json::array();
    const json comments = read_with("comment_list", file)["comments"];
    for (const json& c : comments) {
      if (c["type"] == "Redact") marks.push_back({{"page", c["page"]}, {"rect", c["rect"]}, {"author", c["author"]}});
    }
    return marks;
  }

  std::string text_of(const std::string& file) {
    return testing::run_program({"/usr/bin/pdftotext", path(file).string(), "-"}).output;
  }
};

TEST_F(ReviewWindow, FindAndMarkPagesMarkWhatTheToolsMarkAndApplyingRemovesTheText) {
  write("doc.pdf", pages_pdf({"Secret plan for Anna", "Call ANNA on 555-123-4567", "Nothing to hide"}));
  open(path("doc.pdf"));

  // Find text and redact: Enter in the entry marks as "Mark all" does, and the dialog stays.
  command("redact.search");
  EXPECT_EQ(dialog(), "RedactSearch");
  EXPECT_TRUE(shows("Text in images isn't found; recognise text (OCR) first."));
  click("Text to find");
  type("  anna ");
  ok({"key", "key=Enter"});
  state_when([](const json& s) { return s["redaction"]["search"]["match_count"] == 2; },
             "the matches were never marked");
  EXPECT_EQ(dialog(), "RedactSearch");
  EXPECT_TRUE(shows("2 match(es) marked for redaction."));
  // Patterns: the query is kept but its entry is disabled; the phone pattern is the default.
  click("Patterns");
  EXPECT_EQ(ok({"inspect", "query=Text to find"})["widgets"][0]["enabled"], false);
  EXPECT_EQ(redaction()["search"]["query"], "  anna ");
  click("Mark all");
  EXPECT_EQ(redaction()["search"]["match_count"], 1);
  click("Pattern");
  click("Email Addresses");
  EXPECT_EQ(redaction()["search"]["pattern"], "email");
  click("Cancel");
  EXPECT_EQ(dialog(), "");
  // Reopened, the dialog keeps the text, mode and pattern of the last use; only the count is gone.
  command("redact.search");
  EXPECT_EQ(redaction()["search"],
            (json{{"query", "  anna "}, {"use_patterns", true}, {"pattern", "email"}, {"match_count", nullptr}}));
  EXPECT_FALSE(shows("1 match(es) marked for redaction."));
  click("Patterns");
  click("Single word or phrase");
  click("Text to find");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  type("   ");
  click("Mark all");
  EXPECT_EQ(redaction()["search"]["match_count"], 0);
  EXPECT_TRUE(shows("No matches."));
  click("Cancel");

  // Mark Page Range opens on the current page through the last; pages 2 to 3 of 3.
  command("redact.pages");
  EXPECT_EQ(dialog(), "RedactPages");
  EXPECT_EQ(redaction()["pages"], (json{{"from", 1}, {"to", 3}, {"current_page", true}}));
  EXPECT_TRUE(shows("of 3"));
  EXPECT_EQ(ok({"inspect", "query=From page"})["widgets"][0]["enabled"], false);
  {
    // Past its two choices, the dialog's buttons are OK and Cancel.
    const json shown = ok({"inspect", "limit=3000"})["widgets"];
    std::optional<int> inside;
    std::vector<std::string> buttons;
    for (const json& w : shown) {
      if (inside && w.value("depth", 0) <= *inside) inside.reset();
      if (w.value("role", "") == "Dialog") inside = w.value("depth", 0);
      if (inside && w.value("role", "") == "Button") buttons.push_back(w.value("label", ""));
    }
    EXPECT_EQ(std::set<std::string>(buttons.begin(), buttons.end()),
              (std::set<std::string>{"Current page", "Pages from", "OK", "Cancel"}));
    EXPECT_EQ(buttons.size(), 4u);
  }
  // Cancel closes it without marking anything (the saved marks below are the tools' five); one
  // click in "To page" takes typing.
  press("Cancel");
  EXPECT_EQ(dialog(), "");
  command("redact.pages");
  press("Pages from");
  press("To page");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  type("2");
  ok({"key", "key=Enter"});
  EXPECT_EQ(redaction()["pages"]["to"], 2);
  press("Cancel");
  command("redact.pages");
  click("Pages from");
  click("From page");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  type("2");
  ok({"key", "key=Enter"});
  EXPECT_EQ(redaction()["pages"]["from"], 2);
  click("OK");
  EXPECT_EQ(dialog(), "");
  save_as("window.pdf");

  tools_make("doc.pdf",
             json::array({{{"tool", "redact_mark"}, {"args", {{"find", "anna"}, {"author", "Reviewer"}}}},
                          {{"tool", "redact_mark"}, {"args", {{"pattern", "phone"}, {"author", "Reviewer"}}}},
                          {{"tool", "redact_mark"},
                           {"args", {{"whole_pages", true}, {"pages", {2, 3}}, {"author", "Reviewer"}}}}}),
             "tool.pdf");
  const json ours = marks_of("window.pdf");
  EXPECT_EQ(ours.size(), 5u);
  EXPECT_EQ(ours, marks_of("tool.pdf"));

  // Apply from the redaction tool's page: the text under the marks leaves the saved file.
  click("Redact a PDF");
  EXPECT_EQ(ok({"inspect", "query=Redact all"})["widgets"][0]["enabled"], true);
  click("Redact all");
  EXPECT_EQ(dialog(), "RedactApply");
  click("Apply");
  EXPECT_EQ(notice(), "Applied 5 redaction marks. Save to remove the content from the file.");
  save_as("applied.pdf");
  const std::string text = text_of("applied.pdf");
  EXPECT_EQ(text.find("Anna"), std::string::npos) << text;
  EXPECT_EQ(text.find("Nothing"), std::string::npos) << text;
  EXPECT_NE(text.find("Secret plan for"), std::string::npos) << text;
  EXPECT_TRUE(marks_of("applied.pdf").empty());
  EXPECT_EQ(testing::run_program({"/usr/bin/qpdf", "--check", path("applied.pdf").string()}).exit_code, 0);
}

// A name that only a free-text annotation without an appearance shows, so the page text lacks
// it: the search marks the annotation's rectangle, as redact_mark does.
TEST_F(ReviewWindow, FindMarksFreeTextAnnotationsAsTheToolDoes) {
  write("notes.pdf", pages_pdf({"Secret plan"}, "/Annots [6 0 R]", "",
                               {"<< /Type /Annot /Subtype /FreeText /Rect [20 40 200 80] /Contents (Call Anna) "
                                "/DA (/Helv 12 Tf 0 g) >>"}));
  open(path("notes.pdf"));
  command("redact.search");
  click("Text to find");
  type("anna");
  click("Mark all");
  EXPECT_EQ(redaction()["search"]["match_count"], 1);
  click("Cancel");
  save_as("window.pdf");
  tools_make("notes.pdf",
             json::array({{{"tool", "redact_mark"}, {"args", {{"find", "anna"}, {"author", "Reviewer"}}}}}),
             "tool.pdf");
  const json ours = marks_of("window.pdf");
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours, marks_of("tool.pdf"));
}

TEST_F(ReviewWindow, PropertiesGiveNewMarksTheirLookAndClearTakesTheMarksAway) {
  write("doc.pdf", pages_pdf({"Alpha", "Beta"}));
  open(path("doc.pdf"));
  // Without marks there is nothing to apply.
  click("Redact a PDF");
  EXPECT_EQ(ok({"inspect", "query=Redact all"})["widgets"][0]["enabled"], false);
  command("redact.properties");
  EXPECT_EQ(dialog(), "RedactProps");
  // The overlay rows wait for "Use overlay text".
  EXPECT_EQ(ok({"inspect", "query=Repeat overlay text"})["widgets"][0]["enabled"], false);
  click("No colour");
  EXPECT_EQ(redaction()["tool"]["fill"], nullptr);
  // The fill's swatches stand five to a row: Blue opens the second, under Yellow.
  {
    const json swatches = ok({"inspect", "query=Fill "})["widgets"];
    std::map<std::string, json> at;
    for (const json& w : swatches) at[w.value("label", "")] = w["rect"];
    ASSERT_TRUE(at.contains("Fill Yellow") && at.contains("Fill Blue")) << swatches.dump();
    EXPECT_NEAR(at["Fill Blue"][0].get<double>(), at["Fill Yellow"][0].get<double>(), 0.5);
    EXPECT_NEAR(at["Fill Blue"][1].get<double>() - at["Fill Yellow"][1].get<double>(), 28, 0.5);
  }
  // A swatch sets the fill and so unticks "No colour".
  click("Fill Blue");
  EXPECT_EQ(redaction()["tool"]["fill"], json::array({0.0, 0.47, 0.84}));
  click("No colour");
  click("No colour");
  EXPECT_EQ(redaction()["tool"]["fill"], json::array({0.0, 0.0, 0.0}));
  click("Use overlay text");
  click("Custom text:");
  type("WITHHELD");
  click("Auto-size text to fit redaction region");
  EXPECT_EQ(redaction()["tool"]["font_size"], 10);
  // Dragged, the size moves one point per point of pointer movement.
  {
    json field;
    const json shown = ok({"inspect", "query=Font size"});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == "Font size") field = w["rect"];
    }
    ASSERT_TRUE(field.is_array());
    const double x = (field[0].get<double>() + field[2].get<double>()) / 2;
    const double y = (field[1].get<double>() + field[3].get<double>()) / 2;
    ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x + 20, y}).dump()});
    state_when([](const json& s) { return s["redaction"]["tool"]["font_size"] != 10; }, "the drag changed nothing");
    // The toolkit holds back the first few points until the drag passes its threshold.
    const double size = redaction()["tool"]["font_size"].get<double>();
    EXPECT_GE(size, 25);
    EXPECT_LE(size, 30);
  }
  click("Right");
  // Every change counts at once. The dialog keeps its 380 points in
  // English and in German, whose longer texts wrap inside it: every control stays within the
  // frame, and the alignments follow one another, beside or below the one before.
  for (const auto& [language, title, aligns] :
       {std::tuple<std::string, std::string, std::vector<std::string>>{
            "en", "Redaction Tool Properties", {"Left", "Center", "Right"}},
        {"de", "Eigenschaften des Schwärzungswerkzeugs", {"Links", "Zentriert", "Rechts"}}}) {
    SCOPED_TRACE(language);
    ok({"set", "key=language", "value=" + language});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Once the dialog has taken its size again (a language change lays it out anew): the same
    // frame twice running.
    json frame;
    json shown;
    for (int i = 0; i < 40; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shown = ok({"inspect", "limit=5000"});
      json now;
      for (const json& w : shown["widgets"]) {
        if (w.value("role", "") == "Dialog") now = w["rect"];
      }
      if (!now.is_null() && now == frame) break;
      frame = now;
    }
    ASSERT_TRUE(frame.is_array());
    // The content's 380 points and the frame's margin of 8 on each side.
    EXPECT_NEAR(frame[2].get<double>() - frame[0].get<double>(), 396, 1);
    bool inside = false;
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "Dialog") inside = true;
      if (!inside || !w.contains("rect") || w.value("role", "") == "Dialog") continue;
      EXPECT_LE(w["rect"][2].get<double>(), frame[2].get<double>() + 0.5) << w.value("label", "") << " sticks out";
    }
    EXPECT_FALSE(rect_of_role(title, "Label").is_null()) << "not the " << language << " dialog";
    json before;
    for (const std::string& align : aligns) {
      const json r = rect_of_role(align, "Button");
      ASSERT_TRUE(r.is_array()) << align;
      EXPECT_GE(r[0].get<double>(), frame[0].get<double>()) << align;
      if (!before.is_null()) {
        const bool beside = std::abs(r[1].get<double>() - before[1].get<double>()) < 0.5 &&
                            r[0].get<double>() >= before[2].get<double>();
        EXPECT_TRUE(beside || r[1].get<double>() >= before[3].get<double>()) << align << " overlaps the one before";
      }
      before = r;
    }
  }
  ok({"set", "key=language", "value=en"});
  // Cancel ends the dialog as OK does and takes back nothing: the changes already count.
  const json cancel_button = rect_of_role("Cancel", "Button");
  ASSERT_TRUE(cancel_button.is_array()) << "no Cancel button";
  ok({"click", "x=" + std::to_string((cancel_button[0].get<double>() + cancel_button[2].get<double>()) / 2),
      "y=" + std::to_string((cancel_button[1].get<double>() + cancel_button[3].get<double>()) / 2)});
  state_when([](const json& s) { return s["dialog"].is_null(); }, "Cancel did not end the dialog");
  const json tool = redaction()["tool"];
  EXPECT_EQ(tool["overlay_text"], "WITHHELD");
  EXPECT_EQ(tool["use_overlay_text"], true);
  EXPECT_EQ(tool["alignment"], 2);
  command("redact.properties");
  const json ok_button = rect_of_role("OK", "Button");
  ASSERT_TRUE(ok_button.is_array());
  EXPECT_NEAR(ok_button[1].get<double>() - rect_of_role("Right", "Button")[3].get<double>(), 12, 1)
      << "12 points from the alignment row to OK";
  ok({"click", "x=" + std::to_string((ok_button[0].get<double>() + ok_button[2].get<double>()) / 2),
      "y=" + std::to_string((ok_button[1].get<double>() + ok_button[3].get<double>()) / 2)});
  state_when([](const json& s) { return s["dialog"].is_null(); }, "OK did not end the dialog");

  command("redact.pages");
  click("OK");
  // One page marked is the one added mark's own step, not a batch of one.
  ok({"key", "key=Z", "modifiers=[\"ctrl\"]"});
  EXPECT_EQ(notice(), "Undid Add redaction mark");
  ok({"key", "key=Z", "modifiers=[\"ctrl\",\"shift\"]"});
  save_as("marked.pdf");
  const json comments = read_with("comment_list", "marked.pdf")["comments"];
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0]["type"], "Redact");
  EXPECT_EQ(comments[0]["page"], 1);
  const std::string dump =
      testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", path("marked.pdf").string(), "-"})
          .output;
  EXPECT_NE(dump.find("/OverlayText (WITHHELD)"), std::string::npos);
  EXPECT_NE(dump.find("/Q 2"), std::string::npos);

  // Clearing takes every mark away in one step; with none left the command is refused.
  command("redact.clear");
  save_as("cleared.pdf");
  EXPECT_TRUE(marks_of("cleared.pdf").empty());
  EXPECT_NE(ui({"command", "id=redact.clear"}).exit_code, 0);
}

// The redaction tool's page counts the document's marks and clears them in one step; with no
// mark left there is no count and neither button can be used.
TEST_F(ReviewWindow, TheRedactionPageCountsTheMarksAndClearAllTakesThemAway) {
  write("doc.pdf", pages_pdf({"Alpha", "Beta", "Gamma"}));
  open(path("doc.pdf"));
  click("Redact a PDF");
  // The count's label, empty when none is shown.
  const auto count_label = [&] {
    std::string shown;
    const json found = ok({"inspect", "query=mark"})["widgets"];
    for (const json& w : found) {
      const std::string label = w.value("label", "");
      if (std::regex_match(label, std::regex("[0-9]+ marks?"))) shown = label;
    }
    return shown;
  };
  const auto enabled = [&](const std::string& label) {
    const json shown = ok({"inspect", "query=" + label})["widgets"];
    for (const json& w : shown) {
      if (w.value("label", "") == label) return w["enabled"].get<bool>();
    }
    ADD_FAILURE() << "no button " << label;
    return false;
  };
  EXPECT_EQ(count_label(), "");
  EXPECT_FALSE(enabled("Clear all"));
  EXPECT_FALSE(enabled("Redact all"));

  // The current page, then pages 2 to 3.
  command("redact.pages");
  click("OK");
  EXPECT_EQ(count_label(), "1 mark");
  command("redact.pages");
  click("Pages from");
  click("From page");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  type("2");
  ok({"key", "key=Enter"});
  click("OK");
  save_as("marked.pdf");
  const std::size_t marks = marks_of("marked.pdf").size();
  ASSERT_GE(marks, 2u);
  EXPECT_EQ(count_label(), std::to_string(marks) + " marks");
  EXPECT_TRUE(enabled("Clear all"));
  EXPECT_TRUE(enabled("Redact all"));

  click("Clear all");
  EXPECT_EQ(count_label(), "");
  EXPECT_FALSE(enabled("Clear all"));
  save_as("cleared.pdf");
  EXPECT_TRUE(marks_of("cleared.pdf").empty());
  EXPECT_NE(text_of("cleared.pdf").find("Gamma"), std::string::npos);
}

// The redaction tool's page counts the marks and offers to apply or clear them, both buttons
// waiting for a first mark; Clear all is one step that Undo takes back.
TEST_F(ReviewWindow, MarkRowCountsTheMarksAndClearsThemInOneStep) {
  write("doc.pdf", pages_pdf({"Alpha"}));
  open(path("doc.pdf"));
  click("Redact a PDF");
  const auto enabled = [this](const std::string& label) {
    return ok({"inspect", "query=" + label})["widgets"][0]["enabled"].get<bool>();
  };
  EXPECT_FALSE(enabled("Redact all"));
  EXPECT_FALSE(enabled("Clear all"));
  EXPECT_FALSE(shows("1 mark"));
  for (const char* count : {"1 mark", "2 marks"}) {
    command("redact.pages");
    click("OK");
    EXPECT_TRUE(shows(count)) << count;
  }
  EXPECT_TRUE(enabled("Redact all"));
  EXPECT_TRUE(enabled("Clear all"));
  // "Redact all" comes first, "Clear all" right of it on the same row.
  const auto rect = [this](const std::string& label) {
    return ok({"inspect", "query=" + label})["widgets"][0]["rect"];
  };
  const json redact = rect("Redact all");
  const json clear = rect("Clear all");
  EXPECT_LE(redact[2].get<double>(), clear[0].get<double>()) << redact.dump() << clear.dump();
  EXPECT_NEAR(redact[1].get<double>(), clear[1].get<double>(), 0.5);
  // The pair is right-aligned: it ends on the panel's inner right edge, where the header's close
  // button ends.
  double edge = -1;
  const json closers = ok({"inspect", "query=Close panel"})["widgets"];
  for (const json& w : closers) {
    if (w.value("label", "") == "Close panel") edge = w["rect"][2].get<double>();
  }
  ASSERT_GT(edge, 0) << "no Close panel button";
  EXPECT_NEAR(clear[2].get<double>(), edge, 1.0) << clear.dump();
  WindowSession::press("Clear all");
  EXPECT_FALSE(shows("2 marks"));
  EXPECT_FALSE(enabled("Clear all"));
  save_as("cleared.pdf");
  EXPECT_TRUE(marks_of("cleared.pdf").empty());
  ok({"key", "key=Z", "modifiers=[\"ctrl\"]"});
  EXPECT_TRUE(shows("2 marks"));
  EXPECT_EQ(notice(), "Undid Remove redaction marks");
}

TEST_F(ReviewWindow, LinkAndFormCommandsEditAsTheirToolsDo) {
  // A web address in the text, a link already on the page, and two text fields.
  const std::string fields = "/Annots [8 0 R 9 0 R 10 0 R]";
  const std::vector<std::string> objects = {
      "<< /Type /Annot /Subtype /Link /Rect [200 20 280 40] /A << /S /URI /URI (https://old.example) >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (lower) /Rect [20 20 120 40] /P 4 0 R /V (b) >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (upper) /Rect [150 60 250 80] /P 4 0 R /V (a) >>"};
  write("doc.pdf", pages_pdf({"Visit https://example.org/docs today", "Name: ______________________"}, fields,
                             "/AcroForm << /Fields [9 0 R 10 0 R] >>", objects));
  open(path("doc.pdf"));

  // The scale, information and snapping commands only show the measuring page.
  EXPECT_EQ(ok({"state"})["chrome"]["tools_panel_tool"], nullptr);
  for (const std::string id : {"measure.info", "measure.scale", "measure.snap"}) {
    command(id);
    const json state = ok({"state"});
    EXPECT_EQ(state["chrome"]["tools_panel_open"], true) << id;
    EXPECT_EQ(state["chrome"]["tools_panel_tool"], "measure") << id;
    EXPECT_EQ(state["active"]["tool"], "select") << id;
    EXPECT_EQ(state["documents"][0]["dirty"], false) << id;
  }

  command("edit.links_from_urls");
  EXPECT_EQ(notice(), "Created 1 link");
  save_as("links.pdf");
  tools_make("doc.pdf", json::array({{{"tool", "links_from_urls"}, {"args", json::object()}}}), "tool-links.pdf");
  const json ours = read_with("link_list", "links.pdf");
  EXPECT_EQ(ours["count"], 2);
  EXPECT_EQ(ours, read_with("link_list", "tool-links.pdf"));
  // Nothing left to link.
  command("edit.links_from_urls");
  EXPECT_EQ(notice(), "No unlinked web addresses were found in the text");

  command("form.tab_order.column");
  save_as("tabs.pdf");
  tools_make("links.pdf", json::array({{{"tool", "form_tab_order"}, {"args", {{"order", "column"}}}}}),
             "tool-tabs.pdf");
  EXPECT_EQ(read_with("form_fields", "tabs.pdf"), read_with("form_fields", "tool-tabs.pdf"));
  const std::string dump =
      testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", path("tabs.pdf").string(), "-"})
          .output;
  EXPECT_NE(dump.find("/Tabs /C"), std::string::npos);

  command("form.flatten");
  save_as("flat.pdf");
  tools_make("tabs.pdf", json::array({{{"tool", "doc_flatten"}, {"args", {{"comments", false}, {"fields", true}}}}}),
             "tool-flat.pdf");
  EXPECT_EQ(read_with("form_fields", "flat.pdf")["count"], 0);
  EXPECT_EQ(read_with("form_fields", "flat.pdf"), read_with("form_fields", "tool-flat.pdf"));
  // The links are not comments or fields: they stay until removed.
  EXPECT_EQ(read_with("link_list", "flat.pdf")["count"], 2);
  command("edit.remove_links");
  save_as("unlinked.pdf");
  EXPECT_EQ(read_with("link_list", "unlinked.pdf")["count"], 0);
  EXPECT_NE(text_of("unlinked.pdf").find("https://example.org/docs"), std::string::npos);

  // Detection says what the detector finds on the same pages, and adds it.
  const json found = [&] {
    const auto outputs =
        run_tools(json::array({{{"tool", "doc_open"}, {"args", {{"path", "unlinked.pdf"}}}},
                               {{"tool", "form_detect_fields"}, {"args", {{"doc", 1}, {"add", false}}}}}));
    return outputs.size() == 2 ? outputs[1]["fields"] : json::array();
  }();
  command("form.detect");
  const std::size_t n = found.size();
  EXPECT_EQ(notice(), n == 0   ? std::string("No form fields were detected")
                      : n == 1 ? std::string("Detected 1 form field")
                               : "Detected " + std::to_string(n) + " form fields");
  save_as("detected.pdf");
  EXPECT_EQ(read_with("form_fields", "detected.pdf")["count"], n);
}

// A page with two embedded files: a one-page PDF and a short text.
std::string attachments_pdf(const std::string& inner) {
  testing::PdfBuilder pdf;
  pdf.add(
      "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(inner.pdf) 6 0 R (notes.txt) 8 0 R] >> >> "
      ">>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
  pdf.add_stream("", "BT /F1 14 Tf 20 120 Td (Outer) Tj ET\n");
  pdf.add("<< /Type /Filespec /F (inner.pdf) /UF (inner.pdf) /EF << /F 7 0 R >> /Desc (The inner file) >>");
  pdf.add_stream("/Type /EmbeddedFile /Params << /Size " + std::to_string(inner.size()) + " >>", inner);
  pdf.add("<< /Type /Filespec /F (notes.txt) /EF << /F 9 0 R >> >>");
  pdf.add_stream("/Type /EmbeddedFile", "three words here");
  return pdf.build("/Root 1 0 R");
}

TEST_F(ReviewWindow, AttachmentsAreSavedAndOpenedFromTheirRows) {
  const std::string inner = pages_pdf({"Inner page"});
  write("outer.pdf", attachments_pdf(inner));
  open(path("outer.pdf"));
  click("Attachments");
  // What qpdf lists is what the panel lists.
  const std::string listed =
      testing::run_program({"/usr/bin/qpdf", "--list-attachments", path("outer.pdf").string()}).output;
  EXPECT_NE(listed.find("inner.pdf"), std::string::npos);
  EXPECT_NE(listed.find("notes.txt"), std::string::npos);
  EXPECT_TRUE(shows("inner.pdf"));
  EXPECT_TRUE(shows(std::to_string(inner.size()) + " bytes  \u00b7  The inner file"));
  EXPECT_TRUE(shows("notes.txt"));
  // Both files can be saved; only the PDF opens in a tab.
  const json saves = ok({"inspect", "query=Save attachment…"})["widgets"];
  const json opens = ok({"inspect", "query=Open in a new tab"})["widgets"];
  ASSERT_EQ(saves.size(), 2u);
  ASSERT_EQ(opens.size(), 1u);

  // Cancelling the save dialog writes nothing and says nothing.
  const json before = notice();
  std::ofstream(path("answers.txt"), std::ios::app) << "\n";
  const std::string second_save =
      saves[1]["id"].is_string() ? saves[1]["id"].get<std::string>() : saves[1]["id"].dump();
  ok({"click", "id=" + second_save});
  state_when([&](const json&) { return fs::exists(path("answers.txt.asked")); }, "the save dialog never opened");
  state_when([](const json& s) { return s["file_dialog_open"] == false; }, "the save dialog never closed");
  EXPECT_EQ(notice(), before);

  std::ofstream(path("answers.txt"), std::ios::app) << path("saved-notes.txt").string() << "\n";
  ok({"click", "id=" + second_save});
  state_when([&](const json&) { return fs::exists(path("saved-notes.txt")); }, "the attachment was never saved");
  EXPECT_EQ(notice(), "Saved " + path("saved-notes.txt").string());
  std::ifstream saved(path("saved-notes.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "three words here");
  // Into a folder that is not there: the notice gives the system's reason alone, not the path.
  std::ofstream(path("answers.txt"), std::ios::app) << (path("no-such-folder") / "notes.txt").string() << "\n";
  ok({"click", "id=" + second_save});
  state_when(
      [](const json& s) {
        return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't save: ");
      },
      "the failed save was never reported");
  EXPECT_EQ(notice(), "Couldn't save: No such file or directory");

  // A prepared answer stands for the save dialog: the copy goes there and nothing is asked.
  const auto questions = [&] {
    std::ifstream in(path("answers.txt.asked"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string asked_before = questions();
  ok({"set", "key=preset-path", "value=" + json(path("prepared-notes.txt").string()).dump()});
  ok({"click", "id=" + second_save});
  state_when([&](const json&) { return fs::exists(path("prepared-notes.txt")); }, "the prepared answer was not used");
  EXPECT_EQ(notice(), "Saved " + path("prepared-notes.txt").string());
  EXPECT_EQ(questions(), asked_before) << "a dialog was asked for all the same";
  ok({"set", "key=no-preset-path", "value=\"\""});

  // A file attached with the comment tool joins the list with its page; a file that can't be
  // read says why and adds nothing.
  const json rect = state_with_page()["active"]["pages_on_screen"][0]["rect"];
  const std::string x = std::to_string((rect[0].get<double>() + rect[2].get<double>()) / 2);
  const std::string y = std::to_string(rect[1].get<double>() + 60);
  std::ofstream(path("answers.txt"), std::ios::app) << path("missing.txt").string() << "\n";
  command("comment.attach");
  ok({"click", "x=" + x, "y=" + y});
  state_when(
      [](const json& s) { return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't"); },
      "the missing file was never reported");
  EXPECT_EQ(notice(), "Couldn't read " + path("missing.txt").string() + ": No such file or directory");
  std::ofstream(path("answers.txt"), std::ios::app) << path("saved-notes.txt").string() << "\n";
  command("comment.attach");
  ok({"click", "x=" + x, "y=" + y});
  state_when([this](const json&) { return shows("  \u00b7  on page 1"); }, "the attached file never joined the list");
  EXPECT_TRUE(shows("16 bytes  \u00b7  on page 1"));

  click("Open in a new tab");
  const json documents = documents_when(2);
  EXPECT_EQ(documents[1]["name"], "inner.pdf");
  EXPECT_EQ(documents[1]["pages"], 1);
  EXPECT_EQ(documents[1]["active"], true);
}

}  // namespace
}  // namespace quirelet::gui
