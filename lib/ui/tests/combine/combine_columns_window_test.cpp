// The combine table's columns: Name and Warnings share what the window's width leaves them until
// the user drags an edge; and the columns outlive the window: a header dragged to a new place,
// and a column edge dragged to a new width, are written to the settings when the window closes
// and are back in the next run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class CombineColumns : public WindowSession {
 protected:
  void SetUp() override { start_window(); }
  fs::path storage() const { return scratch_.path() / "xdg" / "Vellumor" / "data" / "storage.json"; }
  void close_window() {
    ASSERT_TRUE(server_->close_windows().has_value());
    const auto ended = window_->wait(std::chrono::seconds(60));
    ASSERT_TRUE(ended.has_value()) << ended.error();
    window_.reset();
    // The next window writes its own control file; the old one names a port nobody listens on.
    fs::remove(control());
  }
};

// Each header cell is as wide as its column; the gap after it holds the column's edge.
double column_width(const json& header) {
  return header[2].get<double>() - header[0].get<double>();
}

TEST_F(CombineColumns, NameAndWarningsFollowTheWindowsWidthUntilAnEdgeIsDragged) {
  std::ofstream(scratch_.path() / "one.pdf", std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
  ok({"set", "key=combine-add", "value=" + (scratch_.path() / "one.pdf").string()});
  const auto widths = [this] {
    std::vector<double> w;
    for (const char* title : {"File name", "Pages", "Size", "Modified", "Warnings"}) {
      const auto header = widget_rect(title);
      w.push_back(header ? column_width(*header) : 0);
    }
    return w;
  };
  const auto window_width = [this] { return ok({"state"})["chrome"]["window"]["size"][0].get<double>(); };
  const std::vector<double> first = widths();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_NEAR(first[1], 170, 0.5);
  EXPECT_NEAR(first[2], 84, 0.5);
  EXPECT_NEAR(first[3], 110, 0.5);
  EXPECT_NEAR(first[0] / (first[0] + first[4]), 0.55, 0.002);
  // The columns, each followed by the layout's gap of 8 points, fill the row to its right end.
  json row;
  const json named = ok({"inspect", "query=one.pdf"})["widgets"];
  for (const json& w : named) {
    if (w.value("label", "") == "one.pdf" && w.value("role", "") != "Label") row = w["rect"];
  }
  ASSERT_FALSE(row.is_null());
  EXPECT_NEAR(row[2].get<double>() - (*widget_rect("Warnings"))[2].get<double>(), 8, 1);
  // The list's frame keeps 8 points inside at both sides: the grip stands 8 points in from the
  // screen's margin (where the hint starts) and the row ends 8 points before it (where the
  // Combine control ends).
  const json hint = *widget_rect("Files are combined from top to bottom. Leave Pages empty to take every page.");
  EXPECT_NEAR((*widget_rect("Drag to reorder"))[0].get<double>() - hint[0].get<double>(), 8, 0.5);
  EXPECT_NEAR((*widget_rect("Combine"))[2].get<double>() - row[2].get<double>(), 8, 0.5);
  const double narrow = window_width();

  // A double click on the empty title bar fills the screen: the two columns take all the width
  // the window gained, in the same shares.
  // The title bar's empty stretch just left of its Support button, the first of its right-hand
  // group.
  const auto double_click_title_bar = [this] {
    json support;
    const json widgets = ok({"inspect"})["widgets"];
    for (const json& w : widgets) {
      if (w.value("label", "") == "Support" && w["rect"][1].get<double>() < 40) support = w["rect"];
    }
    ASSERT_FALSE(support.is_null());
    ok({"click", "x=" + std::to_string(support[0].get<double>() - 40),
        "y=" + std::to_string((support[1].get<double>() + support[3].get<double>()) / 2), "count=2"});
  };
  double_click_title_bar();
  (void)state_when([&](const json& s) { return s["chrome"]["window"]["maximised"] == true; }, "not maximised");
  const double gained = window_width() - narrow;
  ASSERT_GT(gained, 100);
  (void)state_when([&](const json&) { return widths()[0] > first[0] + 50; }, "the names stayed as wide");
  const std::vector<double> wide = widths();
  EXPECT_NEAR(wide[0] + wide[4] - first[0] - first[4], gained, 1);
  EXPECT_NEAR(wide[0] / (wide[0] + wide[4]), 0.55, 0.002);
  EXPECT_NEAR(wide[1], 170, 0.5);

  // Once an edge is dragged the widths are the user's: the window going back keeps them.
  const json size = *widget_rect("Size");
  const std::string edge_y = std::to_string((size[1].get<double>() + size[3].get<double>()) / 2);
  ok({"drag", "from=[" + std::to_string(size[2].get<double>() + 1) + "," + edge_y + "]",
      "to=[" + std::to_string(size[2].get<double>() + 21) + "," + edge_y + "]", "steps=12"});
  EXPECT_NEAR(widths()[2], 104, 1.5);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  double_click_title_bar();
  (void)state_when([&](const json& s) { return s["chrome"]["window"]["maximised"] == false; }, "not restored");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NEAR(widths()[0], wide[0], 1);
  EXPECT_NEAR(widths()[4], wide[4], 1);
}

TEST_F(CombineColumns, AMovedColumnStaysMovedAfterARestart) {
  std::ofstream(scratch_.path() / "one.pdf", std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
  ok({"set", "key=combine-add", "value=" + (scratch_.path() / "one.pdf").string()});
  const json size = *widget_rect("Size");
  const json name = *widget_rect("File name");
  const auto point = [](double x, const json& r) {
    return "[" + std::to_string(x) + "," + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2) + "]";
  };
  // Onto the left half of "File name": Size comes first. Held there, the dragged column's title
  // rides beside the pointer in a box outlined in the accent colour.
  const double to_x = name[0].get<double>() + 0.2 * (name[2].get<double>() - name[0].get<double>());
  const double to_y = (name[1].get<double>() + name[3].get<double>()) / 2;
  ok({"drag", "from=" + point((size[0].get<double>() + size[2].get<double>()) / 2, size), "to=" + point(to_x, name),
      "steps=12", "release=false"});
  {
    const ui::testing::Picture shot = take_screenshot("column_dragged.png");
    const auto accent = [&](double x, double y) {
      const auto p = shot.at(static_cast<int>(x), static_cast<int>(y));
      // The accent's blue, also where the thin line blends into the white beside it.
      return int(p[2]) - int(p[0]) > 60 && p[2] > 150;
    };
    int outline = 0;
    for (double x = to_x + 14; x < to_x + 40; ++x) {
      for (double y = to_y + 7; y <= to_y + 9; ++y) outline += accent(x, y) ? 1 : 0;
    }
    EXPECT_GE(outline, 20) << "no outlined label at the pointer";
    int ink = 0;
    for (double x = to_x + 18; x < to_x + 40; ++x) {
      for (double y = to_y + 12; y < to_y + 24; ++y) {
        const auto p = shot.at(static_cast<int>(x), static_cast<int>(y));
        ink += int(p[0]) + int(p[1]) + int(p[2]) < 300 ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 10) << "no title in the label";
  }
  ok({"click", "x=" + std::to_string(to_x), "y=" + std::to_string(to_y)});
  const json moved = {"Size", "File name", "Pages", "Modified", "Warnings"};
  ASSERT_EQ(ok({"state"})["combine"]["columns"], moved);
  close_window();
  auto stored = ui::testing::read_json(storage());
  ASSERT_TRUE(stored.has_value());
  const json record = json::parse((*stored)["Quirelet"].get<std::string>(), nullptr, false);
  EXPECT_EQ(record["combine_columns"]["order"], json({"size", "name", "pages", "modified", "warnings"}));
  start_window();
  EXPECT_EQ(ok({"state"})["combine"]["columns"], moved);
}

// A column's right edge, in the gap after its header, dragged with the pointer: the column
// follows the pointer, never narrower than its least width; "Reset columns" gives the table its
// own widths back.
TEST_F(CombineColumns, AColumnEdgeDraggedSetsItsWidthUntilTheColumnsAreReset) {
  std::ofstream(scratch_.path() / "one.pdf", std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
  const auto add = [this] { ok({"set", "key=combine-add", "value=" + (scratch_.path() / "one.pdf").string()}); };
  const auto x0 = [](const json& r) { return r[0].get<double>(); };
  const auto width = [](const json& r) { return r[2].get<double>() - r[0].get<double>(); };
  const auto middle = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
  const auto drag_edge = [&](const std::string& column, double by) {
    const json r = *widget_rect(column);
    const double edge = r[2].get<double>() + 1;
    const std::string y = std::to_string(middle(r));
    ok({"drag", "from=[" + std::to_string(edge) + "," + y + "]", "to=[" + std::to_string(edge + by) + "," + y + "]",
        "steps=12"});
  };
  add();
  const json name = *widget_rect("File name");
  const json pages = *widget_rect("Pages");
  drag_edge("File name", 60);
  EXPECT_NEAR(width(*widget_rect("File name")), width(name) + 60, 1.5);
  EXPECT_NEAR(x0(*widget_rect("Pages")), x0(pages) + 60, 1.5);
  // Pressing on the edge neither sorted nor moved a column.
  EXPECT_TRUE(ok({"state"})["combine"]["sort"].is_null());
  // Far to the left: the Size column stops at 60 points.
  drag_edge("Size", -300);
  EXPECT_NEAR(width(*widget_rect("Size")), 60, 1);
  const double widened = width(*widget_rect("File name"));
  close_window();
  auto stored = ui::testing::read_json(storage());
  ASSERT_TRUE(stored.has_value());
  const json record = json::parse((*stored)["Quirelet"].get<std::string>(), nullptr, false);
  const json widths = record["combine_columns"]["widths"];
  ASSERT_TRUE(widths.is_array()) << record["combine_columns"].dump();
  EXPECT_NEAR(widths[2].get<double>(), 60, 0.5);

  start_window();
  add();
  EXPECT_NEAR(width(*widget_rect("File name")), widened, 1);
  EXPECT_NEAR(width(*widget_rect("Size")), 60, 1);
  const json header = *widget_rect("Pages");
  ok({"click", "x=" + std::to_string(x0(header) + 10), "y=" + std::to_string(middle(header)), "button=secondary"});
  (void)state_when([this](const json&) { return widget_rect("Reset columns").has_value(); }, "no header menu");
  press("Reset columns");
  (void)state_when([&](const json&) { return std::abs(width(*widget_rect("File name")) - width(name)) < 1; },
                   "the widths stayed");
  EXPECT_NEAR(x0(*widget_rect("Pages")), x0(pages), 1);
}

}  // namespace
}  // namespace quirelet::gui
