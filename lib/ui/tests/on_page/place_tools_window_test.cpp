// Stamps, links and crop in the real window under its own X server: what the pointer places is
// checked on the saved file with the automation tools and qpdf, and undo takes it back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>

#include "page_view_window.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::kChildSanitizers;
using view_testing::PageViewWindow;
using view_testing::rect_of;
namespace fs = std::filesystem;

// Two 300 x 200 point pages; page 1 has a web link over [20 20 120 60] and, when given, one
// more annotation (object 8) after it.
std::string linked_pages(const std::string& second_annotation = "") {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  pdf.add(std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [7 0 R") +
          (second_annotation.empty() ? "" : " 8 0 R") + "] >>");
  pdf.add_stream("", "0 0.6 0 rg 150 120 100 50 re f\n");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 6 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 60 30 re f\n");
  pdf.add(
      "<< /Type /Annot /Subtype /Link /Rect [20 20 120 60] /Border [0 0 0] "
      "/A << /S /URI /URI (https://example.com/) >> >>");
  if (!second_annotation.empty()) pdf.add(second_annotation);
  return pdf.build("/Root 1 0 R");
}

class PlaceToolsWindow : public PageViewWindow {
 protected:
  // The document the window opens.
  virtual std::string document() { return linked_pages(); }

  void SetUp() override {
    start(document());
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"set", "key=zoom", "value=100"});
    page_ = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
    ASSERT_TRUE(page_.is_array());
  }

  // The screen point of PDF point (x, y) of page 1 at 100 %: 4/3 screen points per PDF point.
  std::array<double, 2> at(double x, double y) const {
    return {page_[0].get<double>() + x * 4 / 3, page_[1].get<double>() + (200 - y) * 4 / 3};
  }
  static std::string point(const char* name, std::array<double, 2> p) {
    return std::string(name) + "=[" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "]";
  }
  void click(double x, double y, int count = 1) {
    const auto p = at(x, y);
    ok({"click", "x=" + std::to_string(p[0]), "y=" + std::to_string(p[1]), "count=" + std::to_string(count)});
  }
  void drag(double x0, double y0, double x1, double y1) {
    ok({"drag", point("from", at(x0, y0)), point("to", at(x1, y1)), "steps=10"});
  }
  json place_tools() { return ok({"state"})["place_tools"]; }

  // What the automation tool `tool` reports of the saved file.
  json saved(const std::string& tool) {
    ok({"command", "id=file.save"});
    const auto out = run_script(json::array(
        {{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}}, {{"tool", tool}, {"args", {{"doc", 1}}}}}));
    return out.size() == 2 ? out[1] : json();
  }

  // The saved file's page objects as qpdf reads them; `objects` keeps all its objects.
  std::vector<json> saved_pages() {
    ok({"command", "id=file.save"});
    const auto run =
        ui::testing::run_program("/usr/bin/qpdf", {"--json", file().string()}, {}, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    std::vector<json> pages;
    if (!run) return pages;
    const json doc = json::parse(run->standard_output, nullptr, false);
    objects_ = doc["qpdf"][1];
    for (const json& p : doc["pages"]) pages.push_back(objects_["obj:" + p["object"].get<std::string>()]["value"]);
    return pages;
  }

  // The dynamic APPROVED stamp's default width.
  static double approved_width() { return annot::stamp_default_size(17).first; }

  static void expect_rect(const json& rect, std::array<double, 4> expected) {
    ASSERT_TRUE(rect.is_array() && rect.size() == 4) << rect.dump();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(rect[i].get<double>(), expected[i], 1.0) << rect.dump();
  }

  // The link dialog's body is 460 points wide, for an existing link as for a new one: the frame
  // less the margin its first text stands in from the frame's left edge, on either side.
  void expect_link_dialog_width() {
    std::optional<double> body;
    json frame;
    for (int i = 0; i < 40 && !body; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json shown = ok({"inspect", "limit=5000"});
      std::optional<int> depth;
      for (const json& w : shown["widgets"]) {
        if (!depth && w.value("role", "") == "Dialog" && w.value("label", "") == "Link properties" &&
            w.contains("rect")) {
          depth = w.value("depth", 0);
          frame = w["rect"];
        } else if (depth && w.value("depth", 0) > *depth && w.contains("rect")) {
          const double margin = w["rect"][0].get<double>() - frame[0].get<double>();
          body = frame[2].get<double>() - frame[0].get<double>() - 2 * margin;
          break;
        }
      }
    }
    ASSERT_TRUE(body.has_value()) << "no link dialog shows";
    EXPECT_NEAR(*body, 460, 1) << frame.dump();
  }

  json page_;
  json objects_;
};

// A text stamp has no picture whose shape to keep: its corner handle moves width and height
// apart, as a box's does.
TEST_F(PlaceToolsWindow, ATextStampsCornerResizesWidthAndHeightApart) {
  ok({"command", "id=comment.stamp"});
  ok({"click", "label=VOID"});
  click(100, 150);
  expect_rect(saved("comment_list")["comments"][0]["rect"], {60, 35, 140, 65});
  click(100, 150);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // not a double click
  // The bottom-right handle lies 2 screen points outside the box's corner.
  const auto corner = at(140, 135);
  const auto to = at(150, 105);
  ok({"drag", point("from", {corner[0] + 2, corner[1] + 2}), point("to", {to[0] + 2, to[1] + 2}), "steps=10"});
  expect_rect(saved("comment_list")["comments"][0]["rect"], {60, 35, 150, 95});
}

// A stamp row chosen with the pointer is filled with the selection colour (#E3ECFD) around its
// preview, not with the lighter accent tint.
TEST_F(PlaceToolsWindow, TheArmedStampRowIsFilledWithTheSelectionColour) {
  ok({"command", "id=comment.stamp"});
  const json rows = ok({"inspect", "query=REVISED"})["widgets"];
  ASSERT_FALSE(rows.empty());
  const json row = rows[0]["rect"];
  const double middle = (row[1].get<double>() + row[3].get<double>()) / 2;
  ok({"click", "x=" + std::to_string((row[0].get<double>() + row[2].get<double>()) / 2),
      "y=" + std::to_string(middle)});
  EXPECT_EQ(view()["tool"], "stamp-dynrevised");
  const fs::path shot = scratch_.path() / "stamp-row.png";
  ok({"screenshot", "--out", shot.string()});
  const auto picture = ui::testing::read_png(shot);
  ASSERT_TRUE(picture.has_value()) << picture.error();
  ASSERT_LT(row[3].get<double>(), picture->height) << row.dump();
  const auto fill = picture->at(static_cast<int>(row[0].get<double>()) + 3, static_cast<int>(middle));
  EXPECT_EQ((std::array<int, 3>{fill[0], fill[1], fill[2]}), (std::array<int, 3>{0xE3, 0xEC, 0xFD}));
}

TEST_F(PlaceToolsWindow, AStampLandsCentredOnTheClickAndPutsTheToolDown) {
  // The command shows the stamps and arms none until one is chosen.
  const json before = view()["tool"];
  ok({"command", "id=comment.stamp"});
  EXPECT_EQ(view()["tool"], before);
  EXPECT_NE(ok({"state"})["notice"], "Choose a stamp, then click on the page to place it.");
  EXPECT_FALSE(ok({"inspect", "query=Choose a stamp, then click on the page to place it."})["widgets"].empty());
  ok({"click", "label=VOID"});
  EXPECT_EQ(view()["tool"], "stamp-void");
  EXPECT_EQ(place_tools()["stamp"], "stamp-void");
  (void)screenshot("stamp-armed.png");

  // A click beside the page places nothing and keeps the tool.
  const auto beside = at(-40, 100);
  ok({"click", "x=" + std::to_string(beside[0]), "y=" + std::to_string(beside[1])});
  EXPECT_EQ(view()["tool"], "stamp-void");
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);

  click(100, 150);
  EXPECT_EQ(view()["tool"], "select") << "one stamp per choice";
  (void)settled();
  (void)screenshot("stamp-placed.png");
  // VOID is 80 x 30 points; the list gives rectangles from the page's top-left corner.
  const json listed = saved("comment_list");
  ASSERT_EQ(listed["count"], 1) << listed.dump();
  EXPECT_EQ(listed["comments"][0]["type"], "Stamp");
  EXPECT_EQ(listed["comments"][0]["color"], "#CC1A1A");
  expect_rect(listed["comments"][0]["rect"], {60, 35, 140, 65});
  const std::vector<json> pages = saved_pages();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0]["/Annots"].size(), 2u) << pages[0].dump();
  const json stamp = objects_["obj:" + pages[0]["/Annots"][1].get<std::string>()]["value"];
  EXPECT_EQ(stamp["/Subtype"], "/Stamp");
  EXPECT_EQ(stamp["/Name"], "/QZVoid");

  // The next click, with the tool down, places nothing; chosen again, the stamp goes down a
  // second time, each its own step to undo.
  click(200, 150);
  EXPECT_EQ(saved("comment_list")["count"], 1);
  ok({"click", "label=VOID"});
  EXPECT_EQ(view()["tool"], "stamp-void");
  click(200, 150);
  EXPECT_EQ(view()["tool"], "select");
  EXPECT_EQ(saved("comment_list")["count"], 2);
  ok({"command", "id=edit.undo"});
  EXPECT_EQ(saved("comment_list")["count"], 1);
  ok({"command", "id=edit.undo"});
  EXPECT_EQ(saved("comment_list")["count"], 0);

  // A dynamic stamp (the first APPROVED row) carries a by-line with the time of stamping.
  const json approved = ok({"inspect", "query=APPROVED"})["widgets"];
  ASSERT_FALSE(approved.empty());
  ok({"click", "id=" + approved[0]["id"].get<std::string>()});
  EXPECT_EQ(view()["tool"], "stamp-dynapproved");
  click(150, 100);
  EXPECT_EQ(view()["tool"], "select");
  click(60, 60);
  const std::vector<json> stamped = saved_pages();
  ASSERT_EQ(stamped.size(), 2u);
  ASSERT_EQ(stamped[0]["/Annots"].size(), 2u) << stamped[0].dump();
  const json dynamic = objects_["obj:" + stamped[0]["/Annots"][1].get<std::string>()]["value"];
  EXPECT_EQ(dynamic["/Name"], "/QZDynApproved");
  const std::string by_line = dynamic["/QZByLine"].get<std::string>();
  EXPECT_TRUE(by_line.find(" am, ") != std::string::npos || by_line.find(" pm, ") != std::string::npos) << by_line;
  expect_rect(saved("comment_list")["comments"][0]["rect"],
              {150 - approved_width() / 2, 79, 150 + approved_width() / 2, 121});
}

TEST_F(PlaceToolsWindow, ACropDragSetsTheCropBoxToTheClampedRectangleAndUndoRemovesIt) {
  ok({"command", "id=page.crop"});
  EXPECT_EQ(view()["tool"], "page.crop");
  // Too low a drag crops nothing and leaves the tool up.
  drag(20, 180, 200, 178);
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  EXPECT_EQ(view()["tool"], "page.crop");
  // Dragged up and to the left, ending far outside the page on the right: clamped to its edge.
  drag(250, 40, -100, 180);
  EXPECT_EQ(view()["tool"], "select") << "each crop takes one drag";
  std::vector<json> pages = saved_pages();
  ASSERT_EQ(pages.size(), 2u);
  expect_rect(pages[0]["/CropBox"], {0, 40, 250, 180});
  EXPECT_TRUE(pages[1]["/CropBox"].is_null()) << "only the dragged page is cropped";
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  const json cropped = settled([](const json& s) { return s["pages_visible"].size() >= 1; });
  (void)screenshot("cropped.png");
  EXPECT_LT(rect_of(cropped, 1)[2].get<double>() - rect_of(cropped, 1)[0].get<double>(), 300 * 4.0 / 3 - 50);
  // The tool taken again, a drag on the second page crops that page too.
  const json next = rect_of(cropped, 2);
  ASSERT_TRUE(next.is_array());
  ok({"command", "id=page.crop"});
  ok({"drag", point("from", {next[0].get<double>() + 20, next[1].get<double>() + 20}),
      point("to", {next[0].get<double>() + 120, next[1].get<double>() + 100}), "steps=10"});
  EXPECT_EQ(view()["tool"], "select");
  pages = saved_pages();
  ASSERT_EQ(pages.size(), 2u);
  expect_rect(pages[0]["/CropBox"], {0, 40, 250, 180});
  expect_rect(pages[1]["/CropBox"], {15, 125, 90, 185});

  ok({"command", "id=edit.undo"});
  ok({"command", "id=edit.undo"});
  pages = saved_pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0]["/CropBox"].is_null()) << pages[0].dump();
  EXPECT_TRUE(pages[1]["/CropBox"].is_null()) << pages[1].dump();
  // A double click on a page makes it current and opens the page boxes dialog.
  ok({"command", "id=page.crop"});
  const json second = rect_of(view(), 2);
  ASSERT_TRUE(second.is_array());
  ok({"click", "x=" + std::to_string(second[0].get<double>() + 100),
      "y=" + std::to_string(second[1].get<double>() + 60), "count=2"});
  const json boxes = ok({"state"});
  EXPECT_EQ(boxes["dialog"], "PageBoxes");
  EXPECT_EQ(boxes["active"]["page"], 2);
  EXPECT_EQ(boxes["documents"][0]["dirty"], false) << "a double click crops nothing";
  // The dialog opened so acts on the double-clicked page alone, whatever was chosen before.
  const auto chosen = [&](const std::string& label) {
    const json answer = ok({"inspect", "query=" + label});
    for (const json& w : answer["widgets"]) {
      if (w.value("label", "") == label) return w.value("selected", false);
    }
    ADD_FAILURE() << "no " << label;
    return false;
  };
  EXPECT_TRUE(chosen("Current page (2)"));
  ok({"click", "label=Cancel"});
  ok({"command", "id=page.boxes"});
  EXPECT_TRUE(chosen("Current page (2)")) << "the command keeps the last choice";
  ok({"click", "label=Cancel"});
  // Escape puts the tool down.
  ok({"command", "id=page.crop"});
  const auto over = at(150, 100);
  ok({"move", "x=" + std::to_string(over[0]), "y=" + std::to_string(over[1])});
  ok({"key", "key=Escape"});
  EXPECT_EQ(view()["tool"], "select");
}

// The crop band's 1-point outline is centred on the band's edge: the pixel columns on either side
// of an edge the pointer put on the pixel grid are both part blue, against the shade beyond.
TEST_F(PlaceToolsWindow, TheCropBandsOutlineLiesAcrossItsEdge) {
  ok({"command", "id=page.crop"});
  const auto from = at(60, 170);
  const auto to = at(180, 80);
  ok({"drag", point("from", from), point("to", to), "steps=6", "release=false"});
  const ui::testing::Picture held = screenshot("crop-band.png");
  const auto bluer = [&](double x, double y) {
    const auto c = held.at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return int(c[2]) - int(c[0]);
  };
  const double middle = (from[1] + to[1]) / 2;
  for (const double edge : {from[0], to[0]}) {
    SCOPED_TRACE(edge);
    EXPECT_GT(bluer(edge - 1, middle), 40) << "column before the edge";
    EXPECT_GT(bluer(edge, middle), 40) << "column after the edge";
    EXPECT_LT(bluer(edge - 3, middle), 10) << "the shade or the band, no outline";
    EXPECT_LT(bluer(edge + 2, middle), 10) << "the shade or the band, no outline";
  }
  ok({"click", "x=" + std::to_string(to[0]), "y=" + std::to_string(to[1])});
}

// While a new link is dragged past the page's edge the band follows the pointer beyond it; the
// link it leaves is cut to the page.
TEST_F(PlaceToolsWindow, TheNewLinkBandFollowsThePointerPastThePageEdge) {
  ok({"command", "id=edit.link"});
  // Page 1 is 300 points wide: the pointer stops 60 points past its right edge, button held.
  ok({"drag", point("from", at(200, 100)), point("to", at(360, 60)), "steps=10", "release=false"});
  const ui::testing::Picture held = screenshot("link-band-past-edge.png");
  const auto bluer = [&](std::array<double, 2> p) {
    const auto c = held.at(static_cast<int>(p[0]), static_cast<int>(p[1]));
    return int(c[2]) - int(c[0]);
  };
  // Beyond the edge, inside the band, against the same spot above the band.
  EXPECT_GT(bluer(at(330, 80)), bluer(at(330, 140)) + 8);
  // The next click, where the pointer stands, lets the button go.
  const auto end = at(360, 60);
  ok({"click", "x=" + std::to_string(end[0]), "y=" + std::to_string(end[1])});
  const json dialog = place_tools()["link_dialog"];
  ASSERT_TRUE(dialog.is_object());
  EXPECT_EQ(dialog["mode"], "new");
  expect_rect(dialog["rect"], {200, 60, 300, 100});
  ok({"click", "label=Cancel"});
}

// Link outlines lie outside the link's box: 1 point for a link, 2 for the chosen one. Where a
// stroke lies is read as the middle of its ink across the left edge, which holds whatever the
// zoom puts the edge on.
TEST_F(PlaceToolsWindow, LinkOutlinesLieOutsideTheirBoxes) {
  ok({"command", "id=edit.link"});
  const double edge = at(20, 0)[0];
  const int row = static_cast<int>(at(0, 40)[1]);
  const auto ink_middle = [&](const ui::testing::Picture& shot) {
    double sum = 0;
    double weighted = 0;
    for (int x = static_cast<int>(edge) - 5; x <= static_cast<int>(edge) + 3; ++x) {
      const auto c = shot.at(x, row);
      const double ink = std::max(0, int(c[2]) - int(c[0]));
      sum += ink;
      weighted += ink * (x + 0.5);
    }
    return sum > 0 ? weighted / sum : edge;
  };
  EXPECT_NEAR(ink_middle(screenshot("link-outline.png")), edge - 0.5, 0.2) << "a link";
  click(70, 40);
  ASSERT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
  EXPECT_NEAR(ink_middle(screenshot("link-outline-chosen.png")), edge - 1, 0.2) << "the chosen link";
}

// The new link band's 1-point outline lies inside its edge: with the edges on the pixel grid the
// column just inside each one is full blue, the next one only tinted, the one outside untouched.
TEST_F(PlaceToolsWindow, TheNewLinkBandsOutlineLiesInsideItsEdge) {
  ok({"command", "id=edit.link"});
  const auto grid = [&](double x, double y) {
    const auto p = at(x, y);
    return std::array<double, 2>{std::round(p[0]), std::round(p[1])};
  };
  const auto from = grid(60, 170);
  const auto to = grid(180, 80);
  ok({"drag", point("from", from), point("to", to), "steps=6", "release=false"});
  const ui::testing::Picture held = screenshot("link-band-outline.png");
  const int middle = static_cast<int>((from[1] + to[1]) / 2);
  const auto bluer = [&](double x) {
    const auto c = held.at(static_cast<int>(x), middle);
    return int(c[2]) - int(c[0]);
  };
  struct Edge {
    double inside, further_in, outside;
  };
  for (const Edge e : {Edge{from[0], from[0] + 1, from[0] - 1}, Edge{to[0] - 1, to[0] - 2, to[0]}}) {
    SCOPED_TRACE(e.inside);
    EXPECT_GT(bluer(e.inside), 150) << "the outline's column";
    EXPECT_LT(bluer(e.further_in), 40) << "the band's tint only";
    EXPECT_LT(bluer(e.outside), 10) << "the page beside the band";
  }
  ok({"click", "x=" + std::to_string(to[0]), "y=" + std::to_string(to[1])});
  ok({"click", "label=Cancel"});
}
// A page tool chosen again from the command palette stays chosen and says again how to use it:
// nothing in the palette shows that a second choice would put it down.
TEST_F(PlaceToolsWindow, APageToolChosenAgainFromThePaletteStaysChosen) {
  struct Case {
    const char* command;
    const char* notice;  // null: the tool says nothing
  };
  const Case cases[] = {
      {"page.crop", "Drag a rectangle on a page to crop it; double-click a page for Set Page Boxes"},
      {"edit.link", "Drag a rectangle to create a link; double-click a link to edit it"},
      {"edit.edit_text", "Click text or an image to edit it"},
      {"edit.text", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (int time = 0; time < 2; ++time) {
      ok({"key", "key=K", "modifiers=[\"ctrl\"]"});
      ok({"type", std::string("text=") + c.command});
      ok({"key", "key=Enter"});
      // The palette runs its command in a frame of its own after the key: the state is asked
      // until the tool has been taken up.
      const json state = state_when(
          [&](const json& st) {
            return st["active"]["tool"] == c.command && (c.notice == nullptr || st["notice"] == c.notice);
          },
          "the tool was not taken up with its notice");
      EXPECT_EQ(state["active"]["tool"], c.command) << "choice " << time + 1;
      if (c.notice != nullptr) {
        EXPECT_EQ(state["notice"], c.notice) << "choice " << time + 1;
      }
    }
    ok({"key", "key=Escape"});
  }
}

TEST_F(PlaceToolsWindow, TheLinkToolSelectsEditsDeletesAndDrawsLinks) {
  ok({"command", "id=edit.link"});
  EXPECT_EQ(view()["tool"], "edit.link");
  EXPECT_EQ(ok({"state"})["notice"], "Drag a rectangle to create a link; double-click a link to edit it");
  // A click selects the link; a double click opens it on its web address.
  click(70, 40);
  EXPECT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
  const ui::testing::Picture outlined = screenshot("link-selected.png");
  // The selected link's 2-point outline lies just outside its left edge, in the accent blue.
  const auto left = at(20, 40);
  const auto ink = outlined.at(static_cast<int>(std::floor(left[0])) - 1, static_cast<int>(left[1]));
  EXPECT_GT(int(ink[2]), int(ink[0]) + 100) << int(ink[0]) << "," << int(ink[1]) << "," << int(ink[2]);
  click(70, 40, 2);
  json dialog = place_tools()["link_dialog"];
  ASSERT_TRUE(dialog.is_object());
  EXPECT_EQ(dialog["mode"], "existing");
  EXPECT_EQ(dialog["web_action"], true);
  EXPECT_EQ(dialog["web_address"], "https://example.com/");
  (void)screenshot("link-properties.png");
  expect_link_dialog_width();
  // Cancel leaves the link; the Delete key removes the selected one.
  ok({"click", "label=Cancel"});
  EXPECT_TRUE(place_tools()["link_dialog"].is_null());
  EXPECT_EQ(saved("link_list")["count"], 1);
  ok({"key", "key=Delete"});
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], true) << ok({"state"})["notice"];
  EXPECT_EQ(saved("link_list")["count"], 0);

  // A click beside the links deselects; a drag draws a new link and asks where it goes.
  click(200, 100);
  EXPECT_TRUE(place_tools()["selected_link"].is_null());
  drag(150, 150, 250, 110);
  dialog = place_tools()["link_dialog"];
  ASSERT_TRUE(dialog.is_object());
  EXPECT_EQ(dialog["mode"], "new");
  expect_rect(dialog["rect"], {150, 110, 250, 150});
  expect_link_dialog_width();
  ok({"click", "label=Go to a page view"});
  ok({"click", "label=Target page"});
  ok({"type", "text=\"2\""});
  ok({"key", "key=Enter"});
  (void)screenshot("link-new.png");
  ok({"click", "label=OK"});
  EXPECT_TRUE(place_tools()["link_dialog"].is_null());
  json links = saved("link_list");
  ASSERT_EQ(links["count"], 1) << links.dump();
  EXPECT_EQ(links["links"][0]["to_page"], 2);
  expect_rect(links["links"][0]["rect"], {150, 50, 250, 90});

  // Undo takes the new link away, and once more brings the deleted one back.
  ok({"command", "id=edit.undo"});
  EXPECT_EQ(saved("link_list")["count"], 0);
  ok({"command", "id=edit.undo"});
  links = saved("link_list");
  ASSERT_EQ(links["count"], 1);
  EXPECT_EQ(links["links"][0]["url"], "https://example.com/");

  // A drag that starts on the selected link draws a new link, as anywhere else on the page; the
  // selected one stays where it was. The press waits out the double-click time: a second press
  // at once would open the link's properties.
  click(70, 40);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  drag(70, 40, 110, 80);
  dialog = place_tools()["link_dialog"];
  ASSERT_TRUE(dialog.is_object());
  EXPECT_EQ(dialog["mode"], "new");
  expect_rect(dialog["rect"], {70, 40, 110, 80});
  ok({"click", "label=Cancel"});
  links = saved("link_list");
  ASSERT_EQ(links["count"], 1);
  expect_rect(links["links"][0]["rect"], {20, 140, 120, 180});
  click(70, 40);
  // The Delete key removes the selected link.
  ok({"key", "key=Delete"});
  EXPECT_EQ(saved("link_list")["count"], 0);
}

// Each tab keeps its own link selection: in another document with a link at the same place
// nothing is selected and Delete removes nothing; back in the first, its link is selected again.
TEST_F(PlaceToolsWindow, EachTabKeepsItsOwnLinkSelection) {
  ok({"command", "id=edit.link"});
  click(70, 40);
  ASSERT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
  const fs::path second = scratch_.path() / "second.pdf";
  std::ofstream(second, std::ios::binary) << linked_pages();
  ok({"open", "path=" + second.string()});
  for (int i = 0; i < 100 && ok({"state"})["documents"].size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  (void)settled();
  ASSERT_EQ(ok({"state"})["documents"][1]["active"], true);
  ASSERT_EQ(view()["tool"], "edit.link");
  EXPECT_TRUE(place_tools()["selected_link"].is_null());
  ok({"key", "key=Delete"});
  const json state = ok({"state"});
  ASSERT_EQ(state["documents"].size(), 2u);
  EXPECT_FALSE(state["documents"][1]["dirty"].get<bool>()) << "the other document's link was deleted";
  const json tabs = ok({"inspect", "query=doc.pdf"})["widgets"];
  bool clicked = false;
  for (const json& widget : tabs) {
    if (clicked || !widget.value("clickable", false) || !widget.value("label", std::string()).starts_with("doc.pdf"))
      continue;
    ok({"click", "id=" + widget["id"].get<std::string>()});
    clicked = true;
  }
  ASSERT_TRUE(clicked) << tabs.dump();
  (void)settled([&](const json& s) { return s["doc"] == state["documents"][0]["doc"]; });
  EXPECT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
  EXPECT_FALSE(ok({"state"})["documents"][0]["dirty"].get<bool>());
}

// Clicks on a link spaced further apart than a double click only select it: neither a later
// click on the link once selected nor one after a double click's dialog was closed opens it.
TEST_F(PlaceToolsWindow, SingleClicksOnALinkSelectItWithoutOpeningItsProperties) {
  ok({"command", "id=edit.link"});
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(800)); };
  click(70, 40);
  pause();
  click(70, 40);
  EXPECT_TRUE(place_tools()["link_dialog"].is_null()) << "second click";
  pause();
  click(70, 40);
  EXPECT_TRUE(place_tools()["link_dialog"].is_null()) << "third click";
  EXPECT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
  pause();
  click(70, 40, 2);
  ASSERT_TRUE(place_tools()["link_dialog"].is_object());
  ok({"click", "label=Cancel"});
  ASSERT_TRUE(place_tools()["link_dialog"].is_null());
  pause();
  click(70, 40);
  EXPECT_TRUE(place_tools()["link_dialog"].is_null()) << "click after the dialog closed";
  pause();
  click(200, 100);
  pause();
  click(70, 40);
  EXPECT_TRUE(place_tools()["link_dialog"].is_null()) << "click after a click beside the link";
  EXPECT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
}

TEST_F(PlaceToolsWindow, EscapeLetsGoOfTheSelectedLinkBeforeItPutsTheLinkToolDown) {
  ok({"command", "id=edit.link"});
  click(70, 40);
  ASSERT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
  ok({"key", "key=Escape"});
  EXPECT_TRUE(place_tools()["selected_link"].is_null());
  EXPECT_EQ(view()["tool"], "edit.link");
  ok({"key", "key=Backspace"});
  EXPECT_EQ(saved("link_list")["count"], 1) << "nothing selected, nothing deleted";
  ok({"key", "key=Escape"});
  EXPECT_EQ(view()["tool"], "select");
}

TEST_F(PlaceToolsWindow, BackspaceDeletesTheSelectedLink) {
  ok({"command", "id=edit.link"});
  click(70, 40);
  ASSERT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
  ok({"key", "key=Backspace"});
  EXPECT_TRUE(place_tools()["selected_link"].is_null());
  EXPECT_EQ(saved("link_list")["count"], 0);
}

// The same pages with a square comment over the green box of page 1.
class CommentedPlaceToolsWindow : public PlaceToolsWindow {
 protected:
  std::string document() override {
    return linked_pages("<< /Type /Annot /Subtype /Square /Rect [150 120 250 170] /C [1 0 0] /Contents (Box) >>");
  }
};

// The keys that delete or let go of the selected link are the link tool's: a comment selected
// before the tool was taken up stays, and stays selected.
TEST_F(CommentedPlaceToolsWindow, TheLinkToolsKeysLeaveTheSelectedCommentAlone) {
  click(200, 145);
  const json chosen = until([](const json& s) { return !s["active"]["selected_comment"].is_null(); });
  ok({"command", "id=edit.link"});
  for (const char* key : {"Escape", "Backspace"}) {
    SCOPED_TRACE(key);
    click(70, 40);
    ASSERT_EQ(place_tools()["selected_link"], json({{"page", 1}, {"index", 0}}));
    ok({"key", std::string("key=") + key});
    EXPECT_TRUE(place_tools()["selected_link"].is_null());
    EXPECT_EQ(view()["selected_comment"], chosen["active"]["selected_comment"]);
  }
  EXPECT_EQ(saved("link_list")["count"], 0);
  EXPECT_EQ(saved("comment_list")["comments"].size(), 1u);
}

// The same pages, encrypted by qpdf with an empty open password and no changes allowed.
class RestrictedPlaceToolsWindow : public PlaceToolsWindow {
 protected:
  std::string document() override {
    const fs::path plain = scratch_.path() / "plain.pdf";
    const fs::path locked = scratch_.path() / "locked.pdf";
    std::ofstream(plain, std::ios::binary) << linked_pages();
    const auto run = ui::testing::run_program("/usr/bin/qpdf",
                                              {"--encrypt", "", "owner-secret", "256", "--modify=none", "--annotate=n",
                                               "--", plain.string(), locked.string()},
                                              {}, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value() && run->exit_code == 0);
    std::ifstream in(locked, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(RestrictedPlaceToolsWindow, NothingIsPlacedWhereTheSecuritySettingsForbidChanges) {
  for (const char* command : {"id=comment.stamp", "id=edit.link", "id=page.crop"}) {
    const view_testing::CliAnswer refused = cli({"ui", "--control", control().string(), "command", command});
    EXPECT_EQ(refused.exit_code, 1) << command;
    EXPECT_NE(refused.error.find("is disabled right now"), std::string::npos) << refused.error;
  }
  // Armed from the tools panel all the same, the stamp tool places nothing.
  ok({"click", "label=Add a stamp"});
  ok({"click", "label=VOID"});
  EXPECT_EQ(view()["tool"], "stamp-void");
  click(100, 150);
  EXPECT_EQ(view()["tool"], "stamp-void");
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
}

}  // namespace
}  // namespace quirelet::gui
