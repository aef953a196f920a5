// The combine screen in the real window, driven through the control channel: files and a folder
// are added, an encrypted file is unlocked with its password, the table is sorted by its column
// headers in natural order, list edits are undone and redone, and combining gives the document
// doc_combine gives for the same list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// `count` pages of `width` x 300 points, each with its own text.
std::string pages_pdf(const std::string& title, int count, int width) {
  testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < count; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) +
            " 300] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 24 Tf 20 150 Td (" + title + " " + std::to_string(i + 1) + ") Tj ET 1 0 0 rg 10 10 " +
                           std::to_string(30 * (i + 1)) + " 20 re f\n");
  }
  return pdf.build("/Root 1 0 R");
}

class CombineWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    std::ofstream(path("file10.pdf"), std::ios::binary) << pages_pdf("Ten", 3, 200);
    std::ofstream(path("file9.pdf"), std::ios::binary) << pages_pdf("Nine", 1, 260);
    std::ofstream(path("plain.pdf"), std::ios::binary) << pages_pdf("Locked", 2, 220);
    const auto encrypted = testing::run_program({"/usr/bin/qpdf", path("plain.pdf").string(), "--encrypt", "pw",
                                                 "owner", "256", "--", path("locked.pdf").string()});
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.output;
    fs::create_directories(path("folder/sub"));
    std::ofstream(path("folder/b2.pdf"), std::ios::binary) << pages_pdf("Bee", 1, 200);
    std::ofstream(path("folder/sub/a.pdf"), std::ios::binary) << pages_pdf("Ay", 1, 200);
    std::ofstream(path("folder/notes.txt")) << "not a PDF";
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["QUIRELET_TEST_HOOKS"] = "1";
    env["XDG_DATA_HOME"] = path("xdg").string();
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", path("control.json").string()},
                                                      env, path("window.err"));
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(path("control.json")));
  }

  json ui(std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", path("control.json").string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value() && run->exit_code == 0) << (run ? run->standard_error : "");
    return run ? json::parse(run->standard_output, nullptr, false) : json();
  }
  json state() { return ui({"state"}); }
  json combine() { return state()["combine"]; }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    const json list = combine();
    for (const json& row : list["rows"]) out.push_back(row["name"]);
    return out;
  }
  void add(const std::string& name) { ui({"set", "key=combine-add", "value=" + path(name).string()}); }
  void click(const std::string& label) { ui({"click", "label=" + label}); }
  void type_into(const std::string& field, const std::string& text) {
    click(field);
    ui({"type", "text=" + text});
  }

  // The organizer's picture of the active document once every thumbnail is drawn, cut to its cells.
  std::vector<std::uint8_t> grid_picture(const std::string& shot) {
    ui({"set", "key=organize", "value=on"});
    for (int i = 0; i < 200 && state()["active"].value("grid_images_pending", true); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ui({"screenshot", "--out", path(shot).string()});
    auto picture = ui::testing::read_png(path(shot));
    EXPECT_TRUE(picture.has_value());
    if (!picture) return {};
    const json cells = ui({"inspect", "role=ListBoxOption"})["widgets"];
    std::vector<std::uint8_t> out;
    for (const json& cell : cells) {
      const json& r = cell["rect"];
      for (int y = r[1].get<int>(); y < r[3].get<int>() && y < picture->height; ++y) {
        for (int x = r[0].get<int>(); x < r[2].get<int>() && x < picture->width; ++x) {
          const auto px = picture->at(x, y);
          out.insert(out.end(), px.begin(), px.end());
        }
      }
    }
    return out;
  }

  // A pointer click at the middle of the last widget labelled `label` on screen.
  void press(const std::string& label) {
    json found = nullptr;
    const json shown = ui({"inspect", "query=" + label, "limit=5000"});
    for (const json& w : shown["widgets"])
      if (w.value("label", "") == label && w.contains("rect")) found = w;
    ASSERT_FALSE(found.is_null()) << "no widget " << label;
    const json& r = found["rect"];
    ui({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  }
  // Whether the entry `label` of the main menu's `group` can be chosen, as the opened menu shows it.
  bool menu_entry_enabled(const std::string& group, const std::string& label) {
    press("Menu");
    press(group);
    std::optional<bool> enabled;
    const json shown = ui({"inspect", "query=" + label, "role=Button"});
    for (const json& w : shown["widgets"])
      if (w.value("label", "") == label) enabled = w["enabled"].get<bool>();
    ui({"key", "key=Escape"});
    EXPECT_TRUE(enabled.has_value()) << group << " has no entry " << label;
    return enabled.value_or(false);
  }

  fs::path path(const std::string& name) const { return scratch_.path() / name; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

TEST_F(CombineWindow, FilesSortUnlockUndoAndCombineLikeDocCombine) {
  ui({"command", "id=page.combine"});
  EXPECT_EQ(combine()["shown"], true);
  // No tab is active: the report says home, and the combine screen says it is shown.
  EXPECT_EQ(state()["home"], true);
  EXPECT_EQ(combine()["blocker"], "Add at least two files");
  add("file10.pdf");
  add("file9.pdf");
  add("locked.pdf");
  EXPECT_EQ(names(), (std::vector<std::string>{"file10.pdf", "file9.pdf", "locked.pdf"}));
  EXPECT_EQ(combine()["rows"][2]["problem"], "Password-protected");
  EXPECT_EQ(combine()["blocker"], "locked.pdf can't be combined: Password-protected");

  // Header clicks: ascending in natural order, then the other way round, each an undo step.
  click("File name");
  EXPECT_EQ(names(), (std::vector<std::string>{"file9.pdf", "file10.pdf", "locked.pdf"}));
  // The sorted header names its direction.
  click("File name, sorted ascending");
  EXPECT_EQ(names(), (std::vector<std::string>{"locked.pdf", "file10.pdf", "file9.pdf"}));
  EXPECT_FALSE(ui({"inspect", "query=File name, sorted descending"})["widgets"].empty());
  EXPECT_EQ(combine()["sort"], json({{"column", "File name"}, {"ascending", false}}));
  click("Size");
  const std::vector<std::string> by_size = names();
  EXPECT_EQ(combine()["sort"]["column"], "Size");
  ui({"command", "id=edit.undo"});
  EXPECT_EQ(names(), (std::vector<std::string>{"locked.pdf", "file10.pdf", "file9.pdf"}));
  ui({"command", "id=edit.redo"});
  EXPECT_EQ(names(), by_size);

  // A wrong password keeps the popup open with its error; the right one unlocks the row.
  click("locked.pdf");
  {
    // The row's own link; the toolbar's button of the same name stands above the table.
    const json unlocks = ui({"inspect", "query=Unlock\u2026"})["widgets"];
    ASSERT_EQ(unlocks.size(), 2u) << unlocks.dump();
    const bool first_lower = unlocks[0]["rect"][1].get<double>() > unlocks[1]["rect"][1].get<double>();
    ui({"click", "id=" + unlocks[first_lower ? 0 : 1]["id"].get<std::string>()});
  }
  EXPECT_EQ(combine()["unlock_open"], true);
  type_into("Password", "nope");
  click("Unlock");
  EXPECT_EQ(combine()["unlock_open"], true);
  EXPECT_FALSE(ui({"inspect", "query=Wrong password"})["widgets"].empty());
  // The wrong password stays in the field; it is taken back before the right one is typed.
  for (int i = 0; i < 4; ++i) ui({"key", "key=Backspace"});
  EXPECT_TRUE(ui({"inspect", "query=Wrong password"})["widgets"].empty());
  ui({"type", "text=pw"});
  click("Unlock");
  EXPECT_EQ(combine()["unlock_open"], false);
  json locked;
  const json rows = combine()["rows"];
  for (const json& row : rows) {
    if (row["name"] == "locked.pdf") locked = row;
  }
  EXPECT_EQ(locked["problem"], nullptr);
  EXPECT_EQ(locked["pages"], 2);
  EXPECT_EQ(locked["warnings"], json({"Unlocked: the combined file won't be password-protected"}));

  // Pages sorted ascending, then the first file takes only two of its pages, backwards.
  click("Pages");
  EXPECT_EQ(names(), (std::vector<std::string>{"file9.pdf", "locked.pdf", "file10.pdf"}));
  type_into("Pages of file10.pdf", "3,1");
  EXPECT_EQ(combine()["blocker"], nullptr);
  EXPECT_FALSE(ui({"inspect", "query=3 files \u00b7 5 pages"})["widgets"].empty());
  ui({"screenshot", "--out", "/tmp/combine_screen.png"});
  click("Combine");
  EXPECT_EQ(state()["notice"], "Combined 3 files");
  EXPECT_EQ(combine()["open"], false);
  ASSERT_EQ(state()["documents"].size(), 1u);
  EXPECT_EQ(state()["documents"][0]["name"], "Combined.pdf");
  EXPECT_EQ(state()["documents"][0]["pages"], 5);
  const std::vector<std::uint8_t> window_grid = grid_picture("window_grid.png");

  const json script = json::array({{{"tool", "doc_combine"},
                                    {"args",
                                     {{"paths", {"file9.pdf", "locked.pdf", "file10.pdf"}},
                                      {"passwords", {nullptr, "pw", nullptr}},
                                      {"pages", {nullptr, nullptr, "3,1"}},
                                      {"out", "tools.pdf"}}}}});
  std::ofstream(path("script.json")) << script.dump();
  auto run = ui::testing::run_program(
      QUIRELET_CLI_PATH, {"run", "--script", path("script.json").string(), "--root", scratch_.path().string()},
      kChildSanitizers, {}, std::chrono::seconds(60));
  ASSERT_TRUE(run.has_value() && run->exit_code == 0) << (run ? run->standard_output + run->standard_error : "");
  EXPECT_EQ(testing::run_program({"/usr/bin/qpdf", "--check", path("tools.pdf").string()}).exit_code, 0);
  ui({"open", "path=" + path("tools.pdf").string()});
  EXPECT_EQ(state()["documents"][1]["pages"], 5);
  // The saved file's page mode opens its bookmarks beside the pages; the new document opened
  // with none. The grids are compared side by side without the panel.
  json side_close = nullptr;
  for (int i = 0; i < 40 && side_close.is_null(); ++i) {
    const json shown = ui({"inspect", "query=Close"});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == "Close" && w["rect"][0].get<double>() > 720) side_close = w;
    }
    if (side_close.is_null()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(side_close.is_null()) << "the bookmarks never showed";
  ui({"click", "id=" + side_close["id"].get<std::string>()});
  const std::vector<std::uint8_t> tools_grid = grid_picture("tools_grid.png");
  // The thumbnails were drawn: the pages' red bars are in the picture.
  bool red = false;
  for (std::size_t i = 0; i + 3 < window_grid.size(); i += 4) {
    red = red || (window_grid[i] > 200 && window_grid[i + 1] < 80 && window_grid[i + 2] < 80);
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(window_grid == tools_grid) << "the combined pages differ from doc_combine's";
}

TEST_F(CombineWindow, AFolderAddsItsPdfsInNaturalPathOrderAndRowsMoveAndGo) {
  // An open document with unsaved changes comes in as it stands, with its note.
  ui({"open", "path=" + path("file10.pdf").string()});
  ui({"command", "id=page.delete"});
  ui({"command", "id=page.combine"});
  click("Add open documents");
  // With one document open there is no entry for all of them.
  EXPECT_TRUE(ui({"inspect", "query=All open documents"})["widgets"].empty());
  click("file10.pdf");
  ASSERT_EQ(names(), std::vector<std::string>{"file10.pdf"});
  EXPECT_EQ(combine()["rows"][0]["pages"], 2);
  EXPECT_EQ(combine()["rows"][0]["warnings"], json({"Includes unsaved changes"}));
  EXPECT_TRUE(combine()["rows"][0]["modified"].is_null());
  ui({"command", "id=edit.undo"});
  EXPECT_TRUE(names().empty());
  ui({"set", "key=combine-add", "value=" + path("folder").string()});
  EXPECT_EQ(names(), (std::vector<std::string>{"b2.pdf", "a.pdf"}));
  add("file10.pdf");
  click("a.pdf");
  click("Move up");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.pdf", "b2.pdf", "file10.pdf"}));
  // At the top there is nowhere to go: Move up can't be clicked, Move down can.
  const json up = ui({"inspect", "query=Move up"})["widgets"];
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0]["enabled"], false);
  EXPECT_EQ(ui({"inspect", "query=Move down"})["widgets"][0]["enabled"], true);
  click("Remove a.pdf");
  EXPECT_EQ(names(), (std::vector<std::string>{"b2.pdf", "file10.pdf"}));
  EXPECT_EQ(combine()["rows"][0]["selected"], true);
  // The keys: Shift+Down extends the selection from the cursor, Ctrl+A takes every row.
  ui({"key", "key=ArrowDown", "modifiers=[\"shift\"]"});
  EXPECT_EQ(combine()["rows"][1]["selected"], true);
  EXPECT_EQ(combine()["rows"][0]["selected"], true);
  ui({"key", "key=ArrowUp"});
  EXPECT_EQ(combine()["rows"][1]["selected"], false);
  ui({"command", "id=edit.undo"});
  ui({"command", "id=edit.undo"});
  EXPECT_EQ(names(), (std::vector<std::string>{"b2.pdf", "a.pdf", "file10.pdf"}));
  ui({"command", "id=edit.undo"});
  ui({"command", "id=edit.undo"});
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(combine()["shown"], true);
}

// The list's keys, each pressed from where the row before left the list: Alt with an arrow moves
// the selected rows, Shift with an arrow takes the next row in too, Ctrl+A takes every row.
TEST_F(CombineWindow, TheListsKeysMoveAndSelectRows) {
  ui({"command", "id=page.combine"});
  ui({"set", "key=combine-add", "value=" + path("folder").string()});
  add("file10.pdf");
  click("a.pdf");
  const auto selected = [&] {
    std::vector<bool> out;
    const json list = combine();
    for (const json& row : list["rows"]) out.push_back(row["selected"].get<bool>());
    return out;
  };
  struct Case {
    const char* key;
    const char* modifiers;
    std::vector<std::string> names;
    std::vector<bool> selected;
  };
  const Case cases[] = {
      {"ArrowUp", R"(["alt"])", {"a.pdf", "b2.pdf", "file10.pdf"}, {true, false, false}},
      {"ArrowDown", R"(["alt"])", {"b2.pdf", "a.pdf", "file10.pdf"}, {false, true, false}},
      {"ArrowDown", R"(["alt"])", {"b2.pdf", "file10.pdf", "a.pdf"}, {false, false, true}},
      {"ArrowUp", R"(["shift"])", {"b2.pdf", "file10.pdf", "a.pdf"}, {false, true, true}},
      {"A", R"(["ctrl"])", {"b2.pdf", "file10.pdf", "a.pdf"}, {true, true, true}},
      // Ctrl is held exactly where a key names it: Ctrl+Delete removes nothing.
      {"Delete", R"(["ctrl"])", {"b2.pdf", "file10.pdf", "a.pdf"}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.modifiers);
    ui({"key", std::string("key=") + c.key, std::string("modifiers=") + c.modifiers});
    EXPECT_EQ(names(), c.names);
    EXPECT_EQ(selected(), c.selected);
  }
  // Every row is selected. Delete pressed while a click on a row lets go, in one frame: the
  // click is carried out (that row alone selected) and nothing is removed. Delete alone then
  // removes the row.
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const json row = ui({"inspect", "query=file10.pdf", "role=ListBoxOption"})["widgets"];
  ASSERT_EQ(row.size(), 1u) << row.dump();
  const json& r = row[0]["rect"];
  const double row_y = (r[1].get<double>() + r[3].get<double>()) / 2;
  // The X server hands the window its events on its own time: wait for them to show.
  const auto settled = [&](auto done) {
    for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  ASSERT_TRUE(person->click_pressing(r[0].get<double>() + 60, row_y, "Delete").has_value());
  settled([&] { return selected() != std::vector<bool>{true, true, true}; });
  EXPECT_EQ(names(), (std::vector<std::string>{"b2.pdf", "file10.pdf", "a.pdf"}));
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
  ASSERT_TRUE(person->tap("Delete").has_value());
  settled([&] { return names().size() < 3; });
  EXPECT_EQ(names(), (std::vector<std::string>{"b2.pdf", "a.pdf"}));
}

// While the unlock popup is open, its password field keeps the keys typed into it; once the
// keyboard has left the field (a click on the popup's eye button), the list's keys act on the
// rows again, the popup staying open.
TEST_F(CombineWindow, TheListsKeysActWhileTheUnlockPopupIsOpenAndItsFieldIsLeft) {
  ui({"command", "id=page.combine"});
  add("file9.pdf");
  add("locked.pdf");
  add("file10.pdf");
  const auto selected = [&] {
    std::vector<bool> out;
    const json list = combine();
    for (const json& row : list["rows"]) out.push_back(row["selected"].get<bool>());
    return out;
  };
  click("file9.pdf");
  {
    // The row's own link; the toolbar's button of the same name stands above the table.
    const json unlocks = ui({"inspect", "query=Unlock\u2026"})["widgets"];
    ASSERT_EQ(unlocks.size(), 2u) << unlocks.dump();
    const bool first_lower = unlocks[0]["rect"][1].get<double>() > unlocks[1]["rect"][1].get<double>();
    ui({"click", "id=" + unlocks[first_lower ? 0 : 1]["id"].get<std::string>()});
  }
  ASSERT_EQ(combine()["unlock_open"], true);
  const std::vector<bool> before = selected();
  ASSERT_EQ(std::count(before.begin(), before.end(), true), 1);
  // The field has the keyboard: Backspace and the arrows edit the password, not the rows.
  ui({"type", "text=ab"});
  ui({"key", "key=Backspace"});
  ui({"key", "key=ArrowDown"});
  EXPECT_EQ(names(), (std::vector<std::string>{"file9.pdf", "locked.pdf", "file10.pdf"}));
  EXPECT_EQ(selected(), before);
  press("Show password");
  ASSERT_EQ(combine()["unlock_open"], true);
  ui({"key", "key=A", R"(modifiers=["ctrl"])"});
  EXPECT_EQ(selected(), (std::vector<bool>{true, true, true}));
  ui({"key", "key=Delete"});
  EXPECT_TRUE(names().empty());
}

// On the combine screen the menu's entries of the undo and redo kinds follow the list's own
// history, Revert among them.
TEST_F(CombineWindow, MenuUndoRedoAndRevertFollowTheListsHistory) {
  ui({"command", "id=page.combine"});
  add("file10.pdf");
  struct Case {
    const char* group;
    const char* label;
    bool after_add;
    bool after_undo;
  };
  const Case cases[] = {{"File", "Revert", true, false}, {"Edit", "Undo", true, false}, {"Edit", "Redo", false, true}};
  for (const Case& c : cases) EXPECT_EQ(menu_entry_enabled(c.group, c.label), c.after_add) << c.label;
  ui({"command", "id=edit.undo"});
  ASSERT_TRUE(names().empty());
  for (const Case& c : cases) EXPECT_EQ(menu_entry_enabled(c.group, c.label), c.after_undo) << c.label;
}

// An open document without unsaved changes carries its file's date into the list (one with
// changes carries none: the file no longer holds what is combined).
TEST_F(CombineWindow, OpenDocumentsBringTheirFilesDateOnlyWhenUnchanged) {
  const auto stamp = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1700000000}});
  fs::last_write_time(path("file9.pdf"), stamp);
  ui({"open", "path=" + path("file9.pdf").string()});
  ui({"command", "id=page.combine"});
  click("Add open documents");
  // The menu's entry, not the document's tab of the same name.
  const json shown = ui({"inspect"})["widgets"];
  std::optional<int> menu;
  for (const json& w : shown) {
    if (w.value("label", "") == "Add open documents") menu = w["depth"].get<int>();
    if (menu && w["depth"].get<int>() > *menu && w.value("label", "") == "file9.pdf") {
      ui({"click", "id=" + w["id"].get<std::string>()});
      break;
    }
  }
  ASSERT_EQ(names(), std::vector<std::string>{"file9.pdf"});
  // In 100-nanosecond ticks since 1601.
  EXPECT_EQ(combine()["rows"][0]["modified"], 116'444'736'000'000'000 + 1700000000LL * 10'000'000);
  EXPECT_EQ(combine()["rows"][0]["warnings"], json::array());
}

// The headers as a person handles them with the pointer: a header dragged onto the right half of
// another lands after it, onto the left half before it, onto itself nowhere; the context menu's
// "Reset columns" puts them back.
TEST_F(CombineWindow, HeadersMoveByDraggingAndResetFromTheirMenu) {
  add("file10.pdf");
  add("file9.pdf");
  const auto rect = [this](const std::string& label) {
    const json found = ui({"inspect", "query=" + label})["widgets"];
    for (const json& w : found) {
      if (w.value("label", "") == label && w.contains("rect")) return w["rect"];
    }
    ADD_FAILURE() << "no widget " << label;
    return json::array({0, 0, 1, 1});
  };
  const auto at = [](double x, double y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; };
  const auto drag = [&](const std::string& from, const std::string& onto, double share) {
    const json a = rect(from);
    const json b = rect(onto);
    const double ay = (a[1].get<double>() + a[3].get<double>()) / 2;
    const double bx = b[0].get<double>() + share * (b[2].get<double>() - b[0].get<double>());
    ui({"drag", "from=" + at((a[0].get<double>() + a[2].get<double>()) / 2, ay),
        "to=" + at(bx, (b[1].get<double>() + b[3].get<double>()) / 2), "steps=12"});
  };
  using Columns = std::vector<std::string>;
  const Columns start = {"File name", "Pages", "Size", "Modified", "Warnings"};
  EXPECT_EQ(combine()["columns"], json(start));

  // Held over the right half of "Pages": the blue line at its right edge shows where Size
  // lands, and the dragged column's title box follows the pointer.
  {
    const json size = rect("Size");
    const json pages = rect("Pages");
    const double px = pages[0].get<double>() + 0.8 * (pages[2].get<double>() - pages[0].get<double>());
    const double py = (pages[1].get<double>() + pages[3].get<double>()) / 2;
    ui({"drag", "from=" + at((size[0].get<double>() + size[2].get<double>()) / 2, py), "to=" + at(px, py), "steps=12",
        "release=false"});
    ui({"screenshot", "--out", path("header-held.png").string()});
    const auto shot = ui::testing::read_png(path("header-held.png"));
    ASSERT_TRUE(shot.has_value());
    const auto blue = [&](double x, double y) {
      const auto p = shot->at(static_cast<int>(x), static_cast<int>(y));
      return p[2] > 170 && p[0] < 90;
    };
    EXPECT_TRUE(blue(pages[2].get<double>(), py));
    // Where the box with the title starts, just below and right of the pointer, clear of the
    // line at the edge of "Pages": its accent outline.
    int beside = 0;
    for (double y = py + 7; y <= py + 10; ++y) {
      for (double x = px + 9; x <= px + 40; ++x) {
        if (std::abs(x - pages[2].get<double>()) > 4) beside += blue(x, y) ? 1 : 0;
      }
    }
    EXPECT_GT(beside, 0) << "no box follows the pointer";
    ui({"click", "x=" + std::to_string(px), "y=" + std::to_string(py)});
    EXPECT_EQ(combine()["columns"], json(start));
  }
  drag("Size", "Pages", 0.8);
  EXPECT_EQ(combine()["columns"], json(Columns{"File name", "Pages", "Size", "Modified", "Warnings"}));
  drag("Warnings", "Pages", 0.2);
  EXPECT_EQ(combine()["columns"], json(Columns{"File name", "Warnings", "Pages", "Size", "Modified"}));
  drag("File name", "Modified", 0.9);
  const Columns moved = {"Warnings", "Pages", "Size", "Modified", "File name"};
  EXPECT_EQ(combine()["columns"], json(moved));
  // A header let go over itself moves nothing and sorts nothing.
  drag("Size", "Size", 0.7);
  EXPECT_EQ(combine()["columns"], json(moved));
  EXPECT_TRUE(combine()["sort"].is_null());
  EXPECT_GT(rect("File name")[0].get<double>(), rect("Modified")[0].get<double>());

  const json pages = rect("Pages");
  ui({"click", "x=" + std::to_string((pages[0].get<double>() + pages[2].get<double>()) / 2),
      "y=" + std::to_string((pages[1].get<double>() + pages[3].get<double>()) / 2), "button=secondary"});
  click("Reset columns");
  EXPECT_EQ(combine()["columns"], json(start));
  EXPECT_TRUE(combine()["sort"].is_null());
}

// Rows change places by the grip in their first column: dragged onto a lower row a file lands
// after it, onto a higher one before it. Dragging the row by its name only selects it.
TEST_F(CombineWindow, RowsMoveByTheirGrip) {
  add("file10.pdf");
  add("file9.pdf");
  add("plain.pdf");
  const auto centre_y = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
  const auto row_rect = [this](const std::string& name) {
    const json found = ui({"inspect", "query=" + name});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == name && w.contains("rect")) return w["rect"];
    }
    ADD_FAILURE() << "no row " << name;
    return json::array({0, 0, 1, 1});
  };
  const auto drag = [&](double x, const std::string& from, const std::string& onto) {
    ui({"drag", "from=[" + std::to_string(x) + "," + std::to_string(centre_y(row_rect(from))) + "]",
        "to=[" + std::to_string(x) + "," + std::to_string(centre_y(row_rect(onto))) + "]", "steps=12"});
  };
  const json grips = ui({"inspect", "query=Drag to reorder"})["widgets"];
  ASSERT_EQ(grips.size(), 3u) << grips.dump();
  const json grip = grips[0]["rect"];
  const double grip_x = (grip[0].get<double>() + grip[2].get<double>()) / 2;
  // The grip lies left of the file's name, in a column of its own.
  EXPECT_LE(grip[2].get<double>(), row_rect("file10.pdf")[0].get<double>());

  // Held over a lower row, a blue line along that row's bottom edge shows where the file lands.
  const json below = row_rect("plain.pdf");
  const std::string to_y = std::to_string(centre_y(below));
  ui({"drag", "from=[" + std::to_string(grip_x) + "," + std::to_string(centre_y(row_rect("file10.pdf"))) + "]",
      "to=[" + std::to_string(grip_x) + "," + to_y + "]", "steps=12", "release=false"});
  ui({"screenshot", "--out", path("held.png").string()});
  const auto shot = ui::testing::read_png(path("held.png"));
  ASSERT_TRUE(shot.has_value());
  const auto blue = [&](double y) {
    const auto p = shot->at(static_cast<int>(below[0].get<double>() + 40), static_cast<int>(y));
    return p[2] > 170 && p[0] < 90;
  };
  EXPECT_TRUE(blue(below[3].get<double>() - 1));
  EXPECT_FALSE(blue(below[1].get<double>() + 1));
  // The dragged row's grip follows the pointer, just below and right of it: moved on, still
  // held, into the empty table below the rows, the grip goes with it and leaves where it was.
  const double first_y = centre_y(below);
  const double next_y = below[3].get<double>() + 90;
  ui({"move", "x=" + std::to_string(grip_x), "y=" + std::to_string(next_y)});
  ui({"screenshot", "--out", path("moved.png").string()});
  const auto moved = ui::testing::read_png(path("moved.png"));
  ASSERT_TRUE(moved.has_value());
  const auto grip_ink = [&](const ui::testing::Picture& picture, double pointer_y) {
    int inked = 0;
    for (int y = static_cast<int>(pointer_y) + 12 - 10; y < static_cast<int>(pointer_y) + 12 + 10; ++y) {
      for (int x = static_cast<int>(grip_x) + 16 - 7; x < static_cast<int>(grip_x) + 16 + 7; ++x) {
        const auto p = picture.at(x, y);
        inked += p[0] + p[1] + p[2] < 480 ? 1 : 0;
      }
    }
    return inked;
  };
  EXPECT_GT(grip_ink(*moved, next_y), 8);
  EXPECT_EQ(grip_ink(*shot, next_y), 0);
  EXPECT_GT(grip_ink(*shot, first_y), grip_ink(*moved, first_y) + 8);
  ui({"move", "x=" + std::to_string(grip_x), "y=" + to_y});
  ui({"click", "x=" + std::to_string(grip_x), "y=" + to_y});
  EXPECT_EQ(names(), (std::vector<std::string>{"file9.pdf", "plain.pdf", "file10.pdf"}));
  drag(grip_x, "file10.pdf", "file9.pdf");
  EXPECT_EQ(names(), (std::vector<std::string>{"file10.pdf", "file9.pdf", "plain.pdf"}));
  const json name = row_rect("plain.pdf");
  drag((name[0].get<double>() + name[2].get<double>()) / 2, "plain.pdf", "file10.pdf");
  EXPECT_EQ(names(), (std::vector<std::string>{"file10.pdf", "file9.pdf", "plain.pdf"}));
}

}  // namespace
}  // namespace quirelet::gui
