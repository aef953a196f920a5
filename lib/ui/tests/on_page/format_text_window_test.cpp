// The Format text panel in the real window: the look chosen before a box is typed is the one
// the engine writes for the same arguments, a selected box takes a new family, colour and
// alignment at once (one undo step each) as the engine's update gives it, and a paragraph being
// edited in place gets a new size and colour as the engine's text edit gives it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "field_drag.hpp"
#include "helvetica_page.hpp"
#include "page_view_window.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;
namespace fs = std::filesystem;

constexpr double kPageWidth = 400;
constexpr double kPageHeight = 300;

// One 400 x 300 page with one line of 12 point Helvetica near the top.
std::string one_paragraph() {
  return testing_pages::helvetica_page_pdf("BT /F1 12 Tf 30 260 Td (A line to format) Tj ET\n");
}

// The same line close to the page's foot, where a larger size that wraps it runs off the page.
std::string paragraph_at_the_foot() {
  std::string bytes = one_paragraph();
  const std::string from = "30 260 Td";
  bytes.replace(bytes.find(from), from.size(), "30 024 Td");
  return bytes;
}

class FormatTextWindow : public PageViewWindow {
 protected:
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  void click_at(double x, double y) { ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)}); }

  // The entry of the widget labelled `label` in the window's accessibility tree.
  json widget(const std::string& label) {
    const json shown = ok({"inspect", "query=" + label})["widgets"];
    for (const json& w : shown) {
      if (w.value("label", "") == label) return w;
    }
    ADD_FAILURE() << "no widget " << label;
    return json::object();
  }

  // A colour swatch clicked with the pointer at its middle; it is then the one ringed.
  void pick_swatch(const std::string& label) {
    const json r = widget(label).value("rect", json::array({0, 0, 0, 0}));
    click_at((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2);
    until([&](const json&) { return widget(label).value("selected", false); });
  }

  // The file as qpdf writes it with every stream uncompressed, where page operators can be read.
  std::string uncompressed(const fs::path& path) {
    const fs::path out = scratch_.path() / ("qdf-" + path.filename().string());
    const auto run =
        testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", path.string(), out.string()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A screen point of a page point (y from the top).
  std::pair<double, double> screen(const json& page, double x, double y) const {
    const double scale = (page[2].get<double>() - page[0].get<double>()) / kPageWidth;
    return {page[0].get<double>() + x * scale, page[1].get<double>() + y * scale};
  }

  // The engine's edits of `original` in order, saved at `out`.
  void engine_edits(const fs::path& original, const fs::path& out,
                    const std::vector<std::pair<std::string, json>>& edits) {
    json steps = json::array({{{"tool", "doc_open"}, {"args", {{"path", original.string()}}}}});
    for (auto [tool, args] : edits) {
      args["doc"] = 1;
      steps.push_back({{"tool", tool}, {"args", args}});
    }
    steps.push_back({{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", out.string()}}}});
    ASSERT_EQ(run_script(steps).size(), edits.size() + 2);
  }

  void save_window() {
    ok({"command", "id=file.save"});
    until([&](const json& s) { return !s["documents"][0]["dirty"].get<bool>(); });
  }

  // Poppler's picture of page 1 of `path`, as PNG bytes.
  std::string poppler_page(const fs::path& path) {
    const fs::path stem = scratch_.path() / ("poppler-" + path.stem().string());
    const auto run =
        testing::run_program({"/usr/bin/pdftoppm", "-png", "-r", "72", "-singlefile", path.string(), stem.string()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::ifstream in(stem.string() + ".png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  void open_edit_tools() {
    click("Edit");
    until([](const json& s) { return s["chrome"]["tools_panel_tool"] == "edit"; });
  }

  // Opens the page's one paragraph for editing with a click at its middle.
  void edit_the_only_paragraph() {
    open_edit_tools();
    ok({"command", "id=edit.edit_text"});
    const json state = until([](const json& s) { return s["content_edit"]["paragraphs"].size() == 1; });
    const json box = state["content_edit"]["paragraphs"][0]["rect"];
    click_at((box[0].get<double>() + box[2].get<double>()) / 2, (box[1].get<double>() + box[3].get<double>()) / 2);
    until([](const json& s) { return !s["content_edit"]["paragraph_editor"].is_null(); });
  }
};

TEST_F(FormatTextWindow, TextBoxesTakeTheChosenLookAsTheEngineWritesIt) {
  QUIRELET_REQUIRE_QPDF();
  start(one_paragraph());
  std::ofstream(scratch_.path() / "original.pdf", std::ios::binary) << one_paragraph();
  settled();
  open_edit_tools();
  ok({"command", "id=edit.text"});
  until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  // The page as it lies beside the open tools panel.
  json state = settled();
  const json page = rect_of(state, 1);

  // Before a box exists the panel sets the look of the next one: 18 points, bold.
  click("Font size");
  click("18 pt");
  click("Bold");
  state = until([](const json& s) { return s["content_edit"]["new_box_format"]["bold"] == true; });
  EXPECT_EQ(state["content_edit"]["new_box_format"]["size"], 18);
  EXPECT_EQ(state["content_edit"]["new_box_format"]["family"], "Helvetica");
  screenshot("format-new-box.png");

  const auto [x, y] = screen(page, 100, 100);
  click_at(x, y);
  state = until([](const json& s) { return !s["content_edit"]["text_box"].is_null(); });
  const json box = state["content_edit"]["text_box"]["rect"];
  // One line of the chosen size.
  EXPECT_NEAR(box[3].get<double>() - box[1].get<double>(), 1.2 * 18, 1e-6);
  ok({"type", "text=Styled words"});
  until([](const json& s) { return s["content_edit"]["text_box"]["text"] == "Styled words"; });
  const auto [ex, ey] = screen(page, 60, 250);
  click_at(ex, ey);
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  ok({"key", "key=Escape"});
  until([](const json& s) { return s["content_edit"]["text_box"].is_null(); });
  save_window();
  const json display_rect =
      json::array({box[0], kPageHeight - box[3].get<double>(), box[2], kPageHeight - box[1].get<double>()});
  engine_edits(scratch_.path() / "original.pdf", scratch_.path() / "engine-added.pdf",
               {{"page_add_text",
                 {{"page", 1}, {"text", "Styled words"}, {"rect", display_rect}, {"size", 18}, {"bold", true}}}});
  const json added = tool_on(file(), "content_list", json::object())["items"];
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added, tool_on(scratch_.path() / "engine-added.pdf", "content_list", json::object())["items"]);

  // The box selected: family, colour and alignment apply at once, each its own step.
  state = until([](const json& s) { return s["content_edit"]["added_items"].size() == 1; });
  const json item = state["content_edit"]["added_items"][0]["rect"];
  click_at((item[0].get<double>() + item[2].get<double>()) / 2, (item[1].get<double>() + item[3].get<double>()) / 2);
  until([](const json& s) { return !s["content_edit"]["selected_item"].is_null(); });
  click("Font family");
  click("Courier");
  until([](const json& s) { return s["content_edit"]["new_box_format"]["family"] == "Courier"; });
  pick_swatch("Text colour Blue");
  click("Centre");
  state = until([](const json& s) { return s["content_edit"]["new_box_format"]["align"] == 1; });
  EXPECT_EQ(state["content_edit"]["new_box_format"]["color"], json::array({0.0, 0.47, 0.84}));
  screenshot("format-selected-box.png");
  save_window();
  engine_edits(scratch_.path() / "engine-added.pdf", scratch_.path() / "engine-formatted.pdf",
               {{"content_update", {{"page", 1}, {"index", 1}, {"font", "courier"}}},
                {"content_update", {{"page", 1}, {"index", 1}, {"color", "#0078d6"}}},
                {"content_update", {{"page", 1}, {"index", 1}, {"align", "center"}}}});
  const json formatted = tool_on(file(), "content_list", json::object())["items"];
  EXPECT_EQ(formatted[0]["font"], "Courier");
  EXPECT_EQ(formatted, tool_on(scratch_.path() / "engine-formatted.pdf", "content_list", json::object())["items"]);
  // Colour and alignment are not in the list: the pages must look alike.
  const std::string window_page = poppler_page(file());
  EXPECT_FALSE(window_page.empty());
  EXPECT_EQ(window_page, poppler_page(scratch_.path() / "engine-formatted.pdf"));
  EXPECT_NE(window_page, poppler_page(scratch_.path() / "engine-added.pdf"));
  // The engine was given the preset in 8 bits; the window stores the preset itself.
  EXPECT_NE(uncompressed(file()).find("0 0.47 0.84 rg"), std::string::npos);

  // Three steps back is the box as it was typed.
  for (int i = 0; i < 3; ++i) ok({"command", "id=edit.undo"});
  save_window();
  EXPECT_EQ(tool_on(file(), "content_list", json::object())["items"], added);
  EXPECT_EQ(poppler_page(file()), poppler_page(scratch_.path() / "engine-added.pdf"));
}

// Bold and italic are letter buttons and the alignments icon buttons, all pressed with the
// pointer: each value changes alone, a second press of a letter gives its first value back, and
// a press on the alignment already chosen keeps it, with one alignment shown chosen at a time.
TEST_F(FormatTextWindow, TheFormatRowChangesEachValueOnItsOwn) {
  start(one_paragraph());
  settled();
  open_edit_tools();
  ok({"command", "id=edit.text"});
  until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  const auto press = [&](const std::string& label) {
    const json r = widget(label).value("rect", json::array({0, 0, 0, 0}));
    click_at((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2);
  };
  const auto format_is = [&](bool bold, bool italic, int align) {
    const json state = until([&](const json& s) {
      const json& f = s["content_edit"]["new_box_format"];
      return f["bold"] == bold && f["italic"] == italic && f["align"] == align;
    });
    const std::vector<std::string> alignments = {"Align left", "Centre", "Align right", "Justify"};
    for (std::size_t i = 0; i < alignments.size(); ++i) {
      EXPECT_EQ(widget(alignments[i]).value("selected", false), static_cast<int>(i) == align) << alignments[i];
    }
    EXPECT_EQ(widget("Bold").value("selected", false), bold);
    EXPECT_EQ(widget("Italic").value("selected", false), italic);
  };
  press("Bold");
  format_is(true, false, 0);
  press("Italic");
  format_is(true, true, 0);
  press("Bold");
  format_is(false, true, 0);
  press("Centre");
  format_is(false, true, 1);
  press("Centre");
  press("Italic");
  format_is(false, false, 1);
  press("Justify");
  format_is(false, false, 3);
}

// The look of the next box and the hint on adding text belong to the add-text tool: the other
// tools of the editing page start no box on a click.
TEST_F(FormatTextWindow, OnlyTheAddTextToolOffersTheLookOfTheNextBox) {
  start(one_paragraph());
  settled();
  open_edit_tools();
  // The panel a few frames after each tool is chosen: the tree is read until it shows what the
  // tool should offer, or for long enough that a panel still showing the other look fails.
  const auto offers_next_box = [](const json& tree) {
    const std::string shown = tree.dump();
    return shown.find("Click on the page to add text") != std::string::npos &&
           shown.find("Font size") != std::string::npos;
  };
  const auto offers_nothing = [](const json& tree) {
    const std::string shown = tree.dump();
    return shown.find("Click on the page to add text") == std::string::npos &&
           shown.find("Font size") == std::string::npos;
  };
  struct Case {
    std::string tool;
    std::string button;
    bool offered;
  };
  for (const Case& c : {Case{"select", "", false}, Case{"edit.edit_text", "Edit text & images", false},
                        Case{"edit.text", "Text", true}}) {
    if (!c.button.empty()) click(c.button);
    until([&](const json& st) { return st["active"]["tool"] == c.tool; });
    json tree;
    bool as_expected = false;
    for (int i = 0; i < 200 && !as_expected; ++i) {
      tree = ok({"inspect"});
      as_expected = c.offered ? offers_next_box(tree) : offers_nothing(tree);
      if (!as_expected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(as_expected) << c.tool << (c.offered ? " does not offer" : " still offers") << " the next box's look";
  }
}

// The add-text tool stays chosen on Home, where no document is on show: the editing page still
// offers the look of the next box, and a look chosen there is the one the box gets back on the
// document.
TEST_F(FormatTextWindow, TheLookOfTheNextBoxIsOfferedWhileNoDocumentIsShown) {
  start(one_paragraph());
  settled();
  open_edit_tools();
  click("Text");
  until([](const json& s) { return s["active"]["tool"] == "edit.text"; });
  click("Home");
  until([](const json& s) { return s["home"] == true; });
  until([&](const json&) {
    const std::string shown = ok({"inspect"}).dump();
    return shown.find("Click on the page to add text") != std::string::npos &&
           shown.find("Font size") != std::string::npos;
  });
  EXPECT_FALSE(widget("Bold").value("selected", true));
  click("Bold");
  until([&](const json&) { return widget("Bold").value("selected", false); });
  // The document's tab, at the top of the window (Home lists the file as a recent one too).
  const json tabs = ok({"inspect", "query=" + file().filename().string()});
  for (const json& w : tabs["widgets"]) {
    const json r = w.value("rect", json::array({0, 0, 0, 0}));
    if (r[1].get<double>() < 38) {
      click_at((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2);
      break;
    }
  }
  until([](const json& s) { return s["home"] == false; });
  until([&](const json&) { return widget("Bold").value("selected", false); });
}

TEST_F(FormatTextWindow, AParagraphBeingEditedTakesANewSizeAndColourAsTheEngineTextEditGivesIt) {
  QUIRELET_REQUIRE_QPDF();
  start(one_paragraph());
  std::ofstream(scratch_.path() / "original.pdf", std::ios::binary) << one_paragraph();
  settled();
  edit_the_only_paragraph();
  // The paragraph's own line spacing is not set: the list shows its name.
  EXPECT_TRUE(ok({"inspect"}).dump().find("Line spacing") != std::string::npos);
  click("Font size");
  click("18 pt");
  json state = until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
  // The edit goes on with the new look.
  EXPECT_FALSE(state["content_edit"]["paragraph_editor"].is_null());
  // A pointer press on the panel while the paragraph holds the keys picks the colour and keeps
  // the edit open.
  pick_swatch("Text colour Red");
  state = until([](const json& s) {
    return s["content_edit"]["paragraph_editor"]["format"]["color"] == json::array({0.89, 0.13, 0.13});
  });
  EXPECT_EQ(state["content_edit"]["paragraph_editor"]["format"]["size"], 18);
  screenshot("format-paragraph.png");
  ok({"key", "key=Enter", "modifiers=[\"ctrl\"]"});
  until([](const json& s) { return s["content_edit"]["paragraph_editor"].is_null(); });
  save_window();
  engine_edits(scratch_.path() / "original.pdf", scratch_.path() / "engine-paragraph.pdf",
               {{"text_edit", {{"page", 1}, {"paragraph", 1}, {"text", "A line to format"}, {"size", 18}}},
                {"text_edit", {{"page", 1}, {"paragraph", 1}, {"text", "A line to format"}, {"color", "#e32121"}}}});
  const json window = tool_on(file(), "text_paragraphs", {{"page", 1}})["paragraphs"];
  ASSERT_EQ(window.size(), 1u);
  EXPECT_EQ(window, tool_on(scratch_.path() / "engine-paragraph.pdf", "text_paragraphs", {{"page", 1}})["paragraphs"]);
  EXPECT_EQ(poppler_page(file()), poppler_page(scratch_.path() / "engine-paragraph.pdf"));
  EXPECT_NE(uncompressed(file()).find("0.89 0.13 0.13 rg"), std::string::npos);
}

// A change the engine refuses is reported and stays chosen in the panel, and a line divides the
// section from the tool's commands below it.
TEST_F(FormatTextWindow, ARefusedParagraphChangeStaysChosenAndTheSectionEndsInALine) {
  start(paragraph_at_the_foot());
  settled();
  edit_the_only_paragraph();
  click("Font size");
  click("72 pt");
  json state = until([](const json& s) { return s["notice"].is_string(); });
  EXPECT_NE(state["notice"].get<std::string>().find("runs off the page"), std::string::npos) << state["notice"];
  EXPECT_FALSE(state["documents"][0]["dirty"].get<bool>());
  EXPECT_EQ(widget("Font size").value("value", ""), "72 pt");
  EXPECT_FALSE(ok({"state"})["content_edit"]["paragraph_editor"].is_null());

  // Between the section's last row and the next item of the panel, one row is drawn across.
  const json tree = ok({"inspect"});
  double last_bottom = 0;
  double left_edge = 1e9;
  for (const json& w : tree["widgets"]) {
    if (w.value("label", "") != "Horizontal scale" || !w.contains("rect")) continue;
    last_bottom = std::max(last_bottom, w["rect"][3].get<double>());
    left_edge = std::min(left_edge, w["rect"][0].get<double>());
  }
  ASSERT_GT(last_bottom, 0) << "no Horizontal scale row";
  double next_top = 1e9;
  for (const json& w : tree["widgets"]) {
    if (!w.contains("rect") || w["rect"][2].get<double>() > 272) continue;
    const double top = w["rect"][1].get<double>();
    if (top > last_bottom + 1) next_top = std::min(next_top, top);
  }
  ASSERT_LT(next_top, 1e9) << "nothing under the section";
  const ui::testing::Picture shot = screenshot("refused-paragraph.png");
  const int left = static_cast<int>(left_edge);
  const auto fill = shot.at(left, static_cast<int>(last_bottom) + 1);
  int lines = 0;
  for (int y = static_cast<int>(last_bottom) + 1; y < static_cast<int>(next_top); ++y) {
    int across = 0;
    for (int x = left; x < left + 150; ++x) across += shot.at(x, y) != fill ? 1 : 0;
    lines += across >= 140 ? 1 : 0;
  }
  EXPECT_GE(lines, 1) << "no line between the section and the commands";
}

// Character spacing drags a tenth of a point and horizontal scale one percent per point of
// pointer movement, so that a short drag makes a fine change.
TEST_F(FormatTextWindow, SpacingAndScaleOfAParagraphDragAtTheirOwnSpeeds) {
  start(one_paragraph());
  settled();
  edit_the_only_paragraph();
  const auto call = [this](std::vector<std::string> words) { return ok(std::move(words)); };
  const auto number = [](const std::string& shown) { return std::stod(shown.empty() ? "nan" : shown); };
  // The toolkit may keep the first few points of a drag to tell it from a click.
  const double spacing = number(dragged_field_value(call, "Character spacing", 40));
  EXPECT_GE(spacing, 3.4);
  EXPECT_LE(spacing, 4.0);
  const double scale = number(dragged_field_value(call, "Horizontal scale", 20));
  EXPECT_GE(scale, 117);
  EXPECT_LE(scale, 120);
  // Let go, each drag reaches the paragraph.
  until([](const json& s) { return s["documents"][0]["dirty"].get<bool>(); });
}

// A number typed into the paragraph rows' fields, in the field's text mode (a double-click on
// it), is taken whole when Enter ends it: no digit of it reaches the paragraph's text.
TEST_F(FormatTextWindow, NumbersTypedIntoTheParagraphRowsApplyWholeWhenEnterEndsThem) {
  QUIRELET_REQUIRE_QPDF();
  start(one_paragraph());
  settled();
  edit_the_only_paragraph();
  json state;
  struct Case {
    std::string field;
    std::string typed;
    std::string shown;
  };
  for (const Case& c : {Case{"Horizontal scale", "150", "150 %"}, Case{"Character spacing", "2.5", "2.5 pt"}}) {
    SCOPED_TRACE(c.field);
    // The field itself, not the label of the same text beside it.
    const auto field = [&] {
      const json shown = ok({"inspect", "query=" + c.field});
      for (const json& w : shown["widgets"]) {
        if (w.value("label", "") == c.field && w.value("role", "") == "TextInput") return w;
      }
      ADD_FAILURE() << "no field " << c.field;
      return json::object();
    };
    const std::uint64_t before = ok({"state"})["documents"][0]["revision"].get<std::uint64_t>();
    const json r = field().value("rect", json::array({0, 0, 0, 0}));
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2), "count=2"});
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    // Quoted, so that the digits go in as text and not as a number.
    ok({"type", "text=\"" + c.typed + "\""});
    ok({"key", "key=Enter"});
    until([&](const json&) { return field().value("value", "") == c.shown; });
    state = until([&](const json& s) { return s["documents"][0]["revision"].get<std::uint64_t>() > before; });
    EXPECT_EQ(state["content_edit"]["paragraph_editor"]["text"], "A line to format");
  }
  ok({"key", "key=Enter", "modifiers=[\"ctrl\"]"});
  until([](const json& s) { return s["content_edit"]["paragraph_editor"].is_null(); });
  save_window();
  const std::string saved = uncompressed(file());
  EXPECT_NE(saved.find("150 Tz"), std::string::npos);
  EXPECT_NE(saved.find("2.5 Tc"), std::string::npos);
  const json paragraphs = tool_on(file(), "text_paragraphs", {{"page", 1}})["paragraphs"];
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_EQ(paragraphs[0]["text"], "A line to format");
}

}  // namespace
}  // namespace quirelet::gui
