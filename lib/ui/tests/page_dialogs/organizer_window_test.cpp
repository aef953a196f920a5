// The page organizer in the real window, driven through the control channel by Vellumor-cli ui
// as a real process: pages clicked with Shift and Ctrl, dragged, rotated, deleted, duplicated,
// copied and pasted in the grid end in the same document as the page tools give for the same
// pages, and the bar, the filters and the clipboard answer as the user sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "desktop_drop.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// Six pages, each with its own text and bar, the fourth in landscape.
std::string six_pages_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R 10 0 R 12 0 R 14 0 R] /Count 6 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 6; ++i) {
    const std::string box = i == 3 ? "[0 0 300 200]" : "[0 0 200 300]";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 28 Tf 30 100 Td (Sheet " + std::to_string(i + 1) + ") Tj ET 0 0 1 rg 20 20 " +
                           std::to_string(40 + 20 * i) + " 30 re f\n");
  }
  return pdf.build("/Root 1 0 R");
}

// What each page of a file is, as independent tools read it: its text, size and rotation.
std::vector<std::string> pages_of(const fs::path& file) {
  const auto text = testing::run_program({"/usr/bin/pdftotext", "-layout", file.string(), "-"});
  EXPECT_EQ(text.exit_code, 0) << file;
  std::vector<std::string> pages;
  std::stringstream split(text.output);
  for (std::string page; std::getline(split, page, '\f');) {
    std::erase_if(page, [](char c) { return c == ' ' || c == '\n'; });
    pages.push_back(page);
  }
  if (!pages.empty() && pages.back().empty()) pages.pop_back();
  const auto info =
      testing::run_program({"/usr/bin/pdfinfo", "-f", "1", "-l", std::to_string(pages.size()), file.string()});
  std::stringstream lines(info.output);
  std::size_t size_line = 0;
  std::size_t rot_line = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("Page ")) continue;
    const auto colon = line.find(':');
    const std::string value = line.substr(line.find_first_not_of(' ', colon + 1));
    if (line.find(" size:") != std::string::npos && size_line < pages.size()) pages[size_line++] += " " + value;
    if (line.find(" rot:") != std::string::npos && rot_line < pages.size()) pages[rot_line++] += " rot " + value;
  }
  return pages;
}

class OrganizerWindow : public ::testing::Test {
 public:
  void SetUp() override {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    std::ofstream(path("original.pdf"), std::ios::binary) << six_pages_pdf();
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["XDG_DATA_HOME"] = path("xdg").string();
    env["QUIRELET_DIALOG_ANSWERS"] = path("answers.txt").string();
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", path("control.json").string()},
                                                      env, path("window.err"));
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(path("control.json")));
  }

  json ui(std::vector<std::string> words, bool expect_ok = true) {
    words.insert(words.begin(), {"ui", "--control", path("control.json").string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    if (expect_ok) {
      EXPECT_EQ(run->exit_code, 0) << run->standard_error;
    }
    return json::parse(run->standard_output, nullptr, false);
  }
  json state() { return ui({"state"}); }
  // The next file dialog is answered with `file`.
  void answer(const fs::path& file) { std::ofstream(path("answers.txt"), std::ios::app) << file.string() << "\n"; }
  // Waits until the active document has `count` pages: picked files go in a few frames later.
  void wait_for_pages(std::uint64_t count) {
    const auto pages = [this] {
      const json report = state();
      for (const json& document : report["documents"]) {
        if (document.value("active", false)) return document.value("pages", std::uint64_t{0});
      }
      return std::uint64_t{0};
    };
    for (int i = 0; i < 100 && pages() != count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(pages(), count);
  }

  // Opens a fresh copy of the six pages in a new tab, shown in the organizer with every cell drawn.
  void open_in_organizer(const std::string& name) {
    fs::copy_file(path("original.pdf"), path(name), fs::copy_options::overwrite_existing);
    open_organized(path(name), 6);
    ASSERT_EQ(cells().size(), 6u);
  }

  // Opens `file` in a new tab shown in the organizer, waiting until `count` cells are laid out.
  void open_organized(const fs::path& file, std::size_t count) {
    ui({"open", "path=" + file.string()});
    ui({"set", "key=organize", "value=on"});
    for (int i = 0; i < 100 && cells().size() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // The grid's cells by page label, with their rectangles and selected state.
  std::map<std::string, json> cells() {
    std::map<std::string, json> out;
    const json found = ui({"inspect", "role=ListBoxOption"});
    for (const json& widget : found["widgets"]) {
      const std::string label = widget.value("label", "");
      if (label.starts_with("Page ")) out[label.substr(5)] = widget;
    }
    return out;
  }
  std::array<double, 2> centre(int page) {
    const auto laid_out = cells();
    const auto found = laid_out.find(std::to_string(page));
    if (found == laid_out.end()) {
      ADD_FAILURE() << "page " << page << " is not laid out: " << json(laid_out).dump();
      return {0, 0};
    }
    const json rect = found->second["rect"];
    return {(rect[0].get<double>() + rect[2].get<double>()) / 2, (rect[1].get<double>() + rect[3].get<double>()) / 2};
  }
  static std::string point(std::array<double, 2> p) { return json::array({p[0], p[1]}).dump(); }

  // A click on a cell with modifier keys held: a press and release on the same spot.
  void click(int page, const std::string& modifiers = "[]") {
    const std::string at = point(centre(page));
    apart_from_last_press();
    ui({"drag", "from=" + at, "to=" + at, "steps=1", "modifiers=" + modifiers});
  }
  // Two presses closer together than a double-click's time make one: gestures meant as single
  // clicks wait that long after the previous press.
  void apart_from_last_press() {
    const auto since = std::chrono::steady_clock::now() - last_press_;
    if (since < std::chrono::milliseconds(400)) std::this_thread::sleep_for(std::chrono::milliseconds(400) - since);
    last_press_ = std::chrono::steady_clock::now();
  }
  std::chrono::steady_clock::time_point last_press_{};
  // Drags `page` to a point left (before) or right (after) of the centre of `onto`.
  void drag(int page, int onto, bool after) {
    auto to = centre(onto);
    to[0] += after ? 40 : -40;
    apart_from_last_press();
    ui({"drag", "from=" + point(centre(page)), "to=" + point(to), "steps=12"});
  }
  // The last enabled widget of that label: the organizer is drawn after the tools panel, whose
  // "Close" button shares its name.
  void button(const std::string& label) {
    const json found = ui({"inspect", "query=" + label, "limit=5000"});
    std::string id;
    for (const json& widget : found["widgets"]) {
      if (widget.value("label", "") == label && widget.value("clickable", false) && widget.value("enabled", false)) {
        id = widget["id"].get<std::string>();
      }
    }
    ui({"click", id.empty() ? "label=" + label : "id=" + id});
  }
  void key(const std::string& name, const std::string& modifiers = "[]") {
    ui({"key", "key=" + name, "modifiers=" + modifiers});
  }
  json selected() { return state()["active"]["selected_pages"]; }
  std::array<double, 4> rect(int page) {
    const json r = cells()[std::to_string(page)]["rect"];
    return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
  }
  std::size_t insert_buttons() { return ui({"inspect", "query=Insert a file", "limit=5000"})["widgets"].size(); }
  ui::testing::Picture screenshot(const std::string& name) {
    ui({"screenshot", "--out", path(name).string()});
    auto picture = ui::testing::read_png(path(name));
    EXPECT_TRUE(picture.has_value()) << picture.error();
    return picture ? *picture : ui::testing::Picture{};
  }

  // Saves the active tab in place and closes it.
  void save_and_close() {
    ui({"command", "id=file.save"});
    ui({"command", "id=file.close"});
  }

  // The same edits through the page tools, on another copy of the original, saved in full.
  fs::path with_tools(const std::string& name, const json& steps) {
    fs::copy_file(path("original.pdf"), path(name), fs::copy_options::overwrite_existing);
    json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", name}}}}});
    for (json step : steps) {
      step["args"]["doc"] = 1;
      script.push_back(step);
    }
    script.push_back({{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", name}, {"full", true}}}});
    std::ofstream(path("script.json")) << script.dump();
    auto run = ui::testing::run_program(
        QUIRELET_CLI_PATH, {"run", "--script", path("script.json").string(), "--root", scratch_.path().string()},
        kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value() && run->exit_code == 0) << (run ? run->standard_output + run->standard_error : "");
    return path(name);
  }

  fs::path path(const std::string& name) const { return scratch_.path() / name; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

struct GridCase {
  std::string name;
  std::function<void(OrganizerWindow&)> gestures;
  json tool_steps;
  json selected_after;  // the selection the window shows after the gestures, 1-based
};

json step(const std::string& tool, json args) {
  return {{"tool", tool}, {"args", std::move(args)}};
}

TEST_F(OrganizerWindow, GridGesturesGiveTheDocumentThePageToolsGive) {
  const std::vector<GridCase> cases = {
      {"drag one page after another",
       [](OrganizerWindow& w) { w.drag(1, 3, true); },
       json::array({step("page_move", {{"pages", {1}}, {"to", 3}})}),
       {3}},
      {"ctrl-selected pages dragged together to the front",
       [](OrganizerWindow& w) {
         w.click(2);
         w.click(5, R"(["ctrl"])");
         w.drag(5, 1, false);
       },
       json::array({step("page_move", {{"pages", {2, 5}}, {"to", 1}})}),
       {1, 2}},
      {"ctrl selection rotated clockwise",
       [](OrganizerWindow& w) {
         w.click(2);
         w.click(5, R"(["ctrl"])");
         w.button("Rotate clockwise");
       },
       json::array({step("page_rotate", {{"pages", {2, 5}}, {"degrees", 90}})}),
       {2, 5}},
      {"shift range deleted with the Delete key",
       [](OrganizerWindow& w) {
         w.click(2);
         w.click(4, R"(["shift"])");
         w.key("Delete");
       },
       json::array({step("page_delete", {{"pages", {2, 3, 4}}})}), json::array()},
      {"ctrl selection deleted with the bin button",
       [](OrganizerWindow& w) {
         w.click(1);
         w.click(6, R"(["ctrl"])");
         w.button("Delete pages (Delete)");
       },
       json::array({step("page_delete", {{"pages", {1, 6}}})}), json::array()},
      {"a file inserted in the gap before page 2, not after the selected page",
       [](OrganizerWindow& w) {
         w.click(5);
         w.answer(w.path("original.pdf"));
         w.button("Insert a file before page 2");
         w.wait_for_pages(12);
       },
       json::array({step("page_insert_file", {{"path", "original.pdf"}, {"at", 2}, {"pages", {1, 2, 3, 4, 5, 6}}})}),
       {2, 3, 4, 5, 6, 7}},
      {"selection duplicated by the page command",
       [](OrganizerWindow& w) {
         w.click(3);
         w.click(4, R"(["shift"])");
         w.ui({"command", "id=page.duplicate"});
       },
       json::array({step("page_duplicate", {{"pages", {3, 4}}})}),
       {3, 4}},
      {"copied page pasted after the last page",
       [](OrganizerWindow& w) {
         w.click(1);
         w.key("C", R"(["ctrl"])");
         w.click(6);
         w.key("V", R"(["ctrl"])");
       },
       json::array({step("page_insert_file", {{"path", "original.pdf"}, {"at", 7}, {"pages", {1}}})}),
       {7}},
      {"scattered pages moved later as one block",
       [](OrganizerWindow& w) {
         w.click(2);
         w.click(4, R"(["ctrl"])");
         w.button("Move later");
       },
       json::array({step("page_move", {{"pages", {2, 4}}, {"to", 3}})}),
       {3, 4}},
      {"blank page after a landscape page takes its size",
       [](OrganizerWindow& w) {
         w.click(4);
         w.button("Insert a blank page after the selection");
       },
       json::array({step("page_insert_blank", {{"at", 5}, {"width", 300}, {"height", 200}})}),
       {5}},
      {"a page deleted by the page command leaves no selection behind",
       [](OrganizerWindow& w) {
         w.click(3);
         w.ui({"command", "id=page.delete"});
       },
       json::array({step("page_delete", {{"pages", {3}}})}), json::array()},
      {"a page moved earlier stays selected at its new place",
       [](OrganizerWindow& w) {
         w.click(5);
         w.button("Move earlier");
         w.button("Move earlier");
       },
       json::array({step("page_move", {{"pages", {5}}, {"to", 3}})}),
       {3}},
  };
  int n = 0;
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "grid" + std::to_string(++n) + ".pdf";
    open_in_organizer(name);
    c.gestures(*this);
    EXPECT_EQ(selected(), c.selected_after);
    save_and_close();
    const fs::path tools = with_tools("tools" + std::to_string(n) + ".pdf", c.tool_steps);
    const std::vector<std::string> window_pages = pages_of(path(name));
    EXPECT_EQ(window_pages, pages_of(tools));
    EXPECT_NE(window_pages, pages_of(path("original.pdf")));
    EXPECT_EQ(testing::run_program({"/usr/bin/qpdf", "--check", path(name).string()}).exit_code, 0);
  }
}

TEST_F(OrganizerWindow, SelectionBarFiltersAndClipboardAnswerAsTheUserSeesThem) {
  open_in_organizer("bar.pdf");
  auto has_label = [&](const std::string& text) { return !ui({"inspect", "query=" + text})["widgets"].empty(); };
  EXPECT_TRUE(has_label("Page 1 of 6"));

  // Shift after a Ctrl-click ranges from the Ctrl-clicked page, even one the click unselected.
  click(2);
  click(5, R"(["ctrl"])");
  EXPECT_EQ(selected(), json({2, 5}));
  EXPECT_TRUE(has_label("2 pages selected"));
  click(5, R"(["ctrl"])");
  click(3, R"(["shift"])");
  EXPECT_EQ(selected(), json({3, 4, 5}));
  // A right click on an unselected page makes it the only selected page.
  const std::string at = point(centre(1));
  ui({"click", "x=" + std::to_string(centre(1)[0]), "y=" + std::to_string(centre(1)[1]), "button=right"});
  EXPECT_EQ(selected(), json({1})) << at;
  key("Escape");
  key("Escape");
  EXPECT_EQ(selected(), json::array());

  const std::vector<std::pair<std::string, json>> filters = {
      {"Landscape pages", {4}},          {"Odd pages", {1, 3, 5}},
      {"Even pages", {2, 4, 6}},         {"Portrait pages", {1, 2, 3, 5, 6}},
      {"All pages", {1, 2, 3, 4, 5, 6}}, {"None", json::array()}};
  for (const auto& [entry, pages] : filters) {
    button("Select pages");
    button(entry);
    EXPECT_EQ(selected(), pages) << entry;
  }

  // Every page selected: deleting is offered nowhere and cutting is refused; copying is not.
  button("Select pages");
  button("All pages");
  EXPECT_FALSE(ui({"inspect", "query=Delete pages"})["widgets"][0]["enabled"].get<bool>());
  ui({"command", "id=page.cut"});
  EXPECT_EQ(state()["notice"], "A document needs at least one page: copy instead");
  EXPECT_EQ(state()["documents"][0]["pages"], 6);
  ui({"command", "id=page.copy"});
  EXPECT_EQ(state()["notice"], "Copied 6 pages");

  // Thumbnail sizes: bounds of the option, the buttons that stop at them, and the reset.
  const json refused = ui({"set", "key=grid-zoom", "value=49.9"}, false);
  EXPECT_EQ(state()["active"]["grid_zoom"], 1.0) << refused.dump();
  ui({"set", "key=grid-zoom", "value=300"});
  EXPECT_TRUE(has_label("300%"));
  EXPECT_FALSE(ui({"inspect", "query=Larger pages"})["widgets"][0]["enabled"].get<bool>());
  button("300%");
  EXPECT_EQ(state()["active"]["grid_zoom"], 1.0);
  button("Smaller pages");
  EXPECT_TRUE(has_label("80%"));

  ui({"screenshot", "--out", "/tmp/organizer_grid.png"});
  // Closing keeps the selection for the page view; reopening shows the same selection.
  button("Close");
  EXPECT_EQ(state()["active"]["organize"], false);
  EXPECT_EQ(selected(), json({1, 2, 3, 4, 5, 6}));
  ui({"command", "id=page.organize"});
  EXPECT_EQ(state()["active"]["organize"], true);
}

// A dialog or a menu in front of the grid takes the keys: Delete, Backspace and Ctrl+X pressed
// over the Extract dialog leave the pages behind it, and the Escape that closes the dialog or the
// Select pages menu keeps the selection. With nothing in front, Delete deletes again.
TEST_F(OrganizerWindow, KeysPressedOverADialogOrMenuLeaveThePagesBehindIt) {
  open_in_organizer("behind.pdf");
  click(2);
  click(3, R"(["ctrl"])");
  ASSERT_EQ(selected(), json({2, 3}));
  button("Extract pages to a new document");
  ASSERT_EQ(state()["dialog"], "Extract");
  const std::pair<const char*, const char*> keys[] = {{"Delete", "[]"}, {"Backspace", "[]"}, {"X", R"(["ctrl"])"}};
  for (const auto& [name, modifiers] : keys) {
    SCOPED_TRACE(std::string(name) + " " + modifiers);
    key(name, modifiers);
    EXPECT_EQ(state()["documents"][0]["pages"], 6);
    EXPECT_EQ(selected(), json({2, 3}));
  }
  key("Escape");
  EXPECT_TRUE(state()["dialog"].is_null());
  EXPECT_EQ(selected(), json({2, 3}));
  button("Select pages");
  ASSERT_FALSE(ui({"inspect", "query=Odd pages"})["widgets"].empty());
  key("Escape");
  EXPECT_TRUE(ui({"inspect", "query=Odd pages"})["widgets"].empty());
  EXPECT_EQ(selected(), json({2, 3}));
  key("Delete");
  wait_for_pages(4);
}

// While the grid covers the page view, Ctrl with plus, minus and 0 size its page images by a
// quarter at a time and back to the default; the page view's zoom and fit stay as they were.
TEST_F(OrganizerWindow, TheZoomKeysSizeThePageImagesOfTheGrid) {
  open_in_organizer("keys.pdf");
  const json before = state()["active"];
  struct Case {
    const char* key;
    double grid_zoom;
    const char* modifiers = R"(["command"])";
  };
  const Case cases[] = {{"Equals", 1.25},
                        {"Equals", 1.5625},
                        {"Minus", 1.25},
                        {"Num0", 1.0},
                        {"Minus", 0.8},
                        // Shift turns the view with Plus and leaves the size; Shift+0 still resets it.
                        {"Equals", 0.8, R"(["command","shift"])"},
                        {"Num0", 1.0, R"(["command","shift"])"},
                        {"Minus", 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.modifiers);
    ui({"key", std::string("key=") + c.key, std::string("modifiers=") + c.modifiers});
    const json active = state()["active"];
    EXPECT_NEAR(active["grid_zoom"].get<double>(), c.grid_zoom, 1e-4);
    EXPECT_EQ(active["zoom_percent"], before["zoom_percent"]);
    EXPECT_EQ(active["fit"], before["fit"]);
  }
  // The grid's size label says it too.
  EXPECT_FALSE(ui({"inspect", "query=80%"})["widgets"].empty());
}

TEST_F(OrganizerWindow, PastingWithAnEmptyClipboardAndCutPagesComeBackByUndoAndPaste) {
  open_in_organizer("cut.pdf");
  ui({"command", "id=page.paste"});
  EXPECT_EQ(state()["notice"], "Copy or cut pages first");
  click(1);
  click(2, R"(["shift"])");
  key("X", R"(["ctrl"])");
  EXPECT_EQ(state()["notice"], "Cut 2 pages");
  EXPECT_EQ(state()["documents"][0]["pages"], 4);
  ui({"command", "id=edit.undo"});
  EXPECT_EQ(state()["documents"][0]["pages"], 6);
  click(6);
  key("V", R"(["ctrl"])");
  EXPECT_EQ(selected(), json({7, 8}));
  save_and_close();
  const fs::path tools =
      with_tools("cut_tools.pdf",
                 json::array({step("page_insert_file", {{"path", "original.pdf"}, {"at", 7}, {"pages", {1, 2}}})}));
  EXPECT_EQ(pages_of(path("cut.pdf")), pages_of(tools));
}

// Of two files chosen to insert, one that is no PDF, picture or text file is refused with the
// reason the engine gives, and the other goes in where the first would have.
TEST_F(OrganizerWindow, AFileThatCannotBeConvertedIsRefusedAndTheNextGoesIn) {
  open_in_organizer("insert.pdf");
  std::ofstream(path("data.bin"), std::ios::binary) << "\x01\x02 binary data, not a document \x7f";
  std::ofstream(path("answers.txt"), std::ios::app)
      << path("data.bin").string() << "\t" << path("original.pdf").string() << "\n";
  button("Insert a file before page 2");
  wait_for_pages(12);
  EXPECT_EQ(state()["notice"],
            "couldn't use data.bin: this file type can't be converted; use a PDF, an image or a .txt file");
  EXPECT_EQ(selected(), json({2, 3, 4, 5, 6, 7}));
}

// A selected page sits on the selection fill of the theme; the others on the bare canvas.
TEST_F(OrganizerWindow, SelectedPagesSitOnTheSelectionFillOfTheTheme) {
  open_in_organizer("fill.pdf");
  click(2);
  const std::pair<const char*, std::array<int, 3>> themes[] = {{"light", {0xE3, 0xEC, 0xFD}},
                                                               {"dark", {0x24, 0x36, 0x57}}};
  for (const auto& [theme, expected] : themes) {
    SCOPED_TRACE(theme);
    ui({"set", "key=theme", std::string("value=") + theme});
    const auto second = rect(2);
    const auto third = rect(3);
    const ui::testing::Picture shot = screenshot(std::string(theme) + ".png");
    const auto fill = shot.at(static_cast<int>(second[0] + 12), static_cast<int>(second[1] + 40));
    EXPECT_EQ((std::array<int, 3>{fill[0], fill[1], fill[2]}), expected);
    const auto bare = shot.at(static_cast<int>(third[0] + 12), static_cast<int>(third[1] + 40));
    EXPECT_NE((std::array<int, 3>{bare[0], bare[1], bare[2]}), expected);
  }
}

// Where the ink of a text lies in a region of a screenshot, against the region's top-left pixel,
// and how much of it there is.
struct Ink {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  long amount = 0;
};
Ink ink_in(const ui::testing::Picture& shot, int x0, int y0, int x1, int y1) {
  const auto ground = shot.at(x0, y0);
  Ink ink{x1, y1, x0 - 1, y0 - 1, 0};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto p = shot.at(x, y);
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(ground[c])));
      if (d <= 40) continue;
      ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x), std::max(ink.y1, y), ink.amount + d};
    }
  }
  return ink;
}

// The page labels under the thumbnails are in the medium face at 12 points, the face and size of
// the size percentage in the bar: the "1" under page 1 is inked like the "1" of "100%".
TEST_F(OrganizerWindow, PageLabelsAreInTheMediumFaceAtTwelvePoints) {
  open_in_organizer("labels.pdf");
  click(3);  // page 1 then lies on the plain ground, as the percentage does
  json percent;
  const json buttons = ui({"inspect", "query=100%", "role=Button"});
  for (const json& w : buttons["widgets"]) {
    if (w.value("label", "") == "100%") percent = w["rect"];
  }
  ASSERT_TRUE(percent.is_array()) << "no size percentage in the bar";
  const auto cell = rect(1);
  const ui::testing::Picture shot = screenshot("labels.png");
  // Under the paper: the thumbnail box is the cell less 56 points, the paper 16 below the top.
  const Ink label = ink_in(shot, int(cell[0]) + 8, int(cell[1] + 16 + (cell[3] - cell[1] - 56)) + 3, int(cell[2]) - 8,
                           int(cell[3]) - 8);
  const Ink digits = ink_in(shot, int(percent[0].get<double>()) + 2, int(percent[1].get<double>()) + 2,
                            int(percent[2].get<double>()) - 2, int(percent[3].get<double>()) - 2);
  ASSERT_GT(label.amount, 0) << "no label under page 1";
  ASSERT_GT(digits.amount, 0) << "no ink in the percentage";
  // The first glyph of "100%": the columns of ink up to the first column without any.
  int end = digits.x0;
  while (end <= digits.x1 && ink_in(shot, end, digits.y0 - 1, end + 1, digits.y1 + 1).amount > 0) ++end;
  const Ink one = ink_in(shot, digits.x0 - 1, digits.y0 - 1, end, digits.y1 + 1);
  EXPECT_EQ(label.y1 - label.y0, one.y1 - one.y0) << "the labels are not 12 points high";
  EXPECT_NEAR(label.x1 - label.x0, one.x1 - one.x0, 1);
  EXPECT_NEAR(static_cast<double>(label.amount) / static_cast<double>(one.amount), 1.0, 0.15)
      << "the labels are not in the medium face";
}

// The middle button moves the grid with the pointer, whatever lies under the press: no page is
// selected, the insert buttons go away while it is held and the pointer shows a closed hand.
TEST_F(OrganizerWindow, TheMiddleButtonPansTheGrid) {
  open_in_organizer("pan.pdf");
  // The pointer away from the grid, so that the sizes keep the first row in place.
  ui({"move", "x=10", "y=10"});
  for (int i = 0; i < 5; ++i) button("Larger pages");
  ASSERT_EQ(state()["active"]["grid_zoom"], 3.0);
  const double top = rect(1)[1];
  const auto from = centre(1);
  ui({"drag", "from=" + point(from), "to=" + point({from[0] + 30, from[1] - 150}), "steps=6", "button=middle",
      "release=false"});
  EXPECT_EQ(state()["active"]["cursor"], "grabbing");
  EXPECT_EQ(insert_buttons(), 0u);
  ui({"click", "x=" + std::to_string(from[0] + 30), "y=" + std::to_string(from[1] - 150), "button=middle"});
  EXPECT_NEAR(rect(1)[1], top - 150, 1);
  EXPECT_EQ(selected(), json::array());
  EXPECT_EQ(state()["active"]["page"], 1);
  EXPECT_GT(insert_buttons(), 0u);
  // Switching to another program during a pan ends it: the grid no longer follows the pointer.
  ui({"drag", "from=" + point(centre(1)), "to=" + point({centre(1)[0], centre(1)[1] - 50}), "steps=2", "button=middle",
      "release=false"});
  const double held = rect(1)[1];
  EXPECT_NEAR(held, top - 200, 1);
  ASSERT_TRUE(server_->focus_away().has_value());
  for (int i = 0; i < 40 && state()["active"]["cursor"] == "grabbing"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(state()["active"]["cursor"], "grabbing");
  ui({"move", "x=" + std::to_string(centre(1)[0]), "y=" + std::to_string(centre(1)[1] - 120)});
  EXPECT_NEAR(rect(1)[1], held, 1);
  ASSERT_TRUE(server_->focus_back().has_value());
  ui({"click", "x=" + std::to_string(centre(1)[0]), "y=" + std::to_string(centre(1)[1]), "button=middle"});
  EXPECT_NEAR(rect(1)[1], held, 1);
  // Dragging down past the start stops at the top of the grid.
  ui({"drag", "from=" + point(centre(1)), "to=" + point({centre(1)[0], centre(1)[1] + 600}), "steps=6",
      "button=middle"});
  EXPECT_NEAR(rect(1)[1], top, 1);
  EXPECT_NE(state()["active"]["cursor"], "grabbing");
}

// Ctrl with the wheel sizes the thumbnails by a tenth a notch, within 50% and 300%, and the page
// under the pointer keeps its top where it was, so it stays under the pointer; the wheel alone
// scrolls and leaves the size alone.
TEST_F(OrganizerWindow, CtrlAndTheWheelZoomTheThumbnailsAroundThePageUnderThePointer) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < 30; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count 30 >>");
  for (int i = 0; i < 30; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  std::ofstream(path("thirty.pdf"), std::ios::binary) << pdf.build("/Root 1 0 R");
  open_organized(path("thirty.pdf"), 2);
  // A page of the second row.
  const double first_top = rect(1)[1];
  int page = 1;
  while (cells().contains(std::to_string(page + 1)) && rect(page)[1] == first_top) ++page;
  ASSERT_GT(rect(page)[1], first_top);
  struct Case {
    double notches;
    double grid_zoom;
    bool kept;  // the grid is long enough to keep the page's place
  };
  // Notches turned up (towards the start) make the thumbnails larger.
  const Case cases[] = {{1, 1.1, true}, {30, 3.0, true}, {-2, 3.0 / 1.21, true}, {-30, 0.5, false}};
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto grid_zoom = [&] { return state()["active"]["grid_zoom"].get<double>(); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notches);
    const auto before = rect(page);
    const std::array<double, 2> at = {before[0] + 30, before[1] + 40};
    ASSERT_TRUE(person->wheel_holding(at[0], at[1], -static_cast<int>(c.notches), "Control_L").has_value());
    // Each answer comes from a frame of its own, and the notches reached the window before the first.
    for (int i = 0; i < 3; ++i) (void)state();
    EXPECT_NEAR(grid_zoom(), c.grid_zoom, 1e-3);
    if (!c.kept) continue;
    for (int i = 0; i < 20 && std::abs(rect(page)[1] - before[1]) > 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto now = rect(page);
    EXPECT_NEAR(now[1], before[1], 1);
    EXPECT_TRUE(at[1] >= now[1] && at[1] <= now[3]) << now[1] << " " << now[3];
  }
  ui({"set", "key=grid-zoom", "value=100"});
  const double top = rect(1)[1];
  const auto at = centre(1);
  ASSERT_TRUE(person->wheel(at[0], at[1], 2).has_value());
  for (int i = 0; i < 100 && rect(1)[1] >= top - 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LT(rect(1)[1], top - 20) << "the wheel alone scrolls";
  EXPECT_EQ(state()["active"]["grid_zoom"], 1.0);
}

// Files dragged in from a file manager show, before they are let go, a frame around the grid,
// the line where they would go in and a plus beside the pointer; dropped there they go in there.
TEST_F(OrganizerWindow, FilesDraggedOverTheGridShowWhereTheyWouldGoIn) {
  open_in_organizer("files.pdf");
  testing::PdfBuilder extra;
  extra.add("<< /Type /Catalog /Pages 2 0 R >>");
  extra.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  extra.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  extra.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 111 222] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
  extra.add_stream("", "BT /F1 20 Tf 10 100 Td (Dropped) Tj ET\n");
  std::ofstream(path("extra.pdf"), std::ios::binary) << extra.build("/Root 1 0 R");
  const auto accent = [](std::array<std::uint8_t, 4> p) {
    return std::abs(p[0] - 0x1B) < 40 && std::abs(p[1] - 0x63) < 40 && std::abs(p[2] - 0xE0) < 40;
  };
  // The line 3 points inside the left edge of page 3, away from its insert button.
  const auto third = rect(3);
  const int line_x = static_cast<int>(std::lround(third[0] + 3));
  const int line_y = static_cast<int>(third[3] - 16);
  const int px = static_cast<int>(third[0] + 20);
  const int py = static_cast<int>(third[1] + 20);
  EXPECT_FALSE(accent(screenshot("before.png").at(line_x, line_y)));

  auto drag = FileDrag::enter(server_->display(), {path("extra.pdf").string()}, px, py);
  ASSERT_TRUE(drag.has_value()) << drag.error();
  EXPECT_EQ(state()["active"]["file_drop_at"], 3);
  ui::testing::Picture shot = screenshot("over.png");
  EXPECT_TRUE(accent(shot.at(line_x, line_y)));
  EXPECT_TRUE(accent(shot.at(px + 22, py + 16))) << "the badge beside the pointer";

  // Right of the last page's centre: after the last page, at its right edge.
  const auto last = rect(6);
  ASSERT_TRUE(drag->move(static_cast<int>(last[2] - 20), static_cast<int>(last[1] + 20)).has_value());
  EXPECT_EQ(state()["active"]["file_drop_at"], 7);
  shot = screenshot("end.png");
  EXPECT_TRUE(accent(shot.at(static_cast<int>(std::lround(last[2] - 3)), static_cast<int>(last[3] - 16))));
  EXPECT_FALSE(accent(shot.at(line_x, line_y)));

  // Taken away again: no marker is left behind.
  drag->leave();
  bool gone = false;
  for (int i = 0; i < 40 && !gone; ++i) {
    gone =
        !accent(screenshot("left.png").at(static_cast<int>(std::lround(last[2] - 3)), static_cast<int>(last[3] - 16)));
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(state()["documents"][0]["pages"], 6);

  auto again = FileDrag::enter(server_->display(), {path("extra.pdf").string()}, px, py);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(state()["active"]["file_drop_at"], 3);
  ASSERT_TRUE(again->drop().has_value());
  for (int i = 0; i < 100 && state()["documents"][0]["pages"] != 7; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Dropped over the bar above the grid, where no gap is under the pointer: once the organizer
  // has named no place for a second, the files go in at the end, not beside the selected page.
  auto above = FileDrag::enter(server_->display(), {path("extra.pdf").string()}, px, 20);
  ASSERT_TRUE(above.has_value()) << above.error();
  EXPECT_TRUE(state()["active"]["file_drop_at"].is_null());
  ASSERT_TRUE(above->drop().has_value());
  for (int i = 0; i < 100 && state()["documents"][0]["pages"] != 8; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  save_and_close();
  const std::vector<std::string> pages = pages_of(path("files.pdf"));
  ASSERT_EQ(pages.size(), 8u);
  EXPECT_TRUE(pages[2].starts_with("Dropped")) << pages[2];
  EXPECT_TRUE(pages[3].starts_with("Sheet3")) << pages[3];
  EXPECT_TRUE(pages[7].starts_with("Dropped")) << pages[7];
}

// After an edit the cells keep the pictures they had until the new ones are drawn: a screenshot
// taken at once after a rotation and after a move shows every page's bar, none a blank cell.
TEST_F(OrganizerWindow, CellsKeepTheirPicturesUntilTheNewOnesAreDrawn) {
  open_in_organizer("kept.pdf");
  // The pages' bars are pure blue; the selection fill and the chrome's accents are lighter.
  const auto blue_pixels = [](const ui::testing::Picture& shot, const std::array<double, 4>& r) {
    int count = 0;
    for (int y = static_cast<int>(r[1]); y < static_cast<int>(r[3]); ++y) {
      for (int x = static_cast<int>(r[0]); x < static_cast<int>(r[2]); ++x) {
        const auto p = shot.at(x, y);
        count += p[2] > 180 && p[0] < 90 && p[1] < 90 ? 1 : 0;
      }
    }
    return count;
  };
  const auto blank_cells = [&](const std::string& name) {
    std::array<std::array<double, 4>, 6> rects;
    for (int page = 1; page <= 6; ++page) rects[page - 1] = rect(page);
    const ui::testing::Picture shot = screenshot(name);
    std::string blank;
    for (int page = 1; page <= 6; ++page) {
      if (blue_pixels(shot, rects[page - 1]) < 20) blank += " " + std::to_string(page);
    }
    return blank;
  };
  std::string blank = blank_cells("first.png");
  for (int i = 0; i < 100 && !blank.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    blank = blank_cells("first.png");
  }
  ASSERT_EQ(blank, "") << "the cells were never all drawn";
  click(2);
  button("Rotate clockwise");
  EXPECT_EQ(blank_cells("rotated.png"), "") << "blank right after the rotation";
  drag(2, 5, true);
  EXPECT_EQ(blank_cells("moved.png"), "") << "blank right after the move";
}

// Scrolled far down a long document with the wheel, the grid shows a picture in every cell on
// screen within a few frames, and the pictures are the tab's thumbnails and previews.
TEST_F(OrganizerWindow, CellsScrolledIntoViewWithTheWheelGetTheirPictures) {
  constexpr int kPages = 150;
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < kPages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  for (int i = 0; i < kPages; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "0 0 1 rg 20 20 160 260 re f\n");
  }
  std::ofstream(path("long.pdf"), std::ios::binary) << pdf.build("/Root 1 0 R");
  open_organized(path("long.pdf"), 2);
  ASSERT_GE(cells().size(), 2u);
  // Unscrolled, the first row lies 20 points below the top of the grid's view.
  const double view_top = rect(1)[1] - 20;
  const auto at = centre(1);
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->wheel(at[0], at[1], 60).has_value());
  bool scrolled = false;
  for (int i = 0; i < 100 && !scrolled; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scrolled = !cells().contains("1");
  }
  ASSERT_TRUE(scrolled) << "the wheel did not scroll the grid";
  // The cells wholly inside the view, and how many of them show no blue page.
  const auto blank_cells = [&](std::size_t& shown) {
    const std::map<std::string, json> laid_out = cells();
    const ui::testing::Picture shot = screenshot("scrolled.png");
    std::string blank;
    shown = 0;
    for (const auto& [label, cell] : laid_out) {
      const json r = cell["rect"];
      const int x0 = r[0].get<int>();
      const int y0 = r[1].get<int>();
      const int x1 = r[2].get<int>();
      const int y1 = r[3].get<int>();
      if (y0 < view_top || y1 > static_cast<int>(shot.height) - 40 || x1 > static_cast<int>(shot.width)) continue;
      ++shown;
      int blue = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const auto p = shot.at(x, y);
          blue += p[2] > 180 && p[0] < 90 && p[1] < 90 ? 1 : 0;
        }
      }
      if (blue < 20) blank += " " + label;
    }
    return blank;
  };
  std::size_t shown = 0;
  std::string blank = blank_cells(shown);
  for (int i = 0; i < 100 && !blank.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    blank = blank_cells(shown);
  }
  EXPECT_GE(shown, 2u);
  EXPECT_EQ(blank, "") << "cells on screen without a picture";
  const json held = state()["caches"]["view"];
  EXPECT_GE(held["thumbnails"].get<std::size_t>() + held["previews"].get<std::size_t>(), shown) << held.dump();
  EXPECT_EQ(state()["caches"]["organizer"], json::parse(R"({"documents":1})"));
}

}  // namespace
}  // namespace quirelet::gui
