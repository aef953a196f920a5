// The side panels and the find bar in the real window under the test's own X server, driven by
// Vellumor-cli ui as a real process: the rail, the empty panels, the bookmark tree with its
// search and menu edits, page thumbnails dragged to move a page, and the find bar whose matches
// are those of the text_find tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// `pages` pages of one line each, "Page N hay text", with "needle" in place of "hay" on every
// seventh page from the fourth; an outline "Chapter One" (page 1) with "Section Alpha" (2) and
// "Section Beta" (3), then "Chapter Two" (4); with `layer`, a layer "Notes".
std::string text_pdf(int pages, bool layer = false) {
  testing::PdfBuilder pdf;
  const int first_page = 4;
  const int outline = first_page + 2 * pages;
  const std::string notes = std::to_string(outline + 5) + " 0 R";
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Outlines " + std::to_string(outline) + " 0 R " +
          (layer ? "/OCProperties << /OCGs [" + notes + "] /D << /Order [" + notes + "] >> >> " : "") + ">>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(first_page + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(first_page + 2 * i + 1) + " 0 R >>");
    const std::string word = i % 7 == 3 ? "needle" : "hay";
    pdf.add_stream("", "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) + " " + word + " text) Tj ET\n");
  }
  const auto dest = [&](int page) {
    return "[" + std::to_string(first_page + 2 * std::min(page, pages - 1)) + " 0 R /Fit]";
  };
  const std::string root = std::to_string(outline);
  const auto ref = [&](int k) { return std::to_string(outline + k) + " 0 R"; };
  pdf.add("<< /Type /Outlines /First " + ref(1) + " /Last " + ref(4) + " /Count 2 >>");
  pdf.add("<< /Title (Chapter One) /Parent " + root + " 0 R /Next " + ref(4) + " /First " + ref(2) + " /Last " +
          ref(3) + " /Count -2 /Dest " + dest(0) + " >>");
  pdf.add("<< /Title (Section Alpha) /Parent " + ref(1) + " /Next " + ref(3) + " /Dest " + dest(1) + " >>");
  pdf.add("<< /Title (Section Beta) /Parent " + ref(1) + " /Prev " + ref(2) + " /Dest " + dest(2) + " >>");
  pdf.add("<< /Title (Chapter Two) /Parent " + root + " 0 R /Prev " + ref(1) + " /Dest " + dest(3) + " >>");
  pdf.add("<< /Type /OCG /Name (Notes) >>");
  return pdf.build("/Root 1 0 R");
}

class SidePanelsWindow : public ::testing::Test {
 protected:
  void start(int pages, bool layer = false) { start_with(text_pdf(pages, layer)); }
  void start_with(const std::string& bytes) {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    std::ofstream(file(), std::ios::binary) << bytes;
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", control().string()}, env,
                                                      scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
    ok({"open", "path=" + file().string()});
  }

  json ui(std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", control().string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    EXPECT_EQ(run->exit_code, 0) << run->standard_error;
    return json::parse(run->standard_output, nullptr, false);
  }
  json ok(std::vector<std::string> words) { return ui(std::move(words)); }
  json panels() { return ok({"state"})["panels"]; }
  json widgets(const std::string& query) { return ok({"inspect", "query=" + query})["widgets"]; }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  // The side panel's own close button: the tools panel has one of the same name.
  void close_side_panel() {
    const json all = ok({"inspect"})["widgets"];
    std::string area;
    for (const json& w : all) {
      if (w["depth"].get<int>() == 1) area = w.value("label", "");
      if (area != "tools_panel" && w.value("label", "") == "Close") {
        ok({"click", "id=" + w["id"].get<std::string>()});
        return;
      }
    }
    ADD_FAILURE() << "no close button on the side panel";
  }

  // The panels' state once `done` holds for it, polling while the workers deliver.
  json panels_when(const std::function<bool(const json&)>& done) {
    json state;
    for (int i = 0; i < 300; ++i) {
      state = panels();
      if (done(state)) return state;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "never reached: " << state.dump();
    return state;
  }

  // The centre of the first widget whose label is exactly `label`.
  std::pair<double, double> centre(const std::string& label) {
    for (const json& w : widgets(label)) {
      if (w.value("label", "") != label || !w.contains("rect")) continue;
      const json& b = w["rect"];
      return {(b[0].get<double>() + b[2].get<double>()) / 2, (b[1].get<double>() + b[3].get<double>()) / 2};
    }
    ADD_FAILURE() << "no widget " << label;
    return {0, 0};
  }

  // The saved outline as qpdf reads it, one title a line indented by its depth; with `pages`,
  // each title followed by " -> " and the page its destination shows.
  std::vector<std::string> outline_titles(bool pages = false) {
    const auto run = testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=outlines", file().string()});
    const json tree = json::parse(run.output, nullptr, false);
    std::vector<std::string> titles;
    std::function<void(const json&, const std::string&)> walk = [&](const json& items, const std::string& prefix) {
      for (const json& item : items) {
        const std::string page = pages ? " -> " + item["destpageposfrom1"].dump() : "";
        titles.push_back(prefix + item["title"].get<std::string>() + page);
        walk(item["kids"], prefix + "  ");
      }
    };
    if (tree.is_object()) walk(tree["outlines"], "");
    return titles;
  }

  fs::path control() const { return scratch_.path() / "control.json"; }
  fs::path file() const { return scratch_.path() / "doc.pdf"; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

TEST_F(SidePanelsWindow, TheRailOpensAndClosesEachPanelAndEmptyPanelsSaySo) {
  start(5);
  // Seven buttons, the checker's only after a check; only Bookmarks has something to show.
  for (const std::string label :
       {"Comments", "Bookmarks", "Page thumbnails", "Form fields", "Layers", "Attachments", "Signatures"}) {
    EXPECT_FALSE(widgets(label).empty()) << label;
  }
  EXPECT_TRUE(widgets("Accessibility Checker").empty());
  // The document opens with its bookmarks shown.
  EXPECT_EQ(panels()["side_panel"], "Bookmarks");

  struct Step {
    std::string click;
    json panel;
    bool comments_closed;
    std::string empty_text;  // what the open panel says, when it is empty
  };
  const Step steps[] = {
      {"Comments", "Comments", false, "No comments yet."},
      {"Comments", nullptr, true, ""},
      {"Comments", "Comments", false, ""},
      // Another panel leaves the flag alone.
      {"Layers", "Layers", false, "This document has no layers."},
      {"Attachments", "Attachments", false, "This document has no attachments."},
      {"Signatures", "Signatures", false, "This document has no signatures."},
      {"Form fields", "Fields", false, "This document has no form fields."},
      {"Close", nullptr, false, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    if (s.click == "Close") {
      close_side_panel();
    } else {
      click(s.click);
    }
    const json state = panels();
    EXPECT_EQ(state["side_panel"], s.panel);
    EXPECT_EQ(state["comments_panel_closed"], s.comments_closed);
    if (!s.empty_text.empty()) {
      EXPECT_EQ(widgets(s.empty_text).size(), 1u);
    }
    if (s.click == "Signatures") {
      // The empty Signatures panel shows the signature icon, 32 points, above its text.
      const json text = widgets(s.empty_text).at(0)["rect"];
      const std::filesystem::path file = scratch_.path() / "signatures.png";
      ok({"screenshot", "--out", file.string()});
      const auto shot = ui::testing::read_png(file);
      ASSERT_TRUE(shot.has_value()) << shot.error();
      int inked = 0;
      for (int y = static_cast<int>(text[1].get<double>()) - 40; y < static_cast<int>(text[1].get<double>()) - 6; ++y) {
        for (int x = static_cast<int>(text[0].get<double>()); x < static_cast<int>(text[0].get<double>()) + 32; ++x) {
          const auto p = shot->at(x, y);
          inked += p[0] < 160 && p[1] < 160 && p[2] < 160 ? 1 : 0;
        }
      }
      EXPECT_GT(inked, 20) << "no icon above the empty panel's text";
      // 6 points under the header's button, the icon, 6 points, the text.
      const json button = widgets("Validate all").at(0)["rect"];
      EXPECT_NEAR(text[1].get<double>() - button[3].get<double>(), 6 + 32 + 6, 0.5) << button << text;
    }
  }
  // The commands open their panels too.
  for (const auto& [id, panel] : std::vector<std::pair<std::string, std::string>>{
           {"form.fields", "Fields"}, {"sign.panel", "Signatures"}, {"comment.list", "Comments"}}) {
    ok({"command", "id=" + id});
    EXPECT_EQ(panels()["side_panel"], panel) << id;
  }
  ok({"screenshot", "--out", (scratch_.path() / "comments.png").string()});
}

// An empty panel's message too long for the panel wraps, and every line is centred on the same
// axis, the short last one too. French says it at greater length than the panel at its least
// width holds on one line.
TEST_F(SidePanelsWindow, AWrappedEmptyPanelMessageCentresEachLine) {
  start(1);
  ok({"set", "key=language", "value=fr"});
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto [fields_x, fields_y] = centre("Champs de formulaire");
  ASSERT_TRUE(person->click(fields_x, fields_y).has_value());
  panels_when([](const json& p) { return p["side_panel"] == "Fields"; });
  // The panel's grip dragged far towards the rail leaves the panel at its least width.
  const auto [grip_x, grip_y] = centre("right_panel width");
  const auto panel_left = [&] {
    for (const json& w : widgets("right_panel")) {
      if (w.value("label", "") == "right_panel") return w["rect"][0].get<double>();
    }
    return 0.0;
  };
  const double before = panel_left();
  ASSERT_TRUE(person->press(grip_x, grip_y).has_value());
  // The window sees the press in a frame of its own before the pointer moves, as a hand gives it.
  (void)ok({"state"});
  ASSERT_TRUE(person->hover(grip_x + 20, grip_y).has_value());
  for (int i = 0; i < 100 && panel_left() < before + 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(person->hover(grip_x + 500, grip_y).has_value());
  for (int i = 0; i < 100 && panel_left() < before + 60; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(person->let_go().has_value());
  const std::string message = "Ce document ne contient aucun champ de formulaire.";
  std::vector<json> lines;
  json panel;
  for (int i = 0; i < 100 && lines.size() < 2; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lines.clear();
    const json all = ok({"inspect"})["widgets"];
    for (const json& w : all) {
      const std::string label = w.value("label", "");
      if (label == "right_panel") panel = w["rect"];
      // Pieces of the message inside the panel; the whole message is one of them while it fits.
      if (panel.is_array() && w.contains("rect") && w["rect"][0].get<double>() >= panel[0].get<double>() &&
          label.size() > 3 && message.find(label) != std::string::npos) {
        lines.push_back(w["rect"]);
      }
    }
  }
  ASSERT_TRUE(panel.is_array());
  EXPECT_NEAR(panel[2].get<double>() - panel[0].get<double>(), 260, 1) << panel.dump();
  ASSERT_GE(lines.size(), 2u) << "the message did not wrap into lines of its own: " << json(lines).dump();
  const auto middle = [](const json& r) { return (r[0].get<double>() + r[2].get<double>()) / 2; };
  for (const json& line : lines) {
    EXPECT_NEAR(middle(line), middle(lines[0]), 1.0) << line.dump() << lines[0].dump();
    EXPECT_NEAR(middle(line), (panel[0].get<double>() + panel[2].get<double>()) / 2, 14) << line.dump();
    EXPECT_GT(line[1].get<double>(), lines[0][1].get<double>() - 0.5) << "lines out of order";
  }
  // The last line is the shorter one, so lines left-aligned as a block would fail above.
  EXPECT_LT(lines.back()[2].get<double>() - lines.back()[0].get<double>(),
            lines[0][2].get<double>() - lines[0][0].get<double>() - 2);
}

// Each panel keeps its own inner margins, the far ones included where they differ from the near
// ones: the first widget of a row starts at the near margin, the last one ends at the far one.
TEST_F(SidePanelsWindow, ThePanelsAroundThePagesKeepTheirInnerMargins) {
  start(2);
  click("Comments");
  struct Margin {
    std::string panel;
    std::string widget;
    bool far;      // measured from the panel's right edge, else from its left edge
    double inset;  // points
  };
  const Margin margins[] = {
      {"title_bar", "Vellumor logo", false, 8}, {"title_bar", "Display theme: Light gray", true, 10},
      {"side_rail", "Comments", false, 6},      {"side_rail", "Comments", true, 8},
      {"right_panel", "Comments", false, 14},   {"right_panel", "Close", true, 12},
      {"tools_panel", "All tools", false, 14},  {"tools_panel", "Close panel", true, 10},
  };
  const json all = ok({"inspect", "limit=5000"})["widgets"];
  for (const Margin& m : margins) {
    SCOPED_TRACE(m.panel + " / " + m.widget);
    json inside, panel, widget;
    for (const json& w : all) {
      if (w["depth"].get<int>() == 1) inside = w.value("label", "") == m.panel ? w : json();
      if (inside.is_object() && w["depth"].get<int>() > 1 && w.value("label", "") == m.widget && widget.is_null()) {
        widget = w;
        panel = inside;
      }
    }
    ASSERT_TRUE(widget.is_object());
    const double left = panel["rect"][0].get<double>();
    const double right = panel["rect"][2].get<double>();
    if (m.far) {
      EXPECT_DOUBLE_EQ(right - widget["rect"][2].get<double>(), m.inset);
    } else {
      EXPECT_DOUBLE_EQ(widget["rect"][0].get<double>() - left, m.inset);
    }
  }
}

// An empty panel says so 6 points under its header, 40 more, the 36-point icon and 8 points
// lower; the tools panel starts its rows 6 points under its header. Each stated space is the
// whole distance, with no item spacing added to it.
TEST_F(SidePanelsWindow, PanelHeadersAndEmptyMessagesKeepTheirStatedSpaces) {
  start(2);
  const struct {
    std::string panel, message;
  } cases[] = {
      {"Attachments", "This document has no attachments."},
      {"Layers", "This document has no layers."},
      {"Form fields", "This document has no form fields."},
  };
  // The tools panel's header keeps its 6 points above its first tool row the same way.
  {
    json close, first_row;
    const json all = ok({"inspect", "limit=5000"})["widgets"];
    bool inside = false;
    for (const json& w : all) {
      if (w["depth"].get<int>() == 1) inside = w.value("label", "") == "tools_panel";
      if (inside && w.value("label", "") == "Close panel") close = w["rect"];
      if (inside && w.value("label", "") == "Export a PDF") first_row = w["rect"];
    }
    ASSERT_TRUE(close.is_array() && first_row.is_array());
    EXPECT_NEAR(first_row[1].get<double>() - close[3].get<double>(), 6, 0.5);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    click(c.panel);
    json close, message;
    bool inside = false;
    const json all = ok({"inspect", "limit=5000"})["widgets"];
    for (const json& w : all) {
      if (w["depth"].get<int>() == 1) inside = w.value("label", "") == "right_panel";
      if (inside && w.value("label", "") == "Close") close = w["rect"];
      if (inside && w.value("label", "") == c.message) message = w["rect"];
    }
    ASSERT_TRUE(close.is_array() && message.is_array());
    EXPECT_NEAR(message[1].get<double>() - close[3].get<double>(), 6 + 40 + 36 + 8, 0.5);
  }
}

// The side panel header's buttons run from the right edge leftwards in the order they are
// listed: Close at the edge, then the panel's own ones. The leftmost bookmark button, pressed
// with the pointer, is the one that adds a bookmark.
TEST_F(SidePanelsWindow, TheHeaderButtonsStandRightToLeftFromClose) {
  start(2);
  panels_when([](const json& p) { return p["side_panel"] == "Bookmarks"; });
  // The left edges of the buttons of the header row (the row Close stands on), in the given order.
  const auto left_edges = [&](const std::vector<std::string>& labels) {
    std::vector<double> edges;
    std::optional<double> row_top;
    for (const std::string& label : labels) {
      std::vector<double> found;
      for (const json& w : widgets(label)) {
        if (w.value("label", "") != label || !w.contains("rect")) continue;
        const double top = w["rect"][1].get<double>();
        if (row_top && std::abs(top - *row_top) > 1) continue;
        if (!row_top) row_top = top;
        found.push_back(w["rect"][0].get<double>());
      }
      EXPECT_EQ(found.size(), 1u) << label;
      edges.push_back(found.empty() ? 0 : found[0]);
    }
    return edges;
  };
  const std::vector<std::vector<std::string>> rows = {
      {"Close", "Bookmark options", "New bookmark (⌘B)"},
      {"Close", "More options", "Filter comments", "Search comments"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row[1]);
    if (row[1] == "More options") {
      click("Comments");
      panels_when([](const json& p) { return p["side_panel"] == "Comments"; });
    }
    const std::vector<double> edges = left_edges(row);
    for (std::size_t k = 1; k < edges.size(); ++k) EXPECT_DOUBLE_EQ(edges[k - 1] - edges[k], 30) << row[k];
    if (row[1] == "Bookmark options") {
      auto pointer = RealInput::open(server_->display());
      ASSERT_TRUE(pointer.has_value()) << pointer.error();
      const auto [x, y] = centre(row.back());
      ASSERT_TRUE(pointer->click(x, y).has_value());
      EXPECT_EQ(panels_when([](const json& p) { return !p["renaming"].is_null(); })["renaming"], json({2}));
      ok({"key", "key=Escape"});
    }
  }
}

TEST_F(SidePanelsWindow, BookmarksFollowTheirPagesFilterAndChangeTheOutlineThroughTheEngine) {
  start(6, true);
  // The layer's row shows and switches its visibility.
  click("Layers");
  const auto layer_shown = [&] {
    const json rows = widgets("Notes");
    return rows.size() == 1 && rows[0].value("selected", false);
  };
  EXPECT_TRUE(layer_shown());
  click("Notes");
  EXPECT_FALSE(layer_shown());
  click("Notes");
  EXPECT_TRUE(layer_shown());

  click("Bookmarks");
  // The options menu closes and opens whole levels of the tree.
  click("Bookmark options");
  click("Collapse all bookmarks");
  EXPECT_TRUE(widgets("Section Alpha").empty());
  EXPECT_EQ(widgets("Chapter Two").size(), 1u);
  click("Bookmark options");
  click("Expand all bookmarks");
  // Expanded, every row of the tree shows.
  for (const std::string title : {"Chapter One", "Section Alpha", "Section Beta", "Chapter Two"}) {
    EXPECT_EQ(widgets(title).size(), 1u) << title;
  }
  // The search keeps matches and their ancestors, in any case and without surrounding spaces.
  click("Search");
  ok({"type", "text=  ALPHA "});
  EXPECT_EQ(widgets("Section Alpha").size(), 1u);
  EXPECT_EQ(widgets("Chapter One").size(), 1u);
  EXPECT_TRUE(widgets("Chapter Two").empty());
  ok({"screenshot", "--out", (scratch_.path() / "bookmarks.png").string()});
  click("Clear");
  click("Search");
  ok({"type", "text=zzz"});
  EXPECT_EQ(widgets("No matches.").size(), 1u);
  click("Clear");
  EXPECT_EQ(widgets("Chapter Two").size(), 1u);

  click("Section Beta");
  json state = ok({"state"});
  EXPECT_EQ(state["active"]["page"], 3);
  EXPECT_EQ(state["panels"]["selected_bookmark"], json({0, 1}));
  // The selected item stays shown whatever the search.
  click("Search");
  ok({"type", "text=zzz"});
  EXPECT_TRUE(widgets("No matches.").empty());
  EXPECT_EQ(widgets("Section Beta").size(), 1u);
  click("Clear");

  // A new bookmark goes last, named at once in place.
  ok({"command", "id=bookmark.add"});
  state = panels();
  EXPECT_EQ(state["renaming"], json({2}));
  ok({"key", "key=A", R"(modifiers=["command"])"});
  ok({"type", "text=Appendix"});
  ok({"key", "key=Enter"});
  EXPECT_EQ(panels()["renaming"], nullptr);
  EXPECT_EQ(widgets("Appendix").size(), 1u);

  // The row menu: Chapter Two moves up above Chapter One, then the new one is deleted.
  const auto [x, y] = centre("Chapter Two");
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=secondary"});
  EXPECT_FALSE(widgets("Outdent").empty());
  click("Move up");
  const auto [ax, ay] = centre("Appendix");
  ok({"click", "x=" + std::to_string(ax), "y=" + std::to_string(ay), "button=secondary"});
  click("Delete");
  ok({"command", "id=file.save"});
  EXPECT_EQ(outline_titles(),
            (std::vector<std::string>{"Chapter Two", "Chapter One", "  Section Alpha", "  Section Beta"}));
  // Each change was one engine edit (adding and naming are two): four undos take the outline
  // back to the file's.
  for (int i = 0; i < 4; ++i) ok({"command", "id=edit.undo"});
  ok({"command", "id=file.save"});
  EXPECT_EQ(outline_titles(),
            (std::vector<std::string>{"Chapter One", "  Section Alpha", "  Section Beta", "Chapter Two"}));
}

// The options menu closes and opens the branch of the selected bookmark as it does every other:
// a selection keeps its ancestors open only while a search filters the tree.
TEST_F(SidePanelsWindow, CollapseAllClosesTheBranchOfTheSelectedBookmarkToo) {
  start(6);
  auto pointer = RealInput::open(server_->display());
  ASSERT_TRUE(pointer.has_value()) << pointer.error();
  const auto press = [&](const std::string& label) {
    const auto [x, y] = centre(label);
    ASSERT_TRUE(pointer->click(x, y).has_value()) << label;
  };
  // Asks until the tree shows `label` `count` times, or gives up after a while.
  const auto shown = [&](const std::string& label, std::size_t count) {
    std::size_t seen = 0;
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      seen = widgets(label).size();
      if (seen == count) break;
    }
    return seen;
  };
  // A document with bookmarks opens with their panel.
  panels_when([](const json& p) { return p["side_panel"] == "Bookmarks"; });
  ASSERT_EQ(shown("Section Beta", 1), 1u);
  press("Section Beta");
  panels_when([](const json& p) { return p["selected_bookmark"] == json({0, 1}); });
  press("Bookmark options");
  ASSERT_EQ(shown("Collapse all bookmarks", 1), 1u);
  press("Collapse all bookmarks");
  EXPECT_EQ(shown("Section Beta", 0), 0u) << "the selected bookmark's parent stays open";
  EXPECT_EQ(shown("Chapter Two", 1), 1u);
  press("Bookmark options");
  ASSERT_EQ(shown("Expand top-level bookmarks", 1), 1u);
  press("Expand top-level bookmarks");
  EXPECT_EQ(shown("Section Beta", 1), 1u);
  EXPECT_EQ(shown("Section Alpha", 1), 1u);
}

// Each entry of a bookmark row's menu, chosen after a right-click on the row, and a double click
// on a row, each read back from the saved outline.
TEST_F(SidePanelsWindow, EveryEntryOfTheBookmarkRowMenuChangesTheSavedOutline) {
  start(6);
  // The document opens with its bookmarks shown.
  ASSERT_EQ(panels()["side_panel"], "Bookmarks");
  ASSERT_EQ(widgets("Chapter Two").size(), 1u);
  const auto right_click = [&](const std::string& row) {
    const auto [x, y] = centre(row);
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=secondary"});
  };
  // The page shown when the menu opens names the entry that points the bookmark at it.
  ok({"set", "key=page", "value=5"});
  struct Case {
    std::string row;
    std::string entry;
    std::vector<std::string> outline;
  };
  const Case cases[] = {
      {"Chapter One",
       "Move down",
       {"Chapter Two -> 4", "Chapter One -> 1", "  Section Alpha -> 2", "  Section Beta -> 3"}},
      {"Chapter One",
       "Move up",
       {"Chapter One -> 1", "  Section Alpha -> 2", "  Section Beta -> 3", "Chapter Two -> 4"}},
      {"Section Beta",
       "Indent",
       {"Chapter One -> 1", "  Section Alpha -> 2", "    Section Beta -> 3", "Chapter Two -> 4"}},
      {"Section Beta",
       "Outdent",
       {"Chapter One -> 1", "  Section Alpha -> 2", "  Section Beta -> 3", "Chapter Two -> 4"}},
      {"Chapter Two",
       "Set to current page (5)",
       {"Chapter One -> 1", "  Section Alpha -> 2", "  Section Beta -> 3", "Chapter Two -> 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row + " ▸ " + c.entry);
    right_click(c.row);
    click(c.entry);
    ok({"command", "id=file.save"});
    EXPECT_EQ(outline_titles(true), c.outline);
    // A bookmark indented under another stays out of sight until its new parent is opened.
    click("Bookmark options");
    click("Expand all bookmarks");
  }
  // Rename from the menu and a double click on a row both open the title for typing in place.
  const auto rename = [&](const std::string& title) {
    ok({"key", "key=A", R"(modifiers=["command"])"});
    ok({"type", "text=" + title});
    ok({"key", "key=Enter"});
    EXPECT_EQ(panels()["renaming"], nullptr);
  };
  right_click("Section Alpha");
  click("Rename");
  EXPECT_EQ(panels()["renaming"], json({0, 0}));
  rename("Overview");
  const auto [x, y] = centre("Chapter Two");
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "count=2"});
  EXPECT_EQ(panels()["renaming"], json({1}));
  rename("Closing");
  // Escape while typing a title gives the rename up: the saved title stays as it was.
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "count=2"});
  EXPECT_EQ(panels()["renaming"], json({1}));
  ok({"key", "key=A", R"(modifiers=["command"])"});
  ok({"type", "text=Thrown away"});
  ok({"key", "key=Escape"});
  EXPECT_EQ(panels()["renaming"], nullptr);
  ok({"command", "id=file.save"});
  EXPECT_EQ(outline_titles(), (std::vector<std::string>{"Chapter One", "  Overview", "  Section Beta", "Closing"}));
}

// A bookmark row starts at the tree's left edge whatever its depth, and so does its hover fill;
// the chevron stands at the indent, the title 20 points after it, and the page label ends at the
// row's right edge.
TEST_F(SidePanelsWindow, BookmarkRowsSpanTheTreeWithTheirTitleAfterTheIndent) {
  start(4);
  ASSERT_EQ(panels()["side_panel"], "Bookmarks");
  ok({"set", "key=theme", "value=light"});
  const auto row_of = [&](const std::string& title) {
    for (const json& w : widgets(title)) {
      if (w.value("label", "") == title && w["rect"].is_array()) return w["rect"];
    }
    ADD_FAILURE() << "no row " << title;
    return json::array({0, 0, 0, 0});
  };
  const json top = row_of("Chapter One");
  const json nested = row_of("Section Alpha");
  EXPECT_NEAR(nested[0].get<double>(), top[0].get<double>(), 0.5);
  EXPECT_NEAR(nested[2].get<double>(), top[2].get<double>(), 0.5);
  json chevron;
  for (const json& w : widgets("Collapse")) {
    if (w.value("label", "") == "Collapse" && w["rect"].is_array()) chevron = w["rect"];
  }
  ASSERT_TRUE(chevron.is_array());
  EXPECT_NEAR(chevron[0].get<double>(), top[0].get<double>(), 0.5);
  EXPECT_NEAR(chevron[1].get<double>(), top[1].get<double>() + 6, 0.5);

  // Hovered, the nested row is filled from its left edge.
  const double middle = (nested[1].get<double>() + nested[3].get<double>()) / 2;
  ok({"move", "x=" + std::to_string(nested[2].get<double>() - 60), "y=" + std::to_string(middle)});
  const fs::path out = scratch_.path() / "bookmark-rows.png";
  ok({"screenshot", "--out", out.string()});
  const auto shot = ui::testing::read_png(out);
  ASSERT_TRUE(shot.has_value()) << shot.error();
  const auto grey = [&](double x, double y) {
    const auto p = shot->at(static_cast<int>(x), static_cast<int>(y));
    return p[0] + p[1] + p[2];
  };
  const double left = nested[0].get<double>();
  const json other = row_of("Section Beta");
  const double other_middle = (other[1].get<double>() + other[3].get<double>()) / 2;
  EXPECT_LT(grey(left + 4, middle), grey(left + 4, other_middle) - 6) << "no hover fill at the row's left edge";
  // The chevron stands in a 16-point square and is drawn at 14 points: its ink is 7 points wide.
  EXPECT_NEAR(chevron[2].get<double>() - chevron[0].get<double>(), 16, 0.5);
  EXPECT_NEAR(chevron[3].get<double>() - chevron[1].get<double>(), 16, 0.5);
  int ink_left = 99, ink_right = -1;
  for (int dx = 0; dx < 16; ++dx) {
    for (int dy = 0; dy < 16; ++dy) {
      if (grey(chevron[0].get<double>() + dx, chevron[1].get<double>() + dy) < 600) {
        ink_left = std::min(ink_left, dx);
        ink_right = std::max(ink_right, dx);
      }
    }
  }
  EXPECT_GE(ink_right - ink_left + 1, 6) << "the chevron is drawn smaller than 14 points";
  // The first column of ink between two heights of a row, from `from` rightwards or leftwards.
  const auto ink = [&](const json& row, double from, int step) {
    const double background = grey(row[0].get<double>() + 8, row[1].get<double>() + 3);
    for (double x = from; x > row[0].get<double>() && x < row[2].get<double>(); x += step) {
      for (double y = row[1].get<double>() + 6; y < row[3].get<double>() - 6; ++y) {
        if (grey(x, y) < background - 150) return x;
      }
    }
    return -1.0;
  };
  // The nested title starts 16 + 20 points in, the top-level one 20.
  EXPECT_NEAR(ink(nested, left + 1, 1) - left, 36, 2.5);
  EXPECT_NEAR(ink(top, top[0].get<double>() + 21, 1) - top[0].get<double>(), 20, 2.5);
  // The page label's ink ends at the row's right edge.
  EXPECT_GT(ink(top, top[2].get<double>() - 1, -1), top[2].get<double>() - 3.5);
}

// A row with children keeps its chevron in sight while the pointer is on the row, while the row
// is selected and while a search shows the row open (there the chevron is no button).
TEST_F(SidePanelsWindow, ABookmarkChevronShowsOverTheHoveredSelectedAndFilteredRow) {
  start(4);
  ASSERT_EQ(panels_when([](const json& p) { return p["side_panel"] == "Bookmarks"; })["side_panel"], "Bookmarks");
  ok({"set", "key=theme", "value=light"});
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto row_of = [&](const std::string& title) {
    for (const json& w : widgets(title)) {
      if (w.value("label", "") == title && w["rect"].is_array()) return w["rect"];
    }
    ADD_FAILURE() << "no row " << title;
    return json::array({0, 0, 0, 0});
  };
  // Pixels of the chevron's 16-point square at the row's indent, 6 points below its top, that
  // stand out from the row's fill below the title.
  const auto chevron_ink = [&](const std::string& shot_name) {
    const json row = row_of("Chapter One");
    const fs::path out = scratch_.path() / shot_name;
    ok({"screenshot", "--out", out.string()});
    const auto shot = ui::testing::read_png(out);
    if (!shot) {
      ADD_FAILURE() << shot.error();
      return 0;
    }
    const auto grey = [&](double x, double y) {
      const auto p = shot->at(static_cast<int>(x), static_cast<int>(y));
      return p[0] + p[1] + p[2];
    };
    const double left = row[0].get<double>();
    const double top = row[1].get<double>();
    const int fill = grey(left + 40, row[3].get<double>() - 3);
    int ink = 0;
    for (int dx = 0; dx < 16; ++dx) {
      for (int dy = 0; dy < 16; ++dy) ink += grey(left + dx, top + 6 + dy) < fill - 150 ? 1 : 0;
    }
    return ink;
  };
  const json row = row_of("Chapter One");
  const double x = (row[0].get<double>() + row[2].get<double>()) / 2;
  const double y = (row[1].get<double>() + row[3].get<double>()) / 2;
  ASSERT_TRUE(person->hover(x, y).has_value());
  EXPECT_GT(chevron_ink("hovered.png"), 4) << "no chevron on the hovered row";
  ASSERT_TRUE(person->click(x, y).has_value());
  panels_when([](const json& p) { return p["selected_bookmark"] == json({0}); });
  const json beta = row_of("Chapter Two");
  ASSERT_TRUE(person->hover(beta[2].get<double>() - 4, beta[3].get<double>() + 40).has_value());
  EXPECT_GT(chevron_ink("selected.png"), 4) << "no chevron on the selected row";
  const auto [fx, fy] = centre("Search");
  ASSERT_TRUE(person->click(fx, fy).has_value());
  ASSERT_TRUE(person->type("alpha").has_value());
  panels_when([&](const json&) { return widgets("Chapter Two").empty(); });
  EXPECT_TRUE(widgets("Collapse").empty()) << "a filtered row's chevron is a button";
  EXPECT_GT(chevron_ink("filtered.png"), 4) << "no chevron on the filtered row";
}

// A document whose security forbids page changes offers no bookmark changes: no new bookmark,
// no row menu and no rename by double click.
TEST_F(SidePanelsWindow, BookmarksOfADocumentThatForbidsPageChangesCannotBeChanged) {
  if (!testing::qpdf_available()) GTEST_SKIP() << "qpdf is not installed";
  const testing::QpdfRun restricted =
      testing::run_qpdf("--encrypt '' owner 256 --modify=none --assemble=n --", testing::byte_vector(text_pdf(4)));
  ASSERT_EQ(restricted.exit_code, 0) << restricted.messages;
  start_with(testing::text_of(restricted.output));
  ASSERT_EQ(panels_when([](const json& p) { return p["side_panel"] == "Bookmarks"; })["side_panel"], "Bookmarks");
  EXPECT_EQ(widgets("Chapter Two").size(), 1u);
  EXPECT_TRUE(widgets("New bookmark (⌘B)").empty());
  const auto [x, y] = centre("Chapter Two");
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=secondary"});
  EXPECT_TRUE(widgets("Move up").empty());
  ok({"key", "key=Escape"});
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "count=2"});
  EXPECT_EQ(panels()["renaming"], nullptr);
}

// A one-page form copied three times by qpdf: the widgets of every copy keep /P on the first
// page. The Fields panel puts each copy under the page that shows it, a click on a copy's row
// goes to that page, and a value of two lines stays on one line inside its row.
TEST_F(SidePanelsWindow, FieldsListUnderThePageThatShowsThemAndValuesKeepToTheirRow) {
  QUIRELET_REQUIRE_QPDF();
  testing::PdfBuilder form;
  form.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>");
  form.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  form.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R] >>");
  form.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [20 120 200 150] /P 3 0 R /V (Ann) >>");
  form.add(
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 4096 /T (note) /Rect [20 40 200 100] /P 3 0 R "
      "/V (one\\ntwo) >>");
  const testing::QpdfRun copied =
      testing::run_qpdf("--pages . 1 . 1 . 1 --", testing::byte_vector(form.build("/Root 1 0 R")));
  ASSERT_EQ(copied.exit_code, 0) << copied.messages;
  start_with(testing::text_of(copied.output));
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto [rail_x, rail_y] = centre("Form fields");
  ASSERT_TRUE(person->click(rail_x, rail_y).has_value());
  panels_when([](const json& p) { return p["side_panel"] == "Fields"; });

  // The headings and names in the order the panel lists them, each text once.
  const std::vector<std::string> wanted = {"Page 1", "name",   "note",   "Page 2", "name+1",
                                           "note+1", "Page 3", "name+2", "note+2"};
  std::vector<std::string> listed;
  const json all = ok({"inspect"})["widgets"];
  for (const json& w : all) {
    const std::string label = w.value("label", "");
    if (std::ranges::find(wanted, label) != wanted.end() && std::ranges::find(listed, label) == listed.end())
      listed.push_back(label);
  }
  EXPECT_EQ(listed, wanted);

  // The first copy's value lies inside its field's row, on one line.
  const auto rect_of = [&](const std::string& label, bool clickable) {
    for (const json& w : widgets(label)) {
      if (w.value("label", "") == label && w.value("clickable", false) == clickable && w.contains("rect"))
        return w["rect"];
    }
    return json();
  };
  const json row = rect_of("note", true);
  const json value = rect_of("one two", false);
  ASSERT_TRUE(row.is_array()) << "no row for note";
  ASSERT_TRUE(value.is_array()) << "the two-line value is not shown as one line";
  EXPECT_GE(value[1].get<double>(), row[1].get<double>());
  EXPECT_LE(value[3].get<double>(), row[3].get<double>());

  const auto [x, y] = centre("name+2");
  ASSERT_TRUE(person->click(x, y).has_value());
  json flash;
  for (int i = 0; i < 200 && !flash.is_object(); ++i) {
    flash = ok({"state"})["active"]["target_flash"];
    if (!flash.is_object()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(flash.is_object()) << "choosing the field showed nothing";
  EXPECT_EQ(flash["page"], 3);
}

// A bookmark title too long for the panel wraps onto more lines and its row grows to hold them;
// a short title keeps the one-line row.
TEST_F(SidePanelsWindow, ALongBookmarkTitleWrapsAndItsRowGrows) {
  start(2);
  // The document opens with its bookmarks shown.
  ASSERT_EQ(panels()["side_panel"], "Bookmarks");
  click("New bookmark (⌘B)");
  const std::string title =
      "Appendix with a title far too long to stand on one line of the bookmarks panel, however wide";
  ok({"key", "key=A", R"(modifiers=["command"])"});
  ok({"type", "text=" + title});
  ok({"key", "key=Enter"});
  const auto height = [&](const std::string& label) {
    for (const json& w : widgets(label)) {
      if (w.value("label", "") == label && w["rect"].is_array())
        return w["rect"][3].get<double>() - w["rect"][1].get<double>();
    }
    ADD_FAILURE() << "no row " << label;
    return 0.0;
  };
  const double one_line = height("Chapter Two");
  EXPECT_NEAR(one_line, 28, 0.5);
  // At least one more line of text.
  EXPECT_GT(height(title), one_line + 8);
}

TEST_F(SidePanelsWindow, TheFindBarFindsWhatTextFindFindsAndStepsThroughTheMatches) {
  start(40);
  // The engine's own text search, as the automation tool gives it.
  const fs::path script = scratch_.path() / "find.json";
  std::ofstream(script) << R"([{"tool":"doc_open","args":{"path":"doc.pdf"}},)"
                        << R"({"tool":"text_find","args":{"doc":1,"query":"needle"}}])";
  const auto tool = ui::testing::run_program(QUIRELET_CLI_PATH,
                                             {"run", "--script", script.string(), "--root", scratch_.path().string()},
                                             kChildSanitizers, {}, std::chrono::seconds(60));
  ASSERT_TRUE(tool.has_value());
  std::istringstream printed(tool->standard_output);
  json opened;
  json found;
  printed >> opened >> found;
  std::vector<int> tool_pages;
  for (const json& m : found["matches"]) tool_pages.push_back(m["page"].get<int>());
  ASSERT_EQ(tool_pages, (std::vector<int>{4, 11, 18, 25, 32, 39}));

  ok({"command", "id=edit.find"});
  EXPECT_EQ(panels()["find"]["status"], "");
  ok({"type", "text=needle"});
  json find = panels_when([](const json& p) { return p["find"]["searched_pages"] == 40; })["find"];
  std::vector<int> bar_pages;
  for (const json& m : find["matches"]) bar_pages.push_back(m[0].get<int>());
  EXPECT_EQ(bar_pages, tool_pages);
  EXPECT_EQ(find["status"], "1 of 6");
  EXPECT_EQ(ok({"state"})["active"]["page"], 4);
  // The bar searched the tab's own page texts, which the canvas asked for: the tab holds all 40,
  // not only those of the pages on screen.
  EXPECT_EQ(ok({"state"})["active"]["cache"]["texts"], 40);
  ok({"screenshot", "--out", (scratch_.path() / "find.png").string()});

  struct Step {
    std::string click;
    int current;
    int page;
  };
  const Step steps[] = {{"Next (⌘G)", 2, 11}, {"Previous (⇧⌘G)", 1, 4}, {"Previous (⇧⌘G)", 6, 39}};
  for (const Step& s : steps) {
    click(s.click);
    const json state = ok({"state"});
    EXPECT_EQ(state["panels"]["find"]["current"], s.current) << s.click;
    EXPECT_EQ(state["active"]["page"], s.page) << s.click;
  }
  ok({"key", "key=G", R"(modifiers=["command"])"});
  EXPECT_EQ(panels()["find"]["current"], 1);
  // The keys step round the ends as the buttons do.
  ok({"key", "key=G", R"(modifiers=["command","shift"])"});
  EXPECT_EQ(panels()["find"]["current"], 6);
  ok({"key", "key=G", R"(modifiers=["command"])"});
  EXPECT_EQ(panels()["find"]["current"], 1);
  // Enter in the field steps on and keeps the focus there, Shift+Enter steps back.
  click("Find text");
  for (const auto& [modifiers, current] :
       std::vector<std::pair<std::string, int>>{{"[]", 2}, {"[]", 3}, {R"(["shift"])", 2}}) {
    ok({"key", "key=Enter", "modifiers=" + modifiers});
    EXPECT_EQ(panels()["find"]["current"], current) << modifiers;
  }
  // Ctrl+G steps on while the field still has the keyboard.
  ok({"key", "key=G", R"(modifiers=["command"])"});
  EXPECT_EQ(panels()["find"]["current"], 3);

  // Each key typed searches again on its own frame: the answer to the key already counts anew.
  ok({"type", "text=x"});
  EXPECT_EQ(panels()["find"]["status"], "No matches");
  ok({"key", "key=Backspace"});
  EXPECT_EQ(panels()["find"]["matches"].size(), 6u);

  // Case-sensitive: the upper-case query finds nothing once every page is searched again. The
  // options hang below their button, clear of the bar's buttons.
  click("Find options");
  {
    json button;
    for (const json& w : widgets("Find options")) {
      if (w["role"] == "Button") button = w["rect"];
    }
    const json option = widgets("Whole words only");
    ASSERT_TRUE(button.is_array());
    ASSERT_EQ(option.size(), 1u);
    EXPECT_GE(option[0]["rect"][1].get<double>(), button[3].get<double>());
    EXPECT_NEAR(option[0]["rect"][0].get<double>(), button[0].get<double>(), 12);
  }
  click("Case-sensitive");
  click("Find text");
  ok({"key", "key=A", R"(modifiers=["command"])"});
  ok({"type", "text=NEEDLE"});
  find = panels_when([](const json& p) { return p["find"]["status"] == "No matches"; })["find"];
  EXPECT_TRUE(find["case_sensitive"].get<bool>());
  EXPECT_TRUE(find["matches"].empty());

  click("Close (Esc)");
  EXPECT_EQ(panels()["find"], nullptr);

  // The Search panel edits a new find state of its own and lists the results by page.
  ok({"command", "id=edit.advanced_search"});
  json state = panels();
  EXPECT_EQ(state["side_panel"], "Search");
  EXPECT_TRUE(state["find"]["in_side_panel"].get<bool>());
  ok({"type", "text=needle"});
  panels_when([](const json& p) { return p["find"]["searched_pages"] == 40; });
  EXPECT_EQ(widgets("6 instances").size(), 1u);
  EXPECT_TRUE(widgets("Find text").empty()) << "the floating bar is not drawn beside the Search panel";
  const json results = widgets("needle text");
  ASSERT_EQ(results.size(), 6u);
  // A short result is one line of the 12.5-point face in its row.
  EXPECT_NEAR(results[0]["rect"][3].get<double>() - results[0]["rect"][1].get<double>(), 12.5 + 8, 0.01);
  ok({"click", "id=" + results[2]["id"].get<std::string>()});
  state = ok({"state"});
  EXPECT_EQ(state["panels"]["find"]["current"], 3);
  EXPECT_EQ(state["active"]["page"], 18);
  ok({"screenshot", "--out", (scratch_.path() / "search.png").string()});
}

// One line of Helvetica per page, `lines[i]` on page i + 1; `catalog` adds catalog entries.
std::string pages_of_lines(const std::vector<std::string>& lines, const std::string& catalog = "") {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog + ">>");
  std::string kids;
  for (std::size_t i = 0; i < lines.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(lines.size()) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 28 Tf 72 500 Td (" + lines[i] + ") Tj ET\n");
  }
  return pdf.build("/Root 1 0 R");
}

// The mean colour of the light pixels inside a painted box (the glyphs left out).
std::array<double, 3> paper_colour(const ui::testing::Picture& shot, const json& rect) {
  std::array<double, 3> sum{};
  int count = 0;
  for (int y = static_cast<int>(rect[1].get<double>()) + 2; y < static_cast<int>(rect[3].get<double>()) - 2; ++y) {
    for (int x = static_cast<int>(rect[0].get<double>()) + 2; x < static_cast<int>(rect[2].get<double>()) - 2; ++x) {
      const auto p = shot.at(x, y);
      if (p[0] + p[1] + p[2] < 360) continue;
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
      ++count;
    }
  }
  EXPECT_GT(count, 20) << rect.dump();
  if (count == 0) return sum;
  for (double& c : sum) c /= count;
  return sum;
}

TEST_F(SidePanelsWindow, TheFindOptionsMenuKeepsItsMarginsBesideEachLabel) {
  start(2);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // English, then German, whose labels are longer.
  for (const std::string language : {"en", "de"}) {
    ok({"set", "key=language", "value=" + language});
    ASSERT_TRUE(person->tap_holding("f", "Control_L").has_value());
    // The bar's buttons, left to right: Previous, Next, Find options, Close.
    std::vector<json> buttons;
    for (int i = 0; i < 300 && buttons.size() < 4; ++i) {
      buttons.clear();
      bool in_bar = false;
      const json all = ok({"inspect"})["widgets"];
      for (const json& w : all) {
        if (w["depth"].get<int>() == 1) in_bar = w.value("label", "") == "find_bar";
        if (in_bar && w["role"] == "Button" && w.contains("rect")) buttons.push_back(w["rect"]);
      }
    }
    ASSERT_EQ(buttons.size(), 4u) << language;
    const json button = buttons[2];
    json popup;
    json boxes;
    for (int i = 0; i < 300 && boxes.size() < 2; ++i) {
      if (i % 100 == 0) {
        const double x = (button[0].get<double>() + button[2].get<double>()) / 2;
        ASSERT_TRUE(person->click(x, (button[1].get<double>() + button[3].get<double>()) / 2).has_value());
      }
      popup = json();
      boxes = json::array();
      const json all = ok({"inspect"})["widgets"];
      for (const json& w : all) {
        if (w.value("label", "") == "find_options") popup = w["rect"];
        if (popup.is_array() && w["role"] == "CheckBox") boxes.push_back(w);
      }
    }
    ASSERT_EQ(boxes.size(), 2u) << language;
    // The theme's 8-point menu margin on both sides of the widest label, which sizes the menu.
    double widest = 0;
    for (const json& box : boxes) {
      EXPECT_DOUBLE_EQ(box["rect"][0].get<double>() - popup[0].get<double>(), 8) << box["label"];
      EXPECT_GE(popup[2].get<double>() - box["rect"][2].get<double>(), 8) << box["label"];
      widest = std::max(widest, box["rect"][2].get<double>());
    }
    EXPECT_DOUBLE_EQ(popup[2].get<double>() - widest, 8) << language;
    // Escape closes the menu, the bar's Close button the bar.
    ASSERT_TRUE(person->tap("Escape").has_value());
    const json close = buttons[3];
    for (int i = 0; i < 300 && !widgets("find_bar").empty(); ++i) {
      if (i % 100 == 0) {
        const double x = (close[0].get<double>() + close[2].get<double>()) / 2;
        ASSERT_TRUE(person->click(x, (close[1].get<double>() + close[3].get<double>()) / 2).has_value());
      }
    }
    ASSERT_TRUE(widgets("find_bar").empty()) << language;
  }
}

TEST_F(SidePanelsWindow, FindHighlightsEveryMatchOnScreenAndTheCurrentOneApart) {
  start_with(pages_of_lines({"needle hay needle", "needle", "hay hay"}));
  ok({"command", "id=edit.find"});
  ok({"type", "text=needle"});
  const auto on_page_one = [](const json& p) {
    const json& lit = p["find"]["highlighted"];
    return p["find"]["matches"].size() == 3 && lit.is_array() &&
           std::ranges::count_if(lit, [](const json& h) { return h["page"] == 1; }) == 2;
  };
  // Both matches of page 1 are tinted, the current one in orange, the other in a lighter gold;
  // a step swaps them.
  for (int round = 0; round < 2; ++round) {
    json find = panels_when(on_page_one)["find"];
    for (int step = 0; step < 3 && find["current"] == 3; ++step) {
      click("Next (⌘G)");
      find = panels_when(on_page_one)["find"];
    }
    const int current = find["current"].get<int>();
    ASSERT_TRUE(current == 1 || current == 2) << find.dump();
    const fs::path out = scratch_.path() / ("find" + std::to_string(current) + ".png");
    ok({"screenshot", "--out", out.string()});
    const auto shot = ui::testing::read_png(out);
    ASSERT_TRUE(shot.has_value()) << shot.error();
    std::map<int, std::array<double, 3>> tints;
    for (const json& lit : find["highlighted"]) {
      if (lit["page"] != 1) continue;
      tints[lit["match"].get<int>()] = paper_colour(*shot, lit["rect"]);
      const auto [r, g, b] = tints[lit["match"].get<int>()];
      EXPECT_GT(r - b, 50) << "a match left unmarked: " << lit.dump();
    }
    ASSERT_EQ(tints.size(), 2u);
    const int other = 3 - current;
    EXPECT_LT(tints[current][1], tints[other][1] - 20) << "the current match is not told apart";
    // From the first match to the second; from the second past the third back to the first.
    click("Next (⌘G)");
  }

  // Enter right after typing acts on the query as typed, never on the one searched before.
  click("Find text");
  ok({"key", "key=A", R"(modifiers=["command"])"});
  ok({"type", "text=hay"});
  ok({"key", "key=Enter", "modifiers=[]"});
  const json find = panels()["find"];
  EXPECT_EQ(find["matches"], json::parse("[[1, 7, 10], [3, 0, 3], [3, 4, 7]]")) << find.dump();
  click("Close (Esc)");
  EXPECT_EQ(panels()["find"], nullptr);
}

// The thumbnails follow the page the view goes to and mark it apart from the others.
TEST_F(SidePanelsWindow, ThumbnailsScrollToAndMarkTheCurrentPage) {
  start(40);
  click("Page thumbnails");
  json thumbs = panels_when([](const json& p) { return p["thumbnails"]["visible"].is_array(); })["thumbnails"];
  ASSERT_LT(thumbs["visible"][1].get<int>(), 30);
  // The pointer rests on the page, away from the list: the move is the view's.
  const json viewport = ok({"state"})["active"]["viewport"];
  ok({"move", "x=" + std::to_string((viewport[0].get<double>() + viewport[2].get<double>()) / 2),
      "y=" + std::to_string((viewport[1].get<double>() + viewport[3].get<double>()) / 2)});
  ok({"command", "id=view.focus_page_input"});
  ok({"key", "key=A", R"(modifiers=["command"])"});
  ok({"type", "text=\"30\""});
  ok({"key", "key=Enter"});
  EXPECT_EQ(ok({"state"})["active"]["page"], 30);
  thumbs = panels_when([](const json& p) {
    const json& visible = p["thumbnails"]["visible"];
    return visible.is_array() && visible[0].get<int>() <= 30 && visible[1].get<int>() >= 31;
  })["thumbnails"];
  // Beside each image, in the tile's margin: the current page's fill, the panel's plain
  // background for its neighbour.
  const fs::path out = scratch_.path() / "thumbs.png";
  ok({"screenshot", "--out", out.string()});
  const auto shot = ui::testing::read_png(out);
  ASSERT_TRUE(shot.has_value()) << shot.error();
  const auto beside_caption = [&](const std::string& label) {
    for (const json& w : widgets(label)) {
      if (w.value("label", "") != label || !w.contains("rect")) continue;
      const json& r = w["rect"];
      return shot->at(static_cast<int>(r[0].get<double>()) + 4,
                      static_cast<int>((r[1].get<double>() + r[3].get<double>()) / 2));
    }
    ADD_FAILURE() << "no thumbnail " << label;
    return std::array<std::uint8_t, 4>{};
  };
  const auto current = beside_caption("Page 30");
  const auto other = beside_caption("Page 31");
  int difference = 0;
  for (int c = 0; c < 3; ++c) difference += std::abs(int(current[c]) - int(other[c]));
  EXPECT_GT(difference, 20) << "the current page's thumbnail looks like the others";
}

// The tile just below the list's view is drawn before it scrolls into sight.
TEST_F(SidePanelsWindow, TheThumbnailBelowTheListsViewIsDrawnAhead) {
  start(40);
  click("Page thumbnails");
  const json thumbs = panels_when([](const json& p) {
    const json& visible = p["thumbnails"]["visible"];
    if (!visible.is_array()) return false;
    const int below = visible[1].get<int>() + 1;
    for (const json& page : p["thumbnails"]["drawn"]) {
      if (page.get<int>() == below) return true;
    }
    return false;
  })["thumbnails"];
  ASSERT_TRUE(thumbs["visible"].is_array()) << thumbs.dump();
  EXPECT_LT(thumbs["visible"][1].get<int>(), 40);
}

// Two blank pages, the first carrying a red stamp over its lower left quarter, drawn only by
// the stamp's appearance.
std::string stamped_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add("<< /Type /Annot /Subtype /Stamp /Rect [40 40 340 400] /Name /Approved /AP << /N 6 0 R >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 300 360]", "1 0 0 rg 0 0 300 360 re f\n");
  return pdf.build("/Root 1 0 R");
}

TEST_F(SidePanelsWindow, ThumbnailsShowTheCommentsAndStampsAsThePageViewDoes) {
  start_with(stamped_pdf());
  const auto [rail_x, rail_y] = centre("Page thumbnails");
  ok({"click", "x=" + std::to_string(rail_x), "y=" + std::to_string(rail_y)});
  (void)panels_when([](const json& p) { return p["side_panel"] == "Pages"; });
  // Red pixels inside page 1's thumbnail, once its image has come, whether or not it is the
  // current page.
  const auto red_in_thumbnail = [&](const std::string& name) {
    const fs::path out = scratch_.path() / (name + ".png");
    for (int attempt = 0; attempt < 100; ++attempt) {
      ok({"screenshot", "--out", out.string()});
      const auto shot = ui::testing::read_png(out);
      if (!shot) return false;
      for (const json& w : widgets("Page 1")) {
        if (w.value("label", "") != "Page 1" || w.value("role", "") != "Button" || !w.contains("rect")) continue;
        const json& r = w["rect"];
        int red = 0;
        for (int y = static_cast<int>(r[1].get<double>()) + 4; y < static_cast<int>(r[3].get<double>()) - 4; ++y) {
          for (int x = static_cast<int>(r[0].get<double>()) + 4; x < static_cast<int>(r[2].get<double>()) - 4; ++x) {
            const auto c = shot->at(x, y);
            red += c[0] > 200 && c[1] < 60 && c[2] < 60 ? 1 : 0;
          }
        }
        if (red > 100) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  EXPECT_TRUE(red_in_thumbnail("current")) << "the current page's thumbnail lacks its stamp";
  ok({"command", "id=view.focus_page_input"});
  ok({"key", "key=A", R"(modifiers=["command"])"});
  ok({"type", "text=\"2\""});
  ok({"key", "key=Enter"});
  ASSERT_EQ(ok({"state"})["active"]["page"], 2);
  EXPECT_TRUE(red_in_thumbnail("other")) << "another page's thumbnail lacks its stamp";
}

// A closed tab's page images, textures, texts and thumbnails go with its document, whether the
// window shows another tab or the home screen next.
TEST_F(SidePanelsWindow, ClosedTabsGiveBackTheirImagesThumbnailsAndDocuments) {
  start(12);
  const fs::path second = scratch_.path() / "second.pdf";
  fs::copy_file(file(), second);
  click("Page thumbnails");
  const auto filled = [](const json& p) { return p["thumbnails"]["drawn"].size() >= 3; };
  (void)panels_when(filled);
  ok({"open", "path=" + second.string()});
  (void)panels_when(filled);
  const auto caches = [&]() { return ok({"state"})["caches"]; };
  json held = caches();
  for (int i = 0; i < 300 && held.is_object() && held["view"]["page_images"] == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held = caches();
  }
  ASSERT_TRUE(held.is_object());
  EXPECT_EQ(held["documents"], 2);
  EXPECT_EQ(held["view"]["tabs"], 2);
  EXPECT_EQ(held["panels"]["documents"], 2);
  EXPECT_GT(held["view"]["page_images"].get<int>(), 0);
  EXPECT_GT(held["panels"]["thumbnail_bytes"].get<std::uint64_t>(), 0u);

  // One tab closed by its shortcut: what is left is the other tab's alone.
  ok({"key", "key=W", R"(modifiers=["command"])"});
  held = caches();
  EXPECT_EQ(held["documents"], 1);
  EXPECT_EQ(held["view"]["tabs"], 1);
  EXPECT_EQ(held["panels"]["documents"], 1);
  EXPECT_EQ(held["organizer"]["documents"], 1);

  // The last one closed: the home screen holds nothing of either.
  ok({"key", "key=W", R"(modifiers=["command"])"});
  const json state = ok({"state"});
  EXPECT_TRUE(state["home"].get<bool>());
  held = state["caches"];
  EXPECT_EQ(held["documents"], 0);
  EXPECT_EQ(held["view"], json::parse(R"({"tabs":0,"page_images":0,"tiles":0,"texts":0,"thumbnails":0,)"
                                      R"("previews":0,"texture_bytes":0})"));
  EXPECT_EQ(held["panels"], json::parse(R"({"documents":0,"thumbnails":0,"texts":0,"thumbnail_bytes":0})"));
  EXPECT_EQ(held["organizer"], json::parse(R"({"documents":0})"));
}

TEST_F(SidePanelsWindow, ThumbnailsAreDrawnForTheRowsOnScreenAndADragMovesAPage) {
  start(300);
  click("Page thumbnails");
  json thumbs = panels_when(
      [](const json& p) { return p["thumbnails"].is_object() && p["thumbnails"]["drawn"].size() >= 3; })["thumbnails"];
  const int last_visible = thumbs["visible"][1].get<int>();
  EXPECT_LT(last_visible, 10);
  // The rows on screen, and the one tile within 200 points below them (each is taller than that).
  for (const json& page : thumbs["drawn"]) EXPECT_LE(page.get<int>(), last_visible + 1) << thumbs.dump();
  for (const json& page : thumbs["requested"]) EXPECT_LE(page.get<int>(), last_visible + 1) << thumbs.dump();

  // Page 1 dragged to just below the third thumbnail lands after page 3.
  const auto [x1, y1] = centre("Page 1");
  json third;
  for (const json& w : widgets("Page 3")) {
    if (w.value("label", "") == "Page 3") third = w;
  }
  ASSERT_TRUE(third.is_object());
  const double below_third = third["rect"][3].get<double>() + 4;
  ok({"drag", "from=[" + std::to_string(x1) + "," + std::to_string(y1) + "]",
      "to=[" + std::to_string(x1) + "," + std::to_string(below_third) + "]", "steps=12"});
  const json state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  EXPECT_EQ(state["panels"]["thumbnails"]["selection"], json({3}));
  EXPECT_EQ(state["active"]["page"], 3);
  // Escape over the panel clears the selection.
  ok({"move", "x=" + std::to_string(x1), "y=" + std::to_string(y1)});
  ok({"key", "key=Escape"});
  EXPECT_EQ(panels()["thumbnails"]["selection"], json::array());
  ok({"command", "id=file.save"});
  const auto text = testing::run_program({"/usr/bin/pdftotext", "-f", "1", "-l", "3", file().string(), "-"});
  EXPECT_LT(text.output.find("Page 2 hay"), text.output.find("Page 3 hay")) << text.output;
  EXPECT_LT(text.output.find("Page 3 hay"), text.output.find("Page 1 hay")) << text.output;

  // A thumbnail held near the bottom of the list scrolls it on its own, frame after frame, and
  // the state report says so; away from the edge the scrolling stops.
  const double bottom = ok({"state"})["active"]["viewport"][3].get<double>() - 4;
  const auto [x2, y2] = centre("Page 2");
  ok({"drag", "from=[" + std::to_string(x2) + "," + std::to_string(y2) + "]",
      "to=[" + std::to_string(x2) + "," + std::to_string(bottom) + "]", "steps=12", "release=false"});
  EXPECT_EQ(ok({"state"})["active"]["auto_scrolling"], true);
  const int first_shown = panels()["thumbnails"]["visible"][0].get<int>();
  json moved = panels_when([&](const json& p) { return p["thumbnails"]["visible"][0].get<int>() > first_shown + 2; });
  EXPECT_GT(moved["thumbnails"]["visible"][0].get<int>(), first_shown + 2) << "the list kept scrolling";
  ok({"move", "x=" + std::to_string(x2), "y=" + std::to_string((y2 + bottom) / 2)});
  EXPECT_EQ(ok({"state"})["active"]["auto_scrolling"], false);
}

// While a page is held over the list, the drop line spans the page images' width 3 points above
// the image it would go before, or 20 points below the last image.
TEST_F(SidePanelsWindow, TheDropLineOfAHeldPageStandsOffThePageImages) {
  start(3);
  ok({"set", "key=theme", "value=light"});
  click("Page thumbnails");
  (void)panels_when([](const json& p) { return p["thumbnails"].is_object(); });
  const auto tile_of = [&](const std::string& label) {
    for (const json& w : widgets(label)) {
      if (w.value("label", "") == label && w.contains("rect")) return w["rect"];
    }
    ADD_FAILURE() << "no thumbnail " << label;
    return json::array({0, 0, 0, 0});
  };
  const json first = tile_of("Page 1");
  const json last = tile_of("Page 3");
  const double image_left = last[0].get<double>() + 8;
  const double image_right = last[2].get<double>() - 8;
  // The pointer rests near the tiles' right edge, so the page count beside it stays clear of the line.
  const double x = last[2].get<double>() - 4;
  // Held over the upper half of page 3, then below it.
  ok({"drag", "from=" + json({x, (first[1].get<double>() + first[3].get<double>()) / 2}).dump(),
      "to=" + json({x, last[1].get<double>() + 30}).dump(), "steps=8", "release=false"});
  const auto blue = [](const std::array<std::uint8_t, 4>& p) { return p[2] > 150 && p[2] > p[0] + 100; };
  // The middle of the accent run in column `column` between two heights, or -1.
  const auto line_at = [&](const ui::testing::Picture& shot, double column, double from, double to) {
    double sum = 0;
    int rows = 0;
    for (int y = static_cast<int>(from); y <= static_cast<int>(to); ++y) {
      if (blue(shot.at(static_cast<int>(column), y))) {
        sum += y + 0.5;
        ++rows;
      }
    }
    return rows == 0 ? -1.0 : sum / rows;
  };
  struct Case {
    const char* where;
    double pointer;   // height of the held pointer
    double expected;  // height of the line
  };
  const Case cases[] = {{"before page 3", last[1].get<double>() + 30, last[1].get<double>() + 8 - 3},
                        {"after page 3", last[3].get<double>() + 6, last[3].get<double>() - 8 + 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(c.pointer)});
    const fs::path out = scratch_.path() / "drop-line.png";
    ok({"screenshot", "--out", out.string()});
    const auto shot = ui::testing::read_png(out);
    ASSERT_TRUE(shot.has_value()) << shot.error();
    for (const double column : {image_left + 2, (image_left + image_right) / 2, image_right - 2}) {
      EXPECT_NEAR(line_at(*shot, column, c.expected - 10, c.expected + 10), c.expected, 1.0) << "column " << column;
    }
    EXPECT_EQ(line_at(*shot, image_left - 4, c.expected - 10, c.expected + 10), -1.0)
        << "the line reaches past the image";
  }
}

// A tile is its page's image with 8 points around it. A plain click on it leaves no page
// selected and shows the page; Ctrl takes the current page along when nothing was selected.
TEST_F(SidePanelsWindow, ThumbnailTilesFrameTheirPagesAndAPlainClickClearsTheSelection) {
  start(5);
  click("Page thumbnails");
  (void)panels_when([](const json& p) { return p["thumbnails"].is_object(); });
  json tile;
  for (const json& w : widgets("Page 1")) {
    if (w.value("label", "") == "Page 1" && w.contains("rect")) tile = w["rect"];
  }
  ASSERT_TRUE(tile.is_array());
  EXPECT_NEAR(tile[2].get<double>() - tile[0].get<double>(), 166, 0.5);
  EXPECT_NEAR(tile[3].get<double>() - tile[1].get<double>(), 150.0 * 792 / 612 + 16, 0.5);
  const auto press = [&](const std::string& label, const std::string& modifiers) {
    const auto [x, y] = centre(label);
    const std::string at = json::array({x, y}).dump();
    ok({"drag", "from=" + at, "to=" + at, "steps=1", "modifiers=" + modifiers});
  };
  press("Page 2", R"(["ctrl"])");
  EXPECT_EQ(panels()["thumbnails"]["selection"], json({1, 2}));
  press("Page 3", R"(["ctrl"])");
  EXPECT_EQ(panels()["thumbnails"]["selection"], json({1, 2, 3}));
  press("Page 2", "[]");
  EXPECT_EQ(panels()["thumbnails"]["selection"], json::array());
  EXPECT_EQ(ok({"state"})["active"]["page"], 2);
}

// The thumbnails' page menu: a right click on a page outside the selection selects it alone, one
// inside keeps the selection; Copy, Paste after and Cut end in the document the page tools give,
// and Extract pages opens the extract dialog.
TEST_F(SidePanelsWindow, TheThumbnailMenuCopiesPastesCutsAndExtractsAsThePageToolsDo) {
  start(5);
  fs::copy_file(file(), scratch_.path() / "original.pdf");
  click("Page thumbnails");
  (void)panels_when([](const json& p) { return p["thumbnails"].is_object(); });
  // Near the top of a tile: the fourth page's tile reaches below the panel.
  const auto upper = [&](const std::string& label) {
    const auto [x, y] = centre(label);
    for (const json& w : widgets(label)) {
      if (w.value("label", "") == label && w.contains("rect")) return std::pair{x, w["rect"][1].get<double>() + 20};
    }
    return std::pair{x, y};
  };
  const auto at = [&](const std::string& label) {
    const auto [x, y] = upper(label);
    return json::array({x, y}).dump();
  };
  const auto press = [&](const std::string& label, const std::string& modifiers = "[]") {
    ok({"drag", "from=" + at(label), "to=" + at(label), "steps=1", "modifiers=" + modifiers});
  };
  const auto right_click = [&](const std::string& label) {
    const auto [x, y] = upper(label);
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=secondary"});
  };
  const auto selection = [&] { return panels()["thumbnails"]["selection"]; };
  const auto entries = [&] {
    std::vector<std::pair<std::string, bool>> out;
    const json all = ok({"inspect", "limit=3000"})["widgets"];
    bool inside = false;
    int depth = 0;
    for (const json& w : all) {
      if (w.value("label", "") == "Page menu") {
        inside = true;
        depth = w["depth"].get<int>();
        continue;
      }
      if (inside && w["depth"].get<int>() <= depth) break;
      if (inside) out.emplace_back(w.value("label", ""), w.value("enabled", false));
    }
    return out;
  };
  const auto choose = [&](const std::string& entry) {
    std::string id;
    const json found = ok({"inspect", "query=" + entry, "limit=3000"})["widgets"];
    for (const json& w : found) {
      if (w.value("label", "") == entry && w.value("clickable", false)) id = w["id"].get<std::string>();
    }
    ASSERT_FALSE(id.empty()) << entry;
    ok({"click", "id=" + id});
  };

  press("Page 2");
  press("Page 3", R"(["ctrl"])");
  press("Page 4", R"(["ctrl"])");
  ASSERT_EQ(selection(), json({2, 3, 4}));
  right_click("Page 1");
  EXPECT_EQ(selection(), json({1}));
  const std::vector<std::pair<std::string, bool>> all_enabled = {
      {"Extract pages", true}, {"Cut", true}, {"Copy", true}, {"Paste after", true}};
  EXPECT_EQ(entries(), all_enabled);
  // A click outside closes the menu, as the toolkit's menus close: here on empty title bar.
  {
    const auto [ox, oy] = centre("Open");
    ok({"click", "x=" + std::to_string(ox + 60), "y=" + std::to_string(oy)});
    EXPECT_TRUE(entries().empty());
  }

  press("Page 2");
  press("Page 3", R"(["ctrl"])");
  right_click("Page 3");
  EXPECT_EQ(selection(), json({2, 3}));
  choose("Copy");
  right_click("Page 4");
  EXPECT_EQ(selection(), json({4}));
  choose("Paste after");
  EXPECT_EQ(selection(), json({5, 6}));
  right_click("Page 1");
  choose("Cut");
  EXPECT_EQ(selection(), json::array());
  right_click("Page 2");
  choose("Extract pages");
  EXPECT_EQ(ok({"state"})["dialog"], "Extract") << "the extract dialog opens";
  ok({"key", "key=Escape"});
  ok({"command", "id=file.save"});

  // The same through the page tools on the original.
  const fs::path tools = scratch_.path() / "tools.pdf";
  fs::copy_file(scratch_.path() / "original.pdf", tools);
  const json script = json::array(
      {{{"tool", "doc_open"}, {"args", {{"path", "tools.pdf"}}}},
       {{"tool", "page_insert_file"}, {"args", {{"doc", 1}, {"path", "original.pdf"}, {"at", 5}, {"pages", {2, 3}}}}},
       {{"tool", "page_delete"}, {"args", {{"doc", 1}, {"pages", {1}}}}},
       {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", "tools.pdf"}, {"full", true}}}}});
  std::ofstream(scratch_.path() / "script.json") << script.dump();
  const auto run = ui::testing::run_program(
      QUIRELET_CLI_PATH,
      {"run", "--script", (scratch_.path() / "script.json").string(), "--root", scratch_.path().string()},
      kChildSanitizers, {}, std::chrono::seconds(60));
  ASSERT_TRUE(run.has_value() && run->exit_code == 0) << (run ? run->standard_output + run->standard_error : "");
  const auto text = [](const fs::path& pdf) {
    return testing::run_program({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}).output;
  };
  const std::string ours = text(file());
  EXPECT_EQ(ours, text(tools));
  // 2, 3, 4, then the pasted 2 and 3, then 5.
  EXPECT_LT(ours.find("Page 4 needle"), ours.rfind("Page 2 hay")) << ours;
  EXPECT_LT(ours.rfind("Page 3 hay"), ours.find("Page 5 hay")) << ours;
  EXPECT_EQ(ours.find("Page 1 hay"), std::string::npos) << ours;
}

// A measured run: frame times while the thumbnails of a 2,000-page document scroll, printed for
// the record; what is checked is only that the rows on screen are the ones drawn and asked for.
TEST_F(SidePanelsWindow, ScrollingTwoThousandThumbnailsDrawsOnlyTheRowsOnScreen) {
  start(2000);
  click("Page thumbnails");
  panels_when([](const json& p) { return p["thumbnails"].is_object() && p["thumbnails"]["drawn"].size() >= 3; });
  json panel;
  for (const json& w : widgets("right_panel")) {
    if (w.value("label", "") == "right_panel") panel = w["rect"];
  }
  ASSERT_TRUE(panel.is_array());
  // The wheel over the thumbnails, flicked again and again with frames drawn between the
  // flicks, fast enough to reach the end of the document in two spins.
  const double wheel_x = (panel[0].get<double>() + panel[2].get<double>()) / 2;
  const double wheel_y = (panel[1].get<double>() + panel[3].get<double>()) / 2;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  std::vector<float> frames;
  std::vector<float> panel_times;
  const auto spin = [&]() {
    const std::size_t before = panels()["frame_ms"].size();
    for (int flick = 0; flick < 40; ++flick) {
      ASSERT_TRUE(person->wheel(wheel_x, wheel_y, 100).has_value());
      (void)panels();
    }
    const json p = panels();
    const std::size_t after = p["frame_ms"].size();
    const std::size_t taken = after > before ? after - before : after;
    for (std::size_t i = after - std::min(taken, after); i < after; ++i) {
      frames.push_back(p["frame_ms"][i].get<float>());
      panel_times.push_back(p["panel_ms"][i].get<float>());
    }
  };
  spin();
  spin();
  const json thumbs = panels_when([](const json& p) {
    const json& t = p["thumbnails"];
    return t["requested"].empty() && t["visible"].is_array() && t["visible"][0].get<int>() > 1500;
  })["thumbnails"];
  const int first = thumbs["visible"][0].get<int>();
  const int last = thumbs["visible"][1].get<int>();
  EXPECT_LT(last - first, 10);
  for (const json& page : thumbs["drawn"]) {
    EXPECT_GE(page.get<int>(), first - 48 - 10);
    EXPECT_LE(page.get<int>(), last + 48);
  }
  const auto percentile = [](std::vector<float> v, double q) {
    if (v.empty()) return 0.0F;
    std::ranges::sort(v);
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
  };
  std::cout << "thumbnails of 2000 pages scrolled over " << frames.size() << " frames: frame ms p50 "
            << percentile(frames, 0.5) << " p95 " << percentile(frames, 0.95) << " max " << percentile(frames, 1)
            << "; panels' own ms p50 " << percentile(panel_times, 0.5) << " p95 " << percentile(panel_times, 0.95)
            << " max " << percentile(panel_times, 1) << "\n";
  ok({"screenshot", "--out", (scratch_.path() / "scrolled.png").string()});
}

}  // namespace
}  // namespace quirelet::gui
