// The home screen, preferences and recovery in the real window under the test's own X server,
// driven through the control channel by Vellumor-cli ui: pinning folders through a folder
// picker program, opening listed and recent files, help links, the settings record across
// restarts, and recovering the changes of a window that was killed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "blank_pages.hpp"
#include "first_clickable.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string one_page_pdf(int label) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 " + std::to_string(50 + label) + " 80 re f\n");
  return pdf.build("/Root 1 0 R");
}

std::string pages_pdf(int count) {
  return testing_pages::blank_pages_pdf(count, 300, 200);
}

class HomeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    fs::create_directories(home());
    // The file dialog (a stand-in for zenity, found first on the PATH) answers with the first
    // line of `answer()`, or cancels when it is empty. While the file `slow()` exists it stays
    // open (for a minute at most), as a user looking for a folder does.
    fs::create_directories(picker().parent_path());
    std::ofstream(picker()) << "#!/bin/sh\nn=0\nwhile [ -e '" << slow().string()
                            << "' ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n[ -s '" << answer().string()
                            << "' ] || exit 1\ncat '" << answer().string() << "'\n";
    fs::permissions(picker(), fs::perms::owner_all);
  }

  // With `folder`, the window starts in that working folder, as from a shell there.
  void start(const std::map<std::string, std::string>& extra = {}, const std::vector<std::string>& files = {},
             const fs::path& folder = {}) {
    fs::remove(control());
    std::map<std::string, std::string> env = {{"ASAN_OPTIONS", "detect_leaks=0"},
                                              {"DISPLAY", server_->display()},
                                              {"XDG_DATA_HOME", (scratch_.path() / "xdg").string()},
                                              {"HOME", home().string()},
                                              {"QUIRELET_WEB_PAGE_LOG", web_log().string()},
                                              {"PATH", picker().parent_path().string() + ":" + search_path()}};
    for (const auto& [key, value] : extra) env[key] = value;
    std::vector<std::string> args = {"--control", control().string()};
    args.insert(args.end(), files.begin(), files.end());
    fs::path program = QUIRELET_GUI_PATH;
    if (!folder.empty()) {
      args.insert(args.begin(), {"-c", "cd \"$0\" && exec \"$@\"", folder.string(), program.string()});
      program = "/bin/sh";
    }
    auto running = ui::testing::RunningProgram::start(program, args, env, scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
  }

  // Closes the window as its close button does, so it saves its settings on the way out.
  void close_window() {
    ASSERT_TRUE(server_->close_windows().has_value());
    const auto ended = window_->wait(std::chrono::seconds(60));
    ASSERT_TRUE(ended.has_value()) << ended.error();
    EXPECT_EQ(*ended, 0);
    window_.reset();
  }

  json ok(std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", control().string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, {{"ASAN_OPTIONS", "detect_leaks=0"}}, {},
                                        std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    EXPECT_EQ(run->exit_code, 0) << run->standard_error;
    return json::parse(run->standard_output, nullptr, false);
  }

  json state() { return ok({"state"}); }
  void command(const std::string& id) { ok({"command", "id=" + id}); }
  // The last enabled widget of that label: a dialog is drawn after the panels, whose "Close"
  // buttons share its name.
  void click(const std::string& label) {
    const json found = ok({"inspect", "query=" + label, "limit=5000"});
    std::string id;
    for (const json& widget : found["widgets"]) {
      if (widget.value("label", "") == label && widget.value("clickable", false) && widget.value("enabled", false)) {
        id = widget["id"].get<std::string>();
      }
    }
    ok({"click", id.empty() ? "label=" + label : "id=" + id});
  }

  // The rectangle and role of the last widget of that label.
  std::pair<json, std::string> rect_and_role(const std::string& label) {
    std::pair<json, std::string> found;
    const json shown = ok({"inspect", "query=" + label, "limit=5000"});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == label) found = {w.value("rect", json()), w.value("role", "")};
    }
    return found;
  }

  // Every label on screen (the tree is small enough to come back whole).
  std::set<std::string> labels() {
    const json tree = ok({"inspect", "limit=5000"});
    EXPECT_EQ(tree["truncated"], false);
    std::set<std::string> found;
    for (const json& widget : tree["widgets"]) {
      if (widget.contains("label") && widget["label"].is_string()) found.insert(widget["label"].get<std::string>());
    }
    return found;
  }

  std::string widget_id(const std::string& label, const std::string& role = "Button") {
    const json found = ok({"inspect", "query=" + label});
    for (const json& widget : found["widgets"]) {
      if (widget["label"] == label && widget["role"] == role) return widget["id"].get<std::string>();
    }
    ADD_FAILURE() << "no " << role << " labelled " << label;
    return "0";
  }

  // Polls the state until `done` holds, for at most a minute.
  json wait_for(const std::function<bool(const json&)>& done) {
    json s;
    for (int i = 0; i < 600; ++i) {
      s = state();
      if (done(s)) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the window never reached the state: " << s.dump();
    return s;
  }

  void pin_through_picker(const std::string& chosen) {
    std::ofstream(answer(), std::ios::trunc) << chosen;
    command("file.pin_folder");
  }

  void seed_settings(const json& record) {
    fs::create_directories(storage().parent_path());
    std::ofstream(storage())
        << json{{"Quirelet", record.is_string() ? record.get<std::string>() : record.dump()}}.dump();
  }

  json stored_settings() {
    auto storage_json = ui::testing::read_json(storage());
    EXPECT_TRUE(storage_json.has_value());
    if (!storage_json) return {};
    return json::parse((*storage_json)["Quirelet"].get<std::string>(), nullptr, false);
  }

  std::vector<std::string> web_pages() const {
    std::vector<std::string> lines;
    std::ifstream in(web_log());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path control() const { return scratch_.path() / "control.json"; }
  fs::path home() const { return scratch_.path() / "home"; }
  fs::path picker() const { return scratch_.path() / "bin" / "zenity"; }
  static std::string search_path() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/bin:/bin";
  }
  fs::path answer() const { return scratch_.path() / "picked.txt"; }
  fs::path slow() const { return scratch_.path() / "slow"; }
  fs::path web_log() const { return scratch_.path() / "web-pages.txt"; }
  fs::path storage() const { return scratch_.path() / "xdg" / "Vellumor" / "data" / "storage.json"; }
  fs::path recovery() const { return scratch_.path() / "xdg" / "Vellumor" / "Recovery"; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

TEST_F(HomeWindow, PinnedFoldersAndRecentFilesWorkEndToEnd) {
  const fs::path scans = home() / "Scans";
  fs::create_directories(scans);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 9; ++i) {
    const fs::path file = scans / ("scan-" + std::to_string(i) + ".pdf");
    std::ofstream(file, std::ios::binary) << one_page_pdf(i);
    fs::last_write_time(file, now - std::chrono::minutes(10 * i));
  }
  std::ofstream(scans / "notes.txt") << "not listed";
  const std::string gone = (scratch_.path() / "gone").string();
  seed_settings({{"pinned_folders", {gone, "relative/folder"}},
                 {"recent", {{{"name", "missing.pdf"}, {"path", gone + "/missing.pdf"}, {"pages", 1}, {"size", 9}}}}});
  start();

  // The stored list loses the relative folder and the recent file that disappeared.
  json s = wait_for([](const json& st) { return !st["folder_scans"].empty(); });
  EXPECT_EQ(s["pinned_folders"], json({gone}));
  EXPECT_EQ(s["recent"], json::array());
  EXPECT_EQ(s["home"], true);
  std::set<std::string> shown = labels();
  for (const char* text :
       {"Welcome to Vellumor",
        "Read, edit, sign and automate PDF documents on your own computer.",
        "Vellumor support",
        "Get support",
        "Vellumor website",
        "GitHub",
        "Developer",
        "Recommended tools",
        "Organize pages",
        "Add comments",
        "Prepare a form",
        "Edit a PDF",
        "Protect a PDF",
        "Open file",
        "Folders",
        "Pin a folder…",
        "Recent",
        "Files you open in Vellumor appear here. Drop a PDF anywhere to open it.",
        "Privacy",
        "Vellumor runs on this computer. Your documents are not sent anywhere unless you connect a service yourself.",
        "Unpin gone",
        "This folder isn't available right now. It may have moved, or its drive or cloud sync is offline."}) {
    EXPECT_TRUE(shown.contains(text)) << text;
  }
  EXPECT_FALSE(shown.contains("Clear Recent Files"));

  pin_through_picker(scans.string());
  s = wait_for([&](const json& st) {
    return st["folder_scans"].size() == 2 && st["folder_scans"][1]["path"] == scans.string();
  });
  EXPECT_EQ(s["notice"], "Pinned Scans to Home");
  EXPECT_EQ(s["folder_scans"][1]["total"], 9);
  // The texts of the section's header and of a folder's header are centred on their buttons.
  const auto middle = [&](const std::string& label) {
    const json found = ok({"inspect", "query=" + label});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == label) return (w["rect"][1].get<double>() + w["rect"][3].get<double>()) / 2;
    }
    ADD_FAILURE() << "no " << label;
    return 0.0;
  };
  EXPECT_NEAR(middle("Folders"), middle("Pin a folder…"), 0.5);
  EXPECT_NEAR(middle("Scans"), middle("Unpin Scans"), 0.5);
  EXPECT_NEAR(middle("~"), middle("Unpin Scans"), 0.5);
  shown = labels();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(shown.contains("scan-" + std::to_string(i) + ".pdf")) << i;
  EXPECT_FALSE(shown.contains("scan-8.pdf"));
  EXPECT_FALSE(shown.contains("notes.txt"));
  // The footer's link starts 30 points in from the folder's rows.
  const json row = rect_and_role("scan-0.pdf").first;
  const json link = rect_and_role("Show 1 more").first;
  ASSERT_TRUE(row.is_array() && link.is_array());
  EXPECT_NEAR(link[0].get<double>() - row[0].get<double>(), 30, 0.5);
  click("Show 1 more");
  shown = labels();
  EXPECT_TRUE(shown.contains("scan-8.pdf"));
  EXPECT_TRUE(shown.contains("Show less"));

  // A cancelled picker pins nothing and says nothing; the next request opens the picker again.
  pin_through_picker("");
  pin_through_picker(scans.string() + "/");
  s = wait_for([](const json& st) { return st["notice"] == "Scans is already pinned to Home"; });
  for (int i = 0; i < 6; ++i) {
    pin_through_picker("/srv/extra" + std::to_string(i));
    wait_for([&](const json& st) { return st["pinned_folders"].size() == 3u + static_cast<unsigned>(i); });
  }
  pin_through_picker("/srv/ninth");
  s = wait_for([](const json& st) { return st["notice"] == "You can pin up to 8 folders. Unpin one first."; });
  EXPECT_EQ(s["pinned_folders"].size(), 8u);
  click("Unpin gone");
  click("Unpin extra0");
  s = state();
  EXPECT_EQ(s["pinned_folders"].size(), 6u);
  EXPECT_EQ(s["pinned_folders"][0], scans.string());

  // Opening a listed PDF records it as recent; from Home its row opens or focuses it again.
  ok({"click", "id=" + widget_id("scan-3.pdf")});
  s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  const std::string opened = (scans / "scan-3.pdf").string();
  EXPECT_EQ(s["documents"][0]["path"], opened);
  EXPECT_EQ(s["recent"], json({opened}));
  command("file.close");
  s = state();
  EXPECT_EQ(s["home"], true);
  shown = labels();
  EXPECT_TRUE(shown.contains("Clear Recent Files"));
  EXPECT_NEAR(middle("Recent"), middle("Clear Recent Files"), 0.5);
  const json recent_rows = ok({"inspect", "query=scan-3.pdf"})["widgets"];
  EXPECT_EQ(recent_rows.size(), 2u) << recent_rows.dump();  // the folder row and the recent row
  {
    // The recent row (46 points high) starts 8 points under the header's button.
    double header_bottom = 0;
    const json header = ok({"inspect", "query=Clear Recent Files"});
    for (const json& w : header["widgets"])
      if (w.value("label", "") == "Clear Recent Files") header_bottom = w["rect"][3].get<double>();
    double row_top = 0;
    for (const json& w : recent_rows)
      if (w["rect"][3].get<double>() - w["rect"][1].get<double>() > 40) row_top = w["rect"][1].get<double>();
    EXPECT_NEAR(row_top - header_bottom, 8, 0.5) << recent_rows.dump();
  }
  command("file.open_recent");
  s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["documents"][0]["path"], opened);
  command("file.close");

  const fs::path shot_file = scratch_.path() / "home.png";
  const json shot = ok({"screenshot", "--out", shot_file.string()});
  EXPECT_EQ(shot["width"], 1440);
  auto picture = ui::testing::read_png(shot_file);
  ASSERT_TRUE(picture.has_value()) << picture.error();
  // The cards are white on the grey canvas: a blank stretch of the support card, right of its
  // text and clear of the tools panel at the left.
  EXPECT_EQ(picture->at(1200, 240), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  // Each tile's icon takes its tool's colour: Add comments orange (232, 138, 26), Protect a PDF
  // blue (58, 111, 232), never the two swapped.
  for (const auto& [name, orange] :
       std::vector<std::pair<std::string, bool>>{{"Add comments", true}, {"Protect a PDF", false}}) {
    bool found = false;
    int warm = 0;
    int cool = 0;
    const json found_widgets = ok({"inspect", "query=" + name})["widgets"];
    for (const json& widget : found_widgets) {
      const json& r = widget["rect"];
      if (r[2].get<double>() - r[0].get<double>() != 190 || r[3].get<double>() - r[1].get<double>() != 104) continue;
      found = true;
      const int x0 = static_cast<int>(r[0].get<double>()) + 14;
      const int y0 = static_cast<int>(r[1].get<double>()) + 14;
      for (int y = y0; y < y0 + 22; ++y)
        for (int x = x0; x < x0 + 22; ++x) {
          const auto p = picture->at(x, y);
          if (p[0] > p[2] + 100) ++warm;
          if (p[2] > p[0] + 100) ++cool;
        }
    }
    ASSERT_TRUE(found) << name;
    EXPECT_GT(orange ? warm : cool, 10) << name << " warm " << warm << " cool " << cool;
    EXPECT_EQ(orange ? cool : warm, 0) << name << " warm " << warm << " cool " << cool;
  }

  click("GitHub");
  click("Developer");
  command("help.check_updates");
  // The About dialog's product link opens the same page and leaves the dialog open.
  command("help.about");
  EXPECT_EQ(state()["home_dialog"], "about");
  shown = labels();
  for (const char* text : {"Vellumor", "Version 0.1.0", "MIT License"}) EXPECT_TRUE(shown.contains(text)) << text;
  const std::vector<std::string> pages_before = web_pages();
  ASSERT_EQ(pages_before.size(), 3u);
  click(pages_before[0]);
  EXPECT_EQ(state()["home_dialog"], "about");
  click("Close");
  EXPECT_EQ(state()["home_dialog"], nullptr);
  const std::vector<std::string> pages = web_pages();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[3], pages[0]);
  EXPECT_EQ(pages[0], pages[2]);
  EXPECT_NE(pages[0], pages[1]);
  EXPECT_TRUE(pages[0].starts_with("https://"));
  // The command line sends people to the same product page as the window's help links.
  const auto usage = ui::testing::run_program(QUIRELET_CLI_PATH, {"--help"}, {{"ASAN_OPTIONS", "detect_leaks=0"}}, {},
                                              std::chrono::seconds(60));
  ASSERT_TRUE(usage.has_value());
  std::istringstream usage_lines(usage->standard_output);
  bool names_page = false;
  for (std::string line; std::getline(usage_lines, line);) names_page |= line == "help and feedback: " + pages[0];
  EXPECT_TRUE(names_page) << usage->standard_output;

  // A recommended tool's tile (190 by 104 points, unlike the tools panel's own entries of the
  // same name) opens that tool's page of the tools panel, also for a tool still being built.
  EXPECT_NE(state()["chrome"]["tools_panel_tool"], "edit");
  std::string tile;
  const json tiles = ok({"inspect", "query=Edit a PDF"});
  for (const json& widget : tiles["widgets"]) {
    const json& r = widget["rect"];
    if (r[2].get<double>() - r[0].get<double>() == 190 && r[3].get<double>() - r[1].get<double>() == 104) {
      tile = widget["id"].get<std::string>();
    }
  }
  ASSERT_FALSE(tile.empty()) << tiles.dump();
  ok({"click", "id=" + tile});
  s = state();
  EXPECT_EQ(s["chrome"]["tools_panel_tool"], "edit");
  EXPECT_EQ(s["chrome"]["tools_panel_open"], true);
  EXPECT_EQ(s["home"], true);

  // A second file, then the remove button of the first one's recent row, shown while the
  // pointer is over the row, removes only that entry and opens nothing.
  ok({"click", "id=" + widget_id("scan-1.pdf")});
  wait_for([](const json& st) { return st["documents"].size() == 1; });
  command("file.close");
  // With every folder unpinned the Recent rows move up into view.
  for (const char* name : {"Scans", "extra1", "extra2", "extra3", "extra4", "extra5"})
    click(std::string("Unpin ") + name);
  EXPECT_EQ(state()["pinned_folders"], json::array());
  EXPECT_TRUE(labels().contains(
      "Pin a folder to list its newest PDFs here, such as where your scanner or a synced cloud drive saves them."));
  // The pointer may rest on the row already, which then shows its remove button and path too.
  const json rows = ok({"inspect", "query=scan-3.pdf"});
  json recent_row;
  for (const json& w : rows["widgets"]) {
    if (w.value("label", "") == "scan-3.pdf") {
      ASSERT_TRUE(recent_row.is_null()) << rows.dump();
      recent_row = w;
    }
  }
  ASSERT_FALSE(recent_row.is_null()) << rows.dump();
  const double cx = (recent_row["rect"][0].get<double>() + recent_row["rect"][2].get<double>()) / 2;
  const double cy = (recent_row["rect"][1].get<double>() + recent_row["rect"][3].get<double>()) / 2;
  ok({"move", "x=" + std::to_string(cx), "y=" + std::to_string(cy)});
  for (int i = 0; i < 100 && !labels().contains("Remove scan-3.pdf from Recent"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  click("Remove scan-3.pdf from Recent");
  s = state();
  EXPECT_EQ(s["recent"], json({(scans / "scan-1.pdf").string()}));
  EXPECT_EQ(s["documents"], json::array());

  // One folder dialog at a time: a second request while the first is open only says so.
  std::ofstream(slow()) << "";
  pin_through_picker((scans / "..").string() + "/Scans");
  command("file.pin_folder");
  EXPECT_EQ(state()["notice"], "Another file dialog is still open. Finish with it first.");
  fs::remove(slow());
  s = wait_for([](const json& st) { return st["pinned_folders"].size() == 1; });
  EXPECT_EQ(s["notice"], "Pinned Scans to Home");
  wait_for([](const json& st) { return st["file_dialog_open"] == false; });

  // The Open dialog is that same one dialog: while it is up, "Pin a folder…" only says so.
  std::ofstream(slow()) << "";
  std::ofstream(answer(), std::ios::trunc) << "";
  click("Open file");
  wait_for([](const json& st) { return st["file_dialog_open"] == true; });
  click("Pin a folder…");
  EXPECT_EQ(state()["notice"], "Another file dialog is still open. Finish with it first.");
  fs::remove(slow());
  s = wait_for([](const json& st) { return st["file_dialog_open"] == false; });
  EXPECT_EQ(s["pinned_folders"].size(), 1u);
  EXPECT_EQ(s["documents"], json::array());

  click("Clear Recent Files");
  EXPECT_EQ(state()["recent"], json::array());
  command("file.clear_recent");
  EXPECT_EQ(state()["notice"], "No recent files");
}

// The home screen's stated spaces are the whole distance from one item's bottom to the next one's
// top; where a card's edge lies between them its inner margin (14 for the support card, 18 for the
// tools card) is part of the distance.
TEST_F(HomeWindow, TheHomeScreenKeepsItsStatedSpacesBetweenItsItems) {
  start();
  EXPECT_EQ(state()["home"], true);
  const std::string pin_note =
      "Pin a folder to list its newest PDFs here, such as where your scanner or a synced cloud drive saves them.";
  const struct {
    std::string above, below;
    double gap;
  } cases[] = {
      {"Read, edit, sign and automate PDF documents on your own computer.", "Vellumor logo", 14 + 14},
      {"Help, news and new releases of Vellumor are on its website.", "Get support", 8},
      {"Get support", "Recommended tools", 14 + 22 + 18},
      {"Recommended tools", "Organize pages", 10},
      {"Open file", "Pin a folder…", 18 + 26},
      {"Pin a folder…", pin_note, 4},
      {pin_note, "Recent", 26},
  };
  for (const auto& c : cases) {
    // The last widget of a label is the home screen's: the title bar and the tools panel come first.
    const json above = rect_and_role(c.above).first;
    const json below = rect_and_role(c.below).first;
    ASSERT_TRUE(above.is_array() && below.is_array()) << c.above << " / " << c.below;
    EXPECT_NEAR(below[1].get<double>() - above[3].get<double>(), c.gap, 0.5) << c.above << " / " << c.below;
  }
}

TEST_F(HomeWindow, HomeLeavesTabsAndTheCombineScreenAndARecentRowBringsItsTabBack) {
  const fs::path first = scratch_.path() / "first.pdf";
  const fs::path second = scratch_.path() / "second.pdf";
  std::ofstream(first, std::ios::binary) << one_page_pdf(1);
  std::ofstream(second, std::ios::binary) << one_page_pdf(2);
  start();
  ok({"open", "path=" + first.string()});
  ok({"open", "path=" + second.string()});
  json s = wait_for([](const json& st) { return st["documents"].size() == 2; });
  const json listed = json({second.string(), first.string()});
  EXPECT_EQ(s["recent"], listed);

  // The tab bar's Home shows the home screen while both documents stay open.
  click("Home");
  s = state();
  EXPECT_EQ(s["home"], true);
  EXPECT_EQ(s["documents"].size(), 2u);
  // The logo stands in the title bar and at the head of the home screen, each named for
  // assistive technology and as large as it is drawn.
  std::vector<double> logos;
  const json shown = ok({"inspect", "query=Vellumor logo"});
  for (const json& widget : shown["widgets"]) {
    if (widget.value("label", "") != "Vellumor logo") continue;
    EXPECT_EQ(widget["role"], "Image");
    logos.push_back(widget["rect"][2].get<double>() - widget["rect"][0].get<double>());
  }
  std::ranges::sort(logos);
  EXPECT_EQ(logos, (std::vector<double>{24, 28}));

  // The recent row (46 points high, unlike the tab of the same name) of the file open in the
  // first tab brings that tab forward instead of opening the file again; the list keeps its order.
  // The tree is the one of the last drawn frame: the rows come with the frame after the click.
  std::string row;
  json named;
  for (int attempt = 0; attempt < 100 && row.empty(); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    named = ok({"inspect", "query=first.pdf"})["widgets"];
    for (const json& widget : named) {
      const json& r = widget["rect"];
      if (widget["label"] == "first.pdf" && r[3].get<double>() - r[1].get<double>() == 46) {
        row = widget["id"].get<std::string>();
      }
    }
  }
  ASSERT_FALSE(row.empty()) << named.dump();
  ok({"click", "id=" + row});
  s = state();
  EXPECT_EQ(s["home"], false);
  ASSERT_EQ(s["documents"].size(), 2u);
  EXPECT_EQ(s["documents"][0]["active"], true);
  EXPECT_EQ(s["documents"][0]["path"], first.string());
  EXPECT_EQ(s["recent"], listed);

  // Home also leaves the combine screen, which keeps its place for the next time.
  command("page.combine");
  s = state();
  EXPECT_EQ(s["combine"]["shown"], true);
  // The state report counts every screen without an active tab as home, the combine screen too.
  EXPECT_EQ(s["home"], true);
  click("Home");
  s = state();
  EXPECT_EQ(s["home"], true);
  EXPECT_EQ(s["combine"]["shown"], false);
  EXPECT_TRUE(labels().contains("Welcome to Vellumor"));
}

// The remove button of a recent row takes a person's pointer: a quick click and a press held
// over several frames each remove only that row's entry and open nothing.
TEST_F(HomeWindow, ARecentRowsRemoveButtonTakesAQuickAndAHeldClick) {
  std::vector<fs::path> files;
  for (int i = 1; i <= 3; ++i) {
    files.push_back(scratch_.path() / ("kept-" + std::to_string(i) + ".pdf"));
    std::ofstream(files.back(), std::ios::binary) << one_page_pdf(i);
  }
  start();
  for (const fs::path& file : files) ok({"open", "path=" + file.string()});
  wait_for([](const json& st) { return st["documents"].size() == 3; });
  click("Home");
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // The recent row of that name: 46 points high, unlike its tab.
  const auto recent_row = [&](const std::string& name) {
    json found;
    for (int attempt = 0; attempt < 100 && found.is_null(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json shown = ok({"inspect", "query=" + name});
      for (const json& w : shown["widgets"]) {
        const json& r = w["rect"];
        if (w["label"] == name && r[3].get<double>() - r[1].get<double>() == 46) found = r;
      }
    }
    return found;
  };
  const auto middle = [](const json& r, int axis) { return (r[axis].get<double>() + r[axis + 2].get<double>()) / 2; };
  const struct {
    std::size_t file;
    bool held;
  } gestures[] = {{2, false}, {0, true}};
  std::vector<std::string> left = {files[2].string(), files[1].string(), files[0].string()};
  for (const auto& gesture : gestures) {
    const std::string name = files[gesture.file].filename().string();
    SCOPED_TRACE(name);
    const json row = recent_row(name);
    ASSERT_FALSE(row.is_null()) << "no recent row " << name;
    ASSERT_TRUE(person->hover(middle(row, 0), middle(row, 1)).has_value());
    const std::string remove = "Remove " + name + " from Recent";
    json button;
    for (int i = 0; i < 100 && button.is_null(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto [rect, role] = rect_and_role(remove);
      if (role == "Button") button = rect;
    }
    ASSERT_FALSE(button.is_null()) << "the row shows no remove button";
    const double x = middle(button, 0);
    const double y = middle(button, 1);
    if (gesture.held) {
      ASSERT_TRUE(person->press(x, y).has_value());
      // Frames go by with the button down: each answer comes from a frame of its own.
      for (int i = 0; i < 6; ++i) state();
      ASSERT_TRUE(person->let_go().has_value());
    } else {
      ASSERT_TRUE(person->click(x, y).has_value());
    }
    std::erase(left, files[gesture.file].string());
    const json s = wait_for([&](const json& st) { return st["recent"] == json(left); });
    EXPECT_EQ(s["home"], true) << "the click opened the row's file";
    EXPECT_EQ(s["documents"].size(), 3u);
  }
}

TEST_F(HomeWindow, PreferencesApplyAtOnceAndSurviveARestart) {
  // A settings text that is not JSON changes nothing: the window starts with its defaults.
  seed_settings(json("{not json"));
  start();
  EXPECT_EQ(state()["home"], true);
  command("app.preferences");
  EXPECT_EQ(state()["home_dialog"], "preferences");
  {
    // An unchecked box shows its square: the edge stands out from the fill inside it. The
    // dialog settles its place over a few frames, so the box is looked for until it stays put.
    const fs::path shot_file = scratch_.path() / "preferences.png";
    json box;
    for (int attempt = 0; attempt < 20; ++attempt) {
      const json before = ok({"inspect", "query=Flatten Fill & Sign when saving"})["widgets"];
      ok({"screenshot", "--out", shot_file.string()});
      const json after = ok({"inspect", "query=Flatten Fill & Sign when saving"})["widgets"];
      if (after.size() == 1 && before == after) {
        box = after[0];
        break;
      }
    }
    ASSERT_TRUE(box.is_object()) << "the box never stood still";
    EXPECT_EQ(box["toggled"], "false");
    auto picture = ui::testing::read_png(shot_file);
    ASSERT_TRUE(picture.has_value()) << picture.error();
    const json& rect = box["rect"];
    const int left = static_cast<int>(rect[0].get<double>());
    const int top = static_cast<int>(rect[1].get<double>());
    const int side = static_cast<int>(rect[3].get<double>()) - top;
    const auto inside = picture->at(left + side / 2, top + side / 2);
    int edge_contrast = 0;
    for (int x = left; x < left + 3; ++x) {
      const auto edge = picture->at(x, top + side / 2);
      for (int c = 0; c < 3; ++c) edge_contrast = std::max(edge_contrast, std::abs(int(edge[c]) - int(inside[c])));
    }
    EXPECT_GT(edge_contrast, 40) << rect.dump();
  }
  click("Single page");
  click("Zoom to page level");
  // A typed zoom selects Custom and is held within 8 to 6400 percent.
  ok({"click", "id=" + widget_id("Custom zoom", "TextInput")});
  for (int i = 0; i < 3; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=\"7000\""});
  ok({"click", "id=" + widget_id("Pattern", "TextInput")});
  for (int i = 0; i < 8; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=xx"});
  std::set<std::string> shown = labels();
  EXPECT_FALSE(std::ranges::any_of(shown, [](const std::string& l) { return l.starts_with("Today: "); }));
  for (int i = 0; i < 2; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=dd.mm.yyyy"});
  shown = labels();
  const std::regex today(R"(Today: \d\d\.\d\d\.\d{4})");
  EXPECT_TRUE(std::ranges::any_of(shown, [&](const std::string& l) { return std::regex_match(l, today); }));
  // The preview stands under the field, from the field's left edge.
  {
    json field;
    json preview;
    const json tree = ok({"inspect", "limit=5000"});
    for (const json& w : tree["widgets"]) {
      const std::string label = w.value("label", "");
      if (label == "Pattern" && w.value("role", "") == "TextInput") field = w["rect"];
      if (std::regex_match(label, today)) preview = w["rect"];
    }
    ASSERT_TRUE(field.is_array() && preview.is_array());
    EXPECT_GE(preview[1].get<double>(), field[3].get<double>()) << preview.dump() << field.dump();
    EXPECT_LT(preview[1].get<double>(), field[3].get<double>() + 12) << preview.dump() << field.dump();
    EXPECT_NEAR(preview[0].get<double>(), field[0].get<double>(), 2) << preview.dump() << field.dump();
  }
  const auto combo_value = [&](const std::string& name) {
    const json found = ok({"inspect", "query=" + name});
    for (const json& w : found["widgets"]) {
      if (w["label"] == name && w["role"] == "ComboBox") return w.value("value", std::string());
    }
    return std::string();
  };
  EXPECT_TRUE(combo_value("Fill & Sign dates").ends_with("   dd.mm.yyyy")) << combo_value("Fill & Sign dates");
  // A pattern of one's own reads Custom when closed, and the list holds only the presets.
  ok({"click", "id=" + widget_id("Pattern", "TextInput")});
  for (int i = 0; i < 10; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=yyyy/mm/dd"});
  EXPECT_EQ(combo_value("Fill & Sign dates"), "Custom");
  ok({"click", "id=" + widget_id("Fill & Sign dates", "ComboBox")});
  const json presets = ok({"inspect", "role=ListBoxOption"})["widgets"];
  ASSERT_FALSE(presets.empty());
  for (const json& w : presets) {
    EXPECT_NE(w["label"], "Custom");
    EXPECT_NE(w.value("selected", false), true) << w["label"];
  }
  ok({"key", "key=Escape"});
  ok({"click", "id=" + widget_id("Pattern", "TextInput")});
  for (int i = 0; i < 10; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=dd.mm.yyyy"});
  EXPECT_TRUE(combo_value("Fill & Sign dates").ends_with("   dd.mm.yyyy")) << combo_value("Fill & Sign dates");
  // The dialog's other settings, each set with the pointer and keys where the tree puts them:
  // the name on new comments, the mode documents open in, reopening the last files, flattening
  // Fill & Sign and the scripts' switch.
  const auto press_at = [&](const std::string& label) {
    json rect;
    // The last of that label: the dialog is drawn after the screen behind it.
    const json listed = ok({"inspect", "query=" + label, "limit=5000"})["widgets"];
    for (const json& w : listed) {
      if (w.value("label", "") == label && w.contains("rect")) rect = w["rect"];
    }
    ASSERT_TRUE(rect.is_array()) << "no " << label;
    ok({"click", "x=" + std::to_string((rect[0].get<double>() + rect[2].get<double>()) / 2),
        "y=" + std::to_string((rect[1].get<double>() + rect[3].get<double>()) / 2)});
  };
  // Choosing a preset line stores it, closes the list and gives the pattern field that pattern.
  {
    auto person = RealInput::open(server_->display());
    ASSERT_TRUE(person.has_value()) << person.error();
    ok({"click", "id=" + widget_id("Fill & Sign dates", "ComboBox")});
    json line;
    for (int i = 0; i < 100 && line.is_null(); ++i) {
      const json options = ok({"inspect", "role=ListBoxOption"});
      for (const json& w : options["widgets"]) {
        if (w.value("label", "").ends_with("   yyyy-mm-dd") && w.contains("rect")) line = w;
      }
    }
    ASSERT_TRUE(line.is_object());
    const json& r = line["rect"];
    ASSERT_TRUE(
        person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
            .has_value());
    for (int i = 0; i < 100 && !ok({"inspect", "role=ListBoxOption"})["widgets"].empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ok({"inspect", "role=ListBoxOption"})["widgets"].empty()) << "the list stayed open";
    EXPECT_TRUE(combo_value("Fill & Sign dates").ends_with("   yyyy-mm-dd")) << combo_value("Fill & Sign dates");
    std::string pattern;
    const json fields = ok({"inspect", "query=Pattern"});
    for (const json& w : fields["widgets"]) {
      if (w.value("label", "") == "Pattern" && w.value("role", "") == "TextInput") pattern = w.value("value", "");
    }
    EXPECT_EQ(pattern, "yyyy-mm-dd");
  }
  press_at("Name on new comments");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ok({"type", "text=Ada Tester"});
  for (const char* label : {"Edit", "Reopen the files that were open when Vellumor last closed",
                            "Flatten Fill & Sign when saving", "Enable Acrobat JavaScript"}) {
    press_at(label);
  }
  // Russian month names cannot be written as Western European text: the dialog says which letters.
  ok({"click", "id=" + widget_id("Language", "ComboBox")});
  click("Русский");
  ok({"click", "id=" + widget_id("Fill & Sign dates", "ComboBox")});
  const json options = ok({"inspect", "role=ListBoxOption"});
  std::string long_month;
  for (const json& w : options["widgets"]) {
    if (w["label"].get<std::string>().ends_with("   d mmmm yyyy")) long_month = w["id"].get<std::string>();
  }
  ASSERT_FALSE(long_month.empty()) << options.dump();
  ok({"click", "id=" + long_month});
  shown = labels();
  EXPECT_TRUE(std::ranges::any_of(shown, [](const std::string& l) {
    return l.find("can't be written into the PDF yet: Fill & Sign text is Western European only.") != std::string::npos;
  }));
  ok({"click", "id=" + widget_id("Interface language", "ComboBox")});
  click("Deutsch");
  // The interface changes language on the spot.
  shown = labels();
  EXPECT_TRUE(shown.contains("Ordner anheften…"));
  click("OK");
  EXPECT_EQ(state()["home_dialog"], nullptr);
  command("view.theme.dark");
  close_window();

  const json saved = stored_settings();
  EXPECT_EQ(saved["theme"], "Dark");
  EXPECT_EQ(saved["default_layout"], "single");
  EXPECT_EQ(saved["default_zoom"], "6400%");
  EXPECT_EQ(saved["date_format"], "d mmmm yyyy");
  EXPECT_EQ(saved["date_language"], "ru");
  EXPECT_EQ(saved["language"], "de");
  EXPECT_EQ(saved["author"], "Ada Tester");
  EXPECT_EQ(saved["default_mode"], "edit");
  EXPECT_EQ(saved["reopen_last_session"], true);
  EXPECT_EQ(saved["flatten_fill_sign"], true);
  EXPECT_EQ(saved["javascript"], false);

  start();
  EXPECT_TRUE(labels().contains("Ordner anheften…"));
  command("app.preferences");
  // The stored choices come back chosen, in German: the page display on its selectable labels,
  // the zoom on its radio buttons.
  const auto selected = [&](const std::string& label) {
    const json found = ok({"inspect", "query=" + label});
    for (const json& w : found["widgets"]) {
      if (w["label"] == label) return w.value("toggled", "") == "true" || w.value("selected", false);
    }
    return false;
  };
  EXPECT_TRUE(selected("Einzelseite"));
  EXPECT_TRUE(selected("Benutzerdefiniert"));
  // The page display is a row of labels to pick, the zoom a row of radio buttons.
  EXPECT_EQ(rect_and_role("Einzelseite").second, "Button");
  EXPECT_EQ(rect_and_role("Benutzerdefiniert").second, "CheckBox");
  EXPECT_FALSE(selected("Auf Seitenebene zoomen"));
  EXPECT_FALSE(selected("Fortlaufendes Scrollen"));
  EXPECT_EQ(state()["chrome"]["theme"], "Dark");
  // The switches come back as they were left, the scripts' one read from the engine.
  const auto toggled = [&](const std::string& label) {
    std::string value;
    const json listed = ok({"inspect", "query=" + label})["widgets"];
    for (const json& w : listed) {
      if (w.value("label", "") == label) value = w.value("toggled", "");
    }
    return value;
  };
  EXPECT_EQ(toggled("Dateien erneut \u00f6ffnen, die beim letzten Beenden von Vellumor ge\u00f6ffnet waren"), "true");
  EXPECT_EQ(toggled("Ausf\u00fcllen und signieren beim Speichern reduzieren"), "true");
  EXPECT_EQ(toggled("Acrobat JavaScript aktivieren"), "false");
  EXPECT_EQ(state()["default_mode"], "edit");
  // A document opened now takes the stored page display and zoom.
  ok({"set", "key=dialog", "value=none"});
  const fs::path document = scratch_.path() / "defaults.pdf";
  std::ofstream(document, std::ios::binary) << one_page_pdf(0);
  ok({"open", "path=" + document.string()});
  const json opened = state()["active"];
  EXPECT_EQ(opened["layout"], "Single");
  EXPECT_EQ(opened["zoom_percent"], 6400);
  // A note begun on the page is signed with the stored name.
  ok({"set", "key=quick", "value=note"});
  ok({"set", "key=zoom", "value=100"});
  const json page = wait_for([](const json& st) {
    return st["active"].is_object() && !st["active"]["pages_visible"].empty();
  })["active"]["pages_visible"][0]["rect"];
  ok({"click", "x=" + std::to_string((page[0].get<double>() + page[2].get<double>()) / 2),
      "y=" + std::to_string((page[1].get<double>() + page[3].get<double>()) / 2)});
  wait_for([](const json& st) { return st["comment_tools"]["composer"].is_object(); });
  EXPECT_TRUE(labels().contains("Ada Tester"));
  ok({"key", "key=Escape"});
  close_window();

  // The file open at the close comes back at the next start.
  start();
  const json reopened = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(fs::path(reopened["documents"][0].value("path", "")).filename(), "defaults.pdf")
      << reopened["documents"].dump();
  close_window();

  // A settings folder that cannot be written: the window still runs and closes normally.
  const fs::path blocked = scratch_.path() / "blocked";
  fs::create_directories(blocked);
  std::ofstream(blocked / "Vellumor") << "a file where the folder should be";
  start({{"XDG_DATA_HOME", blocked.string()}});
  EXPECT_EQ(state()["home"], true);
  close_window();
}

// A form with one text field, for the fields banner and its highlight toggle.
std::string form_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [5 0 R] >>");
  pdf.add_stream("", "0.9 g 0 0 300 200 re f\n");
  pdf.add("<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [40 120 200 142] /P 3 0 R >>");
  return pdf.build("/Root 1 0 R");
}

// The settings made on the signing, form, stamp and home screens rather than in Preferences:
// each is made with the pointer and keys where the tree puts them, and after a restart each is
// read back from the screen it drives, not only from the record.
TEST_F(HomeWindow, SigningFormStampAndFolderSettingsMadeOnTheirScreensComeBackAfterARestart) {
  const fs::path answers = scratch_.path() / "answers.txt";
  const std::map<std::string, std::string> env = {{"QUIRELET_DIALOG_ANSWERS", answers.string()},
                                                  {"USER", "Ann Example"}};
  const auto answer = [&](const fs::path& path) { std::ofstream(answers, std::ios::app) << path.string() << "\n"; };
  const fs::path scans = home() / "Scans";
  fs::create_directories(scans);
  std::ofstream(scans / "scan.pdf", std::ios::binary) << one_page_pdf(1);
  const fs::path form = scratch_.path() / "form.pdf";
  std::ofstream(form, std::ios::binary) << form_pdf();
  const fs::path mark = scratch_.path() / "mark.pdf";
  std::ofstream(mark, std::ios::binary) << one_page_pdf(2);
  // A store folder holding one identity, made by the command-line tool.
  const fs::path store = scratch_.path() / "Company IDs";
  fs::create_directories(store);
  const std::string store_password = "St0re-Secret!";
  {
    const fs::path script = scratch_.path() / "make-id.json";
    std::ofstream(script) << json::array({{{"tool", "sign_id_create"},
                                           {"args",
                                            {{"name", "Store Clerk"},
                                             {"password", store_password},
                                             {"key", "p256"},
                                             {"path", (store / "clerk.p12").string()}}}}})
                                 .dump();
    const auto made = ui::testing::run_program(QUIRELET_CLI_PATH, {"run", "--script", script.string(), "--root", "/"},
                                               {{"ASAN_OPTIONS", "detect_leaks=0"}}, {}, std::chrono::seconds(120));
    ASSERT_TRUE(made.has_value());
    ASSERT_EQ(made->exit_code, 0) << made->standard_error;
  }
  // The last widget of that label (a dialog is drawn after the screen behind it), of that role
  // when one is given.
  const auto last_of = [&](const std::string& label, const std::string& role = {}) {
    json found;
    const json listed = ok({"inspect", "query=" + label, "limit=5000"})["widgets"];
    for (const json& w : listed) {
      if (w.value("label", "") == label && (role.empty() || w.value("role", "") == role) && w.contains("rect")) {
        found = w;
      }
    }
    return found;
  };
  const auto press = [&](const json& w, const std::string& button = "primary") {
    ASSERT_TRUE(w.is_object()) << "nothing to press";
    const json& r = w["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2), "button=" + button});
  };
  // That widget once it stands still: a dialog lays itself out over its first frames and moves
  // as it grows, so a place read at once may be left before the pointer gets there.
  const auto shown_when = [&](const std::string& label, const std::string& role = {}) {
    json before;
    for (int i = 0; i < 50; ++i) {
      const json w = last_of(label, role);
      if (w.is_object() && before.is_object() && w["rect"] == before["rect"]) return w;
      before = w;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ADD_FAILURE() << "never shown: " << label;
    return json();
  };
  const auto type_into = [&](const std::string& field, const std::string& text) {
    press(shown_when(field, last_of(field, "TextInput").is_object() ? "TextInput" : "PasswordInput"));
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=" + json(text).dump()});
  };
  const auto open_document = [&](const fs::path& path) {
    ok({"open", "path=" + path.string()});
    wait_for([&](const json& st) {
      return std::ranges::any_of(st["documents"],
                                 [&](const json& d) { return d.value("path", "") == path.string(); }) &&
             st["active"].is_object() && !st["active"]["pages_visible"].empty();
    });
  };
  // The stamps panel, scrolled down to its custom stamps and the button that makes one.
  const auto stamps_panel = [&] {
    command("comment.stamp");
    const json hint = shown_when("Choose a stamp, then click on the page to place it.");
    ASSERT_TRUE(hint.is_object());
    auto person = RealInput::open(server_->display());
    ASSERT_TRUE(person.has_value()) << person.error();
    // Forty notches go well past the panel's end, which stops the scroll there.
    ASSERT_TRUE(person->wheel(hint["rect"][0].get<double>() + 20, hint["rect"][3].get<double>() + 40, 40).has_value());
  };
  const auto fill_sign_tools = [&] {
    // From another tool's panel, back to the tools panel's tiles first.
    if (const json back = last_of("Back to all tools"); back.is_object()) press(back);
    (void)shown_when("Fill & Sign");
    // The tools panel's tile, drawn before the tool rail's button of the same name.
    const std::string tile = first_clickable_id(ok({"inspect", "query=Fill & Sign"})["widgets"], "Fill & Sign");
    ASSERT_FALSE(tile.empty());
    ok({"click", "id=" + tile});
  };

  start(env);
  // A pinned folder, chosen through the folder picker from the home screen's button.
  answer(scans);
  press(last_of("Pin a folder…"));
  wait_for([&](const json& st) { return st["pinned_folders"] == json({scans.string()}); });

  // The fields banner's toggle.
  open_document(form);
  press(shown_when("Highlight fields"));
  shown_when("Hide field highlights");

  // A custom stamp from a file, named in its dialog.
  stamps_panel();
  answer(mark);
  press(shown_when("Create custom stamp…"));
  wait_for([](const json& st) { return st["dialog"] == "CreateStamp"; });
  type_into("Name:", "Checked");
  press(shown_when("OK"));
  wait_for([](const json& st) { return st["dialog"].is_null() && st["scripts"]["custom_stamps"].size() == 1; });

  // A drawn signature and typed initials, from the pad.
  fill_sign_tools();
  press(shown_when("Add signature"));
  wait_for([](const json& st) { return st["dialog"] == "Signature"; });
  press(shown_when("Draw", "Button"));
  {
    const json pad = shown_when("Signature pad");
    ASSERT_TRUE(pad.is_object());
    const double x = pad["rect"][0].get<double>() + 40, y = pad["rect"][3].get<double>() - 40;
    ok({"drag", "from=" + json({x, y}).dump(), "to=" + json({x + 120, y - 60}).dump()});
  }
  press(shown_when("Apply"));
  wait_for([](const json& st) { return st["fill_sign"]["signature"] == "drawn"; });
  ok({"key", "key=Escape"});
  press(shown_when("Add initials"));
  wait_for([](const json& st) { return st["dialog"] == "Signature"; });
  press(shown_when("Apply"));
  wait_for([](const json& st) { return st["fill_sign"]["initials"] == "typed"; });
  ok({"key", "key=Escape"});

  // A digital ID made in the signing dialog's Configure step.
  command("sign.certify_invisible");
  wait_for([](const json& st) { return st["signing"]["dialog"]["step"] == "Configure"; });
  type_into("Name", "Jane Tester");
  type_into("Password", "sesame!");
  type_into("Confirm Password", "sesame!");
  press(shown_when("Save"));
  wait_for([](const json& st) { return st["signing"]["dialog"]["step"] == "ChooseId"; });
  ok({"key", "key=Escape"});
  wait_for([](const json& st) { return st["dialog"].is_null(); });

  // The certificate store folder, chosen in Preferences.
  command("app.preferences");
  answer(store);
  press(shown_when("Choose folder…"));
  wait_for([&](const json& st) { return st["signing"]["store"]["folder"] == store.string(); });
  press(shown_when("OK"));
  EXPECT_EQ(state()["home_dialog"], nullptr);
  close_window();

  const json saved = stored_settings();
  EXPECT_EQ(saved["pinned_folders"], json({scans.string()}));
  EXPECT_EQ(saved["highlight_fields"], true);
  EXPECT_EQ(saved["certificate_store"], store.string());
  ASSERT_EQ(saved["custom_stamps"].size(), 1u) << saved["custom_stamps"].dump();
  EXPECT_EQ(saved["custom_stamps"][0]["name"], "Checked");
  EXPECT_TRUE(saved["signature"].is_array()) << saved["signature"].dump();
  EXPECT_TRUE(saved["initials"].is_object()) << saved["initials"].dump();
  ASSERT_EQ(saved["digital_ids"].size(), 1u) << saved["digital_ids"].dump();
  EXPECT_EQ(saved["digital_ids"][0]["name"], "Jane Tester");

  start(env);
  // The home screen lists the pinned folder's files.
  json s = wait_for([](const json& st) { return !st["folder_scans"].empty(); });
  EXPECT_EQ(s["folder_scans"][0]["path"], scans.string());
  shown_when("scan.pdf");
  EXPECT_TRUE(last_of("Unpin Scans").is_object());

  // A form opened now shows its fields highlighted: the toggle offers to hide them.
  open_document(form);
  shown_when("Hide field highlights");
  EXPECT_FALSE(last_of("Highlight fields").is_object());

  // The stamp is listed in the stamps panel, and its row arms it.
  stamps_panel();
  press(shown_when("Checked", "Button"));
  EXPECT_EQ(state()["active"]["tool"], "custom-stamp-0");

  // The saved signature and initials stand in the Fill & Sign tools, and using one arms its
  // tool without the pad.
  fill_sign_tools();
  press(shown_when("Use signature"));
  s = state();
  EXPECT_EQ(s["dialog"], nullptr);
  EXPECT_EQ(s["active"]["tool"], "sign.fill.signature");
  EXPECT_EQ(s["fill_sign"]["signature"], "drawn");
  press(shown_when("Use initials"));
  s = state();
  EXPECT_EQ(s["dialog"], nullptr);
  EXPECT_EQ(s["active"]["tool"], "sign.fill.initials");
  EXPECT_EQ(s["fill_sign"]["initials"], "typed");
  ok({"key", "key=Escape"});

  // The preferences show the store folder; with its password typed, the signing dialog lists
  // the ID made before the restart first, then the store's.
  command("app.preferences");
  EXPECT_EQ(shown_when("Certificate store folder", "TextInput").value("value", ""), store.string());
  type_into("Store password", store_password);
  press(shown_when("OK"));
  command("sign.certify_invisible");
  s = wait_for([](const json& st) { return st["signing"]["dialog"].is_object(); });
  EXPECT_EQ(s["signing"]["dialog"]["step"], "ChooseId");
  ASSERT_EQ(s["signing"]["digital_ids"].size(), 2u) << s["signing"].dump();
  EXPECT_EQ(s["signing"]["digital_ids"][0]["name"], "Jane Tester");
  EXPECT_EQ(s["signing"]["digital_ids"][1]["name"], "Store Clerk");
  press(shown_when("Jane Tester"));
  EXPECT_EQ(state()["signing"]["dialog"]["selected_id"], 0);
  ok({"key", "key=Escape"});
  close_window();
}

// The autosave steps keep their pace while no copy waits: a document first changed just after a
// step is copied at the next step, not at once.
TEST_F(HomeWindow, ADocumentChangedBetweenAutosaveStepsIsCopiedAtTheNextStep) {
  const fs::path document = scratch_.path() / "paced.pdf";
  std::ofstream(document, std::ios::binary) << one_page_pdf(0);
  start({{"QUIRELET_AUTOSAVE_SECONDS", "6"}});
  ok({"open", "path=" + document.string()});
  // Asked for its state, the window draws frames all along, and passes the first step.
  const auto asked_until = [&](std::chrono::steady_clock::duration span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      EXPECT_EQ(state()["recovery_copies"], 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  };
  asked_until(std::chrono::milliseconds(6500));
  command("page.rotate");
  asked_until(std::chrono::seconds(1));
  wait_for([](const json& st) { return st["recovery_copies"] == 1; });
}

// A file named on the command line by a relative path is the file of the folder the window
// started in: the tab and its recovery record hold its whole path, so after a crash a window
// started elsewhere recovers it and saves into that file.
TEST_F(HomeWindow, AFileNamedRelativelyOnTheCommandLineIsRecoveredIntoItsOwnFolder) {
  const fs::path folder = scratch_.path() / "letters";
  fs::create_directories(folder);
  const fs::path document = folder / "letter.pdf";
  std::ofstream(document, std::ios::binary) << one_page_pdf(0);
  start({{"QUIRELET_AUTOSAVE_SECONDS", "1"}}, {"letter.pdf"}, folder);
  json s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["documents"][0]["path"], document.string());
  command("page.rotate");
  wait_for([](const json& st) { return st["recovery_copies"] == 1; });
  const auto recorded_path = [&] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(recovery(), error)) {
      if (entry.path().extension() != ".json") continue;
      const auto record = ui::testing::read_json(entry.path());
      if (record && record->contains("path")) return (*record)["path"];
    }
    return json();
  };
  wait_for([&](const json&) { return recorded_path().is_string(); });
  EXPECT_EQ(recorded_path(), document.string());
  window_.reset();  // killed: the copy stays

  // Started from another folder that holds a file of the same name, the window recovers the
  // change into the first one.
  const fs::path elsewhere = scratch_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "letter.pdf", std::ios::binary) << one_page_pdf(0);
  start({}, {}, elsewhere);
  wait_for([](const json& st) { return st["home_dialog"] == "recovery"; });
  click("Recover");
  s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["documents"][0]["path"], document.string());
  command("file.save");
  wait_for([](const json& st) { return st["recovery_copies"] == 0; });
  const auto rotated = [](const fs::path& file) {
    return testing::run_program({"/usr/bin/qpdf", "--json", file.string()}).output.find("\"/Rotate\": 90") !=
           std::string::npos;
  };
  EXPECT_TRUE(rotated(document));
  EXPECT_FALSE(rotated(elsewhere / "letter.pdf"));
}

TEST_F(HomeWindow, TheRecoveryQuestionKeepsItsOwnGapsUnderHeadingAndSentence) {
  fs::create_directories(recovery());
  std::ofstream(recovery() / "k1.pdf", std::ios::binary) << one_page_pdf(0);
  std::ofstream(recovery() / "k1.json")
      << R"({"key":"k1","name":"report.pdf","path":null,"saved_at":1,"encrypted":false})";
  start();
  wait_for([](const json& st) { return st["dialog"] == "Recovery"; });
  const auto top_and_bottom = [&](const std::string& label) {
    const json rect = rect_and_role(label).first;
    EXPECT_TRUE(rect.is_array()) << label;
    return rect.is_array() ? std::pair(rect[1].get<double>(), rect[3].get<double>()) : std::pair(0.0, 0.0);
  };
  const auto heading = top_and_bottom("Recover unsaved documents?");
  const auto sentence =
      top_and_bottom("Vellumor didn't shut down normally. These documents had changes that were autosaved:");
  const auto name = top_and_bottom("report.pdf");
  // 6 points under the 22-point heading row (its 18-point text sits inside it), 8 under the
  // sentence and the grid's 3-point cell padding above the first name; the item spacing adds nothing.
  EXPECT_GE(sentence.first - heading.second, 6);
  EXPECT_LE(sentence.first - heading.second, 6 + 4 + 1);
  EXPECT_NEAR(name.first - sentence.second, 8 + 3, 1);
}

TEST_F(HomeWindow, ChangesOfAKilledWindowAreOfferedBackAndRecovered) {
  const fs::path document = scratch_.path() / "report.pdf";
  std::ofstream(document, std::ios::binary) << one_page_pdf(0);
  start({{"QUIRELET_AUTOSAVE_SECONDS", "1"}});
  ok({"open", "path=" + document.string()});
  command("page.rotate");
  wait_for([](const json& st) { return st["recovery_copies"] == 1; });
  const auto copies = [&] {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(recovery(), error)) names.push_back(entry.path().extension());
    std::ranges::sort(names);
    return names;
  };
  wait_for([&](const json&) { return copies() == std::vector<std::string>{".json", ".pdf"}; });
  window_.reset();  // killed: no clean exit removes the copy

  // A record left without its copy is cleaned away, never offered.
  std::ofstream(recovery() / "stale.json")
      << R"({"key":"stale","name":"stale.pdf","path":null,"saved_at":1,"encrypted":false})";
  start();
  json s = state();
  EXPECT_EQ(s["home_dialog"], "recovery");
  EXPECT_EQ(s["dialog"], "Recovery");
  const std::set<std::string> shown = labels();
  for (const char* text : {"Recover unsaved documents?",
                           "Vellumor didn't shut down normally. These documents had changes that were autosaved:",
                           "report.pdf", "just now", "Recover", "Discard"}) {
    EXPECT_TRUE(shown.contains(text)) << text;
  }
  EXPECT_FALSE(shown.contains("stale.pdf"));
  EXPECT_FALSE(fs::exists(recovery() / "stale.json"));
  click("Recover");
  s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["home_dialog"], nullptr);
  EXPECT_EQ(s["documents"][0]["name"], "report.pdf");
  EXPECT_EQ(s["documents"][0]["path"], document.string());
  EXPECT_EQ(s["documents"][0]["dirty"], true);
  EXPECT_EQ(s["recovery_copies"], 1);
  // The recovered document is one revision on from a document just opened: what was bound to
  // it as opened no longer holds.
  const fs::path other = scratch_.path() / "other.pdf";
  std::ofstream(other, std::ios::binary) << one_page_pdf(0);
  ok({"open", "path=" + other.string()});
  s = wait_for([](const json& st) { return st["documents"].size() == 2; });
  EXPECT_EQ(s["documents"][0]["revision"].get<std::uint64_t>(), s["documents"][1]["revision"].get<std::uint64_t>() + 1);
  command("file.close");
  s = wait_for([](const json& st) { return st["documents"].size() == 1; });

  // Saving writes the recovered change to the document's own file and removes the copy.
  command("file.save");
  wait_for([](const json& st) { return st["recovery_copies"] == 0; });
  EXPECT_TRUE(copies().empty());
  const auto check = testing::run_program({"/usr/bin/qpdf", "--check", document.string()}, true);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  const auto dump = testing::run_program({"/usr/bin/qpdf", "--json", document.string()});
  EXPECT_NE(dump.output.find("\"/Rotate\": 90"), std::string::npos);

  // Discard at the next start deletes the copies it offered and opens nothing.
  window_.reset();
  std::ofstream(recovery() / "5-1-1.pdf", std::ios::binary) << one_page_pdf(1);
  std::ofstream(recovery() / "5-1-1.json")
      << R"({"key":"5-1-1","name":"draft.pdf","path":null,"saved_at":5,"encrypted":true})";
  start();
  EXPECT_TRUE(labels().contains("draft.pdf"));
  // Escape closes the offer without a choice: the copies wait for the next start.
  ok({"key", "key=Escape"});
  s = wait_for([](const json& st) { return st["dialog"].is_null(); });
  EXPECT_EQ(s["home_dialog"], nullptr);
  EXPECT_EQ(copies(), (std::vector<std::string>{".json", ".pdf"}));
  window_.reset();
  start();
  EXPECT_TRUE(std::ranges::any_of(labels(), [](const std::string& l) { return l.ends_with(" · password-protected"); }));
  click("Discard");
  s = state();
  EXPECT_EQ(s["home_dialog"], nullptr);
  EXPECT_EQ(s["documents"], json::array());
  EXPECT_TRUE(copies().empty());
}

TEST_F(HomeWindow, APasswordProtectedCopyTakesItsPathOnceItsPasswordOpensIt) {
  // Two copies left by a killed run: a plain one, the newer, and a password-protected one.
  fs::create_directories(recovery());
  const fs::path plain = scratch_.path() / "plain.pdf";
  const fs::path locked = scratch_.path() / "locked.pdf";
  std::ofstream(recovery() / "9-1-1.pdf", std::ios::binary) << one_page_pdf(1);
  std::ofstream(recovery() / "9-1-1.json")
      << json{{"key", "9-1-1"}, {"name", "plain.pdf"}, {"path", plain.string()}, {"saved_at", 9}, {"encrypted", false}}
             .dump();
  std::ofstream(scratch_.path() / "open.pdf", std::ios::binary) << one_page_pdf(2);
  const auto encrypted = testing::run_program({"/usr/bin/qpdf", (scratch_.path() / "open.pdf").string(), "--encrypt",
                                               "pw", "owner", "256", "--", (recovery() / "8-1-2.pdf").string()});
  ASSERT_EQ(encrypted.exit_code, 0) << encrypted.output;
  std::ofstream(recovery() / "8-1-2.json")
      << json{{"key", "8-1-2"}, {"name", "locked.pdf"}, {"path", locked.string()}, {"saved_at", 8}, {"encrypted", true}}
             .dump();
  start();
  ASSERT_EQ(state()["home_dialog"], "recovery");
  click("Recover");

  // The plain copy is open under its own path; the other waits for its password, and a wrong
  // one asks again without giving the waiting record to any document.
  json s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["documents"][0]["path"], plain.string());
  click("Password");
  ok({"type", "text=nope"});
  click("Open");
  s = state();
  ASSERT_EQ(s["documents"].size(), 1u);
  EXPECT_EQ(s["documents"][0]["path"], plain.string());
  click("Password");
  for (int i = 0; i < 4; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=pw"});
  click("Open");
  s = wait_for([](const json& st) { return st["documents"].size() == 2; });
  EXPECT_EQ(s["documents"][0]["path"], plain.string());
  EXPECT_EQ(s["documents"][1]["name"], "locked.pdf");
  EXPECT_EQ(s["documents"][1]["path"], locked.string());
  EXPECT_EQ(s["documents"][1]["dirty"], true);
  EXPECT_EQ(s["recovery_copies"], 2);
}

TEST_F(HomeWindow, ARecoveryOfferAndAStartUpPasswordPromptComeOneAfterTheOther) {
  // A password-protected file named on the command line and a copy left by a killed run: both
  // are shown, the offer is answered first, then the prompt (after the recovered copy's own
  // prompt, if any).
  struct Case {
    bool copy_encrypted;
    const char* choice;
    std::vector<std::string> prompts;  // the prompts that follow the choice, in order
    std::size_t documents;             // open at the end
  };
  const Case cases[] = {
      {false, "Recover", {"locked.pdf"}, 2},
      {false, "Discard", {"locked.pdf"}, 1},
      {true, "Recover", {"copy.pdf", "locked.pdf"}, 2},
  };
  std::ofstream(scratch_.path() / "open.pdf", std::ios::binary) << one_page_pdf(2);
  const fs::path locked = scratch_.path() / "locked.pdf";
  const auto encrypt = [&](const fs::path& to) {
    const auto made = testing::run_program({"/usr/bin/qpdf", (scratch_.path() / "open.pdf").string(), "--encrypt", "pw",
                                            "owner", "256", "--", to.string()});
    ASSERT_EQ(made.exit_code, 0) << made.output;
  };
  encrypt(locked);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + (c.copy_encrypted ? " an encrypted copy" : " a plain copy"));
    fs::remove_all(recovery());
    fs::create_directories(recovery());
    if (c.copy_encrypted) {
      encrypt(recovery() / "7-1-1.pdf");
    } else {
      std::ofstream(recovery() / "7-1-1.pdf", std::ios::binary) << one_page_pdf(1);
    }
    std::ofstream(recovery() / "7-1-1.json") << json{
        {"key", "7-1-1"},
        {"name", "copy.pdf"},
        {"path", nullptr},
        {"saved_at", 7},
        {"encrypted", c.copy_encrypted}}.dump();
    start({}, {locked.string()});
    json s = wait_for([](const json& st) { return st["dialog"] == "Recovery" && st["password_prompt"] == true; });
    // Both are on screen while both wait; the offer, asked in the same frame after the prompt,
    // stands in front of it and is answered first.
    std::set<std::string> shown = labels();
    EXPECT_TRUE(shown.contains("Recover unsaved documents?"));
    EXPECT_TRUE(shown.contains("Password required"));
    click(c.choice);
    s = wait_for([](const json& st) { return st["dialog"].is_null(); });
    for (const std::string& name : c.prompts) {
      SCOPED_TRACE(name);
      s = wait_for([](const json& st) { return st["password_prompt"] == true; });
      EXPECT_EQ(s["password_prompt_details"]["name"], name);
      EXPECT_TRUE(labels().contains("Password required"));
      click("Password");
      ok({"type", "text=pw"});
      click("Open");
      s = wait_for([&](const json& st) {
        return st["password_prompt"] == false || st["password_prompt_details"]["name"] != name;
      });
    }
    EXPECT_EQ(s["password_prompt"], false);
    s = wait_for([&](const json& st) { return st["documents"].size() == c.documents; });
    std::set<std::string> names;
    for (const json& document : s["documents"]) names.insert(document["name"].get<std::string>());
    EXPECT_TRUE(names.contains("locked.pdf"));
    EXPECT_EQ(names.contains("copy.pdf"), std::string(c.choice) == "Recover");
    // Discard removed the copy; a recovered one stays until its document is saved or closed.
    EXPECT_EQ(fs::exists(recovery() / "7-1-1.pdf"), std::string(c.choice) == "Recover");
    window_.reset();
  }
}

TEST_F(HomeWindow, TheDocumentsOfTheLastSessionComeBackWithTheirPages) {
  const fs::path first = scratch_.path() / "first.pdf";
  const fs::path gone = scratch_.path() / "gone.pdf";
  const fs::path last = scratch_.path() / "last.pdf";
  std::ofstream(first, std::ios::binary) << pages_pdf(3);
  std::ofstream(gone, std::ios::binary) << pages_pdf(1);
  std::ofstream(last, std::ios::binary) << pages_pdf(6);
  start();
  command("app.preferences");
  click("Reopen the files that were open when Vellumor last closed");
  click("OK");
  ok({"open", "path=" + first.string()});
  ok({"set", "key=page", "value=2"});
  ok({"open", "path=" + gone.string()});
  command("create.blank");
  ok({"open", "path=" + last.string()});
  ok({"set", "key=page", "value=5"});
  // Quitting with unsaved changes: the prompt closes the documents one by one, and those it
  // closes are still the ones to come back.
  command("page.rotate");
  ASSERT_TRUE(server_->close_windows().has_value());
  wait_for([](const json& s) { return s["close_prompt"] == true; });
  click("Don't save");
  // The second answer closes the window, which may end the connection before it replies.
  wait_for([](const json& s) { return s["close_prompt"] == true && s["documents"].size() == 3; });
  const json answer = ok({"inspect", "query=Don't save"});
  std::string button;
  for (const json& widget : answer["widgets"]) {
    if (widget.value("label", "") == "Don't save") button = widget["id"].get<std::string>();
  }
  ASSERT_FALSE(button.empty());
  (void)ui::testing::run_program(QUIRELET_CLI_PATH, {"ui", "--control", control().string(), "click", "id=" + button},
                                 {{"ASAN_OPTIONS", "detect_leaks=0"}}, {}, std::chrono::seconds(60));
  const auto ended = window_->wait(std::chrono::seconds(60));
  ASSERT_TRUE(ended.has_value()) << ended.error();
  window_.reset();
  const json saved = stored_settings()["last_session"];
  EXPECT_EQ(saved["files"], json({{{"path", first.string()}, {"page", 1}},
                                  {{"path", gone.string()}, {"page", 0}},
                                  {{"path", last.string()}, {"page", 4}}}))
      << "the never-saved document is left out";
  EXPECT_EQ(saved["active"], last.string());

  // A file that has gone since is skipped without a word; the others open where they were, the
  // active one in front, from their files as saved (the rotation was not kept).
  fs::remove(gone);
  start();
  json s = wait_for([](const json& st) { return st["documents"].size() == 2; });
  EXPECT_EQ(s["documents"][0]["name"], "first.pdf");
  EXPECT_EQ(s["documents"][1]["name"], "last.pdf");
  EXPECT_EQ(s["documents"][1]["active"], true);
  EXPECT_EQ(s["documents"][1]["dirty"], false);
  EXPECT_EQ(s["active"]["page"], 5);
  EXPECT_EQ(s["notice"], nullptr);
  command("file.close");
  s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["active"]["page"], 2);

  // With the preference off, nothing is remembered and nothing comes back.
  command("app.preferences");
  click("Reopen the files that were open when Vellumor last closed");
  click("OK");
  close_window();
  EXPECT_TRUE(stored_settings()["last_session"].is_null());
  start();
  EXPECT_EQ(state()["documents"].size(), 0U);
  close_window();
}

// Every key of the settings record, each away from its default, comes back from a restart as
// it was stored: what the engine keeps (dates, scripts, trusted certificates) is written back
// from the engine, so a value that never reached it is lost here too.
TEST_F(HomeWindow, EveryStoredSettingSurvivesARestart) {
  const fs::path kept = scratch_.path() / "kept.pdf";
  std::ofstream(kept, std::ios::binary) << one_page_pdf(0);
  const fs::path folder = scratch_.path() / "scans";
  fs::create_directories(folder);
  const fs::path key = scratch_.path() / "signer.key";
  const fs::path certificate = scratch_.path() / "signer.pem";
  const auto made = ui::testing::run_program(
      "/usr/bin/openssl",
      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj",
       "/CN=Settings Signer", "-days", "3650", "-keyout", key.string(), "-out", certificate.string()},
      {}, {}, std::chrono::seconds(60));
  if (!made || made->exit_code != 0) GTEST_SKIP() << "no openssl to make a certificate with";
  std::ifstream pem_in(certificate);
  const std::string pem{std::istreambuf_iterator<char>(pem_in), std::istreambuf_iterator<char>()};
  const json record = {
      {"actions",
       {{{"description", "d"},
         {"name", "Publish"},
         {"steps", json::array({json::array({"add_watermark", "DRAFT"})})}}}},
      {"author", "Ada Tester"},
      {"certificate_store", folder.string()},
      {"combine_columns",
       {{"order", {"size", "name", "pages", "modified", "warnings"}}, {"widths", {200.5, 150, 90, 100, 300}}}},
      {"comments_panel_closed", true},
      {"custom_stamps", {{{"category", "Mine"}, {"data", "AAEC"}, {"file", "a.png"}, {"name", "A"}, {"page", 0}}}},
      {"date_format", "dd.mm.yyyy"},
      {"date_language", "fr"},
      {"default_layout", "single"},
      {"default_mode", "edit"},
      {"default_zoom", "150%"},
      {"digital_ids",
       {{{"email", "me@example.com"}, {"expires", "2030"}, {"issuer", "CA"}, {"name", "Me"}, {"path", "/ids/me.p12"}}}},
      {"flatten_fill_sign", true},
      {"highlight_fields", true},
      {"initials", {{"Typed", "AT"}}},
      {"javascript", false},
      {"language", "de"},
      {"last_session", {{"active", kept.string()}, {"files", {{{"page", 0}, {"path", kept.string()}}}}}},
      {"pinned_folders", {folder.string()}},
      {"recent", {{{"name", "kept.pdf"}, {"pages", 1}, {"path", kept.string()}, {"size", fs::file_size(kept)}}}},
      {"reopen_last_session", true},
      {"signature", {{{1.5, 2.0}, {3.0, 4.0}}}},
      {"signature_image", nullptr},
      {"signature_text", nullptr},
      {"theme", "Dark"},
      {"trusted", {pem}},
  };
  seed_settings(record);
  start();
  const json s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["panels"]["comments_panel_closed"], true);
  EXPECT_EQ(s["signing"]["trusted"], json::array({"Settings Signer"}));
  close_window();
  const json saved = stored_settings();
  for (const auto& [name, value] : record.items()) EXPECT_EQ(saved[name], value) << name;
  EXPECT_EQ(saved.size(), record.size());

  // Opening the comments panel forgets that it was closed, and the next start knows it.
  start();
  wait_for([](const json& st) { return st["documents"].size() == 1; });
  command("comment.list");
  EXPECT_EQ(state()["panels"]["comments_panel_closed"], false);
  close_window();
  EXPECT_EQ(stored_settings()["comments_panel_closed"], false);
}

TEST_F(HomeWindow, APinnedFolderOfCorpusFilesListsItsNewestPdfsFirst) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path folder = *testing::corpus_dir() / "structure";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "the corpus has no " << folder;
  std::map<std::string, fs::file_time_type> pdfs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") {
      pdfs[entry.path().filename().string()] = entry.last_write_time();
    }
  }
  ASSERT_FALSE(pdfs.empty());
  start();
  pin_through_picker(folder.string());
  json s = wait_for([&](const json& st) { return !st["folder_scans"].empty(); });
  EXPECT_EQ(s["folder_scans"][0]["path"], folder.string());
  EXPECT_EQ(s["folder_scans"][0]["total"], pdfs.size());
  EXPECT_EQ(s["folder_scans"][0]["shown"], std::min<std::size_t>(pdfs.size(), 100));
  // The rows on screen, top to bottom, are the folder's newest files.
  std::vector<std::string> rows;
  const json tree = ok({"inspect", "limit=5000"});
  for (const json& widget : tree["widgets"]) {
    const std::string label = widget.value("label", "");
    if (pdfs.contains(label) && widget.value("clickable", false)) rows.push_back(label);
  }
  ASSERT_EQ(rows.size(), std::min<std::size_t>(pdfs.size(), 8));
  const auto newest = std::ranges::max_element(pdfs, {}, [](const auto& p) { return p.second; });
  EXPECT_EQ(pdfs[rows.front()], newest->second);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(pdfs[rows[i - 1]], pdfs[rows[i]]) << rows[i];

  ok({"click", "id=" + widget_id(rows.front())});
  s = wait_for([](const json& st) { return st["documents"].size() == 1; });
  EXPECT_EQ(s["documents"][0]["path"], (folder / rows.front()).string());
  command("file.close");
  click("Unpin structure");
  s = state();
  EXPECT_EQ(s["pinned_folders"], json::array());
  EXPECT_EQ(s["folder_scans"], json::array());
  close_window();
}

}  // namespace
}  // namespace quirelet::gui
