// The combine table's rows in the real window: the name beside its file icon and the Pages
// field inside its column; the Modified column tells how long ago a file changed and the exact
// time on hover, and a row of a password-protected file offers "Unlock…" in its Warnings cell and
// from its context menu while other rows have none.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "blank_pages.hpp"
#include "glyph_ink.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

void set_modified(const fs::path& path, std::chrono::sys_seconds at) {
  fs::last_write_time(path, std::chrono::file_clock::from_sys(at));
}

class CombineRows : public WindowSession {
 protected:
  void SetUp() override {
    std::ofstream(path("recent.pdf"), std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
    std::ofstream(path("plain.pdf"), std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
    const auto encrypted = testing::run_program({"/usr/bin/qpdf", path("plain.pdf").string(), "--encrypt", "pw",
                                                 "owner", "256", "--", path("locked.pdf").string()});
    ASSERT_EQ(encrypted.exit_code, 0) << encrypted.output;
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    set_modified(path("recent.pdf"), now - std::chrono::minutes(125));
    // 2024-03-05 14:07:30 UTC.
    set_modified(path("locked.pdf"), std::chrono::sys_seconds(std::chrono::seconds(1709647650)));
    start_window();
    command("page.combine");
    for (const char* name : {"recent.pdf", "locked.pdf"}) {
      ok({"set", "key=combine-add", "value=" + path(name).string()});
    }
  }
  fs::path path(const std::string& name) const { return scratch_.path() / name; }
  bool shown(const std::string& label) { return !ok({"inspect", "query=" + label})["widgets"].empty(); }
  std::pair<double, double> centre(const std::string& label) {
    const auto rect = widget_rect(label);
    EXPECT_TRUE(rect.has_value()) << "no widget " << label;
    if (!rect) return {0, 0};
    return {((*rect)[0].get<double>() + (*rect)[2].get<double>()) / 2,
            ((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2};
  }
  void move_to(double x, double y) { ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(y)}); }
  void click_at(double x, double y) { ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)}); }
  void right_click(const std::string& label) {
    const auto [x, y] = centre(label);
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=right"});
  }
};

TEST_F(CombineRows, EachCellHoldsItsOwnPartsWithinItsColumn) {
  const auto label = [this](const std::string& text) {
    const json found = ok({"inspect", "query=" + text})["widgets"];
    for (const json& w : found) {
      if (w.value("role", "") == "Label" && w.value("label", "") == text) return w["rect"];
    }
    ADD_FAILURE() << "no label " << text;
    return json::array({0, 0, 0, 0});
  };
  const auto x0 = [](const json& r) { return r[0].get<double>(); };
  const auto x1 = [](const json& r) { return r[2].get<double>(); };
  // The name's file icon, painted in the square left of the name.
  const json name = label("recent.pdf");
  const ui::testing::Picture shot = take_screenshot("rows.png");
  const int middle = static_cast<int>(std::lround((name[1].get<double>() + name[3].get<double>()) / 2));
  int inked = 0;
  for (int y = middle - 8; y < middle + 8; ++y) {
    for (int x = static_cast<int>(x0(name)) - 22; x < static_cast<int>(x0(name)) - 4; ++x) {
      const auto p = shot.at(x, y);
      inked += p[0] < 180 && p[1] < 180 && p[2] < 180 ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 12);
  const json names = *widget_rect("File name");
  EXPECT_GT(x0(name) - 22, x0(names));

  // The Pages field, then the count, both inside the Pages column.
  const json pages = *widget_rect("Pages");
  const json field = *widget_rect("Pages of recent.pdf");
  EXPECT_GE(x0(field), x0(pages));
  EXPECT_NEAR(x1(field) - x0(field), 88, 1);
  const json count = label("1 of 1");
  EXPECT_GT(x0(count), x1(field));
  EXPECT_LE(x1(count), x1(pages));
  // The count is small text: its first digit stands shorter than the digit starting the body
  // text "2 h ago" in the same row's Modified cell.
  const json age = label("2 h ago");
  json row_count;
  {
    const json listed = ok({"inspect", "query=1 of 1"})["widgets"];
    for (const json& w : listed) {
      if (w.value("role", "") == "Label" && w["rect"][1] == age[1]) row_count = w["rect"];
    }
  }
  ASSERT_FALSE(row_count.is_null());
  const auto glyphs_in = [&](const json& r) {
    return ui::testing::glyph_inks(shot, static_cast<int>(x0(r)), static_cast<int>(r[1].get<double>()),
                                   static_cast<int>(x1(r)), static_cast<int>(r[3].get<double>()));
  };
  const auto small_glyphs = glyphs_in(row_count);
  const auto body_glyphs = glyphs_in(age);
  ASSERT_FALSE(small_glyphs.empty());
  ASSERT_FALSE(body_glyphs.empty());
  const int small_digit = small_glyphs.front().height();
  const int body_digit = body_glyphs.front().height();
  EXPECT_GT(small_digit, 2);
  EXPECT_LT(small_digit, body_digit * 0.94)
      << "the count's digit is " << small_digit << " px high, the age's " << body_digit;

  // The locked row's "Unlock…" link stands in its Warnings cell, before the problem it tells.
  const json warnings = *widget_rect("Warnings");
  const json problem = label("Password-protected");
  json link;
  const json unlocks = ok({"inspect", "query=Unlock\u2026"})["widgets"];
  for (const json& w : unlocks) {
    if (w["rect"][1].get<double>() > pages[3].get<double>()) link = w["rect"];
  }
  ASSERT_FALSE(link.is_null());
  EXPECT_GT(x0(link), x0(warnings));
  EXPECT_GT(x0(problem), x1(link));
  EXPECT_NEAR((link[1].get<double>() + link[3].get<double>()) / 2,
              (problem[1].get<double>() + problem[3].get<double>()) / 2, 3);
}

// The header row is 26 points high and each body row 32, one below the other; everything a row
// holds (its grip, the Pages field and count, the file's name, the "Unlock…" link) stands
// inside the row's height.
TEST_F(CombineRows, TheHeaderAndTheRowsHaveTheirHeightsAndTheRowsPartsFitInside) {
  const json widgets = ok({"inspect", "limit=5000"})["widgets"];
  const auto all = [&](const std::string& label, const std::string& role) {
    std::vector<json> rects;
    for (const json& w : widgets) {
      if (w.value("label", "") == label && (role.empty() || w.value("role", "") == role)) rects.push_back(w["rect"]);
    }
    return rects;
  };
  const auto y0 = [](const json& r) { return r[1].get<double>(); };
  const auto y1 = [](const json& r) { return r[3].get<double>(); };
  for (const char* title : {"File name", "Pages", "Size", "Modified", "Warnings"}) {
    const std::vector<json> header = all(title, "Button");
    ASSERT_EQ(header.size(), 1u) << title;
    EXPECT_NEAR(y1(header[0]) - y0(header[0]), 26, 0.5) << title;
  }
  std::vector<json> rows;
  for (const char* name : {"recent.pdf", "locked.pdf"}) {
    const std::vector<json> row = all(name, "ListBoxOption");
    ASSERT_EQ(row.size(), 1u) << name;
    EXPECT_NEAR(y1(row[0]) - y0(row[0]), 32, 0.5) << name;
    rows.push_back(row[0]);
  }
  EXPECT_NEAR(y0(rows[1]), y1(rows[0]), 0.5);
  EXPECT_GT(y0(rows[0]), y1(all("File name", "Button")[0]));
  const auto within = [&](const json& part, const json& row, const std::string& what) {
    EXPECT_GE(y0(part), y0(row)) << what;
    EXPECT_LE(y1(part), y1(row)) << what;
    // Centred in the row, give or take a point of rounding.
    EXPECT_NEAR(y0(part) + y1(part), y0(row) + y1(row), 2) << what;
  };
  const std::vector<json> grips = all("Drag to reorder", "");
  ASSERT_EQ(grips.size(), 2u);
  const std::vector<json> counts = all("1 of 1", "Label");
  ASSERT_EQ(counts.size(), 1u);
  for (std::size_t i = 0; i < 2; ++i) within(grips[i], rows[i], "grip " + std::to_string(i));
  within(*widget_rect("Pages of recent.pdf"), rows[0], "Pages field");
  within(counts[0], rows[0], "page count");
  within(all("recent.pdf", "Label").at(0), rows[0], "name");
  json link;
  for (const json& w : all("Unlock\u2026", "")) {
    if (y0(w) >= y0(rows[1])) link = w;
  }
  ASSERT_FALSE(link.is_null());
  within(link, rows[1], "Unlock link");
}

TEST_F(CombineRows, TheModifiedColumnTellsTheAgeAndTheExactTimeOnHover) {
  EXPECT_TRUE(shown("2 h ago"));
  // Older than a week: the date alone in the cell, the minute in UTC on hover.
  EXPECT_TRUE(shown("2024-03-05"));
  EXPECT_FALSE(shown("2024-03-05 14:07 UTC"));
  const auto [x, y] = centre("2024-03-05");
  ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  (void)state_when([this](const json&) { return shown("2024-03-05 14:07 UTC"); }, "no exact time on hover");
  // Over the file's name the row tells nothing of the time.
  const auto [nx, ny] = centre("recent.pdf");
  ok({"move", "x=" + std::to_string(nx), "y=" + std::to_string(ny)});
  (void)state_when([this](const json&) { return !shown("2024-03-05 14:07 UTC"); }, "the time stayed on show");
  EXPECT_FALSE(shown("UTC"));
}

// A name longer than its cell is cut at the cell's end and shows whole on hover.
TEST_F(CombineRows, ANameCutAtTheCellsEndShowsWholeOnHover) {
  const std::string name = std::string(90, 'n') + ".pdf";
  fs::copy_file(path("plain.pdf"), path(name));
  ok({"set", "key=combine-add", "value=" + path(name).string()});
  const auto tooltip = [&] {
    const json found = ok({"inspect", "query=" + name})["widgets"];
    return std::ranges::any_of(
        found, [&](const json& w) { return w.value("role", "") == "Tooltip" && w.value("label", "") == name; });
  };
  EXPECT_FALSE(tooltip());
  const json cell = *widget_rect("File name");
  const auto [x, y] = centre(name);
  // Inside the column, where the cut name ends.
  move_to(std::min(x, cell[2].get<double>() - 20), y);
  (void)state_when([&](const json&) { return tooltip(); }, "the whole name never showed");
  const auto [sx, sy] = centre("recent.pdf");
  move_to(sx, sy);
  (void)state_when([&](const json&) { return !tooltip(); }, "a short name's row showed the long name");
}

// Over the "Unlock…" link only the link tells what it does; beside it, the cell tells its problem.
TEST_F(CombineRows, TheUnlockLinkShowsOnlyItsOwnHoverText) {
  // The cell's own text, and its hover text when that shows.
  const auto problems = [&] { return ok({"inspect", "query=Password-protected"})["widgets"].size(); };
  const std::size_t cell_only = problems();
  // The row's link, below the toolbar's button of the same name.
  json link;
  const json unlocks = ok({"inspect", "query=Unlock\u2026"})["widgets"];
  for (const json& w : unlocks) {
    if (w.value("label", "") == "Unlock\u2026" && (link.is_null() || w["rect"][1] > link["rect"][1])) link = w;
  }
  ASSERT_FALSE(link.is_null());
  move_to((link["rect"][0].get<double>() + link["rect"][2].get<double>()) / 2,
          (link["rect"][1].get<double>() + link["rect"][3].get<double>()) / 2);
  (void)state_when([&](const json&) { return shown("Enter the password that opens it"); }, "the link told nothing");
  EXPECT_EQ(problems(), cell_only) << "the cell's hover text stood beside the link's";
  const auto [px, py] = centre("Password-protected");
  move_to(px, py);
  (void)state_when([&](const json&) { return problems() > cell_only; }, "the cell told nothing beside the link");
}

TEST_F(CombineRows, ALockedRowOffersUnlockFromItsContextMenu) {
  // A row that needs no password has no menu.
  right_click("recent.pdf");
  EXPECT_FALSE(widget_rect("Unlock\u2026", "recent.pdf").has_value());
  EXPECT_EQ(ok({"state"})["combine"]["unlock_open"], false);

  right_click("locked.pdf");
  (void)state_when([this](const json&) { return widget_rect("Unlock\u2026", "locked.pdf").has_value(); },
                   "the locked row's menu never opened");
  press("Unlock\u2026", "locked.pdf");
  const json combine = state_when([](const json& s) { return s["combine"]["unlock_open"] == true; },
                                  "the unlock popup never opened")["combine"];
  // The row unlocked from its menu is the one selected.
  EXPECT_EQ(combine["rows"][1]["selected"], true);
  EXPECT_EQ(combine["rows"][0]["selected"], false);
  EXPECT_TRUE(shown("Unlock locked.pdf"));
  // The dialog heads itself with its title; Unlock, its primary button, stands right of Cancel.
  bool heading = false;
  const json listed = ok({"inspect", "query=Unlock locked.pdf"});
  for (const json& w : listed["widgets"]) {
    heading = heading || (w.value("role", "") == "Label" && w.value("label", "") == "Unlock locked.pdf");
  }
  EXPECT_TRUE(heading);
  const auto unlock = widget_rect("Unlock", "Unlock locked.pdf");
  const auto cancel = widget_rect("Cancel", "Unlock locked.pdf");
  ASSERT_TRUE(unlock.has_value());
  ASSERT_TRUE(cancel.has_value());
  EXPECT_GE((*unlock)[0].get<double>(), (*cancel)[2].get<double>());
  EXPECT_NEAR((*unlock)[1].get<double>(), (*cancel)[1].get<double>(), 1);
}

// The unlock popup floats at the place the control that opened it gives: under the row's link,
// at the row's bottom-left corner from its context menu (whose entry carries the open lock), and
// under the toolbar's button; Escape and a press outside it close it.
TEST_F(CombineRows, TheUnlockPopupStandsWhereItWasOpenedAndClosesOnEscapeOrAPressOutside) {
  const auto x0 = [](const json& r) { return r[0].get<double>(); };
  const auto y0 = [](const json& r) { return r[1].get<double>(); };
  const auto popup = [this] {
    (void)state_when([this](const json&) { return widget_rect("Unlock locked.pdf").has_value(); },
                     "the unlock popup never opened");
    return widget_rect("Unlock locked.pdf").value_or(json::array({0, 0, 0, 0}));
  };
  const auto closed = [this](const char* how) {
    (void)state_when([](const json& s) { return s["combine"]["unlock_open"] == false; }, how);
  };
  json link;
  const json links = ok({"inspect", "query=Unlock\u2026"})["widgets"];
  for (const json& w : links) {
    if (w["rect"][1].get<double>() > 250) link = w["rect"];
  }
  ASSERT_FALSE(link.is_null());
  click_at((x0(link) + link[2].get<double>()) / 2, (y0(link) + link[3].get<double>()) / 2);
  json at = popup();
  // Near the window's right edge it moves in as far as it must to stay whole.
  const double window = ok({"state"})["chrome"]["window"]["size"][0].get<double>();
  EXPECT_NEAR(x0(at), std::min(x0(link), window - (at[2].get<double>() - x0(at))), 1);
  EXPECT_NEAR(y0(at), link[3].get<double>() + 6, 1);
  ui({"key", "key=Escape"});
  closed("Escape left the popup open");

  right_click("locked.pdf");
  (void)state_when([this](const json&) { return widget_rect("Unlock\u2026", "locked.pdf").has_value(); },
                   "the locked row's menu never opened");
  // The entry shows the open lock before its text.
  const json entry = *widget_rect("Unlock\u2026", "locked.pdf");
  const ui::testing::Picture menu = take_screenshot("menu.png");
  int inked = 0;
  const int middle = static_cast<int>(std::lround((y0(entry) + entry[3].get<double>()) / 2));
  for (int y = middle - 8; y < middle + 8; ++y) {
    for (int x = static_cast<int>(x0(entry)) + 4; x < static_cast<int>(x0(entry)) + 26; ++x) {
      const auto p = menu.at(x, y);
      inked += p[0] < 160 && p[1] < 160 && p[2] < 160 ? 1 : 0;
    }
  }
  EXPECT_GT(inked, 10);
  press("Unlock\u2026", "locked.pdf");
  at = popup();
  // The locked row is the second: its handle cell starts the row.
  const json handles = ok({"inspect", "query=Drag to reorder"})["widgets"];
  ASSERT_EQ(handles.size(), 2u);
  const json row = handles[1]["rect"];
  EXPECT_NEAR(x0(at), x0(row), 1);
  EXPECT_NEAR(y0(at), row[3].get<double>(), 1);
  // A press on the page outside the popup closes it.
  click_at(x0(at) + 10, at[3].get<double>() + 60);
  closed("a press outside left the popup open");

  // The toolbar's button, with the locked row selected.
  const json button = [&] {
    json found;
    const json unlocks = ok({"inspect", "query=Unlock\u2026"})["widgets"];
    for (const json& w : unlocks) {
      if (w["rect"][1].get<double>() < 250) found = w["rect"];
    }
    return found;
  }();
  ASSERT_FALSE(button.is_null());
  click_at((x0(button) + button[2].get<double>()) / 2, (y0(button) + button[3].get<double>()) / 2);
  at = popup();
  EXPECT_NEAR(x0(at), x0(button), 1);
  EXPECT_NEAR(y0(at), button[3].get<double>() + 6, 1);

  // Enter in the empty password field does nothing; with the password typed it unlocks the row.
  press("Password", "Unlock locked.pdf");
  ui({"key", "key=Enter"});
  EXPECT_EQ(ok({"state"})["combine"]["unlock_open"], true);
  // Enter also ends the field's editing, so the password is typed after a click back into it.
  press("Password", "Unlock locked.pdf");
  ui({"type", "text=pw"});
  ui({"key", "key=Enter"});
  closed("Enter with the password left the popup open");
  json unlocked;
  const json rows = ok({"state"})["combine"]["rows"];
  for (const json& r : rows) {
    if (r["name"] == "locked.pdf") unlocked = r;
  }
  EXPECT_EQ(unlocked["problem"], nullptr) << unlocked.dump();
  EXPECT_EQ(unlocked["warnings"], json({"Unlocked: the combined file won't be password-protected"}));
}

TEST_F(CombineRows, TheWarningsCellTellsEveryProblemOnHoverAndABadPageTextIsOutlinedInRed) {
  ok({"set", "key=combine-add", "value=" + path("recent.pdf").string()});
  const auto red = [](std::array<std::uint8_t, 4> p) {
    return std::abs(p[0] - 0xD7) < 30 && std::abs(p[1] - 0x37) < 30 && std::abs(p[2] - 0x3F) < 30;
  };
  const auto field = widget_rect("Pages of recent.pdf");
  ASSERT_TRUE(field.has_value());
  const int edge_x = static_cast<int>(std::lround((*field)[0].get<double>()));
  const int edge_y = static_cast<int>(std::lround(((*field)[1].get<double>() + (*field)[3].get<double>()) / 2));
  EXPECT_FALSE(red(take_screenshot("before.png").at(edge_x, edge_y)));

  // The first of the two rows of the same file gets a page it doesn't have.
  const json fields = ok({"inspect", "query=Pages of recent.pdf"});
  ASSERT_EQ(fields["widgets"].size(), 2u);
  ok({"click", "id=" + fields["widgets"][0]["id"].get<std::string>()});
  // Quoted, so that the digit stays text.
  ok({"type", "text=\"9\""});
  ui({"key", "key=Enter"});
  const std::string error = "page 9 is out of range (1\u20131)";
  ASSERT_TRUE(shown(error)) << ok({"state"})["combine"].dump();
  EXPECT_TRUE(red(take_screenshot("after.png").at(edge_x, edge_y)));
  const auto [x, y] = centre(error);
  ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  const std::string all = error + "\nAdded more than once";
  (void)state_when([&](const json&) { return shown(all); }, "the cell's texts never showed on hover");
}

TEST_F(CombineRows, TheCombineControlStandsAtTheRightEndOfTheHeading) {
  json heading;
  // The heading, not the tab of the same name.
  const json found = ok({"inspect", "query=Combine files"});
  for (const json& w : found["widgets"]) {
    if (w.value("role", "") == "Label") heading = w["rect"];
  }
  const auto combine = widget_rect("Combine");
  const auto redo = widget_rect("Redo");
  ASSERT_FALSE(heading.is_null()) << found.dump();
  ASSERT_TRUE(combine.has_value());
  ASSERT_TRUE(redo.has_value());
  // The heading is a line of the 20-point face, 28 points in from the screen's left edge and 20
  // below its top.
  EXPECT_NEAR(heading[3].get<double>() - heading[1].get<double>(), 20, 0.5);
  json screen;
  const json areas = ok({"inspect", "query=combine"});
  for (const json& w : areas["widgets"]) {
    if (w.value("label", "") == "combine" && w.value("role", "") == "GenericContainer") screen = w["rect"];
  }
  ASSERT_TRUE(screen.is_array()) << areas.dump();
  EXPECT_NEAR(heading[0].get<double>() - screen[0].get<double>(), 28, 0.5);
  EXPECT_NEAR(heading[1].get<double>() - screen[1].get<double>(), 20, 0.5);
  // The summary line below the list is in the secondary colour: lighter than the heading's ink.
  {
    std::string summary;
    const json lines = ok({"inspect", "query=2 files"});
    for (const json& w : lines["widgets"]) {
      if (w.value("role", "") == "Label" && w.value("label", "").starts_with("2 files \u00b7 ")) summary = w["label"];
    }
    ASSERT_FALSE(summary.empty()) << lines.dump();
    EXPECT_GT(darkest_ink(summary, "Label"), darkest_ink("Combine files", "Label") + 90) << summary;
  }
  // On the heading's own row, and right of everything the toolbar below holds.
  EXPECT_LT((*combine)[1].get<double>(), heading[3].get<double>());
  EXPECT_GT((*combine)[3].get<double>(), heading[1].get<double>());
  EXPECT_GT((*combine)[0].get<double>(), (*redo)[2].get<double>());
  // The locked file blocks it; once it is gone the same control combines the rest.
  press("recent.pdf");
  ok({"set", "key=combine-add", "value=" + path("recent.pdf").string()});
  press("locked.pdf");
  ui({"key", "key=Delete"});
  ASSERT_EQ(ok({"state"})["combine"]["rows"].size(), 2u);
  press("Combine");
  (void)documents_when(1);
  EXPECT_EQ(ok({"state"})["notice"], "Combined 2 files");
}

}  // namespace
}  // namespace quirelet::gui
